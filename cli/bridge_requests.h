#pragma once
// Each message of the extension read into what it asks for, or why it is
// not taken: the download, the resume, the shop walk and the open. Pure
// readers but for the disk a recorded job is looked up on.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "cli/bridge_job.h"
#include "cli/bridge_protocol.h"
#include "frontend/user_settings.h"
#include "signin/sign_in.h"

namespace taotu::cli {

// Why a message is not taken: the code the extension acts on, and the
// words for the user (UTF-8).
struct Refusal {
  std::string_view code = protocol::code::kBadMessage;
  std::string why;
};

// The job a download asks for: of its pages, or of its item addresses
// (fetched with the sign-in the window last chose). A page that is a login page or a robot
// check is left out, among the request's blocked pages; the other pages
// still make the job. A download that leaves out its save location or
// options takes `window`'s.
std::optional<BridgeJobRequest> ReadDownload(const nlohmann::json& message,
                                             const frontend::UserSettings& window, Refusal& refusal);

// The stopped job a resume names, as taotu-cli download --resume finds it.
std::optional<BridgeJobRequest> ReadResume(const nlohmann::json& message, Refusal& refusal);

struct ShopWalkRequest {
  std::string address;  // GBK, normalised ("http://" + host)
  signin::SignInSource signIn;
};

// The shop a shop message names, walked with the sign-in the window last
// chose.
std::optional<ShopWalkRequest> ReadShop(const nlohmann::json& message, const frontend::UserSettings& window,
                                        Refusal& refusal);

// The native path an open message asks the desktop to open: a job folder
// that holds a job record, or that job's report.
std::optional<std::string> ReadOpen(const nlohmann::json& message, Refusal& refusal);

}  // namespace taotu::cli
