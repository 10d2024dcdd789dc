#pragma once
// The entries of a job as they finish. An entry finished when its worker
// handed back and its transfers and later work ended, none cut by a stop;
// it is recorded so once its files are on the disk: the entries settled
// since the last round wait until a second has passed (or the job ends),
// then one sync of the file system, on a thread of its own beside the
// dispatcher, covers them all before their records are written. Those
// records reach the disk with the next sync, the job's last one at its end
// (JobControl). At the job's end, the list of the entries that had a
// failure.
// Called from the dispatcher's thread alone.
#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "record/journal.h"
#include "transfer/entry.h"

namespace taotu::record {

class FinishedEntries {
 public:
  FinishedEntries(platform::FileSystem& files, JobRecord& record, const platform::Clock& clock)
      : files_(files), record_(record), clock_(clock) {}

  // A run of the job begins.
  void Begin();
  // The entry was handed to its worker.
  void Started(const transfer::Entry& entry);
  // One round of the dispatcher in `jobFolderPath`: the entries before
  // `next` have handed back. `stuck`: the disk filled up or the folder went
  // away, so a write of any entry may have failed: none is taken as
  // finished from then on, and all of them run again. `closing`: the job
  // ends, and what waits is synced and recorded now, the round under way
  // included.
  void Round(const std::string& jobFolderPath, int next, bool closing, bool stuck);

  // Writes at `path` the entries that had a failure (`entries[k - 1]` is
  // entry k), one a line, as a list file takes them: dropped on the list or
  // given to --list, they are fetched again. Nothing when none failed;
  // false when the file could not be written.
  bool WriteFailedList(const std::string& path, const std::vector<std::string>& entries);

 private:
  platform::FileSystem& files_;
  JobRecord& record_;
  const platform::Clock& clock_;  // the rounds' cadence
  // Started, not yet settled; those before `next` of a round handed back.
  std::map<int, transfer::Entry> waiting_;
  std::vector<int> unsynced_;  // settled, to be recorded once their files are on the disk
  std::vector<int> syncing_;   // settled, their files being synced by `sync_`
  std::future<bool> sync_;     // the sync under way, if any
  std::chrono::steady_clock::time_point lastSync_{};
};

}  // namespace taotu::record
