#include "shoplinks/listing_sources.h"

#include <nlohmann/json.hpp>

#include "shoplinks/listing_answers.h"
#include "shoplinks/mtop_call.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/login_wall.h"

namespace taotu::shoplinks {

using namespace text;

namespace {

using Kind = PageAnswer::Kind;

// Items a signed call asks for a page, as the shops' own pages ask.
constexpr int kCallPageSize = 30;

const platform::Clock& ClockOf(const ShopWalk& walk) {
  static const platform::SystemClock system;
  return walk.clock ? *walk.clock : system;
}

class ListingPageSource final : public ListingSource {
 public:
  ListingPageSource(ShopWalk& walk, const WalkPlace& place)
      : walk_(walk), site_(WalkOf(place.site)), pageCount_(place.pageCount) {}

  PageAnswer Fetch(int page) override {
    // 编辑框1 is read afresh for every page.
    const std::string address = walk_.window.ShopAddress() + site_.pagePath + Decimal(page);
    return FetchListingPage(walk_, site_, address, page, pageCount_);
  }
  bool SkipsFailedPages() const override { return true; }

 private:
  ShopWalk& walk_;
  const SiteWalk& site_;
  long long pageCount_;
};

// The grid's answer, a script string of the old grid's HTML, per page; the
// pager inside it says which page it is of how many.
class AsyncSearchSource final : public ListingSource {
 public:
  AsyncSearchSource(ShopWalk& walk, const WalkPlace& place)
      : walk_(walk), site_(WalkOf(place.site)), search_(place.form.searchAddress) {}

  PageAnswer Fetch(int page) override {
    const std::string address =
        search_ + (search_.find('?') == std::string::npos ? "?" : "&") + "pageNo=" + Decimal(page);
    const std::string_view signs[] = {"ui-page-s-len", site_.linkWithoutScheme};
    PageAnswer answer = AnswerOfGet(walk_.http.Get(address), address, signs);
    if (answer.kind != Kind::Listing) return answer;
    const std::string grid = UnescapedScriptText(answer.body);
    answer.ids = IdsOnListingPage(site_, grid);
    // Without a pager the answer names no page after it; a site that
    // answers a page past the end with another page has ended too.
    if (const std::optional<PagerPlace> pager = SearchPager(grid)) {
      answer.pages = pager->pages;
      answer.more = pager->page == page && page < pager->pages;
    }
    return answer;
  }

 private:
  ShopWalk& walk_;
  const SiteWalk& site_;
  std::string search_;
};

// A signed call per page; `Read` takes the page out of the answer's data.
class CallSource : public ListingSource {
 public:
  CallSource(ShopWalk& walk, const WalkPlace& place, std::string api)
      : walk_(walk), gateway_(WalkOf(place.site).gatewayHost), api_(std::move(api)) {}

  PageAnswer Fetch(int page) override {
    PageAnswer answer;
    answer.address = api_ + " page=" + Decimal(page);
    const MtopAnswer called =
        CallMtop(walk_.http, *walk_.cookies, ClockOf(walk_), {gateway_, api_, Data(page)});
    answer.body = called.body;
    answer.reason = called.reason;
    switch (called.outcome) {
      case MtopAnswer::Outcome::Ok: break;
      case MtopAnswer::Outcome::Failed: answer.kind = Kind::Failed; return answer;
      case MtopAnswer::Outcome::TimedOut:
        answer.kind = Kind::TimedOut;
        answer.reason = "超时"_gbk;
        return answer;
      case MtopAnswer::Outcome::RobotCheck: answer.kind = Kind::RobotCheck; return answer;
      case MtopAnswer::Outcome::LoginWall: answer.kind = Kind::LoginWall; return answer;
    }
    const std::optional<CallPage> read = Read(called.data);
    if (!read) {
      answer.kind = Kind::Failed;
      answer.reason = "无法识别的应答"_gbk;
      return answer;
    }
    answer.kind = Kind::Listing;
    answer.ids = read->ids;
    if (read->totalItems) answer.pages = (*read->totalItems + kCallPageSize - 1) / kCallPageSize;
    // The answer's own word; without one, its count of items.
    answer.more = read->hasNext ? *read->hasNext : answer.pages && page < *answer.pages;
    return answer;
  }

