#pragma once
// The state of the one job that runs at a time. The dispatcher and the
// worker of the moment hand it to each other ("entry done", then the
// dispatcher's tick), so it needs no lock; later work never sees it.
#include <map>
#include <string>
#include <vector>

#include "platform/thread_check.h"

namespace taotu::job {

struct JobState {
  std::vector<std::string> JobList;  // the entries, in list order (JobList[0] is entry 1)
  // Entry k's page as the browser sent it, kept on this disk (PageFiles[k - 1],
  // a GBK path): read in place of a fetch of the entry's address.
  std::vector<std::string> PageFiles;
  // The item folder each entry that runs again began in, by entry
  // ("2026121410305_岚川淘图"): it works there again.
  std::map<int, std::string> BegunFolders;
  int Count = 0;             // entries in JobList, fixed at job start
  int Index = 0;             // 1-based number of the entry to dispatch next
  std::string ProgressText;  // "2/5"; kept from one job to the next
  std::string JobFolder;     // "20141110953共淘图5个地址"; empty outside a job
  bool Running = false;      // from a successful start to the job's end
  // Item entries in a row whose page was a login page or a robot check, and
  // the first of them (0 when none): the sites no longer answer the sign-in.
  int WallsInARow = 0;
  int FirstWallInARow = 0;

  // The thread that holds the state: the front end's in a tick, the
  // worker's from its start to its "entry done".
  platform::ThreadRole holder{"the job state's holder (job/threads.h)"};

  const std::string& Entry(int index) const { return JobList[static_cast<std::size_t>(index - 1)]; }
  // "" for an entry without a kept page.
  const std::string& PageFile(int index) const {
    static const std::string none;
    const auto at = static_cast<std::size_t>(index - 1);
    return index >= 1 && at < PageFiles.size() ? PageFiles[at] : none;
  }
};

}  // namespace taotu::job
