// What a job folder records of its job, read back, cut short by a kill, and
// taken back to where an entry began.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_system.h"
#include "record/journal.h"
#include "record/journal_format.h"
#include "support/temp_dir.h"
#include "text/gbk_literal.h"

namespace taotu {
namespace {

using text::operator""_gbk;

class JobRecordTest : public ::testing::Test {
 protected:
  JobRecordTest() : files(paths), folder(paths.FromNative(dir.Path()) + "\\job\\") {
    std::filesystem::create_directories(dir.Path() + "/job/a");
  }
  std::string Native(const std::string& relative) const { return dir.Path() + "/job/" + relative; }
  void Make(const std::string& relative) { testing::WriteFileBytes(Native(relative), "x"); }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(Native(relative)); }

  testing::TempDir dir;
  platform::PathCodec paths;
  platform::NativeFileSystem files;
  std::string folder;  // GBK, ending with a backslash
};

TEST_F(JobRecordTest, ReadsBackWhatTheJobRecorded) {
  record::OptionStates options;
  record::Click(options, record::Option::IndependentCsv, true);
  record::Click(options, record::Option::DownloadOther, false);
  {
    record::JobRecord record(files);
    ASSERT_TRUE(
        record.Begin(folder, {"http://a/1", "", "http://a/3"}, options, {"old row 2", "old row 1"}, {}));
    record.NewFile(1, folder + "a\\1.jpg");
    record.NewFile(1, "/elsewhere/x.jpg");  // not below the job folder: not the job's
    record.Row(1, "row\r\nwith \"quotes\"");
    record.Failure(1, "http://a/1/x.jpg HTTP 404");
    record.Failure(1, "http://a/1/y.jpg HTTP 404");
    record.Finished(1);
    record.NewFile(3, folder + "a\\3.jpg");
    record.Finished(3);
    record.End({});
  }
  const auto job = record::ReadJobRecord(files, folder);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->entries, (std::vector<std::string>{"http://a/1", "", "http://a/3"}));
  EXPECT_TRUE(job->options.IsOn(record::Option::IndependentCsv));
  EXPECT_FALSE(job->options.IsOn(record::Option::CompositeCsv));
  EXPECT_FALSE(job->options.IsOn(record::Option::DownloadOther));
  EXPECT_TRUE(job->options.IsOn(record::Option::DownloadMain));
  EXPECT_EQ(job->inheritedRows, (std::vector<std::string>{"old row 2", "old row 1"}));
  EXPECT_EQ(job->progress.at(1).rows, std::vector<std::string>{"row\r\nwith \"quotes\""});
  EXPECT_EQ(job->progress.at(1).failures, 2);
  // Entry 1 finished first: nothing will take its files away.
  EXPECT_TRUE(job->progress.at(1).newFiles.empty());
  // Entry 3 finished, but after entry 2 that did not: its files are known.
  EXPECT_EQ(job->progress.at(3).newFiles, std::vector<std::string>{"a\\3.jpg"});
  EXPECT_EQ(job->FirstUnfinished(), 2);
  EXPECT_EQ(testing::ReadFileBytes(Native("淘图任务.txt")), "http://a/1\r\n\r\nhttp://a/3\r\n");
  // The options as every version of the program writes and reads them.
  EXPECT_EQ(testing::ReadFileBytes(Native(".taotu-job")),
            "taotu job 1\r\n选择框1 1\r\n选择框5 1\r\n选择框6 0\r\n选择框2 1\r\n选择框7 0\r\n"
            "选择框3 1\r\n单选框1 1\r\n单选框2 0\r\n选择框4 1\r\n");

  EXPECT_FALSE(record::ReadJobRecord(files, paths.FromNative(dir.Path()) + "\\"));
}

// A kill in the middle of a record leaves it cut short: the records before
// it count, it does not.
TEST_F(JobRecordTest, RecordCutShortIsIgnored) {
  {
    record::JobRecord record(files);
    ASSERT_TRUE(record.Begin(folder, {"e1", "e2"}, {}, {}, {}));
    record.Finished(1);
    record.Row(2, "a row of entry 2");
    record.Finished(2);
  }
  const std::string journal = testing::ReadFileBytes(Native(".taotu-progress"));
  const std::size_t firstEnd = journal.find("D 1 0\n") + 6;
  const std::size_t rowEnd = journal.find("B 2");  // after the row record
  for (std::size_t cut = 0; cut < journal.size(); ++cut) {
    testing::WriteFileBytes(Native(".taotu-progress"), journal.substr(0, cut));
    const auto job = record::ReadJobRecord(files, folder);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->FirstUnfinished(), cut < firstEnd ? 1 : 2) << cut;
    const std::size_t rows = job->progress.contains(2) ? job->progress.at(2).rows.size() : 0;
    EXPECT_EQ(rows, cut < rowEnd ? 0u : 1u) << cut;
  }
}

