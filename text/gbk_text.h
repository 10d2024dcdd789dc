#pragma once
// The text rules every part of the program relies on, on GBK byte strings.
// Positions are 1-based byte positions. Every search steps over double-byte
// characters: a byte of 0x80 or more is taken together with the byte after
// it, so a match never starts on a trail byte (a trail byte 0x5C is never a
// backslash), and a lone lead byte at the very end never reads past the text.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace taotu::text {

// Bytes of the character at byte i (a character start): two for a byte of
// 0x80 or more with a byte after it, so a lone lead byte at the end is a
// character of its own.
std::size_t CharacterBytes(std::string_view text, std::size_t i);

// 0-based offset of the first occurrence of the bytes `what` at or after
// `from`, wherever they stand (a trail byte too), as a byte-wise regular
// expression sees them; npos when there is none.
std::size_t FindBytes(std::string_view text, std::string_view what, std::size_t from = 0);

// 1-based position of the first occurrence of `what` at or after `from`, or -1.
// An empty `what` is found at `from` in any non-empty text.
int Find(std::string_view text, std::string_view what, int from = 1);
bool Contains(std::string_view text, std::string_view what);

// Find, going on through one text: it keeps the character start it reached,
// so a loop that searches on after each match walks the text once in all,
// not once per match. Positions and results are exactly Find's. A `from`
// before the last one is allowed and walks again from the text's start.
class TextSearch {
 public:
  explicit TextSearch(std::string_view text) : text_(text) {}
  int Find(std::string_view what, int from = 1);

 private:
  std::string_view text_;
  std::size_t known_ = 0;  // a character start, no later than the last search began
};

// Pieces between separators; an empty piece between two separators in a row
// is kept, an empty piece after the last separator is dropped, an empty text
// gives no piece, a text without the separator gives itself.
std::vector<std::string> Split(std::string_view text, std::string_view separator);
// Split's first piece, without splitting the rest: the text before the
// first `separator`, all of it when there is none.
std::string FirstPiece(std::string_view text, std::string_view separator);
// Split's last piece, without keeping the others; "" for an empty text.
std::string LastPiece(std::string_view text, std::string_view separator);

// Every occurrence, left to right, resuming after each replacement.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
std::string DeleteAll(std::string_view text, std::string_view what);
// DeleteAll of each of `what` in turn, done in the text itself: it is tried
// on every address of a page, with lists of suffixes.
std::string DeleteEach(std::string text, std::span<const std::string_view> what);
std::string DeleteEach(std::string text, std::initializer_list<std::string_view> what);

// The text after the first `start` up to the next `end` (or the end of the
// text); empty when `start` does not occur.
std::string Between(std::string_view text, std::string_view start, std::string_view end);
// The same, as a view into `text`: for a piece of a page that is cut
// further, which may run to the page's end.
std::string_view BetweenView(std::string_view text, std::string_view start, std::string_view end);

// Removes ASCII blanks and the double-byte blank (A1 A1) at both ends.
std::string TrimBlanks(std::string_view text);

// The leading decimal number (leading blanks skipped, optional sign, optional
// fraction); 0 when the text does not begin with one.
double ToNumber(std::string_view text);
// ToNumber with the fractional part cut off.
long long ToInteger(std::string_view text);
// Plain decimal, no leading zeros, no separators.
std::string Decimal(long long number);

// The first / last n bytes (the whole text when it is shorter).
std::string_view Left(std::string_view text, std::size_t n);
std::string_view Right(std::string_view text, std::size_t n);
bool EndsWith(std::string_view text, std::string_view ending);
// EndsWith where `ending` must start on a character boundary: "\xD5\x5C"
// does not end with a backslash.
bool EndsWithWhole(std::string_view text, std::string_view ending);

// The text without the lead bytes that would swallow a delimiter: a byte of
// 0x80 or more at a character start that ends the text or stands right before
// a quote, a comma, a CR or an LF. Every search here, and a reader that
// decodes GBK before it splits, would take that delimiter as the character's
// trail byte; no GBK trail byte is one of them.
std::string WithoutLoneLeadBytes(std::string_view text);

// Text up to its first zero byte, as a fetched page or read file is taken.
std::string_view UpToZero(std::string_view bytes);

}  // namespace taotu::text
