// Shops of today's forms against the local test site: the asynchronous
// search's JSONP answers, Taobao's signed item-list call and 1688's offer
// module call, each over several pages; what a robot check, a login wall or
// a missing sign-in does to a walk; a walk stopped and taken up again; and
// taotu-cli shop --resume.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>

#include "platform/codepage.h"
#include "platform/cookie_jar.h"
#include "shop_walk_fixture.h"
#include "shoplinks/shop_forms.h"
#include "support/mtop_gateway.h"
#include "support/temp_dir.h"
#include "support/todays_shop_pages.h"
#include "text/gbk_text.h"

namespace taotu {
namespace {

using shoplinks::ShopForm;
using shoplinks::WalkPlace;
using shoplinks::WalkResult;
using testing::Answer;
using testing::AsyncShop;
using testing::MtopGateway;
using testing::ShopCliTest;
using testing::ShopDialog;
using testing::ShopWalkTest;
using End = WalkResult::End;
using Ids = std::vector<std::string>;
using json = nlohmann::json;

std::string G(std::string_view utf8) { return platform::Utf8ToGbk(utf8); }

std::string Fixture(const std::string& name) {
  return testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/shops/" + name);
}

Ids Flatten(const std::vector<Ids>& pages) {
  Ids all;
  for (const Ids& page : pages) all.insert(all.end(), page.begin(), page.end());
  return all;
}

// The list text of 编辑框2 for these links.
std::string ListText(const Ids& links) {
  std::string list;
  for (const std::string& link : links) list += link + "\r\n";
  return list;
}

Ids Links(const std::string& base, const Ids& ids, const std::string& tail = "") {
  Ids links;
  for (const std::string& id : ids) links.push_back(base + id + tail);
  return links;
}

const std::string kTaobaoLink = "http://item.taobao.com/item.htm?id=";
const std::string kTmallLink = "http://detail.tmall.com/item.htm?id=";
const std::string kOfferLink = "http://detail.1688.com/offer/";

// ---- The signed calls ------------------------------------------------------

const std::string kItemListGateway = "http://h5api.m.taobao.com/h5/mtop.taobao.shop.simple.item.fetch/1.0/";
const std::string kOfferGateway =
    "http://h5api.m.1688.com/h5/mtop.alibaba.alisite.cbu.server.moduleasyncservice/1.0/";
const std::string kSession = "s3ss10n-v4lue";  // a cookie value that must show nowhere
const std::string kToken = "7f3e9b1c2d4a";

std::vector<platform::Cookie> SignInOf(const std::string& domain, const std::string& token) {
  std::vector<platform::Cookie> cookies = {{domain, true, "/", false, true, 0, "cookie2", kSession}};
  if (!token.empty())
    cookies.push_back({domain, true, "/", false, false, 0, "_m_h5_tk", token + "_1900000000000"});
  return cookies;
}

// The page a call asks for, from its data.
int PageOfCall(const testing::MtopCall& call) {
  const json data = json::parse(call.data, nullptr, false);
  if (data.contains("page")) return data["page"].get<int>();
  const json params = json::parse(data.value("params", std::string("{}")), nullptr, false);
  return params["appdata"]["pageNum"].get<int>();
}

// Per page: how many calls asked for it and were answered with success.
std::map<int, int> AnsweredPages(const MtopGateway& gateway) {
  std::map<int, int> pages;
  for (const testing::MtopCall& call : gateway.Calls()) {
    if (call.ret.starts_with("SUCCESS")) ++pages[PageOfCall(call)];
  }
  return pages;
}

std::map<int, int> EachOnce(int pages) {
  std::map<int, int> once;
  for (int i = 1; i <= pages; ++i) once[i] = 1;
  return once;
}

// A Taobao shop of 2024: the shop page names shopId and sellerId; the item
// list is the signed call's, page by page. `refuse` may refuse a page.
struct ItemListShop {
  std::string shop = "http://lanchuan.taobao.com";
  std::vector<Ids> pages;
  std::function<std::vector<std::string>(int page)> refuse = [](int) { return std::vector<std::string>{}; };

