#include "platform/file_link.h"

#include "platform/codepage.h"
#include "platform/http.h"

namespace taotu::platform {
namespace {

bool PlainInLink(unsigned char byte) {
  if (byte <= 0x20 || byte >= 0x7F) return false;
  switch (byte) {
    case '"':
    case '\'':
    case '%':
    case '#':
    case '?':
    case '<':
    case '>':
    case '\\':
    case '`': return false;
    default: return true;
  }
}

bool NeverPlain(unsigned char) { return false; }

// The length of the UTF-8 character that starts at `at`, 0 when none does.
std::size_t Utf8CharacterAt(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || at + length > bytes.size() || !IsValidUtf8(bytes.substr(at, length))) return 0;
  return length;
}

}  // namespace

std::string FileLinkOf(std::string_view nativePath) {
  std::string link = "file://";
  for (std::size_t at = 0; at < nativePath.size();) {
    const auto byte = static_cast<unsigned char>(nativePath[at]);
    if (byte < 0x80) {
      link += PercentEncoded(nativePath.substr(at, 1), PlainInLink);
      ++at;
      continue;
    }
    const std::size_t length = Utf8CharacterAt(nativePath, at);
    const std::string_view character = nativePath.substr(at, length == 0 ? 1 : length);
    const std::string gbk = length == 0 ? std::string() : Utf8ToGbk(character);
    if (length != 0 && GbkToUtf8(gbk) == character) {
      link += gbk;
    } else {
      link += PercentEncoded(character, NeverPlain);
    }
    at += character.size();
  }
  return link;
}

}  // namespace taotu::platform
