#include "item/item_naming.h"

#include <vector>

#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/hosts.h"

namespace taotu::item {

using namespace text;

std::optional<std::string> ItemIdOf(std::string_view address) {
  if (!Contains(address, "id=")) return std::nullopt;
  // Nothing after the last "id=" is a piece Split drops: an empty id. No "&" is appended to end the id, as
  // after a lone lead byte at the end it would become that byte's trail and join the id.
  const std::vector<std::string> afterKey = Split(address, "id=");
  if (afterKey.size() < 2) return std::string();
  const std::vector<std::string> id = Split(afterKey[1], "&");
  return id.empty() ? std::string() : id[0];
}

std::optional<std::string> RawTitleOf(std::string_view pageText) {
  // Split's second piece at "<title>", then its first at "</title>", without
  // splitting the whole page.
  TextSearch search(pageText);
  const int open = search.Find("<title>");
  if (open < 0) return std::nullopt;
  const std::size_t from = static_cast<std::size_t>(open) - 1 + 7;
  const int next = search.Find("<title>", open + 7);
  if (next < 0 && from == pageText.size()) return std::nullopt;  // no piece after the last tag
  const std::size_t to = next < 0 ? pageText.size() : static_cast<std::size_t>(next) - 1;
  return FirstPiece(pageText.substr(from, to - from), "</title>");
}

std::string CleanTitle(std::string_view rawTitle) {
  std::string title = DeleteAll(rawTitle, "-淘宝网"_gbk);
  title = DeleteAll(title, text::TmallTitleSuffix());
  title = DeleteAll(title, "...");
  title = DeleteAll(title, "-");
  // Named first: clang 14 crashes on a _gbk literal inside the braced list itself.
  const std::string& openingMark = "《"_gbk;
  const std::string& closingMark = "》"_gbk;
  for (const std::string& c :
       {std::string("/"), std::string("\\"), std::string("|"), std::string("\\"), std::string("*"),
        std::string("&"), std::string("."), std::string("\\"), std::string("@"), std::string(">"),
        std::string("<"), openingMark, closingMark}) {
    title = ReplaceAll(title, c, " ");
  }
  return ReplaceAll(title, "\"", ")");
}

}  // namespace taotu::item
