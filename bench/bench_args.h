#pragma once
// Reading the benchmarks' numeric arguments.
#include <charconv>
#include <optional>
#include <string_view>

namespace taotu::bench {

// A whole number of at least `least`, nothing else; nullopt otherwise.
inline std::optional<long> NumberArgument(std::string_view text, long least = 1) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < least) return std::nullopt;
  return value;
}

}  // namespace taotu::bench
