// Today's item pages read as the sites build them: each fixture page of
// tests/data/pages/today/ against the item its .expect.json says it shows,
// written there from the page as a person reads it.
#include "itemdata/read_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "csvpack/csv_fields.h"
#include "itemdata/page_description.h"
#include "itemdata/picture_addresses.h"
#include "platform/codepage.h"
#include "platform/http.h"

namespace taotu {
namespace {

using nlohmann::json;

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(TAOTU_TEST_DATA) + "/pages/today/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

json Expected(const std::string& name) { return json::parse(ReadFixture(name)); }

// The pages are UTF-8 as served; the program reads them in GBK.
std::string PageInGbk(const std::string& name) { return platform::Utf8ToGbk(ReadFixture(name)); }

std::string Gbk(const json& text) {
  return text.is_string() ? platform::Utf8ToGbk(text.get<std::string>()) : "";
}

// An address of the expectation as the program fetches it.
std::string Fetched(const json& written) { return itemdata::PictureAddress(Gbk(written)); }

std::vector<std::string> FetchedList(const json& list) {
  std::vector<std::string> addresses;
  for (const json& written : list) addresses.push_back(Fetched(written));
  return addresses;
}

struct PageCase {
  const char* page;
  const char* expect;
  itemdata::ItemForm form;
};

class TodaysPage : public testing::TestWithParam<PageCase> {};

TEST_P(TodaysPage, GivesTheItemItShows) {
  const PageCase& c = GetParam();
  const json expect = Expected(c.expect);
  // The same item from the page's bytes as served and as read in GBK.
  const itemdata::ItemReading fromUtf8 =
      itemdata::ReadItemData(ReadFixture(c.page), itemdata::PageCoding::Utf8);
  const itemdata::ItemReading reading = itemdata::ReadItemData(PageInGbk(c.page), itemdata::PageCoding::Gbk);
  ASSERT_TRUE(reading.item) << c.page;
  ASSERT_TRUE(fromUtf8.item) << c.page;
  EXPECT_FALSE(reading.malformed);
  const itemdata::ItemValue& item = *reading.item;
  EXPECT_EQ(fromUtf8.item->title, item.title);
  EXPECT_EQ(fromUtf8.item->gallery, item.gallery);
  EXPECT_EQ(fromUtf8.item->description.html, item.description.html);

  EXPECT_EQ(item.form, c.form);
  EXPECT_EQ(item.itemId, Gbk(expect["itemId"]));
  EXPECT_EQ(item.title, Gbk(expect["title"]));
  EXPECT_EQ(item.subtitle, Gbk(expect["subtitle"]));
  EXPECT_EQ(item.gallery, FetchedList(expect["gallery"]));
  std::vector<std::string> videos;
  for (const json& video : expect["videos"]) videos.push_back(Gbk(video));
  EXPECT_EQ(item.videos, videos);

  ASSERT_EQ(item.swatches.size(), expect["swatches"].size());
  for (std::size_t i = 0; i < item.swatches.size(); ++i) {
    const json& swatch = expect["swatches"][i];
    if (swatch["property"].is_string()) {
      EXPECT_EQ(item.swatches[i].property, Gbk(swatch["property"])) << i;
    }
    EXPECT_EQ(item.swatches[i].propertyName, Gbk(swatch["propertyName"])) << i;
    EXPECT_EQ(item.swatches[i].name, Gbk(swatch["name"])) << i;
    EXPECT_EQ(item.swatches[i].picture, Fetched(swatch["picture"])) << i;
  }

  const json& description = expect["description"];
  EXPECT_EQ(item.description.document, Gbk(description["document"]));
  if (description["document"].is_null()) {
    EXPECT_EQ(item.description.pictures, FetchedList(description["pictures"]));
    for (const std::string& picture : item.description.pictures) {
      EXPECT_NE(item.description.html.find("<img src=\"" + picture + "\">"), std::string::npos) << picture;
    }
  }

  EXPECT_EQ(csvpack::LowestPrice(item.price, "0"), Gbk(expect["price"]));
  std::vector<std::pair<std::string, std::string>> properties;
  for (const json& property : expect["properties"])
    properties.emplace_back(Gbk(property[0]), Gbk(property[1]));
  EXPECT_EQ(item.properties, properties);

  ASSERT_EQ(item.skus.size(), expect["skus"].size());
  for (std::size_t i = 0; i < item.skus.size(); ++i) {
    const json& sku = expect["skus"][i];
    EXPECT_EQ(item.skus[i].key, Gbk(sku["key"])) << i;
    EXPECT_EQ(item.skus[i].price, Gbk(sku["price"])) << i;
    EXPECT_EQ(item.skus[i].stock, Gbk(sku["stock"])) << i;
  }

  EXPECT_EQ(item.sellerNick, Gbk(expect["seller"]["nick"]));
  EXPECT_EQ(item.shopName, Gbk(expect["seller"]["shopName"]));
  EXPECT_EQ(item.sellerId, Gbk(expect["seller"]["sellerId"]));

  // The page's furniture, a search thumbnail, a video's cover and the
  // description's pictures are not the item's main pictures (a thumbnail of
  // a gallery picture is not taken as such).
  const std::vector<std::string> pictures = itemdata::MainPicturesOf(item);
  for (const json& other : expect["notOnTheList"]) {
    const std::string address = platform::AddressAsFetched(Gbk(other));
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), address), 0) << other;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TodaysPage,
    testing::Values(
        PageCase{"taobao_rendered.html", "taobao_rendered.expect.json", itemdata::ItemForm::TaobaoData},
        PageCase{"taobao_server.html", "taobao_server.expect.json", itemdata::ItemForm::TaobaoData},
        PageCase{"tmall_rendered.html", "tmall_rendered.expect.json", itemdata::ItemForm::TaobaoData},
        PageCase{"pcdetail_api.json", "pcdetail_api.expect.json", itemdata::ItemForm::TaobaoData},
        PageCase{"offer_1688_rendered.html", "offer_1688_rendered.expect.json",
                 itemdata::ItemForm::OfferData},
        PageCase{"offer_1688_init_data.html", "offer_1688_init_data.expect.json",
                 itemdata::ItemForm::OfferData}),
    [](const testing::TestParamInfo<PageCase>& info) {
      std::string name = info.param.page;
      name = name.substr(0, name.find('.'));
      return name;
    });

