// taotu-cli bridge as the browser extension talks to it: messages in and
// out on its standard streams, the pages it is sent made into the job that
// taotu-cli download makes of the same pages saved from the browser.
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_test_fixture.h"
#include "support/bridge_session.h"
#include "support/mtop_gateway.h"
#include "support/shown_item.h"

namespace taotu {
namespace {

using nlohmann::json;
using testing::Answer;

using testing::ItemPage;
using testing::ShownItem;

// The folders under `parent`, by name.
std::vector<std::string> Folders(const std::string& parent) {
  std::vector<std::string> names;
  if (!std::filesystem::is_directory(parent)) return names;
  for (const auto& e : std::filesystem::directory_iterator(parent))
    names.push_back(e.path().filename().string());
  return names;
}

// An array nested `depth` deep.
std::string Nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

// A UTF-8 line with every `name` in it written "<JOB>".
std::string WithoutName(std::string line, const std::string& name) {
  for (std::size_t at = line.find(name); at != std::string::npos; at = line.find(name, at)) {
    line.replace(at, name.size(), "<JOB>");
  }
  return line;
}

class BridgeTest : public testing::CliTest {
 protected:
  BridgeTest() : home(dir.Path() + "/home") { std::filesystem::create_directories(home); }

  void Serve(const ShownItem& item, std::chrono::milliseconds pictureDelay = {}) {
    testing::Reply thumb = Answer(200, testing::PictureBytes(item.thumb, 40));
    thumb.delay = pictureDelay;
    site.Serve(item.thumb, thumb);
    site.ServePicture(item.detail, 50);
    ServeGbkPage(item.desc, "var desc='<p><img src=\"" + item.detail + "\"></p>';");
  }

  // `stallSeconds`: how long a transfer that sends nothing lasts.
  std::unique_ptr<testing::BridgeSession> Start(const std::string& stallSeconds = "2") {
    return std::make_unique<testing::BridgeSession>(
        TAOTU_CLI_PATH,
        std::vector<std::pair<std::string, std::string>>{{"http_proxy", site.ProxyUrl()},
                                                         {"TAOTU_STALL_TIMEOUT", stallSeconds},
                                                         {"TAOTU_CONNECT_TIMEOUT", "2"},
                                                         {"HOME", home},
                                                         {"XDG_CONFIG_HOME", home + "/.config"},
                                                         {"XDG_CACHE_HOME", home + "/.cache"},
                                                         {"LC_ALL", "C.UTF-8"}});
  }

  static std::string DownloadMessage(const std::vector<ShownItem>& items, const std::string& saveFolder,
                                     const std::vector<std::string>& options = {"--no-other"}) {
    json pages = json::array();
    for (const ShownItem& item : items) {
      pages.push_back({{"url", item.url}, {"title", item.title + "-淘宝网"}, {"html", item.Document()}});
    }
    return json{{"type", "download"}, {"pages", pages}, {"save", saveFolder}, {"options", options}}.dump();
  }

  // Every message up to and with the end message.
  static std::vector<json> UntilEnd(testing::BridgeSession& bridge) {
    std::vector<json> messages;
    while (const auto body = bridge.Next()) {
      messages.push_back(json::parse(*body));
      if (messages.back()["type"] == "end") break;
    }
    return messages;
  }

  static std::vector<std::string> LineTexts(const std::vector<json>& messages) {
    std::vector<std::string> lines;
    for (const json& m : messages) {
      if (m["type"] == "line") lines.push_back(m["text"]);
    }
    return lines;
  }

  // The same pages saved from the browser and given to taotu-cli download.
  testing::CliRun DownloadSaved(const std::vector<ShownItem>& items, const std::string& saveFolder) {
    std::vector<std::string> args{"--no-other", "--save", saveFolder};
    for (const ShownItem& item : items) {
      const std::string path = dir.Path() + "/saved/" + item.id + ".html";
      testing::WriteFileBytes(path, item.SavedGbk());
      args.push_back(path);
    }
    return Download(args);
  }

