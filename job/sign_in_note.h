#pragma once
// What a job's record keeps of its sign-in: where the cookies come from and
// the User-Agent given by hand, never a cookie. A job that goes on reads the
// cookies again from there.
#include <string>

namespace taotu::job {

// GBK, each one line; "" for none.
struct SignInNote {
  std::string cookies;             // a Netscape cookie file's absolute path
  std::string cookiesFromBrowser;  // "chromium:/home/lan/.config/chromium/Default"
  std::string userAgent;           // given by hand

  bool operator==(const SignInNote&) const = default;
};

}  // namespace taotu::job
