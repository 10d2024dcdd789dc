#pragma once
// Cookies as a browser keeps them, and the Netscape cookie file that curl,
// wget and browser add-ons read and write.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace taotu::platform {

struct Cookie {
  std::string domain;              // ".taobao.com", or "item.taobao.com" for a host-only cookie
  bool includeSubdomains = false;  // sent to every host below `domain` too
  std::string path = "/";
  bool secure = false;  // sent over https only
  bool httpOnly = false;
  std::int64_t expires = 0;  // Unix seconds; 0: a session cookie
  std::string name;
  std::string value;  // the secret: never logged, never written to a file
};

// The cookie lines of a Netscape cookie file: seven tab-separated fields
// (domain, include-subdomains, path, secure, expiry, name, value), an
// "#HttpOnly_" before the domain for an HttpOnly cookie. Comment lines,
// blank lines and lines that are not cookies are skipped; CR LF ends are
// taken too.
std::vector<Cookie> ParseNetscapeCookies(std::string_view text);

// One cookie as a line of that format, without its line end.
std::string NetscapeLine(const Cookie& cookie);

}  // namespace taotu::platform
