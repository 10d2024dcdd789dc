// A stop that comes while a worker is deep in the work on a big page ends
// the job at once, and the job goes on from there. Heavy work on each page:
// not among the tests the thread build runs.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_fixture.h"
#include "support/link_page.h"

namespace taotu {
namespace {

using testing::Answer;

// A stop reaches the work on a page: a signal one second into a job whose
// pages are 20 MB of links each (about half a second of work each on this
// disk, nearly all of it after the page came, so eight pages outlast the
// second) ends it within 2 s, and the job goes on from there to the
// uninterrupted job's files.
class BigPageStopTest : public testing::CliTest {};

TEST_F(BigPageStopTest, ASignalInTheWorkOnAPageEndsTheJobAtOnce) {
  std::vector<std::string> items;
  for (int k = 1; k <= 8; ++k)
    items.push_back("http://item.taobao.com/item.htm?id=890000" + std::to_string(k));
  for (const std::string& item : items) {
    site.Serve(item, Answer(200, testing::LinkPage(200000, "http://img.alicdn.com/big/only.jpg")));
  }
  testing::CliOptions options;
  options.signalAfter = std::chrono::seconds(1);
  options.signalAfterStart = SIGINT;
  const testing::CliRun stopped = Download(items, options);
  ASSERT_EQ(stopped.exitCode, 130) << stopped.out << stopped.err;
  EXPECT_LT(stopped.afterSignal, std::chrono::milliseconds(2000));
  std::printf("ended %lld ms after the signal\n", static_cast<long long>(stopped.afterSignal.count()));
  EXPECT_TRUE(stopped.OutLines().back().ends_with("/8）下载已停止！")) << stopped.OutLines().back();
  for (const std::string& file : JobFiles()) EXPECT_FALSE(file.ends_with(".part")) << file;

  const testing::CliRun resumed = Download({"--resume", JobPath()});
  EXPECT_EQ(resumed.exitCode, 1) << resumed.out << resumed.err;  // the picture is not there
  EXPECT_EQ(resumed.OutLines().back(), "（8/8）全部下载完毕！");
  const std::vector<std::string> afterResume = JobFiles();

  std::filesystem::remove_all(save);
  std::filesystem::create_directory(save);
  ASSERT_EQ(Download(items).exitCode, 1);
  EXPECT_EQ(afterResume, JobFiles());
}

}  // namespace
}  // namespace taotu
