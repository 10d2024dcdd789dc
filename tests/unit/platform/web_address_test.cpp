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

}  // namespace
}  // namespace taotu
