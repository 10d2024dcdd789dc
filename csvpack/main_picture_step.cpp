// The item's main pictures as .tbi files beside the package, listed for the
// picture column.
#include <cctype>

#include "csvpack/csv_item.h"
#include "csvpack/tbi_name.h"
#include "platform/http.h"
#include "platform/md5.h"
#include "text/gbk_text.h"
#include "text/joined.h"
#include "text/markup.h"
#include "text/thumbnails.h"

namespace taotu::csvpack {

using namespace text;

namespace {

// Where a page keeps its thumbnail list and how to read it.
struct ThumbnailVariant {
  std::string_view sizeMarker;  // "_60x60q90.jpg": its presence chooses the variant
  std::string_view listMarker;  // the list runs from here ...
  std::string_view separator;   // ... and its pieces start after this
  std::string_view prefix;      // the address is prefix + stem + suffix
  std::string_view suffix;
};
constexpr ThumbnailVariant kVariants[] = {
    {"_60x60q90.jpg", "tb-selected", "http://", "http://", ""},        // Taobao
    {"_50x50.jpg", "tb-selected", "http://", "http://", ""},           // Tmall
    {".64x64.jpg", "nav nav-tabs fd-clr", "<img src=\"", "", ".jpg"},  // 1688
};

}  // namespace

std::string StoreTbiPicture(CsvItem& item, const std::string& address, const std::string& fileName,
                            bool upperCase) {
  std::string tbiName = platform::Md5Hex(fileName);
  if (upperCase) {
    for (char& c : tbiName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const auto path = [&item](const std::string& name) {
    return Joined({item.facts.packageFolder, name, ".tbi"});
  };
  tbiName = DistinctTbiName(tbiName, [&](const std::string& name) { return item.store.Present(path(name)); });
  item.store.Store(address, path(tbiName));
  return tbiName;
}

void ListMainPicture(CsvItem& item, const std::string& address, const std::string& fileName, int& position) {
  const std::string tbiName = StoreTbiPicture(item, address, fileName, false);
  item.MainPictureList += tbiName + ":1:" + Decimal(position++) + ":|;";
  item.PictureCount += 1;
}

namespace {

// The thumbnail list of the first variant whose size marker the page names;
// false when it lists nothing.
bool ListThumbnails(CsvItem& item, const std::string& page) {
  for (const ThumbnailVariant& variant : kVariants) {
    if (!Contains(page, variant.sizeMarker)) continue;
    // A page that names the size but not the list has no main pictures.
    if (!Contains(page, variant.listMarker)) return false;
    const std::string list = FirstPiece(BetweenView(page, variant.listMarker, variant.listMarker), "</ul>");
    const std::vector<std::string> pieces = Split(list, variant.separator);
    item.MainPictureList.clear();
    int position = 0;
    for (std::size_t k = 1; k < pieces.size(); ++k) {
      if (pieces[k].empty()) continue;  // two separators in a row name no picture
      std::string stem = FirstPiece(pieces[k], variant.sizeMarker);
      std::string address = std::string(variant.prefix) + stem + std::string(variant.suffix);
      // A thumbnail of another size than the marker's runs past its address
      // to the next one: its own address, at full size, is the picture.
      if (const std::size_t end = stem.find_first_of("\"' <>\r\n"); end != std::string::npos) {
        address = text::FullSizePicture(std::string(variant.prefix) + stem.substr(0, end));
        stem = address.substr(variant.prefix.size());
      }
      ListMainPicture(item, address, LastPiece(stem, "/"), position);
    }
    return position > 0;
  }
  return false;
}

// The galleries pages of later years use: Taobao's <ul id="J_UlThumb"> and
// 1688's thumbnail list of <img> thumbnails (lazy data-src, data-ks-lazyload
// and data-lazy-src first), and 1688's data-imgs with the "original" picture.
void ListGallery(CsvItem& item, const std::string& page) {
  std::vector<std::string> addresses;
  for (std::string_view gallery : {"J_UlThumb", "nav nav-tabs fd-clr"}) {
    if (!Contains(page, gallery)) continue;
    const std::string list = FirstPiece(BetweenView(page, gallery, ""), "</ul>");
    for (const std::string& piece : Split(list, "<img")) {
      const std::string tag = FirstPiece(piece, ">");
      const std::string address = LazyPictureAddress(tag);
      if (!address.empty()) addresses.push_back(text::FullSizePicture(platform::AddressAsFetched(address)));
    }
    break;
  }
  const std::vector<std::string> offers = Split(page, "data-imgs=");
  for (std::size_t k = 1; k < offers.size(); ++k) {
    const std::string value = FirstPiece(offers[k], ">");
    if (Contains(value, "\"original\":\""))
      addresses.push_back(platform::AddressAsFetched(Between(value, "\"original\":\"", "\"")));
  }
  int position = 0;
  for (const std::string& address : addresses) {
    if (!address.starts_with("http://") && !address.starts_with("https://")) continue;
    if (position == 0) item.MainPictureList.clear();
    ListMainPicture(item, address, LastPiece(address, "/"), position);
  }
}

}  // namespace

void MainPictureStep(CsvItem& item) {
  const std::string& page = item.PageText();
  if (ListThumbnails(item, page)) return;
  // Where the described lists give nothing, the galleries of later pages.
  ListGallery(item, page);
}

}  // namespace taotu::csvpack
