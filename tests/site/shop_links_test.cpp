// The shop link collector against the local test site: the three walkers and
// the window's own steps through a window that keeps what they write, then
// taotu-cli shop as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include "cli_test_fixture.h"
#include "platform/codepage.h"
#include "platform/http.h"
#include "shop_walk_fixture.h"
#include "shoplinks/shop_link_collector.h"
#include "shoplinks/shop_link_session.h"
#include "shoplinks/shop_walkers.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"
#include "support/test_site.h"
#include "text/gbk_text.h"

namespace taotu {
namespace {

using shoplinks::WalkResult;
using testing::Answer;
using testing::ShopCliTest;
using testing::ShopWalkTest;
using testing::ShopWindow;
using Dialog = testing::ShopDialog;
using testing::TestSite;
using End = WalkResult::End;
using Ids = std::vector<std::string>;

std::string G(std::string_view utf8) { return platform::Utf8ToGbk(utf8); }

// A listing page site by site: its fixture, where the page count stands and
// how an item shows; and the link that the collector is to list for an id.
struct Site {
  const char* name;
  const char* domain;
  const char* fixture;
  std::string firstPath, pagePath;
  std::string (*countText)(int pages);  // what the site shows for a shop of that many pages
  std::string (*pager)(const std::string& countText);
  std::string (*item)(const std::string& id);
  std::string (*link)(const std::string& id);
  bool barHiddenAtEnd;

