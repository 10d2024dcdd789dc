#include "item/saved_page.h"

#include <algorithm>
#include <cctype>

#include "platform/codepage.h"
#include "platform/http.h"
#include "text/gbk_text.h"
#include "text/hosts.h"

namespace taotu::item {

using namespace text;

namespace {

std::string Lowered(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The value of the href of the first <link> whose rel is canonical.
std::optional<std::string> CanonicalLink(std::string_view page) {
  const std::string lower = Lowered(page);
  for (std::size_t at = lower.find("<link"); at != std::string::npos; at = lower.find("<link", at + 1)) {
    const std::size_t end = lower.find('>', at);
    const std::string_view tag =
        std::string_view(lower).substr(at, end == std::string::npos ? end : end - at);
    if (tag.find("canonical") == std::string_view::npos) continue;
    const std::size_t href = tag.find("href=");
    if (href == std::string_view::npos || href + 5 >= tag.size()) continue;
    const char quote = tag[href + 5];
    const std::size_t from = at + href + 6;
    if (quote != '"' && quote != '\'') continue;
    const std::size_t to = page.find(quote, from);
    if (to == std::string_view::npos) continue;
    if (auto address = platform::WebAddress(TrimBlanks(page.substr(from, to - from)))) return address;
  }
  return std::nullopt;
}

// "<!-- saved from url=(0052)https://item.taobao.com/item.htm?id=5 -->".
std::optional<std::string> SavedFromUrl(std::string_view page) {
  if (!Contains(page, "saved from url=(")) return std::nullopt;
  const std::string noted = Between(page, "saved from url=(", "-->");
  return platform::WebAddress(TrimBlanks(Between(noted, ")", "")));
}

// The digits after the first "itemId" that has some: "itemId : '5'",
// "\"itemId\":\"5\"".
std::optional<std::string> ScriptItemId(std::string_view page) {
  TextSearch search(page);
  for (int at = search.Find("itemId"); at > 0; at = search.Find("itemId", at + 1)) {
    const std::string_view rest = page.substr(static_cast<std::size_t>(at) - 1 + 6, 16);
    const std::size_t digits = rest.find_first_of("0123456789");
    if (digits == std::string_view::npos ||
        rest.substr(0, digits).find_first_not_of(" \t\"':=") != std::string_view::npos)
      continue;
    const std::string_view id = rest.substr(digits, rest.find_first_not_of("0123456789", digits) - digits);
    return "http://" + std::string(text::kTaobaoItemHost) + "/item.htm?id=" + std::string(id);
  }
  return std::nullopt;
}

}  // namespace

std::string SavedPageInGbk(std::string_view bytes) {
  const std::string head = Lowered(bytes.substr(0, 4096));
  const bool utf8 = head.find("charset=\"utf-8\"") != std::string::npos ||
                    head.find("charset=utf-8") != std::string::npos ||
                    head.find("charset='utf-8'") != std::string::npos;
  return utf8 ? platform::Utf8ToGbk(bytes) : std::string(bytes);
}

std::optional<std::string> ItemAddressOfSavedPage(std::string_view page) {
  if (auto address = CanonicalLink(page)) return address;
  if (auto address = SavedFromUrl(page)) return address;
  return ScriptItemId(page);
}

}  // namespace taotu::item
