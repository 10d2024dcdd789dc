// The HTTP client against the local test site, through its proxy port.
#include "platform/http.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>

#include "support/test_site.h"

namespace taotu {
namespace {

using testing::Answer;
using testing::Redirect;
using testing::Reply;
using testing::TestSite;

// Sets an environment variable for one test and restores it after.
class ScopedEnv {
 public:
  // Keeps the earlier value only when the variable was set, so the destructor can tell a variable
  // to restore from one to remove.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  // Puts back the value seen at construction, or removes a variable that was absent then, so one
  // test's proxy settings never reach the next.
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; every caller here passes a
  // string literal.
  const char* name_;
  // Empty when the variable was not set at all, which differs from a variable set to an empty
  // value.
  std::optional<std::string> old_;
};

// Members are built in declaration order, so site exists before proxy_ reads its ProxyUrl(), and
// destroyed in reverse, so the variables are restored while the site still runs.
class HttpTest : public ::testing::Test {
 protected:
  // http_proxy sends every request through the local site, and the upper-case variable is removed
  // so only the lower-case one is in effect.
  HttpTest() : proxy_("http_proxy", site.ProxyUrl()), noProxy_("no_proxy", "") {
    ::unsetenv("HTTP_PROXY");
    // Limits kept short so hanging servers end in seconds: a 1 s stall and a 5 s total fit inside
    // the 8 s bound checked below.
    limits.connectTimeout = std::chrono::seconds(2);
    limits.stallTimeout = std::chrono::seconds(1);
    limits.totalTimeout = std::chrono::seconds(5);
    limits.retryDelay = std::chrono::milliseconds(50);
  }
  // Builds a fresh client from the current limits on each call, so a test may change limits before
  // calling Get.
  platform::HttpResult Get(const std::string& url) { return platform::MakeHttpClient(limits)->Get(url); }

  TestSite site;
  ScopedEnv proxy_, noProxy_;
  platform::HttpLimits limits;
};

TEST_F(HttpTest, RequestsAsTheProgramAlwaysHas) {
  site.Serve("http://item.taobao.com/item.htm?id=1", Answer(200, "page"));
  const platform::HttpResult r = Get("http://item.taobao.com/item.htm?id=1");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.body, "page");
  const auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].requestLine, "GET http://item.taobao.com/item.htm?id=1 HTTP/1.0");
  EXPECT_EQ(requests[0].Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  EXPECT_EQ(requests[0].Header("Accept"), "*/*");
  EXPECT_EQ(requests[0].Header("Pragma"), "no-cache");
}

// With the lower-case variable gone, the site can answer only if the client takes HTTP_PROXY.
TEST_F(HttpTest, UpperCaseProxyVariableIsHonoured) {
  ::unsetenv("http_proxy");
  ScopedEnv upper("HTTP_PROXY", site.ProxyUrl());
  site.Serve("http://img.alicdn.com/a.jpg", Answer(200, "jpg"));
  EXPECT_EQ(Get("http://img.alicdn.com/a.jpg").body, "jpg");
}

// A 200 with no body is success; a 404 keeps its status and reads "HTTP 404"; a reset, a short
// body and an address the site was not told to serve each fail.
TEST_F(HttpTest, FailuresAreDistinctFromAnEmptyBody) {
  site.Serve("http://h.com/empty", Answer(200, ""));
  site.Serve("http://h.com/404", Answer(404, "gone"));
  site.Serve("http://h.com/reset", Answer(200, std::string(100000, 'r'), Reply::Fault::ResetMidBody));
  site.Serve("http://h.com/short", Answer(200, std::string(1000, 's'), Reply::Fault::ShortBody));
  EXPECT_TRUE(Get("http://h.com/empty").ok());

  const platform::HttpResult notFound = Get("http://h.com/404");
  EXPECT_FALSE(notFound.ok());
  EXPECT_EQ(notFound.status, 404);
  EXPECT_EQ(notFound.error, "HTTP 404");
  EXPECT_FALSE(Get("http://h.com/reset").ok());
  EXPECT_FALSE(Get("http://h.com/short").ok());
  EXPECT_FALSE(Get("http://h.com/unknown").ok());
}

// Hang sends nothing and Drip trickles bytes; both must end marked timedOut, not merely failed.
TEST_F(HttpTest, HangingAndTricklingServersEndWithinTheLimits) {
  site.Serve("http://h.com/hang", Answer(200, "never", Reply::Fault::Hang));
  site.Serve("http://h.com/drip", Answer(200, std::string(1000, 'd'), Reply::Fault::Drip));
  for (const char* url : {"http://h.com/hang", "http://h.com/drip"}) {
    const auto start = std::chrono::steady_clock::now();
    const platform::HttpResult r = Get(url);
    EXPECT_TRUE(r.timedOut) << url << ": " << r.error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << url;
  }
}

