// A real browser signs in on the test site: its login page sets a session
// cookie, and the profile the browser leaves behind signs taotu-cli in, so it
// gets an item page that the site shows only to that cookie. The browser
// reaches the site through --proxy-server and nothing else.
#include <filesystem>

#include "sign_in_fixture.h"

namespace taotu {
namespace {

using testing::CliRun;
using testing::Item;
using testing::kLogin;

// Long enough for a cold browser start on a busy machine.
constexpr std::chrono::milliseconds kBrowserDeadline{120000};

const std::string kSecret = "Br0wser-Sess10n-5ecret";

class RealBrowserSignInTest : public testing::SignInTest {
 protected:
  RealBrowserSignInTest() : home(dir.Path() + "/home"), tmp(dir.Path() + "/tmp") {
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(tmp);
    // A session cookie, as a login answer sets one, and one kept for a while.
    testing::Reply login = testing::Answer(200, "<html><body>signed in</body></html>");
    login.headers = {{"Content-Type", "text/html"},
                     {"Set-Cookie", "_tb_token_=" + kSecret + "; Domain=.taobao.com; Path=/; HttpOnly"},
                     {"Set-Cookie", "t=remembered; Domain=.taobao.com; Path=/; Max-Age=86400"}};
    site.Serve(kLogin, login);
    ServeGatedItem("4401", "_tb_token_=" + kSecret);
  }

  // taotu-cli download of the gated item into a fresh save location, as the
  // user `home` with its own temporary folder.
  CliRun DownloadAsUser(const std::vector<std::string>& flags) {
    std::filesystem::remove_all(save);
    std::filesystem::create_directory(save);
    std::vector<std::string> args = flags;
    args.push_back(Item("4401"));
    testing::CliOptions options;
    options.env = {{"HOME", home}, {"TMPDIR", tmp}};
    return Download(args, options);
  }

  // The run signed in: the item is stored, nothing is left in the temporary
  // folder, and the cookie's value is nowhere in the job folder or output.
  void ExpectSignedIn(const CliRun& run) {
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(std::filesystem::exists(JobPath() + "/4401_岚川淘图/主图及属性图/1.jpg"));
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
    EXPECT_EQ(testing::FilesHolding(save, kSecret), std::vector<std::string>{});
    EXPECT_EQ(run.out.find(kSecret), std::string::npos);
    EXPECT_EQ(run.err.find(kSecret), std::string::npos);
  }

  std::string home, tmp;
};

bool Installed(const std::string& program) {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/"}) {
    if (std::filesystem::exists(folder + program)) return true;
  }
  return false;
}

TEST_F(RealBrowserSignInTest, ChromiumProfileSignsInTaotuCli) {
  if (!Installed("chromium")) GTEST_SKIP() << "chromium is not installed (./setup.sh test installs it)";
  const std::string userData = home + "/.config/chromium";
  testing::CliOptions browser;
  browser.env = {{"HOME", home}};
  browser.deadline = kBrowserDeadline;
  const CliRun signIn =
      testing::RunCli("chromium",
                      {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                       "--disable-background-networking", "--disable-component-update", "--disable-sync",
                       "--user-data-dir=" + userData, "--password-store=basic",
                       "--proxy-server=" + site.ProxyUrl(), "--dump-dom", kLogin},
                      browser);
  ASSERT_EQ(signIn.exitCode, 0) << signIn.err;
  ASSERT_NE(signIn.out.find("signed in"), std::string::npos) << signIn.out;
  ASSERT_EQ(site.RequestCount(kLogin), 1);

  const CliRun anonymous = DownloadAsUser({});
  EXPECT_EQ(anonymous.exitCode, 1);
  EXPECT_NE(anonymous.out.find("需要登录或验证"), std::string::npos) << anonymous.out;

  // The default profile, the profile by its name and by its folder.
  for (const std::string& given :
       {std::string("chromium"), std::string("chromium:Default"), "chromium:" + userData + "/Default"}) {
    SCOPED_TRACE(given);
    const CliRun run = DownloadAsUser({"--cookies-from-browser", given});
    ExpectSignedIn(run);
    EXPECT_NE(testing::ReadFileBytes(JobPath() + "/.taotu-job")
                  .find("cookies-from-browser chromium:" + userData + "/Default\r\n"),
              std::string::npos);
    const auto requests = RequestsFor(Item("4401"));
    ASSERT_FALSE(requests.empty());
    // As the browser it carries: a Chrome User-Agent of the version that wrote the profile.
    EXPECT_NE(requests.back().Header("User-Agent").find("Chrome/"), std::string::npos);
  }
}

}  // namespace
}  // namespace taotu
