// The extension in Debian's chromium: loaded from browser/, with the host
// manifest installed for a test HOME, it turns the item page the browser
// shows (reached through the test site as proxy) into a job when its button
// is pressed; the job folder holds what taotu-cli download makes of the same
// page saved from the browser.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/codepage.h"
#include "support/cli_runner.h"
#include "support/shown_item.h"
#include "support/temp_dir.h"
#include "support/test_site.h"
#include "support/todays_shop_pages.h"

namespace taotu {
namespace {

using nlohmann::json;

class ExtensionTest : public ::testing::Test {
 protected:
  ExtensionTest() : home(dir.Path() + "/home"), save(dir.Path() + "/save") {
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(save);
  }

  // The launcher the browser starts: the bridge of this build, reaching the
  // sites through the test site, with the programs of `dir`/bin first on
  // its PATH.
  void InstallHost() {
    const std::string launcher = dir.Path() + "/taotu-bridge";
    testing::WriteFileBytes(launcher, "#!/bin/sh\nexport http_proxy=" + site.ProxyUrl() +
                                          " TAOTU_STALL_TIMEOUT=2 TAOTU_CONNECT_TIMEOUT=2"
                                          " TAOTU_LISTING_PAUSE_MS=0 PATH='" +
                                          dir.Path() + "/bin':\"$PATH\"\nexec '" +
                                          std::string(TAOTU_CLI_PATH) + "' bridge \"$@\"\n");
    ::chmod(launcher.c_str(), 0755);
    const json manifest = {{"name", "taotu.bridge"},
                           {"description", "taotu-cli bridge of the build under test"},
                           {"path", launcher},
                           {"type", "stdio"},
                           {"allowed_origins", {"chrome-extension://" TAOTU_EXTENSION_ID "/"}}};
    testing::WriteFileBytes(home + "/.config/chromium/NativeMessagingHosts/taotu.bridge.json",
                            manifest.dump(2));
  }

  void Serve(const testing::ShownItem& item, std::chrono::milliseconds pictureDelay = {}) {
    site.Serve(item.url, testing::Answer(200, platform::Utf8ToGbk(item.Document())));
    testing::Reply thumb = testing::Answer(200, testing::PictureBytes(item.thumb, 40));
    thumb.delay = pictureDelay;
    site.Serve(item.thumb, thumb);
    site.ServePicture(item.detail, 50);
    site.Serve(item.desc, testing::Answer(200, platform::Utf8ToGbk("var desc='<p><img src=\"" + item.detail +
                                                                   "\"></p>';")));
  }

  // taotu-cli download of the pages saved from the browser, into `saveFolder`;
  // its job folder.
  std::string DownloadSaved(const std::vector<testing::ShownItem>& items, const std::string& saveFolder) {
    std::vector<std::string> args{"download", "--no-other", "--save", saveFolder};
    for (const testing::ShownItem& item : items) {
      const std::string saved = dir.Path() + "/saved/" + item.id + ".html";
      testing::WriteFileBytes(saved, item.SavedGbk());
      args.push_back(saved);
    }
    testing::CliOptions options;
    options.env = {{"http_proxy", site.ProxyUrl()}, {"TAOTU_STALL_TIMEOUT", "2"}};
    std::filesystem::create_directories(saveFolder);
    const testing::CliRun cli = testing::RunCli(TAOTU_CLI_PATH, args, options);
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    std::string job;
    for (const auto& e : std::filesystem::directory_iterator(saveFolder)) job = e.path().string();
    return job;
  }

  void Remember(const std::string& saveFolder, const std::vector<std::string>& options) {
    testing::WriteFileBytes(home + "/.config/taotu/settings.json",
                            json{{"saveFolder", saveFolder}, {"jobOptions", options}}.dump());
  }

