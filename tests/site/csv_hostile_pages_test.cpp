// Pages whose every value a row takes holds bytes that a CSV row cannot
// carry as they are: line breaks, commas, quotes, quote markers, markup and
// broken GBK. Whatever a page holds, every package reads back as rows of 58
// fields with numbers in the numeric columns.
#include <string>
#include <vector>

#include "cli_test_fixture.h"
#include "support/csv_reader.h"
#include "text/gbk_text.h"

namespace taotu {
namespace {

using testing::Answer;

const std::string kPayloadMark = "@PAYLOAD@";

// The hostile values, as GBK bytes.
const std::vector<std::string> kPayloads = {
    // The price of a real 1688 offer page, layout C.
    "\r\n" + std::string(120, ' ') + "<span><em class=\"value\">14.80",
    "12,5\r\n3",
    "q\"uote\"",
    "x|||y",
    "end|",
    "||||",
    "<b>mark</b>up\r\n\t(a)",
    "lead\xB5",     // a lone GBK lead byte at the end
    "\xC0\x7C",     // 纜: its trail byte is "|"
    "it's;\"|||,",  // ends the description's script string early
};

// An item page of each layout, every value a row reads followed by the
// payload mark. Written in UTF-8; the mark is replaced in the GBK bytes.
std::string LayoutA(const std::string& descAddress) {
  return "<html><head><title>T@PAYLOAD@</title></head><body>"
         "<script>var g_config={\"descUrl\":\"" +
         descAddress +
         "\"}; cat%5f@PAYLOAD@&x; shopId=@PAYLOAD@;</script>"
         "<input name=\"region\" value=\"@PAYLOAD@\"><em>&yen;@PAYLOAD@</span>"
         "<ul><li class=\"tb-selected\"><img "
         "src=\"http://img.alicdn.com/t/@PAYLOAD@.jpg_60x60q90.jpg\"></li></ul>"
         "<ul><li data-value=\"1:@PAYLOAD@\" title=\"@PAYLOAD@\">"
         "<a style=\"background:url(http://img.alicdn.com/p/@PAYLOAD@.jpg_30x30.jpg);\"></a></li>"
         "<li data-value=\"2:3\"><span>@PAYLOAD@</span></li></ul>"
         "<script>skuMap:{\";1:@PAYLOAD@;\":{\"price\":\"@PAYLOAD@\",\"stock\":@PAYLOAD@}}</script>"
         "<ul><li>品牌:&nbsp;@PAYLOAD@</li><li>型号:&nbsp;@PAYLOAD@</li></ul>"
         "<div data-nick=\"@PAYLOAD@\"></div><p class=\"tb-subtitle\">@PAYLOAD@</p></body></html>";
}

std::string LayoutB(const std::string& deliverAddress) {
  return "<html><head><title>@PAYLOAD@</title></head><body><script>g_config.dynamicScript(\"x\");"
         "cat%5f@PAYLOAD@&y; shopId=@PAYLOAD@;{var b=\"" +
         deliverAddress +
         "\"}</script><strong class=\"tb-rmb-num\">@PAYLOAD@</strong>"
         "<div data-nick=\"%E5%BA%97@PAYLOAD@\"></div><p>@PAYLOAD@</p></body></html>";
}

std::string LayoutC() {
  return "<html><head><title>@PAYLOAD@阿里巴巴</title></head><body>"
         "<span class=\"delivery-addr\">@PAYLOAD@</span><div class=\"price\">@PAYLOAD@</div>"
         "<ul class=\"nav nav-tabs fd-clr\"><li><img "
         "src=\"http://cbu01.alicdn.com/@PAYLOAD@.64x64.jpg\"></li></ul>"
         "<li>型号:@PAYLOAD@</li><a data-nick=\"@PAYLOAD@\"></a></body></html>";
}

std::string WithPayload(const std::string& utf8Page, const std::string& payload) {
  return text::ReplaceAll(platform::Utf8ToGbk(utf8Page), kPayloadMark, payload);
}

class CsvHostilePagesTest : public testing::CliTest {
 protected:
  // Serves one item of each layout per payload; gives the entries.
  std::vector<std::string> ServeItems() {
    std::vector<std::string> entries;
    for (std::size_t k = 0; k < kPayloads.size(); ++k) {
      const std::string& p = kPayloads[k];
      const std::string n = std::to_string(k);
      const std::string a = "http://item.taobao.com/item.htm?id=7100" + n;
      const std::string desc = "http://desc.alicdn.com/i/7100" + n;
      site.Serve(a, Answer(200, WithPayload(LayoutA(desc), p)));
      site.Serve(desc, Answer(200, "var desc='<p>" + p + "</p>" + p + "';"));

      const std::string b = "http://item.taobao.com/item.htm?id=7200" + n;
      const std::string deliver = "http://detail.taobao.com/deliver.htm?id=7200" + n;
      site.Serve(b, Answer(200, WithPayload(LayoutB(deliver), p)));
      site.Serve(deliver, Answer(200, "{\"sendCity\":\"" + p + "\"}"));

      const std::string c = "http://detail.1688.com/offer/7300" + n + ".html";
      site.Serve(c, Answer(200, WithPayload(LayoutC(), p)));
      entries.insert(entries.end(), {a, b, c});
    }
    // The id comes from the entry address, which may hold anything too.
    const std::string odd = "http://item.taobao.com/item.htm?id=74,\"01|||";
    site.Serve(odd, Answer(200, "<title>odd id</title>"));
    entries.push_back(odd);
    return entries;
  }
};

TEST_F(CsvHostilePagesTest, EveryPackageReadsBackAsRowsOf58Fields) {
  const std::vector<std::string> entries = ServeItems();
  const std::string kComposite = "岚川淘图CSV复合数据包.csv";
  const std::string kIndependent = "岚川淘图CSV独立数据包.csv";

  for (const bool independent : {false, true}) {
    SCOPED_TRACE(independent ? "independent" : "composite");
    std::filesystem::remove_all(save);
    std::filesystem::create_directory(save);
    std::vector<std::string> args = {"--no-main", "--no-other"};
    if (independent) args.push_back("--independent");
    args.insert(args.end(), entries.begin(), entries.end());
    const testing::CliRun run = Download(args);
    // Pictures the pages name are not served: the job ends with failures.
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << run.err;
    EXPECT_EQ(run.OutLines().back(), "（" + std::to_string(entries.size()) + "/" +
                                         std::to_string(entries.size()) + "）全部下载完毕！");

    std::vector<std::string> packages;
    for (const std::string& file : JobFiles()) {
      if (file.ends_with(independent ? kIndependent : kComposite)) packages.push_back(file);
    }
    // 1688 offers have no id= and name their folders by the second, so
    // independent packages of one second share a folder.
    ASSERT_GE(packages.size(), independent ? entries.size() - kPayloads.size() : 1u);
    std::size_t rows = 0;
    for (const std::string& file : packages) {
      const std::string bytes = testing::ReadFileBytes(JobPath() + "/" + file);
      EXPECT_EQ(testing::PackageFault(bytes), "") << file << "\n" << platform::GbkToUtf8(bytes);
      const testing::CsvPackage package = testing::ReadCsvPackage(bytes);
      rows += package.rows.size();
      for (std::size_t r = 0; r < package.rows.size(); ++r) {
        const std::string& nick = package.Field(r, "user_name");
        EXPECT_EQ(nick.find_first_of(",\"\r\n"), std::string::npos) << nick;
      }
    }
    if (independent) continue;
    ASSERT_EQ(rows, entries.size());
    // Newest first: the first 1688 offer is the third row from the end. Its
    // price is the number after the markup.
    const testing::CsvPackage package =
        testing::ReadCsvPackage(testing::ReadFileBytes(JobPath() + "/" + kComposite));
    EXPECT_EQ(package.Field(rows - 3, "price"), "14.80");
    EXPECT_EQ(package.Field(rows - 1, "num_id"), "71000");
    EXPECT_EQ(package.Field(0, "num_id"), "74");
  }
}

}  // namespace
}  // namespace taotu
