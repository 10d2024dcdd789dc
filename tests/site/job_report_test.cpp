// The report page of a job on the test site: what it shows of each entry,
// that it links only what came down, and that a real browser shows every
// picture it names.
#include <filesystem>
#include <fstream>
#include <set>

#include "cli_test_fixture.h"
#include "text/gbk_text.h"

namespace taotu {
namespace {

using testing::Answer;

const std::string kItem = "http://item.taobao.com/item.htm?id=730001";
const std::string kMissingItem = "http://item.taobao.com/item.htm?id=730002";
// Saved under its last piece, "?" and all: its link must still find it.
const std::string kDirect = "http://img.alicdn.com/report/pic?n=cloth.jpg";
const std::string kPictures = "http://img.alicdn.com/report/";

std::string PictureFile(const std::string& name) {
  return testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/pictures/" + name);
}

// Each "<attribute>=\"...\"" of the page, percent-decoded.
std::vector<std::string> AttributeValues(const std::string& html, const std::string& attribute) {
  std::vector<std::string> values;
  const std::string start = " " + attribute + "=\"";
  for (std::size_t at = html.find(start); at != std::string::npos; at = html.find(start, at + 1)) {
    const std::size_t from = at + start.size();
    const std::string raw = html.substr(from, html.find('"', from) - from);
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '%' && i + 2 < raw.size()) {
        value += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        value += raw[i];
      }
    }
    values.push_back(value);
  }
  return values;
}

bool IsPictureName(const std::string& name) {
  return name.ends_with(".jpg") || name.ends_with(".png") || name.ends_with(".gif");
}

class JobReportTest : public testing::CliTest {
 protected:
  JobReportTest() {
    const std::string desc = "http://desc.alicdn.com/report/730001";
    ServeGbkPage(kItem,
                 "<html><head><title>连衣裙 新款-淘宝网</title></head><body><script>"
                 "var g_config={\"descUrl\":\"" +
                     desc +
                     "\"};</script><ul>"
                     "<li class=\"tb-selected\"><img src=\"" +
                     kPictures +
                     "warm.jpg_60x60q90.jpg\"></li>"
                     "<li><img src=\"" +
                     kPictures +
                     "teal.png_60x60q90.jpg\"></li>"
                     "<li><img src=\"" +
                     kPictures + "gone.jpg_60x60q90.jpg\"></li></ul></body></html>");
    ServeGbkPage(desc, "var desc='<p><img src=\"" + kPictures + "sun.png\"><img src=\"" + kPictures +
                           "d.jpg\"></p>';");
    for (const char* name : {"warm.jpg", "teal.png", "sun.png"}) {
      site.Serve(kPictures + name, Answer(200, PictureFile(name)));
    }
    site.Serve(kPictures + "d.jpg", Answer(200, PictureFile("warm.jpg")));
    site.Serve(kPictures + "gone.jpg", Answer(404, "gone"));
    site.Serve(kDirect, Answer(200, PictureFile("cloth.jpg")));
    site.Serve(kMissingItem, Answer(404, "no such item"));
  }

  // The job, and its report's first page.
  std::string RunJob() {
    const testing::CliRun run = Download({kItem, kDirect, kMissingItem});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_EQ(run.ErrLines().back(), "任务报告：" + JobPath() + "/淘图报告.html");
    return testing::ReadFileBytes(JobPath() + "/淘图报告.html");
  }
};

