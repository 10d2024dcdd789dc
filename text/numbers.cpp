// Numbers read from the start of a text, as the pages write prices and ids.
#include <charconv>
#include <limits>

#include "text/character_steps.h"
#include "text/gbk_text.h"

namespace taotu::text {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a text's leading number; both digit runs empty when there is none.
struct NumberParts {
  bool negative = false;
  std::string_view whole;     // the digits before the point
  std::string_view fraction;  // the digits after it
};

NumberParts LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  NumberParts parts;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) parts.negative = text[i++] == '-';
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return text.substr(start, i - start);
  };
  parts.whole = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    parts.fraction = digits();
  }
  return parts;
}

}  // namespace

double ToNumber(std::string_view text) {
  const NumberParts parts = LeadingNumber(text);
  if (parts.whole.empty() && parts.fraction.empty()) return 0;
  // from_chars: correctly rounded and blind to the locale. The digits and the
  // point lie side by side in `text`.
  const char* first = parts.whole.empty() ? parts.fraction.data() - 1 : parts.whole.data();
  const char* last = parts.fraction.empty() ? parts.whole.data() + parts.whole.size()
                                            : parts.fraction.data() + parts.fraction.size();
  double value = 0;
  if (std::from_chars(first, last, value, std::chars_format::fixed).ec == std::errc::result_out_of_range) {
    // Too many digits: an overflow when any digit before the point is not 0,
    // an underflow otherwise.
    const bool huge = parts.whole.find_first_not_of('0') != kNotFound;
    value = huge ? std::numeric_limits<double>::infinity() : 0;
  }
  return parts.negative ? -value : value;
}

long long ToInteger(std::string_view text) {
  const NumberParts parts = LeadingNumber(text);
  // Read as an integer, not through double: item ids keep every digit.
  long long value = 0;
  const char* first = parts.whole.data() - (parts.negative ? 1 : 0);  // from_chars takes "-", not "+"
  if (!parts.whole.empty() && std::from_chars(first, parts.whole.data() + parts.whole.size(), value).ec ==
                                  std::errc::result_out_of_range) {
    value = parts.negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  }
  return value;
}

std::string Decimal(long long number) { return std::to_string(number); }

}  // namespace taotu::text
