// taotu-cli signed in as the user's browser: the cookies of a Netscape
// cookie file go only where they belong, the sites' own cookies are kept for
// the job, a refused sign-in creates and fetches nothing, a job goes on with
// the cookies its record names, and no cookie value is left in the job
// folder, the output or a temporary file.
#include <signal.h>

#include <filesystem>
#include <set>

#include "sign_in_fixture.h"
#include "support/chromium_store.h"
#include "text/gbk_text.h"

namespace taotu {
namespace {

using testing::Answer;
using testing::CliRun;
using testing::FilesHolding;
using testing::Item;
using testing::ItemPage;
using testing::kLater;
using testing::kLogin;
using testing::Reply;
using testing::SignInTest;

// The cookie names of a Cookie header, sorted.
std::set<std::string> CookieNames(const std::string& header) {
  std::set<std::string> names;
  for (std::string piece : text::Split(header, ";")) {
    while (piece.starts_with(" ")) piece.erase(0, 1);
    if (!piece.empty()) names.insert(piece.substr(0, piece.find('=')));
  }
  return names;
}

TEST_F(SignInTest, CookieFileCookiesGoOnlyWhereTheyBelong) {
  const struct {
    const char* line;  // in the file; the expiry "@LATER@" is one far ahead
    const char* name;  // "" for a line that is no cookie
    bool toItem, toDescription;
  } rows[] = {
      {"# Netscape HTTP Cookie File", "", false, false},
      {"", "", false, false},
      {".taobao.com\tTRUE\t/\tFALSE\t0\tsession\ts1", "session", true, false},
      {"#HttpOnly_.taobao.com\tTRUE\t/\tFALSE\t@LATER@\thttponly\th1", "httponly", true, false},
      {"item.taobao.com\tFALSE\t/\tFALSE\t@LATER@\thostonly\th2", "hostonly", true, false},
      {"taobao.com\tFALSE\t/\tFALSE\t@LATER@\tparentonly\th3", "parentonly", false, false},
      {".taobao.com\tTRUE\t/\tFALSE\t1000000000\texpired\te1", "expired", false, false},
      {".example.com\tTRUE\t/\tFALSE\t@LATER@\telsewhere\tx1", "elsewhere", false, false},
      {".taobao.com\tTRUE\t/\tTRUE\t@LATER@\thttpsonly\tt1", "httpsonly", false, false},
      {".taobao.com\tTRUE\t/member\tFALSE\t@LATER@\tdeeper\tp1", "deeper", false, false},
      {"desc.alicdn.com\tFALSE\t/\tFALSE\t@LATER@\tdesc\td1", "desc", false, true},
      {"garbage without any tab", "", false, false},
      {".taobao.com\tTRUE\t/\tFALSE\tsoon\tbadexpiry\tb1", "", false, false},
      {".taobao.com\tTRUE\t/\tFALSE\t@LATER@\tsixfields", "", false, false},
      {".taobao.com\tMAYBE\t/\tFALSE\t@LATER@\tbadflag\tb2", "", false, false},
  };
  std::string file;
  std::set<std::string> toItem, toDescription;
  for (const auto& row : rows) {
    file += text::ReplaceAll(row.line, "@LATER@", kLater) + "\r\n";  // CR LF as a Windows add-on writes it
    if (row.toItem) toItem.insert(row.name);
    if (row.toDescription) toDescription.insert(row.name);
  }
  ServeGatedItem("71", "session=s1");
  const CliRun run = Download({"--no-main", "--cookies", WriteCookieFile("cookies.txt", file), Item("71")});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  ASSERT_EQ(RequestsFor(Item("71")).size(), 1u);
  EXPECT_EQ(CookieNames(RequestsFor(Item("71"))[0].Header("Cookie")), toItem);
  ASSERT_EQ(RequestsFor("http://desc.alicdn.com/s/71").size(), 1u);
  EXPECT_EQ(CookieNames(RequestsFor("http://desc.alicdn.com/s/71")[0].Header("Cookie")), toDescription);
  for (const auto& request : site.Requests()) {
    if (request.url.starts_with("http://img.alicdn.com/")) {
      EXPECT_EQ(request.Header("Cookie"), "");
    }
  }
}

TEST_F(SignInTest, CookiesTheSitesSetAreKeptForTheRestOfTheJob) {
  // The first item's page sets a cookie that the second one asks for, as a
  // robot check's token does.
  ServeGatedItem("81", "session=s1");
  Reply first = Answer(200, platform::Utf8ToGbk(ItemPage("81")));
  first.onlyWithCookie = "session=s1";
  first.loginPage = kLogin;
  first.headers.emplace_back("Set-Cookie", "x5sec=fresh; Domain=.taobao.com; Path=/");
  site.Serve(Item("81"), first);
  ServeGatedItem("82", "x5sec=fresh");
  const std::string file = WriteCookieFile("c.txt", ".taobao.com\tTRUE\t/\tFALSE\t0\tsession\ts1\n");
  const CliRun run = Download({"--no-main", "--connections", "1", "--cookies", file, Item("81"), Item("82")});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(CookieNames(RequestsFor(Item("82")).at(0).Header("Cookie")),
            (std::set<std::string>{"session", "x5sec"}));
}

TEST_F(SignInTest, UserAgentIsTheProgramsOwnWithoutCookiesAndABrowsersWithThem) {
  const std::string file = WriteCookieFile("c.txt", ".taobao.com\tTRUE\t/\tFALSE\t0\tsession\ts1\n");
  const std::string msie = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
  const struct {
    std::vector<std::string> flags;
    std::string agentStart;  // what the User-Agent starts with
    bool cookie;
  } cases[] = {
      {{}, msie, false},
      {{"--user-agent", "TestAgent/1.0"}, "TestAgent/1.0", false},
      {{"--cookies", file},
       "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/",
       true},
      {{"--cookies", file, "--user-agent", "TestAgent/2.0"}, "TestAgent/2.0", true},
  };
  int n = 90;
  for (const auto& c : cases) {
    const std::string id = std::to_string(++n);
    SCOPED_TRACE(id);
    ServeGbkPage(Item(id), ItemPage(id));
    std::vector<std::string> args = c.flags;
    args.insert(args.end(), {"--no-main", "--no-detail", Item(id)});
    const CliRun run = Download(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto requests = RequestsFor(Item(id));
    ASSERT_EQ(requests.size(), 1u);
    const std::string agent = requests[0].Header("User-Agent");
    EXPECT_TRUE(agent.starts_with(c.agentStart)) << agent;
    if (c.agentStart == msie) {
      EXPECT_EQ(agent, msie);
    }
    EXPECT_EQ(requests[0].Header("Cookie").empty(), !c.cookie);
    EXPECT_EQ(requests[0].version, "HTTP/1.0");
    EXPECT_EQ(requests[0].Header("Accept"), "*/*");
  }
}

TEST_F(SignInTest, RefusedSignInCreatesAndFetchesNothing) {
  const std::string home = dir.Path() + "/home";
  std::filesystem::create_directories(home + "/.config/chromium/Default");  // a profile without a store
  std::filesystem::create_directories(home + "/.mozilla/firefox");
  testing::WriteFileBytes(home + "/.mozilla/firefox/profiles.ini",
                          "[Profile0]\nName=x\nIsRelative=1\nPath=x\n");
  const std::string comments = WriteCookieFile("comments.txt", "# Netscape HTTP Cookie File\n\n# nothing\n");
  const std::string garbage = WriteCookieFile("garbage.txt", "session=s1; Domain=.taobao.com\n");
  const struct {
    std::vector<std::string> args;
    std::string says;  // part of the message on stderr
  } cases[] = {
      {{"download", "--cookies", dir.Path() + "/missing.txt"}, "missing.txt"},
      {{"download", "--cookies", comments}, "comments.txt"},
      {{"download", "--cookies", garbage}, "garbage.txt"},
      {{"download", "--cookies", home}, "home"},
      {{"download", "--cookies-from-browser", "netscape"}, "netscape"},
      {{"download", "--cookies-from-browser", "chromium"}, ".config/chromium"},
      {{"download", "--cookies-from-browser", "chrome"}, ".config/google-chrome"},
      {{"download", "--cookies-from-browser", "chromium:Profile 7"}, "Profile 7"},
      {{"download", "--cookies-from-browser", "chromium:" + home + "/.config/chromium/Default"}, "Default"},
      {{"download", "--cookies-from-browser", "firefox"}, ".mozilla/firefox/x"},
      {{"download", "--cookies-from-browser", "firefox:nameless"}, "nameless"},
      {{"shop", "--cookies", comments}, "comments.txt"},
      {{"shop", "--cookies-from-browser", "edge"}, ".config/microsoft-edge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    std::vector<std::string> args = c.args;
    args.push_back(c.args[0] == "shop" ? "http://lanchuan.taobao.com" : Item("1"));
    testing::CliOptions options;
    options.env = {{"HOME", home}, {"http_proxy", site.ProxyUrl()}};
    options.workDir = save;
    const CliRun run = testing::RunCli(TAOTU_CLI_PATH, args, options);
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::filesystem::is_empty(save));
  }
  EXPECT_EQ(site.Requests().size(), 0u);
}

// Run a moment after signing in, the browser's store holds no cookie of the
// sites yet: the start says so and what to do, and the job goes on as the
// contract of the command line has it (a wall then stops its items). Once
// the store holds the sign-in, nothing is said and the item comes.
TEST_F(SignInTest, StoreWithoutTheSitesCookiesIsNamedBeforeTheJob) {
  const std::string profile = dir.Path() + "/chromium/Default";
  std::filesystem::create_directories(profile);
  ServeGatedItem("73", "session=s1");
  const std::string warning = "登录信息：Chromium 的浏览器资料“Default”里还没有淘宝、天猫或 1688 的 Cookie";

  testing::MakeChromiumStore(profile + "/Cookies", 24, {testing::Row(".example.com", "elsewhere", "x1")});
  const CliRun early = Download({"--cookies-from-browser", "chromium:" + profile, Item("73")});
  EXPECT_NE(early.exitCode, 2) << early.err;
  EXPECT_NE(early.err.find("登录信息：1 个 Cookie，来自 chromium:" + profile + "\n" + warning),
            std::string::npos)
      << early.err;
  EXPECT_NE(early.err.find("等半分钟左右，或者关闭浏览器"), std::string::npos) << early.err;
  EXPECT_EQ(early.out.find(warning), std::string::npos);  // standard output keeps its three kinds of line
  EXPECT_EQ(RequestsFor(Item("73")).size(), 1u);          // the job went on

  std::filesystem::remove(profile + "/Cookies");
  testing::MakeChromiumStore(profile + "/Cookies", 24, {testing::Row(".taobao.com", "session", "s1")});
  const CliRun later = Download({"--cookies-from-browser", "chromium:" + profile, Item("73")});
  EXPECT_EQ(later.exitCode, 0) << later.out << later.err;
  EXPECT_EQ(later.err.find("还没有淘宝"), std::string::npos) << later.err;
}

// A job stopped inside its second item goes on with the cookies its record
// names, read again from there; a file given with --resume replaces them.
// No cookie value reaches the job folder or the output of any run.
TEST_F(SignInTest, ResumedJobReadsItsCookiesAgainAndNoValueIsKept) {
  const std::string secret = "SeCrEt-7f3a9c";
  const std::string cookie = "_tb_token_=" + secret;
  // The window shows an entry's lines once the transfers before them have
  // ended, so a stop sent at "（k/4）正在" comes when entry k - 1's picture
  // has come: the pictures from entry k on come 1.5 s later (within the
  // stall timeout), and the stop cuts entry k.
  const auto slowFrom = [&](int k) {
    for (int id = 61; id <= 64; ++id) {
      ServeGatedItem(std::to_string(id), cookie, std::chrono::milliseconds(id - 60 >= k ? 1500 : 0));
    }
  };
  slowFrom(2);
  const std::string first =
      WriteCookieFile("first.txt", "#HttpOnly_.taobao.com\tTRUE\t/\tFALSE\t0\t_tb_token_\t" + secret + "\n");
  const std::string second = WriteCookieFile(
      "second.txt", ".taobao.com\tTRUE\t/\tFALSE\t" + std::string(kLater) + "\t_tb_token_\t" + secret + "\n");
  const auto stopAt = [](const std::string& line) {
    auto sent = std::make_shared<bool>(false);
    return [=](const std::string& out) {
      if (*sent || out.find(line) == std::string::npos) return 0;
      *sent = true;
      return SIGINT;
    };
  };
  std::vector<CliRun> runs;
  testing::CliOptions options;
  options.signalOn = stopAt("（2/4）正在");
  runs.push_back(Download({"--cookies", first, Item("61"), Item("62"), Item("63"), Item("64")}, options));
  ASSERT_EQ(runs.back().exitCode, 130) << runs.back().out << runs.back().err;
  const std::string job = JobPath();
  EXPECT_NE(testing::ReadFileBytes(job + "/.taotu-job").find("cookies " + first + "\r\n"), std::string::npos);

  slowFrom(3);
  options.signalOn = stopAt("（3/4）正在");
  runs.push_back(Download({"--resume", job, "--cookies", second}, options));
  ASSERT_EQ(runs.back().exitCode, 130) << runs.back().out << runs.back().err;
  EXPECT_NE(testing::ReadFileBytes(job + "/.taotu-job").find("cookies " + second + "\r\n"),
            std::string::npos);

  std::filesystem::remove(first);  // the record names the second file now
  slowFrom(5);
  runs.push_back(Download({"--resume", job}));
  EXPECT_EQ(runs.back().exitCode, 0) << runs.back().out << runs.back().err;
  EXPECT_EQ(runs.back().OutLines().back(), "（4/4）全部下载完毕！");
  for (const char* id : {"61", "62", "63", "64"}) {
    EXPECT_TRUE(std::filesystem::exists(job + "/" + id + "_岚川淘图/主图及属性图/1.jpg")) << id;
  }
  EXPECT_EQ(site.RequestCount(kLogin), 0);

  EXPECT_EQ(FilesHolding(save, secret), std::vector<std::string>{});
  for (const CliRun& run : runs) {
    EXPECT_EQ(run.out.find(secret), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find(secret), std::string::npos) << run.err;
  }
}

// A Taobao shop's listing page with these items and a page count of 1/1.
std::string ListingPage(const std::vector<std::string>& ids) {
  std::string items;
  for (const std::string& id : ids) {
    items += "<dl class=\"item\"><dd class=\"detail\"><a class=\"item-name\" href=\"" + Item(id) +
             "\">夏季雪纺衫</a></dd></dl>\n";
  }
  std::string page = testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/shops/taobao_search.html");
  page = text::ReplaceAll(page, "@PAGER@", "<span class=\"page-info\">1/1</span>");
  return platform::Utf8ToGbk(text::ReplaceAll(page, "@ITEMS@", items));
}

TEST_F(SignInTest, ShopBehindALoginWallIsWalkedWithTheCookies) {
  const std::string shop = "http://walled.taobao.com";
  for (const std::string page : {"/search.htm?search=y", "/search.htm?search=y&pageNo=1"}) {
    Reply listing = Answer(200, ListingPage({"5101", "5102"}));
    listing.onlyWithCookie = "session=s1";
    listing.loginPage = kLogin;
    site.Serve(shop + page, listing);
  }
  site.Serve(kLogin,
             Answer(200, testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/pages/login_page.html")));
  const std::string file = WriteCookieFile("c.txt", ".taobao.com\tTRUE\t/\tFALSE\t0\tsession\ts1\n");
  testing::CliOptions options;
  options.env = {{"http_proxy", site.ProxyUrl()}, {"XDG_CACHE_HOME", dir.Path() + "/cache"}};
  const CliRun without = testing::RunCli(TAOTU_CLI_PATH, {"shop", shop}, options);
  EXPECT_EQ(without.out, "");
  const CliRun with = testing::RunCli(TAOTU_CLI_PATH, {"shop", "--cookies", file, shop}, options);
  EXPECT_EQ(with.exitCode, 0) << with.err;
  EXPECT_EQ(with.out, Item("5101") + "\n" + Item("5102") + "\n");
}

}  // namespace
}  // namespace taotu
