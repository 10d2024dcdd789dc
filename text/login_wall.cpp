#include "text/login_wall.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/codepage.h"
#include "platform/http.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"

namespace taotu::text {

namespace {

constexpr std::string_view kLoginHosts[] = {"login.taobao.com", "login.tmall.com", "login.1688.com"};
constexpr std::string_view kSecurityHosts[] = {"sec.taobao.com"};

// An address the sites send a visitor to for a check: "/_____tmd_____/punish?x5secdata=...".
constexpr std::string_view kCheckAddressMarkers[] = {"punish", "_____tmd_____", "x5secdata"};

// What an item's page carries and a check never does: the item's data as
// each form of page holds it (today's embedded data, the scripts and
// markup of earlier forms).
constexpr std::string_view kItemSigns[] = {
    "__ICE_APP_CONTEXT__", "__INIT_DATA", "offerImgList",  "offerId",     "iDetailConfig",
    "iDetailData",         "g_config",    "J_UlThumb",     "skuMap",      "descUrl",
    "TShop.Setup",         "TB.Detail",   "J_DivItemDesc", "apiItemDesc", "J_DetailMeta",
};

// Pages come in GBK (as the sites sent them for years) or UTF-8 (as they
// send them now, and as a browser hands them over): a Chinese marker is
// looked for in both.
std::vector<std::string> Spellings(std::initializer_list<std::string_view> utf8Markers) {
  std::vector<std::string> spellings;
  for (const std::string_view marker : utf8Markers) {
    spellings.emplace_back(marker);
    const std::string gbk = platform::Utf8ToGbk(marker);
    if (gbk != marker) spellings.push_back(gbk);
  }
  return spellings;
}

// A check names itself in its title; no item is titled so.
const std::vector<std::string>& TitleMarkers() {
  static const std::vector<std::string> markers =
      Spellings({"Captcha Interception", "验证码拦截", "滑动验证"});
  return markers;
}

// A check's page and its slider's markup; an item's page carries some of
// them in its script libraries.
const std::vector<std::string>& BodyMarkers() {
  static const std::vector<std::string> markers =
      Spellings({"nocaptcha", "nc_1_wrapper", "_____tmd_____", "x5sec", "punish", "FAIL_SYS_USER_VALIDATE",
                 "unusual traffic", "slide to verify", "验证码", "滑动验证", "安全验证"});
  return markers;
}

// Byte-wise, as either encoding holds an ASCII or a Chinese marker: a GBK
// walk over UTF-8 text would step over a marker that follows a Chinese
// character.
bool HasAny(std::string_view text, const auto& markers) {
  return std::any_of(std::begin(markers), std::end(markers), [text](std::string_view marker) {
    return FindBytes(text, marker) != std::string_view::npos;
  });
}

bool OnHost(const std::string& host, std::string_view wall) {
  return host == wall || host.ends_with("." + std::string(wall));
}

// The text of the page's first <title>, when a </title> closes it before
// any other tag: a title left open, or one that runs into markup, is no
// title, and words later in the page are not in it. "<" is no GBK trail
// byte.
std::string_view TitleOf(std::string_view page) {
  constexpr std::string_view kOpen = "<title>", kClose = "</title>";
  const std::size_t open = FindBytes(page, kOpen);
  if (open == std::string_view::npos) return {};
  const std::size_t start = open + kOpen.size();
  const std::size_t end = page.find('<', start);
  if (end == std::string_view::npos || page.substr(end, kClose.size()) != kClose) return {};
  return page.substr(start, end - start);
}

}  // namespace

const std::string& LoginWallReason() { return "需要登录或验证"_gbk; }

Wall WallOf(std::string_view finalAddress, std::string_view page,
            std::span<const std::string_view> contentSigns) {
  std::string host = platform::HostOf(finalAddress);
  host.erase(std::min(host.find(':'), host.size()));  // the port
  for (const std::string_view login : kLoginHosts) {
    if (OnHost(host, login)) return Wall::Login;
  }
  for (const std::string_view security : kSecurityHosts) {
    if (OnHost(host, security)) return Wall::RobotCheck;
  }
  if (HasAny(finalAddress, kCheckAddressMarkers) || HasAny(TitleOf(page), TitleMarkers()))
    return Wall::RobotCheck;
  // Item pages link the login page from their top bar, so its address in a
  // page says nothing.
  return HasAny(page, BodyMarkers()) && !HasAny(page, contentSigns) ? Wall::RobotCheck : Wall::None;
}

Wall WallOf(std::string_view finalAddress, std::string_view page) {
  return WallOf(finalAddress, page, kItemSigns);
}

}  // namespace taotu::text
