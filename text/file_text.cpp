/*
 * Decodes list and package file bytes to GBK: a byte-order mark, where zero bytes fall or UTF-8
 * validity picks the decoding, and the result stops at its first zero.
 */
#include "text/file_text.h"

#include "platform/codepage.h"
#include "text/codecs.h"
#include "text/gbk_text.h"

namespace taotu::text {

namespace {

std::string DecodedListBytes(std::string_view bytes) {
  // UTF-16 in the byte order its mark names; a zero unit becomes a zero byte.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    return std::string(UpToZero(Ucs2ToGbk(bytes)));
  }
  bytes = UpToZero(bytes);
  // ASCII is already GBK, and invalid UTF-8 is taken as GBK unchanged.
  if (platform::IsAscii(bytes) || !platform::IsValidUtf8(bytes)) return std::string(bytes);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return platform::Utf8ToGbk(bytes);
}

}  // namespace

std::string ListFileText(std::string_view bytes) {
  const std::string gbk = DecodedListBytes(bytes);
  std::string text;
  text.reserve(gbk.size() + gbk.size() / 16);
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    // Only a lone LF gains a CR, so an existing CR LF is not doubled.
    if (gbk[i] == '\n' && (i == 0 || gbk[i - 1] != '\r')) text += '\r';
    text += gbk[i];
  }
  return text;
}

std::string PackageText(const std::string& bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
    return std::string(UpToZero(Ucs2ToGbk(bytes)));
  std::size_t evenZeros = 0, oddZeros = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') ++(i % 2 == 0 ? evenZeros : oddZeros);
  }
  if (evenZeros + oddZeros == 0) {
    const bool utf8 = platform::IsValidUtf8(bytes);
    return utf8 ? platform::Utf8ToGbk(bytes) : bytes;
  }
  // ASCII in little-endian UCS-2 puts its zero at the odd offset, as 'A' is 41 00, so more odd
  // zeros choose FF FE.
  const std::string marked = (oddZeros > evenZeros ? "\xFF\xFE" : "\xFE\xFF") + bytes;
  return std::string(UpToZero(Ucs2ToGbk(marked)));
}

}  // namespace taotu::text
