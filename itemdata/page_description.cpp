#include "itemdata/page_description.h"

#include <algorithm>
#include <cctype>

#include "itemdata/embedded_data.h"
#include "itemdata/json_values.h"
#include "itemdata/picture_addresses.h"
#include "platform/codepage.h"
#include "text/gbk_text.h"
#include "text/markup.h"

namespace taotu::itemdata {

namespace {

// Where Taobao renders the description ("图文详情"), in the order tried.
constexpr std::string_view kRenderedMarkers[] = {"id=\"imageTextInfo-content\"", "desc-root"};

constexpr std::string_view kPictureExtensions[] = {".jpg", ".jpeg", ".png", ".gif", ".webp"};

bool IsPictureAddress(std::string_view address) {
  return std::any_of(
      std::begin(kPictureExtensions), std::end(kPictureExtensions),
      [&](std::string_view extension) { return address.find(extension) != std::string_view::npos; });
}

// The next "<img" or "<IMG" at or after `from`. "<" never trails a GBK
// character, so a match is never half of one.
std::size_t NextImage(std::string_view markup, std::size_t from) {
  return std::min(markup.find("<img", from), markup.find("<IMG", from));
}

// The inside of the element whose start tag holds `at`: from after its
// start tag to before its own end tag (the same tags nested inside are
// counted), or to the end of the page when it never ends.
std::string_view ElementInside(std::string_view page, std::size_t at) {
  const std::size_t open = page.rfind('<', at);
  if (open == std::string_view::npos) return {};
  std::size_t nameEnd = open + 1;
  while (nameEnd < page.size() && std::isalnum(static_cast<unsigned char>(page[nameEnd]))) ++nameEnd;
  const std::string name(page.substr(open + 1, nameEnd - open - 1));
  const std::size_t inside = page.find('>', at);
  if (name.empty() || inside == std::string_view::npos) return {};
  const std::string start = "<" + name, end = "</" + name;
  // The next start and end tags, each sought again only once passed.
  std::size_t nextStart = page.find(start, inside), nextEnd = page.find(end, inside);
  for (int depth = 1; nextEnd != std::string_view::npos;) {
    if (nextStart < nextEnd) {
      ++depth;
      nextStart = page.find(start, nextStart + start.size());
    } else {
      if (--depth == 0) return page.substr(inside + 1, nextEnd - inside - 1);
      nextEnd = page.find(end, nextEnd + end.size());
    }
  }
  return page.substr(inside + 1);
}

}  // namespace

ItemDescription DescriptionOfMarkup(std::string_view markup) {
  ItemDescription description;
  std::string& html = description.html;
  html.reserve(markup.size());
  std::size_t at = 0;
  for (std::size_t tag = NextImage(markup, 0); tag != std::string_view::npos; tag = NextImage(markup, at)) {
    const std::size_t close = markup.find('>', tag);
    if (close == std::string_view::npos) break;
    html.append(markup.substr(at, tag - at));
    const std::string_view whole = markup.substr(tag, close + 1 - tag);
    const std::string address = PictureAddress(text::LazyPictureAddress(whole));
    if (IsPictureAddress(address)) {
      html += "<img src=\"" + address + "\">";
      description.pictures.push_back(address);
    } else {
      html.append(whole);
    }
    at = close + 1;
  }
  html.append(markup.substr(at));
  return description;
}

ItemDescription RenderedDescription(std::string_view page, PageCoding coding) {
  for (std::string_view marker : kRenderedMarkers) {
    const std::size_t at = page.find(marker);
    if (at == std::string_view::npos) continue;
    const std::string_view inside = ElementInside(page, at);
    if (inside.empty()) continue;
    return DescriptionOfMarkup(coding == PageCoding::Utf8 ? platform::Utf8ToGbk(inside)
                                                          : std::string(inside));
  }
  return {};
}

std::string DocumentMarkup(std::string_view document) {
  const std::size_t at = document.find("offer_details");
  if (at == std::string_view::npos) return std::string(document);
  const std::size_t open = document.find('{', at);
  if (open == std::string_view::npos) return std::string(document);
  const EmbeddedData data = AnswerObject(document.substr(open), PageCoding::Gbk);
  if (data.found != DataFound::Read) return std::string(document);
  return TextAt(data.value, {"content"});
}

}  // namespace taotu::itemdata