  std::string PagesKept() const { return home + "/.cache/taotu/pages"; }

  std::string home;
};

TEST_F(BridgeTest, PingAndTheEndOfInput) {
  auto bridge = Start();
  ASSERT_TRUE(bridge->Send(R"({"type":"ping"})"));
  const auto pong = bridge->Next();
  ASSERT_TRUE(pong);
  EXPECT_EQ(json::parse(*pong), (json{{"type", "pong"}, {"version", TAOTU_VERSION}}));
  bridge->CloseInput();
  EXPECT_EQ(bridge->Wait(), 0);
  EXPECT_EQ(bridge->Unread(), "");
}

// One page and two pages: the job folder holds what taotu-cli download
// makes of the same pages saved from the browser, file for file; the lines
// are the ones it prints; the end names the job folder and its report.
TEST_F(BridgeTest, PagesBecomeTheJobOfTheSavedPages) {
  const std::vector<std::vector<ShownItem>> jobs = {
      {ItemPage("5710002", "纯棉婴儿连体衣")},
      {ItemPage("5710003", "夏季雪纺连衣裙"), ItemPage("5710004", "真丝围巾 (新款)")},
  };
  for (const auto& items : jobs) {
    SCOPED_TRACE(items.size());
    for (const ShownItem& item : items) Serve(item);
    const std::string bridgeSave = save + "/bridge" + std::to_string(items.size());
    const std::string cliSave = save + "/cli" + std::to_string(items.size());

    auto bridge = Start();
    ASSERT_TRUE(bridge->Send(DownloadMessage(items, bridgeSave)));
    const std::vector<json> messages = UntilEnd(*bridge);
    ASSERT_FALSE(messages.empty());
    const json& end = messages.back();
    ASSERT_EQ(end["type"], "end") << end.dump();
    const testing::CliRun cli = DownloadSaved(items, cliSave);
    ASSERT_EQ(cli.exitCode, 0) << cli.err;

    const auto bridgeFolders = Folders(bridgeSave), cliFolders = Folders(cliSave);
    ASSERT_EQ(bridgeFolders.size(), 1u);
    ASSERT_EQ(cliFolders.size(), 1u);
    const std::string bridgeJob = bridgeSave + "/" + bridgeFolders[0], cliJob = cliSave + "/" + cliFolders[0];
    EXPECT_EQ(end["exit"], 0);
    EXPECT_EQ(end["job"], bridgeJob);
    EXPECT_EQ(end["report"], bridgeJob + "/淘图报告.html");
    EXPECT_TRUE(std::filesystem::is_regular_file(bridgeJob + "/淘图报告.html"));
    const std::string done =
        "（" + std::to_string(items.size()) + "/" + std::to_string(items.size()) + "）全部下载完毕！";
    EXPECT_EQ(end["status"], done);

    const testing::JobSnapshot got = testing::TakeJob(bridgeJob);
    testing::ExpectSameJob(got, testing::TakeJob(cliJob));
    for (const ShownItem& item : items) {
      const std::string record = item.id + "_岚川淘图/淘图记录.txt";
      EXPECT_EQ(got.count(record) ? got.at(record) : "", platform::Utf8ToGbk(item.title + "\r\n" + item.url));
    }

    // The lines are download's, the job folder's name aside.
    std::vector<std::string> lines = LineTexts(messages), cliLines = cli.OutLines();
    for (auto& line : lines) line = WithoutName(line, bridgeFolders[0]);
    for (auto& line : cliLines) line = WithoutName(line, cliFolders[0]);
    EXPECT_EQ(lines, cliLines);
    EXPECT_EQ(lines.back(), done);

    // A finished job needs its pages no more.
    EXPECT_EQ(Folders(PagesKept()), std::vector<std::string>{});
    bridge->CloseInput();
    EXPECT_EQ(bridge->Wait(), 0);
  }
}

// The job of pages the browser sent names the items' addresses wherever a
// user reads it or hands it back (the list, the failure list, the report),
// not the pages it kept for the job: the failure list, given to a new job,
// fetches the item from the site.
TEST_F(BridgeTest, FailuresAreFetchedAgainByTheirAddresses) {
  const ShownItem item = ItemPage("5710011", "针织开衫", "http");
  Serve(item);
  site.Serve(item.detail, Answer(404, "gone"));
  auto bridge = Start();
  ASSERT_TRUE(bridge->Send(DownloadMessage({item}, save)));
  const std::vector<json> messages = UntilEnd(*bridge);
  ASSERT_FALSE(messages.empty());
  ASSERT_EQ(messages.back()["type"], "end") << messages.back().dump();
  EXPECT_EQ(messages.back()["exit"], 1);
  bridge->CloseInput();
  EXPECT_EQ(bridge->Wait(), 0);

  const std::string job = messages.back()["job"];
  const std::string failedList = job + "/下载失败列表.txt";
  EXPECT_EQ(testing::ReadFileBytes(failedList), item.url + "\r\n");
  EXPECT_EQ(testing::ReadFileBytes(job + "/淘图任务.txt"), item.url + "\r\n");
  const std::string report = testing::ReadFileBytes(job + "/淘图报告.html");
  EXPECT_NE(report.find(item.url), std::string::npos);
  EXPECT_EQ(report.find(PagesKept()), std::string::npos);
  EXPECT_EQ(Folders(PagesKept()), std::vector<std::string>{});

  site.ServePicture(item.detail, 50);
  ServeGbkPage(item.url, item.Document());
  const std::string again = save + "/again";
  std::filesystem::create_directories(again);
  const testing::CliRun run = Download({"--no-other", "--save", again, "--list", failedList});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(site.RequestCount(item.url), 1);
  const std::vector<std::string> jobs = Folders(again);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(testing::ReadFileBytes(again + "/" + jobs[0] + "/" + item.id + "_岚川淘图/宝贝描述/A0.jpg"),
            testing::PictureBytes(item.detail, 50));
}

// A stop ends the job as SIGINT ends download's, the host reads on, and the
// job goes on with taotu-cli download --resume from its kept pages, which
// the job removes once it is done. A job recorded by an earlier version,
// whose list names the kept page itself, goes on from it and removes it as
// well.
TEST_F(BridgeTest, StopThenResume) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "an earlier version's record" : "this version's record");
    std::filesystem::remove_all(save);
    std::filesystem::remove_all(PagesKept());
    std::filesystem::create_directories(save);
    const ShownItem item = ItemPage("5710005", "羊毛大衣");
    Serve(item);
    // The picture hangs, and no stall ends it, until the stop does, however
    // late the stop comes; the resumed job gets it.
    site.ServeInTurn(item.thumb, {Answer(200, "", testing::Reply::Fault::Hang),
                                  Answer(200, testing::PictureBytes(item.thumb, 40))});
    auto bridge = Start("600");
    ASSERT_TRUE(bridge->Send(DownloadMessage({item}, save)));
    std::vector<json> messages;
    while (const auto body = bridge->Next()) {
      messages.push_back(json::parse(*body));
      if (messages.back()["type"] == "line" &&
          messages.back()["text"].get<std::string>().starts_with("http")) {
        ASSERT_TRUE(bridge->Send(R"({"type":"stop"})"));
        break;
      }
    }
    const std::vector<json> rest = UntilEnd(*bridge);
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back()["exit"], 130);
    EXPECT_EQ(rest.back()["status"], "（1/1）下载已停止！");
    EXPECT_EQ(LineTexts(rest).back(), "（1/1）下载已停止！");

    ASSERT_TRUE(bridge->Send(R"({"type":"ping"})"));
    const auto pong = bridge->Next();
    ASSERT_TRUE(pong);
    EXPECT_EQ(json::parse(*pong)["type"], "pong");
    bridge->CloseInput();
    EXPECT_EQ(bridge->Wait(), 0);

    const std::string job = rest.back()["job"];
    EXPECT_EQ(testing::ReadFileBytes(job + "/淘图任务.txt"), item.url + "\r\n");
    const std::vector<std::string> kept = Folders(PagesKept());
    ASSERT_EQ(kept.size(), 1u);
    if (earlier) {
      testing::WriteFileBytes(job + "/淘图任务.txt", PagesKept() + "/" + kept[0] + "/1.html\r\n");
      std::filesystem::remove(job + "/.taotu-pages");
    }
    // The site does not serve the item page: it comes from the kept page.
    testing::CliOptions options;
    options.env = {{"XDG_CACHE_HOME", home + "/.cache"}};
    const testing::CliRun resumed = Download({"--resume", job}, options);
    EXPECT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
    EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/" + item.id + "_岚川淘图/主图及属性图/1.jpg"),
              testing::PictureBytes(item.thumb, 40));
    EXPECT_EQ(Folders(PagesKept()), std::vector<std::string>{});
  }
}

