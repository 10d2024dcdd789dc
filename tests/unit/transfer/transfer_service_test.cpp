// The transfer service alone, over an HTTP client the test ends transfers
// of by hand, in the order it chooses: outcomes show where their transfers
// started, an address fetched twice by an entry is fetched once, a stop
// cuts what runs, later work waits for its downloads and shows in its
// place, and a page fetched ahead serves its entry.
#include "transfer/transfer_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/http.h"
#include "support/temp_dir.h"
#include "support/test_site.h"
#include "text/gbk_literal.h"

namespace taotu {
namespace {

using namespace std::chrono_literals;
using namespace text;

// Every wait here is bounded: far beyond what a run needs, short enough
// that a hang fails the test rather than the suite's timeout.
constexpr auto kDeadline = 10s;

// An HTTP client whose transfers end when the test says so, on the test's
// thread (which so plays the client's loop thread).
class ScriptedHttp final : public platform::HttpClient {
 public:
  int Connections() const override { return 4; }
  platform::HttpResult Get(const std::string& address) override {
    platform::HttpResult result;
    result.error = "no Get here: " + address;
    return result;
  }
  void Start(const std::string& address, platform::TransferHandlers handlers) override {
    std::lock_guard lock(mutex_);
    started_.push_back(address);
    startedOn_.push_back(std::this_thread::get_id());
    running_.emplace(address, std::move(handlers));
    changed_.notify_all();
  }
  void CancelAll() override {
    std::multimap<std::string, platform::TransferHandlers> cancelled;
    {
      std::lock_guard lock(mutex_);
      cancelled.swap(running_);
    }
    for (auto& [address, handlers] : cancelled) {
      platform::HttpResult result;
      result.cancelled = true;
      result.error = "cancelled";
      handlers.done(result);
    }
  }

  // Waits until `address` has been started `times` times in all.
  bool AwaitStarted(const std::string& address, int times = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline,
                             [&] { return std::count(started_.begin(), started_.end(), address) >= times; });
  }
  // Ends the first running transfer of `address`: its body, then its end.
  void End(const std::string& address, long status, const std::string& body) {
    platform::TransferHandlers handlers;
    {
      std::lock_guard lock(mutex_);
      const auto found = running_.find(address);
      ASSERT_NE(found, running_.end()) << address;
      handlers = std::move(found->second);
      running_.erase(found);
    }
    platform::HttpResult result;
    result.status = status;
    if (status == 200) {
      handlers.body(body);
    } else {
      result.error = "HTTP " + std::to_string(status);
    }
    handlers.done(result);
  }
  std::vector<std::string> Started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  std::thread::id StartedOn(std::size_t k) {
    std::lock_guard lock(mutex_);
    return startedOn_.at(k);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> started_;
  std::vector<std::thread::id> startedOn_;
  std::multimap<std::string, platform::TransferHandlers> running_;
};

// What the transfers leave in the record, one line each.
class ListRecord final : public transfer::TransferRecord {
 public:
  std::uint64_t NewFile(int entry, const std::string& path) override {
    Add("new " + std::to_string(entry) + " " + path);
    return 0;
  }
  void NothingMade(int entry, const std::string& path) override {
    Add("nothing " + std::to_string(entry) + " " + path);
  }
  void Failure(int entry, const std::string& failure) override {
    Add("failure " + std::to_string(entry) + " " + failure);
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // The failures told of `entry`, or of every entry.
  int Failures(int entry = -1) {
    const std::string start = entry < 0 ? "failure " : "failure " + std::to_string(entry) + " ";
    const std::vector<std::string> lines = Lines();
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.starts_with(start); }));
  }

