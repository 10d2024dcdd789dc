#pragma once
// Pages the browser sent for a job, kept on this disk while the job may
// need them: the entries name the items' addresses, each with its page.
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace taotu::job {

// True for a page below `keptFolder` (native; "" holds none): the
// program's own to delete.
bool IsKeptPage(platform::FileSystem& files, const std::string& keptFolder, const std::string& page);

// The page of each entry (by entry, "" for none): an entry that is one of
// the pages' addresses takes the first of its pages not taken yet.
std::vector<std::string> PagesOfEntries(const std::vector<std::string>& entries,
                                        const std::vector<std::pair<std::string, std::string>>& pages);

// Deletes the pages, and each folder that held them once it is empty: a job
// that is done needs them no more. Only pages below `keptFolder` are the
// program's own to delete; a job record that names others (a folder from
// elsewhere) deletes nothing of them.
void RemoveKeptPages(platform::FileSystem& files, const std::string& keptFolder,
                     const std::vector<std::string>& pages);

}  // namespace taotu::job