// The browser goes away in the middle of a job: the job stops cleanly, its
// end is still offered, and the host ends.
TEST_F(BridgeTest, EndOfInputStopsTheJob) {
  const ShownItem item = ItemPage("5710006", "棉麻衬衫");
  Serve(item, std::chrono::seconds(20));  // far longer than the stop may take
  auto bridge = Start("600");             // no stall ends the picture before the stop
  ASSERT_TRUE(bridge->Send(DownloadMessage({item}, save)));
  while (const auto body = bridge->Next()) {
    if (json::parse(*body)["text"].get<std::string>().starts_with("http")) break;
  }
  const auto closed = std::chrono::steady_clock::now();
  bridge->CloseInput();
  const std::vector<json> rest = UntilEnd(*bridge);
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.back()["type"], "end");
  EXPECT_EQ(rest.back()["exit"], 130);
  EXPECT_EQ(bridge->Wait(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(5));
  for (const auto& e : std::filesystem::recursive_directory_iterator(save)) {
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
  }
}

// A browser ends a host that does not go by SIGTERM: the job stops as by a
// stop, its end is sent, and the host ends with status 130.
TEST_F(BridgeTest, SigtermStopsTheJobAndEndsTheHost) {
  const ShownItem item = ItemPage("5710016", "丝巾");
  Serve(item, std::chrono::seconds(20));
  auto bridge = Start("600");  // no stall ends the picture before the stop
  ASSERT_TRUE(bridge->Send(DownloadMessage({item}, save)));
  while (const auto body = bridge->Next()) {
    if (json::parse(*body)["text"].get<std::string>().starts_with("http")) break;
  }
  bridge->Signal(SIGTERM);
  const std::vector<json> rest = UntilEnd(*bridge);
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.back()["type"], "end");
  EXPECT_EQ(rest.back()["exit"], 130);
  EXPECT_EQ(rest.back()["status"], "（1/1）下载已停止！");
  EXPECT_EQ(bridge->Wait(std::chrono::seconds(10)), 130);
}

