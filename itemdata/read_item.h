#pragma once
// The item a page of today's form carries as data: Taobao's and Tmall's
// "pc detail" pages and the item data call's answer, 1688's offer pages.
// Pages of the older forms carry none; their markup is read as it always was.
#include <optional>
#include <string_view>

#include "itemdata/embedded_data.h"
#include "itemdata/item_value.h"

namespace taotu::itemdata {

struct ItemReading {
  std::optional<ItemValue> item;  // nullopt: no item data was read
  bool malformed = false;         // the page names item data that is cut short or is not JSON
};

// Reads the page, its bytes as they came in `coding`; the item's text comes
// out in GBK. Bounded: one pass over the script that holds the data and one
// over the description's markup, however large the page.
ItemReading ReadItemData(std::string_view page, PageCoding coding);

}  // namespace taotu::itemdata
