#pragma once
// What the bridge answers to one message from the extension, decided apart
// from the sending and the work: the messages to send back, and the job,
// walk, open or stop to make. A message is read as outside JSON is, within
// the bounds of its size and depth.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/bridge_requests.h"

namespace taotu::cli {

struct BridgeAnswer {
  std::vector<nlohmann::json> messages;  // in the order they go out
  std::optional<BridgeJobRequest> job;   // a download or a resume to start
  std::optional<ShopWalkRequest> shop;   // a shop walk to start
  std::optional<std::string> open;       // a native path for the desktop to open
  bool stop = false;                     // the running job or walk is to stop
};

// The answer to the message `body` (UTF-8 JSON). `busy`: a job or a walk
// runs, so another one is refused. The window's settings are read from the
// user's settings file when a message needs them.
BridgeAnswer AnswerMessage(std::string_view body, bool busy);

}  // namespace taotu::cli
