// The job's start, dispatch and end, with a fake window and fake HTTP.
#include "job/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "item/default_workers.h"
#include "job/address_list.h"
#include "job/job_state.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "record/journal.h"
#include "record/report.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/paths.h"

namespace taotu {
namespace {

using namespace text;
using text::WorkerKind;

TEST(ChooseWorker, ByExactEnding) {
  const struct {
    std::string entry;
    WorkerKind kind;
  } cases[] = {
      {"http://img.alicdn.com/a.jpg", WorkerKind::DirectImage},
      {"http://img.alicdn.com/a.gif", WorkerKind::DirectImage},
      {"http://img.alicdn.com/a.png", WorkerKind::DirectImage},
      {"http://img.alicdn.com/a.jpg_.webp", WorkerKind::DirectImage},
      {".jpg", WorkerKind::DirectImage},
      {"/home/u/shop.csv", WorkerKind::CsvPackage},
      {"http://img.alicdn.com/a.JPG", WorkerKind::ItemPage},
      {"/home/u/shop.Csv", WorkerKind::ItemPage},
      {"http://img.alicdn.com/a.jpg ", WorkerKind::ItemPage},
      {"https://item.taobao.com/item.htm?id=1", WorkerKind::ItemPage},
      {"jpg", WorkerKind::ItemPage},
      {"", WorkerKind::None},
  };
  for (const auto& c : cases) EXPECT_EQ(text::ChooseWorker(c.entry), c.kind) << c.entry;
}

TEST(JobFolderName, DigitsWithoutLeadingZerosThenCount) {
  EXPECT_EQ(text::JobFolderName({2014, 11, 10, 9, 5, 3}, 5), "20141110953共淘图5个地址"_gbk);
  EXPECT_EQ(text::JobFolderName({2026, 1, 2, 23, 59, 0}, 12), "20261223590共淘图12个地址"_gbk);
}

TEST(JoinPath, OneBackslashBetween) {
  EXPECT_EQ(text::JoinPath("C:\\", "J"), "C:\\J");
  EXPECT_EQ(text::JoinPath("C:\\out", "J"), "C:\\out\\J");
  // A character whose trail byte is 0x5C is not a final backslash.
  const std::string folder = "D:\\\xD5\x5C";
  ASSERT_EQ(folder.back(), '\\');
  EXPECT_EQ(text::JoinPath(folder, "J"), folder + "\\J");
}

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() : files(paths), clock({2014, 11, 10, 9, 5, 3}) {
    window.saveFolder = paths.FromNative(dir.Path());
  }

  std::string JobFolderNative(int count) const {
    return dir.Path() + "/" + platform::GbkToUtf8(text::JobFolderName({2014, 11, 10, 9, 5, 3}, count));
  }

