#include "shoplinks/mtop_call.h"

#include <algorithm>
#include <cctype>

#include "platform/bounded_json.h"
#include "platform/codepage.h"
#include "platform/md5.h"
#include "text/gbk_literal.h"
#include "text/login_wall.h"

namespace taotu::shoplinks {

using text::operator""_gbk;

namespace {

using Outcome = MtopAnswer::Outcome;

constexpr std::string_view kTokenCookie = "_m_h5_tk";

// As a page's script encodes a query value (encodeURIComponent).
bool PlainInQuery(unsigned char c) {
  return std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' ||
         c == '\'' || c == '(' || c == ')';
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string TokenIn(const platform::CookieJar& cookies, const std::string& host) {
  for (const platform::Cookie& cookie : cookies.CookiesFor(host)) {
    if (cookie.name == kTokenCookie) return TokenOf(cookie.value);
  }
  return {};
}

// A listing call answers a page of thirty items: a few KB of JSON.
constexpr platform::JsonBounds kAnswerBounds{16u << 20};

// The JSON of a JSONP answer ("mtopjsonp1({...})") or of a plain one.
std::optional<nlohmann::json> AnswerJson(std::string_view body) {
  const std::size_t open = body.find('{');
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t length = platform::JsonValueLength(body.substr(open), false);
  if (length == 0) return std::nullopt;
  return platform::ParseBoundedJson(body.substr(open, length), kAnswerBounds).value;
}

// "FAIL_SYS_TOKEN_EXOIRED" of "FAIL_SYS_TOKEN_EXOIRED::令牌过期".
std::string_view CodeOf(std::string_view ret) { return ret.substr(0, ret.find("::")); }

bool TokenRefused(std::string_view code) { return code.starts_with("FAIL_SYS_TOKEN"); }

// One ask of the call with the token the jar holds now.
MtopAnswer AskOnce(platform::HttpClient& http, const platform::CookieJar& cookies,
                   const platform::Clock& clock, const MtopRequest& request, std::string& code) {
  MtopAnswer answer;
  const long long t = clock.UnixMilliseconds();
  answer.address =
      MtopAddress(request, t, MtopSign(TokenIn(cookies, request.gatewayHost), t, kMtopAppKey, request.data));
  platform::HttpResult result = http.Get(answer.address);
  answer.body = std::move(result.body);
  if (result.timedOut) {
    answer.outcome = Outcome::TimedOut;
    return answer;
  }
  const std::string_view signs[] = {"\"ret\""};
  switch (text::WallOf(result.finalAddress, answer.body, signs)) {
    case text::Wall::Login: answer.outcome = Outcome::LoginWall; return answer;
    case text::Wall::RobotCheck: answer.outcome = Outcome::RobotCheck; return answer;
    case text::Wall::None: break;
  }
  if (!result.ok()) {
    answer.reason = result.error;
    return answer;
  }
  const std::optional<nlohmann::json> json = AnswerJson(answer.body);
  const nlohmann::json* ret = json && json->is_object() && json->contains("ret") ? &(*json)["ret"] : nullptr;
  if (!ret || !ret->is_array() || ret->empty() || !(*ret)[0].is_string()) {
    answer.reason = "无法识别的应答"_gbk;
    return answer;
  }
  const std::string first = (*ret)[0].get<std::string>();
  code = CodeOf(first);
  answer.reason = platform::Utf8ToGbk(first);
  // The slider's word may stand in any place of the list.
  for (const nlohmann::json& word : *ret) {
    if (!word.is_string()) continue;
    const std::string& said = word.get_ref<const std::string&>();
    if (said.starts_with("FAIL_SYS_USER_VALIDATE") || said.find("RGV587") != std::string::npos) {
      answer.outcome = Outcome::RobotCheck;
      return answer;
    }
  }
  if (code.starts_with("SUCCESS")) {
    answer.outcome = Outcome::Ok;
    answer.data = json->contains("data") ? (*json)["data"] : nlohmann::json();
    answer.reason.clear();
  } else if (code == "FAIL_SYS_SESSION_EXPIRED" || code.find("LOGIN") != std::string::npos) {
    answer.outcome = Outcome::LoginWall;
  }
  return answer;
}

}  // namespace

std::string TokenOf(std::string_view cookieValue) {
  return std::string(cookieValue.substr(0, cookieValue.find('_')));
}

std::string MtopSign(std::string_view token, long long t, std::string_view appKey, std::string_view data) {
  return platform::Md5Hex(std::string(token) + "&" + std::to_string(t) + "&" + std::string(appKey) + "&" +
                          std::string(data));
}

std::string MtopAddress(const MtopRequest& request, long long t, std::string_view sign) {
  return "http://" + request.gatewayHost + "/h5/" + Lower(request.api) +
         "/1.0/?jsv=2.7.2&appKey=" + std::string(kMtopAppKey) + "&t=" + std::to_string(t) +
         "&sign=" + std::string(sign) + "&api=" + request.api +
         "&v=1.0&type=jsonp&dataType=jsonp&callback=mtopjsonp1&data=" +
         platform::PercentEncoded(request.data, PlainInQuery);
}

MtopAnswer CallMtop(platform::HttpClient& http, const platform::CookieJar& cookies,
                    const platform::Clock& clock, const MtopRequest& request) {
  std::string code;
  MtopAnswer answer = AskOnce(http, cookies, clock, request, code);
  if (answer.outcome != Outcome::Failed || !TokenRefused(code)) return answer;
  // The refusal brought a fresh token, as it does to a browser.
  code.clear();
  answer = AskOnce(http, cookies, clock, request, code);
  // Refused twice: the sign-in itself is no longer taken.
  if (answer.outcome == Outcome::Failed && TokenRefused(code)) answer.outcome = Outcome::LoginWall;
  return answer;
}

}  // namespace taotu::shoplinks