// A power cut (or a copy cut short) may leave a record file empty or cut:
// the job it holds is not the one that ran, so it is refused with a
// message, never taken for a job (an empty list would be a finished one).
TEST_F(JobRecordTest, AnEmptyOrCutRecordFileIsRefused) {
  {
    record::JobRecord record(files);
    ASSERT_TRUE(record.Begin(folder, {"http://a/1", "http://a/2"}, {}, {}, {}));
    record.Finished(1);
    record.Finished(2);
    record.End({});
  }
  const std::string list = testing::ReadFileBytes(Native("淘图任务.txt"));
  const std::string options = testing::ReadFileBytes(Native(".taotu-job"));
  const std::size_t secondLine = options.find("\r\n") + 2;
  const struct {
    const char* what;
    std::string file, bytes, problem;
  } cases[] = {
      {"an empty list", "淘图任务.txt", "", "淘图任务.txt：记录不完整"_gbk},
      {"a list cut in its last line", "淘图任务.txt", list.substr(0, list.size() - 4),
       "淘图任务.txt：记录不完整"_gbk},
      {"empty options", ".taotu-job", "", ".taotu-job：记录不完整"_gbk},
      {"options cut after a line", ".taotu-job", options.substr(0, options.find("\r\n", secondLine) + 2),
       ".taotu-job：记录不完整"_gbk},
      {"options cut within a line", ".taotu-job", options.substr(0, secondLine + 3),
       ".taotu-job：记录不完整"_gbk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteFileBytes(Native("淘图任务.txt"), list);
    testing::WriteFileBytes(Native(".taotu-job"), options);
    testing::WriteFileBytes(Native(c.file), c.bytes);
    std::string problem;
    EXPECT_FALSE(record::ReadJobRecord(files, folder, &problem));
    EXPECT_EQ(problem, c.problem);
  }
  testing::WriteFileBytes(Native("淘图任务.txt"), list);
  testing::WriteFileBytes(Native(".taotu-job"), options);
  const auto whole = record::ReadJobRecord(files, folder);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->FirstUnfinished(), 3);
}

// The record counts the failures and the walls it is told. A stop forgets
// the failures of the entries that run again, but its end still tells of
// their walls; a job taken up again starts with those of its finished
// entries, read back from the journal.
TEST_F(JobRecordTest, FailuresAreCountedFromWhatTheRecordIsTold) {
  {
    record::JobRecord record(files);
    ASSERT_TRUE(record.Begin(folder, {"e1", "e2", "e3"}, {}, {}, {}));
    record.Failure(1, "http://a/1.jpg HTTP 404");
    record.Failure(1, "http://a/2.jpg HTTP 404");
    record.Wall(1);
    record.Finished(1);
    record.Failure(2, "http://a/3.jpg HTTP 404");  // entry 2 never finishes
    record.Wall(2);
    EXPECT_EQ(record.FailedCount(), 3);
    EXPECT_EQ(record.FailedEntries(), (std::vector<int>{1, 2}));
    const auto stopped = record::ReadJobRecord(files, folder);
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(record.Resume(folder, *stopped, stopped->FirstUnfinished(), {}));
    EXPECT_EQ(record.FailedCount(), 2);
    EXPECT_EQ(record.FailedEntries(), std::vector<int>{1});
    EXPECT_EQ(record.WalledCount(), 2);
    record.End({});
  }
  const auto job = record::ReadJobRecord(files, folder);
  ASSERT_TRUE(job);
  record::JobRecord again(files);
  ASSERT_TRUE(again.Resume(folder, *job, job->FirstUnfinished(), {}));
  EXPECT_EQ(again.FailuresOf(1), 2);
  EXPECT_EQ(again.FailedCount(), 2);
  EXPECT_EQ(again.WalledCount(), 1);
  again.Failure(3, "http://a/4.jpg HTTP 404");
  again.Finished(2);
  again.Finished(3);
  again.End({});
  // After the end too: the final count and the failure list read it.
  EXPECT_EQ(again.FailedCount(), 3);
  EXPECT_EQ(again.FailedEntries(), (std::vector<int>{1, 3}));
  EXPECT_EQ(record::ReadJobRecord(files, folder)->progress.at(3).failures, 1);
}

