#include "shoplinks/shop_runs.h"

#include "shoplinks/shop_link_collector.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"

namespace taotu::shoplinks {

using namespace text;

ShopsWalked WalkShops(ShopWalk& walk, WalkKeeper* keeper, KeptWalk run, const std::function<void()>& walked) {
  ShopsWalked outcome;
  for (const std::string& link : run.earlierLinks)
    walk.session.AddLink(walk.window, std::string(IdOfLink(link)), link);
  bool noted = false;  // a place that could not be kept is said once
  const auto keep = [&](bool onDisk) {
    if (!keeper || keeper->Keep(run, onDisk) || noted) return;
    noted = true;
    walk.window.ShowNote("无法保存获取进度，停下后不能继续获取"_gbk);
  };
  const auto alsoReached = walk.placeReached;  // the caller's own look at each page
  for (; run.current < run.addresses.size(); ++run.current) {
    const std::string& address = run.addresses[run.current];
    walk.window.SetFetchButtonEnabled(false);
    walk.window.SetShopAddress(address);
    walk.resume = run.place;
    walk.placeReached = [&](const WalkPlace& place) {
      run.place = place;
      keep(false);
      if (alsoReached) alsoReached(place);
    };
    outcome.last = WalkShop(walk, CheckShopAddress(address).site);
    using End = WalkResult::End;
    if (outcome.last.end == End::Interrupted || outcome.last.end == End::Stopped) {
      run.place = outcome.last.place;
      keep(true);
      return outcome;
    }
    if (outcome.last.end != End::Walked || outcome.last.firstPageFailed) outcome.failed = true;
    if (run.place)
      run.earlierLinks.insert(run.earlierLinks.end(), run.place->links.begin(), run.place->links.end());
    run.place.reset();
    if (walked) walked();
  }
  if (keeper) keeper->Forget(run.addresses);
  return outcome;
}

std::string GoOnPage(const WalkResult& result) {
  const int page = result.place ? result.place->nextPage : 1;
  return "从第 "_gbk + Decimal(page) + " 页继续获取"_gbk;
}

}  // namespace taotu::shoplinks
