#pragma once
// Many replacements on one text, as if made one after the other.
#include <span>
#include <string>
#include <string_view>

namespace taotu::text {

struct Replacement {
  std::string from;  // "http://img.alicdn.com/imgextra/i1/1/TB1a.jpg"
  std::string to;    // "file:///home/me/taotu/.../A0.jpg"
};

// Exactly ReplaceAll(text, from, to) of each replacement in turn, where a
// later one also searches what an earlier one put in. Done in one pass over
// the text when no replacement can see another's work: no `from` is part of,
// or overlaps, another `from` or any `to`, no `to` is empty, and each `from`
// and `to` is made of whole characters. Otherwise they are made in turn.
std::string ReplaceInTurn(std::string_view text, std::span<const Replacement> replacements);

}  // namespace taotu::text
