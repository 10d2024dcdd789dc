// The package file's header, its quote handling and the hyperlink removal.
#include "csvpack/csv_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <optional>

#include "csvpack/csv_header.h"
#include "csvpack/csv_item.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "support/csv_reader.h"
#include "support/temp_dir.h"

namespace taotu {
namespace {

TEST(CsvHeader, ThreeLinesWithTheColumnNamesAsTaobaoAssistantSpellsThem) {
  const std::string header = platform::GbkToUtf8(csvpack::CsvHeader());
  const std::string english =
      "title,cid,seller_cids,stuff_status,location_state,location_city,item_type,price,auction_increment,num,"
      "valid_thru,freight_payer,post_fee,ems_fee,express_fee,has_invoice,has_warranty,approve_status,"
      "has_showcase,list_time,description,cateProps,postage_id,has_discount,modified,upload_fail_msg,"
      "picture_status,auction_point,picture,video,skuProps,inputPids,inputValues,outer_id,propAlias,auto_"
      "fill,"
      "num_id,local_cid,navigation_type,user_name,syncStatus,is_lighting_consigment,is_xinpin,foodparame,"
      "features,buyareatype,global_stock_type,global_stock_country,sub_stock_type,item_size,item_weight,"
      "sell_promise,custom_design_flag,wireless_desc,barcode,sku_barcode,newprepay,subtitle";
  const std::string chinese =
      "宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,有效期,运费承担,平邮,"
      "EMS,"
      "快递,发票,保修,放入仓库,橱窗推荐,开始时间,宝贝描述,宝贝属性,邮费模版ID,会员打折,修改时间,上传状态,"
      "图片状态,"
      "返点比例,新图片,视频,销售属性组合,用户输入ID串,用户输入名-值对,商家编码,销售属性别名,代充类型,数字ID,"
      "本地ID,"
      "宝贝分类,用户名称,宝贝状态,闪电发货,新品,食品专项,尺码库,采购地,库存类型,国家地区,库存计数,物流体积,"
      "物流重量,"
      "退换货承诺,定制工具,无线详情,商品条形码,sku 条形码,7天退货,宝贝卖点";
  EXPECT_EQ(header, "version 1.00\r\n" + english + "\r\n" + chinese);
}

TEST(ConvertRowText, QuoteRunsCollapseBeforeMarkersBecomeQuotes) {
  const struct {
    std::string row, file;
  } cases[] = {
      {"|||a|||,1", "\"a\",1"},
      {"|||\"\"edge\"\"|||,", "\"\"\"edge\"\"\","},  // a description quoted at its edges keeps three
      {"|||say \"\"\"\"hi\"\"\"\"|||",
       "\"say \"\"hi\"\"\""},  // two quotes, doubled to four, reach the file as two
      {"a\"\"\"\"\"b", "a\"\"b"},
      {"||||||,", "\"\","},
  };
  for (const auto& c : cases) EXPECT_EQ(csvpack::ConvertRowText(c.row), c.file) << c.row;
  EXPECT_EQ(csvpack::BuildCsvFile("|||x|||"), csvpack::CsvHeader() + "\r\n\"x\"");
}

// The composite file goes to disk in pieces: every row whole, newest first,
// however many there are; the rows wait in a scratch file meanwhile.
TEST(WriteCompositeFile, HeaderThenEveryRowNewestFirst) {
  testing::TempDir dir;
  platform::PathCodec paths;
  platform::NativeFileSystem files(paths);
  csvpack::CompositeRows rows;
  rows.PushFront("\"old\"");
  rows.PushFront("\"new\"");
  const std::string path = dir.Path() + "/package.csv";
  ASSERT_TRUE(csvpack::WriteCompositeFile(files, path, rows));
  EXPECT_EQ(testing::ReadFileBytes(path), csvpack::CsvHeader() + "\r\n\"new\"\r\n\"old\"\r\n");
  EXPECT_EQ(rows.All(), (std::vector<std::string>{"\"new\"", "\"old\""}));

  rows.Clear();
  std::string newestFirst;
  for (int i = 0; i < 3000; ++i) {
    const std::string row = "\"row " + std::to_string(i) + "\"," + std::string(200, 'x');
    rows.PushFront(row);
    newestFirst.insert(0, row + "\r\n");
  }
  EXPECT_EQ(rows.Size(), 3000u);
  ASSERT_TRUE(csvpack::WriteCompositeFile(files, path, rows));
  EXPECT_EQ(testing::ReadFileBytes(path), csvpack::CsvHeader() + "\r\n" + newestFirst);
  EXPECT_FALSE(csvpack::WriteCompositeFile(files, dir.Path() + "/missing/package.csv", rows));
}

// The scratch file fails (here: the process may write no more than 4 KB to
// any file): its rows move to memory and no row is lost or reordered.
TEST(CompositeRows, RowsMoveToMemoryWhenTheScratchFileFails) {
  csvpack::CompositeRows rows;
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::vector<std::string> newestFirst;
  for (int i = 0; i < 40; ++i) {
    newestFirst.insert(newestFirst.begin(), "\"row " + std::to_string(i) + "\"," + std::string(300, 'x'));
    rows.PushFront(newestFirst.front());
  }
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(rows.Size(), 40u);
  EXPECT_EQ(rows.All(), newestFirst);
}

TEST(RemoveHyperlinks, OpeningTagsAndClosingTagsGoTextsStay) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"<p><a href=\"x\" target=\"_blank\">buy</a> now</p>", "<p>buy now</p>"},
      {"<a href=\"x\">1</a><a href=\"x\">2</a>", "12"},
      {"<A HREF=\"x\">y</A>", "<A HREF=\"x\">y</A>"},
      {"<a>y</a>", "<a>y"},
      {"<a href=\"x\" no close", "<a href=\"x\" no close"},
      {"<a <a href=\"y\">z</a>", "<a z"},
  };
  for (const auto& c : cases) EXPECT_EQ(csvpack::RemoveHyperlinks(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace taotu

namespace taotu {
namespace {

// A row text of one field as a reader gets it back from the file; nullopt
// when the bytes are not one well-formed record of one field.
std::optional<std::string> ReadBackOneField(const std::string& rowText) {
  const testing::CsvParse parse = testing::ParseCsv(csvpack::ConvertRowText(rowText));
  if (!parse.error.empty() || parse.records.size() != 1 || parse.records[0].size() != 1) return std::nullopt;
  return parse.records[0][0];
}

// Whatever a value holds, its quoted field reads back as one field; values
// the described markers serve are written as they are.
TEST(QuotedField, AlwaysOneFieldMarkersKeptWhereTheyWork) {
  const struct {
    std::string value;
    bool keptAsItIs;
    std::string readBack;
  } cases[] = {
      {"", true, ""},
      {"abc", true, "abc"},
      {"say \"\"hi\"\"", true, "say \"hi\""},  // a description, its quotes doubled
      {"a||||||b", true, "a\"b"},              // two markers: an escaped quote, as described
      {"|x", true, "|x"},
      {"a\r\nb,c", true, "a\r\nb,c"},
      {"\xC0\x7C", true, "\xC0\x7C"},  // 纜: its trail byte is "|", not part of the closing marker
      {"a|||b", false, "a\"b"},        // one marker would end the field
      {"x|", false, "x"},              // would run into the closing marker
      {"x||", false, "x"},
      {"x|||", false, "x\""},
      {"|||||||||", false, "\""},
      {"a\"b", false, "a\"b"},
      {"abc\xB5", false, "abc"},  // a lead byte would take the closing marker's first "|"
      {"\xB5\"\"x", false, "\"x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string field = csvpack::QuotedField(c.value);
    EXPECT_EQ(field == "|||" + c.value + "|||", c.keptAsItIs) << field;
    EXPECT_EQ(ReadBackOneField(field), c.readBack);
  }
}

// Row text with two fields around the one under test, as the file gets it.
std::optional<std::vector<std::string>> ReadBackRow(const std::string& rowText) {
  const testing::CsvParse parse = testing::ParseCsv(csvpack::ConvertRowText(rowText));
  if (!parse.error.empty() || parse.records.size() != 1) return std::nullopt;
  return parse.records[0];
}

TEST(BareAndQuotedPageFields, NeverBreakTheRow) {
  const struct {
    std::string pageValue, bare, quoted;
  } cases[] = {
      {"店主", "店主", "店主"},
      // The page text reads ")" as a quote: the bracket comes back.
      {"(A\"", "(A)", "(A)"},
      {"a,b\r\nc\"d", "abc)d", "a,b\r\nc)d"},
      {"x|||y", "xy", "x\"y"},
      {"|||||||", "|", "\""},  // the last "|" would run into the closing marker
      {"\xB5,", "", ","},
      {"tail\xB5", "tail", "tail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pageValue);
    std::string row = "|||a|||,";
    csvpack::AppendBare(row, c.pageValue);
    csvpack::AppendQuoted(row, c.pageValue);
    row += "z";
    EXPECT_EQ(ReadBackRow(row), (std::vector<std::string>{"a", c.bare, c.quoted, "z"})) << row;
  }
  std::string description;
  csvpack::AppendQuotedText(description, "say \"hi\" |||");
  EXPECT_EQ(ReadBackRow(description + "z"), (std::vector<std::string>{"say \"hi\" \"", "z"}));
}

TEST(NumberIn, FirstNumberOfTheTextOrTheFallback) {
  const struct {
    std::string text, fallback;
    bool fraction;
    std::string number;
  } cases[] = {
      {"25.00", "0", true, "25.00"},
      {"\r\n" + std::string(120, ' ') + "<span><em class=\"value\">14.80", "0", true, "14.80"},
      {"￥1,280.00起", "0", true, "1280.00"},
      {"12,34", "0", true, "12"},
      {"1,2345", "0", true, "1"},
      {"7.", "0", true, "7"},
      {"3.5", "0", false, "3"},
      {"price: ", "0", true, "0"},
      {"", "0", true, "0"},
      {"abc", "", false, ""},
      {"50000671", "0", false, "50000671"},
      {"62345678\" && x", "0", false, "62345678"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csvpack::NumberIn(platform::Utf8ToGbk(c.text), c.fallback, c.fraction), c.number) << c.text;
  }
}

TEST(LowestPrice, TheLowestNumberOfAPriceText) {
  const struct {
    std::string text, price;
  } cases[] = {
      {"149.00 - 159.00", "149.00"},
      {"159-149", "149"},
      {"12.50~9.90", "9.90"},
      {"1,280.00 - 980.00", "980.00"},
      {"¥ 59", "59"},  // a currency sign before it
      {"99", "99"},
      {"", "0"},
      {"面议", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csvpack::LowestPrice(platform::Utf8ToGbk(c.text), "0"), c.price) << c.text;
  }
}

}  // namespace
}  // namespace taotu
