#include "job/kept_pages.h"

#include <set>

namespace taotu::job {

bool IsKeptPage(platform::FileSystem& files, const std::string& kept, const std::string& page) {
  const std::string native = files.NativePath(page);
  return !kept.empty() && native.starts_with(kept + "/") && native.find("/..") == std::string::npos;
}

std::vector<std::string> PagesOfEntries(const std::vector<std::string>& entries,
                                        const std::vector<std::pair<std::string, std::string>>& pages) {
  std::vector<std::string> ofEntries(entries.size());
  std::vector<bool> taken(pages.size(), false);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    for (std::size_t p = 0; p < pages.size(); ++p) {
      if (taken[p] || pages[p].first != entries[k]) continue;
      taken[p] = true;
      ofEntries[k] = pages[p].second;
      break;
    }
  }
  return ofEntries;
}

void RemoveKeptPages(platform::FileSystem& files, const std::string& keptFolder,
                     const std::vector<std::string>& pages) {
  std::set<std::string> folders;
  for (const std::string& page : pages) {
    if (page.empty() || !IsKeptPage(files, keptFolder, page)) continue;
    files.RemoveFile(page);
    // The pages' folder is the job's own, written with native separators.
    if (const std::size_t slash = page.rfind('/'); slash != std::string::npos && slash > 0)
      folders.insert(page.substr(0, slash));
  }
  for (const std::string& folder : folders) files.RemoveEmptyFolder(folder);
}

}  // namespace taotu::job
