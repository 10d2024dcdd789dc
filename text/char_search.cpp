// Searches that land on character starts, and the cuts that keep whole characters.
#include <algorithm>

#include "text/character_steps.h"
#include "text/gbk_text.h"

namespace taotu::text {

std::size_t CharacterBytes(std::string_view text, std::size_t i) {
  return (static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size()) ? 2 : 1;
}

std::size_t ResumeAfter(std::string_view text, std::size_t at, std::size_t length) {
  const std::size_t target = std::min(at + length, text.size());
  std::size_t i = at;
  while (i < target) i += target - i >= 8 && IsAscii8(text.data() + i) ? 8 : CharacterBytes(text, i);
  return i;
}

// The bytes are searched first, by the library's fast search; a candidate
// counts when it starts a character. A byte below 0x80 ends a character (it
// is one, or a trail byte), so after it the bytes of 0x80 or more pair up as
// lead and trail: the candidate starts a character when an even number of
// them stand right before it. That run is read back no further than the
// last character start known, so the text is read once in all.
std::size_t FindAt(std::string_view text, std::string_view what, std::size_t from) {
  if (what.empty()) return from < text.size() ? from : kNotFound;
  std::size_t start = from;  // always a character start
  for (std::size_t at = FindBytes(text, what, from); at != kNotFound; at = FindBytes(text, what, start)) {
    std::size_t run = at;
    while (run > start && static_cast<unsigned char>(text[run - 1]) >= 0x80) --run;
    if ((at - run) % 2 == 0) return at;
    start = at + 1;  // `at` is a trail byte
  }
  return kNotFound;
}

int Find(std::string_view text, std::string_view what, int from) { return TextSearch(text).Find(what, from); }

int TextSearch::Find(std::string_view what, int from) {
  // A start before the text counts as its beginning; one inside a double-byte
  // character moves on to the next character.
  const std::size_t skip = from > 1 ? static_cast<std::size_t>(from) - 1 : 0;
  if (skip < known_) known_ = 0;
  const std::size_t start = ResumeAfter(text_, known_, skip - known_);
  const std::size_t at = FindAt(text_, what, start);
  known_ = at == kNotFound ? start : at;
  return at == kNotFound ? -1 : static_cast<int>(at) + 1;
}

bool Contains(std::string_view text, std::string_view what) { return FindAt(text, what, 0) != kNotFound; }

std::string_view Left(std::string_view text, std::size_t n) { return text.substr(0, n); }

std::string_view Right(std::string_view text, std::size_t n) {
  return n >= text.size() ? text : text.substr(text.size() - n);
}

bool EndsWith(std::string_view text, std::string_view ending) { return text.ends_with(ending); }

bool EndsWithWhole(std::string_view text, std::string_view ending) {
  if (ending.size() > text.size()) return false;
  return ResumeAfter(text, 0, text.size() - ending.size()) == text.size() - ending.size() &&
         text.ends_with(ending);
}

std::string WithoutLoneLeadBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t kept = 0;  // the bytes before this are in `out`, or left out
  for (std::size_t i = 0; i < text.size();) {
    if (text.size() - i >= 8 && IsAscii8(text.data() + i)) {
      i += 8;
    } else if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
    } else if (i + 1 == text.size() || std::string_view("\",\r\n").find(text[i + 1]) != kNotFound) {
      out.append(text.substr(kept, i - kept));  // a lone lead byte, left out
      kept = ++i;
    } else {
      i += 2;
    }
  }
  return out.append(text.substr(kept));
}

std::string_view UpToZero(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

}  // namespace taotu::text