  // The driver's report: how the button was pressed and the job's state.
  // The browser's profile is the fresh one of the test HOME, where it
  // finds the host's manifest.
  json PressButton(const std::string& url, const std::string& press = "one",
                   const std::string& screenshot = "", const std::string& other = "") {
    std::vector<std::string> args{TAOTU_BROWSER_DRIVER,
                                  "--chromium",
                                  TAOTU_CHROMIUM,
                                  "--extension",
                                  TAOTU_EXTENSION_DIR,
                                  "--profile",
                                  home + "/.config/chromium",
                                  "--proxy",
                                  "127.0.0.1:" + std::to_string(site.Port()),
                                  "--url",
                                  url};
    args.insert(args.end(), {"--press", press});
    if (!screenshot.empty()) args.insert(args.end(), {"--screenshot", screenshot});
    if (!other.empty()) args.insert(args.end(), {"--other", other});
    testing::CliOptions options;
    options.env = {
        {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}, {"XDG_CACHE_HOME", home + "/.cache"}};
    options.deadline = std::chrono::seconds(150);
    const testing::CliRun run = testing::RunCli(TAOTU_NODE, args, options);
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 4000);
    if (std::getenv("TAOTU_CHROMIUM_LOG") != nullptr) std::cerr << run.err;  // the browser's log, asked for
    const auto lines = run.OutLines();
    return lines.empty() ? json() : json::parse(lines.back(), nullptr, false);
  }