 private:
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class TransferServiceTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir.Path() + "/" + name; }
  // The download log as the window was shown it.
  std::vector<std::string> Shown() {
    std::lock_guard lock(shownMutex);
    return shown;
  }
  std::string Picture(const std::string& seed) const { return testing::PictureBytes(seed, 2000); }

  testing::TempDir dir;
  platform::PathCodec paths;
  platform::NativeFileSystem files{paths};
  ScriptedHttp http;
  ListRecord record;
  std::mutex shownMutex;
  std::vector<std::string> shown;
  transfer::OrderedSteps steps{[this](const std::string& line) {
    std::lock_guard lock(shownMutex);
    shown.push_back(line);
  }};
  transfer::TransferService service{http, files, steps, record};
};

// The log reads as one transfer at a time would write it, whatever order
// the transfers end in; the entry settles when its last one ends.
TEST_F(TransferServiceTest, OutcomesTakeThePlaceWhereTheirTransfersStarted) {
  service.BeginJob();
  const transfer::Entry entry = service.NewEntry(1);
  std::vector<transfer::Download> downloads;
  for (const std::string name : {"a.jpg", "b.jpg", "c.jpg"}) {
    steps.Log(entry.Place(), "start " + name);
    downloads.push_back(entry.StartDownload("http://img/" + name, Path(name)));
  }
  steps.Log(entry.Place(), "worker done");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"start a.jpg"}));
  EXPECT_FALSE(entry.Settled());

  http.End("http://img/c.jpg", 200, Picture("c"));
  http.End("http://img/b.jpg", 404, "");
  steps.Flush();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"start a.jpg"}));  // a's outcome holds the rest back
  http.End("http://img/a.jpg", 200, Picture("a"));
  EXPECT_TRUE(entry.AwaitDownload(downloads[0]));
  EXPECT_FALSE(entry.AwaitDownload(downloads[1]));
  EXPECT_TRUE(entry.AwaitDownload(downloads[2]));
  steps.Flush();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"start a.jpg", "start b.jpg",
                                               "下载失败：http://img/b.jpg 服务器返回 404\r\n"_gbk,
                                               "start c.jpg", "worker done"}));
  EXPECT_TRUE(entry.Settled());
  EXPECT_FALSE(entry.Cut());
  EXPECT_EQ(record.Failures(1), 1);
  EXPECT_EQ(service.DownloadedCount(), 2);
  EXPECT_EQ(testing::ReadFileBytes(Path("c.jpg")), Picture("c"));
  EXPECT_FALSE(files.IsFile(Path("b.jpg")));
  const std::vector<std::string> lines = record.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "nothing 1 " + Path("b.jpg")), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "failure 1 http://img/b.jpg 服务器返回 404"_gbk),
            lines.end());
}

// An address the entry fetched already (or is fetching) is not fetched
// again: its second name takes the same bytes and the same outcome. Another
// entry fetches it afresh.
TEST_F(TransferServiceTest, AnAddressFetchedTwiceByAnEntryIsFetchedOnce) {
  service.BeginJob();
  const transfer::Entry first = service.NewEntry(1);
  const auto one = first.StartDownload("http://img/x.jpg", Path("1.jpg"));
  const auto two = first.StartDownload("http://img/x.jpg", Path("2.jpg"));
  const auto gone = first.StartDownload("http://img/gone.jpg", Path("3.jpg"));
  const auto goneAgain = first.StartDownload("http://img/gone.jpg", Path("4.jpg"));
  http.End("http://img/x.jpg", 200, Picture("x"));
  http.End("http://img/gone.jpg", 404, "");
  EXPECT_TRUE(first.AwaitDownload(one));
  EXPECT_TRUE(first.AwaitDownload(two));
  EXPECT_FALSE(first.AwaitDownload(gone));
  EXPECT_FALSE(first.AwaitDownload(goneAgain));
  EXPECT_EQ(testing::ReadFileBytes(Path("2.jpg")), Picture("x"));
  EXPECT_EQ(record.Failures(1), 2);  // each name's failure is shown and counted
  EXPECT_EQ(http.Started(), (std::vector<std::string>{"http://img/x.jpg", "http://img/gone.jpg"}));

  const transfer::Entry second = service.NewEntry(2);
  const auto three = second.StartDownload("http://img/x.jpg", Path("5.jpg"));
  ASSERT_TRUE(http.AwaitStarted("http://img/x.jpg", 2));
  http.End("http://img/x.jpg", 200, Picture("x"));
  EXPECT_TRUE(second.AwaitDownload(three));
}

