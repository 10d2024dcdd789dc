#pragma once
// The shop walkers: read a shop's page count, fetch its listing pages one by
// one and add each new item link to the shop link window's list. A walker
// runs on the calling thread; the window starts it on a thread of its own.
#include <string>
#include <vector>

#include "platform/http.h"
#include "shoplinks/shop_link_session.h"
#include "shoplinks/shop_sites.h"
#include "shoplinks/shop_window_port.h"

namespace taotu::shoplinks {

// Listing pages beyond this are not fetched: no shop has that many, and a
// page that says so would keep the walk going for days.
inline constexpr int kMaxListingPages = 10000;

struct WalkResult {
  enum class End {
    Walked,       // the listing pages were walked (or some of them, see the notes)
    NoPageCount,  // "网络超时，请重试！": the first page failed or lacked the marker
    Stopped,      // the session was stopped; the window was left alone from then on
  };
  End end = End::Walked;
  // The first listing page did not come (a login wall, an HTTP error): a
  // walk that goes on without it may list nothing, yet it failed.
  bool firstPageFailed = false;
  int pagesFetched = 0;                  // listing pages that came
  int pagesFailed = 0;                   // listing pages that did not
  std::vector<std::string> failedPages;  // their addresses, in page order
  int linksAdded = 0;
};

struct ShopWalk {
  ShopWindowPort& window;
  ShopLinkSession& session;
  platform::HttpClient& http;
};

WalkResult TmallShopWalker(ShopWalk& walk);
WalkResult TaobaoShopWalker(ShopWalk& walk);
WalkResult Shop1688Walker(ShopWalk& walk);

// Fetches again the listing pages a walk of a shop of `site` could not
// fetch, and adds the new item links they list, as the walk would have.
WalkResult WalkPagesAgain(ShopWalk& walk, ShopSite site, const std::vector<std::string>& pages);

// "（" + n + " 页获取失败）", after the count line of a walk with failures.
std::string FailedPagesCaption(int pages);

using ShopWalker = WalkResult (*)(ShopWalk& walk);
ShopWalker WalkerFor(ShopSite site);

}  // namespace taotu::shoplinks
