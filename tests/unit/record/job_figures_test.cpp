// The line a person reads of a long job.
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "record/figures.h"

namespace taotu {
namespace {

using std::chrono::seconds;

std::string Line(record::JobProgress& progress, const record::JobFigures& figures) {
  return platform::GbkToUtf8(progress.Line(figures));
}

TEST(JobProgress, EntriesFilesFailuresRateAndTimeLeft) {
  record::JobProgress progress;
  record::JobFigures figures;
  figures.entries = 120;
  // No rate before a second sample, no time left before an entry is done.
  EXPECT_EQ(Line(progress, figures), "0/120 个地址 · 0 个文件");

  figures.elapsed = seconds(2);
  figures.bytes = 2 * 1024 * 1024;
  figures.entriesDone = 12;
  figures.files = 350;
  figures.failures = 2;
  // 2 s for 12 entries: 108 more take 18 s.
  EXPECT_EQ(Line(progress, figures), "12/120 个地址 · 350 个文件 · 失败 2 · 1.0 MB/s · 剩余约 0:18");

  // The rate follows the last seconds: 100 KB in the 5 s up to now.
  figures.elapsed = seconds(7);
  figures.bytes += 100 * 1024;
  figures.entriesDone = 119;
  EXPECT_EQ(Line(progress, figures), "119/120 个地址 · 350 个文件 · 失败 2 · 20 KB/s · 剩余约 0:00");

  figures.entriesDone = 120;
  figures.elapsed = seconds(8);
  EXPECT_EQ(Line(progress, figures), "120/120 个地址 · 350 个文件 · 失败 2 · 17 KB/s");  // 100 KB over 6 s
}

// A job that goes on counts its time left from what this run has done.
TEST(JobProgress, JobThatGoesOnEstimatesFromThisRun) {
  record::JobProgress progress;
  record::JobFigures figures;
  figures.entries = 10000;
  figures.entriesAtStart = 9000;
  figures.entriesDone = 9000;
  EXPECT_EQ(Line(progress, figures), "9000/10000 个地址 · 0 个文件");
  figures.entriesDone = 9010;
  figures.elapsed = seconds(10);
  EXPECT_EQ(Line(progress, figures), "9010/10000 个地址 · 0 个文件 · 0 KB/s · 剩余约 16:30");
  figures.elapsed = seconds(4000);
  figures.entriesDone = 9020;
  EXPECT_EQ(Line(progress, figures), "9020/10000 个地址 · 0 个文件 · 0 KB/s · 剩余约 54:26:40");
}

}  // namespace
}  // namespace taotu
