#pragma once
// Stepping through GBK text a character at a time, for the text rules'
// own files: every search and cut lands on a character start.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace taotu::text {

inline constexpr std::size_t kNotFound = std::string_view::npos;

// True when the 8 bytes at p are all ASCII, so each is a character.
inline bool IsAscii8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ull) == 0;
}

// The first character start at or after at + length, stepping from the
// character start `at`: where a scan resumes after a match.
std::size_t ResumeAfter(std::string_view text, std::size_t at, std::size_t length);

// 0-based offset of the first occurrence starting on a character start at or
// after the character start `from`; kNotFound when there is none.
std::size_t FindAt(std::string_view text, std::string_view what, std::size_t from);

}  // namespace taotu::text
