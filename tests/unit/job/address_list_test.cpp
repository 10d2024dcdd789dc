// The address list's own rules: hint, blank lines, dropped files.
#include "job/address_list.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/temp_dir.h"
#include "text/gbk_literal.h"

namespace taotu {
namespace {

using namespace text;

TEST(AddressList, HintHoldsNoAsciiFullStop) {
  EXPECT_EQ(job::ListHint().find('.'), std::string::npos);
  EXPECT_EQ(job::ListAfterFocusOut(job::ListAfterFocusIn(job::ListHint())), job::ListHint());
  EXPECT_EQ(job::ListAfterFocusIn("a.jpg"), "a.jpg");
}

TEST(AddressList, CollapsingBlankLines) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a\r\n\r\n\r\nb", "a\r\nb"},
      {"\r\na\r\nb\r\n", "\r\na\r\nb\r\n"},  // a leading and a single final break stay
      {"a\r\n\r\n\r\n\r\n\r\nb\r\n\r\n", "a\r\nb\r\n"},
      {"a\nb", "a\nb"},
  };
  for (const auto& c : cases) EXPECT_EQ(job::ListAfterFocusOut(c.in), c.out);
  EXPECT_EQ(job::ListAfterFocusOut(""), job::ListHint());
}

TEST(AddressList, JobListKeepsEmptyEntriesButNoFinalOne) {
  EXPECT_EQ(job::JobListOf("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(job::JobListOf("\r\na"), (std::vector<std::string>{"", "a"}));
  EXPECT_TRUE(job::JobListOf("").empty());
  EXPECT_EQ(job::JobListOf(" a "), (std::vector<std::string>{" a "}));
}

TEST(AddressList, DroppedFiles) {
  testing::TempDir dir;
  platform::PathCodec paths;
  platform::NativeFileSystem files(paths);
  testing::WriteFileBytes(dir.Path() + "/list.txt",
                          std::string("http://a/1.jpg\r\nhttp://a/2.jpg\0tail", 35));
  const std::string txt = paths.FromNative(dir.Path() + "/list.txt");

  EXPECT_EQ(job::ListAfterDrop(txt, "old", files), "http://a/1.jpg\r\nhttp://a/2.jpg");
  EXPECT_EQ(job::ListAfterDrop(paths.FromNative(dir.Path() + "/missing.txt"), "old", files), "");
  EXPECT_EQ(job::ListAfterDrop("/x/a.csv", job::ListHint(), files), "/x/a.csv");
  EXPECT_EQ(job::ListAfterDrop("/x/b.csv", "/x/a.csv", files), "/x/a.csv\r\n/x/b.csv");
  // A saved item page is an entry as a package is.
  EXPECT_EQ(job::ListAfterDrop("/x/item.html", "/x/a.csv", files), "/x/a.csv\r\n/x/item.html");
  EXPECT_EQ(job::ListAfterDrop("/x/item.htm", job::ListHint(), files), "/x/item.htm");
  EXPECT_EQ(job::ListAfterDrop("/x/LIST.TXT", "old", files), std::nullopt);
  EXPECT_EQ(job::ListAfterDrop("/x/a.csv\r\n/x/b.csv\r\n", "old", files), std::nullopt);

  // A list as Notepad saves it in "Unicode" is read, not cut at its first zero.
  testing::WriteFileBytes(dir.Path() + "/unicode.txt", std::string("\xFF\xFE"
                                                                   "a\0\r\0\n\0\x2D\x4E",
                                                                   10));
  EXPECT_EQ(job::ListAfterDrop(paths.FromNative(dir.Path() + "/unicode.txt"), "old", files), "a\r\n中"_gbk);
}

// The same list of links in each encoding that Notepad, Excel and other
// editors save: all read as the same GBK list text with CR LF line ends.
TEST(AddressList, ListFilesInEveryEncodingPeopleSave) {
  const std::string gbk = "http://item.taobao.com/item.htm?id=1\r\n店铺 宝贝\r\nhttp://a/2.jpg"_gbk;
  const std::u16string units = u"http://item.taobao.com/item.htm?id=1\r\n店铺 宝贝\r\nhttp://a/2.jpg";
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  for (const char16_t unit : units) {
    le += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    be += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
  }
  const std::string utf8 = "http://item.taobao.com/item.htm?id=1\r\n店铺 宝贝\r\nhttp://a/2.jpg";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-16, little endian", le},
      {"UTF-16, big endian", be},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8},
      {"UTF-8", utf8},
      {"GBK", gbk},
      {"GBK with LF line ends", "http://item.taobao.com/item.htm?id=1\n店铺 宝贝\nhttp://a/2.jpg"_gbk},
      {"UTF-16 ending in a zero character and more", le + std::string("\0\0x\0", 4)},
  };
  for (const auto& c : cases) EXPECT_EQ(text::ListFileText(c.bytes), gbk) << c.what;
}

}  // namespace
}  // namespace taotu
