// The row of an item read from its data: every column the markup's steps
// fill, from the item's own values, and nothing of the page around it.
#include "csvpack/csv_item.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"

namespace taotu::csvpack {

using namespace text;
using itemdata::ItemForm;
using itemdata::ItemValue;

namespace {

// The item's price before a platform discount, a range's lowest; else the
// lowest of its combinations'.
std::string PriceOf(const ItemValue& value) {
  if (std::string price = LowestPrice(value.price, ""); !price.empty()) return price;
  std::string prices;
  for (const itemdata::SkuCombination& sku : value.skus) prices += sku.price + " ";
  return LowestPrice(prices, "0");
}

// The value of a property the data lists ("品牌"), "" when it lists none.
std::string PropertyValue(const ItemValue& value, std::string_view name) {
  for (const auto& [title, text] : value.properties) {
    if (title == name) return TrimBlanks(text);
  }
  return {};
}

bool HasProperty(const ItemValue& value, std::string_view name) {
  for (const auto& [title, text] : value.properties) {
    if (title == name) return true;
  }
  return false;
}

// A 1688 offer's values are named, not numbered as Taobao's property ids
// are, so its row lists no property of its own.
bool HasPropertyIds(const ItemValue& value) { return value.form == ItemForm::TaobaoData; }

}  // namespace

void AppendDataBasicFields(CsvItem& item, const ItemValue& value) {
  BasicColumns columns{item.facts.title, std::nullopt, std::nullopt, PriceOf(value)};
  if (!value.location.empty()) columns.location = DeleteAll(value.location, " ");
  AppendBasicColumns(item, columns);
}

void DataPropertyListStep(CsvItem& item, const ItemValue& value) {
  if (!HasPropertyIds(value) || value.swatches.empty()) {
    AppendQuoted(item.CsvRow, "1:0");
    return;
  }
  item.store.Announce("正在分析CSV数据包的主图及属性图中……"_gbk);
  std::vector<std::string> cateProps, propAliases, propPictures;
  for (const itemdata::Swatch& swatch : value.swatches) {
    cateProps.push_back(swatch.property + ";");
    if (!swatch.name.empty()) propAliases.push_back(swatch.property + ":" + swatch.name + ";");
    if (swatch.picture.empty()) continue;
    const std::string tbiName = StoreTbiPicture(item, swatch.picture, LastPiece(swatch.picture, "/"), true);
    propPictures.push_back(tbiName + ":2:0:" + swatch.property + "|;");
    item.PictureCount += 1;
    item.PictureStatus = 2;
  }
  item.CatePropsList = NewestFirst(cateProps);
  item.PropAliasList = NewestFirst(propAliases);
  item.PropPictureList = NewestFirst(propPictures);
  AppendQuoted(item.CsvRow, item.CatePropsList);
}

void DataMainPictureStep(CsvItem& item, const ItemValue& value) {
  item.MainPictureList.clear();
  int position = 0;
  for (const std::string& picture : value.gallery)
    ListMainPicture(item, picture, LastPiece(picture, "/"), position);
}

void DataSkuStep(CsvItem& item, const ItemValue& value) {
  if (!HasPropertyIds(value)) return;
  std::vector<std::string> skuProps;
  for (const itemdata::SkuCombination& sku : value.skus) {
    if (sku.key.empty() || sku.price.empty()) continue;
    skuProps.push_back(LowestPrice(sku.price, "0") + ":" + NumberIn(sku.stock, "0", false) + "::" + sku.key +
                       ";");
  }
  item.SkuPropsList = NewestFirst(skuProps);
}

void AppendDataTailFields(CsvItem& item, const ItemValue& value) {
  TailColumns columns;
  columns.inputValues = PropertyValue(value, "品牌"_gbk);
  columns.hasModel = HasProperty(value, "型号"_gbk);
  columns.model = PropertyValue(value, "型号"_gbk);
  if (!columns.model.empty()) columns.inputValues += ";型号;"_gbk + columns.model + ";";
  columns.nick = value.sellerNick;
  columns.sellingPoint = value.subtitle;
  AppendTailColumns(item, std::move(columns));
}

}  // namespace taotu::csvpack
