// Many transfers at once give exactly what one at a time gives: the same
// files with the same bytes, the same packages, the same printed lines and
// the same report page,
// also when transfers end in another order than they started, fail, or
// claim a name that a later decision asks about.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli_test_fixture.h"
#include "support/csv_reader.h"

namespace taotu {
namespace {

using testing::Answer;
using testing::PictureBytes;
using testing::Reply;

std::string FixturePage(const std::string& name) {
  return testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/pages/" + name);
}

// "2026-12-12 9:05:03", the time columns of a package, become "TIME".
std::string MaskTimes(std::string text) {
  auto digits = [&](std::size_t& i, std::size_t most) {
    const std::size_t start = i;
    while (i < text.size() && i - start < most && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i > start;
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::size_t i = at;
    bool time = digits(i, 4) && i - at == 4;
    for (const char separator : {'-', '-', ' ', ':', ':'}) {
      time = time && i < text.size() && text[i] == separator && digits(++i, 2);
    }
    if (time) text.replace(at, i - at, "TIME");
  }
  return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The report's elapsed time, "（用时 0:00:03）", becomes "（用时 TIME）".
std::string MaskDuration(std::string report) {
  const std::string label = "（用时 ";
  const std::size_t at = report.find(label);
  if (at == std::string::npos) return report;
  const std::size_t end = report.find("）", at);
  if (end == std::string::npos) return report;
  return report.replace(at + label.size(), end - at - label.size(), "TIME");
}

// One job's output with what must differ between two runs masked: the
// job folder's name, the save location in local links, the times.
struct JobOutput {
  std::vector<std::string> files;  // path, then the bytes
  std::vector<std::string> lines;
  std::string report;  // the job's report page
  int exitCode = -1;
  std::string err;
};

class ConcurrentJobTest : public testing::CliTest {
 protected:
  JobOutput Run(const std::string& name, std::vector<std::string> args) {
    const std::string folder = dir.Path() + "/" + name;
    std::filesystem::create_directory(folder);
    args.insert(args.begin(), {"--save", folder});
    const testing::CliRun run = Download(args);
    EXPECT_FALSE(run.timedOut);

    std::string jobFolder;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      jobFolder = entry.path().filename().string();
    }
    const std::string root = std::filesystem::canonical(folder).string() + "/" + jobFolder;
    auto mask = [&](std::string text) {
      text = ReplaceAll(text, platform::Utf8ToGbk(root), "ROOT");
      text = ReplaceAll(text, root, "ROOT");
      text = ReplaceAll(text, platform::Utf8ToGbk(jobFolder), "JOB");
      return MaskTimes(ReplaceAll(text, jobFolder, "JOB"));
    };
    JobOutput output;
    output.exitCode = run.exitCode;
    output.err = run.err;
    for (const std::string& file : testing::ListFiles(root)) {
      output.files.push_back(file);
      output.files.push_back(mask(testing::ReadFileBytes(root + "/" + file)));
    }
    for (const std::string& line : run.OutLines()) output.lines.push_back(mask(line));
    const std::string report = root + "/淘图报告.html";
    if (std::filesystem::exists(report)) output.report = MaskDuration(mask(testing::ReadFileBytes(report)));
    return output;
  }

  // The job one transfer at a time and eight at once, under `name`: the
  // second must give exactly what the first gave. Returns the first.
  JobOutput RunBothWays(const std::string& name, const std::vector<std::string>& flags,
                        const std::vector<std::string>& entries) {
    std::vector<std::string> args = flags;
    args.insert(args.end(), entries.begin(), entries.end());
    std::vector<std::string> sequential = args, concurrent = args;
    sequential.insert(sequential.begin(), {"--connections", "1"});
    concurrent.insert(concurrent.begin(), {"--connections", "8"});
    JobOutput one = Run("one" + name, sequential);
    const JobOutput many = Run("many" + name, concurrent);
    EXPECT_EQ(many.exitCode, one.exitCode) << many.err;
    EXPECT_EQ(many.lines, one.lines);
    EXPECT_EQ(many.files, one.files);
    EXPECT_NE(one.report, "");
    EXPECT_EQ(many.report, one.report);
    return one;
  }

  // Replies that end out of order: the later a picture, the sooner it comes.
  void ServeShuffled(const std::vector<std::string>& pictures, std::size_t size) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      Reply reply = Answer(200, PictureBytes(pictures[i], size + i));
      reply.delay = std::chrono::milliseconds(5 * ((pictures.size() - i) % 7));
      site.Serve(pictures[i], reply);
    }
  }

