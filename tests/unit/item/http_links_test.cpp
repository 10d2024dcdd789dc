#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "item/item_run.h"
#include "platform/regex.h"

namespace taotu {
namespace {

// The page's links are the matches of http(.*?)" as PCRE2 finds them, on
// texts of quotes, line feeds, carriage returns, GBK bytes (a trail byte
// may be an "h") and pieces of "http" that overlap and break off.
TEST(HttpLinks, SameAsTheRegularExpression) {
  const platform::Regex links("http(.*?)\"");
  EXPECT_EQ(item::HttpLinks("<a href=\"http://a/1.jpg\">x</a>\nhttp://b\n\"http\""),
            links.FindAll("<a href=\"http://a/1.jpg\">x</a>\nhttp://b\n\"http\""));
  std::mt19937 random(5);
  const std::vector<std::string> pieces = {"http", "htt", "h", "ttp", "p",    "\"",
                                           "\n",   "\r",  "x", "/",   "\xB0", "\xD6h"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int i = random() % 30; i > 0; --i) text += pieces[random() % pieces.size()];
    ASSERT_EQ(item::HttpLinks(text), links.FindAll(text)) << "round " << round << ": " << text;
  }
  // Past the sixteen places the search tries at once.
  std::string text;
  for (int i = 0; i < 400; ++i) text += pieces[random() % pieces.size()];
  EXPECT_EQ(item::HttpLinks(text), links.FindAll(text));
}

}  // namespace
}  // namespace taotu