// The same for an entry of hundreds of pictures: each address is fetched
// once however many names take it, and once more by the next entry.
TEST_F(TransferServiceTest, ManyAddressesAreEachFetchedOncePerEntry) {
  service.BeginJob();
  const transfer::Entry first = service.NewEntry(1);
  constexpr int kAddresses = 300;
  const auto address = [](int k) { return "http://img/" + std::to_string(k) + ".jpg"; };
  for (int k = 0; k < kAddresses; ++k) {
    const auto download = first.StartDownload(address(k), Path("a" + std::to_string(k) + ".jpg"));
    http.End(address(k), k % 3 ? 200 : 404, Picture(std::to_string(k)));
    EXPECT_EQ(first.AwaitDownload(download), k % 3 != 0);
  }
  for (int k = kAddresses - 1; k >= 0; --k) {
    const auto again = first.StartDownload(address(k), Path("b" + std::to_string(k) + ".jpg"));
    ASSERT_EQ(first.AwaitDownload(again), k % 3 != 0) << k;
  }
  EXPECT_EQ(http.Started().size(), std::size_t{kAddresses});
  EXPECT_EQ(testing::ReadFileBytes(Path("b7.jpg")), Picture("7"));

  const transfer::Entry second = service.NewEntry(2);
  const auto afresh = second.StartDownload(address(7), Path("c7.jpg"));
  ASSERT_TRUE(http.AwaitStarted(address(7), 2));
  http.End(address(7), 200, Picture("7"));
  EXPECT_TRUE(second.AwaitDownload(afresh));
  EXPECT_EQ(http.Started().size(), std::size_t{kAddresses + 1});
  // Forgetting the entries before one that fetched already keeps what it fetched.
  const transfer::Entry secondAgain = service.NewEntry(2);
  const auto kept = secondAgain.StartDownload(address(7), Path("d7.jpg"));
  ASSERT_EQ(http.Started().size(), std::size_t{kAddresses + 1});
  EXPECT_TRUE(secondAgain.AwaitDownload(kept));
}

// A stop ends what runs: nothing of it is shown or counted, its entry is
// cut (it runs again when the job goes on), and nothing starts after it.
TEST_F(TransferServiceTest, AStopCutsWhatRunsAndWhatWouldStart) {
  service.BeginJob();
  const transfer::Entry entry = service.NewEntry(1);
  const auto running = entry.StartDownload("http://img/a.jpg", Path("a.jpg"));
  const auto follower = entry.StartDownload("http://img/a.jpg", Path("a2.jpg"));
  EXPECT_FALSE(entry.StopReached());
  service.Stop();
  EXPECT_FALSE(entry.AwaitDownload(running));
  EXPECT_FALSE(entry.AwaitDownload(follower));
  EXPECT_TRUE(entry.Cut());
  EXPECT_TRUE(entry.Settled());
  EXPECT_EQ(record.Failures(), 0);

  const transfer::Entry next = service.NewEntry(2);
  EXPECT_FALSE(next.AwaitDownload(next.StartDownload("http://img/b.jpg", Path("b.jpg"))));
  EXPECT_FALSE(next.AwaitFetch("http://item/2").has_value());
  EXPECT_TRUE(next.Cut());
  EXPECT_EQ(http.Started(), (std::vector<std::string>{"http://img/a.jpg"}));
  service.AwaitAll();
  EXPECT_TRUE(service.Idle());
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  EXPECT_FALSE(files.IsFile(Path("a.jpg")));
}

