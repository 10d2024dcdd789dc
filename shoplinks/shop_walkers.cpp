#include "shoplinks/shop_walkers.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/login_wall.h"

namespace taotu::shoplinks {

using namespace text;

namespace {

using End = WalkResult::End;

// Bytes that end an address in a page: quotes, brackets of tags, white space.
// None of them is a GBK trail byte.
constexpr const char* kAddressEnds = "\"'<> \t\r\n";

std::string FailureNote(const std::string& address, const platform::HttpResult& result) {
  return "页面获取失败："_gbk + address + " " + (result.timedOut ? "超时"_gbk : result.error);
}

// The number of listing pages that the first page shows after its marker.
long long PageCount(ShopWindowPort& window, const SiteWalk& site, std::string_view page) {
  const std::string piece = Between(page, site.pageCountMarker, "<");
  if (!site.countAfterSlash) return ToInteger(piece);
  const std::vector<std::string> parts = Split(piece, "/");
  if (parts.size() < 2) {
    // "1/" or "35": not the "page/pages" the site shows; nothing to walk.
    window.ShowNote("无法识别店铺页数："_gbk + piece);
    return 0;
  }
  return ToInteger(parts[1]);
}

// A listing page, or its failure; a login page or robot check in its place
// is a failure too. A listing shows itself by its page count or its links.
platform::HttpResult FetchListing(ShopWalk& walk, const SiteWalk& site, const std::string& address) {
  platform::HttpResult result = walk.http.Get(address);
  const std::string_view signs[] = {site.pageCountMarker, site.linkWithoutScheme};
  if (result.ok() && text::WallOf(result.finalAddress, UpToZero(result.body), signs) != text::Wall::None) {
    result.error = text::LoginWallReason();
  }
  return result;
}

// The "id" parameter of a query ("spm=a1z10.3&amp;id=5523" gives "5523"),
// "" when it has none.
std::string IdParameter(std::string_view query) {
  const std::string plain = ReplaceAll(query, "&amp;", "&");
  for (const std::string& parameter : Split(plain, "&")) {
    if (parameter.starts_with("id=")) return parameter.substr(3);
  }
  return {};
}

// Links written without the base's "http://" and "?id=" order: scheme-
// relative or https, the id anywhere in the query. Each gives the described
// link of its id.
int CollectLinksWithoutScheme(ShopWalk& walk, const SiteWalk& site, std::string_view page) {
  const std::vector<std::string> pieces = Split(page, site.linkWithoutScheme);
  int added = 0;
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    // The link runs to the end of its attribute.
    std::string link = pieces[k].substr(0, std::min(pieces[k].find_first_of(kAddressEnds), pieces[k].size()));
    std::string id =
        site.idInQuery ? IdParameter(link) : link.substr(0, std::min(link.find(site.idEnd), link.size()));
    if (site.idInQuery) id.erase(std::min(id.find('#'), id.size()));
    if (walk.session.AddLink(walk.window, id, site.itemLinkBase + id + site.linkTail)) ++added;
  }
  return added;
}

int CollectLinks(ShopWalk& walk, const SiteWalk& site, std::string_view page) {
  const std::string text =
      site.deletedBeforeSplit.empty() ? std::string(page) : DeleteAll(page, site.deletedBeforeSplit);
  const std::vector<std::string> pieces = Split(text, site.itemLinkBase);
  // A page that names no item the described way may name them as pages
  // were written later.
  if (pieces.size() < 2) return CollectLinksWithoutScheme(walk, site, text);
  int added = 0;
  // The piece before the first link holds no id.
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    const int end = Find(pieces[k], site.idEnd);
    std::string id = end < 0 ? pieces[k] : pieces[k].substr(0, end - 1);
    // An id runs at most to the end of its address: a page whose link lacks
    // the id end would otherwise put markup and line breaks into the list.
    id.erase(std::min(id.find_first_of(kAddressEnds), id.size()));
    if (walk.session.AddLink(walk.window, id, site.itemLinkBase + id + site.linkTail)) ++added;
  }
  return added;
}

// One listing page of a walk: its links added, or its failure noted.
void TakeListingPage(ShopWalk& walk, const SiteWalk& site, const std::string& address,
                     const platform::HttpResult& page, WalkResult& result) {
  if (!page.ok()) {
    walk.window.ShowNote(FailureNote(address, page));
    ++result.pagesFailed;
    result.failedPages.push_back(address);
    return;
  }
  ++result.pagesFetched;
  result.linksAdded += CollectLinks(walk, site, UpToZero(page.body));
}

// A walk that missed pages says how many in its count line, so that it
// never reads as a whole shop.
void CountFailures(ShopWalk& walk, const WalkResult& result) {
  if (result.failedPages.empty()) return;
  walk.window.SetCountCaption(CountCaption(walk.session.LinkCount()) +
                              FailedPagesCaption(result.pagesFailed));
}

