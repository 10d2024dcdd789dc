// The sites answer with a login page or a robot check when they want a
// person: the entry fails by name, nothing is built from that page, the
// job's end says how many items met one, three in a row stop the job, and
// a shop's listing page that is one says so.
#include <algorithm>
#include <filesystem>

#include "cli_test_fixture.h"
#include "support/csv_reader.h"
#include "support/shown_item.h"

namespace taotu {
namespace {

using testing::Answer;
using testing::Redirect;

std::string Fixture(const std::string& name) {
  return testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/pages/" + name);
}

class LoginWallTest : public testing::CliTest {};

// Walls of every kind, never three in a row: each entry fails by name and
// builds nothing, and the job's end says how many items met one.
TEST_F(LoginWallTest, ItemBehindALoginOrRobotCheckFailsAndBuildsNothing) {
  const std::string login = "http://login.taobao.com/member/login.jhtml?redirectURL=x";
  const std::string security = "http://sec.taobao.com/query.htm?action=QueryAction&smApp=detailskip";
  const std::string punish = "http://detail.tmall.com/item.htm/_____tmd_____/punish?x5secdata=abc&x5step=1";
  site.Serve(login, Answer(200, Fixture("login_page.html")));
  site.Serve(security, Answer(200, "<html><body>security</body></html>"));
  site.Serve(punish, Answer(200, Fixture("wall_punish_taobao.html")));
  const std::vector<std::string> walls = {
      "http://item.taobao.com/item.htm?id=910001",   // redirected to the login page
      "http://item.taobao.com/item.htm?id=910002",   // to the security host
      "http://detail.tmall.com/item.htm?id=910003",  // to a punish address
      "http://item.taobao.com/item.htm?id=910004",   // a robot check in its place
      "http://detail.1688.com/offer/6010001.html",   // 1688's check, in English
  };
  site.Serve(walls[0], Redirect(login));
  site.Serve(walls[1], Redirect(security));
  site.Serve(walls[2], Redirect(punish));
  site.Serve(walls[3], Answer(200, Fixture("robot_check.html")));
  site.Serve(walls[4], Answer(200, Fixture("wall_punish_1688.html")));
  std::vector<std::string> goods;
  for (const std::string id : {"910005", "910006"}) {
    goods.push_back("http://item.taobao.com/item.htm?id=" + id);
    ServeGbkPage(goods.back(),
                 "<title>好宝贝</title><script>var g_config={\"descUrl\":\"http://desc.alicdn.com/w/" + id +
                     "\"};</script>");
    ServeGbkPage("http://desc.alicdn.com/w/" + id, "var desc='<p>好</p>';");
  }

  const std::vector<std::string> entries = {walls[0], walls[1], goods[0], walls[2],
                                            walls[3], goods[1], walls[4]};
  std::vector<std::string> args = {"--no-main", "--no-other"};
  args.insert(args.end(), entries.begin(), entries.end());
  const testing::CliRun run = Download(args);
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  const auto lines = run.OutLines();
  std::string failureList;
  for (const std::string& entry : entries) {
    if (std::find(goods.begin(), goods.end(), entry) != goods.end()) continue;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "下载失败：" + entry + " 需要登录或验证"), 1) << run.out;
    failureList += entry + "\r\n";
  }
  EXPECT_EQ(lines.back(), "（7/7）全部下载完毕！");
  EXPECT_NE(run.err.find("5 个宝贝页面被网站的登录页或安全验证（滑块）挡住了"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--cookies-from-browser"), std::string::npos) << run.err;
  // Only the good items have a folder and a row.
  EXPECT_EQ(JobFiles(), (std::vector<std::string>{"910005_岚川淘图/宝贝描述/详情.html",
                                                  "910006_岚川淘图/宝贝描述/详情.html", "下载失败列表.txt",
                                                  "岚川淘图CSV复合数据包.csv"}));
  EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/下载失败列表.txt"), failureList);
  const auto package =
      testing::ReadCsvPackage(testing::ReadFileBytes(JobPath() + "/岚川淘图CSV复合数据包.csv"));
  ASSERT_EQ(package.error, "");
  ASSERT_EQ(package.rows.size(), 2u);
  EXPECT_EQ(package.Field(0, "num_id"), "910006");  // newest first
  EXPECT_EQ(package.Field(1, "num_id"), "910005");
  EXPECT_NE(testing::ReadFileBytes(JobPath() + "/淘图报告.html")
                .find("5 个商品页被网站的登录页或安全验证（滑块）挡住"),
            std::string::npos);
}

// Three item pages in a row that are walls: the sites no longer answer the
// sign-in, so the job stops at the first of them, a picture entry between
// them changing nothing, and burns none of the rest. Once the site answers
// again, the job goes on to the result of a job that never met a wall.
TEST_F(LoginWallTest, ThreeWallsInARowStopTheJobAndItGoesOnOnceSignedIn) {
  const auto item = [](int k) { return "http://item.taobao.com/item.htm?id=92000" + std::to_string(k); };
  const auto picture = [](int k) { return "http://img.alicdn.com/walls/" + std::to_string(k) + ".jpg"; };
  const auto serveItems = [&] {
    for (const int k : {1, 2, 4, 5, 6}) {
      const std::string desc = "http://desc.alicdn.com/walls/" + std::to_string(k);
      ServeGbkPage(item(k), "<title>商品" + std::to_string(k) +
                                "-淘宝网</title><script>var g_config={\"descUrl\":\"" + desc +
                                "\"};</script><ul><li class=\"tb-selected\"><img src=\"" + picture(k) +
                                "_60x60q90.jpg\"></li></ul>");
      ServeGbkPage(desc, "var desc='<p><img src=\"" + picture(10 + k) + "\"></p>';");
      site.ServePicture(picture(k), 300);
      site.ServePicture(picture(10 + k), 300);
    }
  };
  serveItems();
  site.ServePicture(picture(3), 300);
  const std::vector<std::string> entries = {item(1), item(2), picture(3), item(4), item(5), item(6)};
  // The job as it goes when the site answers throughout.
  const std::string wholeSave = dir.Path() + "/whole";
  std::vector<std::string> args = {"--save", wholeSave};
  args.insert(args.end(), entries.begin(), entries.end());
  const testing::CliRun whole = Download(args);
  ASSERT_EQ(whole.exitCode, 0) << whole.out << whole.err;
  std::string wholeJob;
  for (const auto& e : std::filesystem::directory_iterator(wholeSave)) wholeJob = e.path().string();

  const std::string punish = "http://item.taobao.com/item.htm/_____tmd_____/punish?x5secdata=92&x5step=1";
  site.Serve(punish, Answer(200, Fixture("wall_punish_taobao.html")));
  for (const int k : {2, 4, 5}) site.Serve(item(k), Redirect(punish));
  const testing::CliRun walled = Download(entries);
  EXPECT_EQ(walled.exitCode, 1) << walled.out << walled.err;
  // It stops at the first wall, or at the first item when the stop cut its
  // pictures still on their way.
  const std::string stop = walled.OutLines().back();
  EXPECT_TRUE(stop == "（2/6）连续3个宝贝页面需要登录或验证，下载已停止！请重新登录后继续下载。" ||
              stop == "（1/6）连续3个宝贝页面需要登录或验证，下载已停止！请重新登录后继续下载。")
      << walled.out;
  EXPECT_EQ(walled.out.find("（6/6）"), std::string::npos) << walled.out;
  EXPECT_NE(walled.err.find("3 个宝贝页面被网站的登录页或安全验证（滑块）挡住了"), std::string::npos)
      << walled.err;
  EXPECT_NE(walled.err.find("taotu-cli download --resume '" + JobPath() + "'"), std::string::npos)
      << walled.err;
  // The walls and the rest are no failures: they run again.
  EXPECT_FALSE(std::filesystem::exists(JobPath() + "/下载失败列表.txt"));
  EXPECT_EQ(walled.err.find("个下载失败"), std::string::npos) << walled.err;

  serveItems();
  const testing::CliRun resumed = Download({"--resume", JobPath()});
  EXPECT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
  EXPECT_EQ(resumed.OutLines().back(), "（6/6）全部下载完毕！");
  EXPECT_EQ(resumed.err.find("登录"), std::string::npos) << resumed.err;
  testing::ExpectSameJob(testing::TakeJob(JobPath()), testing::TakeJob(wholeJob));
  EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/淘图报告.html").find("登录或验证"), std::string::npos);
}

// A shop whose first page is a login wall stops there, on 1688 too, and
// says what happened and what to do: no time-out is reported.
TEST_F(LoginWallTest, ShopListingBehindALoginSaysSo) {
  const std::string login = "http://login.taobao.com/member/login.jhtml?redirectURL=shop";
  site.Serve(login, Answer(200, Fixture("login_page.html")));
  const struct {
    const char* shop;
    std::string first, signIn;
  } cases[] = {
      {"wall.taobao.com", "http://wall.taobao.com/search.htm?search=y", "taobao.com"},
      {"wall.1688.com", "http://wall.1688.com/page/offerlist.htm", "1688.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shop);
    site.Serve(c.first, Redirect(login));
    site.Serve("http://wall.1688.com/page/offerlist.htm?pageNum=1", Redirect(login));
    testing::CliOptions options;
    options.env = {{"http_proxy", site.ProxyUrl()},
                   {"TAOTU_STALL_TIMEOUT", "2"},
                   {"XDG_CACHE_HOME", dir.Path() + "/cache"}};
    const testing::CliRun run = testing::RunCli(TAOTU_CLI_PATH, {"shop", c.shop}, options);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "");
    const auto err = run.ErrLines();
    EXPECT_EQ(std::count(err.begin(), err.end(),
                         "网站要求登录（需要登录或验证），在第 1 页停下了，已获得的 0 个链接都留着。"),
              1)
        << run.err;
    EXPECT_EQ(std::count(err.begin(), err.end(),
                         "请在浏览器中登录 " + c.signIn + "，选用这个浏览器的登录信息，再继续获取。"),
              1)
        << run.err;
    EXPECT_EQ(std::count(err.begin(), err.end(), "网络超时，请重试！"), 0) << run.err;
  }
}

// The way around a login: the page saved from the browser, given as an
// entry. It is read from its file (a UTF-8 one converted), named by the item
// it shows, and everything it names is fetched; the page itself never is.
TEST_F(LoginWallTest, SavedPageIsTheItemsPage) {
  const struct {
    const char* fixture;
    std::string id, title;
    std::string desc;  // the description address it names
  } cases[] = {
      {"saved_item_utf8.html", "5710001", "夏季雪纺连衣裙", "http://dsc.taobaocdn.com/i/5710001.desc"},
      {"saved_item_gbk.html", "5710002", "纯棉婴儿连体衣", "http://dsc.taobaocdn.com/i/5710002.desc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::filesystem::remove_all(save);
    std::filesystem::create_directory(save);
    const std::string saved = dir.Path() + "/" + c.fixture;
    testing::WriteFileBytes(saved, Fixture(c.fixture));
    const std::string n = c.id.substr(c.id.size() - 1);
    const std::string thumb = "http://img.alicdn.com/saved/" + n + "/a.jpg";
    const std::string detail = "http://img.alicdn.com/saved/" + n + "/d.jpg";
    site.ServePicture(thumb, 30);
    site.ServePicture(detail, 30);
    ServeGbkPage(c.desc, "var desc='<p><img src=\"" + detail + "\"></p>';");

    const testing::CliRun run = Download({"--no-other", saved});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string item = JobPath() + "/" + c.id + "_岚川淘图";
    EXPECT_EQ(testing::ReadFileBytes(item + "/主图及属性图/1.jpg"), testing::PictureBytes(thumb, 30));
    EXPECT_EQ(testing::ReadFileBytes(item + "/宝贝描述/A0.jpg"), testing::PictureBytes(detail, 30));
    EXPECT_EQ(testing::ReadFileBytes(item + "/淘图记录.txt"),
              platform::Utf8ToGbk(c.title + "\r\nhttps://item.taobao.com/item.htm?id=" + c.id));
    const auto package =
        testing::ReadCsvPackage(testing::ReadFileBytes(JobPath() + "/岚川淘图CSV复合数据包.csv"));
    ASSERT_EQ(package.error, "");
    ASSERT_EQ(package.rows.size(), 1u);
    EXPECT_EQ(package.Field(0, "num_id"), c.id);
    EXPECT_EQ(platform::GbkToUtf8(package.Field(0, "title")), c.title);
    for (const auto& request : site.Requests()) {
      EXPECT_FALSE(request.url.find("item.htm") != std::string::npos ||
                   request.url.find(c.fixture) != std::string::npos)
          << request.url;
    }
  }
}

}  // namespace
}  // namespace taotu
