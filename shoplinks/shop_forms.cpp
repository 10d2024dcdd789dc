#include "shoplinks/shop_forms.h"

#include <cctype>

#include "platform/http.h"
#include "text/gbk_text.h"

namespace taotu::shoplinks {

using namespace text;

namespace {

constexpr std::string_view kAsyncSearchInput = "J_ShopAsynSearchURL";
// The pager of an asynchronous answer, its quotes escaped inside a string.
constexpr std::string_view kEscapedTmallPager = "ui-page-s-len\\\">";

bool IsValueByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_'; }

// Skips the bytes of `skip` at `at`, as many as stand there.
std::size_t SkipAny(std::string_view text, std::size_t at, std::string_view skip) {
  while (at < text.size() && skip.find(text[at]) != std::string_view::npos) ++at;
  return at;
}

// The value of `key` whose name ends right before `at`: quotes, escapes and
// blanks around the ":" or "=" stepped over.
std::string ValueAfterKey(std::string_view page, std::size_t at) {
  at = SkipAny(page, at, "\\\"'");
  at = SkipAny(page, at, " \t\r\n");
  if (at >= page.size() || (page[at] != ':' && page[at] != '=')) return {};
  at = SkipAny(page, at + 1, " \t\r\n");
  at = SkipAny(page, at, "\\\"'");
  std::size_t end = at;
  while (end < page.size() && IsValueByte(page[end])) ++end;
  return std::string(page.substr(at, end - at));
}

// The host of "http://host/..." or "//host/...".
std::string_view HostPart(std::string_view address) {
  const std::size_t start = address.find("//");
  if (start == std::string_view::npos) return {};
  std::string_view rest = address.substr(start + 2);
  return rest.substr(0, rest.find_first_of("/?#:"));
}

bool OnDomain(std::string_view host, std::string_view domain) {
  return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                            host[host.size() - domain.size() - 1] == '.');
}

// The address in the value of the J_ShopAsynSearchURL input, taken as a
// browser takes it: relative to the shop, entities read. "" when the input
// has none or it leads off the site.
std::string AsyncSearchAddress(ShopSite site, std::string_view shopAddress, std::string_view page) {
  const std::size_t input = FindBytes(page, kAsyncSearchInput);
  if (input == std::string_view::npos) return {};
  const std::size_t tagStart = page.rfind('<', input);
  const std::size_t tagEnd = page.find('>', input);
  if (tagStart == std::string_view::npos || tagEnd == std::string_view::npos) return {};
  const std::string_view tag = page.substr(tagStart, tagEnd - tagStart);
  const std::size_t value = FindBytes(tag, "value=");
  if (value == std::string_view::npos) return {};
  const std::size_t open = value + std::string_view("value=").size();
  if (open >= tag.size() || (tag[open] != '"' && tag[open] != '\'')) return {};
  const std::size_t close = tag.find(tag[open], open + 1);
  if (close == std::string_view::npos) return {};
  std::string written(tag.substr(open + 1, close - open - 1));
  if (written.starts_with("/") && !written.starts_with("//")) written = std::string(shopAddress) + written;
  const std::string address = platform::AddressAsFetched(written);
  if (!OnDomain(HostPart(address), WalkOf(site).domain)) return {};
  return address;
}

// "57299736" of a host "shop57299736.taobao.com".
std::string ShopIdOfHost(std::string_view shopAddress) {
  const std::string_view host = HostPart(shopAddress);
  if (!host.starts_with("shop")) return {};
  std::size_t end = 4;
  while (end < host.size() && std::isdigit(static_cast<unsigned char>(host[end]))) ++end;
  if (end == 4 || end >= host.size() || host[end] != '.') return {};
  return std::string(host.substr(4, end - 4));
}

}  // namespace

std::string_view FormName(ShopForm form) {
  switch (form) {
    case ShopForm::ListingPages: return "listing-pages";
    case ShopForm::AsyncSearch: return "async-search";
    case ShopForm::ItemList: return "item-list";
    case ShopForm::OfferModule: return "offer-module";
    case ShopForm::Unknown: break;
  }
  return "";
}

ShopForm FormOfName(std::string_view name) {
  for (ShopForm form :
       {ShopForm::ListingPages, ShopForm::AsyncSearch, ShopForm::ItemList, ShopForm::OfferModule}) {
    if (FormName(form) == name) return form;
  }
  return ShopForm::Unknown;
}

std::string ScriptValue(std::string_view page, std::string_view key) {
  TextSearch search(page);
  for (int at = search.Find(key); at > 0; at = search.Find(key, at + 1)) {
    const std::size_t start = static_cast<std::size_t>(at - 1);
    if (start > 0 && IsValueByte(page[start - 1])) continue;  // part of a longer name
    std::string value = ValueAfterKey(page, start + key.size());
    if (!value.empty()) return value;
  }
  return {};
}

FirstPageForm RecogniseShopPage(ShopSite site, std::string_view shopAddress, std::string_view pageAddress,
                                std::string_view page) {
  const SiteWalk& walk = WalkOf(site);
  FirstPageForm found;
  if (Contains(page, walk.pageCountMarker)) {
    found.form = ShopForm::ListingPages;
    return found;
  }
  if (site == ShopSite::Alibaba1688) {
    // The offer list of old shows its offers' links even without its pager.
    if (Contains(page, walk.linkWithoutScheme)) {
      found.form = ShopForm::ListingPages;
    } else if (found.memberId = ScriptValue(page, "memberId"); !found.memberId.empty()) {
      found.form = ShopForm::OfferModule;
    }
    return found;
  }
  if (found.searchAddress = AsyncSearchAddress(site, shopAddress, page); !found.searchAddress.empty()) {
    found.form = ShopForm::AsyncSearch;
    return found;
  }
  // The asynchronous answer itself, served where the search page was.
  if (FindBytes(page, kEscapedTmallPager) != std::string_view::npos) {
    found.form = ShopForm::AsyncSearch;
    found.searchAddress = std::string(pageAddress);
    return found;
  }
  found.shopId = ScriptValue(page, "shopId");
  if (found.shopId.empty()) found.shopId = ShopIdOfHost(shopAddress);
  found.sellerId = ScriptValue(page, "sellerId");
  if (!found.shopId.empty() && !found.sellerId.empty()) found.form = ShopForm::ItemList;
  return found;
}

}  // namespace taotu::shoplinks