// Later work runs once the downloads it waits for have ended, on a thread
// of its own, while the worker goes on; what it shows comes where it was
// asked, before what the worker showed meanwhile, and the entry is not
// settled before it ran.
TEST_F(TransferServiceTest, LaterWorkWaitsForItsDownloadsAndShowsInItsPlace) {
  service.BeginJob();
  const transfer::Entry entry = service.NewEntry(1);
  const auto picture = entry.StartDownload("http://img/d.jpg", Path("d.jpg"));
  std::thread::id laterThread;
  entry.Later([&](const transfer::Entry& later) {
    laterThread = std::this_thread::get_id();
    EXPECT_EQ(later.Index(), 1);
    EXPECT_TRUE(later.InLater());
    const bool came = later.AwaitDownload(picture);
    steps.Log(later.Place(), came ? "page with local picture" : "page with web picture");
    later.Save(Path("detail.html"), "page");
  });
  steps.Log(entry.Place(), "worker goes on");
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  EXPECT_FALSE(entry.Settled());

  http.End("http://img/d.jpg", 200, Picture("d"));
  service.AwaitAll();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"page with local picture", "worker goes on"}));
  EXPECT_NE(laterThread, std::this_thread::get_id());
  EXPECT_TRUE(entry.Settled());
  EXPECT_EQ(testing::ReadFileBytes(Path("detail.html")), "page");
  const std::vector<std::string> lines = record.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "new 1 " + Path("detail.html")), lines.end());
}

// A page fetched ahead serves its entry's own fetch, once; the pages it
// leads to are worked out off the HTTP client's thread and fetched ahead
// too; an entry's fetch of a page that failed is shown and counted once.
TEST_F(TransferServiceTest, PagesFetchedAheadServeTheirEntry) {
  service.BeginJob();
  std::thread::id followUpsOn;
  service.FetchAhead(2, "http://item/2", [&](const std::string& page) {
    followUpsOn = std::this_thread::get_id();
    return std::vector<std::string>{page + "/desc"};
  });
  ASSERT_TRUE(http.AwaitStarted("http://item/2"));
  http.End("http://item/2", 200, "http://item/2");
  ASSERT_TRUE(http.AwaitStarted("http://item/2/desc"));
  EXPECT_NE(followUpsOn, std::this_thread::get_id());  // not on the thread that ended the fetch
  http.End("http://item/2/desc", 404, "");

  service.NewEntry(1);
  const transfer::Entry entry = service.NewEntry(2);
  EXPECT_EQ(entry.AwaitFetch("http://item/2"), "http://item/2");
  EXPECT_FALSE(entry.AwaitFetch("http://item/2/desc").has_value());
  EXPECT_FALSE(entry.AwaitFetch("http://item/2/desc").has_value());
  EXPECT_EQ(record.Failures(2), 1);
  EXPECT_EQ(http.Started().size(), 2u);
  service.AwaitAll();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"下载失败：http://item/2/desc 服务器返回 404\r\n"_gbk}));
}

// A stop lets go the pages fetched ahead that wait to be worked out: only
// the one under way is finished, so the stop does not wait for the others.
TEST_F(TransferServiceTest, AStopLetsGoThePagesThatWaitToBeWorkedOut) {
  service.BeginJob();
  std::mutex mutex;
  std::condition_variable changed;
  int worked = 0;
  bool release = false;
  const auto followUps = [&](const std::string&) {
    std::unique_lock lock(mutex);
    ++worked;
    changed.notify_all();
    changed.wait_for(lock, kDeadline, [&] { return release; });
    return std::vector<std::string>{"http://item/more"};
  };
  for (const char* page : {"http://item/2", "http://item/3", "http://item/4"}) {
    service.FetchAhead(2, page, followUps);
    ASSERT_TRUE(http.AwaitStarted(page));
    http.End(page, 200, "page");
  }
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, kDeadline, [&] { return worked == 1; }));
  }
  service.Stop();
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  service.AwaitAll();
  EXPECT_EQ(worked, 1);
  // What the one under way led to was not fetched: the job is stopped.
  EXPECT_EQ(http.Started().size(), 3u);
}

}  // namespace
}  // namespace taotu
