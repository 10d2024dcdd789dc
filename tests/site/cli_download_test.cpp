// taotu-cli download against the local test site, as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "cli_test_fixture.h"
#include "platform/version.h"

namespace taotu {
namespace {

using testing::Answer;
using testing::CliRun;
using testing::Reply;

using CliDownloadTest = testing::CliTest;
using testing::IsJobFolderName;

TEST_F(CliDownloadTest, ThreeEntriesRunInOrderAndEndWithTheFinalStatus) {
  for (const char* url :
       {"http://img.alicdn.com/1.jpg", "http://img.alicdn.com/2.gif", "http://img.alicdn.com/3.png"}) {
    site.ServePicture(url, 2000);
  }
  testing::WriteFileBytes(
      dir.Path() + "/list.txt",
      "http://img.alicdn.com/1.jpg\nhttp://img.alicdn.com/2.gif\nhttp://img.alicdn.com/3.png\n");
  const CliRun run = Download({"--list", dir.Path() + "/list.txt"});
  // Asserted rather than expected, because JobFolder below expects exactly one folder under save
  // and would fail again if the run had not made one.
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const std::string folder = JobFolder();
  // The count in the folder name must equal the number of entries, 3 here, not the number of lines
  // in the list file.
  EXPECT_TRUE(IsJobFolderName(folder, 3)) << folder;
  const std::vector<std::string> expected = {
      "（）正在创建文件夹名为：" + folder,
      "（）文件夹：《" + folder + "》已创建成功！",
      "（1/3）正在下载，请稍等……",
      "http://img.alicdn.com/1.jpg",
      "（2/3）正在下载，请稍等……",
      "http://img.alicdn.com/2.gif",
      "（3/3）正在下载，请稍等……",
      "http://img.alicdn.com/3.png",
      "（3/3）全部下载完毕！",
  };
  // OutLines is compared whole, so any extra, missing or reordered line fails, including the two
  // folder lines printed before the first entry.
  EXPECT_EQ(run.OutLines(), expected);
  // Each file takes the last path piece of its address as its name, and JobFiles lists them
  // relative to the job folder.
  EXPECT_EQ(JobFiles(), (std::vector<std::string>{"1.jpg", "2.gif", "3.png"}));
  EXPECT_EQ(testing::ReadFileBytes(save + "/" + folder + "/2.gif"),
            testing::PictureBytes("http://img.alicdn.com/2.gif", 2000));
}

// Each refused start must exit with 2, give its reason on standard error and print nothing to
// standard output.
TEST_F(CliDownloadTest, RefusedStartsCreateNothing) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--no-main", "--no-detail", "--no-other", "http://img.alicdn.com/1.jpg"},
       "您还未选择要下载的是主图或细节图或其他图片呢！？"},
      {{}, "宝贝链接还未输入！"},
      {{"no-full-stop"}, "宝贝链接还未输入！"},
  };
  for (const auto& c : cases) {
    const CliRun run = Download(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // Checked after all three cases, so none of them left a folder or file in the save location.
  EXPECT_TRUE(std::filesystem::is_empty(save));

  // A save location that cannot hold the job folder: the status says so.
  testing::WriteFileBytes(save + "/file", "not a folder");
  const CliRun run = Download({"--save", save + "/file", "http://img.alicdn.com/1.jpg"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("无法在保存位置创建文件夹，请检查保存位置！"), std::string::npos) << run.err;
  ASSERT_FALSE(run.OutLines().empty());
  // Unlike the refused starts above, this one prints the creation attempt to standard output
  // first, so its last line reports the failure.
  EXPECT_TRUE(run.OutLines().back().ends_with("》创建失败！")) << run.out;
  EXPECT_EQ(testing::ListFiles(save), std::vector<std::string>{"file"});
  // No request reached the site, so the job stops before any download is tried.
  EXPECT_TRUE(site.Requests().empty());
}

TEST_F(CliDownloadTest, WebpSuffixIsDroppedAtTheEndAndInTheMiddle) {
  site.ServePicture("http://img.alicdn.com/O1.jpg", 100);
  site.ServePicture("http://img.alicdn.com/a/p.png", 100);
  // The suffix is dropped from the end of the first address and from inside a path piece of the
  // second, giving O1.jpg and a/p.png.
  const CliRun run = Download({"http://img.alicdn.com/O1.jpg_.webp", "http://img.alicdn.com/a_.webp/p.png"});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(JobFiles(), (std::vector<std::string>{"O1.jpg", "p.png"}));
  // One request to each shortened address shows that the shortened form is what was fetched, and
  // only once.
  EXPECT_EQ(site.RequestCount("http://img.alicdn.com/O1.jpg"), 1);
  EXPECT_EQ(site.RequestCount("http://img.alicdn.com/a/p.png"), 1);
}

// Both addresses end in 1.jpg on different hosts: the second is printed but never requested, and
// the saved file keeps the first one's 100 bytes, not 200.
TEST_F(CliDownloadTest, SecondEntryOfTheSameNameIsLoggedButNotFetched) {
  site.ServePicture("http://img1.alicdn.com/x/1.jpg", 100);
  site.ServePicture("http://img2.alicdn.com/y/1.jpg", 200);
  const CliRun run = Download({"http://img1.alicdn.com/x/1.jpg", "http://img2.alicdn.com/y/1.jpg"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(site.RequestCount("http://img2.alicdn.com/y/1.jpg"), 0);
  const auto lines = run.OutLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "http://img2.alicdn.com/y/1.jpg"), lines.end());
  EXPECT_EQ(testing::ReadFileBytes(save + "/" + JobFolder() + "/1.jpg").size(), 100u);
}

// A save location that is not there yet is made, with its parents.
TEST_F(CliDownloadTest, SaveLocationWithOrWithoutFinalSeparator) {
  site.ServePicture("http://img.alicdn.com/1.jpg", 10);
  // Only "a" exists beforehand; "b/c/" lacks its parent and ends in a separator, so both kinds of
  // path are covered.
  std::filesystem::create_directory(save + "/a");
  for (const std::string& given : {save + "/a", save + "/b/c/"}) {
    ASSERT_EQ(Download({"--save", given, "http://img.alicdn.com/1.jpg"}).exitCode, 0);
    const auto files = testing::ListFiles(given);
    ASSERT_EQ(files.size(), 1u) << given;
    // ListFiles gives paths relative to `given` with '/' separators, so the part before the first
    // slash is the job folder.
    const auto slash = files[0].find('/');
    EXPECT_TRUE(IsJobFolderName(files[0].substr(0, slash), 1)) << files[0];
    EXPECT_EQ(files[0].substr(slash), "/1.jpg");
  }
}

TEST_F(CliDownloadTest, FailedDownloadLeavesNoFileAndIsFetchedAgainLater) {
  // img1 fails with 404, so img2, which names the same 1.jpg, is still fetched and saved under
  // that name, unlike the case where the first entry succeeded.
  site.Serve("http://img1.alicdn.com/1.jpg", Answer(404, "<html>not here</html>"));
  site.ServePicture("http://img2.alicdn.com/1.jpg", 300);
  site.Serve("http://img.alicdn.com/gone.png", Answer(404, "<html>not here</html>"));
  const CliRun run = Download(
      {"http://img1.alicdn.com/1.jpg", "http://img2.alicdn.com/1.jpg", "http://img.alicdn.com/gone.png"});
  // Exit code 1 marks a job that ran to the end with failures, apart from 0 for all done and 2 for
  // a refused start.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(JobFiles(), (std::vector<std::string>{"1.jpg", "下载失败列表.txt"}));
  EXPECT_EQ(testing::ReadFileBytes(save + "/" + JobFolder() + "/1.jpg").size(), 300u);
  const auto lines = run.OutLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "下载失败：http://img1.alicdn.com/1.jpg 服务器返回 404"),
            lines.end());
  EXPECT_EQ(lines.back(), "（3/3）全部下载完毕！");
  EXPECT_NE(run.err.find("2 个下载失败"), std::string::npos) << run.err;

  // The entries that failed, in a list that fetches them again.
  const std::string failedList = JobPath() + "/下载失败列表.txt";
  // The failed list holds the two failed entries in entry order with CRLF line ends, and --list
  // reads it back below.
  EXPECT_EQ(testing::ReadFileBytes(failedList),
            "http://img1.alicdn.com/1.jpg\r\nhttp://img.alicdn.com/gone.png\r\n");
  site.ServePicture("http://img.alicdn.com/gone.png", 200);
  const std::string again = dir.Path() + "/again";
  std::filesystem::create_directory(again);
  // A fresh save location keeps the retry's job folder out of save, where JobFolder expects only
  // one.
  const CliRun retry = Download({"--save", again, "--list", failedList});
  // gone.png is served by now and img1 still fails, so the retry exits 1 and saves gone.png
  // exactly once.
  EXPECT_EQ(retry.exitCode, 1);  // img1 still fails
  const std::vector<std::string> files = testing::ListFiles(again);
  EXPECT_EQ(std::count_if(files.begin(), files.end(),
                          [](const std::string& f) { return f.ends_with("/gone.png"); }),
            1);
}

