// A job stopped by SIGINT or SIGTERM, ended at once by a second SIGINT, or
// killed by SIGKILL, then resumed with --resume: the job folder ends as the
// uninterrupted job leaves it, file for file and byte for byte, times aside,
// and its report shows the same.
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cli_test_fixture.h"
#include "support/csv_reader.h"
#include "support/shown_item.h"
#include "text/gbk_text.h"

namespace taotu {
namespace {

using testing::Answer;

constexpr int kItems = 6;
// Slow enough that a signal lands inside the job, fast enough for a test.
constexpr auto kPictureDelay = std::chrono::milliseconds(250);

std::string Item(int k) { return "http://item.taobao.com/item.htm?id=8800" + std::to_string(k); }
std::string Picture(int k, const std::string& name) {
  return "http://img.alicdn.com/stop/" + std::to_string(k) + "/" + name;
}
const std::string kDirect = "http://img.alicdn.com/stop/direct.jpg";

using Snapshot = testing::JobSnapshot;

class StopResumeTest : public testing::CliTest {
 protected:
  StopResumeTest() {
    for (int k = 1; k <= kItems; ++k) {
      const std::string desc = "http://desc.alicdn.com/stop/" + std::to_string(k);
      ServeGbkPage(Item(k), "<html><head><title>商品" + std::to_string(k) +
                                "-淘宝网</title></head><body><script>var g_config={\"descUrl\":\"" + desc +
                                "\"};</script><ul><li class=\"tb-selected\"><img src=\"" +
                                Picture(k, "a.jpg") + "_60x60q90.jpg\"></li><li><img src=\"" +
                                Picture(k, "b.jpg") + "_60x60q90.jpg\"></li></ul></body></html>");
      std::string description =
          "<p><img src=\"" + Picture(k, "d1.jpg") + "\"><img src=\"" + Picture(k, "d2.jpg") + "\">";
      if (k == 2) description += "<img src=\"" + Picture(k, "gone.jpg") + "\">";  // a failure to keep
      ServeGbkPage(desc, "var desc='" + description + "</p>';");
      for (const char* name : {"a.jpg", "b.jpg", "d1.jpg", "d2.jpg"}) ServeSlowPicture(Picture(k, name));
    }
    ServeSlowPicture(kDirect);
    entries = {Item(1), Item(2), kDirect, Item(3), Item(4), Item(5), Item(6)};
  }

  void ServeSlowPicture(const std::string& address) {
    testing::Reply reply = Answer(200, testing::PictureBytes(address, 3000));
    reply.delay = kPictureDelay;
    site.Serve(address, reply);
  }

  // A job of all entries into a fresh save location.
  testing::CliRun RunJob(testing::CliOptions options = {}) {
    std::filesystem::remove_all(save);
    std::filesystem::create_directory(save);
    return Download(entries, std::move(options));
  }

  testing::CliRun Resume() { return Download({"--resume", JobPath()}); }

  Snapshot Take() { return testing::TakeJobAndReport(JobPath()); }

  // Temporary files left anywhere under the save location.
  std::vector<std::string> PartFiles() {
    std::vector<std::string> parts;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(save)) {
      if (entry.path().filename().string().ends_with(".part")) parts.push_back(entry.path().string());
    }
    return parts;
  }