WalkResult Walk(ShopWalk& walk, const SiteWalk& site) {
  ShopWindowPort& window = walk.window;
  WalkResult result;
  const auto stopped = [&result] {
    result.end = End::Stopped;
    return result;
  };
  if (walk.session.StopRequested()) return stopped();

  window.SetProgressVisible(true);
  window.SetProgress(5);
  const std::string first = window.ShopAddress() + site.firstPagePath;
  const platform::HttpResult firstPage = FetchListing(walk, site, first);
  if (walk.session.StopRequested()) return stopped();
  if (!firstPage.ok()) window.ShowNote(FailureNote(first, firstPage));
  result.firstPageFailed = !firstPage.ok();
  const std::string_view firstText = firstPage.ok() ? UpToZero(firstPage.body) : std::string_view();

  long long pages = 1;
  if (Contains(firstText, site.pageCountMarker)) {
    pages = PageCount(window, site, firstText);
    window.SetProgress(10);
  } else if (site.pageCountRequired) {
    // A page that came but shows no page count is no timeout: say so.
    if (firstPage.ok()) window.ShowNote("店铺首页没有页数标记："_gbk + first + " (no page-count marker)");
    window.ShowMessage("网络超时，请重试！"_gbk);
    window.SetFetchButtonEnabled(true);
    result.end = End::NoPageCount;
    return result;
  }
  if (pages > kMaxListingPages) {
    window.ShowNote("店铺页数为 "_gbk + Decimal(pages) + "，只获取前 "_gbk + Decimal(kMaxListingPages) +
                    " 页"_gbk);
    pages = kMaxListingPages;
  }

  std::optional<std::string> previous;  // the last listing page, when it came
  for (int i = 1; i <= pages; ++i) {
    if (walk.session.StopRequested()) return stopped();
    const std::string address = window.ShopAddress() + site.pagePath + Decimal(i);
    const platform::HttpResult page = FetchListing(walk, site, address);
    if (walk.session.StopRequested()) return stopped();
    // A site that answers every page number past the end with its last
    // page would otherwise be walked up to the page count.
    if (page.ok() && previous == UpToZero(page.body)) {
      window.ShowNote("第 "_gbk + Decimal(i) + " 页与上一页相同，不再往下获取"_gbk);
      break;
    }
    TakeListingPage(walk, site, address, page, result);
    if (page.ok()) {
      previous = std::string(UpToZero(page.body));
    } else {
      previous.reset();
    }
    window.SetProgress(window.Progress() + static_cast<int>(90 / pages));
  }

  window.SetProgress(100);
  if (site.hideBarAtEnd) window.SetProgressVisible(false);
  CountFailures(walk, result);
  window.SetFetchButtonEnabled(true);
  return result;
}

}  // namespace

std::string FailedPagesCaption(int pages) { return "（"_gbk + Decimal(pages) + " 页获取失败）"_gbk; }

WalkResult WalkPagesAgain(ShopWalk& walk, ShopSite site, const std::vector<std::string>& pages) {
  WalkResult result;
  walk.window.SetFetchButtonEnabled(false);
  walk.window.SetProgressVisible(true);
  walk.window.SetProgress(0);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (walk.session.StopRequested()) {
      result.end = WalkResult::End::Stopped;
      return result;
    }
    const platform::HttpResult page = FetchListing(walk, WalkOf(site), pages[i]);
    if (walk.session.StopRequested()) {
      result.end = WalkResult::End::Stopped;
      return result;
    }
    TakeListingPage(walk, WalkOf(site), pages[i], page, result);
    walk.window.SetProgress(static_cast<int>(100 * (i + 1) / pages.size()));
  }
  if (WalkOf(site).hideBarAtEnd) walk.window.SetProgressVisible(false);
  // The count line of the whole walk: without failures now, it is whole.
  walk.window.SetCountCaption(CountCaption(walk.session.LinkCount()) +
                              (result.failedPages.empty() ? "" : FailedPagesCaption(result.pagesFailed)));
  walk.window.SetFetchButtonEnabled(true);
  return result;
}

WalkResult TmallShopWalker(ShopWalk& walk) { return Walk(walk, WalkOf(ShopSite::Tmall)); }
WalkResult TaobaoShopWalker(ShopWalk& walk) { return Walk(walk, WalkOf(ShopSite::Taobao)); }
WalkResult Shop1688Walker(ShopWalk& walk) { return Walk(walk, WalkOf(ShopSite::Alibaba1688)); }

ShopWalker WalkerFor(ShopSite site) {
  switch (site) {
    case ShopSite::Tmall: return TmallShopWalker;
    case ShopSite::Taobao: return TaobaoShopWalker;
    case ShopSite::Alibaba1688: break;
  }
  return Shop1688Walker;
}

}  // namespace taotu::shoplinks