  std::string Shop(const std::string& name) const { return "http://" + name + "." + domain; }
  std::string FirstPage(const std::string& shop) const { return shop + firstPath; }
  std::string Page(const std::string& shop, int i) const { return shop + pagePath + std::to_string(i); }
};

const Site kTmall{
    "Tmall",
    "tmall.com",
    "tmall_search.html",
    "/search.htm?search=y",
    "/search.htm?search=y&pageNo=",
    [](int pages) { return "1/" + std::to_string(pages); },
    [](const std::string& count) { return "<b class=\"ui-page-s-len\">" + count + "</b>"; },
    [](const std::string& id) {
      const std::string href = "http://detail.tmall.com/item.htm?id=" + id + "&rn=5c1e&abbucket=3";
      return "<dl class=\"item\"><dt class=\"photo\"><a href=\"" + href +
             "\"><img src=\"http://img.alicdn.com/bao/" + id +
             ".jpg\"></a></dt>\n<dd class=\"detail\"><a href=\"" + href + "\">春装新款连衣裙</a></dd></dl>\n";
    },
    [](const std::string& id) { return "http://detail.tmall.com/item.htm?id=" + id; },
    true,
};

// With the link to the item's reviews, which carries "&on_comment=1".
const Site kTaobao{
    "Taobao",
    "taobao.com",
    "taobao_search.html",
    "/search.htm?search=y",
    "/search.htm?search=y&pageNo=",
    [](int pages) { return "1/" + std::to_string(pages); },
    [](const std::string& count) { return "<span class=\"page-info\">" + count + "</span>"; },
    [](const std::string& id) {
      const std::string href = "http://item.taobao.com/item.htm?id=" + id;
      return "<dl class=\"item\"><dd class=\"detail\"><a class=\"item-name\" href=\"" + href +
             "\">夏季雪纺衫</a></dd>\n<dd class=\"rates\"><a href=\"" + href +
             "&on_comment=1\">评价: 12</a></dd></dl>\n";
    },
    [](const std::string& id) { return "http://item.taobao.com/item.htm?id=" + id; },
    true,
};

const Site k1688{
    "1688",
    "1688.com",
    "1688_offerlist.html",
    "/page/offerlist.htm",
    "/page/offerlist.htm?pageNum=",
    [](int pages) { return std::to_string(pages); },
    [](const std::string& count) { return "<em class=\"page-count\">" + count + "</em>"; },
    [](const std::string& id) {
      return "<li><a href=\"http://detail.1688.com/offer/" + id +
             ".html\" title=\"男士夹克\">男士夹克 批发</a></li>\n";
    },
    [](const std::string& id) { return "http://detail.1688.com/offer/" + id + ".html"; },
    false,
};

const Site* const kSites[] = {&kTmall, &kTaobao, &k1688};

// The site's fixture with the page count shown as `countText` (no
// page-count marker at all without one) and the items of `ids`, in GBK.
std::string ListingPage(const Site& s, const std::optional<std::string>& countText, const Ids& ids) {
  std::string items;
  for (const std::string& id : ids) items += s.item(id);
  std::string page = testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/shops/" + s.fixture);
  page = text::ReplaceAll(page, "@PAGER@", countText ? s.pager(*countText) : "");
  return G(text::ReplaceAll(page, "@ITEMS@", items));
}

// A shop whose first page shows `countText` and lists the items of page 1,
// and whose listing page i lists pages[i - 1].
void ServeShop(TestSite& site, const Site& s, const std::string& shop,
               const std::optional<std::string>& countText, const std::vector<Ids>& pages) {
  site.Serve(s.FirstPage(shop), Answer(200, ListingPage(s, countText, pages.empty() ? Ids{} : pages[0])));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    site.Serve(s.Page(shop, static_cast<int>(i) + 1), Answer(200, ListingPage(s, countText, pages[i])));
  }
}

// Page i of n lists ids "<base>i1" and "<base>i2".
std::vector<Ids> NumberedPages(int n, const std::string& base) {
  std::vector<Ids> pages;
  for (int i = 1; i <= n; ++i)
    pages.push_back({base + std::to_string(i) + "1", base + std::to_string(i) + "2"});
  return pages;
}

// The list text of 编辑框2 for these links, in GBK.
std::string ListText(const Site& s, const Ids& ids) {
  std::string list;
  for (const std::string& id : ids) list += s.link(id) + "\r\n";
  return G(list);
}

Ids Flatten(const std::vector<Ids>& pages) {
  Ids all;
  for (const Ids& page : pages) all.insert(all.end(), page.begin(), page.end());
  return all;
}

TEST_F(ShopWalkTest, SevenPageShopIsListedOnceInPageOrder) {
  for (const Site* s : kSites) {
    SCOPED_TRACE(s->name);
    const std::string shop = s->Shop("seven");
    std::vector<Ids> pages = NumberedPages(7, "5200");
    pages[3].push_back(pages[0][0]);  // an item seen again on a later page
    ServeShop(site, *s, shop, s->countText(7), pages);
    site.Serve(s->Page(shop, 8), Answer(200, ListingPage(*s, s->countText(7), {"52009"})));

    Dialog dialog;
    const auto result = Fetch(dialog, "seven." + std::string(s->domain) + "/index.htm?spm=a1z10.1");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, End::Walked);
    EXPECT_EQ(result->pagesFetched, 7);
    EXPECT_EQ(result->linksAdded, 14);

    const ShopWindow& w = dialog.window;
    EXPECT_EQ(w.address, shop);
    EXPECT_EQ(w.list, ListText(*s, Flatten(NumberedPages(7, "5200"))));
    EXPECT_EQ(w.caption, G("共获得 14 个宝贝链接！"));
    EXPECT_EQ(dialog.session.LinkCount(), 14);
    EXPECT_EQ(w.progress, (std::vector<int>{5, 10, 22, 34, 46, 58, 70, 82, 94, 100}));
    EXPECT_EQ(w.barVisible, !s->barHiddenAtEnd);
    EXPECT_EQ(w.fetchButton, (std::vector<bool>{false, true}));
    EXPECT_TRUE(w.messages.empty());
    EXPECT_TRUE(w.notes.empty());

    EXPECT_EQ(site.RequestCount(s->FirstPage(shop)), 1);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(site.RequestCount(s->Page(shop, i)), 1) << i;
    EXPECT_EQ(site.RequestCount(s->Page(shop, 8)), 0);
  }
}

