// The sites answer with a login page or a robot check when they want a
// person: the entry fails by name, nothing is built from that page, and a
// shop's listing page that is one says so.
#include <algorithm>
#include <filesystem>

#include "cli_test_fixture.h"
#include "support/csv_reader.h"

namespace taotu {
namespace {

using testing::Answer;
using testing::Redirect;

std::string Fixture(const std::string& name) {
  return testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/pages/" + name);
}

class LoginWallTest : public testing::CliTest {};

TEST_F(LoginWallTest, ItemBehindALoginOrRobotCheckFailsAndBuildsNothing) {
  const std::string login = "http://login.taobao.com/member/login.jhtml?redirectURL=x";
  const std::string security = "http://sec.taobao.com/query.htm?action=QueryAction&smApp=detailskip";
  const std::string punish = "http://detail.tmall.com/_____tmd_____/punish?x5secdata=abc";
  site.Serve(login, Answer(200, Fixture("login_page.html")));
  site.Serve(security, Answer(200, "<html><body>security</body></html>"));
  site.Serve(punish, Answer(200, Fixture("robot_check.html")));
  const std::vector<std::string> walls = {
      "http://item.taobao.com/item.htm?id=910001",   // redirected to the login page
      "http://item.taobao.com/item.htm?id=910002",   // to the security host
      "http://detail.tmall.com/item.htm?id=910003",  // to a punish address
      "http://item.taobao.com/item.htm?id=910004",   // a robot check in its place
  };
  site.Serve(walls[0], Redirect(login));
  site.Serve(walls[1], Redirect(security));
  site.Serve(walls[2], Redirect(punish));
  site.Serve(walls[3], Answer(200, Fixture("robot_check.html")));
  const std::string good = "http://item.taobao.com/item.htm?id=910005";
  ServeGbkPage(
      good,
      "<title>好宝贝</title><script>var g_config={\"descUrl\":\"http://desc.alicdn.com/w/5\"};</script>");
  ServeGbkPage("http://desc.alicdn.com/w/5", "var desc='<p>好</p>';");

  std::vector<std::string> args = {"--no-main", "--no-other"};
  args.insert(args.end(), walls.begin(), walls.end());
  args.push_back(good);
  const testing::CliRun run = Download(args);
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  const auto lines = run.OutLines();
  std::string failureList;
  for (const std::string& wall : walls) {
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "下载失败：" + wall + " 需要登录或验证"), 1) << run.out;
    failureList += wall + "\r\n";
  }
  EXPECT_EQ(lines.back(), "（5/5）全部下载完毕！");
  // Only the good item has a folder and a row.
  EXPECT_EQ(JobFiles(), (std::vector<std::string>{"910005_岚川淘图/宝贝描述/详情.html", "下载失败列表.txt",
                                                  "岚川淘图CSV复合数据包.csv"}));
  EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/下载失败列表.txt"), failureList);
  const auto package =
      testing::ReadCsvPackage(testing::ReadFileBytes(JobPath() + "/岚川淘图CSV复合数据包.csv"));
  ASSERT_EQ(package.error, "");
  ASSERT_EQ(package.rows.size(), 1u);
  EXPECT_EQ(package.Field(0, "num_id"), "910005");
}

// A shop whose first listing page is a login wall fails with exit 1, also
// on 1688, whose walk goes on without a page count.
TEST_F(LoginWallTest, ShopListingBehindALoginSaysSo) {
  const std::string login = "http://login.taobao.com/member/login.jhtml?redirectURL=shop";
  site.Serve(login, Answer(200, Fixture("login_page.html")));
  const struct {
    const char* shop;
    std::string first;
    int timeoutLines;  // "网络超时，请重试！": the page count is required
  } cases[] = {
      {"wall.taobao.com", "http://wall.taobao.com/search.htm?search=y", 1},
      {"wall.1688.com", "http://wall.1688.com/page/offerlist.htm", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shop);
    site.Serve(c.first, Redirect(login));
    site.Serve("http://wall.1688.com/page/offerlist.htm?pageNum=1", Redirect(login));
    testing::CliOptions options;
    options.env = {{"http_proxy", site.ProxyUrl()}, {"TAOTU_STALL_TIMEOUT", "2"}};
    const testing::CliRun run = testing::RunCli(TAOTU_CLI_PATH, {"shop", c.shop}, options);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "");
    const auto err = run.ErrLines();
    EXPECT_EQ(std::count(err.begin(), err.end(), "页面获取失败：" + c.first + " 需要登录或验证"), 1)
        << run.err;
    EXPECT_EQ(std::count(err.begin(), err.end(), "网络超时，请重试！"), c.timeoutLines) << run.err;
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
