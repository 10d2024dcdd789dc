// Columns 23 to 58: brand and model, the lists the picture and property
// steps collected, the seller's nick and the selling point.
#include "csvpack/csv_item.h"
#include "text/codecs.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/hosts.h"

namespace taotu::csvpack {

using namespace text;

namespace {

// The text after `label` up to "</li>", without "&nbsp;" and outer blanks,
// numeric references decoded.
std::string ListedValue(const std::string& page, const std::string& label) {
  std::string value = TrimBlanks(DeleteAll(Between(page, label, "</li>"), "&nbsp;"));
  if (Contains(value, "&#")) value = DecodeNumericRefs(value);
  return value;
}

std::string NickOf(const std::string& page, const std::string& entry) {
  if (!Contains(page, "data-nick=\"")) return {};
  std::string nick = TrimBlanks(DeleteAll(Between(page, "data-nick=\"", "\""), "&nbsp;"));
  if (Contains(nick, "%") && !Contains(entry, text::k1688Domain)) nick = Utf8ToAnsi(PercentDecode(nick));
  return nick;
}

std::string SellingPointOf(const std::string& page) {
  std::string line;
  if (Contains(page, "<p class=\"tb-subtitle\">")) {
    line = Between(page, "<p class=\"tb-subtitle\">", "</p>");
  } else if (Contains(page, "<p>")) {
    line = Between(page, "<p>", "</p>");
  } else {
    return {};
  }
  // A selling point is a line of text: what runs from a page's first <p>
  // to its "</p>" across blocks of markup (a footer's columns) is none.
  if (Contains(line, "<div") || Contains(line, "<p") || Contains(line, "<script")) return {};
  line = WithoutTags(line);
  line = TrimBlanks(DeleteAll(DeleteAll(line, "&nbsp;"), "\r\n"));
  line = DeleteEach(std::move(line), {" ", "\t", "\r\n"});
  return line;
}

}  // namespace

void AppendTailColumns(CsvItem& item, TailColumns columns) {
  const std::string& entry = item.facts.itemAddress;
  std::string& inputValues = columns.inputValues;
  if (Contains(entry, text::k1688Domain)) {
    item.SkuPropsList.clear();
    inputValues.clear();
  }
  std::string pictureStatus;
  for (int i = 0; i < item.PictureCount; ++i) pictureStatus += Decimal(item.PictureStatus) + ";";
  // A page without a model gets one blank in its column, as a model of
  // script text does.
  std::string& model = columns.model;
  if (!columns.hasModel || Contains(model, "{")) model.assign(1, ' ');

  std::string& row = item.CsvRow;
  row += "0,0,";
  AppendQuoted(row, DateTimeText(item.facts.clock.Now()));
  AppendQuoted(row, "200");
  AppendQuoted(row, pictureStatus);
  row += "0,";
  AppendQuoted(row, item.MainPictureList + item.PropPictureList);
  AppendQuoted(row, "");
  AppendQuoted(row, item.SkuPropsList);
  AppendQuoted(row, "20000");
  AppendQuoted(row, inputValues);
  AppendQuoted(row, model);
  AppendQuoted(row, item.PropAliasList);
  row += "0,";

  // The id comes from the entry address: its digits, or nothing as when the
  // address names none.
  AppendBare(row, NumberIn(item.facts.itemId, "", false));
  row += "0,2,";
  AppendBare(row, columns.nick);
  row += "1,20,248,,,0,-1,,2,,,1,,||||||,,;,1,";
  row += QuotedPageField(columns.sellingPoint);  // the last field has no comma
}

void AppendTailFields(CsvItem& item) {
  const std::string& page = item.PageText();
  TailColumns columns;
  if (Contains(page, "品牌:"_gbk)) columns.inputValues = ListedValue(page, "品牌:"_gbk);
  columns.hasModel = Contains(page, "型号:"_gbk);
  if (columns.hasModel) columns.model = ListedValue(page, "型号:"_gbk);
  if (!columns.model.empty()) columns.inputValues += ";型号;"_gbk + columns.model + ";";
  columns.nick = NickOf(page, item.facts.itemAddress);
  columns.sellingPoint = SellingPointOf(page);
  AppendTailColumns(item, std::move(columns));
}

}  // namespace taotu::csvpack