  void Serve(testing::TestSite& site, MtopGateway& gateway) const {
    site.Serve(shop + "/search.htm?search=y", testing::Answer(200, Fixture("taobao_shop_today.html")));
    gateway.answer = [this](const json& data) {
      MtopGateway::Answer answer;
      const int page = data.value("page", 0);
      answer.refusal = refuse(page);
      const bool known = data.value("shopId", "") == "57299736" &&
                         data.value("sellerId", "") == "2201234567" && data.value("pageSize", 0) == 30 &&
                         page >= 1;
      json items = json::array();
      if (known && page <= static_cast<int>(pages.size())) {
        for (const std::string& id : pages[page - 1]) {
          items.push_back(
              {{"itemId", id}, {"itemUrl", "//item.taobao.com/item.htm?id=" + id}, {"title", "夏季雪纺衫"}});
        }
      }
      answer.data = {{"data", items},
                     {"hasNext", known && page < static_cast<int>(pages.size())},
                     {"totalCnt", Flatten(pages).size()},
                     {"page", page}};
      return answer;
    };
  }
};

// A 1688 winport: the offer list page names the shop's memberId; the
// offers are the module call's, `count` a page, to offerCount.
struct WinportShop {
  std::string shop = "http://lanchuan.1688.com";
  bool oldListGone = false;  // /page/offerlist.htm is no more
  int offers = 61;           // three pages of 30
  std::function<std::vector<std::string>(int page)> refuse = [](int) { return std::vector<std::string>{}; };

  Ids PageIds(int page) const {
    Ids ids;
    for (int k = (page - 1) * 30 + 1; k <= std::min(offers, page * 30); ++k)
      ids.push_back(std::to_string(710000000000 + k));
    return ids;
  }
  Ids AllIds() const {
    Ids ids;
    for (int page = 1; (page - 1) * 30 < offers; ++page) {
      const Ids more = PageIds(page);
      ids.insert(ids.end(), more.begin(), more.end());
    }
    return ids;
  }

  void Serve(testing::TestSite& site, MtopGateway& gateway) const {
    if (!oldListGone)
      site.Serve(shop + "/page/offerlist.htm", testing::Answer(200, Fixture("1688_winport_today.html")));
    site.Serve(shop + "/page/offerlist.html", testing::Answer(200, Fixture("1688_winport_today.html")));
    gateway.answer = [this](const json& data) {
      MtopGateway::Answer answer;
      const json params = json::parse(data.value("params", std::string("{}")), nullptr, false);
      const bool known = data.value("componentKey", "") == "Wp_pc_common_offerlist" &&
                         params.value("memberId", "") == "b2b-2201234567a1b2c" &&
                         params["appdata"]["count"] == 30;
      const int page = params["appdata"].value("pageNum", 0);
      answer.refusal = refuse(page);
      json offerList = json::array();
      if (known) {
        for (const std::string& id : PageIds(page))
          offerList.push_back({{"id", std::stoll(id)}, {"subject", "男士夹克"}});
      }
      answer.data = {{"content", {{"offerList", offerList}, {"offerCount", offers}}}};
      return answer;
    };
  }
};

const std::vector<std::string> kSlider = {"FAIL_SYS_USER_VALIDATE",
                                          "RGV587_ERROR::SM::哎哟喂,被挤爆啦,请稍后重试"};

bool ShowsNoSecret(const testing::ShopWindow& window) {
  for (const auto* said : {&window.messages, &window.notes}) {
    for (const std::string& line : *said) {
      if (line.find(kSession) != std::string::npos || line.find(kToken) != std::string::npos) return false;
    }
  }
  return true;
}

// ---- Walks -------------------------------------------------------------------

TEST_F(ShopWalkTest, AsyncSearchIsWalkedToTheLastPageItsAnswersName) {
  const std::vector<Ids> pages = {{"601", "602"}, {"603", "601"}, {"604"}};
  const AsyncShop shops[] = {
      {"http://lanchuan.tmall.com", "detail.tmall.com"},
      {"http://lanchuan.taobao.com", "item.taobao.com"},
      {"http://jsonp.tmall.com", "detail.tmall.com", true},
  };
  for (const AsyncShop& shop : shops) {
    SCOPED_TRACE(shop.SearchPage());
    shop.Serve(site, pages);
    ShopDialog dialog;
    const auto result = Fetch(dialog, shop.shop);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, End::Walked);
    EXPECT_EQ(dialog.window.list,
              ListText(Ids{shop.Link("601"), shop.Link("602"), shop.Link("603"), shop.Link("604")}));
    EXPECT_EQ(dialog.window.caption, G("共获得 4 个宝贝链接！"));
    EXPECT_EQ(dialog.window.Positions(), (std::vector<int>{5, 10, 40, 70, 100}));
    EXPECT_TRUE(dialog.window.messages.empty());
    EXPECT_EQ(site.RequestCount(shop.SearchPage()), 1);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(site.RequestCount(shop.Page(i)), i <= 3 ? 1 : 0) << i;
  }
}

// One request after another, each after a person's pause; a stop does not
// wait for the pause to end.
TEST_F(ShopWalkTest, PagesComeAtAPersonsPaceAndAStopCutsThePauseShort) {
  const AsyncShop shop{"http://paced.tmall.com", "detail.tmall.com"};
  shop.Serve(site, {{"1"}, {"2"}, {"3"}});
  pause = std::chrono::milliseconds(150);
  ShopDialog paced;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Fetch(paced, shop.shop));
  // The first page, then three listing pages: three pauses.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3 * pause);

