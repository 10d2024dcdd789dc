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

// Where a page declares its charset: browsers look no further either.
constexpr std::size_t kHeadBytes = 4096;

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

// The charset the page's head declares first, in a <meta charset> or a
// content type: "charset=utf-8", "charset='UTF-8'", "charset = gbk".
enum class Charset { None, Utf8, Other };
Charset DeclaredCharset(std::string_view bytes) {
  const std::string head = Lowered(bytes.substr(0, kHeadBytes));
  for (std::size_t at = head.find("charset"); at != std::string::npos; at = head.find("charset", at + 7)) {
    std::size_t from = head.find_first_not_of(" \t\r\n", at + 7);
    if (from == std::string::npos || head[from] != '=') continue;
    from = head.find_first_not_of(" \t\r\n\"'", from + 1);
    if (from == std::string::npos) break;
    const std::size_t to = head.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_", from);
    const std::string_view name =
        std::string_view(head).substr(from, to == std::string::npos ? to : to - from);
    if (name.empty()) continue;
    return name == "utf-8" || name == "utf8" ? Charset::Utf8 : Charset::Other;
  }
  return Charset::None;
}

}  // namespace

bool ReadsAsUtf8(std::string_view bytes) {
  switch (DeclaredCharset(bytes)) {
    case Charset::Utf8: return true;
    case Charset::Other: return false;
    case Charset::None: break;
  }
  // Chinese text in GBK is almost never valid UTF-8 as well.
  return platform::IsValidUtf8(bytes);
}

std::string SavedPageInGbk(std::string_view bytes) {
  return ReadsAsUtf8(bytes) ? platform::Utf8ToGbk(bytes) : std::string(bytes);
}

std::optional<std::string> ItemAddressOfSavedPage(std::string_view page) {
  if (auto address = CanonicalLink(page)) return address;
  if (auto address = SavedFromUrl(page)) return address;
  return ScriptItemId(page);
}

namespace {

// "https://Detail.Tmall.com:80/x?y" -> "detail.tmall.com" and "/x?y"; false
// for an address that is not http or https.
bool SplitAddress(std::string_view address, std::string& host, std::string_view& rest) {
  const std::string lower = Lowered(address.substr(0, 8));
  std::size_t from;
  if (lower.starts_with("http://")) {
    from = 7;
  } else if (lower.starts_with("https://")) {
    from = 8;
  } else {
    return false;
  }
  const std::size_t end = std::min(address.find_first_of("/?#", from), address.size());
  host = Lowered(address.substr(from, end - from));
  host = host.substr(0, host.find(':'));
  rest = address.substr(end);
  return true;
}

bool IsHostOrUnder(std::string_view host, std::string_view site) {
  return host == site ||
         (host.size() > site.size() && host.ends_with(site) && host[host.size() - site.size() - 1] == '.');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "?id=5" or "&id=5" in the query.
bool HasItemId(std::string_view rest) {
  const std::size_t query = rest.find('?');
  if (query == std::string_view::npos) return false;
  for (std::size_t at = rest.find("id=", query); at != std::string_view::npos;
       at = rest.find("id=", at + 3)) {
    const char before = rest[at - 1];
    if ((before == '?' || before == '&') && at + 3 < rest.size() && IsDigit(rest[at + 3])) return true;
  }
  return false;
}

}  // namespace

bool IsItemPageAddress(std::string_view address) {
  std::string host;
  std::string_view rest;
  if (!SplitAddress(address, host, rest)) return false;
  const std::string_view path = rest.substr(0, rest.find_first_of("?#"));
  if (IsHostOrUnder(host, kTaobaoItemHost) || IsHostOrUnder(host, kTmallItemHost)) {
    return path == "/item.htm" && HasItemId(rest.substr(0, rest.find('#')));
  }
  if (IsHostOrUnder(host, k1688OfferHost)) {
    constexpr std::string_view kOffer = "/offer/", kPage = ".html";
    if (!path.starts_with(kOffer) || !path.ends_with(kPage)) return false;
    const std::string_view id = path.substr(kOffer.size(), path.size() - kOffer.size() - kPage.size());
    return !id.empty() && std::all_of(id.begin(), id.end(), IsDigit);
  }
  return false;
}

std::string SavedPageFile(std::string_view address, std::string_view html) {
  // As browsers write it: four digits of length, and no "--" that would end
  // the comment early.
  const std::string noted = ReplaceAll(address, "--", "%2D%2D");
  std::string length = std::to_string(noted.size());
  if (length.size() < 4) length.insert(0, 4 - length.size(), '0');
  std::string file = "<!-- saved from url=(" + length + ")" + noted + " -->\n<meta charset=\"utf-8\">\n";
  file += html;
  return file;
}

}  // namespace taotu::item
