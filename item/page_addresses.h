#pragma once
// The addresses an item page leads its run to fetch: its description and
// its style sheets. The steps take them from here, and so does the
// look-ahead that fetches them before the steps ask.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace taotu::item {

// The page as the run reads it: up to its first zero byte, every ")" a "\"".
std::string PageTextOf(std::string_view fetched);

// The three ways an item page names its description address: the test
// text, and the text after which the address runs to the next quote.
struct DescSource {
  int number;
  std::string_view test;
  std::string_view cut;
};
std::span<const DescSource> DescSources();
// The description address of pages of about 2012 ("apiItemDesc"), run as a
// source 2 only when none of the three gave an address.
const DescSource& OlderDescSource();

// The description address, when the page really names one that can be
// fetched; nullopt leaves the source out. Where the source's cut gives no
// address, the forms the sites served later count too: a scheme-relative
// "//dsc..." (fetched as "http:" + it) and, for "descUrl", the script form
// "descUrl : location.protocol==='http:' ? '//...' : '//...'" (its http:
// branch) or "descUrl: '//...'".
std::optional<std::string> DescriptionAddress(const std::string& pageText, const DescSource& source);

// The description addresses of a page in the order the description step
// takes them.
std::vector<std::string> DescriptionAddresses(const std::string& pageText);

// A link of the page as it came, cleaned; a style sheet when it holds ".css".
std::string StyleSheetCandidate(std::string link);

// The page's links among which its style sheets are sought (the page as it
// came): its "http" links, or where none of them is a style sheet, its
// scheme-relative links, with "http:" in front.
std::vector<std::string> StyleSheetPageLinks(const std::string& page);

// What the description step (`detail`), the CSV export after it (`csv`)
// and the style-sheet step (`other`) will fetch for the page that arrived as
// `fetched`, in their order.
std::vector<std::string> PagesAheadOf(const std::string& fetched, bool detail, bool csv, bool other);

}  // namespace taotu::item
