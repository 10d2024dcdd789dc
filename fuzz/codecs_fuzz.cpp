// The package reader's codecs and the code pages under them, on bytes of any kind, with their round trips.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/codepage.h"
#include "text/codecs.h"
#include "text/gbk_text.h"

namespace {

using namespace taotu;

void CheckReferences(std::string_view input) {
  std::string s(input);
  const std::string decoded = text::DecodeNumericRefs(s);
  if (input.empty() || !text::Contains(input, "&#")) FUZZ_CHECK(decoded.empty() && s == input);
  // Other markers take the same path.
  std::string t(input);
  text::DecodeNumericRefs(t, "%u", ",");
}

void CheckPercent(std::string_view input) {
  const std::string decoded = text::PercentDecode(input);
  FUZZ_CHECK(decoded.size() <= input.size() && decoded.find('\0') == std::string::npos);
  if (input.find('%') == std::string_view::npos) FUZZ_CHECK(decoded == text::UpToZero(input));
}

void CheckUtf8(std::string_view input) {
  const std::string gbk = platform::Utf8ToGbk(input);
  FUZZ_CHECK(text::Utf8ToAnsi(input) == platform::Utf8ToGbk(text::UpToZero(input)));
  const std::string utf8 = platform::GbkToUtf8(gbk);
  FUZZ_CHECK(platform::IsValidUtf8(utf8));
  // What came out of GBK goes back to the same GBK bytes.
  FUZZ_CHECK(platform::Utf8ToGbk(utf8) == gbk);
  FUZZ_CHECK(platform::Utf8SurvivesGbk(utf8));
}

void CheckGbk(std::string_view input) {
  const std::string utf8 = platform::GbkToUtf8(input);
  FUZZ_CHECK(platform::IsValidUtf8(utf8));
  // After one trip through UTF-8 the GBK text is settled: a second trip changes nothing.
  const std::string gbk = platform::Utf8ToGbk(utf8);
  FUZZ_CHECK(platform::Utf8ToGbk(platform::GbkToUtf8(gbk)) == gbk);
}

void CheckUtf16(std::string_view input) {
  const std::string little = text::Utf16ToAnsi(input);
  FUZZ_CHECK(little.find('\0') == std::string::npos);
  // The order mark picks the order; every unit is converted, the first zero unit ends the text.
  const std::string marked = text::Ucs2ToGbk("\xFF\xFE" + std::string(input));
  FUZZ_CHECK(text::UpToZero(marked) == little);
  if (!input.starts_with("\xFF\xFE") && !input.starts_with("\xFE\xFF")) {
    FUZZ_CHECK(text::Ucs2ToGbk(input) == text::Ucs2ToGbk("\xFE\xFF" + std::string(input)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckReferences(input);
  CheckPercent(input);
  CheckUtf8(input);
  CheckGbk(input);
  CheckUtf16(input);
  return 0;
}
