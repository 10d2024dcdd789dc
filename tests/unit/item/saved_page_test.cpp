// Pages from the browser: which charset a saved page is read in, which
// addresses are item pages, and the file a shown page is kept in.
#include "item/saved_page.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace taotu {
namespace {

const std::string kTitleUtf8 = "纯棉婴儿连体衣";

std::string Page(std::string_view head, std::string_view title) {
  return "<html><head>" + std::string(head) + "<title>" + std::string(title) + "</title></head></html>";
}

// The declared charset wins; without one, valid UTF-8 is UTF-8 and anything
// else GBK. Either way the title comes out as the same GBK text.
TEST(SavedPage, CharsetOfThePage) {
  const std::string utf8 = kTitleUtf8, gbk = platform::Utf8ToGbk(kTitleUtf8);
  const struct {
    const char* what;
    std::string head, title;
  } cases[] = {
      {"meta charset utf-8", "<meta charset=\"utf-8\">", utf8},
      {"content type UTF-8, upper case",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">", utf8},
      {"single quotes and blanks", "<meta charset = 'utf8'>", utf8},
      {"meta charset gbk", "<meta charset=\"gbk\">", gbk},
      {"content type gb2312", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
       gbk},
      {"no charset, UTF-8 bytes", "", utf8},
      {"no charset, GBK bytes", "", gbk},
      {"a script's word charset is no declaration", "<script>var charset;</script>", utf8},
      {"the first declaration counts", "<meta charset=\"utf-8\"><meta charset=\"gbk\">", utf8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(item::SavedPageInGbk(Page(c.head, c.title)), Page(c.head, gbk)) << c.what;
  }
  // A GBK page that declares UTF-8 is converted as declared: its bytes that
  // are no UTF-8 do not survive, so the declaration really was followed.
  EXPECT_NE(item::SavedPageInGbk(Page("<meta charset=\"utf-8\">", gbk)),
            Page("<meta charset=\"utf-8\">", gbk));
}

// The table the extension's rule is held to as well.
TEST(SavedPage, ItemPageAddresses) {
  const std::string table = testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/item_page_addresses.tsv");
  int rows = 0;
  std::size_t from = 0;
  for (std::size_t end = table.find('\n'); end != std::string::npos;
       from = end + 1, end = table.find('\n', from)) {
    const std::string line = table.substr(from, end - from);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.rfind('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string address = line.substr(0, tab), expected = line.substr(tab + 1);
    ASSERT_TRUE(expected == "yes" || expected == "no") << line;
    EXPECT_EQ(item::IsItemPageAddress(address), expected == "yes") << address;
    ++rows;
  }
  EXPECT_GT(rows, 0);
}

// A page as the browser shows it (UTF-8, still declaring the GBK it was
// served in) read back from its file: that page, of that address.
TEST(SavedPage, ShownPageReadsBackAsItself) {
  const std::string shown = Page("<meta charset=\"gbk\">", kTitleUtf8) + "<a href=\"x?a--b\">";
  const std::string address = "https://item.taobao.com/item.htm?id=5710002&x=--";
  const std::string file = item::SavedPageFile(address, shown);
  const std::string read = item::SavedPageInGbk(file);
  EXPECT_NE(read.find(platform::Utf8ToGbk(Page("<meta charset=\"gbk\">", kTitleUtf8))), std::string::npos);
  EXPECT_EQ(item::ItemAddressOfSavedPage(read), "https://item.taobao.com/item.htm?id=5710002&x=%2D%2D");
  EXPECT_TRUE(file.starts_with("<!-- saved from url=(0052)https://"));

  // A canonical link of the page still names the item, as in any saved page.
  const std::string canonical = "<link rel=\"canonical\" href=\"https://item.taobao.com/item.htm?id=9\">";
  EXPECT_EQ(item::ItemAddressOfSavedPage(item::SavedPageInGbk(item::SavedPageFile(address, canonical))),
            "https://item.taobao.com/item.htm?id=9");
}

}  // namespace
}  // namespace taotu
