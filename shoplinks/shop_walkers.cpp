#include "shoplinks/shop_walkers.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "shoplinks/listing_sources.h"
#include "shoplinks/shop_forms.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/login_wall.h"

namespace taotu::shoplinks {

using namespace text;

namespace {

using End = WalkResult::End;
using Kind = PageAnswer::Kind;

// Today's 1688 offer list, when the offer list of old is no more.
constexpr std::string_view kOfferListPage = "/page/offerlist.html";

std::string FailureNote(const std::string& address, const std::string& reason) {
  return "页面获取失败："_gbk + address + " " + reason;
}

// One walk under way.
struct Walking {
  ShopWalk& walk;
  const SiteWalk& site;
  WalkPlace place;
  WalkResult result;
  bool asked = false;  // a request went out: the next one waits its pause
};

// The pause before a listing request; false when the walk was stopped.
bool MayAsk(Walking& w) {
  if (w.asked && w.walk.pause.count() > 0 && !w.walk.session.Pause(w.walk.pause)) return false;
  w.asked = true;
  return !w.walk.session.StopRequested();
}

WalkResult Stopped(Walking& w) {
  w.result.end = End::Stopped;
  w.result.place = w.place;
  return w.result;
}

// A walk that missed pages says how many in its count line, so that it
// never reads as a whole shop.
void CountFailures(ShopWalk& walk, const WalkResult& result) {
  if (result.failedPages.empty()) return;
  walk.window.SetCountCaption(CountCaption(walk.session.LinkCount()) +
                              FailedPagesCaption(result.pagesFailed));
}

// What happened, where the walk stands and what the user can do about it.
std::string CutShortMessage(const Walking& w, const PageAnswer& answer) {
  const std::string kept = "，在第 "_gbk + Decimal(w.place.nextPage) + " 页停下了，已获得的 "_gbk +
                           Decimal(static_cast<long long>(w.place.links.size())) + " 个链接都留着。\r\n"_gbk;
  switch (answer.kind) {
    case Kind::RobotCheck:
      return "网站要求安全验证（滑块）"_gbk + kept +
             "请在浏览器中打开这家店铺，完成验证，稍等几分钟，再继续获取。"_gbk;
    case Kind::LoginWall:
      return "网站要求登录（"_gbk + LoginWallReason() + "）"_gbk + kept + "请在浏览器中登录 "_gbk +
             w.site.signInDomain + "，选用这个浏览器的登录信息，再继续获取。"_gbk;
    case Kind::Failed:
    case Kind::TimedOut:
    case Kind::Listing: break;
  }
  return "列表获取失败："_gbk + answer.address + " " + answer.reason + kept +
         "请稍等一会儿，再继续获取。"_gbk;
}

// The walk stops where it is, to go on later from `place`.
WalkResult CutShort(Walking& w, const PageAnswer& answer) {
  ShopWindowPort& window = w.walk.window;
  w.result.end = End::Interrupted;
  w.result.timedOut = answer.kind == Kind::TimedOut;
  if (w.result.timedOut) {
    window.ShowNote(FailureNote(answer.address, answer.reason));
    window.ShowMessage("网络超时，请重试！"_gbk);
  } else {
    window.ShowMessage(CutShortMessage(w, answer));
  }
  CountFailures(w.walk, w.result);
  window.SetFetchButtonEnabled(true);
  w.result.place = w.place;
  return w.result;
}

WalkResult Failed(Walking& w, const std::string& message) {
  w.walk.window.ShowMessage(message);
  w.walk.window.SetFetchButtonEnabled(true);
  w.result.end = End::Failed;
  return w.result;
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

void TakeIds(Walking& w, const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    if (id.empty()) continue;
    ++w.result.linksFound;
    const std::string link = w.site.itemLinkBase + id + w.site.linkTail;
    if (!w.walk.session.AddLink(w.walk.window, id, link)) continue;
    ++w.result.linksAdded;
    w.place.links.push_back(link);
  }
}

// 1688's offer list of today, asked when the first page is not the offer
// list of old: its module call is known by the shop's member id.
std::optional<PageAnswer> TodaysOfferList(Walking& w) {
  if (!MayAsk(w)) return std::nullopt;
  const std::string address = w.place.shopAddress + std::string(kOfferListPage);
  const std::string_view signs[] = {"memberId"};
  PageAnswer page = AnswerOfGet(w.walk.http.Get(address), address, signs);
  if (page.kind == Kind::Listing) {
    w.place.form = RecogniseShopPage(ShopSite::Alibaba1688, w.place.shopAddress, address, page.body);
  }
  return page;
}

}  // namespace

std::vector<std::string_view> FirstPageSigns(const SiteWalk& site) {
  return {site.pageCountMarker,
          site.linkWithoutScheme,
          "J_ShopAsynSearchURL",
          "ui-page-s-len",
          "shopId",
          "memberId"};
}

namespace {

// Reads the shop's first page and learns the walk's form from it. A result
// when the walk ends there.
std::optional<WalkResult> ReadFirstPage(Walking& w) {
  ShopWindowPort& window = w.walk.window;
  const bool is1688 = w.place.site == ShopSite::Alibaba1688;
  const std::string first = w.place.shopAddress + w.site.firstPagePath;
  if (!MayAsk(w)) return Stopped(w);
  const PageAnswer page = AnswerOfGet(w.walk.http.Get(first), first, FirstPageSigns(w.site));
  if (w.walk.session.StopRequested()) return Stopped(w);
  if (page.kind == Kind::LoginWall || page.kind == Kind::RobotCheck) return CutShort(w, page);
  if (page.kind == Kind::Listing) {
    w.place.form = RecogniseShopPage(w.place.site, w.place.shopAddress, first, page.body);
  } else if (!is1688) {
    window.ShowNote(FailureNote(first, page.reason));
    w.result.firstPageFailed = true;
    w.result.timedOut = page.kind == Kind::TimedOut;
    return Failed(w, w.result.timedOut ? "网络超时，请重试！"_gbk
                                       : "店铺首页获取失败："_gbk + first + " " + page.reason);
  }

  if (is1688 && w.place.form.form == ShopForm::Unknown) {
    const std::optional<PageAnswer> today = TodaysOfferList(w);
    if (!today || w.walk.session.StopRequested()) return Stopped(w);
    if (today->kind == Kind::LoginWall || today->kind == Kind::RobotCheck) return CutShort(w, *today);
    // An offer list of old that did not come is walked a page, as it was.
    if (w.place.form.form == ShopForm::Unknown && page.kind != Kind::Listing) {
      window.ShowNote(FailureNote(first, page.reason));
      w.result.firstPageFailed = true;
      w.place.form.form = ShopForm::ListingPages;
    }
  }

  switch (w.place.form.form) {
    case ShopForm::Unknown: return Failed(w, "未能识别店铺页面的格式："_gbk + first);
    case ShopForm::ListingPages:
      w.place.pageCount = 1;
      if (Contains(page.body, w.site.pageCountMarker)) {
        w.place.pageCount = PageCount(window, w.site, page.body);
        window.SetProgress(10);
      }
      if (w.place.pageCount > kMaxListingPages) {
        window.ShowNote("店铺页数为 "_gbk + Decimal(w.place.pageCount) + "，只获取前 "_gbk +
                        Decimal(kMaxListingPages) + " 页"_gbk);
        w.place.pageCount = kMaxListingPages;
      }
      break;
    case ShopForm::AsyncSearch:
    case ShopForm::ItemList:
    case ShopForm::OfferModule: break;
  }
  return std::nullopt;
}

// The signed calls go out only with the user's sign-in to the site.
bool SignedIn(const ShopWalk& walk, const SiteWalk& site) {
  return walk.cookies && !walk.cookies->CookiesFor(site.gatewayHost).empty();
}

WalkResult WalkPages(Walking& w) {
  ShopWindowPort& window = w.walk.window;
  const bool listingPages = w.place.form.form == ShopForm::ListingPages;
  const bool signedCalls =
      w.place.form.form == ShopForm::ItemList || w.place.form.form == ShopForm::OfferModule;
  if (signedCalls && !SignedIn(w.walk, w.site)) {
    window.ShowMessage("这家店铺的宝贝列表要登录后才能获取："_gbk + w.place.shopAddress +
                       "\r\n请在浏览器中登录 "_gbk + w.site.signInDomain +
                       "，选用这个浏览器的登录信息（命令行：--cookies-from-browser），再继续获取。"_gbk);
    window.SetFetchButtonEnabled(true);
    w.result.end = End::Interrupted;
    w.result.place = w.place;
    return w.result;
  }
  const std::unique_ptr<ListingSource> source = SourceFor(w.walk, w.place);
  bool countKnown = listingPages || w.place.pageCount > 0;
  int step = w.place.pageCount > 0 ? static_cast<int>(90 / w.place.pageCount) : 0;
  if (w.place.nextPage > 1 && countKnown) window.SetProgress(10 + (w.place.nextPage - 1) * step);

  std::optional<std::string> previous;  // the last listing page, when it came
  for (int page = w.place.nextPage; page <= kMaxListingPages; ++page) {
    if (listingPages && page > w.place.pageCount) break;
    if (!MayAsk(w)) return Stopped(w);
    const PageAnswer answer = source->Fetch(page);
    if (w.walk.session.StopRequested()) return Stopped(w);
    // A site that answers every page number past the end with its last
    // page would otherwise be walked to the page count.
    if (answer.kind == Kind::Listing && previous == answer.body) {
      window.ShowNote("第 "_gbk + Decimal(page) + " 页与上一页相同，不再往下获取"_gbk);
      break;
    }
    switch (answer.kind) {
      case Kind::Listing:
        ++w.result.pagesFetched;
        TakeIds(w, answer.ids);
        previous = answer.body;
        break;
      case Kind::LoginWall:
      case Kind::RobotCheck: return CutShort(w, answer);
      case Kind::Failed:
      case Kind::TimedOut:
        if (!source->SkipsFailedPages()) return CutShort(w, answer);
        window.ShowNote(FailureNote(answer.address, answer.reason));
        ++w.result.pagesFailed;
        w.result.failedPages.push_back(answer.address);
        w.place.failedPages.push_back(answer.address);
        previous.reset();
        break;
    }
    if (!countKnown && answer.pages) {
      w.place.pageCount = std::min<long long>(*answer.pages, kMaxListingPages);
      step = w.place.pageCount > 0 ? static_cast<int>(90 / w.place.pageCount) : 0;
      countKnown = true;
      window.SetProgress(10);
    }
    window.SetProgress(window.Progress() + step);
    w.place.nextPage = page + 1;
    if (w.walk.placeReached) w.walk.placeReached(w.place);
    if (!answer.more) break;
  }

  window.SetProgress(100);
  if (w.site.hideBarAtEnd) window.SetProgressVisible(false);
  CountFailures(w.walk, w.result);
  if (w.result.linksFound == 0 && w.place.links.empty()) {
    return Failed(w, "未获得任何宝贝链接："_gbk + w.place.shopAddress + "（读了 "_gbk +
                         Decimal(w.result.pagesFetched) + " 页列表，其中没有宝贝链接）"_gbk);
  }
  window.SetFetchButtonEnabled(true);
  return w.result;
}

}  // namespace

WalkResult WalkShop(ShopWalk& walk, ShopSite site) {
  Walking w{walk, WalkOf(site), {}, {}};
  if (walk.session.StopRequested()) return Stopped(w);
  walk.window.SetProgressVisible(true);
  walk.window.SetProgress(5);
  if (walk.resume) {
    w.place = *walk.resume;
    // The links the walk had listed come first, as they did.
    for (const std::string& link : w.place.links)
      walk.session.AddLink(walk.window, std::string(IdOfLink(link)), link);
  } else {
    w.place.shopAddress = walk.window.ShopAddress();
  }
  w.place.site = site;
  if (w.place.form.form == ShopForm::Unknown) {
    w.place.nextPage = 1;
    if (std::optional<WalkResult> ended = ReadFirstPage(w)) return *ended;
  }
  return WalkPages(w);
}

std::string FailedPagesCaption(int pages) { return "（"_gbk + Decimal(pages) + " 页获取失败）"_gbk; }

WalkResult WalkPagesAgain(ShopWalk& walk, ShopSite site, const std::vector<std::string>& pages) {
  Walking w{walk, WalkOf(site), {}, {}};
  walk.window.SetFetchButtonEnabled(false);
  walk.window.SetProgressVisible(true);
  walk.window.SetProgress(0);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!MayAsk(w)) return Stopped(w);
    const PageAnswer page = FetchListingPage(walk, w.site, pages[i], 0, 0);
    if (walk.session.StopRequested()) return Stopped(w);
    if (page.kind == Kind::Listing) {
      ++w.result.pagesFetched;
      TakeIds(w, page.ids);
    } else {
      walk.window.ShowNote(FailureNote(pages[i], page.reason));
      ++w.result.pagesFailed;
      w.result.failedPages.push_back(pages[i]);
    }
    walk.window.SetProgress(static_cast<int>(100 * (i + 1) / pages.size()));
  }
  if (w.site.hideBarAtEnd) walk.window.SetProgressVisible(false);
  // The count line of the whole walk: without failures now, it is whole.
  walk.window.SetCountCaption(CountCaption(walk.session.LinkCount()) +
                              (w.result.failedPages.empty() ? "" : FailedPagesCaption(w.result.pagesFailed)));
  walk.window.SetFetchButtonEnabled(true);
  return w.result;
}

WalkResult TmallShopWalker(ShopWalk& walk) { return WalkShop(walk, ShopSite::Tmall); }
WalkResult TaobaoShopWalker(ShopWalk& walk) { return WalkShop(walk, ShopSite::Taobao); }
WalkResult Shop1688Walker(ShopWalk& walk) { return WalkShop(walk, ShopSite::Alibaba1688); }

ShopWalker WalkerFor(ShopSite site) {
  switch (site) {
    case ShopSite::Tmall: return TmallShopWalker;
    case ShopSite::Taobao: return TaobaoShopWalker;
    case ShopSite::Alibaba1688: break;
  }
  return Shop1688Walker;
}

}  // namespace taotu::shoplinks
