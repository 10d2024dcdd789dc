// taotu-cli on item pages: the item's folder, its record file and its main
// and property pictures.
#include <cctype>

#include "cli_test_fixture.h"
#include "platform/md5.h"

namespace taotu {
namespace {

using ItemPageTest = testing::CliTest;
using testing::Answer;

const std::string kItem = "http://item.taobao.com/item.htm?id=520001";

// Thumbnails in the shapes the sites use, and one address that holds both
// ".jpg" and ".png".
const char* const kTaobaoPage = R"(<html><head><title>夏季连衣裙/新款-淘宝网</title></head><body>
<ul id="J_UlThumb"><li class="tb-selected"><img src="http://img.alicdn.com/bao/a.jpg_60x60q90.jpg"></li>
<li><img src="http://img.alicdn.com/bao/b.png_50x50.jpg"></li>
<li><img src="http://img.alicdn.com/bao/c.jpg?fmt=.png"></li></ul>
<a href="http://item.taobao.com/shop.htm">shop</a>
</body></html>)";

const char* const kPictures[] = {"http://img.alicdn.com/bao/a.jpg", "http://img.alicdn.com/bao/b.png",
                                 "http://img.alicdn.com/bao/c.jpg?fmt=.png"};

class ItemPageFixture : public ItemPageTest {
 protected:
  ItemPageFixture() {
    ServeGbkPage(kItem, kTaobaoPage);
    for (const char* picture : kPictures) site.ServePicture(picture, 50);
  }
};

TEST_F(ItemPageFixture, ItemFolderRecordFileAndNumberedPictures) {
  const testing::CliRun run = Download({"--no-detail", "--no-other", kItem});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const std::string item = JobPath() + "/520001_岚川淘图";
  EXPECT_EQ(testing::ReadFileBytes(item + "/淘图记录.txt"),
            platform::Utf8ToGbk("夏季连衣裙 新款\r\n") + kItem);
  // One counter for all extensions; the last address is taken twice.
  EXPECT_EQ(testing::ListFiles(item + "/主图及属性图"),
            (std::vector<std::string>{"1.jpg", "2.png", "3.jpg", "4.png"}));
  EXPECT_EQ(testing::ReadFileBytes(item + "/主图及属性图/2.png"), testing::PictureBytes(kPictures[1], 50));
  // Taken twice, fetched once: the second name gets the same bytes.
  EXPECT_EQ(site.RequestCount(kPictures[2]), 1);
  EXPECT_EQ(testing::ReadFileBytes(item + "/主图及属性图/3.jpg"), testing::PictureBytes(kPictures[2], 50));
  EXPECT_EQ(testing::ReadFileBytes(item + "/主图及属性图/4.png"), testing::PictureBytes(kPictures[2], 50));
  EXPECT_EQ(run.OutLines().back(), "（1/1）全部下载完毕！");
}

TEST_F(ItemPageFixture, TitleJoinsTheFolderName) {
  ASSERT_EQ(Download({"--no-detail", "--no-other", "--title", kItem}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::is_directory(JobPath() + "/520001_岚川淘图_夏季连衣裙 新款/主图及属性图"));
}

TEST_F(ItemPageFixture, SecondListingOfAnItemSkipsNamesWithoutUsingUpNumbers) {
  const testing::CliRun run = Download({"--no-detail", "--no-other", kItem, kItem});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  // Second pass: a -> 1.jpg is there and uses no number, so b -> 1.png,
  // c -> 2.jpg and 3.png are new.
  EXPECT_EQ(testing::ListFiles(JobPath() + "/520001_岚川淘图/主图及属性图"),
            (std::vector<std::string>{"1.jpg", "1.png", "2.jpg", "2.png", "3.jpg", "3.png", "4.png"}));
  EXPECT_EQ(site.RequestCount(kPictures[0]), 1);
}

TEST_F(ItemPageFixture, FlatJobKeepsLastPiecesInTheJobFolderAndNoRecord) {
  ServeGbkPage("http://item.taobao.com/item.htm?id=520002", kTaobaoPage);
  const testing::CliRun run =
      Download({"--flat", "--no-other", kItem, "http://item.taobao.com/item.htm?id=520002"});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(JobFiles(), (std::vector<std::string>{"a.jpg", "b.png", "c.jpg?fmt=.png"}));
  for (const char* picture : kPictures) EXPECT_EQ(site.RequestCount(picture), 1) << picture;
}

// One transfer at a time shows the order of the steps; the style-sheet step
// reads the entry's one fetch of the page.
TEST_F(ItemPageFixture, PageFetchedOnceAndPicturesInPageOrder) {
  ASSERT_EQ(Download({"--connections", "1", "--no-detail", kItem}).exitCode, 0);
  std::vector<std::string> urls;
  for (const auto& request : site.Requests()) urls.push_back(request.url);
  // Each distinct address once.
  EXPECT_EQ(urls, (std::vector<std::string>{kItem, kPictures[0], kPictures[1], kPictures[2]}));
}

TEST_F(ItemPageTest, AddressWithoutIdGetsADateTimeFolder) {
  const std::string offer = "http://detail.1688.com/offer/123.html";
  ServeGbkPage(offer, "<title>T</title>");
  ASSERT_EQ(Download({"--no-detail", "--no-other", offer}).exitCode, 0);
  const std::vector<std::string> files = JobFiles();
  ASSERT_EQ(files.size(), 1u);
  const std::string folder = files[0].substr(0, files[0].find('/'));
  ASSERT_TRUE(folder.ends_with("_岚川淘图")) << folder;
  const std::string digits = folder.substr(0, folder.size() - std::string("_岚川淘图").size());
  EXPECT_GE(digits.size(), 9u);
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << folder;
}

TEST_F(ItemPageTest, IdsFromTheAddressStayInsideTheJobFolder) {
  for (const std::string id : {"../../x", "a\\b", ".."}) {
    const std::string entry = "http://item.taobao.com/item.htm?id=" + id;
    ServeGbkPage(entry, "<title>T</title><img src=\"http://img.alicdn.com/p.jpg\">");
    site.ServePicture("http://img.alicdn.com/p.jpg", 10);
    std::filesystem::remove_all(save);
    std::filesystem::create_directory(save);
    ASSERT_EQ(Download({"--no-detail", "--no-other", entry}).exitCode, 0) << id;
    for (const std::string& file : testing::ListFiles(dir.Path())) {
      EXPECT_TRUE(file.starts_with("save/" + JobFolder() + "/")) << id << ": " << file;
    }
    EXPECT_EQ(JobFiles().size(), 2u) << id;  // record file and 1.jpg, inside one item folder
  }
}

// A page that did not come is no item: nothing is built of it (an item
// with no title and no pictures would be an empty item in the user's shop),
// its failure is shown once and listed, and the job goes on to its end.
TEST_F(ItemPageTest, APageThatDidNotComeBuildsNothing) {
  const struct {
    const char* what;
    testing::Reply answer;
    std::string failure;
  } cases[] = {
      {"an HTTP error", Answer(404, "gone"), "下载失败：" + kItem + " 服务器返回 404"},
      {"an empty answer", Answer(200, ""), "下载失败：" + kItem + " 页面为空"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(save);
    std::filesystem::create_directory(save);
    site.Serve(kItem, c.answer);
    const std::size_t before = site.RequestCount(kItem);
    const testing::CliRun run = Download({kItem});
    EXPECT_EQ(run.exitCode, 1);
    const auto lines = run.OutLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.failure), 1) << run.out;
    EXPECT_EQ(site.RequestCount(kItem), before + 1);
    EXPECT_EQ(lines.back(), "（1/1）全部下载完毕！");
    for (const std::string& file : JobFiles()) {
      EXPECT_TRUE(file == "淘图任务.txt" || file == "淘图报告.html" || file == "下载失败列表.txt" ||
                  file.starts_with("."))
          << file;
    }
    EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/下载失败列表.txt"), kItem + "\r\n");
  }
}

// Markup wraps what it holds: a title over two lines, a picture address
// with a CR in it. The address is fetched as a browser takes it, and every
// line of the output and of the record file stays one line.
TEST_F(ItemPageTest, WrappedTitleAndAddressesKeepTheirLines) {
  ServeGbkPage(
      kItem,
      "<title>夏季\r\n连衣裙-淘宝网</title><img src=\"http://img.alicdn.com/bao/w\r.jpg_60x60q90.jpg\">"
      "<img src=\"http://img.alicdn.com/bao/gone\r\t.png\">");
  site.ServePicture("http://img.alicdn.com/bao/w.jpg", 30);
  const testing::CliRun run = Download({"--no-detail", "--no-other", kItem});
  EXPECT_EQ(run.exitCode, 1) << run.out;
  for (const std::string& line : run.OutLines()) {
    EXPECT_TRUE(line.starts_with("（") || line.starts_with("http://") || line.starts_with("下载失败："))
        << line;
    EXPECT_EQ(line.find_first_of("\r\t"), std::string::npos) << line;
  }
  const auto lines = run.OutLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "http://img.alicdn.com/bao/w.jpg"), 1) << run.out;
  EXPECT_EQ(
      std::count(lines.begin(), lines.end(), "下载失败：http://img.alicdn.com/bao/gone.png 服务器返回 404"),
      1)
      << run.out;
  const std::string item = JobPath() + "/520001_岚川淘图";
  EXPECT_EQ(testing::ReadFileBytes(item + "/主图及属性图/1.jpg"),
            testing::PictureBytes("http://img.alicdn.com/bao/w.jpg", 30));
  EXPECT_EQ(testing::ReadFileBytes(item + "/淘图记录.txt"), platform::Utf8ToGbk("夏季 连衣裙\r\n") + kItem);
}

