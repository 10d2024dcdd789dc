#include "text/gbk_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TAOTU_FIND_AVX2 1
#endif

#include "platform/codepage.h"

namespace taotu::text {

std::size_t CharacterBytes(std::string_view text, std::size_t i) {
  return (static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size()) ? 2 : 1;
}

namespace {

constexpr std::size_t kNone = std::string_view::npos;

std::size_t Step(std::string_view text, std::size_t i) { return CharacterBytes(text, i); }

// True when the 8 bytes at p are all ASCII, so each is a character.
bool IsAscii8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ull) == 0;
}

// The first character start at or after at + length, stepping from the
// character start `at`: where a scan resumes after a match.
std::size_t ResumeAfter(std::string_view text, std::size_t at, std::size_t length) {
  const std::size_t target = std::min(at + length, text.size());
  std::size_t i = at;
  while (i < target) i += target - i >= 8 && IsAscii8(text.data() + i) ? 8 : Step(text, i);
  return i;
}

// 0-based offset of the first occurrence starting on a character start at or
// after the character start `from`; kNone when there is none.
// The bytes are searched first, by the library's fast search; a candidate
// counts when it starts a character. A byte below 0x80 ends a character (it
// is one, or a trail byte), so after it the bytes of 0x80 or more pair up as
// lead and trail: the candidate starts a character when an even number of
// them stand right before it. That run is read back no further than the
// last character start known, so the text is read once in all.
std::size_t FindAt(std::string_view text, std::string_view what, std::size_t from) {
  if (what.empty()) return from < text.size() ? from : kNone;
  std::size_t start = from;  // always a character start
  for (std::size_t at = FindBytes(text, what, from); at != kNone; at = FindBytes(text, what, start)) {
    std::size_t run = at;
    while (run > start && static_cast<unsigned char>(text[run - 1]) >= 0x80) --run;
    if ((at - run) % 2 == 0) return at;
    start = at + 1;  // `at` is a trail byte
  }
  return kNone;
}

bool IsBlankAt(std::string_view text, std::size_t i) {
  return text[i] == ' ' || text.substr(i, 2) == "\xA1\xA1";
}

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

// Sixteen bytes side by side; GCC and Clang make the compares below one
// vector instruction each wherever the target has vectors (SSE2 on x86-64).
using Bytes16 = char __attribute__((vector_size(16)));

Bytes16 Load16(const char* p) {
  Bytes16 bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

#ifdef TAOTU_FIND_AVX2
// The loop of FindBytes below, thirty-two places at once, for processors
// with AVX2 (nearly all x86-64 ones in use): a page scan takes about two
// thirds of the time of sixteen places. Tries the places from `i` while a
// whole block fits before `end`, and leaves `i` at the first one not tried;
// the first match, or kNone.
__attribute__((target("avx2"))) std::size_t FindBytes32(const char* p, std::string_view what, std::size_t& i,
                                                        std::size_t end) {
  const std::size_t last = what.size() - 1;
  const std::size_t half = last / 2;
  const __m256i first = _mm256_set1_epi8(what.front());
  const __m256i final = _mm256_set1_epi8(what.back());
  const __m256i middle = _mm256_set1_epi8(what[half]);
  for (; i + 32 <= end; i += 32) {
    const __m256i firsts =
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)), first);
    const __m256i finals =
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + last)), final);
    const __m256i middles =
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + half)), middle);
    const __m256i candidates = _mm256_and_si256(_mm256_and_si256(firsts, finals), middles);
    for (auto marks = static_cast<std::uint32_t>(_mm256_movemask_epi8(candidates)); marks != 0;
         marks &= marks - 1) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(marks));
      if (std::memcmp(p + at + 1, what.data() + 1, last - 1) == 0) return at;
    }
  }
  return kNone;
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

}  // namespace

// 0-based offset of the first occurrence of the bytes `what` at or after
// `from`. Sixteen places are tried at once (thirty-two with AVX2): a place
// is a candidate when the text holds the needle's first byte there, its
// last byte where the needle would end and its middle byte between; only
// candidates are compared in full. Markup holds such a triple rarely, so a
// marker a page does not hold costs one pass of vector compares over the
// page: two to four times faster than glibc's memmem, which steps through
// its shift table a byte pair at a time.
std::size_t FindBytes(std::string_view text, std::string_view what, std::size_t from) {
  if (from > text.size() || what.size() > text.size() - from) return kNone;
  // A short text (an address, a name) is searched faster by the library's
  // memchr to each first byte; a needle of one byte, by memchr alone.
  if (what.size() < 2 || text.size() - from < 256) return text.find(what, from);
  const char* p = text.data();
  const std::size_t last = what.size() - 1;
  const std::size_t end = text.size() - last;  // one past the last place a match can start
  const auto matchesAt = [&](std::size_t i) {
    return std::memcmp(p + i + 1, what.data() + 1, last - 1) == 0;
  };
  const Bytes16 first = Bytes16{} + what.front();
  const Bytes16 final = Bytes16{} + what.back();
  // A quote or a tag's bracket at both ends is common: the middle byte too.
  const std::size_t half = last / 2;
  const Bytes16 middle = Bytes16{} + what[half];
  std::size_t i = from;
#ifdef TAOTU_FIND_AVX2
  if (HasAvx2()) {
    if (const std::size_t at = FindBytes32(p, what, i, end); at != kNone) return at;
  }
#endif
  for (; i + 16 <= end; i += 16) {
    const auto candidates =
        (Load16(p + i) == first) & (Load16(p + i + last) == final) & (Load16(p + i + half) == middle);
    std::uint64_t words[2];
    std::memcpy(words, &candidates, sizeof words);
    if ((words[0] | words[1]) == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      // A candidate's lane is a byte of ones in its place in the word: one
      // bit of each marks it.
      for (std::size_t word = 0; word < 2; ++word) {
        for (std::uint64_t marks = words[word] & 0x8080808080808080ull; marks != 0; marks &= marks - 1) {
          const std::size_t at = i + 8 * word + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
          if (matchesAt(at)) return at;
        }
      }
    } else {
      for (std::size_t lane = 0; lane < 16; ++lane) {
        if (candidates[lane] != 0 && matchesAt(i + lane)) return i + lane;
      }
    }
  }
  for (; i < end; ++i) {
    if (p[i] == what.front() && p[i + last] == what.back() && matchesAt(i)) return i;
  }
  return kNone;
}

