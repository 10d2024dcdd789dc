#pragma once
// Field values as they go into a row: whatever a page holds, the row keeps
// its 58 fields when a CSV reader reads it back.
#include <optional>
#include <string>
#include <string_view>

namespace taotu::csvpack {

// "|||" + value + "|||": the value between the quote markers. Kept as it is
// when the file's conversion makes one whole field of it; otherwise the
// value's own markers become escaped quotes, a "|" that would run into the
// closing marker goes, and every quote is doubled where it stood alone.
std::string QuotedField(std::string_view value);

// QuotedField of a value cut from the page. The page text reads every ")" as
// a quote; the bracket is given back.
std::string QuotedPageField(std::string_view pageValue);
// The same, and its comma.
void AppendQuoted(std::string& row, std::string_view pageValue);

// The description's quoted field and its comma: each quote doubled, so a
// reader gets the text back.
void AppendQuotedText(std::string& row, std::string_view text);

// A field written without quotes, and its comma: the page's brackets given
// back, then every comma, quote, CR and LF removed and no run of three "|"
// left, since the file turns one into a quote.
void AppendBare(std::string& row, std::string_view pageValue);

// The first number of the text, as a numeric column holds it: "14.80" of
// "\r\n   <em>14.80", "1280.00" of "1,280.00"; `fallback` when it holds
// none. With `fraction` false only the digits before a point count.
std::string NumberIn(std::string_view text, std::string_view fallback, bool fraction = true);

// The text of markup, what stands outside its tags: a price or a location
// that a page writes in markup is read from it.
std::string WithoutTags(std::string_view markup);

// The price a price text gives a row: the lowest of the numbers it holds, so
// "149.00 - 159.00", "149-159" and "159~149" give "149.00", "149" and "149";
// `fallback` when it holds none. A number's own spelling is kept.
std::string LowestPrice(std::string_view text, std::string_view fallback);

// The item's price as its page holds it in the price markup or the script
// data of a Taobao, Tmall or 1688 item page: the listed price before any
// promotion, the lowest of a range; nullopt when the page holds none.
std::optional<std::string> PagePrice(std::string_view page);

}  // namespace taotu::csvpack
