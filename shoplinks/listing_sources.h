#pragma once
// One listing page of each form, asked for and read: the listing pages of
// old, the asynchronous search answers, the item-list call and the 1688
// offer module call. One request a page (the signed calls one more when the
// token was renewed); the walk decides what comes next.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.h"
#include "shoplinks/shop_walk_place.h"
#include "shoplinks/shop_walkers.h"

namespace taotu::shoplinks {

struct PageAnswer {
  enum class Kind { Listing, Failed, TimedOut, LoginWall, RobotCheck };
  Kind kind = Kind::Failed;
  std::string address;  // what a note names: the page's address, or the call's name and page
  std::string reason;   // why it failed (GBK)
  std::string body;     // as it came: a page repeated is the same body
  std::vector<std::string> ids;
  std::optional<long long> pages;  // the listing pages there are, when the answer says
  bool more = false;               // the answer names a page after this one
};

class ListingSource {
 public:
  virtual ~ListingSource() = default;
  virtual PageAnswer Fetch(int page) = 0;
  // A listing page of old that fails is noted and skipped; a request of
  // today's forms that fails cuts the walk short, to go on later.
  virtual bool SkipsFailedPages() const { return false; }
};

// The source of the walk's form: `place.form` is known. The signed calls
// need `walk.cookies`.
std::unique_ptr<ListingSource> SourceFor(ShopWalk& walk, const WalkPlace& place);

// The answer to a plain GET of a listing page: a time-out, a wall, a failure
// or the page. `signs` are what only a listing carries, so that a check's
// markers in its scripts do not make it a wall.
PageAnswer AnswerOfGet(platform::HttpResult result, const std::string& address,
                       std::span<const std::string_view> signs);

// A listing page of old, or its failure; a login page or robot check in
// its place is one too. `pageCount` tells whether a page follows.
PageAnswer FetchListingPage(ShopWalk& walk, const SiteWalk& site, const std::string& address, int page,
                            long long pageCount);

}  // namespace taotu::shoplinks
