#include "csvpack/tbi_name.h"

#include <algorithm>
#include <cctype>

#include "text/gbk_text.h"

namespace taotu::csvpack {

namespace {

// The name with its letters in the other case: a digest is all of one case.
std::string OtherCase(std::string name) {
  const bool upper = std::any_of(name.begin(), name.end(), [](unsigned char c) { return std::isupper(c); });
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    c = static_cast<char>(upper ? std::tolower(byte) : std::toupper(byte));
  }
  return name;
}

}  // namespace

std::string DistinctTbiName(const std::string& digest,
                            const std::function<bool(const std::string&)>& present) {
  for (long long k = 1;; ++k) {
    const std::string name = k == 1 ? digest : digest + "_" + text::Decimal(k);
    if (present(name)) return name;
    const std::string other = OtherCase(name);
    if (other == name || !present(other)) return name;
  }
}

}  // namespace taotu::csvpack