  // An item with main, description and style-sheet pictures, some of which
  // fail, some arriving cut short, one named twice.
  std::string ServeItem(const std::string& id) {
    const std::string item = "http://item.taobao.com/item.htm?id=" + id;
    const std::string desc = "http://desc.alicdn.com/i/" + id + ".js";
    const std::string sheet = "http://g.alicdn.com/kg/" + id + ".css";
    const std::string img = "http://img.alicdn.com/" + id + "/";
    std::vector<std::string> main, detail, other;
    for (int i = 0; i < 8; ++i) main.push_back(img + "m" + std::to_string(i) + (i % 3 ? ".jpg" : ".png"));
    for (int i = 0; i < 8; ++i) detail.push_back(img + "d" + std::to_string(i) + ".jpg");
    for (int i = 0; i < 4; ++i) other.push_back(img + "s" + std::to_string(i) + ".gif");
    ServeShuffled(main, 300);
    ServeShuffled(detail, 400);
    ServeShuffled(other, 500);
    site.Serve(main[2], Answer(404, "<html>gone</html>"));
    site.Serve(main[5], Answer(200, PictureBytes(main[5], 3000), Reply::Fault::ShortBody));
    site.Serve(detail[1], Answer(500, "<html>busy</html>"));
    site.Serve(other[0], Answer(404, "<html>gone</html>"));

    std::string page = "<html><head><title>同款-" + id + "-淘宝网</title><link rel=\"stylesheet\" href=\"" +
                       sheet + "\"></head><body><ul>";
    for (const std::string& picture : main) page += "<li><img src=\"" + picture + "_60x60.jpg\"></li>";
    page += "</ul><script>var g_config = {\"descUrl\":\"" + desc + "\"};</script></body></html>";
    std::string description = "var desc='<p>";
    for (const std::string& picture : detail) description += "<img src=\"" + picture + "\">";
    description += "<img src=\"" + detail[3] + "\"></p>\\';";
    std::string css;
    for (const std::string& picture : other) css += ".x{background:url(" + picture + ");}\n";
    ServeGbkPage(item, page);
    ServeGbkPage(desc, description);
    ServeGbkPage(sheet, css);
    return item;
  }

  void ServeSlowPicture(const std::string& url, std::size_t size, int milliseconds) {
    Reply reply = Answer(200, PictureBytes(url, size));
    reply.delay = std::chrono::milliseconds(milliseconds);
    site.Serve(url, reply);
  }