  testing::TempDir dir;
  platform::PathCodec paths;
  platform::NativeFileSystem files;
  testing::FixedClock clock;
  testing::EchoHttp http;
  testing::FakeWindow window;
};

TEST_F(DispatcherTest, RefusedStartsChangeNothingButTheMessage) {
  const struct {
    std::string list;
    bool anyPictureKind;
    job::StartResult result;
    std::string message;
  } cases[] = {
      {"http://a/b.jpg", false, job::StartResult::NoPictureKind,
       "您还未选择要下载的是主图或细节图或其他图片呢！？"_gbk},
      {job::ListHint(), true, job::StartResult::NoAddress, "宝贝链接还未输入！"_gbk},
      {"no full stop here", true, job::StartResult::NoAddress, "宝贝链接还未输入！"_gbk},
  };
  for (const auto& c : cases) {
    testing::FakeWindow w;
    w.saveFolder = window.saveFolder;
    w.addressList = c.list;
    w.options.At(record::Option::DownloadMain) = w.options.At(record::Option::DownloadDetail) =
        w.options.At(record::Option::DownloadOther) = c.anyPictureKind;
    job::JobControl control(w.FrontEnd(), {http, files, clock}, item::DefaultWorkers());
    EXPECT_EQ(control.Start(w.Input()), c.result);
    EXPECT_EQ(w.messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(w.statuses.empty());
    EXPECT_TRUE(w.listEnabled);
    EXPECT_FALSE(control.Running());
  }
  EXPECT_TRUE(testing::ListFiles(dir.Path()).empty());
}

// Every file would fail below a folder that cannot be made: the start says so
// and stops, and the window takes a new start.
TEST_F(DispatcherTest, AJobFolderThatCannotBeMadeStopsTheStart) {
  window.saveFolder += "\\missing";
  window.addressList = "http://img.alicdn.com/a.jpg";
  job::JobControl control(window.FrontEnd(), {http, files, clock}, item::DefaultWorkers());
  EXPECT_EQ(control.Start(window.Input()), job::StartResult::NoJobFolder);
  EXPECT_EQ(window.messages, std::vector<std::string>{"无法在保存位置创建文件夹，请检查保存位置！"_gbk});
  ASSERT_FALSE(window.statuses.empty());
  EXPECT_TRUE(EndsWith(window.statuses.back(), "》创建失败！"_gbk));
  EXPECT_FALSE(control.Running());
  EXPECT_TRUE(window.listEnabled);
  EXPECT_TRUE(window.startEnabled);
  EXPECT_TRUE(testing::ListFiles(dir.Path()).empty());
  EXPECT_TRUE(http.requests.empty());
}

// A job file that cannot be written is reported under the name this disk
// gives it, not the program's own spelling of the path.
TEST_F(DispatcherTest, AFileThatCannotBeWrittenIsShownByItsNativePath) {
  window.addressList = paths.FromNative(dir.Path() + "/missing.csv");
  const std::string failedList = JobFolderNative(1) + "/" + platform::GbkToUtf8("下载失败列表.txt"_gbk);
  std::filesystem::create_directories(failedList);  // a folder holds the list's name
  job::JobControl control(window.FrontEnd(), {http, files, clock}, item::DefaultWorkers());
  ASSERT_EQ(control.Start(window.Input()), job::StartResult::Started);
  ASSERT_TRUE(window.RunJob(control));
  ASSERT_EQ(window.logLines.size(), 2u);
  EXPECT_EQ(window.logLines[1], "下载失败："_gbk + platform::Utf8ToGbk(failedList) + " 写入文件失败\r\n"_gbk);
  EXPECT_EQ(control.FailedTransfers(), 2);
}

TEST_F(DispatcherTest, EmptyEntriesAreSkippedAndTheJobEnds) {
  window.addressList = "\r\nhttp://img.alicdn.com/a.jpg\r\n\r\nhttp://img.alicdn.com/b.jpg\r\n";
  job::JobControl control(window.FrontEnd(), {http, files, clock}, item::DefaultWorkers());
  ASSERT_EQ(control.Start(window.Input()), job::StartResult::Started);
  EXPECT_EQ(control.State().Count, 4);
  ASSERT_TRUE(window.RunJob(control));
  EXPECT_EQ(window.statuses.back(), "（4/4）全部下载完毕！"_gbk);
  EXPECT_EQ(testing::ListFiles(JobFolderNative(4)), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(control.State().JobFolder, "");
  EXPECT_TRUE(window.listEnabled);
  EXPECT_TRUE(window.startEnabled);
  EXPECT_EQ(window.counters.back(), job::CounterRestingText());
}

TEST_F(DispatcherTest, EveryWorkerResetsTheBarBeforeHandingBack) {
  window.addressList = "http://img.alicdn.com/a.jpg\r\nhttp://img.alicdn.com/b.jpg";
  job::JobControl control(window.FrontEnd(), {http, files, clock}, item::DefaultWorkers());
  ASSERT_EQ(control.Start(window.Input()), job::StartResult::Started);
  ASSERT_TRUE(window.RunJob(control));
  EXPECT_EQ(window.progress, (std::vector<int>{50, 100, 0, 50, 100, 0}));
}

// A worker that holds the job until released, to try a second start.
std::promise<void> release;
void HoldingWorker(job::WorkerContext& context) {
  release.get_future().wait();
  job::CompleteEntry(context);
}

TEST_F(DispatcherTest, SecondStartWhileAJobRunsIsRefused) {
  release = std::promise<void>();
  window.addressList = "item.htm";
  job::Workers workers;
  workers.itemPage = HoldingWorker;
  job::JobControl control(window.FrontEnd(), {http, files, clock}, workers);
  ASSERT_EQ(control.Start(window.Input()), job::StartResult::Started);
  control.Tick();  // the worker now holds the job
  EXPECT_EQ(control.Start(window.Input()), job::StartResult::Busy);
  EXPECT_EQ(control.State().Count, 1);
  release.set_value();
  ASSERT_TRUE(window.RunJob(control));
  EXPECT_EQ(window.statuses.back(), "（1/1）全部下载完毕！"_gbk);
}

TEST_F(DispatcherTest, UnhandledKindsAreReportedAsFailures) {
  window.addressList = "/data/shop.csv";
  job::Workers workers = item::DefaultWorkers();
  workers.csvPackage = nullptr;
  job::JobControl control(window.FrontEnd(), {http, files, clock}, workers);
  ASSERT_EQ(control.Start(window.Input()), job::StartResult::Started);
  ASSERT_TRUE(window.RunJob(control));
  ASSERT_EQ(window.logLines.size(), 1u);
  EXPECT_TRUE(window.logLines[0].starts_with("下载失败：/data/shop.csv"_gbk));
  EXPECT_EQ(window.reportedFailures, 1);
}

// Item entries whose page was a wall, three in a row, stop the job where the
// run began, so that it goes on from there; a picture entry and an item page
// that did not come neither count nor end a run, an item page that came ends
// it. W: a wall, I: an item page that came, F: one that failed, P: a picture.
TEST_F(DispatcherTest, ThreeWallsInARowStopTheJobWhereTheyBegan) {
  const struct {
    std::string entries;
    int stoppedFrom;  // 0: the job ran to its end
    int walls;        // item entries that met one, as the job's end reports them
  } cases[] = {
      {"WWWI", 1, 3}, {"IWPWWI", 2, 3}, {"FWFWWI", 2, 3}, {"WWIWWI", 0, 4}, {"FFWWI", 0, 2}, {"IWW", 0, 2},
  };
  job::Workers workers;
  workers.itemPage = [](job::WorkerContext& context) {
    const std::string entry = context.Address();
    if (!Contains(entry, "gone")) job::NoteItemPage(context, Contains(entry, "wall"));
    if (!Contains(entry, "good")) context.entry.ReportFailure(entry, "x");
    job::CompleteEntry(context);
  };
  workers.directImage = [](job::WorkerContext& context) { job::CompleteEntry(context); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    testing::FakeWindow w;
    const std::string folder = dir.Path() + "/" + c.entries;
    std::filesystem::create_directory(folder);
    w.saveFolder = paths.FromNative(folder);
    int failuresBefore = 0;  // failed entries before the stop
    for (std::size_t k = 0; k < c.entries.size(); ++k) {
      const std::string n = std::to_string(k + 1);
      const char kind = c.entries[k];
      const char* id = kind == 'W' ? "wall" : kind == 'I' ? "good" : "gone";
      w.addressList += kind == 'P' ? "http://img.alicdn.com/" + n + ".jpg\r\n"
                                   : "http://item.taobao.com/item.htm?id=" + std::string(id) + n + "\r\n";
      const bool counted = c.stoppedFrom == 0 || static_cast<int>(k) + 1 < c.stoppedFrom;
      if ((kind == 'W' || kind == 'F') && counted) ++failuresBefore;
    }
    job::JobControl control(w.FrontEnd(), {http, files, clock}, workers);
    ASSERT_EQ(control.Start(w.Input()), job::StartResult::Started);
    ASSERT_TRUE(w.RunJob(control));
    const std::string count = std::to_string(c.entries.size());
    const int from = c.stoppedFrom == 0 ? static_cast<int>(c.entries.size()) + 1 : c.stoppedFrom;
    if (c.stoppedFrom == 0) {
      EXPECT_EQ(control.LastEnd(), job::JobEnd::Finished);
      EXPECT_EQ(w.statuses.back(), platform::Utf8ToGbk("（" + count + "/" + count + "）全部下载完毕！"));
    } else {
      EXPECT_EQ(control.LastEnd(), job::JobEnd::SignInLost);
      EXPECT_TRUE(control.Stopped());
      EXPECT_EQ(w.statuses.back(),
                platform::Utf8ToGbk("（" + std::to_string(from) + "/" + count +
                                    "）连续3个宝贝页面需要登录或验证，下载已停止！请重新登录后继续下载。"));
    }
    EXPECT_EQ(w.reportedWalls, c.walls);
    // The walls that stopped it, and what came after, are no failures yet:
    // they run again when the job goes on.
    EXPECT_EQ(w.reportedFailures, failuresBefore);
    const auto recorded = record::ReadJobRecord(files, control.JobFolder());
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->FirstUnfinished(), from);
  }
}

// The native file system, with a log of what reached which file: each file
// that took its name, each append to a file, each sync. A write that
// `fills` picks meets a full disk instead.
class LoggingFiles final : public platform::FileSystem {
 public:
  explicit LoggingFiles(platform::FileSystem& files) : files_(files) {}

  struct Event {
    enum Kind { Named, NamedDurably, Appended, Synced, JournalSynced } kind;
    std::string text;  // the path named, or the bytes appended
  };
  std::vector<Event> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  // Given the path written or appended to and the bytes.
  std::function<bool(const std::string& path, std::string_view bytes)> fills;

  bool MakeDirectory(const std::string& path) override { return files_.MakeDirectory(path); }
  bool IsFile(const std::string& path) override { return files_.IsFile(path); }
  bool Exists(const std::string& path) override { return files_.Exists(path); }
  std::optional<std::string> ReadFile(const std::string& path) override { return files_.ReadFile(path); }
  platform::FileRead ReadBounded(const std::string& path, std::size_t bound) override {
    return files_.ReadBounded(path, bound);
  }
  bool WriteFile(const std::string& path, std::string_view bytes) override {
    return !Fills(path, bytes) && Note(Event::Named, path, files_.WriteFile(path, bytes));
  }
  bool WriteFileDurably(const std::string& path, std::string_view bytes) override {
    return !Fills(path, bytes) && Note(Event::NamedDurably, path, files_.WriteFileDurably(path, bytes));
  }
  std::unique_ptr<platform::FileWriter> CreateFile(const std::string& path) override {
    struct Writer final : platform::FileWriter {
      Writer(LoggingFiles& owner, std::string path, std::unique_ptr<platform::FileWriter> inner)
          : owner(owner), path(std::move(path)), inner(std::move(inner)) {}
      bool Append(std::string_view bytes) override {
        return !owner.Fills(path, bytes) && inner->Append(bytes);
      }
      bool Commit() override { return owner.Note(Event::Named, path, inner->Commit()); }
      LoggingFiles& owner;
      std::string path;
      std::unique_ptr<platform::FileWriter> inner;
    };
    auto inner = files_.CreateFile(path);
    return inner ? std::make_unique<Writer>(*this, path, std::move(inner)) : nullptr;
  }
  std::unique_ptr<platform::FileAppender> OpenForAppend(const std::string& path) override {
    struct Appender final : platform::FileAppender {
      Appender(LoggingFiles& owner, std::string path, std::unique_ptr<platform::FileAppender> inner)
          : owner(owner), path(std::move(path)), inner(std::move(inner)) {}
      bool Append(std::string_view bytes) override {
        return !owner.Fills(path, bytes) &&
               owner.Note(Event::Appended, std::string(bytes), inner->Append(bytes));
      }
      bool Sync() override { return owner.Note(Event::JournalSynced, "", inner->Sync()); }
      LoggingFiles& owner;
      std::string path;
      std::unique_ptr<platform::FileAppender> inner;
    };
    auto inner = files_.OpenForAppend(path);
    return inner ? std::make_unique<Appender>(*this, path, std::move(inner)) : nullptr;
  }
  bool CopyFile(const std::string& from, const std::string& to) override {
    return Note(Event::Named, to, files_.CopyFile(from, to));
  }
  bool RemoveFile(const std::string& path) override { return files_.RemoveFile(path); }
  void RemoveLeftoverTemporaries(const std::string& folder) override {
    files_.RemoveLeftoverTemporaries(folder);
  }
  void KeepTemporariesIn(const std::string& folder) override { files_.KeepTemporariesIn(folder); }
  std::string NativePath(const std::string& path) override { return files_.NativePath(path); }
  void KeepWritesBelow(const std::string& folder) override { files_.KeepWritesBelow(folder); }
  std::unique_ptr<platform::FolderLock> LockFolder(const std::string& folder,
                                                   platform::LockOutcome& outcome) override {
    return files_.LockFolder(folder, outcome);
  }
  bool CanWriteIn(const std::string& folder) override { return files_.CanWriteIn(folder); }
  bool SyncFileSystemOf(const std::string& folder) override {
    return Note(Event::Synced, "", files_.SyncFileSystemOf(folder));
  }
  bool SyncFolder(const std::string& folder) override { return files_.SyncFolder(folder); }
  bool DiskFull() const override { return full_ || files_.DiskFull(); }
  void ForgetDiskFull() override {
    full_ = false;
    files_.ForgetDiskFull();
  }

 private:
  bool Note(Event::Kind kind, const std::string& text, bool done) {
    std::lock_guard lock(mutex_);
    if (done) log_.push_back({kind, text});
    return done;
  }
  bool Fills(const std::string& path, std::string_view bytes) {
    if (!fills || !fills(path, bytes)) return false;
    full_ = true;
    return true;
  }

  platform::FileSystem& files_;
  std::mutex mutex_;
  std::vector<Event> log_;
  std::atomic<bool> full_ = false;
};

// The fixture's day, and an interval clock a second on at each reading: each
// round of the dispatcher comes a second after the last.
class SecondPerRound final : public platform::Clock {
 public:
  explicit SecondPerRound(const platform::Clock& day) : day_(day) {}
  platform::LocalDateTime Now() const override { return day_.Now(); }
  std::chrono::steady_clock::time_point Steady() const override {
    return std::chrono::steady_clock::time_point(std::chrono::seconds(readings_++));
  }

 private:
  const platform::Clock& day_;
  mutable std::atomic<int> readings_{0};
};

// Echoes each address as a picture after a wait.
class SlowHttp final : public platform::HttpClient {
 public:
  platform::HttpResult Get(const std::string& address) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    return echo_.Get(address);
  }

 private:
  testing::EchoHttp echo_;
};

// A job stopped and taken up again keeps its first start in its report and
// says when it went on; a folder an earlier version recorded (no start in
// its journal) shows the time it went on as its start.
TEST_F(DispatcherTest, AResumedJobsReportKeepsItsFirstStart) {
  const struct {
    bool oldFolder;
    std::string times;
  } cases[] = {
      {false, "<th>开始时间</th><td>2014-11-10 09:05:03 · 继续于 2014-11-10 10:00:00（"},
      {true, "<th>开始时间</th><td>2014-11-10 10:00:00（"},
  };
  const testing::FixedClock later({2014, 11, 10, 10, 0, 0});
  for (const auto& c : cases) {
    const std::string save = dir.Path() + (c.oldFolder ? "/old" : "/new");
    std::filesystem::create_directories(save);
    window.saveFolder = paths.FromNative(save);
    window.addressList = "http://img.alicdn.com/a.jpg\r\nhttp://img.alicdn.com/b.jpg";
    {
      job::JobControl control(window.FrontEnd(), {http, files, clock}, item::DefaultWorkers());
      ASSERT_EQ(control.Start(window.Input()), job::StartResult::Started);
      control.Stop();
      ASSERT_TRUE(window.RunJob(control));
      ASSERT_TRUE(control.Stopped());
    }
    const std::string jobFolder = text::JobFolderName({2014, 11, 10, 9, 5, 3}, 2);
    const std::string native = save + "/" + platform::GbkToUtf8(jobFolder);
    if (c.oldFolder) {
      std::string journal;
      for (const std::string& line : Split(testing::ReadFileBytes(native + "/.taotu-progress"), "\n")) {
        if (!line.empty() && !line.starts_with("T ")) journal += line + "\n";
      }
      testing::WriteFileBytes(native + "/.taotu-progress", journal);
    }
    const auto recorded = record::ReadJobRecord(files, text::JobFolderPath(window.saveFolder, jobFolder));
    ASSERT_TRUE(recorded);
    job::JobControl control(window.FrontEnd(), {http, files, later}, item::DefaultWorkers());
    ASSERT_EQ(control.Resume(*recorded, jobFolder, window.Input()), job::StartResult::Started);
    ASSERT_TRUE(window.RunJob(control));
    EXPECT_EQ(window.statuses.back(), "（2/2）全部下载完毕！"_gbk);
    const std::string report = testing::ReadFileBytes(native + "/淘图报告.html");
    EXPECT_NE(report.find(c.times), std::string::npos) << report.substr(0, 2000);
  }
}

// A power cut keeps what was synced and may lose anything else: so the job
// folder's record is on the disk before the first file is fetched, a file
// takes its name only after a sync that came after its record ("F k"), the
// journal says an entry finished ("D k") only after a sync that came after
// the last of its files took its name, and the job ends with a sync. On the
// job's clock each round comes a second after the last, so a sync starts at
// every round that finds none under way, and most entries are journaled
// during the job, whatever the machine's pace.
TEST_F(DispatcherTest, WhatTheRecordSaysIsOnTheDiskBeforeItCounts) {
  std::string list;
  for (int k = 1; k <= 40; ++k) list += "http://img.alicdn.com/s/" + std::to_string(k) + ".jpg\r\n";
  window.addressList = list;
  LoggingFiles logging(files);
  SlowHttp slow;
  const SecondPerRound rounds(clock);
  job::JobControl control(window.FrontEnd(), {slow, logging, rounds}, item::DefaultWorkers());
  ASSERT_EQ(control.Start(window.Input()), job::StartResult::Started);
  ASSERT_TRUE(window.RunJob(control));
  ASSERT_EQ(window.statuses.back(), "（40/40）全部下载完毕！"_gbk);

  const std::vector<LoggingFiles::Event> log = logging.Log();
  std::set<std::string> durable;                            // record files written durably
  std::map<std::string, std::vector<std::string>> filesOf;  // entry -> relative paths
  std::map<std::string, std::size_t> recordedAt;            // relative path -> its record's append
  std::map<std::string, std::size_t> namedAt;               // relative path -> last naming
  std::size_t lastSync = 0, lastJournalSync = 0, finished = 0, syncs = 0;
  bool synced = false;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const LoggingFiles::Event& event = log[i];
    if (event.kind == LoggingFiles::Event::Synced) {
      lastSync = lastJournalSync = i;
      synced = true;
      ++syncs;
    } else if (event.kind == LoggingFiles::Event::JournalSynced) {
      lastJournalSync = i;
    } else if (event.kind == LoggingFiles::Event::NamedDurably) {
      durable.insert(event.text.substr(event.text.rfind('\\') + 1));
    } else if (event.kind == LoggingFiles::Event::Named) {
      for (const auto& [path, at] : recordedAt) {
        if (!event.text.ends_with("\\" + path)) continue;
        namedAt[path] = i;
        EXPECT_GT(lastJournalSync, at) << path << " took its name before its record was on the disk";
      }
    } else if (event.text.starts_with("F ")) {
      EXPECT_EQ(durable, (std::set<std::string>{"淘图任务.txt"_gbk, ".taotu-job", ".taotu-progress"}))
          << "a file fetched before the job's record was on the disk";
      const std::vector<std::string> head = Split(event.text, "\n");
      filesOf[Split(head[0], " ")[1]].push_back(head[1]);
      recordedAt[head[1]] = i;
    } else if (event.text.find("D ") != std::string::npos) {
      const std::string record = event.text.substr(event.text.find("\nD ") + 1);
      const std::string entry = Split(record, " ")[1];
      ++finished;
      ASSERT_TRUE(synced) << "entry " << entry << " journaled finished before any sync";
      ASSERT_FALSE(filesOf[entry].empty()) << entry;
      for (const std::string& path : filesOf[entry]) {
        ASSERT_TRUE(namedAt.contains(path)) << path;
        EXPECT_LT(namedAt[path], lastSync) << "entry " << entry << ": " << path << " not synced";
      }
    }
  }
  EXPECT_EQ(finished, 40u);
  EXPECT_EQ(recordedAt.size(), 40u);
  EXPECT_GE(syncs, 3u);  // rounds during the job, and the end's
  // The last page of the report, and the end, are on the disk before the job says it ended.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().kind, LoggingFiles::Event::Synced);
}

