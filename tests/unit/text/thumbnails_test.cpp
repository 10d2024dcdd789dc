// The full-size picture behind the size suffixes the sites append.
#include "text/thumbnails.h"

#include <gtest/gtest.h>

namespace taotu {
namespace {

TEST(FullSizePicture, SizeSuffixesBehindAPictureExtensionGo) {
  const struct {
    std::string address, full;
  } cases[] = {
      {"http://img.alicdn.com/i1/a.jpg_460x460q90.jpg", "http://img.alicdn.com/i1/a.jpg"},
      {"http://img.alicdn.com/i1/b.png_400x400.jpg", "http://img.alicdn.com/i1/b.png"},
      {"http://img.alicdn.com/i1/c.jpg_600x600.jpg_.webp", "http://img.alicdn.com/i1/c.jpg"},
      {"http://img.alicdn.com/i1/d.gif_.webp", "http://img.alicdn.com/i1/d.gif"},
      {"https://img.alicdn.com/imgextra/i1/1/O1CN01a_!!1.jpg_q50.jpg_.webp",
       "https://img.alicdn.com/imgextra/i1/1/O1CN01a_!!1.jpg"},
      {"https://img.alicdn.com/i2/b.png_Q75.jpg_.webp", "https://img.alicdn.com/i2/b.png"},
      {"http://img.alicdn.com/i1/e.jpg", "http://img.alicdn.com/i1/e.jpg"},
      {"http://cbu01.alicdn.com/img/ibank/2019/1184_21269.64x64.jpg",
       "http://cbu01.alicdn.com/img/ibank/2019/1184_21269.jpg"},
      {"http://cbu01.alicdn.com/img/ibank/2019/1184_21269.400x400.png",
       "http://cbu01.alicdn.com/img/ibank/2019/1184_21269.png"},
      // Not a size: kept.
      {"http://cbu01.alicdn.com/img/1.64x64.jpg.html", "http://cbu01.alicdn.com/img/1.64x64.jpg.html"},
      {"http://img.alicdn.com/i1/f.jpg_2.jpg", "http://img.alicdn.com/i1/f.jpg_2.jpg"},
      {"http://img.alicdn.com/i1/g.jpg_460x.jpg", "http://img.alicdn.com/i1/g.jpg_460x.jpg"},
      {"http://img.alicdn.com/i1/k.jpg_q.jpg", "http://img.alicdn.com/i1/k.jpg_q.jpg"},
      {"http://img.alicdn.com/i1/h_460x460.jpg", "http://img.alicdn.com/i1/h_460x460.jpg"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::FullSizePicture(c.address), c.full) << c.address;
}

}  // namespace
}  // namespace taotu
