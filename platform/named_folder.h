#pragma once
// A folder the user named by a path (a job folder to go on with), found as
// the kernel finds it.
#include <string>

namespace taotu::platform {

enum class NamedFolderProblem {
  None,
  Missing,     // nothing there, or no folder
  ThroughLink  // the folder is a symbolic link, or a ".." in the path climbs out of one
};

struct NamedFolder {
  std::string parent;  // native, absolute, its links resolved
  std::string name;    // the folder's own name in `parent`
  NamedFolderProblem problem = NamedFolderProblem::None;
};

// The folders above the named one are taken as the kernel resolves them,
// links and all: the user named them. The named folder itself must be a
// folder of that name in that parent, not a link to one elsewhere, or the
// job's files would go where the user did not look.
NamedFolder FindNamedFolder(const std::string& native);

}  // namespace taotu::platform
