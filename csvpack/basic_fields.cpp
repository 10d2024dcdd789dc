// Columns 1 to 20: what the item page says of the item, and fixed settings.
#include <optional>

#include "csvpack/csv_item.h"
#include "text/codecs.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"

namespace taotu::csvpack {

using namespace text;

namespace {

enum class Layout { A, B, C };

Layout LayoutOf(const std::string& page) {
  if (Contains(page, "descUrl")) return Layout::A;
  if (Contains(page, "g_config.dynamicScript(")) return Layout::B;
  return Layout::C;
}

// The text after `start` up to `end`, when the page holds `start` with
// something after it.
std::optional<std::string> Marked(std::string_view page, std::string_view start, std::string_view end) {
  if (!Contains(page, start)) return std::nullopt;
  std::string value = Between(page, start, end);
  if (value.empty()) return std::nullopt;
  return value;
}

// The address of the page a layout-B page names its location in.
std::optional<std::string> LocationPageAddressOfB(const std::string& pageText) {
  auto address = Marked(pageText, "{var b=\"", "\"");
  if (!address || !(address->starts_with("http://") || address->starts_with("https://"))) return std::nullopt;
  return address;
}

std::optional<std::string> LocationIn(CsvItem& item, Layout layout) {
  const std::string& page = item.PageText();
  switch (layout) {
    case Layout::A: return Marked(page, "region\" value=\"", "\"");
    case Layout::B: {
      const auto address = LocationPageAddressOfB(page);
      if (!address) return std::nullopt;
      const std::string source = item.store.FetchText(*address);
      if (source.empty()) return std::nullopt;
      if (Contains(source, "sendCity\":\"")) return Marked(source, "sendCity\":\"", "\"");
      return Marked(source, "location:'", "'");
    }
    case Layout::C: {
      const auto location = Marked(page, "delivery-addr\">", "</span>");
      if (!location) return std::nullopt;
      return DeleteAll(*location, " ");
    }
  }
  return std::nullopt;
}

std::optional<std::string> LocationOf(CsvItem& item, Layout layout) {
  const std::optional<std::string> location = LocationIn(item, layout);
  if (!location) return std::nullopt;
  if (!Contains(*location, "<")) return location;
  // "<em>浙江</em>\r\n <em>金华</em>": its tags and blanks go before it is cut.
  std::string plain = WithoutTags(*location);
  plain = DeleteEach(std::move(plain), {" ", "\t", "\r", "\n", "\xA1\xA1"});
  if (plain.empty()) return std::nullopt;
  return plain;
}

// The price text of the layout, its first number; where that holds none,
// the price the page holds elsewhere; "0" without one.
std::string PriceOf(const std::string& page, Layout layout) {
  std::optional<std::string> price;
  switch (layout) {
    case Layout::A: price = Marked(page, "&yen;", "</span>"); break;
    case Layout::B: price = Marked(page, "tb-rmb-num\">", "</"); break;
    case Layout::C:
      if (Contains(page, "\"price\">")) price = Between(page, "\"price\">", "</");
      break;
  }
  // Of a range "25.00 - 38.00" the lower end.
  std::string number = NumberIn(price ? WithoutTags(FirstPiece(*price, " - ")) : "", "");
  if (!number.empty()) return number;
  return PagePrice(page).value_or("0");
}

}  // namespace

std::optional<std::string> LocationPageAddress(const std::string& pageText) {
  if (LayoutOf(pageText) != Layout::B) return std::nullopt;
  return LocationPageAddressOfB(pageText);
}

void AppendBasicColumns(CsvItem& item, const BasicColumns& columns) {
  item.CsvRow.clear();
  item.Title = columns.title;
  AppendQuoted(item.CsvRow, item.Title);

  if (columns.categoryAndShop) {
    AppendBare(item.CsvRow, columns.categoryAndShop->first);
    AppendQuoted(item.CsvRow, columns.categoryAndShop->second);
    item.CsvRow += "0,";
  } else {
    item.CsvRow += "0,0,0,";
  }

  if (columns.location) {
    AppendQuoted(item.CsvRow, std::string(Left(*columns.location, 4)));
    AppendQuoted(item.CsvRow, std::string(Right(*columns.location, 4)));
  } else {
    item.CsvRow += "||||||,||||||,";
  }

  item.CsvRow += "1,";
  item.Price = columns.price;
  AppendBare(item.CsvRow, item.Price);
  item.CsvRow += "|||0|||,1000,7,2,0.1,0,0.1,0,0,1,1,";
  AppendQuoted(item.CsvRow, DateTimeText(item.facts.clock.Now()));
}

void AppendBasicFields(CsvItem& item) {
  const std::string& page = item.PageText();
  const Layout layout = LayoutOf(page);
  BasicColumns columns{item.facts.title, std::nullopt, LocationOf(item, layout), PriceOf(page, layout)};
  if (layout != Layout::C) {
    columns.categoryAndShop.emplace(NumberIn(Marked(page, "%5f", "&").value_or(""), "0", false),
                                    NumberIn(Marked(page, "shopId=", ";").value_or(""), "0", false));
  }
  AppendBasicColumns(item, columns);
}

}  // namespace taotu::csvpack
