// taotu-cli on item pages of today's forms (tests/data/pages/today/): the
// item's own pictures, its description with 详情.html, and its row, from the
// data the page carries, whether the page is fetched or saved.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_test_fixture.h"
#include "csvpack/csv_fields.h"
#include "itemdata/picture_addresses.h"
#include "support/csv_reader.h"

namespace taotu {
namespace {

using nlohmann::json;
using TodaysPagesTest = testing::CliTest;
using testing::PictureBytes;
using testing::ReadFileBytes;

const std::string kComposite = "岚川淘图CSV复合数据包";

std::string Fixture(const std::string& name) {
  return ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/pages/today/" + name);
}

// The test site speaks plain HTTP: the page's https addresses are served
// over http.
std::string OverHttp(std::string text) {
  for (std::size_t at = text.find("https:"); at != std::string::npos; at = text.find("https:", at)) {
    text.erase(at + 4, 1);
  }
  return text;
}

// An address of an expectation as the program asks the site for it (UTF-8).
std::string AsFetched(const json& written) {
  return platform::GbkToUtf8(
      itemdata::PictureAddress(platform::Utf8ToGbk(OverHttp(written.get<std::string>()))));
}

struct ItemPictures {
  std::vector<std::string> main;         // gallery, new swatch pictures, video: in the order taken
  std::vector<std::string> description;  // in order
};

// What the expectation says the item's pictures are, each served by the site.
ItemPictures ServeItemPictures(testing::TestSite& site, const json& expect) {
  ItemPictures pictures;
  const auto take = [&](std::vector<std::string>& list, const json& written) {
    if (!written.is_string()) return;
    const std::string address = AsFetched(written);
    if (std::find(list.begin(), list.end(), address) == list.end()) list.push_back(address);
    site.ServePicture(address, 900);
  };
  for (const json& picture : expect["gallery"]) take(pictures.main, picture);
  for (const json& swatch : expect["swatches"]) take(pictures.main, swatch["picture"]);
  for (const json& video : expect["videos"]) take(pictures.main, video);
  for (const json& picture : expect["description"]["pictures"]) {
    const std::string address = AsFetched(picture);
    pictures.description.push_back(address);
    site.ServePicture(address, 700);
  }
  return pictures;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// "3.png": the name a numbered picture or video gets, by the extension its
// address holds.
std::string NumberedName(std::size_t number, const std::string& address) {
  for (const char* extension : {".jpg", ".png", ".gif", ".webp", ".mp4"}) {
    if (address.find(extension) != std::string::npos) return std::to_string(number) + extension;
  }
  return std::to_string(number) + ".jpg";
}

std::vector<std::string> Numbered(const std::vector<std::string>& addresses) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < addresses.size(); ++i) names.push_back(NumberedName(i + 1, addresses[i]));
  std::sort(names.begin(), names.end());
  return names;
}

std::string ItemFolderOf(const std::string& jobPath) {
  for (const auto& entry : std::filesystem::directory_iterator(jobPath)) {
    if (entry.is_directory() && entry.path().filename().string().find("_岚川淘图") != std::string::npos)
      return entry.path();
  }
  return {};
}

const std::vector<std::string> kNoOther = {"--no-other"};

// Checks the item folder and the row against the expectation.
void CheckItem(const std::string& jobPath, const json& expect, const ItemPictures& pictures) {
  const std::string item = ItemFolderOf(jobPath);
  ASSERT_FALSE(item.empty());
  // 主图及属性图: the gallery, the swatches, the video, and nothing else.
  const std::string main = item + "/主图及属性图";
  EXPECT_EQ(FilesIn(main), Numbered(pictures.main));
  for (std::size_t i = 0; i < pictures.main.size(); ++i) {
    const std::string name = NumberedName(i + 1, pictures.main[i]);
    EXPECT_EQ(ReadFileBytes(main + "/" + name), PictureBytes(pictures.main[i], 900)) << name;
  }
  // 宝贝描述: the description's pictures, and 详情.html showing them locally.
  const std::string desc = item + "/宝贝描述";
  const std::vector<std::string> descFiles = FilesIn(desc);
  EXPECT_EQ(descFiles.size(), pictures.description.size() + 1);
  const std::string detail = platform::GbkToUtf8(ReadFileBytes(desc + "/详情.html"));
  const std::string local = "file://" + std::filesystem::canonical(desc).string() + "/";
  for (std::size_t i = 0; i < pictures.description.size(); ++i) {
    EXPECT_EQ(detail.find(pictures.description[i]), std::string::npos) << "linked to the web: " << i;
  }
  EXPECT_GE(static_cast<std::size_t>(std::count_if(
                descFiles.begin(), descFiles.end(),
                [&](const std::string& name) { return detail.find(local + name) != std::string::npos; })),
            pictures.description.size());

  // The row: every field from the item's data.
  const testing::CsvPackage package =
      testing::ReadCsvPackage(platform::GbkToUtf8(ReadFileBytes(jobPath + "/" + kComposite + ".csv")));
  ASSERT_EQ(package.error, "");
  ASSERT_EQ(package.rows.size(), 1u);
  EXPECT_EQ(package.Field(0, "price"), expect["price"].get<std::string>());
  const std::string title = package.Field(0, "title");
  EXPECT_NE(title.find(expect["title"].get<std::string>().substr(0, 12)), std::string::npos) << title;
  EXPECT_EQ(title.find("阿里巴巴"), std::string::npos);
  const std::string pictureColumn = package.Field(0, "picture");
  EXPECT_EQ(static_cast<std::size_t>(std::count(pictureColumn.begin(), pictureColumn.end(), ';')),
            expect["gallery"].size() + (expect["form"] == "1688-data" ? 0 : 3))
      << pictureColumn;
  EXPECT_NE(package.Field(0, "description").find(local), std::string::npos);
  EXPECT_EQ(package.Field(0, "description").find("<a "), std::string::npos);
  EXPECT_EQ(package.Field(0, "user_name"), expect["seller"]["nick"].get<std::string>());
  EXPECT_EQ(package.Field(0, "subtitle"),
            expect["subtitle"].is_string() ? expect["subtitle"].get<std::string>() : std::string());
  EXPECT_EQ(package.Field(0, "subtitle").find("tb-footer"), std::string::npos);
}

TEST_F(TodaysPagesTest, ATaobaoPageAsTheSiteSendsItGivesTheItemFromItsData) {
  const json expect = json::parse(Fixture("taobao_rendered.expect.json"));
  const std::string address = "http://item.taobao.com/item.htm?id=" + expect["itemId"].get<std::string>();
  site.Serve(address, testing::Answer(200, OverHttp(Fixture("taobao_rendered.html"))));
  const ItemPictures pictures = ServeItemPictures(site, expect);

  const testing::CliRun run = Download({"--no-other", address});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  CheckItem(JobPath(), expect, pictures);
  const testing::CsvPackage package =
      testing::ReadCsvPackage(platform::GbkToUtf8(ReadFileBytes(JobPath() + "/" + kComposite + ".csv")));
  // The sale properties with their pictures, and each combination's price
  // and stock.
  EXPECT_NE(package.Field(0, "cateProps").find("1627207:4266701;"), std::string::npos);
  EXPECT_NE(package.Field(0, "propAlias").find("1627207:4266701:雾霾蓝;"), std::string::npos);
  EXPECT_NE(package.Field(0, "skuProps").find("149:320::1627207:4266701;20509:28315;"), std::string::npos);
  EXPECT_EQ(package.Field(0, "inputValues"), "BREEZE/微风;型号;FS-2026;");
}

TEST_F(TodaysPagesTest, AnOfferPageFetchesTheDescriptionItsDataNames) {
  const json expect = json::parse(Fixture("offer_1688_rendered.expect.json"));
  const std::string address = "http://detail.1688.com/offer/" + expect["itemId"].get<std::string>() + ".html";
  site.Serve(address, testing::Answer(200, OverHttp(Fixture("offer_1688_rendered.html"))));
  site.Serve(OverHttp(expect["description"]["document"].get<std::string>()),
             testing::Answer(200, OverHttp(Fixture("offer_1688_description.js"))));
  const ItemPictures pictures = ServeItemPictures(site, expect);

  const testing::CliRun run = Download({"--no-other", address});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  CheckItem(JobPath(), expect, pictures);
}

// Saved by the browser (the Tmall page, "Save page, complete") or the item
// data call's answer saved as a file: the same item, the folder named by
// its id.
TEST_F(TodaysPagesTest, SavedPagesAndSavedAnswersGiveTheSameItem) {
  for (const std::string name : {"tmall_rendered", "pcdetail_api"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(save);
    std::filesystem::create_directory(save);
    const json expect = json::parse(Fixture(name + ".expect.json"));
    const std::string file = dir.Path() + "/" + name + (name == "pcdetail_api" ? ".json" : ".html");
    testing::WriteFileBytes(file, OverHttp(Fixture(name + (name == "pcdetail_api" ? ".json" : ".html"))));
    const ItemPictures pictures = ServeItemPictures(site, expect);

    const testing::CliRun run = Download({"--no-other", "--no-detail", file});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string item = ItemFolderOf(JobPath());
    EXPECT_TRUE(std::filesystem::path(item).filename().string().starts_with(
        expect["itemId"].get<std::string>() + "_岚川淘图"))
        << item;
    EXPECT_EQ(FilesIn(item + "/主图及属性图"), Numbered(pictures.main));
  }
}

// Data cut off inside its script: the page is read as an older one, and the
// log says so; nothing crashes or hangs.
TEST_F(TodaysPagesTest, DataCutShortIsSaidAndThePageReadAsAnOlderOne) {
  std::string page = OverHttp(Fixture("taobao_server.html"));
  const std::size_t item = page.find("\"skuBase\"", page.find("__ICE_APP_CONTEXT__"));
  page.erase(item, page.find("</script>", item) - item);
  const std::string address = "http://item.taobao.com/item.htm?id=1029384756102";
  site.Serve(address, testing::Answer(200, page));

  const testing::CliRun run = Download({"--no-main", "--no-other", address});
  EXPECT_FALSE(run.timedOut);
  EXPECT_NE(run.out.find("宝贝数据残缺，按网页标记读取：" + address), std::string::npos) << run.out;
  EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode;
}

}  // namespace
}  // namespace taotu