  testing::TempDir dir;
  std::string home, save;
  testing::TestSite site;
};

TEST_F(ExtensionTest, ButtonMakesTheShownPageAJob) {
  const testing::ShownItem item = testing::ItemPage("5710010", "纯棉婴儿连体衣", "http");
  Serve(item);
  InstallHost();
  Remember(save + "/bridge", {"--no-other"});

  const std::string screenshot = TAOTU_POPUP_SCREENSHOT;
  const json report = PressButton(item.url, "one", screenshot);
  ASSERT_TRUE(report.is_object()) << report.dump();
  EXPECT_EQ(report["pressed"], "popup");  // the popup opened as a click opens it
  const json& job = report["job"];
  ASSERT_EQ(job["phase"], "ended") << job.dump();
  EXPECT_EQ(job["error"], "");
  ASSERT_TRUE(job["end"].is_object()) << job.dump();
  EXPECT_EQ(job["end"]["exit"], 0);
  EXPECT_EQ(job["end"]["status"], "（1/1）全部下载完毕！");
  EXPECT_EQ(job["lines"].back(), "（1/1）全部下载完毕！");
  const std::string bridgeJob = job["end"]["job"];
  EXPECT_EQ(std::filesystem::path(bridgeJob).parent_path(), save + "/bridge");

  // The same page saved from the browser, given to taotu-cli download.
  const std::string cliJob = DownloadSaved({item}, save + "/cli");
  const testing::JobSnapshot got = testing::TakeJob(bridgeJob);
  testing::ExpectSameJob(got, testing::TakeJob(cliJob));
  EXPECT_TRUE(got.contains(item.id + "_岚川淘图/主图及属性图/1.jpg"));
  EXPECT_TRUE(got.contains(item.id + "_岚川淘图/宝贝描述/详情.html"));
  EXPECT_EQ(got.count(item.id + "_岚川淘图/淘图记录.txt") ? got.at(item.id + "_岚川淘图/淘图记录.txt") : "",
            platform::Utf8ToGbk(item.title + "\r\n" + item.url));
  EXPECT_TRUE(std::filesystem::is_regular_file(screenshot));
  EXPECT_EQ(job["openedReport"], "file://" + job["end"]["report"].get<std::string>());
}

// 发送所有商品页: every tab that shows an item page, as one job in tab
// order, as download makes it of the pages saved in that order.
TEST_F(ExtensionTest, AllItemTabsAsOneJob) {
  const std::vector<testing::ShownItem> items = {testing::ItemPage("5710012", "真丝围巾", "http"),
                                                 testing::ItemPage("5710011", "羊毛大衣", "http")};
  for (const auto& item : items) Serve(item);
  InstallHost();
  Remember(save + "/bridge", {"--no-other"});

  const json report = PressButton(items[0].url + "," + items[1].url, "all");
  ASSERT_TRUE(report.is_object()) << report.dump();
  EXPECT_EQ(report["pressed"], "发送所有商品页（2）");
  const json& job = report["job"];
  ASSERT_TRUE(job["end"].is_object()) << job.dump();
  EXPECT_EQ(job["end"]["exit"], 0);
  EXPECT_EQ(job["end"]["status"], "（2/2）全部下载完毕！");
  ASSERT_EQ(job["pages"].size(), 2u);
  EXPECT_EQ(job["pages"][0]["url"], items[0].url);
  EXPECT_EQ(job["pages"][1]["url"], items[1].url);
  testing::ExpectSameJob(testing::TakeJob(job["end"]["job"]),
                         testing::TakeJob(DownloadSaved(items, save + "/cli")));
}

// A Taobao page of today's form whose description the site loads only when
// it scrolls into view (here a script of the page fills it then, as the
// site's does): the page the button sends holds the description's
// pictures, and the job copies the item's own pictures and its description.
TEST_F(ExtensionTest, TodaysPageIsSentWithItsDescription) {
  const std::string today = std::string(TAOTU_TEST_DATA) + "/pages/today/";
  const auto overHttp = [](std::string text) {
    for (std::size_t at = text.find("https:"); at != std::string::npos; at = text.find("https:", at)) {
      text.erase(at + 4, 1);
    }
    return text;
  };
  const std::string rendered = overHttp(testing::ReadFileBytes(today + "taobao_rendered.html"));
  const std::size_t descStart = rendered.find('>', rendered.find("id=\"imageTextInfo-content\"")) + 1;
  const std::size_t descEnd = rendered.find("</div></div><div class=\"Recommend--root", descStart);
  ASSERT_LT(descEnd, rendered.size());
  // The pictures wait on the site's placeholder until then.
  std::string description = rendered.substr(descStart, descEnd - descStart);
  for (std::size_t at = description.find(" src=\""); at != std::string::npos;
       at = description.find(" src=\"", at + 1)) {
    description.replace(at + 6, description.find('"', at + 6) - at - 6, "//g.alicdn.com/s.gif");
  }
  std::string page = overHttp(testing::ReadFileBytes(today + "taobao_server.html"));
  const std::size_t box = page.find("<div class=\"Desc--root");
  ASSERT_NE(box, std::string::npos);
  page.insert(box, "<div style=\"height:6000px\"></div>");
  page.insert(page.rfind("</body>"),
              "<script>(function () { var box = document.getElementById('imageTextInfo-content');"
              "new IntersectionObserver(function (seen, watch) { if (!seen[0].isIntersecting) return;"
              "box.innerHTML = " +
                  json(description).dump() + "; watch.disconnect(); }).observe(box); })();</script>");
  const std::string url = "http://item.taobao.com/item.htm?id=1029384756102";
  site.Serve(url, testing::Answer(200, page));
  const json expect = json::parse(testing::ReadFileBytes(today + "taobao_rendered.expect.json"));
  const auto serve = [&](const json& address) {
    if (!address.is_string()) return;
    std::string fetched = overHttp(address);
    if (fetched.starts_with("//")) fetched.insert(0, "http:");
    site.ServePicture(fetched, 60);
  };
  for (const json& address : expect["gallery"]) serve(address);
  for (const json& address : expect["videos"]) serve(address);
  for (const json& swatch : expect["swatches"]) serve(swatch["picture"]);
  for (const json& address : expect["description"]["pictures"]) serve(address);
  InstallHost();
  Remember(save, {"--no-other"});

  const json report = PressButton(url);
  ASSERT_TRUE(report.is_object()) << report.dump();
  const json& job = report["job"];
  ASSERT_TRUE(job["end"].is_object()) << job.dump();
  EXPECT_EQ(job["end"]["exit"], 0) << job.dump();
  const std::string item = job["end"]["job"].get<std::string>() + "/1029384756102_岚川淘图";
  std::vector<std::string> main, desc;
  for (const auto& e : std::filesystem::directory_iterator(item + "/主图及属性图")) main.push_back(e.path());
  for (const auto& e : std::filesystem::directory_iterator(item + "/宝贝描述")) desc.push_back(e.path());
  EXPECT_EQ(main.size(), 9u);  // 5 gallery pictures, 3 swatches, the video
  EXPECT_EQ(desc.size(), expect["description"]["pictures"].size() + 1);  // and 详情.html
}

// 停止 in the popup stops the job as SIGINT stops download.
TEST_F(ExtensionTest, StopInThePopup) {
  const testing::ShownItem item = testing::ItemPage("5710013", "棉麻衬衫", "http");
  Serve(item, std::chrono::seconds(30));  // far longer than a stop may take
  InstallHost();
  Remember(save, {});

  const auto pressed = std::chrono::steady_clock::now();
  const json report = PressButton(item.url, "stop");
  ASSERT_TRUE(report.is_object()) << report.dump();
  const json& job = report["job"];
  ASSERT_TRUE(job["end"].is_object()) << job.dump();
  EXPECT_EQ(job["end"]["exit"], 130);
  EXPECT_EQ(job["end"]["status"], "（1/1）下载已停止！");
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(25));
}