  // Taken up at page 1 (a walk's first request waits for nothing), stopped
  // once that page is in: the pause before page 2 ends with the stop.
  pause = std::chrono::minutes(10);
  WalkPlace place;
  place.shopAddress = shop.shop;
  place.site = shoplinks::ShopSite::Tmall;
  place.form.form = ShopForm::AsyncSearch;
  place.form.searchAddress = text::ReplaceAll(shop.Page(1), "&pageNo=1", "");
  ShopDialog stopped;
  placeReached = [&stopped](const WalkPlace&) { stopped.session.RequestStop(); };
  const auto stopping = std::chrono::steady_clock::now();
  const WalkResult result = GoOn(stopped, place);
  EXPECT_EQ(result.end, End::Stopped);
  ASSERT_TRUE(result.place);
  EXPECT_EQ(result.place->nextPage, 2);
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(10));  // a guard: it takes ms
}

TEST_F(ShopWalkTest, ItemListCallIsSignedWithTheTokenOfTheSignIn) {
  MtopGateway gateway(".taobao.com");
  gateway.TakeToken(kToken);
  site.ServeWith(kItemListGateway, std::ref(gateway));
  ItemListShop shop;
  shop.pages = {{"652000000001", "652000000002"}, {"652000000003", "652000000001"}, {"652000000004"}};
  shop.Serve(site, gateway);
  SignIn(SignInOf(".taobao.com", kToken));

  ShopDialog dialog;
  const auto result = Fetch(dialog, "lanchuan.taobao.com");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->end, End::Walked)
      << platform::GbkToUtf8(dialog.window.messages.empty() ? "" : dialog.window.messages[0]);
  EXPECT_EQ(dialog.window.list,
            ListText(Links(kTaobaoLink, {"652000000001", "652000000002", "652000000003", "652000000004"})));
  // Every page was asked once and taken, signed; no call was refused.
  EXPECT_EQ(AnsweredPages(gateway), EachOnce(3));
  for (const testing::MtopCall& call : gateway.Calls()) {
    EXPECT_EQ(call.api, "mtop.taobao.shop.simple.item.fetch");
    EXPECT_EQ(call.appKey, "12574478");
    EXPECT_EQ(call.token, kToken);
    EXPECT_TRUE(call.ret.starts_with("SUCCESS")) << call.ret;
  }
  EXPECT_EQ(site.RequestCount("http://lanchuan.taobao.com/search.htm?search=y"), 1);
  EXPECT_TRUE(ShowsNoSecret(dialog.window));

  // The gateway refuses what is not signed with the caller's token.
  const std::string signedCall = gateway.Calls().back().sign;
  std::string forged = site.Requests().back().url;
  forged.replace(forged.find(signedCall), signedCall.size(), std::string(32, '0'));
  EXPECT_NE(http->Get(forged).body.find("FAIL_SYS_ILLEGAL_ACCESS"), std::string::npos);
}