// A page the browser showed in an item's place (a robot check, a login
// page) gets a blocked-page error of its own and is left out; the other
// pages of the message still make their job, whose end tells of the page
// left out. With every page blocked, no job starts.
TEST_F(BridgeTest, BlockedPagesAreRefusedOneByOne) {
  const ShownItem item = ItemPage("5710017", "麻布围裙");
  Serve(item);
  const std::string offer = "https://detail.1688.com/offer/6010001.html";
  const std::string login =
      "https://login.taobao.com/member/login.jhtml?redirectURL=https%3A%2F%2Fitem.taobao.com";
  const std::string pages = std::string(TAOTU_TEST_DATA) + "/pages/";
  const json check = {{"url", offer},
                      {"title", "Captcha Interception"},
                      {"html", testing::ReadFileBytes(pages + "wall_punish_1688.html")}};
  const json loginPage = {{"url", login},
                          {"title", "淘宝网 - 淘！我喜欢"},
                          {"html", platform::GbkToUtf8(testing::ReadFileBytes(pages + "login_page.html"))}};
  const json shown = {{"url", item.url}, {"title", item.title}, {"html", item.Document()}};
  const auto expectBlocked = [](const json& error, const std::string& url, const std::string& why) {
    EXPECT_EQ(error["type"], "error");
    EXPECT_EQ(error["code"], "blocked-page");
    EXPECT_EQ(error["url"], url);
    EXPECT_TRUE(error["message"].get<std::string>().starts_with(why + url)) << error.dump();
  };

  auto bridge = Start();
  ASSERT_TRUE(bridge->Send(
      json{{"type", "download"}, {"pages", {check, shown}}, {"save", save}, {"options", {"--no-other"}}}
          .dump()));
  const std::vector<json> messages = UntilEnd(*bridge);
  ASSERT_GE(messages.size(), 2u);
  expectBlocked(messages[0], offer, "这是网站的安全验证（滑块）页面，不是商品页：");
  const json& end = messages.back();
  ASSERT_EQ(end["type"], "end");
  EXPECT_EQ(end["exit"], 1);
  EXPECT_EQ(end["status"], "（1/1）全部下载完毕！");
  std::vector<std::string> itemFolders;  // only the item's: the check made none
  for (const std::string& name : Folders(end["job"])) {
    if (name.ends_with("_岚川淘图")) itemFolders.push_back(name);
  }
  EXPECT_EQ(itemFolders, std::vector<std::string>{item.id + "_岚川淘图"});

  const std::string none = save + "/none";
  ASSERT_TRUE(bridge->Send(json{{"type", "download"}, {"pages", {loginPage, check}}, {"save", none}}.dump()));
  const auto first = bridge->Next(), second = bridge->Next();
  ASSERT_TRUE(first && second);
  expectBlocked(json::parse(*first), login, "这是登录页面，不是商品页：");
  expectBlocked(json::parse(*second), offer, "这是网站的安全验证（滑块）页面，不是商品页：");
  ASSERT_TRUE(bridge->Send(R"({"type":"ping"})"));
  const auto pong = bridge->Next();
  ASSERT_TRUE(pong);
  EXPECT_EQ(json::parse(*pong)["type"], "pong");
  EXPECT_FALSE(std::filesystem::exists(none));
  bridge->CloseInput();
  EXPECT_EQ(bridge->Wait(), 0);
}

