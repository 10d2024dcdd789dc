#pragma once
// The cookies of a signed-in browser, held by curl's cookie engine for every
// transfer of a client: curl sends each one only to the hosts, paths and
// schemes it belongs to and drops it when it expires, and what the sites set
// during a job is kept for the transfers after it. Nothing of it is written
// to a file.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/cookies.h"

namespace taotu::platform {

class CookieJar {
 public:
  // A jar holding `cookies`; nullptr when curl cannot make one.
  static std::shared_ptr<CookieJar> Of(const std::vector<Cookie>& cookies);
  ~CookieJar();
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  // Lets a curl easy handle (a CURL*) send and take the jar's cookies.
  // Thread-safe: the clients of a program may share one jar.
  void AttachTo(void* easy) const;

  // The cookies a request to `host` would carry, as they stand now (what the
  // sites set since included, the expired ones left out), for a value the
  // program itself must compute with, such as a signed call's token.
  std::vector<Cookie> CookiesFor(std::string_view host) const;

  struct Share;  // curl's share handle and its locks

 private:
  explicit CookieJar(std::unique_ptr<Share> share);
  std::unique_ptr<Share> share_;
};

}  // namespace taotu::platform