// Thumbnails with size suffixes the listed ones do not cover, in the main
// pictures and a swatch: the pictures come at full size.
TEST_F(ItemPageTest, SizeSuffixesTheListDoesNotKnowGiveFullSizePictures) {
  site.Serve(kItem, Answer(200, testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) +
                                                       "/pages/item_thumbnail_suffixes.html")));
  const std::vector<std::string> full = {"http://gd1.alicdn.com/imgextra/i1/1121/TB2a.jpg",
                                         "http://gd2.alicdn.com/imgextra/i2/1121/TB2b.png",
                                         "http://gd3.alicdn.com/imgextra/i3/1121/TB2r.jpg"};
  for (const std::string& picture : full) site.ServePicture(picture, 30);
  site.ServePicture("http://gd5.alicdn.com/imgextra/i5/1121/TB2u.jpg", 30);
  const testing::CliRun run = Download({"--no-other", kItem});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  // The swatch's picture beside the CSV package, under the upper-case
  // digest of its full-size name.
  std::string swatch = platform::Md5Hex("TB2r.jpg");
  for (char& c : swatch) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/岚川淘图CSV复合数据包/" + swatch + ".tbi"),
            testing::PictureBytes(full[2], 30));
  // A scheme-relative swatch comes over http.
  std::string blue = platform::Md5Hex("TB2u.jpg");
  for (char& c : blue) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/岚川淘图CSV复合数据包/" + blue + ".tbi"),
            testing::PictureBytes("http://gd5.alicdn.com/imgextra/i5/1121/TB2u.jpg", 30));
  const std::string folder = JobPath() + "/520001_岚川淘图/主图及属性图/";
  EXPECT_EQ(testing::ListFiles(folder), (std::vector<std::string>{"1.jpg", "2.png", "3.jpg"}));
  for (std::size_t i = 0; i < full.size(); ++i) {
    EXPECT_EQ(testing::ReadFileBytes(folder + testing::ListFiles(folder)[i]),
              testing::PictureBytes(full[i], 30));
  }
}