TEST_F(ShopWalkTest, ATokenRefusedIsRenewedOnceAndOnlyOnce) {
  const struct {
    const char* what;
    std::string cookieToken;  // the token the sign-in brings; "": none
    bool renews;              // the refusal brings a fresh token
    End end;
  } cases[] = {
      {"expired token", "0ld70ken", true, End::Walked},
      {"no token yet", "", true, End::Walked},
      {"sign-in gone", "0ld70ken", false, End::Interrupted},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MtopGateway gateway(".taobao.com");
    gateway.TakeToken(kToken);
    gateway.renewsTokens = c.renews;
    const std::string prefix = "http://h5api.m.taobao.com/h5/";
    site.ServeWith(prefix, std::ref(gateway));
    ItemListShop shop;
    shop.shop = "http://renew" + std::to_string(++n) + ".taobao.com";
    shop.pages = {{"1"}, {"2"}};
    shop.Serve(site, gateway);
    SignIn(SignInOf(".taobao.com", c.cookieToken));

    ShopDialog dialog;
    const auto result = Fetch(dialog, shop.shop);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, c.end);
    const std::vector<testing::MtopCall> calls = gateway.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_TRUE(calls[0].ret.starts_with("FAIL_SYS_TOKEN")) << calls[0].ret;
    if (c.renews) {
      // Asked again at once with the fresh token, and that one kept.
      ASSERT_EQ(calls.size(), 3u);
      EXPECT_EQ(calls[1].token, kToken);
      EXPECT_EQ(AnsweredPages(gateway), EachOnce(2));
      EXPECT_EQ(dialog.window.list, ListText(Links(kTaobaoLink, {"1", "2"})));
    } else {
      EXPECT_EQ(calls.size(), 2u);
      ASSERT_EQ(dialog.window.messages.size(), 1u);
      EXPECT_TRUE(dialog.window.messages[0].starts_with(G("网站要求登录（需要登录或验证），在第 1 页停下了")))
          << platform::GbkToUtf8(dialog.window.messages[0]);
      EXPECT_NE(dialog.window.messages[0].find(G("请在浏览器中登录 taobao.com")), std::string::npos);
      ASSERT_TRUE(result->place);
      EXPECT_EQ(result->place->nextPage, 1);
    }
    EXPECT_TRUE(ShowsNoSecret(dialog.window));
  }
}

TEST_F(ShopWalkTest, OfferModuleOfAWinportIsCalledToItsOfferCount) {
  for (const bool oldListGone : {false, true}) {
    SCOPED_TRACE(oldListGone ? "offerlist.htm gone" : "offerlist.htm answers the winport");
    MtopGateway gateway(".1688.com");
    gateway.TakeToken(kToken);
    site.ServeWith(kOfferGateway, std::ref(gateway));
    WinportShop shop;
    shop.shop = oldListGone ? "http://gone.1688.com" : "http://lanchuan.1688.com";
    shop.oldListGone = oldListGone;
    shop.Serve(site, gateway);
    SignIn(SignInOf(".1688.com", kToken));

    ShopDialog dialog;
    const auto result = Fetch(dialog, shop.shop);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, End::Walked);
    EXPECT_EQ(dialog.window.list, ListText(Links(kOfferLink, shop.AllIds(), ".html")));
    EXPECT_EQ(dialog.session.LinkCount(), 61);
    EXPECT_EQ(AnsweredPages(gateway), EachOnce(3));
    EXPECT_EQ(dialog.window.Positions(), (std::vector<int>{5, 10, 40, 70, 100}));
    EXPECT_TRUE(dialog.window.barVisible);
  }
}