// A disk that fills up at the job's very last writes, the last entry's end
// in the journal or the report's last page, stops the job as a full disk
// does anywhere else; once there is room again it goes on to its end.
TEST_F(DispatcherTest, AFullDiskAtTheLastWritesIsAFullDisk) {
  const struct {
    const char* what;
    std::function<bool(const std::string&, std::string_view)> fills;
  } cases[] = {
      {"the last entry's end",
       [](const std::string& path, std::string_view bytes) {
         return path.ends_with(".taotu-progress") && bytes.find("\nD 3 ") != std::string_view::npos;
       }},
      {"the report's last page",
       [](const std::string& path, std::string_view bytes) {
         return path.ends_with(record::JobReportFileName()) &&
                bytes.find("全部下载完毕") != std::string_view::npos;
       }},
  };
  window.addressList =
      "http://img.alicdn.com/a.jpg\r\nhttp://img.alicdn.com/b.jpg\r\nhttp://img.alicdn.com/c.jpg";
  const std::string jobFolder = text::JobFolderName({2014, 11, 10, 9, 5, 3}, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(JobFolderNative(3));
    {
      LoggingFiles full(files);
      full.fills = c.fills;
      job::JobControl control(window.FrontEnd(), {http, full, clock}, item::DefaultWorkers());
      ASSERT_EQ(control.Start(window.Input()), job::StartResult::Started);
      ASSERT_TRUE(window.RunJob(control));
      EXPECT_EQ(window.statuses.back(), "（3/3）磁盘空间不足，下载已停止！"_gbk);
      EXPECT_EQ(control.LastEnd(), job::JobEnd::DiskFull);
      EXPECT_TRUE(control.Stopped());
    }
    const auto recorded = record::ReadJobRecord(files, text::JobFolderPath(window.saveFolder, jobFolder));
    ASSERT_TRUE(recorded);
    job::JobControl control(window.FrontEnd(), {http, files, clock}, item::DefaultWorkers());
    ASSERT_EQ(control.Resume(*recorded, jobFolder, window.Input()), job::StartResult::Started);
    ASSERT_TRUE(window.RunJob(control));
    EXPECT_EQ(window.statuses.back(), "（3/3）全部下载完毕！"_gbk);
    EXPECT_EQ(control.LastEnd(), job::JobEnd::Finished);
    const std::string report = testing::ReadFileBytes(JobFolderNative(3) + "/淘图报告.html");
    EXPECT_NE(report.find("<td>全部下载完毕！</td>"), std::string::npos);
    EXPECT_EQ(
        record::ReadJobRecord(files, text::JobFolderPath(window.saveFolder, jobFolder))->FirstUnfinished(),
        4);
    EXPECT_EQ(testing::ListFiles(JobFolderNative(3)), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
  }
}

}  // namespace
}  // namespace taotu
