// The item's sale properties: the property list with its swatch pictures and
// names, and the price and stock of each combination in skuMap.
#include "csvpack/csv_item.h"
#include "platform/http.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/thumbnails.h"

namespace taotu::csvpack {

using namespace text;

std::string NewestFirst(const std::vector<std::string>& entries, std::string_view older) {
  std::size_t size = older.size();
  for (const std::string& entry : entries) size += entry.size();
  std::string list;
  list.reserve(size);
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) list += *entry;
  return list.append(older);
}

namespace {

std::string NameOf(std::string_view piece) {
  std::string name;
  if (Contains(piece, "title=")) {
    name = Between(piece, "title=\"", "\"");
  } else if (Contains(piece, "<span>")) {
    name = Between(piece, "<span>", "</span>");
  }
  return DeleteAll(name, "\"");
}

// The swatch's full-size picture: "background:url(...)" with the size
// suffix taken off (the page's ")" reads as a quote here).
std::string SwatchAddressOf(std::string_view piece) {
  if (!Contains(piece, "background:url(")) return {};
  const std::string address = DeleteEach(
      Between(piece, "background:url(", "\""),
      {"_30x30.jpg", "_30x30q90.jpg", "_40x40.jpg", "_40x40q90.jpg", "_50x50.jpg", "_50x50q90.jpg"});
  // A scheme-relative swatch ("url(//gd3.alicdn.com/...)") is fetched over http.
  return text::FullSizePicture(platform::AddressAsFetched(address));
}

}  // namespace

void PropertyListStep(CsvItem& item) {
  const std::string& page = item.PageText();
  if (!Contains(page, "<li data-value=\"")) {
    AppendQuoted(item.CsvRow, "1:0");
    return;
  }
  std::vector<std::string> cateProps, propAliases, propPictures;
  item.store.Announce("正在分析CSV数据包的主图及属性图中……"_gbk);
  // The pieces Split(page, marker) gives after its first, read in place.
  constexpr std::string_view marker = "<li data-value=\"";
  TextSearch search(page);
  for (int at = search.Find(marker), next; at > 0; at = next) {
    const std::size_t start = static_cast<std::size_t>(at) - 1 + marker.size();
    next = search.Find(marker, at + static_cast<int>(marker.size()));
    const std::size_t end = next > 0 ? static_cast<std::size_t>(next) - 1 : page.size();
    const std::string_view piece = std::string_view(page).substr(start, end - start);
    if (piece.empty()) continue;  // two markers in a row hold no property
    const std::string value = FirstPiece(piece, "\"");
    cateProps.push_back(value + ";");
    if (const std::string name = NameOf(piece); !name.empty())
      propAliases.push_back(value + ":" + name + ";");
    if (const std::string address = SwatchAddressOf(piece); !address.empty()) {
      const std::string tbiName = StoreTbiPicture(item, address, LastPiece(address, "/"), true);
      propPictures.push_back(tbiName + ":2:0:" + value + "|;");
      item.PictureCount += 1;
      item.PictureStatus = 2;
    }
  }
  item.CatePropsList = DeleteAll(NewestFirst(cateProps), "title=;");
  item.PropAliasList = NewestFirst(propAliases);
  item.PropPictureList = NewestFirst(propPictures);
  AppendQuoted(item.CsvRow, item.CatePropsList);
}

void SkuStep(CsvItem& item) {
  const std::string& page = item.PageText();
  if (!Contains(page, "skuMap")) return;
  std::string map = FirstPiece(BetweenView(page, "skuMap", "skuMap"), "http://");
  map = DeleteEach(std::move(map), {" ", "\r\n", ";Hub"});
  const std::vector<std::string> pieces = Split(map, "\";");
  std::vector<std::string> skuProps;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    // A combination without its price or stock is left out.
    if (!Contains(piece, "price\":\"") || !Contains(piece, "stock\":")) continue;
    const std::string key = FirstPiece(piece, ";\"");
    const std::string price = Between(piece, "price\":\"", "\"");
    const std::string stock = Between(piece, "stock\":", "}");
    skuProps.push_back(price + ":" + stock + "::" + key + ";");
  }
  item.SkuPropsList = NewestFirst(skuProps, item.SkuPropsList);
}

}  // namespace taotu::csvpack
