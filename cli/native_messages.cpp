#include "cli/native_messages.h"

#include <cstring>

#include "cli/bridge_protocol.h"
#include "platform/descriptor_io.h"

namespace taotu::cli {

Incoming ReadMessage(int fd) {
  Incoming in;
  char header[sizeof in.length];
  if (!platform::ReadExactly(fd, header, sizeof header)) return in;
  std::memcpy(&in.length, header, sizeof header);
  if (in.length > protocol::kMaxMessageBytes) {
    in.kind = Incoming::Kind::TooLong;
    return in;
  }
  in.body.resize(in.length);
  if (!platform::ReadExactly(fd, in.body.data(), in.body.size())) {
    in.body.clear();
    return in;
  }
  in.kind = Incoming::Kind::Message;
  return in;
}

nlohmann::json ErrorMessage(std::string_view code, const std::string& why) {
  return {{protocol::field::kType, protocol::type::kError},
          {protocol::field::kCode, code},
          {protocol::field::kMessage, why}};
}

bool MessageWriter::Send(const nlohmann::json& message) {
  const std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const auto length = static_cast<std::uint32_t>(body.size());
  char header[sizeof length];
  std::memcpy(header, &length, sizeof length);
  std::lock_guard lock(mutex_);
  return platform::WriteAll(fd_, {header, sizeof header}) && platform::WriteAll(fd_, body);
}

}  // namespace taotu::cli
