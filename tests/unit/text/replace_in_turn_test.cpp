// Replacements in one pass give what they give one after the other.
#include "text/replace_in_turn.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/exact_bytes.h"
#include "text/gbk_text.h"

namespace taotu {
namespace {

using namespace text;
using testing::Exact;

std::string OneAfterTheOther(std::string text, const std::vector<Replacement>& replacements) {
  for (const Replacement& r : replacements) text = ReplaceAll(text, r.from, r.to);
  return text;
}

TEST(ReplaceInTurn, SameAsOneAfterTheOther) {
  const std::string a = "http://img.alicdn.com/i1/TB1a.jpg", b = "http://img.alicdn.com/i1/TB1b.jpg";
  const struct {
    std::string text;
    std::vector<Replacement> replacements;
    std::string result;
  } cases[] = {
      {"<img src=\"" + a + "\"><img src=\"" + b + "\">" + a,
       {{a, "file:///A0.jpg"}, {b, "file:///A1.jpg"}},
       "<img src=\"file:///A0.jpg\"><img src=\"file:///A1.jpg\">file:///A0.jpg"},
      {"", {{a, "x"}}, ""},
      {"abc", {}, "abc"},
      {"abc", {{"", "x"}, {"b", "y"}}, "ayc"},
      // The same address twice: the first replacement takes every match.
      {"a-b-a", {{"a", "1"}, {"a", "2"}}, "1-b-1"},
      // One address inside another, either way round.
      {"x.jpg_60.jpg x.jpg", {{"x.jpg", "A"}, {"x.jpg_60.jpg", "B"}}, "A_60.jpg A"},
      {"x.jpg_60.jpg x.jpg", {{"x.jpg_60.jpg", "B"}, {"x.jpg", "A"}}, "B A"},
      // Overlapping addresses: the earlier replacement wins where they meet.
      {"abcd", {{"bcd", "X"}, {"abc", "Y"}}, "aX"},
      {"abcd", {{"abc", "Y"}, {"bcd", "X"}}, "Yd"},
      // A later address in what an earlier one put in, or across its edge.
      {"p q", {{"p", "qq"}, {"q", "r"}}, "rr r"},
      {"ab", {{"a", "xy"}, {"yb", "Z"}}, "xZ"},
      {"ab", {{"b", "yz"}, {"ay", "Z"}}, "Zz"},
      // A deletion joins its neighbours.
      {"aXb", {{"X", ""}, {"ab", "Y"}}, "Y"},
      // An address that overlaps itself.
      {"aaaa", {{"aa", "b"}, {"ba", "c"}}, "bb"},
      {"aaa", {{"aa", "b"}, {"ba", "c"}}, "c"},
      // Double-byte characters: no match on a trail byte, before or after
      // a replacement (誠 is D5 5C, 啊 is B0 A1).
      {"\xD5\\x \\x", {{"\\x", "Y"}}, "\xD5\\x Y"},
      {"\xB0\xA1\xA1\xA1", {{"\xA1\xA1", "_"}}, "\xB0\xA1_"},
      {"a\xA1"
       "b",
       {{"a", "\xB0"},
        {"\xA1"
         "b",
         "Q"}},
       "\xB0\xA1"
       "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OneAfterTheOther(c.text, c.replacements), c.result);
    EXPECT_EQ(ReplaceInTurn(Exact(c.text), c.replacements), c.result);
  }
}

// Short texts of few letters make every kind of overlap; the one pass must
// never differ from the replacements in turn.
TEST(ReplaceInTurn, SameAsOneAfterTheOtherOnMixedTexts) {
  std::mt19937 random(24);
  const std::string letters = "ab\xB0\xA1\\";
  const auto piece = [&](int most) {
    std::string s(std::uniform_int_distribution<int>(0, most)(random), ' ');
    for (char& c : s) c = letters[random() % letters.size()];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = piece(12);
    std::vector<Replacement> replacements(random() % 4);
    for (Replacement& r : replacements) r = {piece(3), piece(3)};
    ASSERT_EQ(ReplaceInTurn(Exact(text), replacements), OneAfterTheOther(text, replacements))
        << "round " << round;
  }
}

}  // namespace
}  // namespace taotu