TEST_F(JobReportTest, EachEntryWithItsFactsAndOnlyWhatCameDown) {
  const std::string report = RunJob();

  // Every picture of the job shows, once, and every link below the job
  // folder leads to a file or folder that is there.
  std::set<std::string> pictures;
  for (const std::string& file : JobFiles()) {
    if (IsPictureName(file)) pictures.insert(file);
  }
  const std::vector<std::string> shown = AttributeValues(report, "src");
  EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), pictures);
  EXPECT_EQ(shown.size(), pictures.size());
  EXPECT_TRUE(pictures.contains("pic?n=cloth.jpg"));
  for (const std::string& link : AttributeValues(report, "href")) {
    if (link.starts_with("http://") || link.starts_with("#")) continue;
    EXPECT_TRUE(std::filesystem::exists(JobPath() + "/" + link)) << link;
  }
  EXPECT_NE(report.find("href=\"730001_岚川淘图/\""), std::string::npos);

  EXPECT_NE(report.find("<p class=\"facts\"><span>连衣裙 新款</span><span>ID 730001</span>"),
            std::string::npos);
  EXPECT_NE(report.find("<span>CSV：连衣裙 新款</span><span>价格 0</span><span>图片 3 张</span>"),
            std::string::npos);

  // The failures, each with its reason, and the summary.
  EXPECT_NE(report.find("<li>" + kPictures + "gone.jpg 服务器返回 404</li>"), std::string::npos);
  EXPECT_NE(report.find("<span class=\"bad\">失败 2</span>"), std::string::npos);
  EXPECT_NE(report.find("<li>" + kMissingItem + " 服务器返回 404</li>"), std::string::npos);
  EXPECT_NE(report.find("<tr><th>完成</th><td>3 / 3 个地址</td></tr>"), std::string::npos);
  EXPECT_NE(report.find("<tr><th>状态</th><td>全部下载完毕！</td></tr>"), std::string::npos);
  EXPECT_NE(report.find("<span class=\"kind\">图片地址</span>"), std::string::npos);
  EXPECT_EQ(report.find("尚未完成"), std::string::npos);
  EXPECT_EQ(report.find("<script"), std::string::npos);
}

// Debian's chromium opens the report beside a copy that, once every picture
// had its chance to load, writes down the ones that did not.
TEST_F(JobReportTest, EveryPictureItShowsLoadsInABrowser) {
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/chromium"))
      << "chromium is missing: ./setup.sh test installs it";
  const std::string report = RunJob();
  const std::string check = JobPath() + "/check.html";
  std::ofstream(check) << text::ReplaceAll(report, "</body>", R"(<script>
const images = [...document.images];
for (const image of images) image.loading = "eager";
Promise.all(images.map(image => image.decode().catch(() => null))).then(() => {
  const broken = images.filter(image => !image.complete || image.naturalWidth === 0);
  const result = document.createElement("pre");
  result.id = "result";
  result.textContent = "shown " + images.length + " broken " + broken.length + ":" +
      broken.map(image => image.getAttribute("src")).join(" ");
  document.body.append(result);
});
</script></body>)");

  testing::CliOptions options;
  options.deadline = std::chrono::seconds(90);
  const std::string profile = dir.Path() + "/chromium";
  testing::CliRun browser;
  // The pictures decode on threads the page's virtual time does not hold
  // back: on a loaded machine the first run of a fresh profile can end
  // before they have, and is run once more.
  for (int run = 0; run < 2 && browser.out.find("<pre id=\"result\">") == std::string::npos; ++run) {
    browser = testing::RunCli("/usr/bin/chromium",
                              {"--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile,
                               "--virtual-time-budget=15000", "--dump-dom", "file://" + check},
                              options);
    ASSERT_EQ(browser.exitCode, 0) << browser.err;
  }
  const std::size_t result = browser.out.find("<pre id=\"result\">");
  ASSERT_NE(result, std::string::npos) << browser.out;
  const std::string line = browser.out.substr(result, browser.out.find("</pre>", result) - result);
  EXPECT_NE(line.find("shown 5 broken 0:"), std::string::npos) << line;

  // A look for the developer, and the README's picture of a report.
  testing::RunCli("/usr/bin/chromium",
                  {"--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile,
                   "--hide-scrollbars", "--window-size=1000,760",
                   "--screenshot=" + std::filesystem::current_path().string() + "/job_report.png",
                   "file://" + JobPath() + "/淘图报告.html"},
                  options);
}

}  // namespace
}  // namespace taotu