TEST_F(ShopWalkTest, PageCountIsReadAfterTheMarker) {
  const struct {
    const Site* site;
    std::string countText;
    int pages;
  } cases[] = {
      {&kTmall, "1/3", 3},  {&kTmall, "2/4/9", 4}, {&kTmall, "1/ 2 ", 2}, {&kTmall, "1/2.9", 2},
      {&kTmall, "1/共", 0}, {&kTmall, "1//3", 0},  {&kTmall, "3", 0},     {&kTmall, "1/", 0},
      {&kTaobao, "1/3", 3}, {&kTaobao, "3/1", 1},  {&k1688, "3", 3},      {&k1688, " 2", 2},
      {&k1688, "1/3", 1},   {&k1688, "共3", 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.site->name) + " " + c.countText);
    const std::string shop = c.site->Shop("count" + std::to_string(++n));
    ServeShop(site, *c.site, shop, c.countText, NumberedPages(4, "610"));
    Dialog dialog;
    const auto result = Fetch(dialog, shop);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, c.pages > 0 ? End::Walked : End::Failed);
    for (int i = 1; i <= 5; ++i)
      EXPECT_EQ(site.RequestCount(c.site->Page(shop, i)), i <= c.pages ? 1 : 0) << i;
    EXPECT_EQ(dialog.session.LinkCount(), 2 * c.pages);
    EXPECT_EQ(dialog.window.progress.back(), 100);
    // A walk that lists nothing fails, and says so.
    std::vector<std::string> messages;
    if (c.pages == 0) {
      EXPECT_EQ(dialog.window.progress, (std::vector<int>{5, 10, 100}));
      messages.push_back(G("未获得任何宝贝链接：" + shop + "（读了 0 页列表，其中没有宝贝链接）"));
    }
    EXPECT_EQ(dialog.window.messages, messages);
    EXPECT_EQ(dialog.window.fetchButton.back(), true);
  }
}

TEST_F(ShopWalkTest, ShopOfMoreThanNinetyPagesStaysAtTenUntilTheEnd) {
  for (const Site* s : kSites) {
    SCOPED_TRACE(s->name);
    const std::string shop = s->Shop("big");
    ServeShop(site, *s, shop, s->countText(91), NumberedPages(91, "7"));
    Dialog dialog;
    const auto result = Fetch(dialog, shop);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pagesFetched, 91);
    EXPECT_EQ(dialog.window.Positions(), (std::vector<int>{5, 10, 100}));
    EXPECT_EQ(dialog.window.caption, G("共获得 182 个宝贝链接！"));
    EXPECT_EQ(site.RequestCount(s->Page(shop, 92)), 0);
  }
}

// A first page that shows no form the walkers know, or that does not come,
// ends the walk with words that say which; only a time-out is one.
TEST_F(ShopWalkTest, FirstPageOfNoKnownFormOrNotThereIsNamed) {
  enum class First { WithoutMarker, Missing, Hanging };
  const struct {
    const Site* site;
    First first;
  } cases[] = {{&kTmall, First::WithoutMarker},
               {&kTmall, First::Missing},
               {&kTaobao, First::WithoutMarker},
               {&kTaobao, First::Missing},
               {&kTaobao, First::Hanging}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.site->name) + " " + std::to_string(static_cast<int>(c.first)));
    const std::string shop = c.site->Shop("nocount" + std::to_string(++n));
    const std::string first = c.site->FirstPage(shop);
    if (c.first == First::WithoutMarker) ServeShop(site, *c.site, shop, std::nullopt, NumberedPages(2, "8"));
    if (c.first == First::Hanging) site.Serve(first, Answer(200, "", testing::Reply::Fault::Hang));
    Dialog dialog;
    const auto result = Fetch(dialog, shop);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, End::Failed);
    EXPECT_EQ(result->timedOut, c.first == First::Hanging);
    const ShopWindow& w = dialog.window;
    const std::vector<std::string> messages = {
        c.first == First::WithoutMarker ? G("未能识别店铺页面的格式：" + first)
        : c.first == First::Missing     ? G("店铺首页获取失败：" + first + " HTTP 404")
                                        : G("网络超时，请重试！")};
    EXPECT_EQ(w.messages, messages);
    EXPECT_EQ(w.progress, std::vector<int>{5});
    EXPECT_TRUE(w.barVisible);
    EXPECT_EQ(w.fetchButton, (std::vector<bool>{false, true}));
    EXPECT_EQ(w.list, "");
    EXPECT_EQ(w.caption, "");
    EXPECT_EQ(site.RequestCount(c.site->Page(shop, 1)), 0);
    const std::vector<std::string> notes =
        c.first == First::WithoutMarker ? std::vector<std::string>{}
        : c.first == First::Missing ? std::vector<std::string>{G("页面获取失败：" + first + " HTTP 404")}
                                    : std::vector<std::string>{G("页面获取失败：" + first + " 超时")};
    EXPECT_EQ(w.notes, notes);
  }
}

