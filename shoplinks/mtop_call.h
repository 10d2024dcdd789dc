#pragma once
// The sites' signed calls (mtop), asked as the shop's own script asks them
// in the user's signed-in browser: through the site's h5api gateway, signed
// with the token of the `_m_h5_tk` cookie the site gave that browser.
//
// sign = MD5(token + "&" + t + "&" + appKey + "&" + data), t the time in
// milliseconds and data the call's JSON as sent. A token that is missing or
// expired is answered FAIL_SYS_TOKEN_EMPTY / FAIL_SYS_TOKEN_EXOIRED with a
// fresh `_m_h5_tk` in Set-Cookie, which the cookie jar takes; the call is
// then asked once more with it. The token is read from the jar each time and
// never leaves this file but in the sign.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/cookie_jar.h"
#include "platform/http.h"

namespace taotu::shoplinks {

// The application key of the sites' web pages.
inline constexpr std::string_view kMtopAppKey = "12574478";

struct MtopRequest {
  std::string gatewayHost;  // "h5api.m.taobao.com"
  std::string api;          // "mtop.taobao.shop.simple.item.fetch"
  std::string data;         // the call's JSON, exactly as signed and sent
};

struct MtopAnswer {
  enum class Outcome {
    Ok,          // `data` holds the answer's data
    Failed,      // an HTTP failure or an answer that is no success; `reason` says
    TimedOut,    // no answer in time
    RobotCheck,  // a slider (FAIL_SYS_USER_VALIDATE, RGV587) or a check page
    LoginWall,   // a login page, or a sign-in the gateway no longer takes
  };
  Outcome outcome = Outcome::Failed;
  nlohmann::json data;
  std::string reason;   // GBK: "HTTP 502", "FAIL_SYS_ILLEGAL_ACCESS::非法请求"
  std::string address;  // the address asked last (no token in it)
  std::string body;     // the answer as it came
};

// The token part of a `_m_h5_tk` value ("a1b2c3_1700000000000" gives "a1b2c3").
std::string TokenOf(std::string_view cookieValue);

// The sign of a call.
std::string MtopSign(std::string_view token, long long t, std::string_view appKey, std::string_view data);

// The gateway address of the call at time `t` with `sign`.
std::string MtopAddress(const MtopRequest& request, long long t, std::string_view sign);

// Asks the call, once more after a fresh token came.
MtopAnswer CallMtop(platform::HttpClient& http, const platform::CookieJar& cookies,
                    const platform::Clock& clock, const MtopRequest& request);

}  // namespace taotu::shoplinks