// A page whose pictures, and its description's, are all scheme-relative
// (in src and in the lazy data-src): they are fetched over http, logged as
// fetched, and 详情.html links the local copies.
TEST_F(ItemPageTest, SchemeRelativePicturesOfAPageAndItsDescription) {
  site.Serve(kItem, Answer(200, testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) +
                                                       "/pages/item_scheme_relative.html")));
  const std::string desc = "http://dsc.taobaocdn.com/i1/520001.desc";
  ServeGbkPage(desc,
               "var desc='<p><img src=\"//img.alicdn.com/imgextra/i1/26/O1CN01c_!!0-item_pic.jpg\"></p>';");
  const std::vector<std::string> pictures = {"http://gd1.alicdn.com/imgextra/i3/1121/TB2iR8_!!1121.jpg",
                                             "http://gd4.alicdn.com/imgextra/i4/1345/TB2bje8_!!1345.jpg",
                                             "http://img.alicdn.com/imgextra/i1/26/O1CN01c_!!0-item_pic.jpg"};
  for (const std::string& picture : pictures) site.ServePicture(picture, 30);

  const testing::CliRun run = Download({"--no-other", "--no-csv", kItem});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const std::string item = JobPath() + "/520001_岚川淘图/";
  EXPECT_EQ(testing::ReadFileBytes(item + "主图及属性图/1.jpg"), testing::PictureBytes(pictures[0], 30));
  EXPECT_EQ(testing::ReadFileBytes(item + "主图及属性图/2.jpg"), testing::PictureBytes(pictures[1], 30));
  EXPECT_EQ(testing::ReadFileBytes(item + "宝贝描述/A0.jpg"), testing::PictureBytes(pictures[2], 30));
  const auto lines = run.OutLines();
  for (const std::string& picture : pictures)
    EXPECT_EQ(std::count(lines.begin(), lines.end(), picture), 1) << picture;
  const std::string local = "file://" + std::filesystem::canonical(item + "宝贝描述").string() + "/A0.jpg";
  EXPECT_EQ(testing::ReadFileBytes(item + "宝贝描述/详情.html"),
            platform::Utf8ToGbk("<p><img src=\"" + local + "\"></p>"));
}

