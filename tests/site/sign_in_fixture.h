#pragma once
// A page of the test site that only a signed-in client gets, and the checks
// that a sign-in left no cookie value behind.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_fixture.h"

namespace taotu::testing {

inline const std::string kLogin = "http://login.taobao.com/member/login.jhtml";
// Far in the future, in Unix seconds: a cookie that has not expired.
inline constexpr const char* kLater = "4102444800";

// An item page with one main picture and a description of one picture.
inline std::string ItemPage(const std::string& id) {
  return "<html><head><title>宝贝" + id +
         "-淘宝网</title></head><body><script>var g_config={\"descUrl\":\"http://desc.alicdn.com/s/" + id +
         "\"};</script><ul><li class=\"tb-selected\"><img src=\"http://img.alicdn.com/s/" + id +
         ".jpg_60x60q90.jpg\"></li></ul></body></html>";
}

inline std::string Item(const std::string& id) { return "http://item.taobao.com/item.htm?id=" + id; }

// Every file below `root`, hidden ones included, whose bytes hold `secret`.
inline std::vector<std::string> FilesHolding(const std::string& root, const std::string& secret) {
  std::vector<std::string> holding;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    if (ReadFileBytes(entry.path().string()).find(secret) != std::string::npos) {
      holding.push_back(entry.path().string());
    }
  }
  return holding;
}

class SignInTest : public CliTest {
 protected:
  // An item page served only to a request that carries `cookie`, else a
  // redirect to the login page; its pictures and description served to all.
  void ServeGatedItem(const std::string& id, const std::string& cookie,
                      std::chrono::milliseconds pictureDelay = {}) {
    Reply page = Answer(200, platform::Utf8ToGbk(ItemPage(id)));
    page.onlyWithCookie = cookie;
    page.loginPage = kLogin;
    site.Serve(Item(id), page);
    ServeGbkPage("http://desc.alicdn.com/s/" + id, "var desc='<p>描述</p>';");
    Reply picture = Answer(200, PictureBytes(id, 2000));
    picture.delay = pictureDelay;
    site.Serve("http://img.alicdn.com/s/" + id + ".jpg", picture);
  }

  std::string WriteCookieFile(const std::string& name, const std::string& text) {
    const std::string path = dir.Path() + "/" + name;
    WriteFileBytes(path, text);
    return path;
  }

  // The requests the site had for `url`.
  std::vector<RecordedRequest> RequestsFor(const std::string& url) const {
    std::vector<RecordedRequest> found;
    for (const auto& request : site.Requests())
      if (request.url == url) found.push_back(request);
    return found;
  }
};

}  // namespace taotu::testing
