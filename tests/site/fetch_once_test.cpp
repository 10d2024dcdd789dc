// Each distinct address is fetched once per entry: a picture the entry
// already fetched, or is fetching, takes its second name (the CSV package's
// .tbi copy of a main picture) from the same bytes, with the same outcome,
// and the log reads as if it had been fetched again.
#include "cli_test_fixture.h"
#include "platform/md5.h"

namespace taotu {
namespace {

using testing::Answer;

const std::string kItem = "http://item.taobao.com/item.htm?id=640001";
const std::string kSlow = "http://img.alicdn.com/once/slow.jpg";
const std::string kFast = "http://img.alicdn.com/once/fast.jpg";
const std::string kGone = "http://img.alicdn.com/once/gone.jpg";

class FetchOnceTest : public testing::CliTest {
 protected:
  FetchOnceTest() {
    ServeGbkPage(kItem,
                 "<html><head><title>一次-淘宝网</title></head><body><ul><li class=\"tb-selected\">"
                 "<img src=\"" +
                     kSlow + "_60x60q90.jpg\"><img src=\"" + kFast + "_60x60q90.jpg\"><img src=\"" + kGone +
                     "_60x60q90.jpg\"></li></ul></body></html>");
    // Still coming when the package asks for it again.
    testing::Reply slow = Answer(200, testing::PictureBytes(kSlow, 4000));
    slow.delay = std::chrono::milliseconds(300);
    site.Serve(kSlow, slow);
    site.ServePicture(kFast, 3000);
    site.Serve(kGone, Answer(404, "gone"));
  }
};

TEST_F(FetchOnceTest, SecondNameTakesTheBytesAndTheOutcomeOfTheFirstFetch) {
  std::vector<std::string> outputs;
  for (const char* connections : {"1", "16"}) {
    SCOPED_TRACE(connections);
    std::filesystem::remove_all(save);
    std::filesystem::create_directory(save);
    const testing::CliRun run = Download({"--connections", connections, "--no-detail", "--csv", kItem});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    // The output, the job folder's name (its time) aside.
    std::string out = run.out;
    const std::string folder = JobFolder();
    for (std::size_t at = out.find(folder); at != std::string::npos; at = out.find(folder, at)) {
      out.replace(at, folder.size(), "<JOB>");
    }
    outputs.push_back(out);

    const std::string main = JobPath() + "/640001_岚川淘图/主图及属性图/";
    const std::string package = JobPath() + "/岚川淘图CSV复合数据包/";
    for (const std::string& picture : {kSlow, kFast}) {
      const std::string bytes = testing::PictureBytes(picture, picture == kSlow ? 4000 : 3000);
      const std::string name = picture.substr(picture.rfind('/') + 1);
      EXPECT_EQ(testing::ReadFileBytes(package + platform::Md5Hex(name) + ".tbi"), bytes) << name;
    }
    EXPECT_EQ(testing::ReadFileBytes(main + "1.jpg"), testing::PictureBytes(kSlow, 4000));
    EXPECT_EQ(testing::ReadFileBytes(main + "2.jpg"), testing::PictureBytes(kFast, 3000));
    EXPECT_FALSE(std::filesystem::exists(package + platform::Md5Hex("gone.jpg") + ".tbi"));
    // Both names of the missing picture fail, each in its place.
    const auto lines = run.OutLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "下载失败：" + kGone + " 服务器返回 404"), 2) << run.out;
    EXPECT_NE(run.err.find("2 个下载失败"), std::string::npos) << run.err;
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  for (const std::string& picture : {kSlow, kFast, kGone})
    EXPECT_EQ(site.RequestCount(picture), 2) << picture;
}

}  // namespace
}  // namespace taotu