// After a job, the popup over a page that is no item page says so, and shows
// nothing of that job as if it were this page's; nor does it send anything.
TEST_F(ExtensionTest, PopupOnAnotherPageSaysItIsNoItemPage) {
  const testing::ShownItem item = testing::ItemPage("5710016", "针织开衫", "http");
  Serve(item);
  const std::string other = "http://www.taobao.com/markets/home";
  site.Serve(other, testing::Answer(200, "<html><head><title>淘宝</title></head><body>首页</body></html>"));
  InstallHost();
  Remember(save, {"--no-other"});

  const json report = PressButton(item.url, "elsewhere", "", other);
  ASSERT_TRUE(report.is_object()) << report.dump();
  ASSERT_EQ(report["job"]["end"]["exit"], 0) << report.dump();
  EXPECT_EQ(report["elsewhere"],
            (json{{"status", "这个网页不是淘宝、天猫或1688的商品页。打开商品页，再点这个按钮。"},
                  {"pages", 0},
                  {"lines", false},
                  {"links", false},
                  {"sendTab", false}}));
  EXPECT_EQ(report["jobAfter"]["end"], report["job"]["end"]);  // no job was sent from there
}

// 停止, then 继续 in the popup over the page: the job goes on in its folder
// and the popup follows it to its end, as download --resume finishes it.
TEST_F(ExtensionTest, ContinueAfterStopInThePopup) {
  const testing::ShownItem item = testing::ItemPage("5710017", "亚麻长裤", "http");
  Serve(item);
  testing::Reply stalled = testing::Answer(200, testing::PictureBytes(item.thumb, 40));
  stalled.delay = std::chrono::seconds(30);  // far longer than the stop may take
  site.ServeInTurn(item.thumb, {stalled, testing::Answer(200, testing::PictureBytes(item.thumb, 40))});
  InstallHost();
  Remember(save, {"--no-other"});

  const json report = PressButton(item.url, "resume");
  ASSERT_TRUE(report.is_object()) << report.dump();
  ASSERT_TRUE(report["stopped"]["end"].is_object()) << report.dump();
  EXPECT_EQ(report["stopped"]["end"]["exit"], 130);
  const json& job = report["job"];
  ASSERT_TRUE(job["end"].is_object()) << job.dump();
  EXPECT_EQ(job["end"]["exit"], 0) << job.dump();
  EXPECT_EQ(job["end"]["status"], "（1/1）全部下载完毕！");
  EXPECT_EQ(job["end"]["job"], report["stopped"]["end"]["job"]);  // the same folder
  EXPECT_EQ(report["popupAtEnd"],
            (json{{"status", "（1/1）全部下载完毕！"}, {"resume", false}, {"folder", true}}));
  EXPECT_EQ(testing::ReadFileBytes(job["end"]["job"].get<std::string>() + "/" + item.id +
                                   "_岚川淘图/主图及属性图/1.jpg"),
            testing::PictureBytes(item.thumb, 40));
}