// An address inside an attribute's entities ("url(&quot;...&quot;)", "&amp;"
// in its query) is the address the entities stand for: fetched so and, with
// --flat, stored under its own last piece, no entity in the name. In
// 详情.html the local link takes the place of the address alone.
TEST_F(ItemPageTest, EntitiesOfAnAttributeAreNoPartOfAnAddress) {
  ServeGbkPage(kItem,
               "<html><head><title>T</title></head><body>"
               "<div style=\"background-image: url(&quot;http://img.alicdn.com/bao/e.jpg&quot;)\"></div>"
               "<img src=\"http://img.alicdn.com/bao/f.png?w=1&amp;h=2\">"
               "<script>var g = {\"descUrl\":\"http://dsc.taobaocdn.com/e.desc\"};</script></body></html>");
  ServeGbkPage(
      "http://dsc.taobaocdn.com/e.desc",
      "var desc='<div style=\"background:url(&quot;http://img.alicdn.com/bao/g.jpg&quot;)\"></div>';");
  for (const char* picture : {"http://img.alicdn.com/bao/e.jpg", "http://img.alicdn.com/bao/f.png?w=1&h=2",
                              "http://img.alicdn.com/bao/g.jpg"})
    site.ServePicture(picture, 30);

  const testing::CliRun flat = Download({"--flat", "--no-other", kItem});
  EXPECT_EQ(flat.exitCode, 0) << flat.out;
  EXPECT_EQ(testing::ListFiles(JobPath()), (std::vector<std::string>{"e.jpg", "f.png?w=1&h=2", "g.jpg"}));
  EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/e.jpg"),
            testing::PictureBytes("http://img.alicdn.com/bao/e.jpg", 30));
  EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/f.png?w=1&h=2"),
            testing::PictureBytes("http://img.alicdn.com/bao/f.png?w=1&h=2", 30));

  std::filesystem::remove_all(save);
  std::filesystem::create_directory(save);
  const testing::CliRun own = Download({"--no-other", "--no-csv", kItem});
  EXPECT_EQ(own.exitCode, 0) << own.out;
  const std::string desc = JobPath() + "/520001_岚川淘图/宝贝描述/";
  const std::string local = "file://" + std::filesystem::canonical(desc).string() + "/A0.jpg";
  EXPECT_EQ(testing::ReadFileBytes(desc + "详情.html"),
            platform::Utf8ToGbk("<div style=\"background:url(&quot;" + local + "&quot;)\"></div>"));
}

}  // namespace
}  // namespace taotu
