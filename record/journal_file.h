#pragma once
// The journal file of a running job (.taotu-progress): records appended
// one write each and counted, and the syncs that put them on the disk for
// those who wait for them. One sync covers every record appended before it
// began, so many waits share it: a job that names thousands of files a
// second syncs its journal a few hundred times.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace taotu::record {

class JournalFile {
 public:
  JournalFile();
  // Runs what waits, then ends the sync thread.
  ~JournalFile();
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;

  // Appends go to `appender` from now on (nullptr: nowhere), once what
  // waits for the journal before ran.
  void Open(std::unique_ptr<platform::FileAppender> appender);
  // Appends `record` in one write; gives the number of records appended
  // since Open, this one counted. After a failed append or sync nothing
  // more is appended: a record cut short must end the journal.
  std::uint64_t Append(std::string_view record);
  // Runs `then` once the first `mark` records are on the disk: at once when
  // they are (or the journal is closed or lost: nothing will put them there),
  // else on the sync thread after its next sync.
  void WhenOnDisk(std::uint64_t mark, std::function<void()> then);
  // True when an append or a sync failed since Open.
  bool Lost() const;

 private:
  // The sync thread: a sync whenever someone waits, then what waited.
  void SyncAsAsked();

  mutable std::mutex mutex_;
  std::condition_variable asked_;  // someone waits, or the file closes
  std::condition_variable idle_;   // nothing waits, nothing runs
  std::shared_ptr<platform::FileAppender> appender_;
  std::uint64_t appended_ = 0;  // records appended since Open
  std::uint64_t onDisk_ = 0;    // of those, the ones a sync put on the disk
  bool lost_ = false;
  bool busy_ = false;  // the sync thread syncs, or runs what waited
  bool closing_ = false;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> waiting_;
  std::thread thread_;  // last: it starts once the rest is set up
};

}  // namespace taotu::record
