#include "text/login_wall.h"

#include <algorithm>

#include "platform/http.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"

namespace taotu::text {

namespace {

constexpr std::string_view kWallHosts[] = {"login.taobao.com", "login.tmall.com", "login.1688.com",
                                           "sec.taobao.com"};

}  // namespace

const std::string& LoginWallReason() { return "需要登录或验证"_gbk; }

bool IsLoginWall(std::string_view finalAddress, std::string_view page) {
  std::string host = platform::HostOf(finalAddress);
  host.erase(std::min(host.find(':'), host.size()));  // the port
  for (std::string_view wall : kWallHosts) {
    if (host == wall || host.ends_with("." + std::string(wall))) return true;
  }
  if (Contains(finalAddress, "punish")) return true;
  // Item pages link the login page from their top bar, so its address in a
  // page says nothing; a robot check names itself in its title.
  const std::string title = Between(page, "<title>", "</title>");
  return Contains(title, "验证码"_gbk) || Contains(title, "安全验证"_gbk);
}

}  // namespace taotu::text
