/*
 * Renders the report's HTML: escaped text, percent-encoded relative links, one section per entry,
 * and the page wrapper with an inline style sheet. EntryBlock builds a waiting section for an
 * unfinished entry. For a finished entry it builds a full section with facts, picture tiles and a
 * failure list. ReportPage wraps any body in the doctype, head and style, which escapes only the
 * title.
 */
#include "record/report_page.h"

#include <algorithm>
#include <cstdint>

#include "platform/http.h"
#include "text/gbk_text.h"

namespace taotu::record {

using namespace text;

namespace {

// Pictures are small tiles, loaded as they scroll into view; the page works
// with the browser's own fonts.
constexpr std::string_view kStyle = R"(
body{font:14px/1.5 "Noto Sans CJK SC","Microsoft YaHei","PingFang SC",sans-serif;margin:0 auto;max-width:1100px;padding:12px;color:#222;background:#fafafa}
h1{font-size:20px;margin:4px 0}
table.summary{border-collapse:collapse;margin:8px 0}
table.summary th{text-align:left;padding:2px 12px 2px 0;color:#555;font-weight:normal;white-space:nowrap}
table.summary td{padding:2px 0}
.on{color:#18794e}.off{color:#999;text-decoration:line-through}
nav{margin:8px 0;line-height:2}
nav a{margin-right:8px}
section{background:#fff;border:1px solid #ddd;border-radius:4px;margin:10px 0;padding:8px 12px}
section.failed{border-color:#d33}
section.waiting{color:#888}
h2{font-size:15px;margin:0;word-break:break-all}
h2 .n{color:#888;margin-right:6px}
h2 .kind{background:#eee;border-radius:3px;padding:0 6px;margin-right:6px;font-weight:normal;font-size:13px}
.facts{margin:4px 0}
.facts span{margin-right:14px}
h3{font-size:13px;margin:6px 0 2px;color:#555;font-weight:normal}
.pics img{width:72px;height:72px;object-fit:cover;border:1px solid #ccc;margin:0 4px 4px 0;background:#eee;vertical-align:top}
ul.failures{color:#b00;margin:4px 0;padding-left:20px;word-break:break-all}
.bad{color:#b00;font-weight:bold}
)";

// Only http and https addresses become links; any other entry, such as a local path, shows as
// text.
bool IsWebAddress(std::string_view address) {
  return address.starts_with("http://") || address.starts_with("https://");
}

void Pictures(std::string& out, std::string_view heading, const std::vector<std::string>& paths) {
  // An empty list adds no heading at all.
  if (paths.empty()) return;
  out += "<h3>" + std::string(heading) + "（" + Decimal(static_cast<long long>(paths.size())) +
         "）</h3><div class=\"pics\">";
  for (const std::string& path : paths) {
    // The same encoded path serves as both link and image source, so clicking a tile opens the
    // picture itself.
    const std::string link = PathLink(path);
    out += "<a href=\"" + link + "\"><img src=\"" + link + "\" loading=\"lazy\" alt=\"\"></a>";
  }
  out += "</div>";
}

}  // namespace

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendHtmlEscaped(out, text);
  return out;
}

void AppendHtmlEscaped(std::string& out, std::string_view text) {
  // The runs between the characters HTML gives a meaning to go in whole,
  // found by one test of each byte against the set as bits (all of them
  // lie below 64); find_first_of searches its set once for every byte.
  constexpr std::uint64_t kSpecial =
      (1ull << '&') | (1ull << '<') | (1ull << '>') | (1ull << '"') | (1ull << '\'');
  const auto special = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 64 and above, including every byte of multi-byte UTF-8, are never special. The
    // shift is taken only below 64, where it is defined.
    return byte < 64 && (kSpecial >> byte) & 1;
  };
  // Each loop appends one run of plain bytes, then at most one entity: a<b, for example, gives a,
  // then &lt;, then b.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t at = static_cast<std::size_t>(
        std::find_if(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), special) - text.begin());
    out.append(text.substr(start, at - start));
    if (at == text.size()) break;
    switch (text[at]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // Only the apostrophe reaches default, since special() admits just these five bytes.
      default: out += "&#39;"; break;
    }
    start = at + 1;
  }
}

std::string PathLink(std::string_view relativePath) {
  // The slash stays unencoded so that subfolders in the path still resolve.
  return platform::PercentEncoded(relativePath, [](unsigned char c) {
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
  });
}

std::string EntryBlock(int entry, std::string_view kind, std::string_view address, const EntryFacts* finished,
                       int failures) {
  const std::string n = Decimal(entry);
  // The id e plus the number is the anchor that the summary links to.
  std::string out = "<section id=\"e" + n + "\"";
  if (!finished) {
    out += " class=\"waiting\"";
  } else if (failures > 0) {
    out += " class=\"failed\"";
  }
  out += "><h2><span class=\"n\">" + n + "</span><span class=\"kind\">" + std::string(kind) + "</span>";
  const std::string shown = HtmlEscaped(address);
  // The address is escaped once and used for both the href and the text.
  out += IsWebAddress(address) ? "<a href=\"" + shown + "\">" + shown + "</a>" : shown;
  out += "</h2>";
  // An unfinished entry stops here, so `finished` is never dereferenced when null.
  if (!finished) return out + "<p class=\"facts\">尚未完成</p></section>\n";

  const EntryFacts& facts = *finished;
  out += "<p class=\"facts\">";
  if (!facts.title.empty()) out += "<span>" + HtmlEscaped(facts.title) + "</span>";
  if (!facts.itemId.empty()) out += "<span>ID " + HtmlEscaped(facts.itemId) + "</span>";
  // The trailing slash makes the link name the folder itself.
  if (!facts.folder.empty()) out += "<span><a href=\"" + PathLink(facts.folder) + "/\">打开文件夹</a></span>";
  if (!facts.detailPage.empty())
    out += "<span><a href=\"" + PathLink(facts.detailPage) + "\">详情.html</a></span>";
  out += "<span>新文件 " + Decimal(facts.files) + " 个</span>";
  if (failures > 0) out += "<span class=\"bad\">失败 " + Decimal(failures) + "</span>";
  out += "</p>";
  if (facts.hasRow) {
    out += "<p class=\"facts\"><span>CSV：" + HtmlEscaped(facts.rowTitle) + "</span><span>价格 " +
           HtmlEscaped(facts.rowPrice) + "</span><span>图片 " + Decimal(facts.rowPictures) + " 张</span></p>";
  }
  Pictures(out, "主图及属性图", facts.mainPictures);
  Pictures(out, "宝贝描述图片", facts.descriptionPictures);
  Pictures(out, "其他图片", facts.otherPictures);
  // Each picture list gets its own heading; Pictures skips empty ones.
  Pictures(out, "图片", facts.pictures);
  if (!facts.failures.empty()) {
    out += "<ul class=\"failures\">";
    for (const std::string& failure : facts.failures) {
      out += "<li>";
      AppendHtmlEscaped(out, failure);
      out += "</li>";
    }
    out += "</ul>";
  }
  return out + "</section>\n";
}

std::string ReportPage(std::string_view title, std::string_view body) {
  constexpr std::string_view kHead =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width\"><title>";
  std::string out;
  // Reserved up front with headroom for title escaping and the fixed tags.
  out.reserve(kHead.size() + 2 * title.size() + kStyle.size() + body.size() + 64);  // a page may be large
  out += kHead;
  // The title is escaped here, while the body goes in as given, so callers escape its text
  // themselves.
  out += HtmlEscaped(title);
  out += "</title><style>";
  out += kStyle;
  out += "</style></head><body>\n";
  out += body;
  out += "</body></html>\n";
  return out;
}

}  // namespace taotu::record
