#pragma once
// Pieces of text put together in one allocation: "a" + b + "c" grows its
// string once per piece that does not fit, and the paths, log lines and
// journal records made for every picture of a page add up.
#include <initializer_list>
#include <string>
#include <string_view>

namespace taotu::text {

inline std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  std::string joined;
  joined.reserve(size);
  for (std::string_view piece : pieces) joined.append(piece);
  return joined;
}

}  // namespace taotu::text
