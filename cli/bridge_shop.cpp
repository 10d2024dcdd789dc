/*
 * Runs one shop walk on its own thread for the extension, reporting through line messages and a
 * final shop-end message. BridgeShopWindow stands in for the shop link window: it keeps the
 * address, link list and progress in memory, turns GBK notes and messages into UTF-8 lines, and
 * splits the list into the links sent with shop-end. Start joins the previous thread before
 * launching Run. Stop reaches the running session and HTTP client through pointers that Run
 * publishes and clears under mutex_, or leaves stopAsked_ for Run to act on when it publishes
 * them.
 */
#include "cli/bridge_shop.h"

#include <optional>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "frontend/desktop_folders.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/http.h"
#include "shoplinks/shop_link_session.h"
#include "shoplinks/shop_runs.h"
#include "shoplinks/shop_window_port.h"
#include "signin/sign_in.h"
#include "text/gbk_text.h"

namespace taotu::cli {
namespace {

namespace field = protocol::field;

// The shop link window as the extension sees it: its notes as line
// messages, its list kept for the end, its last message the end's reason.
class BridgeShopWindow final : public shoplinks::ShopWindowPort {
 public:
  explicit BridgeShopWindow(MessageWriter& out) : out_(out) {}

  std::string ShopAddress() override { return address_; }
  void SetShopAddress(const std::string& text) override { address_ = text; }
  std::string LinkList() override { return links_; }
  void SetLinkList(const std::string& text) override { links_ = text; }
  void AppendLinkList(const std::string& text) override { links_ += text; }
  // The caption, progress bar visibility and button have no counterpart for the extension, so
  // these calls do nothing.
  void SetCountCaption(const std::string&) override {}
  void SetProgressVisible(bool) override {}
  void SetProgress(int position) override { progress_ = position; }
  int Progress() override { return progress_; }
  void SetFetchButtonEnabled(bool) override {}
  // The last message shown is kept so it can become the shop-end's reason.
  void ShowMessage(const std::string& text) override {
    message_ = platform::GbkToUtf8(text);
    Line(message_);
  }
  void ShowNote(const std::string& text) override { Line(platform::GbkToUtf8(text)); }

  void Line(const std::string& utf8) {
    out_.Send({{field::kType, protocol::type::kLine}, {field::kText, utf8}});
  }
  // Splits the GBK list on CRLF and drops empty pieces, such as the one after a trailing CRLF,
  // before converting each link to UTF-8.
  std::vector<std::string> Links() const {
    std::vector<std::string> links;
    for (const std::string& link : text::Split(links_, "\r\n")) {
      if (!link.empty()) links.push_back(platform::GbkToUtf8(link));
    }
    return links;
  }
  const std::string& Message() const { return message_; }

 private:
  MessageWriter& out_;
  std::string address_, links_, message_;
  int progress_ = 0;
};

}  // namespace

void BridgeShopWalks::Start(ShopWalkRequest request) {
  // Start does not check busy_; it only waits for the previous thread to finish.
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard lock(mutex_);
    stopAsked_ = false;
  }
  busy_ = true;
  thread_ = std::thread([this, request = std::move(request)] { Run(request); });
}

void BridgeShopWalks::Stop() {
  std::lock_guard lock(mutex_);
  if (session_ != nullptr) {
    session_->RequestStop();
    // Cancelling the HTTP requests also ends a fetch that is still waiting, not just the next step
    // of the session.
    http_->CancelAll();
  } else if (busy_) {
    // A stop that arrives before Run has published its session is remembered and applied there.
    stopAsked_ = true;
  }
}

void BridgeShopWalks::StopAndWait() {
  Stop();
  if (thread_.joinable()) thread_.join();
}

void BridgeShopWalks::Run(const ShopWalkRequest& request) {
  BridgeShopWindow window(out_);
  const auto end = [&](int exit, const std::string& message) {
    busy_ = false;
    out_.Send({{field::kType, protocol::type::kShopEnd},
               {field::kExit, exit},
               {field::kLinks, window.Links()},
               {field::kMessage, message}});
  };
  signin::LoadedSignIn signIn;
  if (!request.signIn.Empty()) {
    signIn = signin::LoadSignIn(request.signIn);
    // A sign-in that fails to load ends the walk with the refused status before any fetch is made.
    if (!signIn.error.empty()) return end(kRefusedStatus, signIn.error);
  }
  const platform::HttpLimits limits = platform::LimitsFromEnvironment();
  const auto http = platform::MakeHttpClient(limits);
  http->UseSignIn(signIn.signIn);

  platform::PathCodec paths;
  platform::NativeFileSystem files(paths);
  const std::string kept = frontend::ShopWalksFolder();
  std::optional<shoplinks::WalkKeeper> keeper;
  // Walk progress is kept on disk only when a shop-walks folder is known.
  if (!kept.empty()) keeper.emplace(files, paths.FromNative(kept));

  shoplinks::ShopLinkSession session;
  shoplinks::ShopWalk walk{window, session, *http, signIn.signIn.cookies, limits.listingPause};
  walk.placeReached = [&](const shoplinks::WalkPlace& place) {
    // nextPage - 1 is the number of pages read so far; for example, nextPage 4 reports 3 pages.
    window.Line("已读取 " + std::to_string(place.nextPage - 1) + " 页，已收集 " +
                std::to_string(session.LinkCount()) + " 个宝贝链接");
  };
  {
    std::lock_guard lock(mutex_);
    session_ = &session;
    http_ = http.get();
    if (stopAsked_) session.RequestStop();
  }
  shoplinks::KeptWalk run;
  run.addresses = {request.address};
  const shoplinks::ShopsWalked walked = shoplinks::WalkShops(walk, keeper ? &*keeper : nullptr, run, nullptr);
  {
    std::lock_guard lock(mutex_);
    // The pointers are cleared before the session and client go out of scope, so a later Stop does
    // not touch them.
    session_ = nullptr;
    http_ = nullptr;
  }

  using End = shoplinks::WalkResult::End;
  const End ended = walked.last.end;
  // Stopped takes priority over every other ending.
  if (ended == End::Stopped) return end(kStoppedStatus, "已停止获取");
  if (ended == End::Interrupted) {
    const std::string goOn = platform::GbkToUtf8(shoplinks::GoOnPage(walked.last));
    // An interrupted walk prefers the window's last message, and uses the go-on page text only
    // when there is none.
    return end(1, window.Message().empty() ? goOn : window.Message());
  }
  // A failed walk ends with status 1 and the window's last message as the reason.
  if (walked.failed) return end(1, window.Message());
  end(0, "");
}

}  // namespace taotu::cli