  std::vector<std::string> entries;
};

// "（i/7）下载已停止！" for an entry i of the job.
bool IsStoppedLine(const std::string& line) {
  for (int i = 1; i <= 7; ++i) {
    if (line == "（" + std::to_string(i) + "/7）下载已停止！") return true;
  }
  return false;
}

// Sends `signal` once the status line of entry `entry` is out, then (when
// `again`) the same signal at once again.
std::function<int(const std::string&)> SignalAt(int entry, int signal, bool again = false) {
  const std::string line = "（" + std::to_string(entry) + "/7）正在";
  auto sent = std::make_shared<int>(0);
  return [=](const std::string& out) {
    if (*sent >= (again ? 2 : 1) || out.find(line) == std::string::npos) return 0;
    ++*sent;
    return signal;
  };
}

TEST_F(StopResumeTest, StoppedOrKilledJobsResumeToTheUninterruptedResult) {
  const testing::CliRun whole = RunJob();
  ASSERT_EQ(whole.exitCode, 1) << whole.out << whole.err;  // the one picture that is gone
  const Snapshot expected = Take();
  ASSERT_TRUE(expected.contains("下载失败列表.txt"));
  ASSERT_TRUE(expected.contains("岚川淘图CSV复合数据包.csv"));

  const struct {
    const char* what;
    int entry, signal;
    bool again;
    int exitCode;  // of the interrupted run
  } cases[] = {
      {"SIGINT in the first entry", 1, SIGINT, false, 130},
      {"SIGINT at the third entry", 4, SIGINT, false, 130},
      {"SIGTERM in the last entry", 7, SIGTERM, false, 130},
      {"a second SIGINT", 4, SIGINT, true, 130},
      {"SIGKILL", 2, SIGKILL, false, -1},
      {"SIGKILL in the last entry", 7, SIGKILL, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::CliOptions options;
    options.signalOn = SignalAt(c.entry, c.signal, c.again);
    const testing::CliRun stopped = RunJob(options);
    ASSERT_EQ(stopped.exitCode, c.exitCode) << stopped.out << stopped.err;
    EXPECT_LT(stopped.afterSignal, std::chrono::milliseconds(2000));
    std::printf("%s: ended %lld ms after the signal\n", c.what,
                static_cast<long long>(stopped.afterSignal.count()));
    if (c.signal != SIGKILL && !c.again) {
      EXPECT_TRUE(IsStoppedLine(stopped.OutLines().back())) << stopped.OutLines().back();
      EXPECT_EQ(PartFiles(), std::vector<std::string>{});
    }
    const Snapshot cut = Take();
    EXPECT_TRUE(cut != expected);  // the signal did land inside the job
    // Whatever has its own name is whole.
    for (const auto& [file, bytes] : cut) {
      if (!file.ends_with(".jpg") && !file.ends_with(".tbi")) continue;
      EXPECT_EQ(bytes.size(), 3000u) << file;
    }

    const testing::CliRun resumed = Resume();
    EXPECT_EQ(resumed.exitCode, 1) << resumed.out << resumed.err;
    EXPECT_EQ(resumed.OutLines().back(), "（7/7）全部下载完毕！");
    // The stop named the entry the job goes on from.
    if (c.signal != SIGKILL && !c.again) {
      const std::string stopLine = stopped.OutLines().back();
      std::string firstResumed;
      for (const std::string& line : resumed.OutLines()) {
        if (line.find("/7）正在") == std::string::npos) continue;
        firstResumed = line;
        break;
      }
      EXPECT_EQ(firstResumed.substr(0, firstResumed.find("/7）")), stopLine.substr(0, stopLine.find("/7）")))
          << stopLine << "\n"
          << resumed.out;
    }
    EXPECT_EQ(PartFiles(), std::vector<std::string>{});
    testing::ExpectSameJob(Take(), expected);
  }
}

TEST_F(StopResumeTest, FinishedJobFetchesNothingAndAFolderWithoutAJobIsRefused) {
  ASSERT_EQ(RunJob().exitCode, 1);
  const std::size_t requests = site.Requests().size();
  const testing::CliRun again = Resume();
  EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
  EXPECT_EQ(again.OutLines().back(), "（7/7）全部下载完毕！");
  EXPECT_EQ(site.Requests().size(), requests);

  const testing::CliRun none = Download({"--resume", save});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.out, "");
  const testing::CliRun mixed = Download({"--resume", JobPath(), "--no-main"});
  EXPECT_EQ(mixed.exitCode, 2);
  EXPECT_EQ(site.Requests().size(), requests);
}

// The save location as a disk that fills up: a small tmpfs where the tests
// may mount one (as root), else a file size limit on the job's process,
// which its writes meet the same way.
class SmallDisk {
 public:
  SmallDisk(const std::string& folder, const char* size) : folder_(folder) {
    const std::string options = std::string("size=") + size;
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  // Room for everything from now on.
  void Grow() {
    if (mounted_) ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, "size=64m");
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// Runs `run` under a file size limit of `bytes`, with SIGXFSZ ignored so
// that a write beyond it fails instead of ending the process.
template <class Run>
auto UnderFileSizeLimit(rlim_t bytes, Run run) {
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  const rlimit small{bytes, before.rlim_max};
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  auto result = run();
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  return result;
}

// A disk that fills up stops the job and says so; what the cut entries
// began is taken away, and once there is room the job goes on to the
// uninterrupted result.
TEST_F(StopResumeTest, AFullDiskStopsTheJobAndItsEntriesRunAgain) {
  ASSERT_EQ(RunJob().exitCode, 1);
  const Snapshot expected = Take();
  std::filesystem::remove_all(save);
  std::filesystem::create_directory(save);

  // About half the job: its files take some 25 pages of 4 KiB there.
  SmallDisk disk(save, "60k");
  const testing::CliRun full =
      disk.Mounted() ? Download(entries) : UnderFileSizeLimit(2000, [&] { return Download(entries); });
  EXPECT_EQ(full.exitCode, 1) << full.out << full.err;
  const std::string last = full.OutLines().empty() ? "" : full.OutLines().back();
  EXPECT_TRUE(last.ends_with("/7）磁盘空间不足，下载已停止！")) << full.out;
  std::printf("full disk: %s\n", last.c_str());
  EXPECT_EQ(full.out.find("写入文件失败"), std::string::npos) << full.out;
  EXPECT_EQ(PartFiles(), std::vector<std::string>{});

  disk.Grow();
  const testing::CliRun resumed = Resume();
  EXPECT_EQ(resumed.exitCode, 1) << resumed.out << resumed.err;
  EXPECT_EQ(resumed.OutLines().back(), "（7/7）全部下载完毕！");
  testing::ExpectSameJob(Take(), expected);
}

// The job folder deleted under a running job (with its save location), or
// moved to the trash as a file manager deletes: the job stops and says why,
// and makes neither of them again.
TEST_F(StopResumeTest, AJobFolderDeletedMidJobStopsTheJob) {
  const std::string trash = save + "-trash";
  for (const bool toTheTrash : {false, true}) {
    SCOPED_TRACE(toTheTrash ? "moved to the trash" : "deleted");
    std::filesystem::remove_all(trash);
    std::filesystem::create_directory(trash);
    testing::CliOptions options;
    auto removed = std::make_shared<bool>(false);
    options.signalOn = [this, removed, toTheTrash, trash](const std::string& out) {
      if (*removed || out.find("（3/7）正在") == std::string::npos) return 0;
      if (toTheTrash) {
        std::filesystem::rename(JobPath(), trash + "/" + JobFolder());
      } else {
        // The job may make a file between the listing and the last rmdir, as
        // it would under a user's file manager: delete until nothing is left.
        std::error_code error;
        for (int tries = 0; tries < 100 && std::filesystem::exists(save); ++tries) {
          std::filesystem::remove_all(save, error);
        }
      }
      *removed = true;
      return 0;
    };
    const testing::CliRun gone = RunJob(options);
    ASSERT_TRUE(*removed);
    EXPECT_EQ(gone.exitCode, 1) << gone.out << gone.err;
    EXPECT_TRUE(gone.OutLines().back().ends_with("/7）任务文件夹已被删除，下载已停止！")) << gone.out;
    if (toTheTrash) {
      EXPECT_TRUE(std::filesystem::is_empty(save));
    } else {
      EXPECT_FALSE(std::filesystem::exists(save));
    }
  }
  std::filesystem::remove_all(trash);
}

// Before the job runs (here: a list read from a standard input that never
// ends) SIGINT and SIGTERM end the program at once.
TEST_F(StopResumeTest, ASignalBeforeTheJobRunsEndsTheProgram) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    testing::CliOptions options;
    options.keepStdinOpen = true;
    // Well after the program started, even under ThreadSanitizer on a
    // loaded machine: the signal must find the program waiting for its list.
    options.signalAfter = std::chrono::milliseconds(1500);
    options.signalAfterStart = signal;
    options.deadline = std::chrono::milliseconds(10000);
    const testing::CliRun run = Download({"--list", "-"}, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_GE(run.afterSignal.count(), 0);
    EXPECT_LT(run.afterSignal, std::chrono::milliseconds(2000));
  }
}

// The record lists the entries as a list file takes them.
TEST_F(StopResumeTest, TheJobFolderRecordsItsEntries) {
  ASSERT_EQ(RunJob().exitCode, 1);
  std::string list;
  for (const std::string& entry : entries) list += entry + "\r\n";
  EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/淘图任务.txt"), list);
}

// The folders under `root` that hold nothing, relative to it, with
// `itemFolder` written "<ITEM>"; and the item folders there.
std::vector<std::string> EmptyFolders(const std::string& root, const std::string& itemFolder) {
  std::vector<std::string> empty;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_directory() || !std::filesystem::is_empty(entry.path())) continue;
    empty.push_back(
        text::ReplaceAll(entry.path().lexically_relative(root).generic_string(), itemFolder, "<ITEM>"));
  }
  std::sort(empty.begin(), empty.end());
  return empty;
}
std::vector<std::string> ItemFolders(const std::string& jobFolder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(jobFolder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && name.ends_with("_岚川淘图")) names.push_back(name);
  }
  return names;
}

