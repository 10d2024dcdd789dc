#include "shoplinks/listing_answers.h"

#include <algorithm>
#include <cctype>

#include "text/gbk_text.h"

namespace taotu::shoplinks {

using namespace text;

namespace {

// Bytes that end an address in a page: quotes, brackets of tags, white space.
// None of them is a GBK trail byte.
constexpr const char* kAddressEnds = "\"'<> \t\r\n";

constexpr std::string_view kSearchPager = "ui-page-s-len\">";

// Links written without the base's "http://" and "?id=" order: scheme-
// relative or https, the id anywhere in the query.
std::vector<std::string> IdsOfLinksWithoutScheme(const SiteWalk& site, std::string_view page) {
  std::vector<std::string> ids;
  const std::vector<std::string> pieces = Split(page, site.linkWithoutScheme);
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    // The link runs to the end of its attribute.
    std::string link = pieces[k].substr(0, std::min(pieces[k].find_first_of(kAddressEnds), pieces[k].size()));
    std::string id =
        site.idInQuery ? IdParameter(link) : link.substr(0, std::min(link.find(site.idEnd), link.size()));
    if (site.idInQuery) id.erase(std::min(id.find('#'), id.size()));
    ids.push_back(std::move(id));
  }
  return ids;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// An id as an answer gives it, a number or a text of digits; "" otherwise.
std::string IdOf(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return std::to_string(value.get<unsigned long long>());
  if (value.is_number_integer())
    return value.get<long long>() > 0 ? std::to_string(value.get<long long>()) : "";
  if (value.is_string() && AllDigits(value.get_ref<const std::string&>())) return value.get<std::string>();
  return {};
}

std::optional<long long> CountOf(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  if (found->is_number_integer() || found->is_number_unsigned()) return found->get<long long>();
  if (found->is_string() && AllDigits(found->get_ref<const std::string&>()) &&
      found->get_ref<const std::string&>().size() < 19) {
    return std::stoll(found->get<std::string>());
  }
  return std::nullopt;
}

}  // namespace

std::string IdParameter(std::string_view query) {
  const std::string plain = ReplaceAll(query, "&amp;", "&");
  for (const std::string& parameter : Split(plain, "&")) {
    if (parameter.starts_with("id=")) return parameter.substr(3);
  }
  return {};
}

std::vector<std::string> IdsOnListingPage(const SiteWalk& site, std::string_view page) {
  const std::string text =
      site.deletedBeforeSplit.empty() ? std::string(page) : DeleteAll(page, site.deletedBeforeSplit);
  const std::vector<std::string> pieces = Split(text, site.itemLinkBase);
  // A page that names no item so may name them as pages
  // were written later.
  if (pieces.size() < 2) return IdsOfLinksWithoutScheme(site, text);
  std::vector<std::string> ids;
  // The piece before the first link holds no id.
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    const int end = Find(pieces[k], site.idEnd);
    std::string id = end < 0 ? pieces[k] : pieces[k].substr(0, end - 1);
    // An id runs at most to the end of its address: a page whose link lacks
    // the id end would otherwise put markup and line breaks into the list.
    id.erase(std::min(id.find_first_of(kAddressEnds), id.size()));
    ids.push_back(std::move(id));
  }
  return ids;
}

std::string UnescapedScriptText(std::string_view answer) {
  std::string text;
  text.reserve(answer.size());
  for (std::size_t i = 0; i < answer.size();) {
    const std::size_t bytes = CharacterBytes(answer, i);
    if (bytes == 1 && answer[i] == '\\' && i + 1 < answer.size()) {
      const char next = answer[i + 1];
      if (next == '"' || next == '/' || next == '\\' || next == '\'') {
        text += next;
        i += 2;
        continue;
      }
    }
    text.append(answer.substr(i, bytes));
    i += bytes;
  }
  return text;
}

std::optional<PagerPlace> SearchPager(std::string_view text) {
  if (!Contains(text, kSearchPager)) return std::nullopt;
  const std::vector<std::string> parts = Split(Between(text, kSearchPager, "<"), "/");
  if (parts.size() < 2) return std::nullopt;
  PagerPlace place{ToInteger(parts[0]), ToInteger(parts[1])};
  if (place.page < 1 || place.pages < 0) return std::nullopt;
  return place;
}

std::optional<CallPage> ReadItemListData(const nlohmann::json& data) {
  if (!data.is_object()) return std::nullopt;
  const auto items = data.find("data");
  if (items == data.end() || !items->is_array()) return std::nullopt;
  CallPage page;
  for (const nlohmann::json& item : *items) {
    if (!item.is_object()) continue;
    std::string id = item.contains("itemId") ? IdOf(item["itemId"]) : "";
    if (id.empty() && item.contains("itemUrl") && item["itemUrl"].is_string()) {
      const std::string& url = item["itemUrl"].get_ref<const std::string&>();
      id = IdParameter(std::string_view(url).substr(std::min(url.find('?') + 1, url.size())));
      if (!AllDigits(id)) id.clear();
    }
    if (!id.empty()) page.ids.push_back(std::move(id));
  }
  if (const auto next = data.find("hasNext"); next != data.end()) {
    if (next->is_boolean()) page.hasNext = next->get<bool>();
    if (next->is_string()) page.hasNext = next->get<std::string>() == "true";
  }
  page.totalItems = CountOf(data, "totalCnt");
  return page;
}

std::optional<CallPage> ReadOfferModuleData(const nlohmann::json& data) {
  if (!data.is_object()) return std::nullopt;
  const auto content = data.find("content");
  if (content == data.end() || !content->is_object()) return std::nullopt;
  const auto offers = content->find("offerList");
  if (offers == content->end() || !offers->is_array()) return std::nullopt;
  CallPage page;
  for (const nlohmann::json& offer : *offers) {
    if (!offer.is_object() || !offer.contains("id")) continue;
    if (std::string id = IdOf(offer["id"]); !id.empty()) page.ids.push_back(std::move(id));
  }
  page.totalItems = CountOf(*content, "offerCount");
  return page;
}

}  // namespace taotu::shoplinks
