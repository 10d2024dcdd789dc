#pragma once
// The entries of a job as they finish. An entry finished when its worker
// handed back and its transfers and later work ended, none cut by a stop;
// it is recorded so once its files are on the disk: the entries settled
// since the last round wait until a second has passed (or the job ends),
// then one sync of the file system, on a thread of its own beside the
// dispatcher, covers them all before their records are written. At the
// job's end, the list of the entries that had a failure.
// Called from the dispatcher's thread alone.
#include <chrono>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "record/journal.h"

namespace taotu::record {

class FinishedEntries {
 public:
  // `settled(entry)`: no transfer or later work of the entry runs or waits;
  // `cut(entry)`: a stop cut one of them.
  FinishedEntries(platform::FileSystem& files, JobRecord& record, std::function<bool(int)> settled,
                  std::function<bool(int)> cut)
      : files_(files), record_(record), settled_(std::move(settled)), cut_(std::move(cut)) {}

  // A run of the job begins at entry `from`.
  void Begin(int from);
  // One round of the dispatcher in `jobFolderPath`: the entries before
  // `next` have handed back. `stuck`: the disk filled up or the folder went
  // away, so a write of any entry may have failed: none is taken as
  // finished from then on, and all of them run again. `closing`: the job
  // ends, and what waits is synced and recorded now.
  void Round(const std::string& jobFolderPath, int next, bool closing, bool stuck);

  // Writes at `path` the entries that had a failure (`entries[k - 1]` is
  // entry k), one a line, as a list file takes them: dropped on the list or
  // given to --list, they are fetched again. Nothing when none failed;
  // false when the file could not be written.
  bool WriteFailedList(const std::string& path, const std::vector<std::string>& entries);

 private:
  platform::FileSystem& files_;
  JobRecord& record_;
  std::function<bool(int)> settled_, cut_;
  int nextUnexamined_ = 1;     // entries before it have handed back
  std::set<int> waiting_;      // handed back, their transfers still running
  std::vector<int> unsynced_;  // settled, to be recorded once their files are on the disk
  std::vector<int> syncing_;   // settled, their files being synced by `sync_`
  std::future<bool> sync_;     // the sync under way, if any
  std::chrono::steady_clock::time_point lastSync_{};
};

}  // namespace taotu::record
