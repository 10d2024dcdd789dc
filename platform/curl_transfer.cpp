#include "platform/curl_transfer.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/cookie_jar.h"

namespace taotu::platform {
namespace {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

std::string EnvOr(const char* lower, const char* upper) {
  if (const char* v = std::getenv(lower); v && *v) return v;
  if (const char* v = std::getenv(upper); v && *v) return v;
  return {};
}

// Page addresses are GBK text; bytes a URL may not hold raw are sent
// percent-encoded, which is what a raw byte on the wire stands for.
std::string EncodeForWire(std::string_view address) {
  return PercentEncoded(address, [](unsigned char c) { return c > 0x20 && c < 0x7F; });
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<CurlTransfer*>(user);
  const size_t n = size * count;
  long status = 0;
  curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return n;  // an error page is not the body asked for
  if (transfer->received + n > transfer->limits.maxBodyBytes) {
    transfer->overCap = true;
    return 0;  // aborts the transfer
  }
  transfer->received += n;
  if (!transfer->handlers.body(std::string_view(data, n))) {
    transfer->sinkRefused = true;
    return 0;
  }
  return n;
}

// libcurl ignores the upper-case HTTP_PROXY; the proxy is chosen here by
// the address's scheme so that both spellings work.
void SetProxy(CURL* curl, bool https) {
  const std::string proxy = https ? EnvOr("https_proxy", "HTTPS_PROXY") : EnvOr("http_proxy", "HTTP_PROXY");
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  const std::string noProxy = EnvOr("no_proxy", "NO_PROXY");
  if (!noProxy.empty()) curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxy.c_str());
}

}  // namespace

CurlTransfer::CurlTransfer(const std::string& address, TransferHandlers handlers, const HttpLimits& limits)
    : limits(limits),
      url(EncodeForWire(AddressAsFetched(address))),
      host(HostOf(address)),
      https(address.starts_with("https://")),
      handlers(std::move(handlers)) {}

bool CurlTransfer::Prepare(const SignIn& signIn) {
  Release();
  received = 0;
  overCap = sinkRefused = false;
  attempt += 1;
  CURL* curl = easy = curl_easy_init();
  if (!curl) return false;
  headers = curl_slist_append(headers, "Accept: */*");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  // HTTP/1.0 closes after each answer unless both sides agree to keep on.
  headers = curl_slist_append(headers, "Connection: keep-alive");

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, signIn.userAgent.empty() ? kUserAgent : signIn.userAgent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(limits.totalTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.minSpeed);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stallTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  SetProxy(curl, https);
  cookies = signIn.cookies;
  if (cookies) cookies->AttachTo(curl);
  return true;
}

void CurlTransfer::Release() {
  if (easy) curl_easy_cleanup(easy);
  easy = nullptr;
  cookies.reset();
  curl_slist_free_all(headers);
  headers = nullptr;
}

HttpResult CurlTransfer::ResultOf(CURLcode code) const {
  HttpResult result;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
  const char* effective = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
    result.finalAddress = effective;
  }
  if (code == CURLE_OPERATION_TIMEDOUT) {
    result.timedOut = true;
    result.error = "timed out";
    result.failure = HttpFailure::TimedOut;
  } else if (overCap || code == CURLE_FILESIZE_EXCEEDED) {
    result.error = "body too large";
    result.failure = HttpFailure::TooLarge;
  } else if (sinkRefused) {
    result.error = "body not stored";
    result.failure = HttpFailure::NotStored;
  } else if (code != CURLE_OK) {
    result.error = curl_easy_strerror(code);
    result.failure = FailureOfCurlCode(code);
  } else if (result.status < 200 || result.status > 299) {
    result.error = "HTTP " + std::to_string(result.status);
    result.failure = HttpFailure::Status;
  }
  return result;
}

HttpFailure FailureOfCurlCode(CURLcode code) {
  static constexpr std::pair<CURLcode, HttpFailure> kMeanings[] = {
      {CURLE_OPERATION_TIMEDOUT, HttpFailure::TimedOut},
      {CURLE_COULDNT_RESOLVE_HOST, HttpFailure::HostNotFound},
      {CURLE_COULDNT_RESOLVE_PROXY, HttpFailure::ProxyNotFound},
      {CURLE_COULDNT_CONNECT, HttpFailure::Refused},
      {CURLE_SEND_ERROR, HttpFailure::Reset},
      {CURLE_RECV_ERROR, HttpFailure::Reset},
      {CURLE_PARTIAL_FILE, HttpFailure::Broken},
      {CURLE_PEER_FAILED_VERIFICATION, HttpFailure::Certificate},
      {CURLE_SSL_CERTPROBLEM, HttpFailure::Certificate},
      {CURLE_SSL_CACERT_BADFILE, HttpFailure::Certificate},
      {CURLE_SSL_CONNECT_ERROR, HttpFailure::SecureConnection},
      {CURLE_GOT_NOTHING, HttpFailure::EmptyAnswer},
      {CURLE_WEIRD_SERVER_REPLY, HttpFailure::BadAnswer},
      {CURLE_TOO_MANY_REDIRECTS, HttpFailure::TooManyRedirects},
      {CURLE_URL_MALFORMAT, HttpFailure::BadAddress},
      {CURLE_UNSUPPORTED_PROTOCOL, HttpFailure::BadAddress},
      {CURLE_FILESIZE_EXCEEDED, HttpFailure::TooLarge},
      {CURLE_WRITE_ERROR, HttpFailure::NotStored},
  };
  for (const auto& [known, failure] : kMeanings) {
    if (known == code) return failure;
  }
  return code == CURLE_OK ? HttpFailure::None : HttpFailure::Other;
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool WorthRetrying(const HttpResult& result) {
  if (result.timedOut) return true;
  const bool answered = result.error.starts_with("HTTP ");
  return answered && (result.status == 429 || (result.status >= 500 && result.status <= 599));
}

}  // namespace taotu::platform
