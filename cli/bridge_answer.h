#pragma once
// What the bridge answers to one message from the extension, decided apart
// from the sending and the job: the messages to send back, and the job to
// start or the stop to make. A message is read as outside JSON is, within
// the bounds of its size and depth.
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/bridge_job.h"

namespace taotu::cli {

struct BridgeAnswer {
  std::vector<nlohmann::json> messages;  // in the order they go out
  std::optional<BridgeJobRequest> job;   // a download to start
  bool stop = false;                     // the running job is to stop
};

// The answer to the message `body` (UTF-8 JSON). `jobRunning`: a job runs,
// so a download is refused as busy. A download that leaves out its save
// location or options takes the window's, from the user's settings.
BridgeAnswer AnswerMessage(std::string_view body, bool jobRunning);

}  // namespace taotu::cli
