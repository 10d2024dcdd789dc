#include "job/address_list.h"

#include "record/read_bounds.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"

namespace taotu::job {

using namespace text;

const std::string& ListHint() { return "复制淘宝、天猫、阿里的商品连接地址粘贴到此文本框里，每行一个。"_gbk; }

std::vector<std::string> JobListOf(std::string_view listText) { return Split(listText, "\r\n"); }

std::string CollapseBlankLines(std::string_view listText) {
  std::string text(listText);
  for (int pass = 0; pass < 99; ++pass) {
    text = ReplaceAll(text, "\r\n\r\n", "\r\n");
    if (!Contains(text, "\r\n\r\n")) break;
  }
  return text;
}

std::string ListAfterFocusIn(std::string_view listText) {
  return listText == ListHint() ? std::string() : std::string(listText);
}

std::string ListAfterFocusOut(std::string_view listText) {
  return listText.empty() ? ListHint() : CollapseBlankLines(listText);
}

namespace {

// A page saved from the browser, or the answer of a site's item data call
// saved as a file.
bool IsSavedPageName(std::string_view name) {
  return Right(name, 5) == ".html" || Right(name, 4) == ".htm" || Right(name, 5) == ".json";
}

}  // namespace

bool IsSavedPageEntry(std::string_view entry, platform::FileSystem& files) {
  if (entry.starts_with("http://") || entry.starts_with("https://")) return false;
  if (!IsSavedPageName(entry)) return false;
  // Anything there by that name, so that a FIFO or a device is refused as
  // what it is rather than fetched as an address.
  return files.Exists(std::string(entry));
}

std::optional<std::string> ListAfterDrop(std::string_view dropped, std::string_view listText,
                                         platform::FileSystem& files) {
  if (Right(dropped, 4) == ".txt") {
    const platform::FileRead read = files.ReadBounded(std::string(dropped), record::kListFileBound);
    return read.bytes ? text::ListFileText(*read.bytes) : std::string();
  }
  if (Right(dropped, 4) == ".csv" || IsSavedPageName(dropped)) {
    std::string list = ListAfterFocusIn(listText);
    if (!list.empty()) list += "\r\n";
    list += dropped;
    return list;
  }
  return std::nullopt;
}

}  // namespace taotu::job
