#pragma once
// A run of shop walks into one list: the window's 获取 (one shop) or
// taotu-cli shop (its shops in turn). Its place is kept after every listing
// page, so that a run cut short goes on later from the page it reached with
// the links it had, and is forgotten once the run has ended.
#include <functional>
#include <string>
#include <vector>

#include "shoplinks/shop_walk_place.h"
#include "shoplinks/shop_walkers.h"

namespace taotu::shoplinks {

struct ShopsWalked {
  WalkResult last;      // the last walk made; Interrupted or Stopped when the run was cut short
  bool failed = false;  // a walk failed, or missed its first page
};

// Walks run.addresses from run.current on (from run.place in it, with
// run.earlierLinks and the place's links listed first), each into `walk`'s
// window and session; `walked` is called after each walk that ended. The
// place is kept in `keeper` when there is one, and handed to the
// placeReached `walk` came with. 编辑框1 is set to each shop.
ShopsWalked WalkShops(ShopWalk& walk, WalkKeeper* keeper, KeptWalk run, const std::function<void()>& walked);

// The words after a run was cut short: where it goes on.
std::string GoOnPage(const WalkResult& result);

}  // namespace taotu::shoplinks
