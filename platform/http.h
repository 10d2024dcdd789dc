#pragma once
// HTTP as values: one GET of a whole address gives a result; what a failure
// means is the caller's decision. Many GETs may run at once.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace taotu::platform {

// What ended a request that failed, for the words a user is told; the
// client's own words stay in HttpResult::error, for the log.
enum class HttpFailure {
  None,
  Status,  // an answer whose status is not 2xx
  TimedOut,
  HostNotFound,
  ProxyNotFound,
  Refused,
  Reset,   // the connection broke off while the request was sent or the answer came
  Broken,  // the answer ended before its promised length
  Certificate,
  SecureConnection,  // the TLS handshake failed
  EmptyAnswer,
  BadAnswer,
  TooManyRedirects,
  BadAddress,
  TooLarge,
  NotStored,  // the taker of the body refused it (the disk)
  Cancelled,
  Other,
};

struct HttpResult {
  long status = 0;    // HTTP status of the last response, 0 when none came
  std::string body;   // the bytes received (complete only when ok()); empty when a sink took them
  std::string error;  // why it failed, empty on success: "timed out", "HTTP 404", ...
  bool timedOut = false;
  bool cancelled = false;  // ended by CancelAll, not by the server or the network
  HttpFailure failure = HttpFailure::None;
  // Where the last answer came from, after redirects; "" when not known.
  std::string finalAddress;

  bool ok() const { return error.empty(); }
};

struct HttpLimits {
  std::chrono::seconds connectTimeout{15};
  std::chrono::seconds stallTimeout{30};   // slower than minSpeed for this long ends the request
  long minSpeed = 100;                     // bytes a second: a drip below it is no use
  std::chrono::seconds totalTimeout{600};  // even a trickling server ends here
  std::size_t maxBodyBytes = 256u << 20;   // a hostile server cannot fill the memory
  long maxRedirects = 10;
  int retries = 2;  // more attempts after a timeout, a 429 or a 5xx (never after a 404)
  std::chrono::milliseconds retryDelay{1000};  // before the first retry; doubled for each further one
  int connections = 16;                        // transfers at once; 1 runs them one after another
  int hostConnections = 16;                    // of those, at most this many to one host (or proxy)
  // Between one listing page of a shop and the next, as a person pages
  // through a shop: the sites take a faster walk for a robot.
  std::chrono::milliseconds listingPause{1000};
};

// Limits from the environment (TAOTU_CONNECT_TIMEOUT, TAOTU_STALL_TIMEOUT,
// TAOTU_TOTAL_TIMEOUT in seconds, TAOTU_MAX_BODY_BYTES, TAOTU_RETRIES,
// TAOTU_RETRY_DELAY_MS, TAOTU_HOST_CONNECTIONS, TAOTU_LISTING_PAUSE_MS),
// defaults otherwise.
HttpLimits LimitsFromEnvironment();

// Takes a successful response's body as it arrives, piece by piece, on the
// client's loop thread (the caller's for a client that runs one transfer at
// a time); false stops the transfer, which then fails.
using BodySink = std::function<bool(std::string_view bytes)>;
// Called once when a transfer has ended, on whichever thread ended it: the
// loop thread, or the thread that cancelled it or found the job stopped.
using TransferDone = std::function<void(HttpResult result)>;

// What a started transfer calls, one call at a time.
struct TransferHandlers {
  BodySink body;
  // Before another attempt: what `body` took so far is to be dropped.
  std::function<void()> restart;
  TransferDone done;
  // A caller waits for this one, as for a Get: it goes ahead of the others.
  bool waitedFor = false;
};

class CookieJar;

// Who the requests say they come from: a signed-in browser's cookies and a
// browser's User-Agent. Empty, the program's own plain requests.
struct SignIn {
  std::shared_ptr<CookieJar> cookies;  // null: no cookies
  std::string userAgent;               // "": the program's own
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Thread-safe: several requests may run at once.
  virtual HttpResult Get(const std::string& address) = 0;
  // Starts a GET that may run beside others and returns at once; its body
  // goes to handlers.body (result.body stays empty), then handlers.done is
  // called. This default runs Get to its end on the caller's thread.
  virtual void Start(const std::string& address, TransferHandlers handlers);
  // How many transfers run at once.
  virtual int Connections() const { return 1; }
  // Ends every transfer started so far, waiting or running, at once: each
  // one's done handler (or Get) gets a result with `cancelled` set. Returns
  // without waiting for that. This default cancels nothing: its Start and
  // Get have ended before they return.
  virtual void CancelAll() {}
  // The cookies and User-Agent of the transfers started from now on.
  virtual void UseSignIn(SignIn signIn) { (void)signIn; }
};

// An address as a browser takes it from a page: without the tabs, CRs and
// LFs that markup wraps into it, its entities read ("&amp;" is "&", "&#x2F;"
// is "/", and a quote's or bracket's entity ends it, as in
// url(&quot;https://a.jpg&quot;)), and a scheme-relative "//host/..." with
// "http:" in front. The client fetches this, the logs show it.
std::string AddressAsFetched(std::string_view address);

// The part of a text that is an address as a page writes it: up to the
// entity of a quote or bracket that ends it, where AddressAsFetched cuts it.
std::string_view AddressAsWritten(std::string_view text);

// "img.alicdn.com" of "http://img.alicdn.com/x.jpg", with its port if any.
std::string HostOf(std::string_view address);

// Each byte for which `plain` is false written "%XX" (upper-case hex).
std::string PercentEncoded(std::string_view bytes, bool (*plain)(unsigned char byte));

// AddressAsFetched of a text that is an http or https address once taken so;
// nullopt for any other text.
std::optional<std::string> WebAddress(std::string_view text);

// The real client: HTTP/1.0, the program's user agent (or the sign-in's), "Accept: */*", no
// cache, redirects followed only to http and https, http_proxy, HTTP_PROXY,
// https_proxy, HTTPS_PROXY and no_proxy honoured. Transfers run on a thread
// of the client's own, at most limits.connections at once; a GET waits its
// turn ahead of the transfers that were only started.
std::unique_ptr<HttpClient> MakeHttpClient(const HttpLimits& limits);

}  // namespace taotu::platform
