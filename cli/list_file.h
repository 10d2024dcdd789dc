#pragma once
// The list text the command line builds from its entries.
#include <string>
#include <string_view>
#include <vector>

namespace taotu::cli {

// The file's text, then the argument entries, joined with CR LF.
std::string JoinEntries(std::string_view fileText, const std::vector<std::string>& entries);

}  // namespace taotu::cli
