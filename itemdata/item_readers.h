#pragma once
// A reader per form of item data: each gives the item its data holds.
#include <optional>

#include "itemdata/item_value.h"
#include "itemdata/json_values.h"

namespace taotu::itemdata {

// Taobao's and Tmall's item data (the item data call's "data", a page's
// "loaderData.home.data.res"); nullopt when it holds no item.
std::optional<ItemValue> TaobaoItem(const Json& res);

// A 1688 offer's data (window.context, window.__INIT_DATA); nullopt when it
// holds no offer.
std::optional<ItemValue> OfferItem(const Json& root);

}  // namespace taotu::itemdata
