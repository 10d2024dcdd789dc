// taotu-cli against a site that fails in every way a server can: every
// fault ends within the limits, is printed with its address and reason,
// leaves no file under its name, and the job goes on to its end.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "cli_test_fixture.h"

namespace taotu {
namespace {

using testing::Answer;
using testing::PictureBytes;
using testing::Redirect;
using testing::Reply;

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
  // Binding to port zero lets the system pick a free loopback port; reading it back and closing
  // the socket leaves a port nothing listens on, so connecting there is refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // getsockname reads and writes this length, so it must start at the size of the address.
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  // The port comes back in network byte order and is turned into host order for the URL.
  return ntohs(address.sin_port);
}

// The reply is taken by value and returned with one more header, so a reply built by Answer can be
// extended inline.
Reply WithHeader(Reply reply, std::string name, std::string value) {
  reply.headers.emplace_back(std::move(name), std::move(value));
  return reply;
}

using FaultTest = testing::CliTest;

TEST_F(FaultTest, EveryFaultEndsInTimeIsReportedAndLeavesNoFile) {
  const std::string f = "http://img.alicdn.com/f/";
  const std::string good = f + "good.jpg";
  // The body is eight header bytes followed by 200 'z' characters, served below under
  // Content-Encoding gzip; the test only requires it to end as a reported failure with no file.
  const std::string gzipped = std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00", 8) + std::string(200, 'z');
  // Each fault gets its own address under one path; big.jpg's 300000 bytes exceed the 100000-byte
  // body limit set below, while the 3000-byte bodies stay under it.
  const struct {
    std::string address;
    Reply reply;
  } faults[] = {
      {f + "hang.jpg", Answer(200, PictureBytes("h", 3000), Reply::Fault::Hang)},
      {f + "hang-mid.jpg", Answer(200, PictureBytes("m", 3000), Reply::Fault::HangMidBody)},
      {f + "reset.jpg", Answer(200, PictureBytes("r", 100000), Reply::Fault::ResetMidBody)},
      {f + "short.jpg", Answer(200, PictureBytes("s", 3000), Reply::Fault::ShortBody)},
      {f + "drip.jpg", Answer(200, PictureBytes("d", 3000), Reply::Fault::Drip)},
      {f + "404.jpg", Answer(404, "<html><body>Not Found</body></html>")},
      {f + "500.gif", Answer(500, "<html><body>Internal Server Error</body></html>")},
      {f + "login.jpg", Answer(200, "<html><form action=\"login\">请登录</form></html>")},
      {f + "gzip.png", WithHeader(Answer(200, gzipped), "Content-Encoding", "gzip")},
      {f + "loop.jpg", Redirect(f + "loop.jpg")},
      {f + "ftp.jpg", Redirect("ftp://img.alicdn.com/f/ftp.jpg")},
      {f + "big.jpg", Answer(200, PictureBytes("b", 300000))},
  };
  std::vector<std::string> entries;
  for (const auto& fault : faults) {
    site.Serve(fault.address, fault.reply);
    entries.push_back(fault.address);
  }
  // The refused address is never registered with the site; it points at the closed local port, so
  // no reply ever comes.
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/f/refused.jpg";
  entries.push_back(refused);
  site.ServePicture(good, 5000);
  entries.push_back(good);

  testing::CliOptions options;
  // no_proxy keeps the loopback address away from any proxy, the body limit makes big.jpg fail as
  // too large, and one retry means two attempts in all, as the request counts at the end confirm.
  options.env = {{"no_proxy", "127.0.0.1"}, {"TAOTU_MAX_BODY_BYTES", "100000"}, {"TAOTU_RETRIES", "1"}};
  // The run is killed at 60 s, but the test itself demands the whole job end within 30 s.
  options.deadline = std::chrono::seconds(60);
  const auto start = std::chrono::steady_clock::now();
  const testing::CliRun run = Download(entries, options);
  const auto took = std::chrono::steady_clock::now() - start;

  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 1);
  // Two attempts, each ended by the 2 s stall once curl's few seconds of
  // speed average have let go of the half body; the transfers side by side.
  EXPECT_LT(took, std::chrono::seconds(30));
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_FALSE(lines.empty());
  // The final line counts all 14 entries: the 12 faults plus the refused address and the good
  // picture, whether they failed or not.
  EXPECT_EQ(lines.back(), "（" + std::to_string(entries.size()) + "/" + std::to_string(entries.size()) +
                              "）全部下载完毕！");
  std::string failedList;
  // Each failing address must appear in exactly one failure line and the good one in none; the
  // failure list file must hold the failed addresses in entry order, each ended by CRLF.
  for (const std::string& address : entries) {
    const auto failures = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.starts_with("下载失败：" + address + " ");
    });
    EXPECT_EQ(failures, address == good ? 0 : 1) << address << "\n" << run.out;
    if (address != good) failedList += address + "\r\n";
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), "下载失败：" + f + "login.jpg 不是图片"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "下载失败：" + f + "big.jpg 文件过大（body too large）"),
            lines.end());
  // The cause in words; the client's own text, where it tells more, beside
  // them in the log only.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "下载失败：" + f + "404.jpg 服务器返回 404"), lines.end());
  // The refused line must carry a non-empty parenthesised text after the cause; the size check
  // rules out empty parentheses.
  const auto refusedLine = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.starts_with("下载失败：" + refused + " 连接被拒绝（") && line.ends_with("）") &&
           line.size() > ("下载失败：" + refused + " 连接被拒绝（）").size();
  });
  EXPECT_NE(refusedLine, lines.end()) << run.out;
  const std::string report = testing::ReadFileBytes(JobPath() + "/淘图报告.html");
  EXPECT_NE(report.find("<li>" + f + "404.jpg 服务器返回 404</li>"), std::string::npos);
  EXPECT_NE(report.find("<li>" + refused + " 连接被拒绝</li>"), std::string::npos);
  // Only the good picture and the failure list remain, so no fault may leave a partial or error
  // file behind.
  EXPECT_EQ(JobFiles(), (std::vector<std::string>{"good.jpg", "下载失败列表.txt"}));
  EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/good.jpg"), PictureBytes(good, 5000));
  EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/下载失败列表.txt"), failedList);
  // Tried again: the timeouts and the 500; never the 404.
  EXPECT_EQ(site.RequestCount(f + "hang.jpg"), 2);
  EXPECT_EQ(site.RequestCount(f + "500.gif"), 2);
  EXPECT_EQ(site.RequestCount(f + "404.jpg"), 1);
}

