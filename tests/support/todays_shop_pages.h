#pragma once
// A shop of today's Tmall and Taobao search for the test site: its search
// page holds J_ShopAsynSearchURL (or, `answerAtSearchPage`, answers with the
// grid itself), and its grid comes page by page as that address's JSONP
// answer. Needs TAOTU_TEST_DATA, the fixture folder.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "support/temp_dir.h"
#include "support/test_site.h"
#include "text/gbk_text.h"

namespace taotu::testing {

struct AsyncShop {
  std::string shop;      // "http://lanchuan.tmall.com"
  std::string itemHost;  // "detail.tmall.com"
  bool answerAtSearchPage = false;

  static std::string Fixture(const std::string& name) {
    return ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/shops/" + name);
  }

  std::string SearchPage() const { return shop + "/search.htm?search=y"; }
  // The value of the search page's J_ShopAsynSearchURL, and "&pageNo=".
  std::string Page(int i) const {
    const std::string search = answerAtSearchPage
                                   ? SearchPage()
                                   : shop +
                                         "/i/asynSearch.htm?_ksTS=1706000000000_124&callback=jsonp125&"
                                         "mid=w-14440386318-0&wid=14440386318&path=/search.htm&search=y";
    return search + "&pageNo=" + std::to_string(i);
  }
  // What the collector lists for an id.
  std::string Link(const std::string& id) const { return "http://" + itemHost + "/item.htm?id=" + id; }

  // The grid's answer as the shop sends it: a JSONP string of the grid's
  // HTML, its quotes "\"", its slashes sometimes "\/"; GBK.
  std::string Answer(int page, int pages, const std::vector<std::string>& ids) const {
    std::string items;
    for (const std::string& id : ids) {
      const std::string href = "//" + itemHost + "/item.htm?id=" + id + "&rn=0c4e&abbucket=5";
      items += "<dl class=\\\"item \\\" data-id=\\\"" + id + "\\\"><dt class=\\\"photo\\\"><a href=\\\"" +
               href +
               "\\\" target=\\\"_blank\\\"><img alt=\\\"淺灰/米白針織衫\\\" "
               "src=\\\"\\/\\/img.alicdn.com\\/bao\\/" +
               id + ".jpg\\\"><\\/a><\\/dt><dd class=\\\"detail\\\"><a class=\\\"item-name\\\" href=\\\"" +
               href + "\\\">淺灰/米白針織衫<\\/a><\\/dd><\\/dl>\\r\\n";
    }
    const std::string pager = std::to_string(page) + "/" + std::to_string(pages);
    return text::ReplaceAll(text::ReplaceAll(Fixture("tmall_async_answer.js"), "@PAGER@", pager), "@ITEMS@",
                            platform::Utf8ToGbk(items));
  }

  // Page i lists pages[i - 1]; a page past the end, which no walk is to ask
  // for, answers with the last page.
  void Serve(TestSite& site, const std::vector<std::vector<std::string>>& pages) const {
    const int n = static_cast<int>(pages.size());
    site.Serve(SearchPage(), testing::Answer(200, answerAtSearchPage ? Answer(1, n, pages[0])
                                                                     : Fixture("tmall_search_today.html")));
    for (int i = 1; i <= n + 1; ++i) {
      site.Serve(Page(i), testing::Answer(200, Answer(std::min(i, n), n, pages[std::min(i, n) - 1])));
    }
  }
};

}  // namespace taotu::testing
