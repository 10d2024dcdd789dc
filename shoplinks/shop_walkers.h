#pragma once
// The shop walkers: read a shop's first page, tell its form by it, then ask
// for its listing pages one by one, at a person's pace, to the last page the
// answers themselves name, and add each new item link to the shop link
// window's list. A walker runs on the calling thread; the window starts it
// on a thread of its own.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/cookie_jar.h"
#include "platform/http.h"
#include "shoplinks/shop_link_session.h"
#include "shoplinks/shop_sites.h"
#include "shoplinks/shop_walk_place.h"
#include "shoplinks/shop_window_port.h"

namespace taotu::shoplinks {

// Listing pages beyond this are not fetched: no shop has that many, and a
// page that says so would keep the walk going for days.
inline constexpr int kMaxListingPages = 10000;

struct WalkResult {
  enum class End {
    Walked,       // read to its last page (listing pages of old may have been missed: see the notes)
    Failed,       // the first page did not come or is of no known form, or no link was found
    Interrupted,  // a robot check, a login wall, a missing sign-in or a call that failed: `place` goes on
    Stopped,      // the session was stopped; the window was left alone from then on; `place` goes on
  };
  End end = End::Walked;
  bool timedOut = false;  // a time-out made it fail or cut it short
  // The first listing page did not come (a login wall, an HTTP error): a
  // walk that goes on without it may list nothing, yet it failed.
  bool firstPageFailed = false;
  int pagesFetched = 0;                  // listing pages that came
  int pagesFailed = 0;                   // listing pages that did not
  std::vector<std::string> failedPages;  // their addresses, in page order
  int linksAdded = 0;
  int linksFound = 0;  // the items the pages named, listed before or not
  // Where an Interrupted or Stopped walk goes on.
  std::optional<WalkPlace> place;
};

struct ShopWalk {
  ShopWindowPort& window;
  ShopLinkSession& session;
  platform::HttpClient& http;
  // The sign-in's cookies, which the signed calls' token comes from; null
  // without a sign-in. The client sends them; they are read here only for
  // the token.
  std::shared_ptr<const platform::CookieJar> cookies = nullptr;
  // Before every listing request but a walk's first.
  std::chrono::milliseconds pause{0};
  const platform::Clock* clock = nullptr;  // the signed calls' time; null: the system's
  // Go on from here instead of from the first page.
  std::optional<WalkPlace> resume{};
  // Called after every listing page taken, with where the walk stands.
  std::function<void(const WalkPlace&)> placeReached{};
};

// Walks the shop whose address 编辑框1 holds, a shop of `site`.
WalkResult WalkShop(ShopWalk& walk, ShopSite site);

WalkResult TmallShopWalker(ShopWalk& walk);
WalkResult TaobaoShopWalker(ShopWalk& walk);
WalkResult Shop1688Walker(ShopWalk& walk);

// Fetches again the listing pages a walk of a shop of `site` could not
// fetch, and adds the new item links they list, as the walk would have.
WalkResult WalkPagesAgain(ShopWalk& walk, ShopSite site, const std::vector<std::string>& pages);

// What a shop's first page of any known form carries: a page that holds one
// is not taken for a robot check for what its scripts merely name.
std::vector<std::string_view> FirstPageSigns(const SiteWalk& site);

// "（" + n + " 页获取失败）", after the count line of a walk with failures.
std::string FailedPagesCaption(int pages);

using ShopWalker = WalkResult (*)(ShopWalk& walk);
ShopWalker WalkerFor(ShopSite site);

}  // namespace taotu::shoplinks