// Without a sign-in to the site the calls are not made: the walk says what
// to do and keeps its place, the form already known.
TEST_F(ShopWalkTest, SignedCallsWaitForTheUsersSignIn) {
  MtopGateway taobao(".taobao.com"), alibaba(".1688.com");
  site.ServeWith(kItemListGateway, std::ref(taobao));
  site.ServeWith(kOfferGateway, std::ref(alibaba));
  ItemListShop itemList;
  itemList.pages = {{"1"}};
  itemList.Serve(site, taobao);
  WinportShop winport;
  winport.Serve(site, alibaba);
  SignIn(SignInOf(".tmall.com", kToken));  // a sign-in, but not to these sites

  const struct {
    std::string shop, domain;
    ShopForm form;
  } cases[] = {{itemList.shop, "taobao.com", ShopForm::ItemList},
               {winport.shop, "1688.com", ShopForm::OfferModule}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shop);
    ShopDialog dialog;
    const auto result = Fetch(dialog, c.shop);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, End::Interrupted);
    ASSERT_TRUE(result->place);
    EXPECT_EQ(result->place->form.form, c.form);
    EXPECT_EQ(dialog.window.messages,
              std::vector<std::string>{
                  G("这家店铺的宝贝列表要登录后才能获取：" + c.shop + "\r\n请在浏览器中登录 " + c.domain +
                    "，选用这个浏览器的登录信息（命令行：--cookies-from-browser），再继续获取。")});
    EXPECT_EQ(dialog.window.fetchButton.back(), true);
  }
  EXPECT_TRUE(taobao.Calls().empty());
  EXPECT_TRUE(alibaba.Calls().empty());
}

// A robot check or a login wall half-way stops the walk where it is: what
// was collected stays, the words name what happened and what to do, and
// the walk goes on from that page once the user has done it.
TEST_F(ShopWalkTest, RobotCheckOrLoginWallHalfWayStopsAndGoesOnFromThere) {
  // A slider on the item-list call's second page.
  MtopGateway gateway(".taobao.com");
  gateway.TakeToken(kToken);
  site.ServeWith(kItemListGateway, std::ref(gateway));
  ItemListShop itemList;
  itemList.pages = {{"11", "12"}, {"13"}, {"14"}};
  std::atomic<bool> slider = true;
  itemList.refuse = [&slider](int page) {
    return page == 2 && slider ? kSlider : std::vector<std::string>{};
  };
  itemList.Serve(site, gateway);
  SignIn(SignInOf(".taobao.com", kToken));
  ShopDialog dialog;
  auto result = Fetch(dialog, itemList.shop);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->end, End::Interrupted);
  EXPECT_EQ(dialog.window.list, ListText(Links(kTaobaoLink, {"11", "12"})));
  EXPECT_EQ(
      dialog.window.messages,
      std::vector<std::string>{G("网站要求安全验证（滑块），在第 2 页停下了，已获得的 2 个链接都留着。\r\n"
                                 "请在浏览器中打开这家店铺，完成验证，稍等几分钟，再继续获取。")});
  ASSERT_TRUE(result->place);
  slider = false;
  ShopDialog again;
  EXPECT_EQ(GoOn(again, *result->place).end, End::Walked);
  EXPECT_EQ(again.window.list, ListText(Links(kTaobaoLink, {"11", "12", "13", "14"})));
  EXPECT_EQ(AnsweredPages(gateway), EachOnce(3));

  // A listing page of old that sends the visitor to the login page.
  const std::string shop = "http://walled.tmall.com";
  const auto listing = [](int page, const Ids& ids) {
    std::string items;
    for (const std::string& id : ids) items += "<a href=\"" + kTmallLink + id + "&rn=1\">x</a>\n";
    return G(
        text::ReplaceAll(text::ReplaceAll(Fixture("tmall_search.html"), "@PAGER@",
                                          "<b class=\"ui-page-s-len\">" + std::to_string(page) + "/3</b>"),
                         "@ITEMS@", items));
  };
  site.Serve(shop + "/search.htm?search=y", Answer(200, listing(1, {"21"})));
  site.Serve(shop + "/search.htm?search=y&pageNo=1", Answer(200, listing(1, {"21"})));
  site.ServeInTurn(shop + "/search.htm?search=y&pageNo=2",
                   {testing::Redirect("http://login.taobao.com/member/login.jhtml?redirectURL=x"),
                    Answer(200, listing(2, {"22"}))});
  site.Serve("http://login.taobao.com/member/login.jhtml?redirectURL=x",
             Answer(200, "<html><title>登录</title></html>"));
  site.Serve(shop + "/search.htm?search=y&pageNo=3", Answer(200, listing(3, {"23"})));
  ShopDialog walled;
  result = Fetch(walled, shop);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->end, End::Interrupted);
  EXPECT_EQ(walled.window.list, ListText(Links(kTmallLink, {"21"})));
  ASSERT_EQ(walled.window.messages.size(), 1u);
  EXPECT_EQ(walled.window.messages[0],
            G("网站要求登录（需要登录或验证），在第 2 页停下了，已获得的 1 个链接都留着。\r\n"
              "请在浏览器中登录 taobao.com，选用这个浏览器的登录信息，再继续获取。"));
  ASSERT_TRUE(result->place);
  EXPECT_EQ(GoOn(walled, *result->place).end, End::Walked);
  EXPECT_EQ(walled.window.list, ListText(Links(kTmallLink, {"21", "22", "23"})));
  EXPECT_EQ(site.RequestCount(shop + "/search.htm?search=y&pageNo=1"), 1);
  EXPECT_EQ(site.RequestCount(shop + "/search.htm?search=y"), 1);
}