TEST_F(CliDownloadTest, HangingServerEndsWithinTheTimeouts) {
  site.Serve("http://img.alicdn.com/hang.jpg", Answer(200, "x", Reply::Fault::Hang));
  const auto start = std::chrono::steady_clock::now();
  testing::CliOptions options;
  options.deadline = std::chrono::seconds(30);
  const CliRun run = Download({"http://img.alicdn.com/hang.jpg"}, options);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 1);
  // The fixture's 2-second stall and connect timeouts must end the run; 15 seconds stays well
  // under the 30-second deadline, so timedOut being false means the program ended by itself.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  // Only the failed list is left, with no partial picture beside it.
  EXPECT_EQ(JobFiles(), std::vector<std::string>{"下载失败列表.txt"});
}

TEST_F(CliDownloadTest, LastPieceCannotClimbOutOfTheJobFolder) {
  const std::string evil = "http://img.alicdn.com/..\\..\\evil.jpg";
  site.ServePicture(evil, 10);
  const CliRun run = Download({evil});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  // Backslashes and ".." in the last piece must not place the file outside the job folder: every
  // file under the temporary directory lies in save/<job>/.
  for (const std::string& file : testing::ListFiles(dir.Path())) {
    EXPECT_TRUE(file.starts_with("save/" + JobFolder() + "/")) << file;
  }
  EXPECT_EQ(JobFiles().size(), 1u);
}

