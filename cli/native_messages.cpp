#include "cli/native_messages.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace taotu::cli {
namespace {

// Reads exactly `size` bytes; false at the end of the input or on an error.
bool ReadExactly(int fd, char* into, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, into, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    into += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const char* from, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, from, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    from += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

Incoming ReadMessage(int fd) {
  Incoming in;
  char header[sizeof in.length];
  if (!ReadExactly(fd, header, sizeof header)) return in;
  std::memcpy(&in.length, header, sizeof header);
  if (in.length > kMaxMessageBytes) {
    in.kind = Incoming::Kind::TooLong;
    return in;
  }
  in.body.resize(in.length);
  if (!ReadExactly(fd, in.body.data(), in.body.size())) {
    in.body.clear();
    return in;
  }
  in.kind = Incoming::Kind::Message;
  return in;
}

bool MessageWriter::Send(const nlohmann::json& message) {
  const std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const auto length = static_cast<std::uint32_t>(body.size());
  char header[sizeof length];
  std::memcpy(header, &length, sizeof length);
  std::lock_guard lock(mutex_);
  return WriteAll(fd_, header, sizeof header) && WriteAll(fd_, body.data(), body.size());
}

}  // namespace taotu::cli
