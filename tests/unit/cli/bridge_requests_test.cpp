// The bridge's readers of the extension's messages, without a host: what
// each message asks for, and the code and words of each refusal.
#include "cli/bridge_requests.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/bridge_answer.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "record/journal.h"
#include "record/option_interlocks.h"
#include "record/options.h"
#include "record/report.h"
#include "support/temp_dir.h"

namespace taotu {
namespace {

using nlohmann::json;
namespace code = cli::protocol::code;

const json kItem = {{"url", "https://item.taobao.com/item.htm?id=5710001"}, {"html", "<html>item</html>"}};

TEST(BridgeRequests, DownloadRefusals) {
  frontend::UserSettings window;
  window.saveFolder = "/tmp/window";
  const struct {
    json message;
    std::string_view code;
    std::string why;
  } cases[] = {
      {{{"type", "download"}}, code::kBadMessage, "下载消息里没有网页"},
      {{{"pages", json::array()}}, code::kBadMessage, "下载消息里没有网页"},
      {{{"pages", "x"}}, code::kBadMessage, "下载消息里没有网页"},
      {{{"pages", {{{"url", "https://item.taobao.com/item.htm?id=1"}}}}},
       code::kBadMessage,
       "网页缺少地址或内容"},
      {{{"pages", {1}}}, code::kBadMessage, "网页缺少地址或内容"},
      {{{"pages", {kItem, {{"url", "https://lanchuan.taobao.com/"}, {"html", ""}}}}},
       code::kNotAnItemPage,
       "不是淘宝、天猫或1688的商品页：https://lanchuan.taobao.com/"},
      {{{"pages", {kItem}}, {"options", "--title"}}, code::kBadMessage, "选项须是一组参数"},
      {{{"pages", {kItem}}, {"options", {"--title", 1}}}, code::kBadMessage, "选项须是一组参数"},
      {{{"pages", {kItem}}, {"options", {"--title", "--nope"}}}, code::kBadMessage, "未知的选项：--nope"},
      {{{"pages", {kItem}}, {"save", ""}}, code::kBadMessage, "保存位置须是一个文件夹"},
      {{{"pages", {kItem}}, {"save", 5}}, code::kBadMessage, "保存位置须是一个文件夹"},
      {{{"addresses", json::array()}}, code::kBadMessage, "下载消息里没有宝贝地址"},
      {{{"addresses", {"https://item.taobao.com/item.htm?id=1", 2}}}, code::kBadMessage, "宝贝地址须是文字"},
      {{{"addresses", {"https://item.taobao.com/item.htm?id=1", "https://s.taobao.com/search?q=1"}}},
       code::kNotAnItemPage,
       "不是淘宝、天猫或1688的商品页：https://s.taobao.com/search?q=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.dump());
    cli::Refusal refusal;
    EXPECT_FALSE(cli::ReadDownload(c.message, window, refusal));
    EXPECT_EQ(refusal.code, c.code);
    EXPECT_EQ(refusal.why, c.why);
  }
}

// What a download leaves out comes from the window; what it gives is taken
// as given. A page that is a robot check is set aside, the others kept in
// their order.
TEST(BridgeRequests, DownloadTakesTheWindowsSettingsForWhatItLeavesOut) {
  frontend::UserSettings window;
  window.saveFolder = "/tmp/window/./saved";
  window.jobOptions = {"--title", "--bogus"};
  window.signIn = {"--cookies", "/tmp/cookies.txt"};
  const json robot = {{"url", "https://item.taobao.com/item.htm?id=7&x5secdata=1"},
                      {"html", "<html></html>"}};
  const json second = {{"url", "https://detail.1688.com/offer/6001.html"}, {"html", "<html>offer</html>"}};
  cli::Refusal refusal;
  const auto fromWindow = cli::ReadDownload({{"pages", {kItem, second}}}, window, refusal);
  ASSERT_TRUE(fromWindow) << refusal.why;
  EXPECT_EQ(fromWindow->saveFolder, "/tmp/window/saved");
  // The window's unknown flag passed over.
  EXPECT_EQ(record::FlagsFor(fromWindow->options), std::vector<std::string>{"--title"});
  ASSERT_EQ(fromWindow->pages.size(), 2u);
  EXPECT_EQ(fromWindow->pages[1].url, second["url"]);

  const auto given = cli::ReadDownload(
      {{"pages", {robot, kItem}}, {"save", "/tmp/given"}, {"options", json::array()}}, window, refusal);
  ASSERT_TRUE(given) << refusal.why;
  EXPECT_EQ(given->saveFolder, "/tmp/given");
  EXPECT_EQ(record::FlagsFor(given->options), std::vector<std::string>{});
  ASSERT_EQ(given->pages.size(), 1u);
  EXPECT_EQ(given->pages[0].url, kItem["url"]);
  ASSERT_EQ(given->blocked.size(), 1u);
  EXPECT_EQ(given->blocked[0].url, robot["url"]);

  const auto addresses = cli::ReadDownload(
      {{"addresses", {"http://item.taobao.com/item.htm?id=601", "http://detail.tmall.com/item.htm?id=602"}}},
      window, refusal);
  ASSERT_TRUE(addresses) << refusal.why;
  EXPECT_TRUE(addresses->pages.empty());
  // The addresses are fetched signed in as the window is; pages came so.
  EXPECT_EQ(addresses->signIn.cookieFile, "/tmp/cookies.txt");
  EXPECT_TRUE(fromWindow->signIn.Empty());
  EXPECT_EQ(addresses->addresses, (std::vector<std::string>{"http://item.taobao.com/item.htm?id=601",
                                                            "http://detail.tmall.com/item.htm?id=602"}));
}

// A resume and an open name a job folder: one that holds a job record is
// taken, any other refused as no such job.
TEST(BridgeRequests, ResumeAndOpenNameAJobFolder) {
  testing::TempDir dir;
  platform::PathCodec paths;
  platform::NativeFileSystem files(paths);
  const std::string job = dir.Path() + "/save/job1";
  std::filesystem::create_directories(job);
  std::filesystem::create_directories(dir.Path() + "/empty");
  record::OptionStates options;
  record::Click(options, record::Option::TitleInFolder, true);
  {
    record::JobRecord record(files);
    ASSERT_TRUE(record.Begin(paths.FromNative(job) + "\\", {"https://item.taobao.com/item.htm?id=1"}, options,
                             {}, {}));
  }
  std::filesystem::create_symlink(job, dir.Path() + "/link");

  cli::Refusal refusal;
  const auto resumed = cli::ReadResume({{"job", job}}, refusal);
  ASSERT_TRUE(resumed) << refusal.why;
  ASSERT_TRUE(resumed->recorded);
  EXPECT_EQ(resumed->recorded->job->entries,
            std::vector<std::string>{"https://item.taobao.com/item.htm?id=1"});
  EXPECT_EQ(record::FlagsFor(resumed->options), std::vector<std::string>{"--title"});
  EXPECT_EQ(cli::ReadOpen({{"job", job}, {"what", "folder"}}, refusal), job);

  const struct {
    json message;
    std::string_view code;
  } refused[] = {
      {{{"type", "resume"}}, code::kBadMessage},
      {{{"job", 3}}, code::kBadMessage},
      {{{"job", dir.Path() + "/empty"}}, code::kNoSuchJob},
      {{{"job", dir.Path() + "/missing"}}, code::kNoSuchJob},
      {{{"job", dir.Path() + "/link"}}, code::kNoSuchJob},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message.dump());
    cli::Refusal resumeRefusal, openRefusal;
    EXPECT_FALSE(cli::ReadResume(c.message, resumeRefusal));
    EXPECT_EQ(resumeRefusal.code, c.code);
    json open = c.message;
    open["what"] = "folder";
    EXPECT_FALSE(cli::ReadOpen(open, openRefusal));
    EXPECT_EQ(openRefusal.code, c.code);
  }
  // Only the folder or its report, and the report once there is one.
  EXPECT_FALSE(cli::ReadOpen({{"job", job}, {"what", "/etc/passwd"}}, refusal));
  EXPECT_EQ(refusal.code, code::kBadMessage);
  const std::string report = job + "/" + platform::GbkToUtf8(record::JobReportFileName());
  std::filesystem::remove(report);
  EXPECT_FALSE(cli::ReadOpen({{"job", job}, {"what", "report"}}, refusal));
  EXPECT_EQ(refusal.code, code::kNoSuchJob);
  testing::WriteFileBytes(report, "<html>");
  EXPECT_EQ(cli::ReadOpen({{"job", job}, {"what", "report"}}, refusal), job + "/淘图报告.html");
}

TEST(BridgeRequests, ShopTakesAShopAddressAndTheWindowsSignIn) {
  frontend::UserSettings window;
  window.signIn = {"--cookies-from-browser", "chromium:Default", "--user-agent", "UA"};
  cli::Refusal refusal;
  const auto shop =
      cli::ReadShop({{"address", "https://lanchuan.taobao.com/search.htm?search=y"}}, window, refusal);
  ASSERT_TRUE(shop) << refusal.why;
  EXPECT_EQ(shop->address, "http://lanchuan.taobao.com");
  EXPECT_EQ(shop->signIn.browser, "chromium:Default");
  EXPECT_EQ(shop->signIn.userAgent, "UA");
  EXPECT_EQ(shop->signIn.cookieFile, "");

  for (const json& message :
       {json{{"type", "shop"}}, json{{"address", ""}}, json{{"address", "https://example.org/"}}}) {
    EXPECT_FALSE(cli::ReadShop(message, window, refusal)) << message.dump();
    EXPECT_EQ(refusal.code, code::kBadMessage);
    EXPECT_FALSE(refusal.why.empty());
  }
}

// Another job or walk is refused while one runs; a stop, a ping and an open
// are answered all the same.
TEST(BridgeRequests, BusyRefusesWhatStartsWork) {
  for (const char* body : {R"({"type":"download","pages":[]})", R"({"type":"resume","job":"/x"})",
                           R"({"type":"shop","address":"lanchuan.taobao.com"})"}) {
    const cli::BridgeAnswer answer = cli::AnswerMessage(body, true);
    ASSERT_EQ(answer.messages.size(), 1u) << body;
    EXPECT_EQ(answer.messages[0]["code"], code::kBusy) << body;
    EXPECT_FALSE(answer.job || answer.shop) << body;
  }
  EXPECT_TRUE(cli::AnswerMessage(R"({"type":"stop"})", true).stop);
  EXPECT_EQ(cli::AnswerMessage(R"({"type":"ping"})", true).messages.at(0)["type"], "pong");
  EXPECT_EQ(cli::AnswerMessage(R"({"type":"open","job":"/nonexistent/x","what":"folder"})", true)
                .messages.at(0)["code"],
            code::kNoSuchJob);
}

}  // namespace
}  // namespace taotu
