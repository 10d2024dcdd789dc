#pragma once
// Native messaging as the browsers speak it with their hosts: each message
// a 4-byte length in the machine's byte order, then that many bytes of
// UTF-8 JSON.
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace taotu::cli {

struct Incoming {
  enum class Kind {
    Message,  // body holds the message's bytes
    End,      // the input ended (also within a message)
    TooLong,  // length is above protocol::kMaxMessageBytes; nothing of the body was read
  } kind = Kind::End;
  std::string body;
  std::uint32_t length = 0;
};

// The next message on `fd`, blocking until it is there whole.
Incoming ReadMessage(int fd);

// {"type":"error","code":code,"message":why}: the code (protocol::code)
// tells the extension what to do, the message tells the user.
nlohmann::json ErrorMessage(std::string_view code, const std::string& why);

// Writes whole messages to `fd`, one at a time from any thread. A reader
// that went away makes writes fail quietly (SIGPIPE must be ignored).
class MessageWriter {
 public:
  explicit MessageWriter(int fd) : fd_(fd) {}
  // Text that is no valid UTF-8 is sent with U+FFFD in its place. False
  // when the message could not be written.
  bool Send(const nlohmann::json& message);

 private:
  std::mutex mutex_;
  int fd_;
};

}  // namespace taotu::cli
