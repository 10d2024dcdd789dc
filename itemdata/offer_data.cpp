// A 1688 offer's data, as its page carries it (window.context,
// window.__INIT_DATA). Its modules move from year to year, so each value is
// sought by the member that names it, nearest the top first.
#include <algorithm>

#include "itemdata/item_readers.h"
#include "itemdata/json_values.h"
#include "itemdata/picture_addresses.h"

namespace taotu::itemdata {

namespace {

// A picture of a list: its address, or an object that holds it.
std::string PictureOf(const Json& entry) {
  if (entry.is_string()) return TextOf(&entry);
  for (std::string_view key : {"fullPathImageURI", "originalImageURI", "imageURI", "imageUrl", "url"}) {
    if (std::string address = TextAt(entry, {key}); !address.empty()) return address;
  }
  return {};
}

std::vector<std::string> GalleryOf(const Json& data) {
  std::vector<std::string> gallery;
  const Json* images = FindMember(data, "offerImgList");
  if (images == nullptr || !images->is_array()) images = At(data, {"images"});
  if (images == nullptr || !images->is_array()) return gallery;
  for (const Json& image : *images) AddPicture(gallery, PictureOf(image));
  return gallery;
}

std::vector<std::string> VideosOf(const Json& data) {
  std::vector<std::string> videos;
  if (const Json* video = FindMember(data, "video"); video != nullptr && video->is_object()) {
    AddAddress(videos, TextAt(*video, {"videoUrl"}));
  }
  return videos;
}

// "颜色" with its values: the property's name and the value's stand for the
// ids Taobao's data has.
std::vector<Swatch> SwatchesOf(const Json& data) {
  std::vector<Swatch> swatches;
  const Json* props = FindMember(data, "skuProps");
  if (props == nullptr || !props->is_array()) return swatches;
  for (const Json& property : *props) {
    const std::string name = TextAt(property, {"prop"});
    for (const Json& value : ListAt(property, {"value"})) {
      const std::string valueName = TextAt(value, {"name"});
      swatches.push_back(
          {name + ":" + valueName, name, valueName, PictureAddress(TextAt(value, {"imageUrl"}))});
    }
  }
  return swatches;
}

// The place of a combination ("米白色&gt;小号") among all: by the places of
// its values' names among the swatches, as the page lists them. The data
// holds the combinations as members of an object, in no order of their own.
std::vector<std::size_t> PlaceOf(const SkuCombination& sku, const std::vector<Swatch>& swatches) {
  std::vector<std::size_t> place;
  std::string_view rest = sku.key;
  while (true) {
    const std::size_t end = rest.find("&gt;");
    const std::string_view name = rest.substr(0, end);
    const auto swatch = std::find_if(swatches.begin(), swatches.end(),
                                     [&](const Swatch& swatch) { return swatch.name == name; });
    place.push_back(static_cast<std::size_t>(swatch - swatches.begin()));
    if (end == std::string_view::npos) return place;
    rest.remove_prefix(end + 4);
  }
}

std::vector<SkuCombination> SkusOf(const Json& data, const std::vector<Swatch>& swatches) {
  std::vector<SkuCombination> skus;
  const Json* map = FindMember(data, "skuInfoMap");
  if (map == nullptr || !map->is_object()) return skus;
  for (const auto& [key, sku] : map->items()) {
    std::string price = TextAt(sku, {"price"});
    if (price.empty()) price = TextAt(sku, {"discountPrice"});
    // "红色&gt;S": the values' names, as the data writes them.
    const Json name = key;
    skus.push_back({TextOf(&name), std::move(price), TextAt(sku, {"canBookCount"})});
  }
  std::stable_sort(skus.begin(), skus.end(), [&](const SkuCombination& a, const SkuCombination& b) {
    return PlaceOf(a, swatches) < PlaceOf(b, swatches);
  });
  return skus;
}

// The prices by quantity ("12.50", "11.80", "10.90"), joined as a range.
std::string PriceOf(const Json& data, const std::vector<SkuCombination>& skus) {
  std::string prices;
  for (std::string_view key : {"currentPrices", "priceRanges", "priceRange"}) {
    const Json* list = FindMember(data, key);
    if (list == nullptr || !list->is_array()) continue;
    for (const Json& entry : *list) {
      std::string price = entry.is_object() ? TextAt(entry, {"price"}) : std::string();
      // [[amount, price], ...]
      if (price.empty() && entry.is_array() && entry.size() == 2) price = TextOf(&entry[1]);
      if (price.empty()) continue;
      if (!prices.empty()) prices += " - ";
      prices += price;
    }
    if (!prices.empty()) return prices;
  }
  for (const SkuCombination& sku : skus) {
    if (sku.price.empty()) continue;
    if (!prices.empty()) prices += " - ";
    prices += sku.price;
  }
  return prices;
}

std::string TitleOf(const Json& data) {
  if (const Json* title = FindMember(data, "productTitle"); title != nullptr) {
    if (std::string text = TextAt(*title, {"fields", "title"}); !text.empty()) return text;
  }
  for (std::string_view key : {"offerTitle", "subject"}) {
    if (std::string title = TextOf(FindMember(data, key)); !title.empty()) return title;
  }
  return {};
}

// The offer's attributes: a list of {"name": "品牌", "value": "好佳"}.
std::vector<std::pair<std::string, std::string>> PropertiesOf(const Json& data) {
  std::vector<std::pair<std::string, std::string>> properties;
  for (std::string_view key : {"attributes", "featureAttributes"}) {
    const Json* attributes = FindMember(data, key);
    if (attributes == nullptr || !attributes->is_array()) continue;
    for (const Json& attribute : *attributes) {
      std::string name = TextAt(attribute, {"name"});
      if (!name.empty()) properties.emplace_back(std::move(name), TextAt(attribute, {"value"}));
    }
    if (!properties.empty()) break;
  }
  return properties;
}

}  // namespace

std::optional<ItemValue> OfferItem(const Json& root) {
  const Json* inResult = At(root, {"result", "data"});
  const Json& data = inResult != nullptr ? *At(root, {"result"}) : root;
  ItemValue item;
  item.form = ItemForm::OfferData;
  item.gallery = GalleryOf(data);
  item.title = TitleOf(data);
  if (item.gallery.empty() && item.title.empty()) return std::nullopt;
  item.itemId = TextOf(FindMember(data, "offerId"));
  item.videos = VideosOf(data);
  item.swatches = SwatchesOf(data);
  item.skus = SkusOf(data, item.swatches);
  item.price = PriceOf(data, item.skus);
  item.properties = PropertiesOf(data);
  item.description.document = TextOf(FindMember(data, "detailUrl"));
  item.sellerNick = TextOf(FindMember(data, "sellerLoginId"));
  if (item.sellerNick.empty()) item.sellerNick = TextOf(FindMember(data, "loginId"));
  item.shopName = TextOf(FindMember(data, "companyName"));
  item.sellerId = TextOf(FindMember(data, "sellerUserId"));
  if (const Json* logistics = FindMember(data, "logistics"); logistics != nullptr) {
    item.location = TextAt(*logistics, {"fields", "location"});
  }
  return item;
}

}  // namespace taotu::itemdata
