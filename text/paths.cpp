#include "text/paths.h"

#include <vector>

#include "platform/file_names.h"
#include "text/gbk_text.h"

namespace taotu::text {

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!EndsWithWhole(path, "\\")) path += '\\';
  path += name;
  return path;
}

std::string JobFolderPath(std::string_view saveFolder, std::string_view jobFolder) {
  return JoinPath(saveFolder, jobFolder) + "\\";
}

std::string FolderOf(std::string_view path) {
  int last = -1;
  TextSearch search(path);
  for (int at = search.Find("\\"); at > 0; at = search.Find("\\", at + 1)) last = at;
  return std::string(path.substr(0, last < 0 ? 0 : static_cast<std::size_t>(last)));
}

std::string LastPieceName(std::string_view address) {
  const std::vector<std::string> pieces = Split(address, "/");
  return platform::SafeNamePiece(pieces.empty() ? std::string() : pieces.back());
}

}  // namespace taotu::text
