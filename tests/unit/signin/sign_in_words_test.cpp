// What a sign-in tells the shop keeper: a profile that is not there names the
// ones that are, a keyring that gives no key says what to do in Chinese and
// keeps its own words for the log, and a browser's store that holds no
// cookie of the sites is taken with a warning of what to do.
#include "signin/sign_in_words.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "signin/browser_cookies.h"
#include "signin/sign_in.h"
#include "support/chromium_store.h"
#include "support/temp_dir.h"

namespace taotu {
namespace {

using testing::MakeChromiumStore;
using testing::Row;

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SignInWords, AProfileNotFoundNamesTheProfilesThereAre) {
  testing::TempDir dir;
  const std::string home = dir.Path() + "/home";
  const std::string chromium = home + "/.config/chromium";
  for (const char* profile : {"Default", "Profile 1"}) {
    std::filesystem::create_directories(chromium + "/" + profile);
    testing::WriteFileBytes(chromium + "/" + profile + "/Cookies", "");
  }
  const std::string firefox = home + "/.mozilla/firefox";
  std::filesystem::create_directories(firefox + "/aaaa.default-release");
  testing::WriteFileBytes(firefox + "/aaaa.default-release/cookies.sqlite", "");
  testing::WriteFileBytes(firefox + "/profiles.ini",
                          "[Profile0]\nName=default-release\nIsRelative=1\nPath=aaaa.default-release\n");
  const struct {
    const char* browser;
    std::string given;
    std::vector<std::string> says;  // parts of the message
  } cases[] = {
      {"chromium", "Profile 7", {"“Profile 7”", "现有的资料：“Default”、“Profile 1”。"}},
      {"chromium", home + "/nowhere", {home + "/nowhere", "现有的资料：“Default”、“Profile 1”。"}},
      // Firefox's profiles by the names profiles.ini gives them, not their folders.
      {"firefox", "default", {"“default”", "现有的资料：“default-release”。"}},
      {"chrome", "", {"默认", "这台电脑上没有 Chrome 的浏览器资料（" + home + "/.config/google-chrome）。"}},
      {"edge", "Default", {"“Default”", "这台电脑上没有 Edge 的浏览器资料"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.browser) + ":" + c.given);
    std::string why;
    EXPECT_FALSE(signin::FindProfile(*signin::BrowserNamed(c.browser), c.given, home, why));
    for (const std::string& part : c.says) EXPECT_TRUE(Holds(why, part)) << why;
    EXPECT_FALSE(Holds(why, "aaaa.")) << why;
  }
}

TEST(SignInWords, AKeyringWithoutTheKeySaysWhatToDo) {
  const signin::BrowserFacts& chromium = *signin::BrowserNamed("chromium");
  const struct {
    signin::KeyringProblem problem;
    bool unlock;  // unlocking the keyring is a way out
  } cases[] = {
      {signin::KeyringProblem::Unreachable, true},
      {signin::KeyringProblem::NoKey, true},
      {signin::KeyringProblem::NotBuilt, false},
  };
  for (const auto& c : cases) {
    const std::string words = signin::KeyringWords(c.problem, chromium);
    SCOPED_TRACE(words);
    EXPECT_TRUE(Holds(words, "--password-store=basic 启动 Chromium"));
    EXPECT_TRUE(Holds(words, "重新登录"));
    EXPECT_EQ(Holds(words, "解锁桌面的密钥环"), c.unlock);
    for (const char* technical : {"D-Bus", "DBus", "Secret Service", "org.freedesktop", "GDBus"})
      EXPECT_FALSE(Holds(words, technical));
  }

  // Through a store: the words are the whole message, the keyring's own
  // words its detail, for the log.
  testing::TempDir dir;
  const std::string store = dir.Path() + "/Cookies";
  MakeChromiumStore(store, 24, {Row(".taobao.com", "t", "v", "v11", "keyring password")});
  const std::string dbus = "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: no secrets";
  const signin::CookiesRead read = signin::ReadChromiumCookies(
      store, [&](std::string& why, std::string& detail) -> std::optional<std::string> {
        why = signin::KeyringWords(signin::KeyringProblem::Unreachable, chromium);
        detail = dbus;
        return std::nullopt;
      });
  EXPECT_TRUE(read.cookies.empty());
  EXPECT_EQ(read.error, signin::KeyringWords(signin::KeyringProblem::Unreachable, chromium));
  EXPECT_EQ(read.detail, dbus);
}

// A sign-in of a moment ago that the browser has not written yet: its store
// holds other sites' cookies, or none. Any cookie of the sites, on their
// domain or a host below it, is taken as the sign-in having arrived.
TEST(SignInWords, AStoreWithoutACookieOfTheSitesIsTakenWithAWarning) {
  const struct {
    std::vector<std::string> hosts;  // of the store's cookies
    bool warned;
  } cases[] = {
      {{".example.com", "www.baidu.com"}, true},
      {{}, true},
      {{".nottaobao.com", ".taobao.com.example.com", ".alicdn.com"}, true},
      {{".example.com", ".taobao.com"}, false},
      {{"detail.tmall.com"}, false},
      {{".1688.com"}, false},
      {{"taobao.com"}, false},
  };
  testing::TempDir dir;
  int n = 0;
  for (const auto& c : cases) {
    const std::string profile = dir.Path() + "/Profile " + std::to_string(++n);
    SCOPED_TRACE(profile);
    std::filesystem::create_directories(profile);
    std::vector<testing::ChromiumRow> rows;
    for (const std::string& host : c.hosts) rows.push_back(Row(host, "c", "value"));
    MakeChromiumStore(profile + "/Cookies", 24, rows);
    signin::SignInSource source;
    source.browser = "chromium:" + profile;
    const signin::LoadedSignIn loaded = signin::LoadSignIn(source);
    ASSERT_EQ(loaded.error, "");
    EXPECT_EQ(loaded.cookies, c.hosts.size());
    ASSERT_TRUE(loaded.signIn.cookies);  // taken all the same
    EXPECT_EQ(!loaded.warning.empty(), c.warned) << loaded.warning;
    if (c.warned) {
      EXPECT_EQ(loaded.warning, signin::NoSiteCookieWords({signin::BrowserNamed("chromium"),
                                                           "Profile " + std::to_string(n), profile}));
      EXPECT_TRUE(Holds(loaded.warning, "半分钟")) << loaded.warning;
      EXPECT_TRUE(Holds(loaded.warning, "关闭浏览器")) << loaded.warning;
    }
  }
}

}  // namespace
}  // namespace taotu