// 打开任务文件夹 goes to the desktop through the host (here a stand-in
// xdg-open that notes what it was given), not to a tab of the browser.
TEST_F(ExtensionTest, OpenFolderThroughTheDesktop) {
  const testing::ShownItem item = testing::ItemPage("5710018", "羊绒围巾", "http");
  Serve(item);
  InstallHost();
  const std::string opened = dir.Path() + "/opened.txt";
  testing::WriteFileBytes(dir.Path() + "/bin/xdg-open",
                          "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + opened + "'\n");
  ::chmod((dir.Path() + "/bin/xdg-open").c_str(), 0755);
  Remember(save, {"--no-other"});

  const json report = PressButton(item.url, "folder");
  ASSERT_TRUE(report.is_object()) << report.dump();
  const json& job = report["job"];
  ASSERT_TRUE(job["end"].is_object()) << job.dump();
  EXPECT_EQ(job["opened"], true) << job.dump();
  EXPECT_EQ(testing::ReadFileBytes(opened), job["end"]["job"].get<std::string>() + "\n");
  for (const json& tab : report["tabs"]) EXPECT_FALSE(tab.get<std::string>().starts_with("file:")) << tab;
}

// Without its host the extension says where the host's manifest belongs,
// for Chromium and for Firefox, in words that end once.
TEST_F(ExtensionTest, WithoutItsHostSaysWhereTheManifestGoes) {
  const testing::ShownItem item = testing::ItemPage("5710019", "丝绒抱枕", "http");
  Serve(item);

  const json report = PressButton(item.url);
  ASSERT_TRUE(report.is_object()) << report.dump();
  const std::string error = report["job"]["error"];
  EXPECT_NE(error.find("~/.config/chromium/NativeMessagingHosts/"), std::string::npos) << error;
  EXPECT_NE(error.find("~/.mozilla/native-messaging-hosts/"), std::string::npos) << error;
  for (const char* doubled : {"。。", ".。", "。.", "..", "，。"})
    EXPECT_EQ(error.find(doubled), std::string::npos) << error;
}

// 收集本店全部宝贝 on a shop's page: the host walks the shop's pages (today's
// asynchronous search, two pages) and the popup offers the links it
// collected as one job, which the host downloads.
TEST_F(ExtensionTest, ShopButtonCollectsTheShopAndDownloadsIt) {
  const std::vector<testing::ShownItem> items = {testing::ItemPage("5710021", "棉麻T恤", "http"),
                                                 testing::ItemPage("5710022", "牛仔短裤", "http"),
                                                 testing::ItemPage("5710023", "帆布鞋", "http")};
  for (const auto& item : items) Serve(item);
  const testing::AsyncShop shop{"http://lanchuan.taobao.com", "item.taobao.com"};
  shop.Serve(site, {{items[0].id, items[1].id}, {items[2].id}});
  InstallHost();
  Remember(save, {"--no-other"});

  const json report = PressButton(shop.SearchPage(), "shop");
  ASSERT_TRUE(report.is_object()) << report.dump();
  const json& walk = report["walk"];
  ASSERT_TRUE(walk["end"].is_object()) << walk.dump();
  EXPECT_EQ(walk["end"]["exit"], 0) << walk.dump();
  EXPECT_EQ(walk["links"], (json{shop.Link(items[0].id), shop.Link(items[1].id), shop.Link(items[2].id)}));
  EXPECT_EQ(walk["lines"].back(), "已读取 2 页，已收集 3 个宝贝链接");
  EXPECT_EQ(report["pressed"], "下载这些宝贝（3）");
  EXPECT_TRUE(report["saveLinks"].get<bool>());
  const json& job = report["job"];
  ASSERT_TRUE(job["end"].is_object()) << job.dump();
  EXPECT_EQ(job["end"]["exit"], 0) << job.dump();
  EXPECT_EQ(job["end"]["status"], "（3/3）全部下载完毕！");
  for (const auto& item : items) {
    EXPECT_EQ(testing::ReadFileBytes(job["end"]["job"].get<std::string>() + "/" + item.id +
                                     "_岚川淘图/主图及属性图/1.jpg"),
              testing::PictureBytes(item.thumb, 40))
        << item.id;
  }
}

// 收集本页显示的宝贝 on a shop's listing page: the item links it shows, each
// once, in page order, without their fragments and without the links that
// are no item's; the job of them is the host's.
TEST_F(ExtensionTest, PageLinksOfAListingBecomeAJob) {
  const std::vector<testing::ShownItem> items = {testing::ItemPage("5710024", "草编包", "http"),
                                                 testing::ItemPage("5710025", "遮阳帽", "http")};
  for (const auto& item : items) Serve(item);
  const std::string listing = "http://lanchuan.tmall.com/category-1.htm";
  site.Serve(listing,
             testing::Answer(200, platform::Utf8ToGbk(
                                      "<html><head><meta charset=\"gbk\"><title>店铺</title></head><body>"
                                      "<a href=\"//item.taobao.com/item.htm?id=5710024\">包</a>"
                                      "<a href=\"/category-2.htm\">下一页</a>"
                                      "<a href=\"http://item.taobao.com/item.htm?id=5710025#detail\">帽</a>"
                                      "<a href=\"http://item.taobao.com/item.htm?id=5710024\">包</a>"
                                      "<a href=\"http://s.taobao.com/search?q=x\">搜</a>"
                                      "</body></html>")));
  InstallHost();
  Remember(save, {"--no-other"});

  const json report = PressButton(listing, "pagelinks");
  ASSERT_TRUE(report.is_object()) << report.dump();
  EXPECT_EQ(report["walk"]["links"], (json{items[0].url, items[1].url})) << report["walk"].dump();
  EXPECT_EQ(report["pressed"], "下载这些宝贝（2）");
  const json& job = report["job"];
  ASSERT_TRUE(job["end"].is_object()) << job.dump();
  EXPECT_EQ(job["end"]["exit"], 0) << job.dump();
  EXPECT_EQ(job["end"]["status"], "（2/2）全部下载完毕！");
}

// Firefox, where its version installs an add-on through WebDriver BiDi:
// 发送所有商品页 in the popup makes the item page shown a job, as download
// makes it of the same page saved.
TEST_F(ExtensionTest, FirefoxSendsTheShownPage) {
  if (std::string(TAOTU_FIREFOX).empty()) GTEST_SKIP() << "no firefox-esr here";
  // The driver speaks BiDi over a WebSocket, which Node has from 20.10 on.
  const testing::CliRun websocket = testing::RunCli(
      TAOTU_NODE,
      {"--experimental-websocket", "-e", "process.exit(typeof WebSocket === 'function' ? 0 : 1)"});
  if (websocket.exitCode != 0) GTEST_SKIP() << "this node has no WebSocket";
  const testing::ShownItem item = testing::ItemPage("5710015", "亚麻桌布", "http");
  Serve(item);
  InstallHost();
  const json manifest = {{"name", "taotu.bridge"},
                         {"description", "taotu-cli bridge of the build under test"},
                         {"path", dir.Path() + "/taotu-bridge"},
                         {"type", "stdio"},
                         {"allowed_extensions", {TAOTU_FIREFOX_EXTENSION_ID}}};
  testing::WriteFileBytes(home + "/.mozilla/native-messaging-hosts/taotu.bridge.json", manifest.dump(2));
  Remember(save + "/bridge", {"--no-other"});

  testing::CliOptions options;
  options.env = {
      {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}, {"XDG_CACHE_HOME", home + "/.cache"}};
  options.deadline = std::chrono::seconds(150);
  const testing::CliRun run =
      testing::RunCli(TAOTU_NODE,
                      {"--experimental-websocket", TAOTU_FIREFOX_DRIVER, "--firefox", TAOTU_FIREFOX,
                       "--extension", TAOTU_EXTENSION_DIR, "--profile", dir.Path() + "/firefox", "--proxy",
                       "127.0.0.1:" + std::to_string(site.Port()), "--url", item.url},
                      options);
  if (run.exitCode == 77) GTEST_SKIP() << run.err;
  ASSERT_EQ(run.exitCode, 0) << run.err.substr(0, 4000);
  const json report = json::parse(run.OutLines().back(), nullptr, false);
  ASSERT_TRUE(report.is_object()) << run.out;
  const json& job = report["job"];
  ASSERT_TRUE(job["end"].is_object()) << job.dump();
  EXPECT_EQ(job["end"]["exit"], 0);
  EXPECT_EQ(job["end"]["status"], "（1/1）全部下载完毕！");
  testing::ExpectSameJob(testing::TakeJob(job["end"]["job"]),
                         testing::TakeJob(DownloadSaved({item}, save + "/cli")));
}

}  // namespace
}  // namespace taotu
