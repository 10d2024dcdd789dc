// The browser bridge's reading of what the browser writes to it: the input is the host's standard input,
// messages framed by their lengths, each answered as the host answers it (no job is started).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "cli/bridge_answer.h"
#include "cli/bridge_protocol.h"
#include "cli/native_messages.h"
#include "fuzz_check.h"
#include "item/saved_page.h"
#include "platform/bounded_json.h"
#include "text/login_wall.h"

namespace {

using namespace taotu;
using nlohmann::json;

namespace code = cli::protocol::code;
const std::set<std::string_view> kCodes = {code::kBadMessage,  code::kUnknownType, code::kNotAnItemPage,
                                           code::kBlockedPage, code::kBusy,        code::kNoSuchJob};
// The unknown type named back: at most 200 bytes of it, its words and an ellipsis.
constexpr std::size_t kUnknownTypeText = 200 + 64;

void CheckAnswer(std::string_view body, bool jobRunning) {
  const cli::BridgeAnswer answer = cli::AnswerMessage(body, jobRunning);
  std::size_t blocked = 0;
  for (const json& message : answer.messages) {
    FUZZ_CHECK(message.is_object() && message.contains("type"));
    // Every answer can be sent: text that is no UTF-8 is sent replaced.
    (void)message.dump(-1, ' ', false, json::error_handler_t::replace);
    if (message["type"] == "pong") continue;
    FUZZ_CHECK(message["type"] == "error" && message["message"].is_string() && !message["message"].empty());
    const std::string code = message["code"];
    FUZZ_CHECK(kCodes.contains(code));
    if (code == "unknown-type") FUZZ_CHECK(message["message"].get<std::string>().size() <= kUnknownTypeText);
    if (code == "blocked-page") ++blocked;
  }

  // What the host does not read as a JSON object within the bounds is one bad message, and nothing else.
  const platform::BoundedJson read = platform::ParseBoundedJson(body, {cli::protocol::kMaxMessageBytes});
  if (!read.value || !read.value->is_object()) {
    FUZZ_CHECK(answer.messages.size() == 1 && answer.messages[0]["code"] == "bad-message");
    FUZZ_CHECK(!answer.job && !answer.stop);
    return;
  }
  const json& message = *read.value;
  const json type = message.contains("type") ? message["type"] : json();
  FUZZ_CHECK(answer.stop == (type == "stop"));
  FUZZ_CHECK(!answer.shop || (type == "shop" && !jobRunning));
  FUZZ_CHECK(!answer.open || type == "open");
  if (!answer.job) return;
  if (answer.job->recorded) {
    FUZZ_CHECK(type == "resume" && !jobRunning);
    return;
  }
  // A job only for a download while none runs: every page of it either in the job or blocked.
  FUZZ_CHECK(type == "download" && !jobRunning);
  if (!answer.job->addresses.empty()) {
    for (const std::string& address : answer.job->addresses) FUZZ_CHECK(item::IsItemPageAddress(address));
    return;
  }
  FUZZ_CHECK(!answer.job->pages.empty() && blocked == answer.job->blocked.size());
  FUZZ_CHECK(answer.job->pages.size() + answer.job->blocked.size() == message["pages"].size());
  for (const cli::BridgePage& page : answer.job->pages) {
    FUZZ_CHECK(item::IsItemPageAddress(page.url) && text::WallOf(page.url, page.html) == text::Wall::None);
  }
  FUZZ_CHECK(answer.job->saveFolder.starts_with("/"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A download that names no save location or options takes the window's: there are none here.
  static const bool isolated = [] {
    ::setenv("HOME", "/nonexistent/taotu-fuzz", 1);
    ::setenv("XDG_CONFIG_HOME", "/nonexistent/taotu-fuzz/config", 1);
    return true;
  }();
  (void)isolated;
  const int fd = ::memfd_create("bridge-input", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(::write(fd, data, size) == static_cast<ssize_t>(size) && ::lseek(fd, 0, SEEK_SET) == 0);
  std::size_t consumed = 0;
  bool jobRunning = false;
  for (;;) {
    const cli::Incoming in = cli::ReadMessage(fd);
    if (in.kind != cli::Incoming::Kind::Message) {
      // A length above the bound is refused before any of its body is read.
      if (in.kind == cli::Incoming::Kind::TooLong)
        FUZZ_CHECK(in.length > cli::protocol::kMaxMessageBytes && in.body.empty());
      break;
    }
    FUZZ_CHECK(in.body.size() == in.length);
    consumed += 4 + in.body.size();
    FUZZ_CHECK(consumed <= size);
    CheckAnswer(in.body, jobRunning);
    jobRunning = !jobRunning;
  }
  ::close(fd);
  return 0;
}