 protected:
  virtual std::string Data(int page) const = 0;
  virtual std::optional<CallPage> Read(const nlohmann::json& data) const = 0;

 private:
  ShopWalk& walk_;
  std::string gateway_, api_;
};

class ItemListSource final : public CallSource {
 public:
  ItemListSource(ShopWalk& walk, const WalkPlace& place)
      : CallSource(walk, place, "mtop.taobao.shop.simple.item.fetch"),
        shopId_(place.form.shopId),
        sellerId_(place.form.sellerId) {}

 protected:
  std::string Data(int page) const override {
    return nlohmann::ordered_json{
        {"page", page}, {"pageSize", kCallPageSize}, {"shopId", shopId_}, {"sellerId", sellerId_}}
        .dump();
  }
  std::optional<CallPage> Read(const nlohmann::json& data) const override { return ReadItemListData(data); }

 private:
  std::string shopId_, sellerId_;
};

class OfferModuleSource final : public CallSource {
 public:
  OfferModuleSource(ShopWalk& walk, const WalkPlace& place)
      : CallSource(walk, place, "mtop.alibaba.alisite.cbu.server.ModuleAsyncService"),
        memberId_(place.form.memberId) {}

 protected:
  // The module's own parameters travel as a JSON text inside the data.
  std::string Data(int page) const override {
    const nlohmann::ordered_json params{
        {"memberId", memberId_},
        {"appdata", nlohmann::ordered_json{{"pageNum", page}, {"count", kCallPageSize}}},
    };
    return nlohmann::ordered_json{{"componentKey", "Wp_pc_common_offerlist"}, {"params", params.dump()}}
        .dump();
  }
  std::optional<CallPage> Read(const nlohmann::json& data) const override {
    return ReadOfferModuleData(data);
  }

 private:
  std::string memberId_;
};

}  // namespace

PageAnswer AnswerOfGet(platform::HttpResult result, const std::string& address,
                       std::span<const std::string_view> signs) {
  PageAnswer answer;
  answer.address = address;
  if (result.timedOut) {
    answer.kind = Kind::TimedOut;
    answer.reason = "超时"_gbk;
    return answer;
  }
  if (!result.ok()) {
    answer.reason = result.error;
    return answer;
  }
  answer.body = std::string(UpToZero(result.body));
  switch (WallOf(result.finalAddress, answer.body, signs)) {
    case Wall::Login: answer.kind = Kind::LoginWall; break;
    case Wall::RobotCheck: answer.kind = Kind::RobotCheck; break;
    case Wall::None: answer.kind = Kind::Listing; break;
  }
  if (answer.kind != Kind::Listing) answer.reason = LoginWallReason();
  return answer;
}

PageAnswer FetchListingPage(ShopWalk& walk, const SiteWalk& site, const std::string& address, int page,
                            long long pageCount) {
  const std::string_view signs[] = {site.pageCountMarker, site.linkWithoutScheme};
  PageAnswer answer = AnswerOfGet(walk.http.Get(address), address, signs);
  if (answer.kind == Kind::Listing) answer.ids = IdsOnListingPage(site, answer.body);
  answer.pages = pageCount;
  answer.more = page < pageCount;
  return answer;
}

std::unique_ptr<ListingSource> SourceFor(ShopWalk& walk, const WalkPlace& place) {
  switch (place.form.form) {
    case ShopForm::AsyncSearch: return std::make_unique<AsyncSearchSource>(walk, place);
    case ShopForm::ItemList: return std::make_unique<ItemListSource>(walk, place);
    case ShopForm::OfferModule: return std::make_unique<OfferModuleSource>(walk, place);
    case ShopForm::ListingPages:
    case ShopForm::Unknown: break;
  }
  return std::make_unique<ListingPageSource>(walk, place);
}

}  // namespace taotu::shoplinks