TEST_F(ShopWalkTest, Shop1688WithoutPageCountWalksItsFirstPage) {
  for (const bool served : {true, false}) {
    SCOPED_TRACE(served ? "without marker" : "first page not served");
    const std::string shop = k1688.Shop(served ? "nocount" : "gone");
    const std::vector<Ids> pages = NumberedPages(2, "9");
    ServeShop(site, k1688, shop, std::nullopt, pages);
    if (!served) site.Serve(k1688.FirstPage(shop), Answer(404, "<html>gone</html>"));
    Dialog dialog;
    const auto result = Fetch(dialog, shop);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, End::Walked);
    EXPECT_TRUE(dialog.window.messages.empty());
    EXPECT_EQ(dialog.window.progress, (std::vector<int>{5, 95, 100}));
    EXPECT_TRUE(dialog.window.barVisible);
    EXPECT_EQ(dialog.window.list, ListText(k1688, pages[0]));
    EXPECT_EQ(site.RequestCount(k1688.Page(shop, 2)), 0);
    EXPECT_EQ(dialog.window.notes.size(), served ? 0u : 1u);
  }
}

TEST_F(ShopWalkTest, IdsAreWholeIdsAndEmptyOnesAreSkipped) {
  for (const Site* s : kSites) {
    SCOPED_TRACE(s->name);
    const std::string shop = s->Shop("prefix");
    ServeShop(site, *s, shop, s->countText(2), {{"1234", "12", "", "123"}, {"12", "1234", "234", "12345"}});
    Dialog dialog;
    ASSERT_TRUE(Fetch(dialog, shop));
    EXPECT_EQ(dialog.window.list, ListText(*s, {"1234", "12", "123", "234", "12345"}));
    EXPECT_EQ(dialog.session.LinkCount(), 5);
  }
}

