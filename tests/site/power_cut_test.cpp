// A power cut at any moment of a job, on a real file system: ext4 on a loop
// device, stopped at once with the shutdown that writes nothing more (what
// the disk had not been given is lost), then mounted again. --resume then
// ends with exactly what the uninterrupted job gives, and a cut right after
// the job ended finds that result on the disk already.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli_test_fixture.h"
#include "platform/file_system.h"
#include "record/journal.h"
#include "support/loop_disk.h"
#include "support/shown_item.h"

namespace taotu {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Replays a run: TAOTU_POWER_CUT_SEED=<seed> ctest -R PowerCut.
constexpr unsigned kSeed = 37;
constexpr int kCutsDuringTheJob = 10;
constexpr int kCutsAfterTheEnd = 2;
// A slow entry's replies each take this long: a cut lands inside its
// transfers, with other entries' files and records under way beside them.
constexpr auto kSlowReply = 150ms;
// Enough entries, over few connections, that the job lasts some seconds:
// entries finish, rounds of syncs come and go, and the cuts find every state.
constexpr int kItems = 19;
constexpr const char* kConnections = "4";

unsigned Seed() {
  const char* given = std::getenv("TAOTU_POWER_CUT_SEED");
  return given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : kSeed;
}

// Another program on the same disk syncing its own file every few
// milliseconds, as a browser or an editor does: the file system then
// writes its log often, as it does over a long job, so names may reach the
// disk before the bytes and the records of the job that runs.
class SyncingNeighbour {
 public:
  explicit SyncingNeighbour(const std::string& path) : thread_([this, path] { Run(path); }) {}
  ~SyncingNeighbour() { Stop(); }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::unique_lock lock(mutex_);
    while (!stop_) {
      // Errors are expected once the disk is cut.
      if (fd >= 0 && ::write(fd, "x", 1) == 1) ::fsync(fd);
      wake_.wait_for(lock, 15ms, [this] { return stop_; });
    }
    if (fd >= 0) ::close(fd);
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is set up
};

struct Entry {
  std::string address;
  bool slow;
};

class PowerCutTest : public testing::CliTest {
 protected:
  // Items whose replies come slowly and at once in turn, and a picture.
  void ServeShop() {
    for (int k = 1; k <= kItems; ++k) {
      const bool slow = k % 2 == 0;
      const std::string id = "3700" + std::to_string(k);
      const std::string item = "http://item.taobao.com/item.htm?id=" + id;
      const std::string desc = "http://desc.alicdn.com/cut/" + id;
      const auto picture = [&](const std::string& name) {
        return "http://img.alicdn.com/cut/" + id + "/" + name;
      };
      ServeGbkPage(item, "<html><head><title>断电" + std::to_string(k) +
                             "-淘宝网</title></head><body><script>var g_config={\"descUrl\":\"" + desc +
                             "\"};</script><ul><li class=\"tb-selected\"><img src=\"" + picture("a.jpg") +
                             "_60x60q90.jpg\"></li><li><img src=\"" + picture("b.jpg") +
                             "_60x60q90.jpg\"></li></ul></body></html>");
      // The first description picture is a main one: its second name is
      // made from the same bytes.
      Serve(desc,
            platform::Utf8ToGbk("var desc='<p><img src=\"" + picture("a.jpg") + "\"><img src=\"" +
                                picture("d1.jpg") + "\"><img src=\"" + picture("d2.jpg") + "\"></p>';"),
            slow);
      for (const char* name : {"a.jpg", "b.jpg", "d1.jpg", "d2.jpg"}) {
        Serve(picture(name), testing::PictureBytes(picture(name), 6000), slow);
      }
      entries.push_back({item, slow});
      if (k == 6) {
        const std::string direct = "http://img.alicdn.com/cut/direct.jpg";
        Serve(direct, testing::PictureBytes(direct, 6000), true);
        entries.push_back({direct, true});
      }
    }
  }

  void Serve(const std::string& address, const std::string& body, bool slow) {
    testing::Reply reply = testing::Answer(200, body);
    if (slow) reply.delay = kSlowReply;
    site.Serve(address, reply);
  }

  // The job into an empty save location on the disk.
  testing::CliRun RunJob(testing::CliOptions options = {}) {
    fs::remove_all(save);
    fs::create_directory(save);
    std::vector<std::string> addresses{"--connections", kConnections};
    for (const Entry& entry : entries) addresses.push_back(entry.address);
    return Download(addresses, std::move(options));
  }

  // What the disk holds of the job after a cut: how far its record goes,
  // and how many of its files have a name but no bytes.
  std::string Found() {
    if (!fs::exists(save) || fs::is_empty(save)) return "no job folder";
    platform::PathCodec paths;
    platform::NativeFileSystem files(paths);
    std::string problem;
    const auto job = record::ReadJobRecord(files, paths.FromNative(JobPath()) + "\\", &problem);
    std::string found;
    if (!job) {
      found = problem.empty() ? "no record" : "a record refused (" + platform::GbkToUtf8(problem) + ")";
    } else if (const int first = job->FirstUnfinished(); first > static_cast<int>(entries.size())) {
      found = "every entry finished";
    } else {
      found = "entries before " + std::to_string(first) + " finished, " + std::to_string(first) + " (" +
              (entries[static_cast<std::size_t>(first - 1)].slow ? "slow" : "fast") + ") not";
    }
    int empty = 0;
    for (const std::string& file : JobFiles()) empty += fs::file_size(JobPath() + "/" + file) == 0;
    return found + ", " + std::to_string(empty) + " files of 0 bytes";
  }

