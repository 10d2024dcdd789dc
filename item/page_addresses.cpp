#include "item/page_addresses.h"

#include <algorithm>

#include "csvpack/csv_item.h"
#include "item/item_run.h"
#include "item/saved_page.h"
#include "itemdata/read_item.h"
#include "platform/http.h"
#include "text/gbk_text.h"

namespace taotu::item {

using namespace text;

std::string PageTextOf(std::string_view fetched) { return ReplaceAll(UpToZero(fetched), ")", "\""); }

std::span<const DescSource> DescSources() {
  static constexpr DescSource kDescSources[] = {
      {1, "g_config.dynamicScript(\"", "g_config.dynamicScript(\""},
      {2, "descUrl", "descUrl\":\""},
      {3, "data-tfs-url=", "data-tfs-url=\""},
  };
  return kDescSources;
}

const DescSource& OlderDescSource() {
  static constexpr DescSource kApiItemDesc = {2, "apiItemDesc", "apiItemDesc\":\""};
  return kApiItemDesc;
}

namespace {

std::string_view WithoutLeadingBlanks(std::string_view text) {
  return text.substr(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
}

// The quoted text at the start of `text` ('...' or "..."), nullopt when none.
std::optional<std::string_view> LeadingQuoted(std::string_view text) {
  if (text.empty() || (text[0] != '\'' && text[0] != '"')) return std::nullopt;
  const std::size_t end = text.find(text[0], 1);
  if (end == std::string_view::npos) return std::nullopt;
  return text.substr(1, end - 1);
}

// "descUrl : '//dsc...'" or "descUrl : location.protocol==='http:' ?
// '//dsc...' : '//desc...'", the http: branch, in the first "descUrl" that
// has either.
std::optional<std::string> ScriptDescUrl(std::string_view page) {
  TextSearch search(page);
  for (int at = search.Find("descUrl"); at > 0; at = search.Find("descUrl", at + 1)) {
    std::string_view rest = WithoutLeadingBlanks(page.substr(static_cast<std::size_t>(at) - 1 + 7));
    if (rest.starts_with("\"")) rest = WithoutLeadingBlanks(rest.substr(1));
    if (!rest.starts_with(":")) continue;
    rest = WithoutLeadingBlanks(rest.substr(1));
    if (rest.starts_with("location.protocol")) {
      const std::size_t branch = rest.find('?');
      if (branch == std::string_view::npos) continue;
      rest = WithoutLeadingBlanks(rest.substr(branch + 1));
    }
    if (const auto quoted = LeadingQuoted(rest)) {
      if (auto address = platform::WebAddress(*quoted)) return address;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DescriptionAddress(const std::string& pageText, const DescSource& source) {
  if (!Contains(pageText, source.test)) return std::nullopt;
  const std::string address = Between(pageText, source.cut, "\"");
  if (address.starts_with("http://") || address.starts_with("https://")) return address;
  if (auto fetchable = platform::WebAddress(address)) return fetchable;
  if (source.test == "descUrl") return ScriptDescUrl(pageText);
  return std::nullopt;
}

std::vector<std::string> DescriptionAddresses(const std::string& pageText) {
  std::vector<std::string> addresses;
  for (const DescSource& source : DescSources()) {
    if (auto address = DescriptionAddress(pageText, source)) addresses.push_back(std::move(*address));
  }
  if (addresses.empty()) {
    if (auto address = DescriptionAddress(pageText, OlderDescSource()))
      addresses.push_back(std::move(*address));
  }
  return addresses;
}

std::string StyleSheetCandidate(std::string link) {
  return DeleteEach(std::move(link), {")", "'", "\"", "_30x30.jpg", "_160x160.jpg", "_40x40.jpg", "_.webp"});
}

// The page's links, where a style sheet is sought: its "http" links, or
// where none of them is one, its scheme-relative links.
std::vector<std::string> StyleSheetPageLinks(const std::string& page) {
  std::vector<std::string> links = HttpLinks(page);
  if (std::any_of(links.begin(), links.end(),
                  [](const std::string& link) { return Contains(StyleSheetCandidate(link), ".css"); })) {
    return links;
  }
  std::vector<std::string> relative = SchemeRelativeLinks(page);
  if (std::none_of(relative.begin(), relative.end(),
                   [](const std::string& link) { return Contains(link, ".css"); })) {
    return links;
  }
  for (std::string& link : relative) link = platform::AddressAsFetched(link);
  return relative;
}

std::vector<std::string> PagesAheadOf(const std::string& fetched, bool detail, bool csv, bool other) {
  std::vector<std::string> pages;
  if (detail) {
    const std::string pageText = PageTextOf(fetched);
    pages = DescriptionAddresses(pageText);
    // An offer's data names its description's document: read as the worker
    // will, only where the page names one at all.
    if (Contains(fetched, "detailUrl")) {
      const std::string_view bytes = UpToZero(fetched);
      const itemdata::ItemReading reading = itemdata::ReadItemData(
          bytes, ReadsAsUtf8(bytes) ? itemdata::PageCoding::Utf8 : itemdata::PageCoding::Gbk);
      if (reading.item && !reading.item->description.document.empty())
        pages.push_back(reading.item->description.document);
    }
    if (csv) {
      if (auto location = csvpack::LocationPageAddress(pageText)) pages.push_back(std::move(*location));
    }
  }
  if (other) {
    for (const std::string& link : StyleSheetPageLinks(std::string(UpToZero(fetched)))) {
      std::string candidate = StyleSheetCandidate(link);
      if (Contains(candidate, ".css")) pages.push_back(std::move(candidate));
    }
  }
  return pages;
}

}  // namespace taotu::item
