#include "support/shown_item.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/codepage.h"
#include "support/csv_reader.h"
#include "support/temp_dir.h"
#include "text/gbk_text.h"

namespace taotu::testing {

std::string ShownItem::Document() const {
  return "<html><head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">\n<title>" +
         title + "-淘宝网</title>\n<script>var g_config = {\"descUrl\":\"" + desc +
         "\"};</script>\n</head>\n<body>\n<ul id=\"J_UlThumb\"><li class=\"tb-selected\"><img src=\"" +
         thumb + "_60x60q90.jpg\"></li></ul>\n<div id=\"J_DivItemDesc\">描述加载中</div>\n</body></html>";
}

std::string ShownItem::SavedGbk() const {
  return platform::Utf8ToGbk("<!DOCTYPE html>\n<!-- saved from url=(" + std::to_string(url.size()) + ")" +
                             url + " -->\n" + Document());
}

ShownItem ItemPage(const std::string& id, const std::string& title, const std::string& scheme) {
  const std::string base = "http://img.alicdn.com/bridge/" + id;
  return {id,
          scheme + "://item.taobao.com/item.htm?id=" + id,
          title,
          base + "/a.jpg",
          base + "/d.jpg",
          "http://dsc.taobaocdn.com/i/" + id + ".desc"};
}

JobSnapshot TakeJob(const std::string& jobFolder) {
  JobSnapshot snapshot;
  for (const std::string& file : ListFiles(jobFolder)) {
    std::string bytes = ReadFileBytes(jobFolder + "/" + file);
    bytes = text::ReplaceAll(bytes, platform::Utf8ToGbk(jobFolder), "<JOB>");
    bytes = text::ReplaceAll(bytes, jobFolder, "<JOB>");
    snapshot[file] = file.ends_with(".csv") ? RowsWithoutTimes(bytes) : bytes;
  }
  return snapshot;
}

JobSnapshot TakeJobAndReport(const std::string& jobFolder) {
  JobSnapshot snapshot = TakeJob(jobFolder);
  const std::string name = std::filesystem::path(jobFolder).filename().string();
  std::string report = text::ReplaceAll(ReadFileBytes(jobFolder + "/淘图报告.html"), name, "<JOB>");
  if (const std::size_t row = report.find("<tr class=\"time\">"); row != std::string::npos) {
    report.erase(row, report.find("</tr>", row) - row);
  }
  snapshot["淘图报告.html"] = report;
  return snapshot;
}

void ExpectSameJob(const JobSnapshot& got, const JobSnapshot& expected) {
  std::vector<std::string> gotNames, expectedNames;
  for (const auto& [name, bytes] : got) gotNames.push_back(name);
  for (const auto& [name, bytes] : expected) expectedNames.push_back(name);
  EXPECT_EQ(gotNames, expectedNames);
  for (const auto& [file, bytes] : expected) {
    if (got.contains(file) && got.at(file) != bytes) ADD_FAILURE() << "differs: " << file;
  }
}

}  // namespace taotu::testing
