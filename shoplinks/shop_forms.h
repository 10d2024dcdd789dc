#pragma once
// The forms a shop's listing comes in, told apart by the shop's first page:
// the listing pages of old, and today's script pages whose grid comes from
// an answer the page's script asks for.
#include <string>
#include <string_view>

#include "shoplinks/shop_sites.h"

namespace taotu::shoplinks {

enum class ShopForm {
  Unknown,
  ListingPages,  // listing pages of old, the page count in the first page
  AsyncSearch,   // Tmall and Taobao search: a JSONP answer of J_ShopAsynSearchURL per page
  ItemList,      // Taobao of 2024 on: the signed mtop call mtop.taobao.shop.simple.item.fetch
  OfferModule,   // 1688 winport: the signed module call of the offer list
};

// "listing-pages", "async-search", "item-list", "offer-module": how a kept walk
// names its form; "" for Unknown.
std::string_view FormName(ShopForm form);
ShopForm FormOfName(std::string_view name);

// What the first page says about the walk: its form and what the form's
// requests need. All text is GBK (ASCII in practice).
struct FirstPageForm {
  ShopForm form = ShopForm::Unknown;
  std::string searchAddress;  // AsyncSearch: the address the pages add "&pageNo=N" to
  std::string shopId;         // ItemList: "57299736"
  std::string sellerId;       // ItemList: "2201234567890"
  std::string memberId;       // OfferModule: "b2b-2201234567890a1b2c"
};

// The form of `page`, the first page of the shop at `shopAddress` ("http://"
// + host) fetched from `pageAddress`, on `site`.
FirstPageForm RecogniseShopPage(ShopSite site, std::string_view shopAddress, std::string_view pageAddress,
                                std::string_view page);

// The value a page's script or data gives `key` (`shopId: '57299736'`,
// `"sellerId":2201234567890`, `memberId = "b2b-22"`, also inside a string
// with `\"` quotes): letters, digits, "-" and "_" only; "" when none.
std::string ScriptValue(std::string_view page, std::string_view key);

}  // namespace taotu::shoplinks
