#include "platform/named_folder.h"

#include <sys/stat.h>

#include <filesystem>

namespace taotu::platform {

namespace fs = std::filesystem;

NamedFolder FindNamedFolder(const std::string& native) {
  NamedFolder found;
  std::error_code error;
  const fs::path given = fs::absolute(native, error);
  fs::path lexical = given.lexically_normal();
  if (!lexical.has_filename()) lexical = lexical.parent_path();
  struct stat info {};
  if (error || ::stat(given.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    found.problem = NamedFolderProblem::Missing;
    return found;
  }
  const fs::path real = fs::canonical(given, error);
  const fs::path parent = fs::canonical(lexical.parent_path(), error);
  // "job/." and "x/link/../job" reach a folder other than the one their
  // spelling names when a link lies in the way.
  if (error || real != parent / lexical.filename() || ::lstat(lexical.c_str(), &info) != 0 ||
      S_ISLNK(info.st_mode)) {
    found.problem = NamedFolderProblem::ThroughLink;
    return found;
  }
  found.parent = parent.string();
  found.name = lexical.filename().string();
  return found;
}

}  // namespace taotu::platform