  std::vector<Entry> entries;
};

TEST_F(PowerCutTest, EveryCutResumesToTheUninterruptedResult) {
  const std::string unavailable = testing::LoopDisk::Unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << "ext4 on a loop device cannot be made here: " << unavailable;
  testing::LoopDisk disk(dir.Path() + "/disk.img", dir.Path() + "/disk", 64);
  disk.Mount();
  save = disk.Path() + "/save";
  ServeShop();
  const std::string finished =
      "（" + std::to_string(entries.size()) + "/" + std::to_string(entries.size()) + "）全部下载完毕！";

  const Clock::time_point began = Clock::now();
  const testing::CliRun whole = RunJob();
  const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began);
  ASSERT_EQ(whole.exitCode, 0) << whole.out << whole.err;
  const testing::JobSnapshot expected = testing::TakeJobAndReport(JobPath());
  ASSERT_TRUE(expected.contains("岚川淘图CSV复合数据包.csv"));

  const unsigned seed = Seed();
  std::printf("power cuts in a job of %lld ms, seed %u (TAOTU_POWER_CUT_SEED=%u replays them)\n",
              static_cast<long long>(length.count()), seed, seed);
  std::mt19937 random(seed);
  int sound = 0;  // cuts that resumed to the uninterrupted result, or came before the job fetched
  for (int cut = 1; cut <= kCutsDuringTheJob + kCutsAfterTheEnd; ++cut) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", cut " + std::to_string(cut));
    std::chrono::milliseconds moment{-1};  // none: right after the end
    if (cut <= kCutsDuringTheJob) {
      moment = std::chrono::milliseconds(std::uniform_int_distribution<long long>(0, length.count())(random));
    }
    const std::size_t requestsBefore = site.Requests().size();
    std::size_t requestsAtCut = 0;
    bool afterTheEnd = false;
    {
      SyncingNeighbour neighbour(disk.Path() + "/neighbour");
      testing::CliOptions options;
      options.signalAfter = moment;
      options.signalAfterStart = SIGKILL;
      options.beforeSignal = [&] {
        requestsAtCut = site.Requests().size() - requestsBefore;
        disk.Cut();
      };
      const testing::CliRun run = RunJob(options);
      // Aimed at the end, or the job was quicker this time than the moment
      // (else it was cut, whatever it did in the moment before its kill).
      if (run.afterSignal.count() < 0) {
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        afterTheEnd = true;
        requestsAtCut = site.Requests().size() - requestsBefore;
        disk.Cut();
      }
    }
    disk.Unmount();
    disk.Mount();

    const std::string found = Found();
    if (afterTheEnd) {
      // The end was on the disk before the program said so.
      SCOPED_TRACE("as found after the end");
      testing::ExpectSameJob(testing::TakeJobAndReport(JobPath()), expected);
    }
    const std::size_t requestsResumed = site.Requests().size();
    std::string outcome;
    const bool noFolder = found == "no job folder";
    const testing::CliRun resumed = noFolder ? testing::CliRun{} : Download({"--resume", JobPath()});
    if (noFolder || resumed.exitCode == 2) {
      // None to go on with: the cut came before the job's record was on the
      // disk, and so before anything was fetched.
      EXPECT_EQ(requestsAtCut, 0u) << "the job fetched before its record was on the disk\n" << resumed.err;
      outcome = noFolder ? "nothing to resume" : "refused: " + resumed.err;
      sound += requestsAtCut == 0;
    } else {
      const std::string last = resumed.OutLines().empty() ? "" : resumed.OutLines().back();
      EXPECT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
      EXPECT_EQ(last, finished) << resumed.out;
      const testing::JobSnapshot got = testing::TakeJobAndReport(JobPath());
      testing::ExpectSameJob(got, expected);
      outcome = "exit " + std::to_string(resumed.exitCode) + " " + last +
                (got == expected ? ", the uninterrupted result" : ", A DIFFERENT RESULT");
      sound += got == expected && resumed.exitCode == 0;
    }
    if (afterTheEnd) {
      EXPECT_EQ(site.Requests().size(), requestsResumed) << "a finished job fetched again";
    }
    std::string when = moment.count() < 0 ? "" : "at " + std::to_string(moment.count()) + " ms";
    if (afterTheEnd) when = moment.count() < 0 ? "right after exit 0" : "aimed " + when + ", after exit 0";
    while (!outcome.empty() && outcome.back() == '\n') outcome.pop_back();
    std::printf("cut %2d %s after %zu requests: %s; resume %s\n", cut, when.c_str(), requestsAtCut,
                found.c_str(), outcome.c_str());
  }
  std::printf("%d of %d cuts resumed to the uninterrupted result or came before anything was fetched\n",
              sound, kCutsDuringTheJob + kCutsAfterTheEnd);
}

}  // namespace
}  // namespace taotu
