#include "csvpack/csv_fields.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "csvpack/csv_file.h"
#include "text/gbk_text.h"

namespace taotu::csvpack {

using namespace text;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Each maximal run of quotes of odd length gets one more: inside a quoted
// field a lone quote would end it.
std::string QuotesPaired(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '"') {
      const std::size_t quote = std::min(text.find('"', i), text.size());
      out.append(text.substr(i, quote - i));
      i = quote;
      continue;
    }
    const std::size_t end = std::min(text.find_first_not_of('"', i), text.size());
    const std::size_t run = end - i;
    out.append(run + run % 2, '"');
    i = end;
  }
  return out;
}

// True when the file's conversion turns "|||" + value + "|||" into one
// quoted field, a quote at each end and only pairs of quotes between, and no
// lead byte hides a quote from a reader.
bool IsWholeField(std::string_view value) {
  if (WithoutLoneLeadBytes(value) != value) return false;
  const std::string field = ConvertRowText("|||" + std::string(value) + "|||");
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return false;
  const std::string_view inner = std::string_view(field).substr(1, field.size() - 2);
  return QuotesPaired(inner) == inner;
}

// A quote stands for the page's ")" in every value cut from the page text.
std::string WithBracketsBack(std::string_view pageValue) {
  return ReplaceAll(WithoutLoneLeadBytes(pageValue), "\"", ")");
}

}  // namespace

std::string QuotedField(std::string_view value) {
  if (IsWholeField(value)) return "|||" + std::string(value) + "|||";
  // The value's own markers are quotes of its text, as the file would make
  // them, but escaped; no three "|" are left after that.
  std::string escaped = ReplaceAll(WithoutLoneLeadBytes(value), "|||", "\"");
  while (EndsWithWhole(escaped, "|")) escaped.pop_back();
  return "|||" + QuotesPaired(escaped) + "|||";
}

std::string QuotedPageField(std::string_view pageValue) { return QuotedField(WithBracketsBack(pageValue)); }

void AppendQuoted(std::string& row, std::string_view pageValue) { row += QuotedPageField(pageValue) + ","; }

void AppendQuotedText(std::string& row, std::string_view text) {
  row += QuotedField(ReplaceAll(WithoutLoneLeadBytes(text), "\"", "\"\"")) + ",";
}

void AppendBare(std::string& row, std::string_view pageValue) {
  std::string value = WithBracketsBack(pageValue);
  // No lead byte that could take one of these as its trail is left by
  // WithBracketsBack, and a deletion never splits a character.
  value = DeleteEach(std::move(value), {",", "\r", "\n", "|||"});
  row += value + ",";
}

// Scanned byte by byte: no GBK trail byte is a digit, a point or a comma, so
// a digit is never the second half of a character.
std::string NumberIn(std::string_view text, std::string_view fallback, bool fraction) {
  std::size_t start = 0;
  while (start < text.size() && !IsDigit(text[start])) ++start;
  if (start == text.size()) return std::string(fallback);
  const auto digitsFrom = [&](std::size_t i) {
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i;
  };
  std::string number;
  std::size_t i = digitsFrom(start);
  number.append(text.substr(start, i - start));
  // "1,280": a comma with exactly three digits after it groups thousands.
  while (i + 3 < text.size() && text[i] == ',' && digitsFrom(i + 1) == i + 4) {
    number.append(text.substr(i + 1, 3));
    i += 4;
  }
  if (fraction && i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
    const std::size_t end = digitsFrom(i + 1);
    number.append(text.substr(i, end - i));
  }
  return number;
}

std::string WithoutTags(std::string_view markup) {
  if (!Contains(markup, "<")) return std::string(markup);
  // Each piece after the first begins inside a tag, which ends at its ">".
  const std::vector<std::string> pieces = Split(markup, "<");
  std::string text = pieces[0];
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (const int close = Find(pieces[i], ">"); close > 0)
      text += pieces[i].substr(static_cast<std::size_t>(close));
  }
  return text;
}

std::string LowestPrice(std::string_view text, std::string_view fallback) {
  std::string lowest(fallback);
  double lowestValue = 0;
  bool found = false;
  for (std::size_t at = 0; at < text.size();) {
    if (!IsDigit(text[at])) {
      ++at;
      continue;
    }
    const std::string number = NumberIn(text.substr(at), "");
    double value = 0;  // from_chars: the same point whatever the locale
    std::from_chars(number.data(), number.data() + number.size(), value);
    if (!found || value < lowestValue) {
      lowest = number;
      lowestValue = value;
      found = true;
    }
    // Past the number as written, thousands commas included.
    while (at < text.size() && (IsDigit(text[at]) || text[at] == '.' || text[at] == ',')) ++at;
  }
  return lowest;
}

}  // namespace taotu::csvpack