// A link that lacks its id end (no "&" after a Tmall id, no ".html" after a
// 1688 one) ends where its address ends: the list stays one link a line.
TEST_F(ShopWalkTest, IdEndsWithItsAddressWhenTheIdEndIsMissing) {
  const struct {
    const Site* site;
    std::string link;  // the id 7001 without its id end
  } cases[] = {
      {&kTmall, "<a href=\"http://detail.tmall.com/item.htm?id=7001\">\r\n<b>x</b></a>"},
      {&kTaobao, "<a href='http://item.taobao.com/item.htm?id=7001'>\r\n</a>"},
      {&k1688, "<a href=\"http://detail.1688.com/offer/7001\">\r\n</a>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.site->name);
    const std::string shop = c.site->Shop("noend");
    const std::string page = ListingPage(*c.site, c.site->countText(1), {"7002"}) + G(c.link);
    site.Serve(c.site->FirstPage(shop), Answer(200, page));
    site.Serve(c.site->Page(shop, 1), Answer(200, page));
    Dialog dialog;
    ASSERT_TRUE(Fetch(dialog, shop));
    EXPECT_EQ(dialog.window.list, ListText(*c.site, {"7002", "7001"}));
  }
}

TEST_F(ShopWalkTest, TwoWalksAddUpInOneList) {
  const std::string first = kTmall.Shop("first"), second = kTmall.Shop("second"), third = k1688.Shop("third");
  ServeShop(site, kTmall, first, "1/1", {{"101", "102"}});
  ServeShop(site, kTmall, second, "1/2", {{"102"}, {"201"}});
  ServeShop(site, k1688, third, "1", {{"301"}});
  Dialog dialog;
  ASSERT_TRUE(Fetch(dialog, first));
  EXPECT_EQ(dialog.window.caption, G("共获得 2 个宝贝链接！"));
  ASSERT_TRUE(Fetch(dialog, second));
  ASSERT_TRUE(Fetch(dialog, third));
  EXPECT_EQ(dialog.window.list, ListText(kTmall, {"101", "102", "201"}) + ListText(k1688, {"301"}));
  EXPECT_EQ(dialog.window.caption, G("共获得 4 个宝贝链接！"));
  EXPECT_EQ(dialog.session.LinkCount(), 4);
  EXPECT_EQ(dialog.window.fetchButton, (std::vector<bool>{false, true, false, true, false, true}));
}

TEST_F(ShopWalkTest, ClearEmptiesAddressAndListButKeepsTheCount) {
  const std::string shop = kTaobao.Shop("again");
  ServeShop(site, kTaobao, shop, "1/1", {{"101", "102"}});
  Dialog dialog;
  ASSERT_TRUE(Fetch(dialog, shop));
  shoplinks::ClearShopWindow(dialog.window);
  EXPECT_EQ(dialog.window.address, "");
  EXPECT_EQ(dialog.window.list, "");
  EXPECT_EQ(dialog.window.caption, G("共获得 2 个宝贝链接！"));
  EXPECT_EQ(dialog.session.LinkCount(), 2);
  // The cleared links count as new again, and the count goes on.
  ASSERT_TRUE(Fetch(dialog, shop));
  EXPECT_EQ(dialog.window.list, ListText(kTaobao, {"101", "102"}));
  EXPECT_EQ(dialog.window.caption, G("共获得 4 个宝贝链接！"));
}

TEST_F(ShopWalkTest, WalkIsBoundedByAnAbsurdPageCountAndByARepeatedPage) {
  // A site that answers page 3 with page 2.
  const std::string repeated = kTmall.Shop("repeated");
  ServeShop(site, kTmall, repeated, "1/5", {{"1"}, {"2"}, {"2"}, {"4"}});
  Dialog dialog;
  ASSERT_TRUE(Fetch(dialog, repeated));
  EXPECT_EQ(dialog.window.notes, std::vector<std::string>{G("第 3 页与上一页相同，不再往下获取")});
  EXPECT_EQ(dialog.window.list, ListText(kTmall, {"1", "2"}));
  EXPECT_EQ(dialog.window.progress, (std::vector<int>{5, 10, 28, 46, 100}));
  EXPECT_EQ(site.RequestCount(kTmall.Page(repeated, 4)), 0);
  EXPECT_FALSE(dialog.window.barVisible);

  for (const std::string count : {"99999999", "99999999999999999999999"}) {
    SCOPED_TRACE(count);
    const std::string shop = k1688.Shop("absurd" + std::to_string(count.size()));
    ServeShop(site, k1688, shop, count, {{"1"}, {"2"}, {"2"}});
    Dialog absurd;
    ASSERT_TRUE(Fetch(absurd, shop));
    const std::string shown = count.size() > 18 ? "9223372036854775807" : count;
    EXPECT_EQ(absurd.window.notes, (std::vector<std::string>{G("店铺页数为 " + shown + "，只获取前 10000 页"),
                                                             G("第 3 页与上一页相同，不再往下获取")}));
    EXPECT_EQ(absurd.window.Positions(), (std::vector<int>{5, 10, 100}));
    EXPECT_EQ(absurd.window.list, ListText(k1688, {"1", "2"}));
  }
}

TEST_F(ShopWalkTest, ListingPageThatFailsIsNotedAndSkipped) {
  const std::string shop = kTmall.Shop("flaky");
  ServeShop(site, kTmall, shop, "1/4", {{"1"}, {"2"}, {"3"}, {"4"}});
  site.Serve(kTmall.Page(shop, 2), Answer(404, "<html>gone</html>"));
  site.Serve(kTmall.Page(shop, 3), Answer(200, "", testing::Reply::Fault::Hang));
  Dialog dialog;
  const auto result = Fetch(dialog, shop);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->end, End::Walked);
  EXPECT_EQ(result->pagesFetched, 2);
  EXPECT_EQ(result->pagesFailed, 2);
  EXPECT_EQ(dialog.window.notes,
            (std::vector<std::string>{G("页面获取失败：" + kTmall.Page(shop, 2) + " HTTP 404"),
                                      G("页面获取失败：" + kTmall.Page(shop, 3) + " 超时")}));
  EXPECT_TRUE(dialog.window.messages.empty());
  EXPECT_EQ(dialog.window.list, ListText(kTmall, {"1", "4"}));
  EXPECT_EQ(dialog.window.progress, (std::vector<int>{5, 10, 32, 54, 76, 98, 100}));
  // The count line says the walk missed pages, and which pages they were.
  EXPECT_EQ(dialog.window.caption, G("共获得 2 个宝贝链接！（2 页获取失败）"));
  EXPECT_EQ(result->failedPages, (std::vector<std::string>{kTmall.Page(shop, 2), kTmall.Page(shop, 3)}));

  // Once the site answers again, the failed pages alone are fetched again.
  ServeShop(site, kTmall, shop, "1/4", {{"1"}, {"2"}, {"3"}, {"4"}});
  const std::size_t firstPageRequests = site.RequestCount(kTmall.Page(shop, 1));
  shoplinks::ShopWalk walk{dialog.window, dialog.session, *http};
  const WalkResult again = shoplinks::WalkPagesAgain(walk, shoplinks::ShopSite::Tmall, result->failedPages);
  EXPECT_EQ(again.pagesFetched, 2);
  EXPECT_TRUE(again.failedPages.empty());
  EXPECT_EQ(site.RequestCount(kTmall.Page(shop, 1)), firstPageRequests);
  EXPECT_EQ(dialog.window.list, ListText(kTmall, {"1", "4", "2", "3"}));
  EXPECT_EQ(dialog.window.caption, G("共获得 4 个宝贝链接！"));
  EXPECT_EQ(dialog.window.fetchButton.back(), true);
}