// A page that fails still lets its item run its steps and the job go on;
// other names keep whatever the server sent.
TEST_F(FaultTest, FailedPagesAndNonPictureNames) {
  const std::string broken = "http://item.taobao.com/item.htm?id=570001";
  const std::string fine = "http://item.taobao.com/item.htm?id=570002";
  // The first page answers 503, so that item fails, yet the second item still runs.
  site.Serve(broken, Answer(503, "<html>busy</html>"));
  ServeGbkPage(fine, "<title>好</title><img src=\"http://img.alicdn.com/f/page.jpg?v=2\">");
  // This picture address answers HTML; under --flat the stored name keeps the query string and the
  // bytes are kept as sent.
  site.Serve("http://img.alicdn.com/f/page.jpg?v=2", Answer(200, "<html>not a picture</html>"));
  const testing::CliRun run = Download({"--flat", "--no-detail", "--no-other", broken, fine});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.OutLines().back(), "（2/2）全部下载完毕！");
  EXPECT_EQ(JobFiles(), (std::vector<std::string>{"page.jpg?v=2", "下载失败列表.txt"}));
  EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/page.jpg?v=2"), "<html>not a picture</html>");
  // Only the failed page is listed; the non-picture body is not counted as a failure here.
  EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/下载失败列表.txt"), broken + "\r\n");
}

// Every stored name is one valid name inside the job folder, whatever the
// page calls things.
void ExpectEverythingInsideTheJobFolder(const std::string& root, const std::string& jobFolder) {
  for (const std::string& file : testing::ListFiles(root)) {
    // ListFiles gives paths relative to the root, so each path must begin with save and then the
    // job folder.
    EXPECT_TRUE(file.starts_with("save/" + jobFolder + "/")) << file;
    std::size_t start = 0;
    // The loop runs while start is at most the size, so a path ending in a slash yields an empty
    // last segment that fails the check; min turns npos into the end of the string.
    for (std::size_t slash; start <= file.size(); start = slash + 1) {
      slash = std::min(file.find('/', start), file.size());
      const std::string name = file.substr(start, slash - start);
      // Each segment must be a real name: not empty, not "." or "..", and at most 255 bytes.
      EXPECT_TRUE(!name.empty() && name != "." && name != ".." && name.size() <= 255) << file;
    }
  }
}

