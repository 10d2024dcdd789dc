#pragma once
// The shop link window without a GUI, and the walkers run against the local
// test site through it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli_test_fixture.h"
#include "platform/codepage.h"
#include "platform/cookie_jar.h"
#include "platform/http.h"
#include "shoplinks/shop_link_collector.h"
#include "shoplinks/shop_link_session.h"
#include "shoplinks/shop_walkers.h"
#include "support/test_site.h"

namespace taotu::testing {

// The shop link window without a GUI: it keeps what the flow and the
// walkers write. The walkers run on the test's thread.
class ShopWindow final : public shoplinks::ShopWindowPort {
 public:
  std::string address, list, caption;
  std::vector<int> progress;  // every position set, in order
  std::vector<std::string> messages, notes;
  std::vector<bool> fetchButton;  // every enabled state set, in order
  bool barVisible = false;
  int calls = 0;                        // every call of the window
  std::function<void(int)> onProgress;  // after a position is set

  std::string ShopAddress() override { return ++calls, address; }
  void SetShopAddress(const std::string& text) override { ++calls, address = text; }
  std::string LinkList() override { return ++calls, list; }
  void SetLinkList(const std::string& text) override { ++calls, list = text; }
  void AppendLinkList(const std::string& text) override { ++calls, list += text; }
  void SetCountCaption(const std::string& text) override { ++calls, caption = text; }
  void SetProgressVisible(bool visible) override { ++calls, barVisible = visible; }
  void SetProgress(int position) override {
    ++calls;
    progress.push_back(position);
    if (onProgress) onProgress(position);
  }
  int Progress() override { return ++calls, progress.empty() ? 0 : progress.back(); }
  void SetFetchButtonEnabled(bool enabled) override { ++calls, fetchButton.push_back(enabled); }
  void ShowMessage(const std::string& text) override { ++calls, messages.push_back(text); }
  void ShowNote(const std::string& text) override { ++calls, notes.push_back(text); }

  // The positions the bar showed, a position set again counted once.
  std::vector<int> Positions() const {
    std::vector<int> shown;
    for (int p : progress) {
      if (shown.empty() || shown.back() != p) shown.push_back(p);
    }
    return shown;
  }
};

// One opening of the window: its controls and ShopLinkCount.
struct ShopDialog {
  ShopWindow window;
  shoplinks::ShopLinkSession session;
};

// Sets an environment variable (or removes it) for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The walkers against the local test site, with short timeouts and no
// pause between pages.
class ShopWalkTest : public ::testing::Test {
 protected:
  ShopWalkTest() {
    platform::HttpLimits limits;
    limits.connectTimeout = std::chrono::seconds(2);
    limits.stallTimeout = std::chrono::seconds(1);
    limits.totalTimeout = std::chrono::seconds(5);
    http = platform::MakeHttpClient(limits);
  }

  // 获取 on the typed address (UTF-8), then the walker it chose, to its end.
  std::optional<shoplinks::WalkResult> Fetch(ShopDialog& dialog, const std::string& typed) {
    dialog.window.address = platform::Utf8ToGbk(typed);
    const auto walker = shoplinks::PrepareWalk(dialog.window);
    if (!walker) return std::nullopt;
    shoplinks::ShopWalk walk = Walk(dialog);
    return (*walker)(walk);
  }

  // The walk of `place` taken up again, as 继续 does.
  shoplinks::WalkResult GoOn(ShopDialog& dialog, const shoplinks::WalkPlace& place) {
    dialog.window.address = place.shopAddress;
    shoplinks::ShopWalk walk = Walk(dialog);
    walk.resume = place;
    return shoplinks::WalkShop(walk, place.site);
  }

  shoplinks::ShopWalk Walk(ShopDialog& dialog) {
    shoplinks::ShopWalk walk{dialog.window, dialog.session, *http, cookies, pause};
    walk.placeReached = placeReached;
    return walk;
  }

  // The requests go out with these cookies from now on.
  void SignIn(const std::vector<platform::Cookie>& signIn) {
    cookies = platform::CookieJar::Of(signIn);
    http->UseSignIn({cookies, ""});
  }

  TestSite site;
  ScopedEnv proxy{"http_proxy", site.ProxyUrl()}, upperProxy{"HTTP_PROXY", std::nullopt},
      noProxy{"no_proxy", std::nullopt}, upperNoProxy{"NO_PROXY", std::nullopt};
  std::unique_ptr<platform::HttpClient> http;
  std::shared_ptr<platform::CookieJar> cookies;
  std::function<void(const shoplinks::WalkPlace&)> placeReached;
  std::chrono::milliseconds pause{0};
};

// taotu-cli shop against the local test site, with short timeouts, no pause
// between pages, and its kept walks in the test's folder.
class ShopCliTest : public CliTest {
 protected:
  CliRun Shop(std::vector<std::string> args, CliOptions options = {}) {
    args.insert(args.begin(), "shop");
    options.env.insert(options.env.end(), {{"http_proxy", site.ProxyUrl()},
                                           {"TAOTU_STALL_TIMEOUT", "2"},
                                           {"TAOTU_CONNECT_TIMEOUT", "2"},
                                           {"TAOTU_RETRY_DELAY_MS", "50"},
                                           {"TAOTU_LISTING_PAUSE_MS", "0"},
                                           {"XDG_CACHE_HOME", dir.Path() + "/cache"}});
    options.workDir = save;
    return RunCli(TAOTU_CLI_PATH, args, options);
  }
  std::string KeptWalks() const { return dir.Path() + "/cache/taotu/shops"; }
};

}  // namespace taotu::testing