TEST_F(JobRecordTest, GoingOnTakesAwayWhatLaterEntriesMade) {
  for (const char* file : {"a/1.jpg", "a/2.jpg", "a/3.jpg", "a/2.csv", "a/.taotu-77-1.part", "kept.jpg"}) {
    Make(file);
  }
  record::RecordedJob job;
  job.entries = {"e1", "e2", "e3"};
  job.progress[1] = {{"a\\1.jpg"}, {"row 1"}, true, 0, {}};
  // An item's own package is named with two backslashes in a row.
  job.progress[2] = {
      {"a\\2.jpg", "a\\\\2.csv", "..\\..\\outside.jpg", "a/../../outside.jpg"}, {"row 2"}, false, 0, {}};
  job.progress[3] = {{"a\\3.jpg"}, {}, true, 1, {}};
  testing::WriteFileBytes(dir.Path() + "/outside.jpg", "not the job's");

  record::JobRecord record(files);
  ASSERT_TRUE(record.Resume(folder, job, 2, {}));
  EXPECT_TRUE(Exists("a/1.jpg"));
  EXPECT_FALSE(Exists("a/2.jpg"));
  EXPECT_FALSE(Exists("a/2.csv"));
  EXPECT_FALSE(Exists("a/3.jpg"));  // finished, but after one that did not
  EXPECT_FALSE(Exists("a/.taotu-77-1.part"));
  EXPECT_TRUE(Exists("kept.jpg"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/outside.jpg"));

  testing::WriteFileBytes(Native("淘图任务.txt"), "e1\r\ne2\r\ne3\r\n");
  testing::WriteFileBytes(Native(".taotu-job"), record::OptionsText({}, {}));
  const auto kept = record::ReadJobRecord(files, folder);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->FirstUnfinished(), 2);
  EXPECT_EQ(kept->progress.size(), 1u);
  EXPECT_EQ(kept->progress.at(1).rows, std::vector<std::string>{"row 1"});
}

// The item folders of the entries that run again: emptied, they go, their
// own folders first, and the record still names them, also after a second
// stop, so that each entry works again in the folder it began. One that
// holds what a finished entry made stays.
TEST_F(JobRecordTest, GoingOnKeepsTheItemFoldersTheEntriesBegan) {
  const std::string begun = "2026121410305_岚川淘图"_gbk;
  const std::string begunNative = "2026121410305_岚川淘图";
  const std::string shared = "520001_岚川淘图"_gbk;
  Make(begunNative + "/主图及属性图/1.jpg");
  Make("520001_岚川淘图/主图及属性图/1.jpg");
  Make("520001_岚川淘图/主图及属性图/2.jpg");
  testing::WriteFileBytes(Native("淘图任务.txt"), "e1\r\ne2\r\ne3\r\n");
  testing::WriteFileBytes(Native(".taotu-job"), record::OptionsText({}, {}));
  record::RecordedJob job;
  job.entries = {"e1", "e2", "e3"};
  job.progress[1] = {{shared + "\\主图及属性图\\1.jpg"_gbk}, {}, true, 0, {}, shared};
  job.progress[2] = {{begun + "\\主图及属性图\\1.jpg"_gbk}, {}, false, 0, {}, begun};
  job.progress[3] = {{shared + "\\主图及属性图\\2.jpg"_gbk}, {}, false, 0, {}, shared};

  for (int stop = 1; stop <= 2; ++stop) {
    SCOPED_TRACE(stop);
    record::JobRecord record(files);
    ASSERT_TRUE(record.Resume(folder, job, 2, {}));
    record.End("");
    EXPECT_FALSE(Exists(begunNative));
    EXPECT_TRUE(Exists("520001_岚川淘图/主图及属性图/1.jpg"));
    EXPECT_FALSE(Exists("520001_岚川淘图/主图及属性图/2.jpg"));
    const auto kept = record::ReadJobRecord(files, folder);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(kept->progress.contains(2) && kept->progress.contains(3));
    EXPECT_EQ(kept->progress.at(2).itemFolder, begun);
    EXPECT_EQ(kept->progress.at(3).itemFolder, shared);
    job = *kept;
  }
}

}  // namespace
}  // namespace taotu
