// The GBK text rules on a text and a pattern taken from the input, with the properties their comments
// promise.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "text/gbk_text.h"

namespace {

using namespace taotu::text;

// True when `at` (0-based) is where a character starts, stepping from the text's beginning.
bool IsCharacterStart(std::string_view text, std::size_t at) {
  std::size_t i = 0;
  while (i < at) i += static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size() ? 2 : 1;
  return i == at;
}

std::string Joined(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string out;
  for (std::size_t k = 0; k < pieces.size(); ++k) out.append(k ? separator : "").append(pieces[k]);
  return out;
}

void CheckFind(std::string_view text, std::string_view what, int from) {
  const int at = Find(text, what, from);
  if (at == -1) return;
  FUZZ_CHECK(at >= 1 && at >= from);
  const auto start = static_cast<std::size_t>(at - 1);
  FUZZ_CHECK(start < text.size() && text.substr(start, what.size()) == what);
  FUZZ_CHECK(IsCharacterStart(text, start));
}

void CheckSplitAndReplace(std::string_view text, std::string_view pattern, std::string_view other) {
  const std::vector<std::string> pieces = Split(text, pattern);
  FUZZ_CHECK(!text.empty() || pieces.empty());
  const std::string joined = Joined(pieces, pattern);
  // Only an empty piece after the last separator is dropped.
  if (!text.ends_with(pattern) || pattern.empty()) FUZZ_CHECK(joined == text);
  FUZZ_CHECK(joined == text || joined + std::string(pattern) == text);

  FUZZ_CHECK(ReplaceAll(text, pattern, pattern) == text);
  FUZZ_CHECK(ReplaceAll(text, "", other) == text);
  const std::string replaced = ReplaceAll(text, pattern, other);
  if (!pattern.empty() && !text.ends_with(pattern)) FUZZ_CHECK(replaced == Joined(pieces, other));
  FUZZ_CHECK(DeleteAll(text, pattern) == ReplaceAll(text, pattern, ""));
  if (!Contains(text, pattern)) FUZZ_CHECK(replaced == text);
}

void CheckBetween(std::string_view text, std::string_view start, std::string_view end) {
  const std::string between = Between(text, start, end);
  if (!Contains(text, start)) FUZZ_CHECK(between.empty());
  FUZZ_CHECK(text.find(between) != std::string_view::npos);
}

void CheckTrim(std::string_view text) {
  const std::string trimmed = TrimBlanks(text);
  FUZZ_CHECK(text.find(trimmed) != std::string_view::npos);
  FUZZ_CHECK(TrimBlanks(trimmed) == trimmed);
  FUZZ_CHECK(trimmed.empty() || (trimmed[0] != ' ' && !trimmed.starts_with("\xA1\xA1")));
}

void CheckNumbers(std::string_view text) {
  const double number = ToNumber(text);
  const long long integer = ToInteger(text);
  FUZZ_CHECK(!std::isnan(number));
  // The fraction may round the number up to the next whole one.
  if (std::fabs(number) < 1e15) FUZZ_CHECK(std::fabs(number - static_cast<double>(integer)) <= 1);
  FUZZ_CHECK(ToInteger(Decimal(integer)) == integer);
}

void CheckEnds(std::string_view text, std::string_view pattern, std::size_t n) {
  const std::string_view left = Left(text, n), right = Right(text, n);
  FUZZ_CHECK(left.size() == std::min(n, text.size()) && text.starts_with(left));
  FUZZ_CHECK(right.size() == std::min(n, text.size()) && text.ends_with(right));
  if (EndsWithWhole(text, pattern)) {
    FUZZ_CHECK(EndsWith(text, pattern));
    FUZZ_CHECK(IsCharacterStart(text, text.size() - pattern.size()));
  }
  const std::string_view upToZero = UpToZero(text);
  FUZZ_CHECK(text.starts_with(upToZero) && upToZero.find('\0') == std::string_view::npos);
}

}  // namespace

// Input: one byte for the pattern's length, one for a start position, the pattern, then the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t patternSize = std::min<std::size_t>(static_cast<unsigned char>(input[0]) % 16, size - 2);
  const int from = static_cast<signed char>(input[1]);
  const std::string_view pattern = input.substr(2, patternSize);
  const std::string_view text = input.substr(2 + patternSize);
  const std::string_view other = pattern.substr(0, pattern.size() / 2);

  CheckFind(text, pattern, from);
  FUZZ_CHECK(Contains(text, pattern) == (Find(text, pattern) != -1));
  CheckSplitAndReplace(text, pattern, other);
  CheckBetween(text, pattern, other);
  CheckTrim(text);
  CheckNumbers(text);
  CheckEnds(text, pattern, static_cast<unsigned char>(input[1]));
  return 0;
}