// The cap is inclusive: exactly 1000 bytes fits, 5000 fails with "body too large".
TEST_F(HttpTest, BodyOverTheCapFails) {
  limits.maxBodyBytes = 1000;
  site.Serve("http://h.com/big", Answer(200, std::string(5000, 'b')));
  site.Serve("http://h.com/fits", Answer(200, std::string(1000, 'f')));
  EXPECT_EQ(Get("http://h.com/big").error, "body too large");
  EXPECT_TRUE(Get("http://h.com/fits").ok());
}

// A redirect to a file: address is refused, and a self-redirect stops after at most 11 requests.
TEST_F(HttpTest, RedirectsFollowedOnlyToHttp) {
  site.Serve("http://h.com/moved", Redirect("http://img.alicdn.com/new.jpg"));
  site.Serve("http://img.alicdn.com/new.jpg", Answer(200, "new"));
  site.Serve("http://h.com/to-file", Redirect("file:///etc/passwd"));
  site.Serve("http://h.com/loop", Redirect("http://h.com/loop"));
  EXPECT_EQ(Get("http://h.com/moved").body, "new");
  EXPECT_FALSE(Get("http://h.com/to-file").ok());
  EXPECT_FALSE(Get("http://h.com/loop").ok());
  EXPECT_LE(site.RequestCount("http://h.com/loop"), 11);
}

// What Start's sink and end handler saw of one transfer.
struct Streamed {
  // Every handler locks this before touching the maps, which it shares with the threads the client
  // calls the handlers from.
  std::mutex mutex;
  std::condition_variable ended;
  std::map<std::string, std::string> bodies;
  std::map<std::string, platform::HttpResult> results;
  std::map<std::string, int> restarts;

  void Start(platform::HttpClient& client, const std::string& url, bool refuse = false) {
    platform::TransferHandlers handlers;
    // Returning false asks the client to stop the transfer; with refuse set every chunk is
    // refused.
    handlers.body = [this, url, refuse](std::string_view bytes) {
      std::lock_guard lock(mutex);
      bodies[url] += bytes;
      return !refuse;
    };
    // Drops what a failed attempt delivered, so a retry's bytes are not appended to a partial
    // body.
    handlers.restart = [this, url] {
      std::lock_guard lock(mutex);
      bodies.erase(url);
      restarts[url] += 1;
    };
    // Wakes WaitFor once the final result is stored.
    handlers.done = [this, url](platform::HttpResult result) {
      std::lock_guard lock(mutex);
      results[url] = std::move(result);
      ended.notify_all();
    };
    client.Start(url, std::move(handlers));
  }
  // False after 10 seconds without a result, so a stuck transfer fails the test instead of hanging
  // it.
  bool WaitFor(const std::string& url) {
    std::unique_lock lock(mutex);
    return ended.wait_for(lock, std::chrono::seconds(10), [&] { return results.contains(url); });
  }
};

// Three hanging servers hold three connections; the fourth transfer ends
// beside them.
TEST_F(HttpTest, StartedTransfersRunBesideEachOther) {
  limits.connections = 4;
  Streamed streamed;  // outlives the client, whose end waits for the hanging transfers
  const auto client = platform::MakeHttpClient(limits);
  ASSERT_EQ(client->Connections(), 4);
  for (int i = 0; i < 3; ++i) {
    site.Serve("http://h.com/hang" + std::to_string(i), Answer(200, "never", Reply::Fault::Hang));
    streamed.Start(*client, "http://h.com/hang" + std::to_string(i));
  }
  site.ServePicture("http://img.alicdn.com/p.jpg", 20000);
  streamed.Start(*client, "http://img.alicdn.com/p.jpg");
  ASSERT_TRUE(streamed.WaitFor("http://img.alicdn.com/p.jpg"));
  std::lock_guard lock(streamed.mutex);
  EXPECT_TRUE(streamed.results["http://img.alicdn.com/p.jpg"].ok());
  EXPECT_TRUE(streamed.results["http://img.alicdn.com/p.jpg"].body.empty());  // the sink took it
  EXPECT_EQ(streamed.bodies["http://img.alicdn.com/p.jpg"],
            testing::PictureBytes("http://img.alicdn.com/p.jpg", 20000));
  // hang0 is still open when the picture ends, so the transfers ran side by side.
  EXPECT_FALSE(streamed.results.contains("http://h.com/hang0"));
}

