#pragma once
// The description where a page of today's form holds it: rendered into the
// page itself (Taobao's "desc-root", lazily loaded pictures and all), or in
// a description document the data names (1688's "offer_details").
#include <string_view>

#include "itemdata/embedded_data.h"
#include "itemdata/item_value.h"

namespace taotu::itemdata {

// The description rendered into the page (its bytes in `coding`), in GBK;
// empty html when it holds none.
ItemDescription RenderedDescription(std::string_view page, PageCoding coding);

// A description's markup made one that shows its pictures anywhere: each
// <img> becomes <img src="address">, the address its lazy one (data-src and
// the like) where the tag has it, read as fetched (entities read, "http:"
// before "//"), at full size. The pictures are listed in order.
ItemDescription DescriptionOfMarkup(std::string_view markup);

// The markup of a description document (GBK) as it is served: a script
// "var offer_details={"content":"..."};" gives its content; markup is itself.
std::string DocumentMarkup(std::string_view document);

}  // namespace taotu::itemdata
