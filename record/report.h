#pragma once
// The report of a job: "淘图报告.html" in the job folder, a summary and one
// block per entry in job order, written again each time an entry finishes
// so that it is worth a look during the job and after a stop. The entries
// come in parts of kReportPartSize: the first page holds the first part,
// "淘图报告_2.html" the second, and so on, so that every page opens at once
// and each write stays small; only the parts still changing are kept in
// memory.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/thread_check.h"
#include "record/entry_facts.h"
#include "record/option_interlocks.h"

namespace taotu::record {

inline constexpr int kReportPartSize = 50;

// "淘图报告.html", GBK: the report's first page, in the job folder.
const std::string& JobReportFileName();

// What the summary says of the run of the job.
struct JobHeading {
  std::string jobFolder;  // its name, GBK
  OptionStates options;
  platform::LocalDateTime startedAt;                    // the job's first start
  std::vector<platform::LocalDateTime> resumedAt = {};  // each time it went on since, in order
  std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
};

// Called from one thread, the dispatcher's; the pages are written on a
// thread of the report's own, so that an entry's end never waits for the
// disk.
class JobReport {
 public:
  explicit JobReport(platform::FileSystem& files) : files_(files) {}
  ~JobReport();  // writes what is pending
  JobReport(const JobReport&) = delete;
  JobReport& operator=(const JobReport&) = delete;

  // A job starts, or goes on, in `jobFolderPath` (GBK, ending with a
  // backslash) with these entries (GBK); nothing is written yet.
  void Begin(const std::string& jobFolderPath, const JobHeading& heading,
             const std::vector<std::string>& entries);
  // An entry that finished before, given in job order after Begin.
  void Restore(int entry, const EntryFacts& facts, int failures);
  // Writes the pages as they stand, and takes away the parts an earlier run
  // wrote that now hold no finished entry.
  void Write();
  // An entry finished: its part and the first page are written again.
  void Finished(int entry, const EntryFacts& facts, int failures);
  // The job ended with `finalMessage` (GBK): the first page says so, and
  // every page is on disk when this returns.
  void End(const std::string& finalMessage);

 private:
  // Waits until the pages pending are written, and ends the writing thread.
  void Flush();
  void WriteAsTheyChange();
  void Take(int entry, const EntryFacts& facts, int failures);
  int PartOf(int entry) const { return (entry - 1) / kReportPartSize + 1; }
  int Parts() const;
  bool PartComplete(int part) const;
  void AppendPartBlocks(std::string& body, int part) const;
  std::string PartLink(int part) const;
  std::string PartsNav() const;
  std::string Summary() const;
  std::string PartPage(int part) const;
  std::string FirstPage() const;
  // Drops the blocks of a complete part once its page is written.
  void Settle(int part);

  platform::FileSystem& files_;
  std::mutex mutex_;  // guards all below but writer_
  std::condition_variable changed_;
  std::thread writer_;
  platform::ThreadRole caller_{"the dispatcher's thread, the report's caller (job/threads.h)"};
  bool stopping_ = false;
  std::set<int> dirtyParts_;  // parts beyond the first to write again
  bool firstPageDirty_ = false;
  std::string folder_;  // GBK, ending with a backslash; "" before Begin
  JobHeading heading_;
  std::vector<std::string> entries_;  // GBK
  std::string state_;                 // UTF-8
  int done_ = 0, filesMade_ = 0, failures_ = 0, failedEntries_ = 0, walledEntries_ = 0;
  std::set<int> firstFailed_;  // the first failed entries, linked from the summary
  std::vector<int> partDone_, partFailed_;
  std::map<int, std::string> blocks_;  // finished entries of the parts not yet complete
};

}  // namespace taotu::record
