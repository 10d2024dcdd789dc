#pragma once
// An item page that is big for one reason only: `links` plain links (no
// picture, no style sheet) and one picture after them, as a shop's page with
// a huge recommendation list. About 100 bytes a link, so 200,000 links make
// a page of about 20 MB.
#include <string>

#include "platform/codepage.h"

namespace taotu::testing {

inline std::string LinkPage(long links, const std::string& picture) {
  std::string page =
      "<html><head><meta charset=\"gbk\"><title>链接很多的宝贝 纯棉短袖-淘宝网</title></head><body>\r\n";
  page.reserve(std::size_t(links) * 100 + 1024);
  for (long k = 0; k < links; ++k) {
    const std::string n = std::to_string(1000000 + k);
    page += "<a href=\"http://shop" + n.substr(4) + ".taobao.com/p/rd" + n +
            ".htm\" target=\"_blank\">店铺推荐 第" + n + "款</a>\r\n";
  }
  page += "<img src=\"" + picture + "\">\r\n</body></html>\r\n";
  return platform::Utf8ToGbk(page);
}

}  // namespace taotu::testing
