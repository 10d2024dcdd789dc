#pragma once
// An item page that the user saved from the browser (the site showed it only
// after a login) and gave as an entry, or that the browser extension sent as
// it shows it: read from its file, in GBK, with the item's address taken from
// the page itself.
#include <optional>
#include <string>
#include <string_view>

namespace taotu::item {

// The page's bytes in GBK. The first charset its head declares (a <meta
// charset> or a content type) decides: UTF-8 is converted, any other is
// taken as GBK. A page that declares none is converted when its bytes are
// valid UTF-8 and taken as GBK otherwise.
std::string SavedPageInGbk(std::string_view bytes);
// True when SavedPageInGbk reads the page as UTF-8.
bool ReadsAsUtf8(std::string_view bytes);

// True for the address of an item page: Taobao's and Tmall's "item.htm"
// with an "id=" of digits ("https://item.taobao.com/item.htm?id=5",
// "https://chaoshi.detail.tmall.com/item.htm?spm=a&id=5"), or a 1688 offer
// ("https://detail.1688.com/offer/5.html").
bool IsItemPageAddress(std::string_view address);

// The file a browser writes when it saves the page it shows: the mark of
// the web naming `address` ("<!-- saved from url=(0043)https://... -->"),
// the page declared UTF-8, and the page (`html`, UTF-8). Read back as a
// saved page it is that page of that address.
std::string SavedPageFile(std::string_view address, std::string_view html);

// The address of the item the page shows: its canonical link, else the
// address a browser noted when it saved the page ("saved from url="), else
// a Taobao item address of the item id the page's script names. A
// scheme-relative address gets "http:". nullopt when the page names none.
std::optional<std::string> ItemAddressOfSavedPage(std::string_view page);

}  // namespace taotu::item
