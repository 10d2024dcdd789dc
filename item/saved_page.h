#pragma once
// An item page that the user saved from the browser (the site showed it only
// after a login) and gave as an entry: read from its file, in GBK, with the
// item's address taken from the page itself.
#include <optional>
#include <string>
#include <string_view>

namespace taotu::item {

// The page's bytes in GBK: a page that says it is UTF-8 (in its
// <meta charset> or content type, as browsers save pages) is converted.
std::string SavedPageInGbk(std::string_view bytes);

// The address of the item the page shows: its canonical link, else the
// address a browser noted when it saved the page ("saved from url="), else
// a Taobao item address of the item id the page's script names. A
// scheme-relative address gets "http:". nullopt when the page names none.
std::optional<std::string> ItemAddressOfSavedPage(std::string_view page);

}  // namespace taotu::item
