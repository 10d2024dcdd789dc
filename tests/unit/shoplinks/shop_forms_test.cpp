// The form a shop's first page is of, which decides the walker, and what
// each form's answers give: ids, the pages after them, the escapes of a
// script string. Then the kept place of a walk, as written and read back.
#include "shoplinks/shop_forms.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codepage.h"
#include "platform/file_system.h"
#include "shoplinks/listing_answers.h"
#include "shoplinks/shop_walk_place.h"
#include "support/temp_dir.h"
#include "text/gbk_text.h"

namespace taotu {
namespace {

using shoplinks::ShopForm;
using shoplinks::ShopSite;

std::string G(std::string_view utf8) { return platform::Utf8ToGbk(utf8); }

std::string Fixture(const std::string& name) {
  return testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/shops/" + name);
}

// A listing page of old with its placeholders filled (UTF-8 in, GBK out).
std::string Filled(const std::string& name, const std::string& pager, const std::string& items) {
  return G(text::ReplaceAll(text::ReplaceAll(Fixture(name), "@PAGER@", pager), "@ITEMS@", items));
}

TEST(ShopFormTest, FirstPageDecidesTheWalker) {
  const std::string asyncAnswer =
      text::ReplaceAll(text::ReplaceAll(Fixture("tmall_async_answer.js"), "@PAGER@", "1/3"), "@ITEMS@", "");
  const std::string tmallSearch = Fixture("tmall_search_today.html");
  const std::string asyncAddress =
      "/i/asynSearch.htm?_ksTS=1706000000000_124&callback=jsonp125&mid=w-14440386318-0&wid=14440386318&path=/"
      "search.htm&search=y";
  const struct {
    const char* what;
    ShopSite site;
    std::string shop, page;
    ShopForm form;
    std::string searchAddress{}, shopId{}, sellerId{}, memberId{};
  } cases[] = {
      {"Tmall listing of old", ShopSite::Tmall, "http://a.tmall.com",
       Filled("tmall_search.html", "<b class=\"ui-page-s-len\">1/3</b>", ""), ShopForm::ListingPages},
      {"Taobao listing of old", ShopSite::Taobao, "http://a.taobao.com",
       Filled("taobao_search.html", "<span class=\"page-info\">1/3</span>", ""), ShopForm::ListingPages},
      {"1688 offer list of old", ShopSite::Alibaba1688, "http://a.1688.com",
       Filled("1688_offerlist.html", "<em class=\"page-count\">3</em>", ""), ShopForm::ListingPages},
      {"1688 offer list of 2019, links without its pager", ShopSite::Alibaba1688, "http://a.1688.com",
       Fixture("1688_offerlist_2019.html"), ShopForm::ListingPages},
      // Its g_config names the shop too: the search address comes first.
      {"Tmall search of today", ShopSite::Tmall, "http://lanchuan.tmall.com", tmallSearch,
       ShopForm::AsyncSearch, "http://lanchuan.tmall.com" + asyncAddress},
      {"Taobao search of today", ShopSite::Taobao, "http://lanchuan.taobao.com", tmallSearch,
       ShopForm::AsyncSearch, "http://lanchuan.taobao.com" + asyncAddress},
      {"the asynchronous answer where the search page was", ShopSite::Tmall, "http://b.tmall.com",
       asyncAnswer, ShopForm::AsyncSearch, "http://b.tmall.com/search.htm?search=y"},
      {"a search address that leads off the site", ShopSite::Tmall, "http://c.tmall.com",
       "<input id=\"J_ShopAsynSearchURL\" value=\"http://example.com/i/asynSearch.htm?search=y\">",
       ShopForm::Unknown},
      {"Taobao shop of 2024", ShopSite::Taobao, "http://lanchuan.taobao.com",
       Fixture("taobao_shop_today.html"), ShopForm::ItemList, "", "57299736", "2201234567"},
      {"the shop id in the host", ShopSite::Taobao, "http://shop57299736.taobao.com",
       "<script>var g_config={sellerId:2201234567,appId:2};</script>", ShopForm::ItemList, "", "57299736",
       "2201234567"},
      {"a seller without a shop id", ShopSite::Taobao, "http://d.taobao.com",
       "<script>var cfg={userSellerId:'1',sellerId:'2201234567'};</script>", ShopForm::Unknown},
      {"1688 winport", ShopSite::Alibaba1688, "http://lanchuan.1688.com", Fixture("1688_winport_today.html"),
       ShopForm::OfferModule, "", "", "", "b2b-2201234567a1b2c"},
      {"Tmall page of no known form", ShopSite::Tmall, "http://e.tmall.com", Fixture("shop_closed.html"),
       ShopForm::Unknown},
      {"1688 page of no known form", ShopSite::Alibaba1688, "http://e.1688.com", Fixture("shop_closed.html"),
       ShopForm::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string first = c.shop + shoplinks::WalkOf(c.site).firstPagePath;
    const shoplinks::FirstPageForm found = shoplinks::RecogniseShopPage(c.site, c.shop, first, c.page);
    EXPECT_EQ(found.form, c.form);
    if (c.form == ShopForm::Unknown) continue;
    EXPECT_EQ(found.searchAddress, c.searchAddress);
    EXPECT_EQ(found.shopId, c.shopId);
    EXPECT_EQ(found.sellerId, c.sellerId);
    EXPECT_EQ(found.memberId, c.memberId);
  }
}

TEST(ShopFormTest, ScriptValuesAreWholeNamesAndPlainValues) {
  const struct {
    std::string page, key, value;
  } cases[] = {
      {"shopId: '57299736',", "shopId", "57299736"},
      {"{\"shopId\":57299736}", "shopId", "57299736"},
      {"memberId = \"b2b-22_x\";", "memberId", "b2b-22_x"},
      {"{\\\"memberId\\\":\\\"b2b-1\\\"}", "memberId", "b2b-1"},
      {"myshopId:'1', shopId : \"2\"", "shopId", "2"},
      {"shopId:'', shopId:'3'", "shopId", "3"},
      // A value that is not an id ends where the id's bytes end.
      {"sellerId:\"22<script>\"", "sellerId", "22"},
      {"sellerId", "sellerId", ""},
      {"sellerIds:[1]", "sellerId", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(shoplinks::ScriptValue(c.page, c.key), c.value) << c.page;
}

TEST(ListingAnswerTest, ScriptStringEscapesAreReadOverGbkCharacters) {
  const struct {
    std::string answer, text;
  } cases[] = {
      {R"(<a href=\"\/\/detail.tmall.com\/item.htm?id=1\">)",
       R"(<a href="//detail.tmall.com/item.htm?id=1">)"},
      {R"(a\\b \'c\')", R"(a\b 'c')"},
      {R"(\n stays \u4e2d)", R"(\n stays \u4e2d)"},
      // 淺's second byte is a backslash: the slash after it is no escape.
      {G("淺/米白 淺\\\""), G("淺/米白 淺\"")},
      {"\\", "\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(shoplinks::UnescapedScriptText(c.answer), c.text) << c.answer;
}

TEST(ListingAnswerTest, SearchPagerSaysWhichPageOfHowMany) {
  using Place = std::optional<shoplinks::PagerPlace>;
  const struct {
    std::string text;
    Place place;
  } cases[] = {
      {"<b class=\"ui-page-s-len\">2/35</b>", shoplinks::PagerPlace{2, 35}},
      {"<b class=\"ui-page-s-len\">1/1</b>", shoplinks::PagerPlace{1, 1}},
      {"<b class=\"ui-page-s-len\">35</b>", std::nullopt},
      {"<b class=\"ui-page-s-len\">/3</b>", std::nullopt},
      {"<b class=\"other\">1/3</b>", std::nullopt},
  };
  for (const auto& c : cases) {
    const Place place = shoplinks::SearchPager(c.text);
    ASSERT_EQ(place.has_value(), c.place.has_value()) << c.text;
    if (place) {
      EXPECT_EQ(std::pair(place->page, place->pages), std::pair(c.place->page, c.place->pages)) << c.text;
    }
  }
}

TEST(ListingAnswerTest, CallDataGivesDigitIdsAndWhatFollows) {
  using nlohmann::json;
  const auto itemList = json::parse(R"({"data":[
      {"itemId":"652000000001","title":"a"},
      {"itemId":652000000002},
      {"itemUrl":"https://item.taobao.com/item.htm?spm=a&id=652000000003&ns=1"},
      {"itemId":"65\r\n2<a>"}, {"itemId":-5}, "not an item", {"title":"no id"}],
      "hasNext":true, "totalCnt":"95"})");
  const auto read = shoplinks::ReadItemListData(itemList);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ids, (std::vector<std::string>{"652000000001", "652000000002", "652000000003"}));
  EXPECT_EQ(read->hasNext, true);
  EXPECT_EQ(read->totalItems, 95);
  EXPECT_FALSE(shoplinks::ReadItemListData(json::parse(R"({"data":{"items":[]}})")));
  const auto last = shoplinks::ReadItemListData(json::parse(R"({"data":[],"hasNext":false})"));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->hasNext, false);
  EXPECT_EQ(last->totalItems, std::nullopt);

  const auto offers = shoplinks::ReadOfferModuleData(
      json::parse(R"({"content":{"offerList":[{"id":710000000001},{"id":"710000000002"},{"id":"x1"}],
                      "offerCount":61}})"));
  ASSERT_TRUE(offers);
  EXPECT_EQ(offers->ids, (std::vector<std::string>{"710000000001", "710000000002"}));
  EXPECT_EQ(offers->totalItems, 61);
  EXPECT_EQ(offers->hasNext, std::nullopt);
  EXPECT_FALSE(shoplinks::ReadOfferModuleData(json::parse(R"({"offerList":[]})")));
}

TEST(KeptWalkTest, ComesBackAsItWasWritten) {
  shoplinks::KeptWalk walk;
  walk.addresses = {"http://a.tmall.com", G("http://店.taobao.com")};
  walk.current = 1;
  walk.earlierLinks = {"http://detail.tmall.com/item.htm?id=1"};
  shoplinks::WalkPlace place;
  place.shopAddress = walk.addresses[1];
  place.site = ShopSite::Taobao;
  place.form.form = ShopForm::ItemList;
  place.form.shopId = "57299736";
  place.form.sellerId = "2201234567";
  place.pageCount = 4;
  place.nextPage = 3;
  place.failedPages = {"http://a/100%"};
  place.links = {"http://item.taobao.com/item.htm?id=7", G("http://item.taobao.com/item.htm?id=7\t半")};
  walk.place = place;

  const std::string written = shoplinks::KeptWalkText(walk);
  EXPECT_EQ(written.find_first_of("\t\r"), std::string::npos);
  const auto read = shoplinks::KeptWalkOfText(written);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->addresses, walk.addresses);
  EXPECT_EQ(read->current, 1u);
  EXPECT_EQ(read->earlierLinks, walk.earlierLinks);
  ASSERT_TRUE(read->place);
  EXPECT_EQ(read->place->shopAddress, place.shopAddress);
  EXPECT_EQ(read->place->site, ShopSite::Taobao);
  EXPECT_EQ(read->place->form.form, ShopForm::ItemList);
  EXPECT_EQ(read->place->form.shopId, "57299736");
  EXPECT_EQ(read->place->form.sellerId, "2201234567");
  EXPECT_EQ(read->place->pageCount, 4);
  EXPECT_EQ(read->place->nextPage, 3);
  EXPECT_EQ(read->place->failedPages, place.failedPages);
  EXPECT_EQ(read->place->links, place.links);

  for (const std::string& bad :
       std::vector<std::string>{"", "[]", "{\"addresses\":[],\"current\":0,\"earlierLinks\":[]}",
                                "{\"addresses\":[\"a\"],\"current\":0,\"earlierLinks\":[],\"walk\":{}}",
                                text::ReplaceAll(written, "\"nextPage\":3", "\"nextPage\":0")}) {
    EXPECT_FALSE(shoplinks::KeptWalkOfText(bad)) << bad;
  }
}

TEST(KeptWalkTest, KeeperHoldsOneRunPerListOfAddresses) {
  testing::TempDir dir;
  platform::PathCodec paths;
  platform::NativeFileSystem files(paths);
  const std::string folder = dir.Path() + "/cache/taotu/shops";
  shoplinks::WalkKeeper keeper(files, folder);
  shoplinks::KeptWalk one, two;
  one.addresses = {"http://a.tmall.com"};
  two.addresses = {"http://a.tmall.com", "http://b.1688.com"};
  two.current = 1;
  EXPECT_FALSE(keeper.Find(one.addresses));
  ASSERT_TRUE(keeper.Keep(one, true));
  ASSERT_TRUE(keeper.Keep(two, false));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(keeper.Has(one.addresses));
  ASSERT_TRUE(keeper.Find(two.addresses));
  EXPECT_EQ(keeper.Find(two.addresses)->current, 1u);
  EXPECT_EQ(keeper.Find(one.addresses)->current, 0u);
  keeper.Forget(one.addresses);
  EXPECT_FALSE(keeper.Has(one.addresses));
  EXPECT_TRUE(keeper.Has(two.addresses));
}

}  // namespace
}  // namespace taotu
