#include <gtest/gtest.h>

#include "platform/http.h"

namespace taotu {
namespace {

// An address as a page wraps it: its tabs and line breaks go wherever they
// stand, then a scheme-relative address is fetched over http.
TEST(AddressAsFetched, DropsBreaksThenAddsTheScheme) {
  const struct {
    std::string address, fetched;
  } cases[] = {
      {"http://img.alicdn.com/a.jpg", "http://img.alicdn.com/a.jpg"},
      {"http://img.alicdn.com/\r\na.jpg\t", "http://img.alicdn.com/a.jpg"},
      {"//img.alicdn.com/a\n.jpg", "http://img.alicdn.com/a.jpg"},
      {"\t/\n/img.alicdn.com/a.jpg", "http://img.alicdn.com/a.jpg"},
      {"/img.alicdn.com/a.jpg", "/img.alicdn.com/a.jpg"},
      {"\r\n\t", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::AddressAsFetched(c.address), c.fetched) << c.address;
}

// No address or file name keeps an entity of the attribute it stood in.
TEST(AddressAsFetched, ReadsTheEntitiesOfAnAttribute) {
  const struct {
    std::string address, fetched;
  } cases[] = {
      {"https://img.alicdn.com/a.jpg&quot;", "https://img.alicdn.com/a.jpg"},
      {"https://img.alicdn.com/a.jpg&quot;) center", "https://img.alicdn.com/a.jpg"},
      {"//img.alicdn.com/b.jpg&#39;", "http://img.alicdn.com/b.jpg"},
      {"http:&#x2F;&#x2F;img.alicdn.com&#x2F;c.png", "http://img.alicdn.com/c.png"},
      {"http://a.com/d.htm?id=1&amp;spm=2", "http://a.com/d.htm?id=1&spm=2"},
      {"http://a.com/e.htm?id=1&spm=2&x", "http://a.com/e.htm?id=1&spm=2&x"},
      {"http://a.com/f.jpg&amp;quot;", "http://a.com/f.jpg&quot;"},  // escaped twice: read once
      {"&quot;", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::AddressAsFetched(c.address), c.fetched) << c.address;
  // As written in the page, the address runs to where it is cut.
  EXPECT_EQ(platform::AddressAsWritten("https://img.alicdn.com/a.jpg&quot;) x"),
            "https://img.alicdn.com/a.jpg");
  EXPECT_EQ(platform::AddressAsWritten("http://a.com/d.htm?id=1&amp;spm=2"),
            "http://a.com/d.htm?id=1&amp;spm=2");
}

}  // namespace
}  // namespace taotu