int Find(std::string_view text, std::string_view what, int from) { return TextSearch(text).Find(what, from); }

int TextSearch::Find(std::string_view what, int from) {
  // A start before the text counts as its beginning; one inside a double-byte
  // character moves on to the next character.
  const std::size_t skip = from > 1 ? static_cast<std::size_t>(from) - 1 : 0;
  if (skip < known_) known_ = 0;
  const std::size_t start = ResumeAfter(text_, known_, skip - known_);
  const std::size_t at = FindAt(text_, what, start);
  known_ = at == kNone ? start : at;
  return at == kNone ? -1 : static_cast<int>(at) + 1;
}

bool Contains(std::string_view text, std::string_view what) { return FindAt(text, what, 0) != kNone; }

// An empty separator separates nothing: the text is one piece.
std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) return {std::string(text)};
  std::size_t start = 0, search = 0;
  for (std::size_t at; (at = FindAt(text, separator, search)) != kNone;) {
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
    search = ResumeAfter(text, at, separator.size());
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

std::string FirstPiece(std::string_view text, std::string_view separator) {
  const std::size_t at = separator.empty() ? kNone : FindAt(text, separator, 0);
  return std::string(text.substr(0, at));
}

std::string LastPiece(std::string_view text, std::string_view separator) {
  if (separator.empty()) return std::string(text);
  // The piece before the last separator, and where the one after it begins.
  std::size_t pieceStart = 0, pieceEnd = text.size(), start = 0, search = 0;
  for (std::size_t at; (at = FindAt(text, separator, search)) != kNone;) {
    pieceStart = start;
    pieceEnd = at;
    start = at + separator.size();
    search = ResumeAfter(text, at, separator.size());
  }
  // Split drops an empty piece after the last separator.
  if (start < text.size()) return std::string(text.substr(start));
  return std::string(text.substr(pieceStart, pieceEnd - pieceStart));
}

// An empty `from` occurs nowhere: the text comes back unchanged.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0, search = 0;
  for (std::size_t at; (at = FindAt(text, from, search)) != kNone;) {
    out.append(text.substr(start, at - start)).append(to);
    start = at + from.size();
    search = ResumeAfter(text, at, from.size());
  }
  out.append(text.substr(start));
  return out;
}

std::string DeleteAll(std::string_view text, std::string_view what) { return ReplaceAll(text, what, ""); }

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
// next match at or after `start`, where the last one deleted ended; kNone
// when there is none. The bytes kept move down over the ones deleted, and a
// search reads only bytes after the last match, which nothing has moved
// yet. The first place deleted; kNone when none was.
template <class NextMatch>
std::size_t DeleteInPlace(std::string& text, std::size_t length, NextMatch next) {
  std::size_t kept = 0, start = 0, first = kNone;
  for (std::size_t at; (at = next(start)) != kNone;) {
    if (first == kNone) first = at;
    std::memmove(text.data() + kept, text.data() + start, at - start);
    kept += at - start;
    start = at + length;
  }
  if (first == kNone) return kNone;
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
      return kNone;
    });
    // The places before the first piece deleted hold, and none past the end
    // of the text is tried: only bytes that moved call for new places.
    if (first != kNone && first < text.size()) places = BytePlaces(text);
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
      if (at != kNone) search = ResumeAfter(text, at, piece.size());
      return at;
    });
  }
  return text;
}

std::string DeleteEach(std::string text, std::initializer_list<std::string_view> what) {
  return DeleteEach(std::move(text), std::span(what.begin(), what.size()));
}

// An empty `end` marker reads to the end of the text.
std::string Between(std::string_view text, std::string_view start, std::string_view end) {
  return std::string(BetweenView(text, start, end));
}

std::string_view BetweenView(std::string_view text, std::string_view start, std::string_view end) {
  const std::size_t at = FindAt(text, start, 0);
  if (at == kNone) return {};
  const std::size_t from = at + start.size();
  const std::size_t to = end.empty() ? kNone : FindAt(text, end, ResumeAfter(text, at, start.size()));
  return text.substr(from, to == kNone ? kNone : to - from);
}

std::string TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsBlankAt(text, begin)) begin += Step(text, begin);
  // Forward, not from the end: "\xB0\xA1\xA1" ends in a character's trail
  // byte 0xA1 and a lone 0xA1, not in a blank.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size(); i += Step(text, i)) {
    if (!IsBlankAt(text, i)) end = i + Step(text, i);
  }
  return std::string(text.substr(begin, end - begin));
}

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
    const bool huge = parts.whole.find_first_not_of('0') != kNone;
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
    } else if (i + 1 == text.size() || std::string_view("\",\r\n").find(text[i + 1]) != kNone) {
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