// A 1688 offer has no "id=": its folder is named by the time it began. A
// stop while it is under way, then --resume in a later second: the entry
// goes on in the folder it began, no second folder and no empty one, and
// the job ends as the uninterrupted one, the folder's time aside.
TEST_F(StopResumeTest, AnOfferWithoutAnIdGoesOnInTheFolderItBegan) {
  const std::string offer = "http://detail.1688.com/offer/6600001.html";
  const auto picture = [](const std::string& name) { return "http://cbu01.alicdn.com/img/6600001/" + name; };
  std::string gallery;
  for (const char* name : {"a", "b", "c"}) {
    gallery += "<li><img src=\"" + picture(name) + ".64x64.jpg\"></li>";
    ServeSlowPicture(picture(name) + ".jpg");
  }
  ServeGbkPage(offer,
               "<html><head><title>阿里货源-阿里巴巴</title></head><body><ul class=\"nav nav-tabs fd-clr\">" +
                   gallery + "</ul></body></html>");
  entries = {offer};
  const auto masked = [this] {
    const std::vector<std::string> items = ItemFolders(JobPath());
    Snapshot snapshot;
    for (const auto& [file, bytes] : Take()) {
      std::string name = file, content = bytes;
      for (const std::string& item : items) {
        name = text::ReplaceAll(name, item, "<ITEM>");
        content =
            text::ReplaceAll(text::ReplaceAll(content, item, "<ITEM>"), platform::Utf8ToGbk(item), "<ITEM>");
      }
      snapshot[name] = content;
    }
    return snapshot;
  };

  const testing::CliRun whole = RunJob();
  ASSERT_EQ(whole.exitCode, 0) << whole.out << whole.err;
  const Snapshot expected = masked();
  ASSERT_TRUE(expected.contains("<ITEM>/主图及属性图/3.jpg")) << whole.out;
  ASSERT_EQ(ItemFolders(JobPath()).size(), 1u);
  const std::vector<std::string> expectedEmpty = EmptyFolders(JobPath(), ItemFolders(JobPath())[0]);

  testing::CliOptions options;
  options.signalOn = [address = picture("b") + ".jpg"](const std::string& out) {
    return out.find(address) == std::string::npos ? 0 : SIGINT;
  };
  const testing::CliRun stopped = RunJob(options);
  ASSERT_EQ(stopped.exitCode, 130) << stopped.out << stopped.err;
  const std::vector<std::string> begun = ItemFolders(JobPath());
  ASSERT_EQ(begun.size(), 1u);
  // The resumed run names nothing by the clock of the first.
  const std::time_t stoppedAt = std::time(nullptr);
  while (std::time(nullptr) == stoppedAt) std::this_thread::yield();

  const testing::CliRun resumed = Resume();
  ASSERT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
  EXPECT_EQ(ItemFolders(JobPath()), begun);
  EXPECT_EQ(EmptyFolders(JobPath(), begun[0]), expectedEmpty);
  testing::ExpectSameJob(masked(), expected);
}

}  // namespace
}  // namespace taotu