TEST_F(ShopWalkTest, FetchButtonRefusesOrNormalisesBeforeAnyWalk) {
  const std::string wrong =
      "请输入正确的店铺地址？！\r\n\r\n" + platform::GbkToUtf8(shoplinks::ExampleCaption());
  const struct {
    std::string typed;
    std::optional<std::string> message;  // none: accepted
    std::string address;
  } cases[] = {
      {"", "店铺地址不能不输入的！", ""},
      {"www.jd.com/shop", wrong, "http://www.jd.com/shop"},
      {"lanchuan.tmall.com/search.htm?q=裙", std::nullopt, "http://lanchuan.tmall.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ShopWindow window;
    window.address = G(c.typed);
    const bool started = shoplinks::PrepareWalk(window).has_value();
    EXPECT_EQ(started, !c.message);
    EXPECT_EQ(window.address, G(c.address));
    EXPECT_EQ(window.messages,
              c.message ? std::vector<std::string>{G(*c.message)} : std::vector<std::string>{});
    // A refused address enables 获取 again; a walk does it at its end.
    EXPECT_EQ(window.fetchButton, (c.message ? std::vector<bool>{false, true} : std::vector<bool>{false}));
  }
  EXPECT_TRUE(site.Requests().empty());
}

TEST_F(ShopWalkTest, ConfirmReplacesTheMainListOnlyWithLinks) {
  testing::FakeWindow main;
  main.addressList = "http://img.alicdn.com/old.jpg\r\n";
  Dialog dialog;
  EXPECT_FALSE(shoplinks::HandOverLinks(dialog.window, main));
  EXPECT_EQ(dialog.window.messages, std::vector<std::string>{G("您还未获取一个链接呢！")});
  EXPECT_EQ(main.addressList, "http://img.alicdn.com/old.jpg\r\n");

  const std::string shop = k1688.Shop("confirm");
  ServeShop(site, k1688, shop, "1", {{"31", "32"}});
  ASSERT_TRUE(Fetch(dialog, shop));
  EXPECT_TRUE(shoplinks::HandOverLinks(dialog.window, main));
  EXPECT_EQ(main.addressList, ListText(k1688, {"31", "32"}));
}

TEST_F(ShopWalkTest, StoppedWalkLeavesTheWindowAlone) {
  const std::string shop = kTmall.Shop("closed");
  ServeShop(site, kTmall, shop, "1/3", NumberedPages(3, "4"));
  Dialog dialog;
  int callsAtStop = -1;
  dialog.window.onProgress = [&](int position) {
    if (position != 40) return;  // after the first listing page
    dialog.session.RequestStop();
    callsAtStop = dialog.window.calls;
  };
  const auto result = Fetch(dialog, shop);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->end, End::Stopped);
  EXPECT_EQ(dialog.window.calls, callsAtStop);
  EXPECT_EQ(dialog.window.fetchButton, std::vector<bool>{false});
  EXPECT_EQ(dialog.window.list, ListText(kTmall, NumberedPages(1, "4")[0]));
  EXPECT_EQ(site.RequestCount(kTmall.Page(shop, 2)), 0);
}

