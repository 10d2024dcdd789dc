/*
 * Tells picture files apart by a case-insensitive name ending and by the signature at the start of
 * each format's bytes.
 */
#include "transfer/picture_signature.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace taotu::transfer {

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() &&
         std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char a, char b) {
           // The cast to unsigned char keeps tolower defined for bytes above 127.
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

bool IsPictureName(std::string_view path) {
  constexpr std::string_view kEndings[] = {".jpg", ".png", ".gif", ".webp", ".tbi"};
  return std::any_of(std::begin(kEndings), std::end(kEndings),
                     [&](std::string_view ending) { return EndsWithNoCase(path, ending); });
}

bool LooksLikePicture(std::string_view head) {
  // A WebP file starts with RIFF and a four-byte size, then WEBP at bytes 8 to 11, which is why
  // kSignatureBytes is 12.
  return head.starts_with("\xFF\xD8\xFF") || head.starts_with("\x89PNG\r\n\x1A\n") ||
         head.starts_with("GIF87a") || head.starts_with("GIF89a") ||
         (head.starts_with("RIFF") && head.substr(8, 4) == "WEBP");
}

}  // namespace taotu::transfer
