#include "cli/list_file.h"

namespace taotu::cli {

std::string JoinEntries(std::string_view fileText, const std::vector<std::string>& entries) {
  std::string list(fileText);
  if (list.ends_with("\r\n")) list.resize(list.size() - 2);
  for (const std::string& entry : entries) {
    if (!list.empty()) list += "\r\n";
    list += entry;
  }
  return list;
}

}  // namespace taotu::cli