std::vector<std::string> LinkLines(const Site& s, const Ids& ids) {
  std::vector<std::string> lines;
  for (const std::string& id : ids) lines.push_back(s.link(id));
  return lines;
}

// The lines of `all` that are in `wanted`, in their order.
std::vector<std::string> LinesAmong(const std::vector<std::string>& all,
                                    const std::vector<std::string>& wanted) {
  std::vector<std::string> found;
  for (const std::string& line : all) {
    if (std::find(wanted.begin(), wanted.end(), line) != wanted.end()) found.push_back(line);
  }
  return found;
}

TEST_F(ShopCliTest, LinksOfEveryShopOnStdoutCountsOnStderr) {
  ServeShop(site, kTmall, kTmall.Shop("a"), "1/2", {{"101"}, {"102"}});
  ServeShop(site, k1688, k1688.Shop("b"), "1", {{"301"}});
  ServeShop(site, kTaobao, kTaobao.Shop("c"), "1/1", {{"102", "201"}});
  const testing::CliRun run = Shop({"a.tmall.com/shop/view_shop.htm", "http://b.1688.com/", "c.taobao.com"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The Taobao 102 is the Tmall item already listed.
  EXPECT_EQ(run.out,
            "http://detail.tmall.com/item.htm?id=101\nhttp://detail.tmall.com/item.htm?id=102\n"
            "http://detail.1688.com/offer/301.html\nhttp://item.taobao.com/item.htm?id=201\n");
  const std::vector<std::string> counts = {"共获得 2 个宝贝链接！", "共获得 3 个宝贝链接！",
                                           "共获得 4 个宝贝链接！"};
  EXPECT_EQ(LinesAmong(run.ErrLines(), counts), counts) << run.err;
}

TEST_F(ShopCliTest, AddressesAsBrowsersShowThemWalkTheSameShop) {
  const std::string shop = kTmall.Shop("lanchuan");
  ServeShop(site, kTmall, shop, "1/2", {{"501", "502"}, {"503"}});
  const testing::CliRun plain = Shop({"http://lanchuan.tmall.com"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.OutLines(), LinkLines(kTmall, {"501", "502", "503"}));
  for (const char* address : {"https://lanchuan.tmall.com/search.htm?spm=a1z10.1&search=y",
                              " HTTPS://lanchuan.tmall.com/ ", "Http://lanchuan.tmall.com"}) {
    const testing::CliRun run = Shop({address});
    EXPECT_EQ(run.exitCode, 0) << address << run.err;
    EXPECT_EQ(run.out, plain.out) << address;
  }
  for (const auto& request : site.Requests()) EXPECT_TRUE(request.url.starts_with(shop + "/")) << request.url;
}

// Listing pages as the sites wrote them later: scheme-relative and https
// links, the id after other parameters, "&amp;" between them. Each item is
// listed once in the described link form.
TEST_F(ShopCliTest, LaterListingPagesNameTheirItemsWithoutTheScheme) {
  const struct {
    const Site* site;
    const char* fixture;
    Ids ids;
  } cases[] = {
      {&kTaobao, "taobao_search_2016.html", {"552345678901", "552345678902"}},
      {&kTmall, "tmall_search_2018.html", {"5201", "5202"}},
      {&k1688, "1688_offerlist_2019.html", {"5301", "5302"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string shop = c.site->Shop("later");
    const std::string page = testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/shops/" + c.fixture);
    site.Serve(c.site->FirstPage(shop), Answer(200, page));
    site.Serve(c.site->Page(shop, 1), Answer(200, page));
    const testing::CliRun run = Shop({shop});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.OutLines(), LinkLines(*c.site, c.ids));
  }
}

TEST_F(ShopCliTest, RefusedAddressFetchesNothing) {
  const std::string good = "http://a.tmall.com";
  ServeShop(site, kTmall, good, "1/1", {{"101"}});
  const struct {
    std::vector<std::string> addresses;
    std::string message;
  } cases[] = {
      {{""}, "店铺地址不能不输入的！"},
      {{"www.jd.com"}, "请输入正确的店铺地址？！"},
      {{good, "www.jd.com"}, "请输入正确的店铺地址？！"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    const testing::CliRun run = Shop(c.addresses);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // The message as the window shows it, line by line.
  std::vector<std::string> message = {"请输入正确的店铺地址？！", ""};
  for (const std::string& line : text::Split(shoplinks::ExampleCaption(), "\r\n")) {
    message.push_back(platform::GbkToUtf8(line));
  }
  EXPECT_EQ(Shop({"www.jd.com"}).ErrLines(), message);
  EXPECT_TRUE(site.Requests().empty());
}

// Each way a walk fails is said on stderr in its own words, and exits 1;
// "网络超时，请重试！" only for a time-out. The other shops are walked still.
TEST_F(ShopCliTest, ExitStatusAndWordsSayWhyAWalkFailed) {
  ServeShop(site, kTmall, kTmall.Shop("nocount"), std::nullopt, {{"101"}});
  ServeShop(site, k1688, k1688.Shop("nocount"), std::nullopt, {{"301"}});
  ServeShop(site, kTaobao, kTaobao.Shop("empty"), "1/0", {});
  site.Serve(kTmall.FirstPage(kTmall.Shop("slow")), Answer(200, "", testing::Reply::Fault::Hang));
  const struct {
    std::vector<std::string> addresses;
    int exitCode;
    std::vector<std::string> out;
    std::string reason;  // a line of stderr
  } cases[] = {
      {{"nocount.tmall.com", "nocount.1688.com"},
       1,
       LinkLines(k1688, {"301"}),
       "未能识别店铺页面的格式：http://nocount.tmall.com/search.htm?search=y"},
      {{"gone.taobao.com"}, 1, {}, "店铺首页获取失败：http://gone.taobao.com/search.htm?search=y HTTP 404"},
      {{"nocount.1688.com"}, 0, LinkLines(k1688, {"301"}), ""},
      {{"empty.taobao.com"},
       1,
       {},
       "未获得任何宝贝链接：http://empty.taobao.com（读了 0 页列表，其中没有宝贝链接）"},
      {{"slow.tmall.com", "nocount.1688.com"}, 1, LinkLines(k1688, {"301"}), "网络超时，请重试！"},
  };
  for (const auto& c : cases) {
    const testing::CliRun run = Shop(c.addresses);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.OutLines(), c.out);
    const auto err = run.ErrLines();
    EXPECT_EQ(std::count(err.begin(), err.end(), "网络超时，请重试！"),
              c.reason == "网络超时，请重试！" ? 1 : 0)
        << run.err;
    if (!c.reason.empty()) {
      EXPECT_EQ(std::count(err.begin(), err.end(), c.reason), 1) << run.err;
    }
  }
}

TEST_F(ShopCliTest, ShopPipedIntoDownloadIsOneJob) {
  const Ids ids = {"4101", "4102"};
  ServeShop(site, kTmall, kTmall.Shop("whole"), "1/2", {{ids[0]}, {ids[1]}});
  for (const std::string& id : ids) {
    ServeGbkPage(kTmall.link(id), "<html><head><title>春装连衣裙" + id +
                                      "-tmall.com天猫</title></head><body><ul id=\"J_UlThumb\"><li><img "
                                      "src=\"http://img.alicdn.com/bao/" +
                                      id + ".jpg_60x60q90.jpg\"></li></ul></body></html>");
    site.ServePicture("http://img.alicdn.com/bao/" + id + ".jpg", 64);
  }
  const testing::CliRun shop = Shop({"whole.tmall.com"});
  ASSERT_EQ(shop.exitCode, 0) << shop.err;

  testing::CliOptions options;
  options.stdinText = shop.out;
  const testing::CliRun download = Download({"--no-detail", "--no-other", "--list", "-"}, options);
  ASSERT_EQ(download.exitCode, 0) << download.out << download.err;
  EXPECT_TRUE(testing::IsJobFolderName(JobFolder(), 2)) << JobFolder();
  EXPECT_EQ(download.OutLines().back(), "（2/2）全部下载完毕！");
  for (const std::string& id : ids) {
    EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/" + id + "_岚川淘图/主图及属性图/1.jpg"),
              testing::PictureBytes("http://img.alicdn.com/bao/" + id + ".jpg", 64));
  }
}

}  // namespace
}  // namespace taotu