TEST_F(CliDownloadTest, EntriesFromStandardInputThenArguments) {
  site.ServePicture("http://img.alicdn.com/1.jpg", 10);
  site.ServePicture("http://img.alicdn.com/2.jpg", 10);
  testing::CliOptions options;
  // The CRLF and the empty line must be tolerated; entries from standard input come before the
  // argument, giving a folder count of 2.
  options.stdinText = "http://img.alicdn.com/1.jpg\r\n\r\n";
  const CliRun run = Download({"--list", "-", "http://img.alicdn.com/2.jpg"}, options);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(IsJobFolderName(JobFolder(), 2)) << JobFolder();
  EXPECT_EQ(JobFiles(), (std::vector<std::string>{"1.jpg", "2.jpg"}));
}

TEST_F(CliDownloadTest, ListFilesInUtf8OrGbkNameTheSamePicture) {
  // GBK bytes of the name go on the wire percent-encoded, as they stand.
  site.ServePicture("http://img.alicdn.com/%B1%A6%B1%B4.jpg", 10);
  const struct {
    std::string name, bytes;
  } lists[] = {
      {"utf8.txt", "\xEF\xBB\xBFhttp://img.alicdn.com/宝贝.jpg\n"},
      {"gbk.txt", "http://img.alicdn.com/\xB1\xA6\xB1\xB4.jpg\r\n"},
      // Notepad's "Unicode": UTF-16, little endian, with its byte-order mark.
      {"unicode.txt",
       [] {
         // After the FF FE mark, each UTF-16 code unit is written low byte first, then high byte.
         std::string bytes = "\xFF\xFE";
         for (const char16_t unit : std::u16string(u"http://img.alicdn.com/宝贝.jpg\r\n"))
           bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
         return bytes;
       }()},
  };
  for (const auto& list : lists) {
    // Each list gets its own save folder, so ListFiles finds exactly one file per run.
    const std::string folder = save + "/" + list.name;
    std::filesystem::create_directory(folder);
    testing::WriteFileBytes(dir.Path() + "/" + list.name, list.bytes);
    const CliRun run = Download({"--save", folder, "--list", dir.Path() + "/" + list.name});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Whatever the list's encoding, the address is printed as its own UTF-8 line and the file gets
    // the UTF-8 name.
    EXPECT_NE(run.out.find("\nhttp://img.alicdn.com/宝贝.jpg\n"), std::string::npos) << run.out;
    const auto files = testing::ListFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].ends_with("/宝贝.jpg")) << files[0];
  }
}

