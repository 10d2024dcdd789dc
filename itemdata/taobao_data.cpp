// Taobao's and Tmall's item data: the object the item data call answers
// with, which "pc detail" pages also carry in their script.
#include "itemdata/item_readers.h"
#include "itemdata/json_values.h"
#include "itemdata/picture_addresses.h"

namespace taotu::itemdata {

namespace {

std::vector<std::string> GalleryOf(const Json& res) {
  const Json* images = At(res, {"componentsVO", "headImageVO", "images"});
  if (images == nullptr || !images->is_array() || images->empty()) images = At(res, {"item", "images"});
  std::vector<std::string> gallery;
  if (images != nullptr && images->is_array()) {
    for (const Json& image : *images) AddPicture(gallery, TextOf(&image));
  }
  return gallery;
}

std::vector<std::string> VideosOf(const Json& res) {
  const Json* videos = At(res, {"componentsVO", "headImageVO", "videos"});
  if (videos == nullptr || !videos->is_array() || videos->empty()) videos = At(res, {"item", "videos"});
  std::vector<std::string> addresses;
  if (videos == nullptr || !videos->is_array()) return addresses;
  for (const Json& video : *videos) {
    std::string address = video.is_string() ? TextOf(&video) : TextAt(video, {"url"});
    if (address.empty()) address = TextAt(video, {"videoUrl"});
    AddAddress(addresses, address);
  }
  return addresses;
}

std::vector<Swatch> SwatchesOf(const Json& res) {
  std::vector<Swatch> swatches;
  for (const Json& property : ListAt(res, {"skuBase", "props"})) {
    const std::string pid = TextAt(property, {"pid"});
    const std::string propertyName = TextAt(property, {"name"});
    for (const Json& value : ListAt(property, {"values"})) {
      swatches.push_back({pid + ":" + TextAt(value, {"vid"}), propertyName, TextAt(value, {"name"}),
                          PictureAddress(TextAt(value, {"image"}))});
    }
  }
  return swatches;
}

std::vector<SkuCombination> SkusOf(const Json& res) {
  std::vector<SkuCombination> skus;
  const Json* info = At(res, {"skuCore", "sku2info"});
  for (const Json& sku : ListAt(res, {"skuBase", "skus"})) {
    const std::string skuId = TextAt(sku, {"skuId"});
    const Json* own = info != nullptr ? At(*info, {skuId}) : nullptr;
    SkuCombination combination{TextAt(sku, {"propPath"}), {}, {}};
    if (own != nullptr) {
      combination.price = TextAt(*own, {"price", "priceText"});
      combination.stock = TextAt(*own, {"quantity"});
    }
    skus.push_back(std::move(combination));
  }
  return skus;
}

// The price before the platform's discount: the price shown as 优惠前, else
// the one price the page shows, else the item's own in the SKU table.
std::string PriceOf(const Json& res) {
  for (std::string price : {TextAt(res, {"componentsVO", "priceVO", "price", "priceText"}),
                            TextAt(res, {"componentsVO", "priceVO", "extraPrice", "priceText"}),
                            TextAt(res, {"skuCore", "sku2info", "0", "price", "priceText"})}) {
    if (!price.empty()) return price;
  }
  return {};
}

std::vector<std::pair<std::string, std::string>> PropertiesOf(const Json& res) {
  std::vector<std::pair<std::string, std::string>> properties;
  for (const Json& info : ListAt(res, {"componentsVO", "extensionInfoVO", "infos"})) {
    if (TextAt(info, {"type"}) != "BASE_PROPS") continue;
    for (const Json& entry : ListAt(info, {"items"})) {
      std::string value;
      for (const Json& text : ListAt(entry, {"text"})) {
        if (!value.empty()) value += ' ';
        value += TextOf(&text);
      }
      properties.emplace_back(TextAt(entry, {"title"}), std::move(value));
    }
  }
  return properties;
}

}  // namespace

std::optional<ItemValue> TaobaoItem(const Json& res) {
  if (At(res, {"item"}) == nullptr) return std::nullopt;
  ItemValue item;
  item.form = ItemForm::TaobaoData;
  item.itemId = TextAt(res, {"item", "itemId"});
  item.title = TextAt(res, {"item", "title"});
  if (item.title.empty()) item.title = TextAt(res, {"componentsVO", "titleVO", "title", "title"});
  item.gallery = GalleryOf(res);
  if (item.title.empty() && item.gallery.empty()) return std::nullopt;  // no item the data would give
  item.videos = VideosOf(res);
  item.swatches = SwatchesOf(res);
  item.price = PriceOf(res);
  item.properties = PropertiesOf(res);
  item.skus = SkusOf(res);
  item.subtitle = TextAt(res, {"item", "subTitle"});
  item.sellerNick = TextAt(res, {"seller", "sellerNick"});
  item.shopName = TextAt(res, {"seller", "shopName"});
  item.sellerId = TextAt(res, {"seller", "sellerId"});
  item.location = TextAt(res, {"componentsVO", "deliveryVO", "deliveryFromAddr"});
  return item;
}

}  // namespace taotu::itemdata
