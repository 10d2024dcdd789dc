#pragma once
// Whole reads and writes on a file descriptor: the loops around read(2) and
// write(2) that go on after a short count or an interrupted call.
#include <cstddef>
#include <string_view>

namespace taotu::platform {

// Writes every byte; false when a write fails (errno says why) or writes nothing.
bool WriteAll(int fd, std::string_view bytes);

// Reads exactly `size` bytes into `into`; false at the end of the input or on an error.
bool ReadExactly(int fd, char* into, std::size_t size);

}  // namespace taotu::platform