// The offer's description document: the markup in its script's JSON string.
TEST(DescriptionDocument, GivesItsMarkupAndPictures) {
  const json expect = Expected("offer_1688_description.expect.json");
  const itemdata::ItemDescription description =
      itemdata::DescriptionOfMarkup(itemdata::DocumentMarkup(PageInGbk("offer_1688_description.js")));
  EXPECT_EQ(description.pictures, FetchedList(expect["description"]["pictures"]));
  for (const json& link : expect["links"]) {
    EXPECT_NE(description.html.find(Gbk(link)), std::string::npos) << link;
  }
  EXPECT_EQ(description.html.find("\\\""), std::string::npos) << "escapes read";
}

// A quote inside an address (in an attribute of the other quotes) cannot
// end the attribute the address is written into again: it is asked for as
// a browser asks for it.
TEST(DescriptionDocument, QuotesInAddressesAreEncoded) {
  const itemdata::ItemDescription description = itemdata::DescriptionOfMarkup(
      "<p><img src='\"a.jpg'><IMG data-src='//img.cn/b\"c\".jpg' src=\"x.gif\"></p>");
  EXPECT_EQ(description.pictures, (std::vector<std::string>{"%22a.jpg", "http://img.cn/b%22c%22.jpg"}));
  EXPECT_EQ(description.html, "<p><img src=\"%22a.jpg\"><img src=\"http://img.cn/b%22c%22.jpg\"></p>");
}

// Data cut short or broken where it holds the item is no item, and says
// so; the page is then read as an older one. Cut short only after the item
// (in the page's texts for other languages), the item is whole and read.
// Pages of the older forms carry no data and are not broken.
TEST(ItemData, CutShortOrBrokenIsMalformed) {
  const std::string page = PageInGbk("taobao_server.html");
  const std::size_t data = page.find("__ICE_APP_CONTEXT__");
  ASSERT_NE(data, std::string::npos);
  const std::size_t res = page.find("\"res\":", data), item = page.find("\"skuBase\"", res);
  const std::size_t scriptEnd = page.find("</script>", data);
  ASSERT_LT(item, scriptEnd);
  const std::size_t context = page.find("\"loaderData\":", data);
  const std::size_t texts = page.find("\"i18nTexts\"", item);
  ASSERT_LT(texts, scriptEnd);
  const struct {
    std::size_t at;
    bool whole;
  } cuts[] = {{context + 20, false}, {res + 10, false}, {item + 30, false}, {texts + 500, true}};
  for (const auto& cut : cuts) {
    const std::string cutShort = page.substr(0, cut.at) + page.substr(scriptEnd);
    const itemdata::ItemReading reading = itemdata::ReadItemData(cutShort, itemdata::PageCoding::Gbk);
    EXPECT_EQ(reading.item.has_value(), cut.whole) << cut.at;
    EXPECT_EQ(reading.malformed, !cut.whole) << cut.at;
  }
  std::string broken = page;
  broken.insert(item, "]],");
  const itemdata::ItemReading reading = itemdata::ReadItemData(broken, itemdata::PageCoding::Gbk);
  EXPECT_FALSE(reading.item);
  EXPECT_TRUE(reading.malformed);

  for (const char* older : {"taobao_item.html", "tmall_item.html", "offer_1688.html"}) {
    std::ifstream in(std::string(TAOTU_TEST_DATA) + "/pages/" + older, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const itemdata::ItemReading reading = itemdata::ReadItemData(bytes.str(), itemdata::PageCoding::Gbk);
    EXPECT_FALSE(reading.item) << older;
    EXPECT_FALSE(reading.malformed) << older;
  }
  // A script that only shares a variable's name holds no item data.
  for (const char* other :
       {"<script>window.context = {\"path\":\"/offer\", \"load\": f()};</script>",
        "<script>var __INIT_DATA = {};</script>", "<script>window.context = init;</script>"}) {
    const itemdata::ItemReading reading = itemdata::ReadItemData(other, itemdata::PageCoding::Gbk);
    EXPECT_FALSE(reading.item) << other;
    EXPECT_FALSE(reading.malformed) << other;
  }
}

// Data nested past any real page's depth is refused before it is parsed,
// whose reading and freeing both recurse.
TEST(ItemData, DeepNestingIsRefusedNotRecursedInto) {
  const std::string deep = "<script>window.__ICE_APP_CONTEXT__={\"loaderData\":" + std::string(200000, '[') +
                           std::string(200000, ']') + "}</script>";
  const itemdata::ItemReading reading = itemdata::ReadItemData(deep, itemdata::PageCoding::Utf8);
  EXPECT_FALSE(reading.item);
  EXPECT_TRUE(reading.malformed);
}

}  // namespace
}  // namespace taotu
