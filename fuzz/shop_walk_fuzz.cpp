// A shop's listing pages cut into item links: the input is every listing page the walker fetches.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fake_services.h"
#include "fuzz_check.h"
#include "shoplinks/shop_link_session.h"
#include "shoplinks/shop_walkers.h"
#include "text/gbk_text.h"
#include "text/login_wall.h"

namespace {

using namespace taotu;

// The shop link window without a screen: it keeps the list and the progress.
class ListOnlyWindow final : public shoplinks::ShopWindowPort {
 public:
  explicit ListOnlyWindow(std::string address) : address_(std::move(address)) {}
  std::string ShopAddress() override { return address_; }
  void SetShopAddress(const std::string& text) override { address_ = text; }
  std::string LinkList() override { return list_; }
  void SetLinkList(const std::string& text) override { list_ = text; }
  void AppendLinkList(const std::string& text) override { list_ += text; }
  void SetCountCaption(const std::string&) override {}
  void SetProgressVisible(bool) override {}
  void SetProgress(int position) override { progress_ = position; }
  int Progress() override { return progress_; }
  void SetFetchButtonEnabled(bool) override {}
  void ShowMessage(const std::string&) override {}
  void ShowNote(const std::string&) override {}
  const std::string& List() const { return list_; }

 private:
  std::string address_, list_;
  int progress_ = 0;
};

constexpr shoplinks::ShopSite kSites[] = {shoplinks::ShopSite::Tmall, shoplinks::ShopSite::Taobao,
                                          shoplinks::ShopSite::Alibaba1688};
constexpr std::string_view kShops[] = {"http://shop1.tmall.com", "http://shop2.taobao.com",
                                       "http://shop3.1688.com"};

}  // namespace

// Input: one byte that picks the site, then the listing page.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t site = data[0] % 3;
  fuzzing::SameAnswerHttp http(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  ListOnlyWindow window{std::string(kShops[site])};
  shoplinks::ShopLinkSession session;
  shoplinks::ShopWalk walk{window, session, http};
  const shoplinks::WalkResult result = shoplinks::WalkerFor(kSites[site])(walk);

  // Every page is the same: a login page or a robot check in the first page's place stops the walk
  // there, to go on later, and it adds no link; any other page is a listing or no page of a known form.
  const shoplinks::SiteWalk& siteWalk = shoplinks::WalkOf(kSites[site]);
  const std::string_view page =
      text::UpToZero(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const std::vector<std::string_view> signs = shoplinks::FirstPageSigns(siteWalk);
  const bool wall = text::WallOf("", page, signs) != text::Wall::None;
  if (wall) {
    FUZZ_CHECK(result.end == shoplinks::WalkResult::End::Interrupted && result.pagesFetched == 0 &&
               result.linksAdded == 0 && result.place.has_value());
  } else {
    FUZZ_CHECK(result.pagesFailed == 0);
  }
  // A listing's signs leave only its title to name a check, and a title that is never closed names nothing:
  // the words after an open <title> are not in it.
  const bool listingSigned = std::any_of(signs.begin(), signs.end(), [&](std::string_view sign) {
    return text::FindBytes(page, sign) != std::string_view::npos;
  });
  if (listingSigned && text::FindBytes(page, "</title>") == std::string_view::npos) FUZZ_CHECK(!wall);

  FUZZ_CHECK(result.linksAdded == session.LinkCount());
  // Each link is added as one line; an id may hold a line break of its own, so the lines are not counted.
  const std::string& list = window.List();
  FUZZ_CHECK(list.empty() == (result.linksAdded == 0));
  if (!list.empty()) {
    FUZZ_CHECK(list.starts_with(siteWalk.itemLinkBase) && list.ends_with("\r\n"));
  }
  return 0;
}
