// Column 21: the description, and the removal of its hyperlinks.
#include "csvpack/csv_item.h"
#include "text/gbk_text.h"

namespace taotu::csvpack {

using namespace text;

std::string RemoveHyperlinks(const std::string& text) {
  std::string t = text;
  const std::vector<std::string> pieces = Split(text, "<a ");
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (pieces[i].empty()) continue;          // "<a " right after "<a "
    if (!Contains(pieces[i], ">")) continue;  // such a tag never closes
    t = DeleteAll(t, "<a " + Split(pieces[i], ">")[0] + ">");
  }
  return DeleteAll(t, "</a>");
}

std::string DescriptionField(const std::string* description) {
  std::string field;
  AppendQuotedText(field, description ? *description : std::string());
  return field;
}

}  // namespace taotu::csvpack
