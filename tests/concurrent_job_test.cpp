// Many transfers at once give exactly what one at a time gives: the same
// files with the same bytes, the same packages and the same printed lines,
// also when transfers end in another order than they started, fail, or
// claim a name that a later decision asks about.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_fixture.h"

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

// One job's output with what must differ between two runs masked: the
// job folder's name, the save location in local links, the times.
struct JobOutput {
  std::vector<std::string> files;  // path, then the bytes
  std::vector<std::string> lines;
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
    return output;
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
};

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
    std::vector<std::string> args = c.flags;
    args.insert(args.end(), entries.begin(), entries.end());
    std::vector<std::string> sequential = args, concurrent = args;
    sequential.insert(sequential.begin(), {"--connections", "1"});
    concurrent.insert(concurrent.begin(), {"--connections", "8"});
    const std::string name = std::to_string(&c - cases);
    const JobOutput one = Run("one" + name, sequential);
    const JobOutput many = Run("many" + name, concurrent);
    EXPECT_EQ(one.exitCode, 1);  // the failures above
    EXPECT_EQ(many.exitCode, one.exitCode) << many.err;
    EXPECT_EQ(many.lines, one.lines);
    EXPECT_EQ(many.files, one.files);
    EXPECT_GT(one.files.size(), 2 * 20u);
    EXPECT_TRUE(std::any_of(one.lines.begin(), one.lines.end(),
                            [](const std::string& line) { return line.starts_with("下载失败："); }));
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
