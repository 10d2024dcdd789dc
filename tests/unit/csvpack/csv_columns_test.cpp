// The CSV row's columns built bare from the sites' fixture pages: plain
// values in, the row read back column by column, and the pictures the row
// asked the item worker to store.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "csvpack/csv_file.h"
#include "csvpack/csv_item.h"
#include "item/item_naming.h"
#include "item/page_addresses.h"
#include "platform/codepage.h"
#include "platform/md5.h"
#include "support/csv_reader.h"
#include "support/temp_dir.h"

namespace taotu {
namespace {

class FixedClock final : public platform::Clock {
 public:
  platform::LocalDateTime Now() const override { return {2014, 11, 10, 9, 5, 3}; }
};

// Answers the row's one fetch from a table and writes down what it was asked.
class FakeStore final : public csvpack::PictureStore {
 public:
  std::map<std::string, std::string> pages;                   // address -> GBK text
  std::vector<std::string> statuses;                          // GBK
  std::vector<std::pair<std::string, std::string>> pictures;  // address, path
  void Announce(const std::string& status) override { statuses.push_back(status); }
  void Store(const std::string& address, const std::string& path) override {
    pictures.emplace_back(address, path);
  }
  bool Present(const std::string& path) override {
    return std::any_of(pictures.begin(), pictures.end(),
                       [&](const auto& stored) { return stored.second == path; });
  }
  std::string FetchText(const std::string& address) override {
    const auto page = pages.find(address);
    return page == pages.end() ? std::string() : page->second;
  }
};

std::string Md5(const std::string& name, bool upper = false) {
  std::string digest = platform::Md5Hex(name);
  if (upper) {
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return digest;
}

std::string PageBytes(const std::string& fixture) {
  return testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/pages/" + fixture);
}

// The row the steps build of a page as fetched (GBK), read back from its
// package file. `description` is UTF-8; "" for none.
testing::CsvPackage RowOf(const std::string& fetched, const std::string& address, const std::string& itemId,
                          FakeStore& store, const std::string& description) {
  const FixedClock clock;
  const std::string page = item::PageTextOf(fetched);
  const csvpack::ItemFacts facts{
      page, item::CleanTitle(item::RawTitleOf(page).value_or("")), address, itemId, "P\\", clock};
  csvpack::CsvItem row(facts, store);
  csvpack::AppendBasicFields(row);
  const std::string gbkDescription = platform::Utf8ToGbk(description);
  row.CsvRow += csvpack::DescriptionField(description.empty() ? nullptr : &gbkDescription);
  csvpack::PropertyListStep(row);
  csvpack::MainPictureStep(row);
  csvpack::SkuStep(row);
  csvpack::AppendTailFields(row);
  return testing::ReadCsvPackage(platform::GbkToUtf8(csvpack::BuildCsvFile(row.CsvRow)));
}

struct Case {
  const char* page;
  bool inGbk;  // the fixture's own bytes, as a site sent them; else UTF-8 to convert
  std::string address;
  std::string itemId;
  std::map<std::string, std::string> fetched;  // UTF-8
  std::string description;                     // UTF-8; "" for none
  std::map<std::string, std::string> columns;  // UTF-8
  std::vector<std::string> stored;             // the pictures' addresses, in order
};

TEST(CsvColumns, RowOfEachSitesPageColumnByColumn) {
  const Case cases[] = {
      {"taobao_item.html",
       false,
       "http://item.taobao.com/item.htm?id=520001",
       "520001",
       {{"http://detail.taobao.com/deliver.htm?id=520001", R"({"sendCity":"浙江杭州","postage":"10.00"})"}},
       "<p>纯棉</p>",
       {{"title", "韩版T恤(蓝)女装 夏"},
        {"cid", "50000671"},
        {"seller_cids", "62345678"},
        {"location_state", "浙江"},
        {"location_city", "杭州"},
        {"price", "25.00"},
        {"list_time", "2014-11-10 9:5:3"},
        {"modified", "2014-11-10 9:5:3"},
        {"description", "<p>纯棉</p>"},
        {"cateProps", "1627207:28321;1627207:28320;"},
        {"propAlias", "1627207:28321:蓝色;1627207:28320:红色;"},
        {"skuProps", "38.00:12::1627207:28321;25.00:5::1627207:28320;"},
        {"picture", Md5("T1a.jpg") + ":1:0:|;" + Md5("T1b.png") + ":1:1:|;" + Md5("red.jpg", true) +
                        ":2:0:1627207:28320|;"},
        {"picture_status", "2;2;2;"},
        {"inputValues", "Apple;型号;A1586;"},
        {"outer_id", "A1586"},
        {"num_id", "520001"},
        {"user_name", "店主"},
        {"subtitle", "新款韩版包邮"}},
       {"http://img.alicdn.com/bao/uploaded/i3/red.jpg", "http://img.alicdn.com/bao/uploaded/i1/T1a.jpg",
        "http://img.alicdn.com/bao/uploaded/i2/T1b.png"}},
      {"tmall_item.html",
       false,
       "http://detail.tmall.com/item.htm?id=42000001",
       "42000001",
       {},
       "<div>详情</div>",
       {{"title", "Apple 苹果 iPhone 6"},
        {"cid", "1512"},
        {"seller_cids", "63000001"},
        {"location_state", "上海"},
        {"location_city", "上海"},
        {"price", "99.00"},
        {"description", "<div>详情</div>"},
        {"cateProps", "20509:28315;20509:28314;"},
        {"propAlias", "20509:28314:S;"},
        {"skuProps", ""},
        {"picture", Md5("TB1x.jpg") + ":1:0:|;" + Md5("TB2y.jpg") + ":1:1:|;" + Md5("TB3z.jpg") + ":1:2:|;"},
        {"picture_status", "1;1;1;"},
        {"inputValues", ";型号;X1;"},
        {"num_id", "42000001"},
        {"user_name", "苹果旗舰店"}},
       {"http://img.alicdn.com/imgextra/i1/TB1x.jpg", "http://img.alicdn.com/imgextra/i2/TB2y.jpg",
        "http://img.alicdn.com/imgextra/i3/TB3z.jpg"}},
      {"offer_1688.html",
       false,
       "http://detail.1688.com/offer/123.html",
       "",
       {},
       "",
       {{"title", "义乌小商品 收纳盒阿里巴巴"},
        {"cid", "0"},
        {"seller_cids", "0"},
        {"location_state", "浙江"},
        {"location_city", "义乌"},
        {"price", "12.50"},
        {"description", ""},
        {"cateProps", "1:0"},
        {"picture", Md5("11") + ":1:0:|;" + Md5("22") + ":1:1:|;"},
        {"picture_status", "1;1;"},
        {"inputValues", ""},
        {"outer_id", "M-12"},
        {"num_id", ""},
        {"user_name", "%E5%BA%97"}},
       {"http://cbu01.alicdn.com/img/ibank/2014/101/11.jpg",
        "http://cbu01.alicdn.com/img/ibank/2014/202/22.jpg"}},
      // An offer page that writes its price and its location in markup: the
      // price is the number inside, the location loses its tags and blanks
      // before it is cut.
      {"offer_1688_markup.html",
       true,
       "http://detail.1688.com/offer/124.html",
       "",
       {},
       "",
       {{"price", "14.80"}, {"location_state", "浙江"}, {"location_city", "金华"}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // Most fixtures are written in UTF-8; the sites send GBK.
    const std::string bytes = PageBytes(c.page);
    FakeStore store;
    for (const auto& [address, text] : c.fetched) store.pages[address] = platform::Utf8ToGbk(text);
    const testing::CsvPackage package =
        RowOf(c.inGbk ? bytes : platform::Utf8ToGbk(bytes), c.address, c.itemId, store, c.description);
    ASSERT_EQ(package.error, "");
    ASSERT_EQ(package.rows.size(), 1u);
    ASSERT_EQ(package.rows[0].size(), 58u);
    for (const auto& [column, value] : c.columns) EXPECT_EQ(package.Field(0, column), value) << column;
    std::vector<std::string> stored;
    for (const auto& [address, path] : store.pictures) {
      stored.push_back(address);
      EXPECT_TRUE(path.starts_with("P\\") && path.ends_with(".tbi")) << path;
    }
    EXPECT_EQ(stored, c.stored);
  }
}

// The price column of item pages of 2010 to 2022 whose layout's own place
// holds no number: the price the page holds elsewhere, the listed one before
// any promotion, the lowest of a range; 0 only where the page has none.
// The selling point is a line of text: its inline markup goes, and a page
// whose first "<p>" runs to its "</p>" across blocks (a footer) has none.
TEST(CsvColumns, SellingPointHoldsNoMarkup) {
  const struct {
    std::string page, subtitle;
  } cases[] = {
      {"<p class=\"tb-subtitle\">限时<b>包邮</b></p>", "限时包邮"},
      {"<p>正品 行货</p>", "正品行货"},
      {"<div class=\"tb-footer\"><p><div class=\"tb-footer-col\"><a href=\"#\">规则协议</a></div></p></div>",
       ""},
  };
  for (const auto& c : cases) {
    FakeStore store;
    const testing::CsvPackage row = RowOf(platform::Utf8ToGbk("<html><body>" + c.page + "</body></html>"),
                                          "http://item.taobao.com/item.htm?id=1", "1", store, "");
    ASSERT_EQ(row.rows.size(), 1u) << c.page;
    EXPECT_EQ(row.Field(0, "subtitle"), c.subtitle) << c.page;
  }
}

TEST(CsvColumns, PriceOfEachPageForm) {
  const struct {
    const char* page;  // GBK, as the site sent it
    std::string price;
  } cases[] = {
      // Layout B: J_StrPrice holds the number itself, no tb-rmb-num.
      {"price_taobao_2010.html", "59.00"},
      // Layout C: the range in J_StrPrice, not the 促销价 line after it.
      {"price_taobao_2012.html", "149.00"},
      // Layout A: the markup is filled by script; the variants' prices.
      {"price_taobao_sku_map.html", "298.00"},
      // Tmall: the price shown before promotions, not the item's 一口价.
      {"price_tmall_2016.html", "199.00"},
      // Tmall without variants: the 一口价.
      {"price_tmall_2013.html", "98.00"},
      // 1688: "price\">" marks the row's label; the reference price, not the
      // price of 100 pieces.
      {"price_1688_config.html", "8.50"},
      // Variant keys with ")" and &gt;; a discount price is not the price.
      {"price_1688_sku_map.html", "24.50"},
      {"price_1688_price_range.html", "23.00"},
      {"price_1688_meta.html", "3.80"},
      {"price_1688_price_length.html", "8.50"},
      {"price_none.html", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    FakeStore store;
    // Whatever site the page is of, its address plays no part in the price.
    const testing::CsvPackage package =
        RowOf(PageBytes(c.page), "http://item.taobao.com/item.htm?id=1", "1", store, "");
    ASSERT_EQ(package.error, "");
    ASSERT_EQ(package.rows.size(), 1u);
    EXPECT_EQ(package.Field(0, "price"), c.price);
  }
}

// Sanitizers slow this code about threefold.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto kSlowdown = 3;
#else
constexpr auto kSlowdown = 1;
#endif

TEST(CsvColumns, PriceOfAPageOfManyVariantsCostsInStepWithItsSize) {
  // A page of 1.7 MB whose 20,000 variants list their prices highest first:
  // its price takes about 4 ms on a machine of two cores, and a search that
  // walks the page from its start for each variant about a second. The
  // bound is ten times the first, for the fastest of three reads.
  std::string page = "<script>Hub.config.set('sku', {valItemInfo : {skuMap : {";
  for (int i = 0; i < 20000; ++i) {
    page += "\";1627207:" + std::to_string(i) + ";\":{\"price\":\"" + std::to_string(120000 - i) +
            ".00\",\"stock\":\"2\",\"skuId\":\"3150001\",\"oversold\":false}, ";
  }
  page += "}}});</script>";
  auto fastest = std::chrono::steady_clock::duration::max();
  for (int read = 0; read < 3; ++read) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(csvpack::PagePrice(page), "100001.00");
    fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
  }
  EXPECT_LT(fastest, std::chrono::milliseconds(40) * kSlowdown);
}

}  // namespace
}  // namespace taotu
