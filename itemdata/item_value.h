#pragma once
// One item as a page of today's forms carries it as data: what the item
// worker's steps take their pictures and fields from. All text is GBK.
#include <string>
#include <utility>
#include <vector>

namespace taotu::itemdata {

enum class ItemForm {
  TaobaoData,  // Taobao's and Tmall's item data ("pc detail" pages and the item data call)
  OfferData,   // a 1688 offer's data
};

// One value of a sale property ("颜色分类: 红色").
struct Swatch {
  std::string property;      // "1627207:28341": property and value ids, as a row names the value
  std::string propertyName;  // "颜色分类"
  std::string name;          // "红色"
  std::string picture;       // its picture, full size; "" for a value without one
};

// One combination of sale-property values, with its own price and stock.
struct SkuCombination {
  std::string key;    // "1627207:28341;20509:28314"
  std::string price;  // "159.00"
  std::string stock;  // "10"
};

struct ItemDescription {
  // The description as the page shows it, every picture's tag reduced to
  // <img src="address"> with the address written absolute; "" when the page
  // does not hold it.
  std::string html;
  std::vector<std::string> pictures;  // the addresses in `html`, in order
  std::string document;               // the description's own address, to fetch; "" when none
};

struct ItemValue {
  ItemForm form = ItemForm::TaobaoData;
  std::string itemId;                // "520001"
  std::string title;                 // the item's own title, not the page's <title>
  std::vector<std::string> gallery;  // full-size pictures, in the gallery's order
  std::vector<std::string> videos;   // the gallery's video, where there is one
  std::vector<Swatch> swatches;      // every value of every sale property, in the data's order
  ItemDescription description;
  std::string price;  // the price text before a platform discount ("149-159"); "" when none
  std::vector<std::pair<std::string, std::string>> properties;  // {"品牌", "Apple"}
  std::vector<SkuCombination> skus;
  std::string subtitle;    // the selling-point line; "" when the data has none
  std::string sellerNick;  // "店主"
  std::string shopName;
  std::string sellerId;
  std::string location;  // where it ships from ("浙江杭州"); "" when the data does not say
};

}  // namespace taotu::itemdata