  // An item page of item `id` that names a description in each of the ways
  // given a description address ("" leaves that way out): the script call,
  // the descUrl member, the data-tfs-url attribute. Its two main pictures and
  // its style sheet's picture arrive at once.
  void ServeDescribedItem(const std::string& item, const std::string& id,
                          const std::vector<std::string>& descriptions) {
    static const char* const kMarkup[][2] = {
        {"<script>g_config.dynamicScript(\"", "\")</script>"},
        {"<script>var g_config = {\"descUrl\":\"", "\"};</script>"},
        {"<div id=\"J_Desc\" data-tfs-url=\"", "\"></div>"},
    };
    const std::string img = "http://img.alicdn.com/" + id + "/";
    const std::string sheet = "http://g.alicdn.com/kg/" + id + ".css";
    std::string page = "<html><head><title>同款-" + id + "-淘宝网</title><link rel=\"stylesheet\" href=\"" +
                       sheet + "\"></head><body><ul>";
    for (const char* name : {"m0.jpg", "m1.png"}) {
      site.ServePicture(img + name, 150);
      page += "<li><img src=\"" + img + name + "_60x60.jpg\"></li>";
    }
    page += "</ul>";
    for (std::size_t source = 0; source < descriptions.size(); ++source) {
      if (!descriptions[source].empty()) {
        page += kMarkup[source][0] + descriptions[source] + kMarkup[source][1];
      }
    }
    ServeGbkPage(item, page + "</body></html>");
    site.ServePicture(img + "o0.gif", 160);
    ServeGbkPage(sheet, ".x{background:url(" + img + "o0.gif);}\n");
  }
};

// A description as the sites send it: HTML inside a script assignment.
std::string Description(const std::string& html) { return "var desc='" + html + "\\';"; }

// The description column of each row of a package among a job's files,
// newest row first, in UTF-8.
std::vector<std::string> PackageDescriptions(const JobOutput& output, const std::string& package) {
  std::size_t at = 0;
  while (at < output.files.size() && output.files[at] != package) at += 2;
  if (at == output.files.size()) return {};
  const testing::CsvPackage read = testing::ReadCsvPackage(output.files[at + 1]);
  EXPECT_EQ(read.error, "") << package;
  std::vector<std::string> descriptions;
  for (std::size_t row = 0; row < read.rows.size(); ++row) {
    descriptions.push_back(platform::GbkToUtf8(read.Field(row, "description")));
  }
  return descriptions;
}

TEST_F(ConcurrentJobTest, SameFilesPackagesAndLinesAsOneTransferAtATime) {
  const std::string taobao = "http://item.taobao.com/item.htm?id=520001";
  ServeGbkPage(taobao, FixturePage("taobao_item.html"));
  ServeGbkPage("http://dsc.taobaocdn.com/i1/520001/desc.js", "var desc='<p>纯棉</p>';");
  ServeGbkPage("http://detail.taobao.com/deliver.htm?id=520001", R"({"sendCity":"浙江杭州"})");
  for (const char* picture :
       {"http://img.alicdn.com/bao/uploaded/i1/T1a.jpg", "http://img.alicdn.com/bao/uploaded/i2/T1b.png",
        "http://img.alicdn.com/bao/uploaded/i3/red.jpg"}) {
    site.ServePicture(picture, 90);
  }
  const std::string first = ServeItem("561001"), second = ServeItem("561002");
  const std::vector<std::string> direct = {"http://img.alicdn.com/direct/a.jpg",
                                           "http://img.alicdn.com/direct/b.png",
                                           "http://img.alicdn.com/direct/gone.gif"};
  ServeShuffled({direct[0], direct[1]}, 200);
  site.Serve(direct[2], Answer(404, "gone"));
  // The same item twice, a direct picture twice: names that a running
  // transfer claims, and failed ones that are fetched again.
  const std::vector<std::string> entries = {first,     direct[0], taobao,    second,   direct[2],
                                            direct[1], first,     direct[0], direct[2]};

  const struct {
    const char* what;
    std::vector<std::string> flags;
  } cases[] = {
      {"a folder per item, composite package", {}},
      {"flat: pictures of all items share one folder", {"--flat"}},
      {"independent packages, titles in folder names", {"--independent", "--title"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const JobOutput one = RunBothWays(std::to_string(&c - cases), c.flags, entries);
    EXPECT_EQ(one.exitCode, 1);  // the failures above
    EXPECT_GT(one.files.size(), 2 * 20u);
    EXPECT_TRUE(std::any_of(one.lines.begin(), one.lines.end(),
                            [](const std::string& line) { return line.starts_with("下载失败："); }));
  }
}

// The description step, whose pictures arrive after those of the next
// steps and entries, or fail (404, a page where a picture should be) and
// keep their web addresses. Item 571001 names its description three ways;
// sources 2 and 3 find only scheme-relative pictures, which source 1 passes
// over, and make them local links in the 详情.html the source before them
// saved. Listed again it finds its files present; listed a third time its
// description fails at source 1, so source 2 goes on from the page the
// entry before saved. Descriptions hold links to shops and items. The last
// entry is an item, so its row is in the composite package written then.
TEST_F(ConcurrentJobTest, DescriptionsGiveTheSameAsOneTransferAtATime) {
  const std::string a = "http://item.taobao.com/item.htm?id=571001";
  const std::string aMoved = a + "&spm=2";
  const std::string b = "http://item.taobao.com/item.htm?id=572001";
  const std::string aDesc[] = {"http://desc.alicdn.com/571001/1.js", "http://desc.alicdn.com/571001/2",
                               "http://desc.alicdn.com/571001/3", "http://desc.alicdn.com/571001/moved.js",
                               "http://desc.alicdn.com/571001/moved"};
  const std::string bDesc = "http://desc.alicdn.com/572001/3";
  const std::string img = "http://img.alicdn.com/571001/";
  const std::string relative = "//img.alicdn.com/571001/";
  ServeSlowPicture(img + "s1.jpg", 200, 200);
  ServeSlowPicture(img + "s2.jpg", 210, 100);
  site.Serve(img + "gone.jpg", Answer(404, "<html>gone</html>"));
  site.Serve(img + "page.jpg", Answer(200, "<html><body>not here</body></html>"));
  ServeSlowPicture("http:" + relative + "r2.gif", 220, 150);
  ServeSlowPicture("http:" + relative + "r3.png", 230, 150);
  ServeSlowPicture("http:" + relative + "r5.gif", 240, 120);
  ServeSlowPicture("http://img.alicdn.com/572001/b1.jpg", 250, 180);
  ServeSlowPicture("http://img.alicdn.com/572001/b2.jpg", 260, 120);

  ServeDescribedItem(a, "571001", {aDesc[0], aDesc[1], aDesc[2]});
  ServeGbkPage(aDesc[0], Description("<p>纯棉<a href=\"http://shop.taobao.com/\">进店</a></p><p><img src=\"" +
                                     img + "s1.jpg\"><img src=\"" + img + "gone.jpg\"><img src=\"" + img +
                                     "page.jpg\"><a href=\"" + img + "s2.jpg\"><img src=\"" + img +
                                     "s2.jpg\"></a></p><p><img src=\"" + relative + "r2.gif\"><img src=\"" +
                                     relative + "r3.png\"><img src=\"" + relative + "r5.gif\"></p>"));
  ServeGbkPage(aDesc[1], Description("<p><img src=\"" + relative + "r2.gif\"></p>"));
  ServeGbkPage(aDesc[2], Description("<p><img src=\"" + relative + "r3.png\"></p>"));
  ServeDescribedItem(aMoved, "571001", {aDesc[3], aDesc[4]});
  site.Serve(aDesc[3], Answer(404, "<html>gone</html>"));
  // r2.gif is present as A0.gif by then, and r5.gif becomes A1.gif.
  ServeGbkPage(aDesc[4], Description("<p><img src=\"" + relative + "r2.gif\"><img src=\"" + relative +
                                     "r5.gif\"></p>"));
  ServeDescribedItem(b, "572001", {"", "", bDesc});
  ServeGbkPage(bDesc,
               Description("<p><a href=\"http://item.taobao.com/item.htm?id=572009\">同款</a><img src=\""
                           "http://img.alicdn.com/572001/b1.jpg\"><img src=\""
                           "http://img.alicdn.com/572001/b2.jpg\"></p><p><a href=\"http://shop.taobao.com/\">"
                           "进店</a></p>"));
  const std::string other = ServeItem("574001");
  const std::string direct = "http://img.alicdn.com/direct/c.jpg";
  site.ServePicture(direct, 120);
  const std::vector<std::string> entries = {a, other, direct, a, aMoved, b};

  const std::string aLocal = "file://ROOT/571001_岚川淘图/宝贝描述/";
  const std::string bLocal = "file://ROOT/572001_岚川淘图/宝贝描述/";
  // Its first listing's row: local links from all three sources.
  const std::string aRow = "<p>纯棉进店</p><p><img src=\"" + aLocal + "A0.jpg\"><img src=\"" + img +
                           "gone.jpg\"><img src=\"" + img + "page.jpg\"><img src=\"" + aLocal +
                           "A3.jpg\"></p><p><img src=\"" + aLocal + "A0.gif\"><img src=\"" + aLocal +
                           "A1.png\"><img src=\"" + relative + "r5.gif\"></p>";
  const struct {
    const char* what;
    std::vector<std::string> flags;
    std::string package;
    // Rows of `package` (newest first) and their description as one
    // transfer at a time gives it: the runs agree on a step that did its work.
    std::vector<std::pair<std::size_t, std::string>> rows;
  } cases[] = {
      {"a folder per item, composite package, links removed",
       {},
       "岚川淘图CSV复合数据包.csv",
       {{0, "<p>同款<img src=\"" + bLocal + "A1.jpg\"><img src=\"" + bLocal + "A2.jpg\"></p><p>进店</p>"},
        {4, aRow}}},
      {"independent packages, links kept",
       {"--independent", "--keep-links"},
       "572001_岚川淘图/岚川淘图CSV独立数据包.csv",
       {{0, "<p><a href=\"http://item.taobao.com/item.htm?id=572009\">同款</a><img src=\"" + bLocal +
                "A1.jpg\"><img src=\"" + bLocal +
                "A2.jpg\"></p><p><a href=\"http://shop.taobao.com/\">进店</a></p>"}}},
      {"flat: no folder per item, no local links, a package still asked for",
       {"--flat", "--csv"},
       "岚川淘图CSV复合数据包.csv",
       {{0,
         "<p>同款<img src=\"http://img.alicdn.com/572001/b1.jpg\"><img "
         "src=\"http://img.alicdn.com/572001/b2.jpg\"></p><p>进店</p>"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const JobOutput one = RunBothWays("d" + std::to_string(&c - cases), c.flags, entries);
    EXPECT_EQ(one.exitCode, 1);  // the failures above
    const std::vector<std::string> descriptions = PackageDescriptions(one, c.package);
    for (const auto& [row, description] : c.rows) {
      ASSERT_LT(row, descriptions.size());
      EXPECT_EQ(descriptions[row], description) << "row " << row;
    }
  }
}

// No temporary file is left beside the pictures, whatever ended how.
TEST_F(ConcurrentJobTest, NoTemporaryFileIsLeftBehind) {
  const std::string item = ServeItem("562001");
  const JobOutput output = Run("job", {item, item});
  ASSERT_EQ(output.exitCode, 1);
  for (std::size_t i = 0; i < output.files.size(); i += 2) {
    EXPECT_EQ(output.files[i].find(".part"), std::string::npos) << output.files[i];
  }
}

}  // namespace
}  // namespace taotu