// Every kind of bad message gets one error and the host reads on; nothing
// of a job is made.
TEST_F(BridgeTest, BadMessagesAreAnsweredAndPassedOver) {
  const ShownItem item = ItemPage("5710007", "帆布包");
  const json page = {{"url", item.url}, {"title", item.title}, {"html", item.Document()}};
  const std::string listing = "https://shop1.taobao.com/search.htm?id=5";
  const struct {
    const char* what;
    std::string body;
    std::string error;  // the start of the error message
    const char* code;   // what the extension acts on
  } cases[] = {
      {"not JSON", "hello", "消息不是 JSON 对象", "bad-message"},
      {"empty", "", "消息不是 JSON 对象", "bad-message"},
      {"not UTF-8", "{\"type\":\"p\xff\"}", "消息不是 JSON 对象", "bad-message"},
      {"not an object", "[\"ping\"]", "消息不是 JSON 对象", "bad-message"},
      // Copied whole, a type nested 50,000 deep ended the host.
      {"a type nested 50,000 deep", "{\"type\":" + Nested(50'000) + "}", "消息嵌套超过 64 层，未读取",
       "bad-message"},
      {"a page nested 50,000 deep",
       json{{"type", "download"}, {"pages", {page}}}.dump().insert(1, "\"deep\":" + Nested(50'000) + ","),
       "消息嵌套超过 64 层，未读取", "bad-message"},
      {"no type", "{}", "未知的消息类型：null", "unknown-type"},
      {"unknown type", R"({"type":"jump"})", "未知的消息类型：jump", "unknown-type"},
      {"type not text", R"({"type":7})", "未知的消息类型：7", "unknown-type"},
      {"a long type, named cut short", json{{"type", std::string(1 << 20, 'x')}}.dump(),
       "未知的消息类型：" + std::string(200, 'x') + "…", "unknown-type"},
      {"no pages", R"({"type":"download"})", "下载消息里没有网页", "bad-message"},
      {"no page in pages", R"({"type":"download","pages":[]})", "下载消息里没有网页", "bad-message"},
      {"a page without html", json{{"type", "download"}, {"pages", {{{"url", item.url}}}}}.dump(),
       "网页缺少地址或内容", "bad-message"},
      {"a shop's listing page",
       json{{"type", "download"}, {"pages", {page, {{"url", listing}, {"html", "<html></html>"}}}}}.dump(),
       "不是淘宝、天猫或1688的商品页：" + listing, "not-an-item-page"},
      {"another site",
       json{{"type", "download"},
            {"pages", {{{"url", "https://example.org/item.htm?id=1"}, {"html", item.Document()}}}}}
           .dump(),
       "不是淘宝、天猫或1688的商品页：https://example.org/item.htm?id=1", "not-an-item-page"},
      {"an unknown option",
       json{{"type", "download"}, {"pages", {page}}, {"save", save}, {"options", {"--flat", "--fast"}}}
           .dump(),
       "未知的选项：--fast", "bad-message"},
      {"a save location that is no text", json{{"type", "download"}, {"pages", {page}}, {"save", 5}}.dump(),
       "保存位置须是一个文件夹", "bad-message"},
  };
  auto bridge = Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(bridge->Send(c.body));
    const auto answer = bridge->Next();
    ASSERT_TRUE(answer);
    const json error = json::parse(*answer);
    EXPECT_EQ(error["type"], "error");
    EXPECT_EQ(error["code"], c.code);
    EXPECT_TRUE(error["message"].get<std::string>().starts_with(c.error)) << error.dump();
    ASSERT_TRUE(bridge->Send(R"({"type":"ping"})"));
    const auto pong = bridge->Next();
    ASSERT_TRUE(pong);
    EXPECT_EQ(json::parse(*pong)["type"], "pong");
  }
  // A message cut short by the end of the input is no message.
  ASSERT_TRUE(bridge->Write(testing::BridgeSession::Frame(R"({"type":"ping"})").substr(0, 9)));
  bridge->CloseInput();
  EXPECT_EQ(bridge->Wait(), 0);
  EXPECT_EQ(bridge->Unread(), "");
  EXPECT_EQ(Folders(save), std::vector<std::string>{});
  EXPECT_EQ(Folders(home + "/Pictures"), std::vector<std::string>{});
}

// A length above 64 MiB is no browser's message: the host says so and ends
// at once, without waiting for a body that never comes, stopping its job.
TEST_F(BridgeTest, OverlongMessageEndsTheHost) {
  for (const std::uint32_t length : {(64u << 20) + 1, 0xFFFFFFFFu}) {
    SCOPED_TRACE(length);
    const ShownItem item = ItemPage("5710008", "长裙");
    Serve(item, std::chrono::seconds(20));
    auto bridge = Start("600");  // no stall ends the picture before the stop
    ASSERT_TRUE(bridge->Send(DownloadMessage({item}, save + "/" + std::to_string(length))));
    std::string header(sizeof length, '\0');
    std::memcpy(header.data(), &length, sizeof length);
    ASSERT_TRUE(bridge->Write(header + "{\"type\":"));  // the input stays open
    std::vector<json> messages;
    while (const auto body = bridge->Next()) messages.push_back(json::parse(*body));
    ASSERT_FALSE(messages.empty());
    const auto error =
        std::find_if(messages.begin(), messages.end(), [](const json& m) { return m["type"] == "error"; });
    ASSERT_NE(error, messages.end());
    EXPECT_NE(error->at("message").get<std::string>().find("消息过长"), std::string::npos);
    EXPECT_EQ(error->at("code"), "too-large");
    EXPECT_EQ(messages.back()["type"], "end");
    EXPECT_EQ(messages.back()["exit"], 130);
    EXPECT_EQ(bridge->Wait(std::chrono::seconds(10)), 1);
  }
}

// A job that cannot start (its save location cannot hold a folder) is
// refused as download refuses it: an error, an end with exit status 2, and
// the host reads on.
TEST_F(BridgeTest, RefusedStart) {
  const ShownItem item = ItemPage("5710014", "草帽");
  testing::WriteFileBytes(save + "/taken", "a file, not a folder");
  auto bridge = Start();
  ASSERT_TRUE(bridge->Send(DownloadMessage({item}, save + "/taken/below")));
  const std::vector<json> messages = UntilEnd(*bridge);
  ASSERT_GE(messages.size(), 2u);
  const json& error = messages[messages.size() - 2];
  EXPECT_EQ(error["type"], "error");
  EXPECT_NE(error["message"], "");
  EXPECT_EQ(error["code"], "job-refused");
  EXPECT_EQ(messages.back()["exit"], 2);
  EXPECT_EQ(messages.back()["job"], "");
  ASSERT_TRUE(bridge->Send(R"({"type":"ping"})"));
  const auto pong = bridge->Next();
  ASSERT_TRUE(pong);
  EXPECT_EQ(json::parse(*pong)["type"], "pong");
  EXPECT_EQ(Folders(PagesKept()), std::vector<std::string>{});
}

// Without save and options the host takes what the window remembers; with
// nothing remembered, the pictures folder + "/淘图" and the window's start
// states.
TEST_F(BridgeTest, RememberedSaveLocationAndOptions) {
  const ShownItem item = ItemPage("5710009", "亚麻桌布");
  Serve(item);
  const json page = {{"url", item.url}, {"title", item.title}, {"html", item.Document()}};
  const std::string message = json{{"type", "download"}, {"pages", {page}}}.dump();
  const std::string remembered = save + "/remembered";
  struct {
    const char* what;
    std::string settings;  // "" none
    std::string saveFolder;
    std::string itemFolder;  // its name in the job folder
  } cases[] = {
      {"nothing remembered", "", home + "/Pictures/淘图", item.id + "_岚川淘图"},
      {"the window's last job",
       json{{"saveFolder", remembered}, {"jobOptions", {"--title", "--no-csv"}}}.dump(), remembered,
       item.id + "_岚川淘图_" + item.title},
      // 200 KB nested 100,000 deep: copied whole, it ended the host.
      {"a settings file nested 100,000 deep",
       json{{"saveFolder", remembered}}.dump().insert(1, "\"later\":" + Nested(100'000) + ","),
       home + "/Pictures/淘图", item.id + "_岚川淘图"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.settings.empty()) testing::WriteFileBytes(home + "/.config/taotu/settings.json", c.settings);
    auto bridge = Start();
    ASSERT_TRUE(bridge->Send(message));
    const std::vector<json> messages = UntilEnd(*bridge);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back()["exit"], 0) << messages.back().dump();
    const std::string job = messages.back()["job"];
    EXPECT_EQ(std::filesystem::path(job).parent_path().string(), c.saveFolder);
    EXPECT_TRUE(std::filesystem::is_directory(job + "/" + c.itemFolder)) << job;
    EXPECT_EQ(std::filesystem::exists(job + "/岚川淘图CSV复合数据包.csv"), c.saveFolder != remembered);
    bridge->CloseInput();
    EXPECT_EQ(bridge->Wait(), 0);
    // The browser keeps the host's standard error in its log.
    EXPECT_EQ(bridge->Err().find("设置文件嵌套超过 64 层，已用默认设置") != std::string::npos,
              c.settings.size() > 100'000)
        << bridge->Err();
  }
}

// A shop message: the shop's signed item-list calls made with the cookies of
// the sign-in the window last chose, a line for each page taken; a slider
// half-way stops the walk, which keeps its links and says what happened.
// No cookie value goes out in any message.
TEST_F(BridgeTest, ShopWalkWithTheWindowsSignIn) {
  const std::string session = "s3ss10n-v4lue", token = "7f3e9b1c2d4a";
  testing::MtopGateway gateway(".taobao.com");
  gateway.TakeToken(token);
  // Set before the site serves the gateway: its thread reads the answerer.
  std::atomic<bool> slider = false;
  gateway.answer = [&slider](const json& data) {
    const int page = data.value("page", 0);
    testing::MtopGateway::Answer answer;
    if (page == 2 && slider) answer.refusal = {"FAIL_SYS_USER_VALIDATE", "RGV587_ERROR::SM::哎哟喂,被挤爆啦"};
    const std::string id = std::to_string(50 + page);
    answer.data = {{"data", {{{"itemId", id}, {"itemUrl", "//item.taobao.com/item.htm?id=" + id}}}},
                   {"hasNext", page < 2},
                   {"totalCnt", 2},
                   {"page", page}};
    return answer;
  };
  site.ServeWith("http://h5api.m.taobao.com/h5/mtop.taobao.shop.simple.item.fetch/1.0/", std::ref(gateway));
  site.Serve(
      "http://lanchuan.taobao.com/search.htm?search=y",
      Answer(200, testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/shops/taobao_shop_today.html")));
  const std::string cookies = dir.Path() + "/cookies.txt";
  testing::WriteFileBytes(cookies, ".taobao.com\tTRUE\t/\tFALSE\t0\tcookie2\t" + session +
                                       "\n.taobao.com\tTRUE\t/\tFALSE\t0\t_m_h5_tk\t" + token +
                                       "_1900000000000\n");
  testing::WriteFileBytes(home + "/.config/taotu/settings.json",
                          json{{"signIn", {"--cookies", cookies}}}.dump());

  const auto walk = [&] {
    auto bridge = Start();
    EXPECT_TRUE(
        bridge->Send(R"({"type":"shop","address":"https://lanchuan.taobao.com/search.htm?search=y"})"));
    std::vector<json> messages;
    while (const auto body = bridge->Next()) {
      EXPECT_EQ(body->find(session), std::string::npos);
      EXPECT_EQ(body->find(token), std::string::npos);
      messages.push_back(json::parse(*body));
      if (messages.back()["type"] == "shop-end") break;
    }
    bridge->CloseInput();
    EXPECT_EQ(bridge->Wait(), 0);
    return messages;
  };

  const std::vector<json> walked = walk();
  ASSERT_FALSE(walked.empty());
  EXPECT_EQ(
      walked.back(),
      (json{{"type", "shop-end"},
            {"exit", 0},
            {"links", {"http://item.taobao.com/item.htm?id=51", "http://item.taobao.com/item.htm?id=52"}},
            {"message", ""}}));
  EXPECT_EQ(LineTexts(walked).back(), "已读取 2 页，已收集 2 个宝贝链接");

  slider = true;
  const std::vector<json> checked = walk();
  ASSERT_FALSE(checked.empty());
  const json& end = checked.back();
  ASSERT_EQ(end["type"], "shop-end") << end.dump();
  EXPECT_EQ(end["exit"], 1);
  EXPECT_EQ(end["links"], json{"http://item.taobao.com/item.htm?id=51"});
  EXPECT_NE(end["message"].get<std::string>().find("安全验证（滑块）"), std::string::npos) << end.dump();
  // Two walks: two pages, then one and the slider's refusal, each call signed.
  EXPECT_GE(gateway.Calls().size(), 4u);
}

}  // namespace
}  // namespace taotu