// One connection per host: a second transfer to a host whose connection
// hangs waits for it, while another host's transfer goes ahead.
TEST_F(HttpTest, TransfersToOneHostWaitForItsConnection) {
  limits.connections = 4;
  // With one connection per host, h.com's hanging transfer blocks next.jpg but not the other host.
  limits.hostConnections = 1;
  // No retries, so the hang frees its connection after one stall timeout (1 s) instead of being
  // tried again.
  limits.retries = 0;
  Streamed streamed;
  const auto client = platform::MakeHttpClient(limits);
  site.Serve("http://h.com/hang", Answer(200, "never", Reply::Fault::Hang));
  site.ServePicture("http://h.com/next.jpg", 100);
  site.ServePicture("http://img.alicdn.com/other.jpg", 100);
  for (const char* url : {"http://h.com/hang", "http://h.com/next.jpg", "http://img.alicdn.com/other.jpg"}) {
    streamed.Start(*client, url);
  }
  ASSERT_TRUE(streamed.WaitFor("http://img.alicdn.com/other.jpg"));
  // next.jpg has not even been requested while the hang holds h.com's only connection.
  EXPECT_EQ(site.RequestCount("http://h.com/next.jpg"), 0);
  ASSERT_TRUE(streamed.WaitFor("http://h.com/next.jpg"));  // after the hang's stall timeout
  std::lock_guard lock(streamed.mutex);
  EXPECT_TRUE(streamed.results["http://h.com/hang"].timedOut);
  EXPECT_TRUE(streamed.results["http://h.com/next.jpg"].ok());
}

// Timeouts, 429 and 5xx are tried again, with what the failed attempt
// delivered dropped; 404 and other answers are not.
TEST_F(HttpTest, RetriesOnlyWhatAnotherAttemptMayMend) {
  const std::string picture = testing::PictureBytes("p", 4000);
  const struct {
    const char* url;
    std::vector<Reply> replies;
    bool ok;
    // Requests the site saw: 1 plus each retry; "down" makes 3 because limits.retries allows two
    // more tries.
    int requests;
  } cases[] = {
      {"http://h.com/busy", {Answer(503, "<html>busy</html>"), Answer(200, picture)}, true, 2},
      {"http://h.com/slow-down", {Answer(429, "wait"), Answer(429, "wait"), Answer(200, picture)}, true, 3},
      {"http://h.com/stalled",
       {Answer(200, picture, Reply::Fault::HangMidBody), Answer(200, picture)},
       true,
       2},
      {"http://h.com/down", {Answer(500, "<html>down</html>")}, false, 3},  // 1 + limits.retries
      {"http://h.com/gone", {Answer(404, "<html>gone</html>")}, false, 1},
      {"http://h.com/cut", {Answer(200, picture, Reply::Fault::ShortBody), Answer(200, picture)}, false, 1},
  };
  Streamed streamed;
  const auto client = platform::MakeHttpClient(limits);
  for (const auto& c : cases) {
    // The site answers each request to the address with the next reply of the list.
    site.ServeInTurn(c.url, c.replies);
    // All transfers start before any wait, so they run together on one client.
    streamed.Start(*client, c.url);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    ASSERT_TRUE(streamed.WaitFor(c.url));
    std::lock_guard lock(streamed.mutex);
    EXPECT_EQ(streamed.results[c.url].ok(), c.ok) << streamed.results[c.url].error;
    if (c.ok) {
      // Exactly one copy of the picture: the stalled first attempt's partial bytes were dropped by
      // restart.
      EXPECT_EQ(streamed.bodies[c.url], picture);
    }
    EXPECT_EQ(site.RequestCount(c.url), c.requests);
  }
  // After its retries run out, a 5xx reads like any other status, "HTTP 500".
  EXPECT_EQ(Get("http://h.com/down").error, "HTTP 500");
}

TEST_F(HttpTest, SinkSeesOnlyWantedBodiesAndCanStopATransfer) {
  Streamed streamed;
  const auto client = platform::MakeHttpClient(limits);
  site.Serve("http://h.com/404", Answer(404, "<html>gone</html>"));
  site.ServePicture("http://h.com/refused.jpg", 50000);
  streamed.Start(*client, "http://h.com/404");
  streamed.Start(*client, "http://h.com/refused.jpg", true);
  ASSERT_TRUE(streamed.WaitFor("http://h.com/404"));
  ASSERT_TRUE(streamed.WaitFor("http://h.com/refused.jpg"));
  std::lock_guard lock(streamed.mutex);
  EXPECT_EQ(streamed.results["http://h.com/404"].error, "HTTP 404");
  // A 404's body never reaches the sink, so no entry for it exists.
  EXPECT_FALSE(streamed.bodies.contains("http://h.com/404"));
  // A sink that refuses its bytes ends the transfer with its own error, not a success.
  EXPECT_EQ(streamed.results["http://h.com/refused.jpg"].error, "body not stored");
}

}  // namespace
}  // namespace taotu
