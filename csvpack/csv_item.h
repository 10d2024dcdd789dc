#pragma once
// One item's CSV row, built from plain values: what the item worker read of
// the item (ItemFacts) and what it lends the export (PictureStore). The row
// and the lists its steps collect for the later columns live here.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "csvpack/csv_fields.h"
#include "itemdata/item_value.h"
#include "platform/clock.h"

namespace taotu::csvpack {

// What the row is built from, all GBK.
struct ItemFacts {
  const std::string& pageText;  // the item page, ")" read as "\""
  std::string title;            // the page title, cleaned
  std::string itemAddress;      // the item page's address
  std::string itemId;           // from "id=" in the address; "" without one
  std::string packageFolder;    // where the package's pictures go, ending with a backslash
  const platform::Clock& clock;
};

// What the export needs of the item worker while it builds the row.
class PictureStore {
 public:
  virtual ~PictureStore() = default;
  // Shows a step of the export on the status line.
  virtual void Announce(const std::string& status) = 0;
  // Stores the picture at `address` as the file `path`, unless a file of
  // that name is there already.
  virtual void Store(const std::string& address, const std::string& path) = 0;
  // True when a file `path` is there, or is being fetched.
  virtual bool Present(const std::string& path) = 0;
  // A page's text, up to its first zero byte; "" when it could not be had.
  virtual std::string FetchText(const std::string& address) = 0;
};

struct CsvItem {
  CsvItem(const ItemFacts& facts, PictureStore& store) : facts(facts), store(store) {}

  const ItemFacts& facts;
  PictureStore& store;
  const std::string& PageText() const { return facts.pageText; }

  // The row; a quote of the CSV syntax is written "|||" until the row is
  // converted.
  std::string CsvRow;
  std::string Title;  // columns 1 and 8 as extracted, for the job's report
  std::string Price;
  int PictureCount = 0;
  int PictureStatus = 1;
  std::string MainPictureList;  // "<md5>:1:<k>:|;" per main picture
  std::string PropPictureList;  // "<MD5>:2:0:<value>|;", newest first
  std::string CatePropsList;    // "<value>;", newest first
  std::string PropAliasList;    // "<value>:<name>;", newest first
  std::string SkuPropsList;     // "<price>:<stock>::<key>;", newest first
};

// Columns 1 to 20 from their values, whatever form of page gave them.
struct BasicColumns {
  std::string title;
  // Category and shop numbers; nullopt writes "0" for both (and column 4).
  std::optional<std::pair<std::string, std::string>> categoryAndShop;
  std::optional<std::string> location;  // "浙江杭州": its first and last two characters
  std::string price;                    // a number, "0" without one
};
void AppendBasicColumns(CsvItem& item, const BasicColumns& columns);

// Columns 1 to 20 from the item page: title, category, shop, location,
// price, fixed settings.
void AppendBasicFields(CsvItem& item);
// The page the location column is read from, for pages that keep it on a
// page of its own.
std::optional<std::string> LocationPageAddress(const std::string& pageText);
// Removes the opening tags of links ("<a " ... ">") with all their attributes
// and every "</a>"; the link texts stay. Pieces are taken from the text as
// it was, each deletion works on what the earlier ones left.
std::string RemoveHyperlinks(const std::string& text);
// Column 21, as it stands in the row: the item's description; an item
// without a description of its own (nullptr) gets an empty one, not the
// last item's.
std::string DescriptionField(const std::string* description);
// Column 22 and the property pictures; the aliases for column 35.
void PropertyListStep(CsvItem& item);
// The main pictures as .tbi files, listed for column 29.
void MainPictureStep(CsvItem& item);
// The combinations of skuMap, for column 31.
void SkuStep(CsvItem& item);
// Columns 23 to 58 from their values and the lists the steps collected.
struct TailColumns {
  std::string inputValues;  // "Apple;型号;A1586;": the brand, then the model
  std::string model;
  bool hasModel = false;  // without a model the column holds one blank
  std::string nick;
  std::string sellingPoint;
};
void AppendTailColumns(CsvItem& item, TailColumns columns);

// Columns 23 to 58 from the item page.
void AppendTailFields(CsvItem& item);

// Stores a picture as "<digest>.tbi" in the package folder unless it is
// there already; the digest is the MD5 of `fileName`, upper case on request.
// Returns the name it took (DistinctTbiName), without ".tbi".
std::string StoreTbiPicture(CsvItem& item, const std::string& address, const std::string& fileName,
                            bool upperCase);
// Stores a main picture and lists it at `position` (which it counts on).
void ListMainPicture(CsvItem& item, const std::string& address, const std::string& fileName, int& position);

// The property lists are written newest first: each entry found goes in
// front of those found before it, and of `older`. Joined once at the end,
// as putting each in front would copy the whole list every time.
std::string NewestFirst(const std::vector<std::string>& entries, std::string_view older = {});

// The row of an item read from its data (a page of today's form), column
// by column as the steps above build it from a page's markup.
void AppendDataBasicFields(CsvItem& item, const itemdata::ItemValue& value);
void DataPropertyListStep(CsvItem& item, const itemdata::ItemValue& value);
void DataMainPictureStep(CsvItem& item, const itemdata::ItemValue& value);
void DataSkuStep(CsvItem& item, const itemdata::ItemValue& value);
void AppendDataTailFields(CsvItem& item, const itemdata::ItemValue& value);

}  // namespace taotu::csvpack
