#pragma once
// What one listing page of each form gives: the ids of its items, in page
// order, and what it says of the pages after it. Pure readings of the text
// or data that came; nothing here fetches.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shoplinks/shop_sites.h"

namespace taotu::shoplinks {

// The item ids a listing page of `site` names, in page order, duplicates
// kept: cut after the ItemLinkBase, or where the page names no
// link so, from its scheme-relative and https links.
std::vector<std::string> IdsOnListingPage(const SiteWalk& site, std::string_view page);

// The "id" parameter of a query ("spm=a1z10.3&amp;id=5523" gives "5523"),
// "" when it has none.
std::string IdParameter(std::string_view query);

// An asynchronous search answer: the grid's HTML as a script string holds
// it, its escapes read ("\"" is a quote, "\/" a slash), GBK characters
// stepped over whole.
std::string UnescapedScriptText(std::string_view answer);

// The pager "n/m" of a search answer (after UnescapedScriptText): the page
// it is and the pages there are. nullopt without a readable pager.
struct PagerPlace {
  long long page = 0, pages = 0;
};
std::optional<PagerPlace> SearchPager(std::string_view text);

// A page of a signed call's answer data: the items' ids (digits only;
// anything else is no id) and what the answer says of the rest.
struct CallPage {
  std::vector<std::string> ids;
  std::optional<bool> hasNext;          // the answer's own word, when it gives one
  std::optional<long long> totalItems;  // the items of the whole shop, when it says
};

// mtop.taobao.shop.simple.item.fetch: data.data[] with itemId (or the id of
// itemUrl), data.hasNext, data.totalCnt. nullopt when the data is not of
// that form.
std::optional<CallPage> ReadItemListData(const nlohmann::json& data);

// The 1688 offer list module: data.content.offerList[].id and
// data.content.offerCount. nullopt when the data is not of that form.
std::optional<CallPage> ReadOfferModuleData(const nlohmann::json& data);

}  // namespace taotu::shoplinks
