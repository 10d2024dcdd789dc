// The item worker on a page that is big for its links alone: its cost grows
// in step with the page, and a stop reaches it in the middle of its loops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>

#include "item/default_workers.h"
#include "job/dispatcher.h"
#include "platform/file_system.h"
#include "record/journal.h"
#include "support/fake_window.h"
#include "support/link_page.h"
#include "support/temp_dir.h"
#include "text/gbk_literal.h"

namespace taotu {
namespace {

using namespace std::chrono_literals;
using text::operator""_gbk;

constexpr char kItem[] = "http://item.taobao.com/item.htm?id=520000000001";
constexpr char kPicture[] = "http://img.alicdn.com/imgextra/i1/520000000001/TB1only.jpg";

// The page at the item's address; every other address is not there.
class LinkPageHttp final : public platform::HttpClient {
 public:
  explicit LinkPageHttp(long links) : page_(testing::LinkPage(links, kPicture)) {}
  platform::HttpResult Get(const std::string& address) override {
    platform::HttpResult result;
    if (address == kItem) {
      result.status = 200;
      result.body = page_;
    } else {
      pictureAsked = pictureAsked || address == kPicture;
      result.status = 404;
      result.error = "HTTP 404";
    }
    return result;
  }
  std::atomic<bool> pictureAsked = false;

 private:
  const std::string page_;
};

// Sanitizers slow this code about threefold.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto kSlowdown = 3;
#else
constexpr auto kSlowdown = 1;
#endif

TEST(PageWork, APageOfTwoHundredThousandLinksCostsInStepWithItsSize) {
  // A page of about 20 MB: the worker needs about 0.7 s for it on a machine
  // of two cores, and a search that walks the page from its start at every
  // match needs minutes. The bound is ten times the first.
  LinkPageHttp http(200000);
  testing::ForgetfulFiles files;  // the disk is not what is measured
  testing::FixedClock clock({2024, 5, 20, 10, 30, 0});
  testing::FakeWindow window;
  window.saveFolder = "/save";
  window.addressList = kItem;
  const auto start = std::chrono::steady_clock::now();
  {
    job::JobControl control(window.FrontEnd(), {http, files, clock}, item::DefaultWorkers());
    ASSERT_EQ(control.Start(window.Input()), job::StartResult::Started);
    ASSERT_TRUE(window.RunJob(control, 60s));
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, 7s * kSlowdown);
  EXPECT_TRUE(http.pictureAsked);  // the work went through to the page's end
  EXPECT_EQ(window.statuses.back(), "（1/1）全部下载完毕！"_gbk);
}

// The style sheets' step works the folders out for each link, but makes them
// on the disk once, and again where the save location moved.
TEST(PageWork, TheFoldersOfALinkPageAreMadeOncePerSaveLocation) {
  LinkPageHttp http(2000);
  testing::ForgetfulFiles files;
  files.keepsFolders = true;
  testing::FixedClock clock({2024, 5, 20, 10, 30, 0});
  testing::FakeWindow window;
  window.saveFolder = "/save";
  window.addressList = kItem;
  std::atomic<int> reads = 0;
  window.onSaveFolderRead = [&] {
    if (++reads == 1000) window.SetSaveFolder("/moved");
  };
  {
    job::JobControl control(window.FrontEnd(), {http, files, clock}, item::DefaultWorkers());
    ASSERT_EQ(control.Start(window.Input()), job::StartResult::Started);
    ASSERT_TRUE(window.RunJob(control, 60s));
  }
  std::map<std::string, int> made;
  for (const std::string& folder : files.Folders()) {
    if (folder.ends_with("_岚川淘图\\其他图片\\"_gbk)) made[folder.substr(0, folder.find('\\'))] += 1;
  }
  EXPECT_EQ(made, (std::map<std::string, int>{{"/moved", 1}, {"/save", 1}}));
}

TEST(PageWork, AStopReachesTheLoopOverThePagesLinks) {
  testing::TempDir dir;
  platform::PathCodec paths;
  platform::NativeFileSystem files(paths);
  LinkPageHttp http(200000);
  testing::FixedClock clock({2024, 5, 20, 10, 30, 0});
  testing::FakeWindow window;
  window.saveFolder = paths.FromNative(dir.Path());
  window.addressList = kItem;
  job::JobControl control(window.FrontEnd(), {http, files, clock}, item::DefaultWorkers());
  // The style sheets' step reads the save location afresh for each of the
  // page's links: the stop comes in the middle of that loop.
  std::atomic<int> reads = 0;
  window.onSaveFolderRead = [&] {
    if (++reads == 1000) control.Stop();
  };
  ASSERT_EQ(control.Start(window.Input()), job::StartResult::Started);
  ASSERT_TRUE(window.RunJob(control, 60s));

  EXPECT_LT(reads, 1100);  // not one read for each of the 200,000 links
  EXPECT_TRUE(control.Stopped());
  EXPECT_EQ(window.statuses.back(), "（1/1）下载已停止！"_gbk);
  // The entry was cut: the job goes on from it.
  const auto job = record::ReadJobRecord(files, control.JobFolder());
  ASSERT_TRUE(job);
  EXPECT_EQ(job->FirstUnfinished(), 1);
}

}  // namespace
}  // namespace taotu