// A walk of each form stopped after page 2 and taken up again in a new
// window asks for no page it has, and lists what a walk without a stop lists.
TEST_F(ShopWalkTest, WalkStoppedAtAPageGoesOnWithoutAskingAgain) {
  SignIn([] {
    auto cookies = SignInOf(".taobao.com", kToken);
    auto more = SignInOf(".1688.com", kToken);
    cookies.insert(cookies.end(), more.begin(), more.end());
    return cookies;
  }());
  MtopGateway taobao(".taobao.com"), alibaba(".1688.com");
  taobao.TakeToken(kToken);
  alibaba.TakeToken(kToken);
  site.ServeWith(kItemListGateway, std::ref(taobao));
  site.ServeWith(kOfferGateway, std::ref(alibaba));

  const std::vector<Ids> pages = {{"31", "32"}, {"33"}, {"34", "31"}, {"35"}};
  const AsyncShop async{"http://stop.tmall.com", "detail.tmall.com"};
  async.Serve(site, pages);
  const std::string old = "http://old.tmall.com";
  const auto listing = [&pages](int page) {
    std::string items;
    for (const std::string& id : pages[page - 1]) items += "<a href=\"" + kTmallLink + id + "&rn=1\">x</a>\n";
    return G(text::ReplaceAll(
        text::ReplaceAll(Fixture("tmall_search.html"), "@PAGER@", "<b class=\"ui-page-s-len\">1/4</b>"),
        "@ITEMS@", items));
  };
  site.Serve(old + "/search.htm?search=y", Answer(200, listing(1)));
  for (int i = 1; i <= 4; ++i)
    site.Serve(old + "/search.htm?search=y&pageNo=" + std::to_string(i), Answer(200, listing(i)));
  ItemListShop itemList;
  itemList.pages = pages;
  itemList.Serve(site, taobao);
  WinportShop winport;
  winport.offers = 100;  // four pages
  winport.Serve(site, alibaba);

  const struct {
    std::string shop;
    Ids links;
    std::function<std::map<int, int>()> asked;  // per listing page
  } cases[] = {
      {old, Links(kTmallLink, Flatten({{"31", "32", "33", "34", "35"}})),
       [&] {
         std::map<int, int> asked;
         for (int i = 1; i <= 4; ++i)
           asked[i] = site.RequestCount(old + "/search.htm?search=y&pageNo=" + std::to_string(i));
         return asked;
       }},
      {async.shop, Links(kTmallLink, {"31", "32", "33", "34", "35"}),
       [&] {
         std::map<int, int> asked;
         for (int i = 1; i <= 4; ++i) asked[i] = site.RequestCount(async.Page(i));
         return asked;
       }},
      {itemList.shop, Links(kTaobaoLink, {"31", "32", "33", "34", "35"}),
       [&] { return AnsweredPages(taobao); }},
      {winport.shop, Links(kOfferLink, winport.AllIds(), ".html"), [&] { return AnsweredPages(alibaba); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shop);
    ShopDialog dialog;
    std::optional<WalkPlace> kept;
    placeReached = [&](const WalkPlace& place) {
      kept = place;
      if (place.nextPage == 3) dialog.session.RequestStop();
    };
    const auto stopped = Fetch(dialog, c.shop);
    placeReached = nullptr;
    ASSERT_TRUE(stopped);
    ASSERT_EQ(stopped->end, End::Stopped);
    ASSERT_TRUE(stopped->place);
    EXPECT_EQ(stopped->place->nextPage, 3);
    EXPECT_EQ(kept->links, stopped->place->links);

    ShopDialog later;  // a new window, or a new run of taotu-cli
    const WalkResult result = GoOn(later, *stopped->place);
    EXPECT_EQ(result.end, End::Walked);
    EXPECT_EQ(later.window.list, ListText(c.links));
    EXPECT_EQ(later.session.LinkCount(), static_cast<int>(c.links.size()));
    EXPECT_EQ(c.asked(), EachOnce(4));
    EXPECT_EQ(site.RequestCount(c.shop + "/search.htm?search=y") +
                  site.RequestCount(c.shop + "/page/offerlist.htm"),
              1);
  }
}

// ---- taotu-cli shop --------------------------------------------------------

// Stopped by SIGINT half-way, taotu-cli shop prints what it has, exits 130
// and says how to go on; --resume goes on from that page and prints the
// whole list, and the kept place goes when the walk ends.
TEST_F(ShopCliTest, StoppedWalkGoesOnWithResume) {
  const AsyncShop shop{"http://cli.tmall.com", "detail.tmall.com"};
  const std::vector<Ids> pages = {{"41"}, {"42"}, {"43"}, {"44"}, {"45"}};
  shop.Serve(site, pages);
  // Page 3 does not come before the walk is stopped (the stop may come
  // before it is asked for or while it is).
  testing::Reply held = Answer(200, shop.Answer(3, 5, pages[2]));
  held.delay = std::chrono::seconds(20);
  site.Serve(shop.Page(3), held);

  testing::CliOptions options;
  options.signalOnErr = [](const std::string& err) {
    return err.find("进度：46%") != std::string::npos ? SIGINT : 0;
  };
  const testing::CliRun stopped = Shop({"cli.tmall.com"}, options);
  EXPECT_EQ(stopped.exitCode, 130) << stopped.err;
  EXPECT_EQ(stopped.OutLines(), Links(kTmallLink, {"41", "42"}));
  const auto err = stopped.ErrLines();
  EXPECT_NE(
      std::find(err.begin(), err.end(), "从第 3 页继续获取：taotu-cli shop --resume http://cli.tmall.com"),
      err.end())
      << stopped.err;
  ASSERT_TRUE(std::filesystem::is_directory(KeptWalks()));
  for (const auto& kept : std::filesystem::directory_iterator(KeptWalks())) {
    const std::string bytes = testing::ReadFileBytes(kept.path());
    EXPECT_NE(bytes.find("\"nextPage\":3"), std::string::npos) << bytes;
  }

  site.Serve(shop.Page(3), Answer(200, shop.Answer(3, 5, pages[2])));
  const int page3Asked = site.RequestCount(shop.Page(3));
  const testing::CliRun resumed = Shop({"--resume", "https://cli.tmall.com/"});
  EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
  EXPECT_EQ(resumed.OutLines(), Links(kTmallLink, {"41", "42", "43", "44", "45"}));
  const auto counts = resumed.ErrLines();
  EXPECT_NE(std::find(counts.begin(), counts.end(), "共获得 5 个宝贝链接！"), counts.end()) << resumed.err;
  EXPECT_EQ(site.RequestCount(shop.SearchPage()), 1);
  for (int i : {1, 2, 4, 5}) EXPECT_EQ(site.RequestCount(shop.Page(i)), 1) << i;
  EXPECT_EQ(site.RequestCount(shop.Page(3)), page3Asked + 1);
  EXPECT_TRUE(std::filesystem::is_empty(KeptWalks()));
}

// A slider half-way through the second of two shops: the links so far are
// printed, the words say what to do, exit 1; --resume after the check goes
// on in the second shop, and prints the list a walk without the check gives.
TEST_F(ShopCliTest, RobotCheckKeepsTheRunForResume) {
  MtopGateway gateway(".taobao.com");
  gateway.TakeToken(kToken);
  site.ServeWith(kItemListGateway, std::ref(gateway));
  ItemListShop itemList;
  itemList.pages = {{"51"}, {"52"}, {"53"}};
  std::atomic<bool> slider = true;
  itemList.refuse = [&slider](int page) {
    return page == 2 && slider ? kSlider : std::vector<std::string>{};
  };
  itemList.Serve(site, gateway);
  const AsyncShop first{"http://first.tmall.com", "detail.tmall.com"};
  first.Serve(site, {{"50"}});
  const std::string cookies = dir.Path() + "/cookies.txt";
  testing::WriteFileBytes(cookies, ".taobao.com\tTRUE\t/\tFALSE\t0\tcookie2\t" + kSession +
                                       "\n.taobao.com\tTRUE\t/\tFALSE\t0\t_m_h5_tk\t" + kToken +
                                       "_1900000000000\n");

  const std::vector<std::string> args = {"--cookies", cookies, "first.tmall.com", "lanchuan.taobao.com"};
  const testing::CliRun checked = Shop(args);
  EXPECT_EQ(checked.exitCode, 1) << checked.err;
  EXPECT_EQ(checked.OutLines(), (Ids{kTmallLink + "50", kTaobaoLink + "51"}));
  EXPECT_NE(checked.err.find("网站要求安全验证（滑块），在第 2 页停下了"), std::string::npos) << checked.err;
  EXPECT_NE(
      checked.err.find(
          "从第 2 页继续获取：taotu-cli shop --resume http://first.tmall.com http://lanchuan.taobao.com"),
      std::string::npos)
      << checked.err;

  // The kept place names the shops and links, and nothing of the sign-in.
  for (const auto& kept : std::filesystem::directory_iterator(KeptWalks())) {
    const std::string bytes = testing::ReadFileBytes(kept.path());
    EXPECT_NE(bytes.find("lanchuan.taobao.com"), std::string::npos);
    EXPECT_EQ(bytes.find(kSession), std::string::npos);
    EXPECT_EQ(bytes.find(kToken), std::string::npos);
  }
  slider = false;
  std::vector<std::string> resume = args;
  resume.insert(resume.begin(), "--resume");
  const testing::CliRun resumed = Shop(resume);
  EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
  EXPECT_EQ(resumed.OutLines(),
            (Ids{kTmallLink + "50", kTaobaoLink + "51", kTaobaoLink + "52", kTaobaoLink + "53"}));
  EXPECT_EQ(AnsweredPages(gateway), EachOnce(3));
  EXPECT_EQ(site.RequestCount(first.Page(1)), 1);
  for (const testing::CliRun* run : {&checked, &resumed}) {
    EXPECT_EQ(run->out.find(kSession), std::string::npos);
    EXPECT_EQ(run->err.find(kSession), std::string::npos);
    EXPECT_EQ(run->err.find(kToken), std::string::npos);
  }
}

}  // namespace
}  // namespace taotu
