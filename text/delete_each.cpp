// Deleting each of many pieces from a text, in place.
#include <algorithm>
#include <array>
#include <utility>

#include "platform/codepage.h"
#include "text/character_steps.h"
#include "text/gbk_text.h"

namespace taotu::text {

namespace {

// Where each byte stands in a short ASCII text: the first place of each
// byte, and from each place the next place of the same byte.
class BytePlaces {
 public:
  static constexpr std::size_t kLongest = 254;  // places fit a byte, with one for none
  static constexpr std::uint8_t kNone = 255;

  explicit BytePlaces(std::string_view text) {
    first_.fill(kNone);
    for (std::size_t i = text.size(); i-- > 0;) {
      next_[i] = first_[static_cast<unsigned char>(text[i])];
      first_[static_cast<unsigned char>(text[i])] = static_cast<std::uint8_t>(i);
    }
  }
  // None for a byte past ASCII, which the text does not hold.
  std::uint8_t First(char c) const { return static_cast<unsigned char>(c) < 0x80 ? first_[c] : kNone; }
  std::uint8_t Next(std::uint8_t place) const { return next_[place]; }

 private:
  std::array<std::uint8_t, 0x80> first_;
  std::array<std::uint8_t, kLongest> next_;
};

// Deletes `length` bytes, in place, at each place `next(start)` gives: the
// next match at or after `start`, where the last one deleted ended; kNotFound
// when there is none. The bytes kept move down over the ones deleted, and a
// search reads only bytes after the last match, which nothing has moved
// yet. The first place deleted; kNotFound when none was.
template <class NextMatch>
std::size_t DeleteInPlace(std::string& text, std::size_t length, NextMatch next) {
  std::size_t kept = 0, start = 0, first = kNotFound;
  for (std::size_t at; (at = next(start)) != kNotFound;) {
    if (first == kNotFound) first = at;
    std::memmove(text.data() + kept, text.data() + start, at - start);
    kept += at - start;
    start = at + length;
  }
  if (first == kNotFound) return kNotFound;
  std::memmove(text.data() + kept, text.data() + start, text.size() - start);
  text.resize(kept + text.size() - start);
  return first;
}

// DeleteEach of an address or a name: in ASCII every byte is a character,
// and a piece is tried only where its first byte stands, which the text's
// byte places tell without a search for each piece.
std::string DeleteEachInShortAscii(std::string text, std::span<const std::string_view> what) {
  BytePlaces places(text);
  for (std::string_view piece : what) {
    if (piece.empty()) continue;
    std::uint8_t place = places.First(piece.front());
    const std::size_t first = DeleteInPlace(text, piece.size(), [&](std::size_t start) {
      for (; place != BytePlaces::kNone; place = places.Next(place)) {
        const std::size_t at = place;
        if (at >= start && at + piece.size() <= text.size() && text[at + piece.size() - 1] == piece.back() &&
            std::string_view(text).substr(at, piece.size()) == piece) {
          place = places.Next(place);
          return at;
        }
      }
      return kNotFound;
    });
    // The places before the first piece deleted hold, and none past the end
    // of the text is tried: only bytes that moved call for new places.
    if (first != kNotFound && first < text.size()) places = BytePlaces(text);
  }
  return text;
}

}  // namespace

std::string DeleteEach(std::string text, std::span<const std::string_view> what) {
  if (text.size() <= BytePlaces::kLongest && platform::IsAscii(text))
    return DeleteEachInShortAscii(std::move(text), what);
  // The bytes the text holds: a piece with a byte it lacks is not sought.
  // (Deleting takes bytes away, never adds one.)
  std::array<bool, 256> present{};
  for (const char c : text) present[static_cast<unsigned char>(c)] = true;
  const auto mayOccur = [&](std::string_view piece) {
    return std::all_of(piece.begin(), piece.end(),
                       [&](char c) { return present[static_cast<unsigned char>(c)]; });
  };
  for (std::string_view piece : what) {
    if (piece.empty() || !mayOccur(piece)) continue;
    // In place, without a new string for each piece.
    std::size_t search = 0;  // a character start
    DeleteInPlace(text, piece.size(), [&](std::size_t) {
      const std::size_t at = FindAt(text, piece, search);
      if (at != kNotFound) search = ResumeAfter(text, at, piece.size());
      return at;
    });
  }
  return text;
}

std::string DeleteEach(std::string text, std::initializer_list<std::string_view> what) {
  return DeleteEach(std::move(text), std::span(what.begin(), what.size()));
}

}  // namespace taotu::text
