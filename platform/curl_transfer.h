#pragma once
// One transfer of the curl client, from its first attempt to its end: the
// easy handle with the program's request options, the body fed to the
// caller, and what the ended attempt means.
#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http.h"

namespace taotu::platform {

struct CurlTransfer {
  CurlTransfer(const std::string& address, TransferHandlers handlers, const HttpLimits& limits);
  ~CurlTransfer() { Release(); }
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // A fresh easy handle for the next attempt, signed in as `signIn`; false
  // when none can be made.
  bool Prepare(const SignIn& signIn);
  // Frees the easy handle of the ended attempt.
  void Release();
  // The result of the attempt that ended with `code`.
  HttpResult ResultOf(CURLcode code) const;

  const HttpLimits& limits;
  std::string url;   // as sent: bytes a URL may not hold raw are percent-encoded
  std::string host;  // "img.alicdn.com", with its port if any: for the limit per host
  bool https = false;
  TransferHandlers handlers;
  int attempt = 0;
  std::chrono::steady_clock::time_point notBefore;  // a retry waits for this

  CURL* easy = nullptr;
  std::shared_ptr<CookieJar> cookies;  // the jar `easy` shares, kept while it may use it
  curl_slist* headers = nullptr;
  std::size_t received = 0;
  bool overCap = false;
  bool sinkRefused = false;
};

// What a curl code that ended a transfer means to a user.
HttpFailure FailureOfCurlCode(CURLcode code);

// curl's global set-up, once for the process, before the first handle.
void InitCurlOnce();

// True for a failure that another attempt may mend: a timeout, 429 or 5xx.
bool WorthRetrying(const HttpResult& result);

}  // namespace taotu::platform
