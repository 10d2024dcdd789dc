// A text in pieces: split, first and last piece, replace, between markers, trimmed.
#include "text/character_steps.h"
#include "text/gbk_text.h"

namespace taotu::text {

namespace {

bool IsBlankAt(std::string_view text, std::size_t i) {
  return text[i] == ' ' || text.substr(i, 2) == "\xA1\xA1";
}

}  // namespace

// An empty separator separates nothing: the text is one piece.
std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) return {std::string(text)};
  std::size_t start = 0, search = 0;
  for (std::size_t at; (at = FindAt(text, separator, search)) != kNotFound;) {
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
    search = ResumeAfter(text, at, separator.size());
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

std::string FirstPiece(std::string_view text, std::string_view separator) {
  const std::size_t at = separator.empty() ? kNotFound : FindAt(text, separator, 0);
  return std::string(text.substr(0, at));
}

std::string LastPiece(std::string_view text, std::string_view separator) {
  if (separator.empty()) return std::string(text);
  // The piece before the last separator, and where the one after it begins.
  std::size_t pieceStart = 0, pieceEnd = text.size(), start = 0, search = 0;
  for (std::size_t at; (at = FindAt(text, separator, search)) != kNotFound;) {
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
  for (std::size_t at; (at = FindAt(text, from, search)) != kNotFound;) {
    out.append(text.substr(start, at - start)).append(to);
    start = at + from.size();
    search = ResumeAfter(text, at, from.size());
  }
  out.append(text.substr(start));
  return out;
}

std::string DeleteAll(std::string_view text, std::string_view what) { return ReplaceAll(text, what, ""); }

// An empty `end` marker reads to the end of the text.
std::string Between(std::string_view text, std::string_view start, std::string_view end) {
  return std::string(BetweenView(text, start, end));
}

std::string_view BetweenView(std::string_view text, std::string_view start, std::string_view end) {
  const std::size_t at = FindAt(text, start, 0);
  if (at == kNotFound) return {};
  const std::size_t from = at + start.size();
  const std::size_t to = end.empty() ? kNotFound : FindAt(text, end, ResumeAfter(text, at, start.size()));
  return text.substr(from, to == kNotFound ? kNotFound : to - from);
}

std::string TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsBlankAt(text, begin)) begin += CharacterBytes(text, begin);
  // Forward, not from the end: "\xB0\xA1\xA1" ends in a character's trail
  // byte 0xA1 and a lone 0xA1, not in a blank.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size(); i += CharacterBytes(text, i)) {
    if (!IsBlankAt(text, i)) end = i + CharacterBytes(text, i);
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace taotu::text