// On a terminal, the live line leads with the job's figures and is drawn
// anew every second on a clock of its own: also while entries follow each
// other faster than that, as a job of small pictures does.
TEST_F(CliDownloadTest, TheLiveLineShowsTheJobEverySecond) {
  std::vector<std::string> pictures;
  for (int k = 0; k < 30; ++k) {
    pictures.push_back("http://img.alicdn.com/live/" + std::to_string(k) + ".jpg");
    testing::Reply reply = Answer(200, testing::PictureBytes(pictures.back(), 500));
    reply.headers = {{"Content-Type", "image/jpeg"}};
    // With one connection and 100 ms per reply, 30 pictures keep the job running for at least
    // about three seconds, while entries end faster than once a second.
    reply.delay = std::chrono::milliseconds(100);
    site.Serve(pictures.back(), reply);
  }
  // script takes one command string, so the program path, flags and addresses are joined with
  // spaces; none of them contains a space.
  std::string command = std::string(TAOTU_CLI_PATH) + " download --connections 1 --save " + save;
  for (const std::string& picture : pictures) command += " " + picture;
  // script(1) gives the program a terminal, and writes what it shows.
  testing::CliOptions options;
  // Download is not used here, so the proxy must be set by hand for the command script runs.
  options.env.emplace_back("http_proxy", site.ProxyUrl());
  // -q drops script's own messages, -f flushes output as it comes, -e returns the command's exit
  // code and -c runs the command; /dev/null discards the typescript file.
  const CliRun run = testing::RunCli("script", {"-qfec", command, "/dev/null"}, options);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::set<std::string> shown;  // the entries-done figures the line showed
  for (std::size_t at = run.out.find("\033[K"); at != std::string::npos;
       at = run.out.find("\033[K", at + 1)) {
    // 3 is the length of "\033[K"; the text up to the next CR or LF is one drawing of the line.
    const std::string line = run.out.substr(at + 3, run.out.find_first_of("\r\n", at + 3) - at - 3);
    if (const std::size_t figures = line.find("/30 个地址 · "); figures != std::string::npos) {
      // The first non-digit must be where "/30" begins: "12/30 个地址 · …" gives 2 both ways, so the
      // done-count leads the line.
      EXPECT_EQ(line.find_first_not_of("0123456789"), figures) << line;  // the job comes first
      shown.insert(line.substr(0, figures));
    }
  }
  // Two or more distinct done-counts show the line was redrawn while the job ran, not only once at
  // its end.
  EXPECT_GE(shown.size(), 2u) << run.out;
}

TEST_F(CliDownloadTest, HelpVersionAndBadUsage) {
  EXPECT_EQ(testing::RunCli(TAOTU_CLI_PATH, {"--help"}).exitCode, 0);
  const CliRun version = testing::RunCli(TAOTU_CLI_PATH, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_NE(version.out.find(kVersionText), std::string::npos);
  EXPECT_EQ(testing::RunCli(TAOTU_CLI_PATH, {"download", "--no-such-flag"}).exitCode, 2);
  // No arguments at all counts as bad usage and exits 2, like an unknown flag.
  EXPECT_EQ(testing::RunCli(TAOTU_CLI_PATH, {}).exitCode, 2);
}

}  // namespace
}  // namespace taotu
