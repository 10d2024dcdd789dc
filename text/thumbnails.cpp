#include "text/thumbnails.h"

#include <algorithm>
#include <cctype>

namespace taotu::text {

namespace {

constexpr std::string_view kPictureExtensions[] = {".jpg", ".jpeg", ".png", ".gif", ".webp"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of a size suffix at `at` ("_460x460q90.jpg", "_q50.jpg",
// "_.webp"), 0 when there is none.
std::size_t SuffixLength(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != '_') return 0;
  std::size_t i = at + 1;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i > start;
  };
  const auto quality = [&] {  // "q90", or "Q75" as later addresses write it
    if (i >= text.size() || (text[i] != 'q' && text[i] != 'Q')) return true;
    ++i;
    return digits();
  };
  if (digits()) {
    if (i >= text.size() || text[i] != 'x') return 0;
    ++i;
    if (!digits()) return 0;
  }
  if (!quality()) return 0;
  for (std::string_view extension : kPictureExtensions) {
    if (text.substr(i).starts_with(extension)) return i + extension.size() - at;
  }
  return 0;
}

}  // namespace

// 1688 writes the size before the extension: "1184_21269.64x64.jpg" is
// "1184_21269.jpg" made small. The length of such a ".<w>x<h>" at `at`
// when an extension follows it, 0 otherwise.
std::size_t DottedSizeLength(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != '.') return 0;
  std::size_t i = at + 1;
  const std::size_t width = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == width || i >= text.size() || text[i] != 'x') return 0;
  const std::size_t height = ++i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == height) return 0;
  for (std::string_view extension : kPictureExtensions) {
    if (text.substr(i) == extension) return i - at;
  }
  return 0;
}

std::string FullSizePicture(std::string_view address) {
  std::string full;
  full.reserve(address.size());
  for (std::size_t i = 0; i < address.size();) {
    // Every extension and dotted size begins with a point.
    if (address[i] != '.') {
      const std::size_t point = std::min(address.find('.', i), address.size());
      full.append(address.substr(i, point - i));
      i = point;
      continue;
    }
    bool cut = false;
    for (std::string_view extension : kPictureExtensions) {
      if (!address.substr(i).starts_with(extension)) continue;
      full.append(extension);
      i += extension.size();
      // One suffix or several ("a.jpg_600x600.jpg_.webp").
      while (const std::size_t length = SuffixLength(address, i)) i += length;
      cut = true;
      break;
    }
    if (cut) continue;
    if (const std::size_t dotted = DottedSizeLength(address, i)) {
      i += dotted;
      continue;
    }
    full += address[i++];
  }
  return full;
}

}  // namespace taotu::text