TEST_F(FaultTest, HostileNamesStayOneValidNameInsideTheJobFolder) {
  // These titles try traversal, drive paths, reserved device names, trailing dots and blanks,
  // control bytes, an over-long name and raw non-ASCII bytes.
  const std::string hostileTitles[] = {
      "../../etc/passwd",
      "C:\\Windows\\system32",
      "/absolute/path",
      "CON",
      "NUL.",
      "COM1 . .",
      "\x01\x02\x1F control",
      std::string(300, 'x'),
      "\x95\x5C\x95\x5C trail",
      "\x81\x20\xFF\xFE invalid",
  };
  const std::string hostilePictures[] = {
      "..\\..\\up.jpg", "CON.jpg", "a.jpg.", std::string(400, 'n') + ".jpg", "\x95\x5C.jpg",
  };
  std::vector<std::string> entries;
  int id = 590000;
  for (const std::string& title : hostileTitles) {
    const std::string item = "http://item.taobao.com/item.htm?id=" + std::to_string(++id);
    // The page is served raw rather than through ServeGbkPage, so the hostile bytes reach the
    // program unchanged; only the site suffix is converted to GBK.
    std::string page = "<html><head><title>" + title + platform::Utf8ToGbk("-淘宝网</title></head><body>");
    for (const std::string& picture : hostilePictures) {
      const std::string address = "http://img.alicdn.com/h/" + picture;
      site.ServePicture(address, 50);
      page += "<img src=\"" + address + "\">";
    }
    site.Serve(item, Answer(200, page + "</body></html>"));
    entries.push_back(item);
  }
  // Both layouts run over the same ten items from an emptied save folder: --title gives each item
  // its own folder, shown by the ten record files, while --flat puts everything in one folder.
  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{"--title", "--no-detail", "--no-other"},
        std::vector<std::string>{"--flat", "--no-detail", "--no-other"}}) {
    std::filesystem::remove_all(save);
    std::filesystem::create_directory(save);
    std::vector<std::string> args = flags;
    args.insert(args.end(), entries.begin(), entries.end());
    const testing::CliRun run = Download(args);
    EXPECT_FALSE(run.timedOut);
    ASSERT_FALSE(run.OutLines().empty()) << run.err;
    EXPECT_EQ(run.OutLines().back(), "（10/10）全部下载完毕！");
    ExpectEverythingInsideTheJobFolder(dir.Path(), JobFolder());
    const std::vector<std::string> files = JobFiles();
    if (flags[0] == "--flat") {
      // Names Linux takes stay as they are; only separators change.
      for (const char* name : {"CON.jpg", "a.jpg.", ".._.._up.jpg"}) {
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
      }
    } else {
      EXPECT_EQ(std::count_if(files.begin(), files.end(),
                              [](const std::string& f) { return f.ends_with("/淘图记录.txt"); }),
                10);
    }
  }
}

// Inputs far past any real one: a 20 MB page with 200,000 links, a
// description that never ends, a list of millions of blank lines, a package
// of odd length without a byte-order mark. The job ends in bounded time.
TEST_F(FaultTest, OversizedAndMalformedInputsEndInBoundedTime) {
  const std::string item = "http://item.taobao.com/item.htm?id=595001";
  std::string page =
      "<title>大页</title><script>var g_config = {\"descUrl\":\"http://desc.alicdn.com/595001.js\"};";
  // Each link embeds the current page size, so every link is distinct, until the page passes
  // 20,000,000 bytes.
  while (page.size() < 20'000'000)
    page += "<a href=\"http://shop.taobao.com/p" + std::to_string(page.size()) + "\">x</a>";
  page += "<img src=\"http://img.alicdn.com/big/main.jpg\">";
  site.Serve(item, Answer(200, page));
  // The description script stops mid-tag with no closing quote, so reading it to the end finds no
  // terminator.
  site.Serve("http://desc.alicdn.com/595001.js",
             Answer(200, "var desc='<p><img src=\"http://img.alicdn.com/big/d.jpg\"><img src=\"http://img"));
  site.ServePicture("http://img.alicdn.com/big/main.jpg", 100);
  site.ServePicture("http://img.alicdn.com/big/d.jpg", 100);

  const std::string package = dir.Path() + "/odd.csv";
  // The file is 17 bytes long with no byte-order mark, so it cannot split into whole UTF-16 units.
  std::ofstream(package, std::ios::binary) << std::string("\"\0h\0t\0t\0p\0:\0/\0/\0x", 17);
  const std::string list = dir.Path() + "/list.txt";
  // The list holds the item, four million blank lines and the package; the blank lines must be
  // skipped, leaving two entries, as the final line checks.
  std::ofstream(list, std::ios::binary) << item << "\r\n" << std::string(4'000'000, '\n') << package << "\n";

  testing::CliOptions options;
  options.deadline = std::chrono::seconds(60);
  const auto start = std::chrono::steady_clock::now();
  const testing::CliRun run = Download({"--no-other", "--list", list}, options);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  ASSERT_FALSE(run.timedOut);
  ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.err;
  EXPECT_EQ(run.OutLines().back(), "（2/2）全部下载完毕！");
  // The main picture placed after the 20 MB of links must still be found and stored as the first
  // main picture in the item's folder.
  EXPECT_EQ(testing::ReadFileBytes(JobPath() + "/595001_岚川淘图/主图及属性图/1.jpg"),
            PictureBytes("http://img.alicdn.com/big/main.jpg", 100));
}

}  // namespace
}  // namespace taotu
