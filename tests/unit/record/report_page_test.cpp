// The report's pages without a job: text from pages stays text, links find
// their files, and a long job comes in parts that a job going on rebuilds.
#include "record/report_page.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codepage.h"
#include "record/report.h"
#include "support/temp_dir.h"

namespace taotu {
namespace {

TEST(ReportPage, TextFromPagesStaysTextAndPathsLeadToTheirFiles) {
  EXPECT_EQ(record::HtmlEscaped("<img src=x onerror='a'>&\""),
            "&lt;img src=x onerror=&#39;a&#39;&gt;&amp;&quot;");
  const struct {
    const char* path;
    const char* link;
  } links[] = {
      {"520001_岚川淘图/1.jpg", "520001_岚川淘图/1.jpg"},
      {"a.jpg?v=2#x", "a.jpg%3Fv%3D2%23x"},
      {"a b%20.png", "a%20b%2520.png"},
      {"\"><script>.gif", "%22%3E%3Cscript%3E.gif"},
  };
  for (const auto& c : links) EXPECT_EQ(record::PathLink(c.path), c.link) << c.path;

  record::EntryFacts facts;
  facts.title = "<script>alert(1)</script>";
  facts.failures = {"http://x/\"a.jpg <b>HTTP 404</b>"};
  const std::string hostile = record::EntryBlock(1, "商品页", "javascript:alert(1)", &facts, 1);
  EXPECT_EQ(hostile.find("<script"), std::string::npos);
  EXPECT_EQ(hostile.find("<b>"), std::string::npos);
  EXPECT_EQ(hostile.find("href=\"javascript"), std::string::npos);  // only web addresses are links
  const std::string web =
      record::EntryBlock(2, "商品页", "http://item.taobao.com/item.htm?id=1&a=\"2", nullptr, 0);
  EXPECT_NE(web.find("<a href=\"http://item.taobao.com/item.htm?id=1&amp;a=&quot;2\">"), std::string::npos);
  EXPECT_NE(web.find("尚未完成"), std::string::npos);
}

class JobReportPartsTest : public ::testing::Test {
 protected:
  JobReportPartsTest() : files(paths), folder(paths.FromNative(dir.Path()) + "\\") {
    for (int k = 1; k <= 120; ++k)
      entries.push_back("http://item.taobao.com/item.htm?id=" + std::to_string(k));
    heading.jobFolder = "job";
  }
  std::string Page(const std::string& name) const { return testing::ReadFileBytes(dir.Path() + "/" + name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir.Path() + "/" + name); }
  static record::EntryFacts Facts(int k) {
    record::EntryFacts facts;
    facts.itemId = std::to_string(k);
    facts.files = 2;
    return facts;
  }

  testing::TempDir dir;
  platform::PathCodec paths;
  platform::NativeFileSystem files;
  std::string folder;
  std::vector<std::string> entries;
  record::JobHeading heading;
};

TEST_F(JobReportPartsTest, LongJobComesInPartsThatAJobGoingOnRebuilds) {
  {
    record::JobReport report(files);
    report.Begin(folder, heading, entries);
    report.Write();
    // Entry 60 never finishes; the others do, some out of order.
    for (int k = 120; k >= 1; --k) {
      if (k != 60) report.Finished(k, Facts(k), k == 7 ? 1 : 0);
    }
    report.End(platform::Utf8ToGbk("下载已停止！"));
  }
  const std::string first = Page("淘图报告.html");
  EXPECT_NE(first.find("<tr><th>完成</th><td>119 / 120 个地址</td></tr>"), std::string::npos);
  EXPECT_NE(first.find("<tr><th>新文件</th><td>238 个</td></tr>"), std::string::npos);
  EXPECT_NE(first.find("下载已停止！"), std::string::npos);
  EXPECT_NE(first.find(">51–100（完成 49）</a>"), std::string::npos);
  EXPECT_NE(first.find("<section id=\"e50\">"), std::string::npos);  // the first part is on the first page
  EXPECT_EQ(first.find("<section id=\"e51\">"), std::string::npos);
  EXPECT_NE(first.find("有失败的地址：<a href=\"#e7\">7</a>"), std::string::npos);
  const std::string second = Page("淘图报告_2.html");
  EXPECT_NE(second.find("<section id=\"e60\" class=\"waiting\">"), std::string::npos);
  EXPECT_NE(second.find("<section id=\"e61\"><h2>"), std::string::npos);
  EXPECT_TRUE(Exists("淘图报告_3.html"));

  // Going on from entry 60: the entries before it are restored, the ones
  // after it will run again.
  record::JobReport again(files);
  again.Begin(folder, heading, entries);
  for (int k = 1; k < 60; ++k) again.Restore(k, Facts(k), k == 7 ? 1 : 0);
  again.Write();
  again.End(platform::Utf8ToGbk("全部下载完毕！"));
  EXPECT_NE(Page("淘图报告.html").find("<tr><th>完成</th><td>59 / 120 个地址</td></tr>"), std::string::npos);
  EXPECT_EQ(Page("淘图报告_2.html").find("<section id=\"e61\"><h2>"), std::string::npos);
  EXPECT_NE(Page("淘图报告_2.html").find("<section id=\"e59\"><h2>"), std::string::npos);
  EXPECT_FALSE(Exists("淘图报告_3.html"));
}

}  // namespace
}  // namespace taotu
