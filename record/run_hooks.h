#pragma once
// What the workers keep over the jobs of one run of the program (the
// composite package's rows), told of each job's turns on the dispatcher's
// thread; the record keeps the same rows per entry.
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "record/journal.h"
#include "transfer/entry.h"

namespace taotu::record {

class RunHooks {
 public:
  virtual ~RunHooks() = default;
  // A new job starts: what its record keeps from earlier jobs of the run,
  // newest first.
  virtual std::vector<std::string> NewJob() = 0;
  // A job resumes from entry `from` (taken up again, or after a stop), once
  // its record took away what the later entries made: the state as entry
  // from - 1 left it, its files in `jobFolderPath` written again.
  virtual void Resume(const std::string& jobFolderPath, const RecordedJob& job, int from,
                      const transfer::Entry& entry, platform::FileSystem& files) = 0;
  // The job's end: what waits is written, for `entry`.
  virtual void End(const transfer::Entry& entry, platform::FileSystem& files) = 0;
};

}  // namespace taotu::record
