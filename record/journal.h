#pragma once
// What a job folder keeps of its job, so that a job stopped or killed at any
// moment goes on where it stopped:
//   淘图任务.txt     the entries, GBK, one a line ended by CR LF: a list file
//                    that runs the same entries again as a new job;
//   .taotu-job       the options the job started with, and where its cookies
//                    come from (never a cookie);
//   .taotu-pages     for entries of pages the browser sent, where each
//                    page is kept while the job may need it (淘图任务.txt
//                    names the item's address, which a user can hand to a
//                    new job);
//   .taotu-progress  a journal, one record an append: when the job started
//                    and went on, the files each entry made, its composite
//                    rows, what the report shows of it, its failures and its
//                    end. A record cut short
//                    by a kill or a power cut is ignored, so the journal
//                    always tells which entries finished.
//   淘图报告.html     the report (JobReport), written as entries finish;
//   .taotu-lock      empty, locked by the process that runs the job, so that
//                    no second one runs it at the same time.
// An entry finished when its worker handed back and all its transfers ended,
// none of them cut by a stop. A job goes on from its first unfinished entry;
// what the entries from there on made is taken away first, so each of them
// runs again on the folder as the finished ones left it.
// A power cut keeps only what reached the disk, so what the record says is
// on the disk before it counts: the list and the options before the job
// fetches anything, a downloaded file's record before the file's name (a
// name the journal does not give back to its entry would stay, and its
// entry would skip it when it runs again), an entry's files before its end
// is recorded (FinishedEntries), the journal written again on going on
// before it is added to, and everything before the job says it ended.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "record/entry_facts.h"
#include "record/journal_file.h"
#include "record/option_interlocks.h"
#include "record/report.h"
#include "record/sign_in_note.h"
#include "transfer/transfer_record.h"

namespace taotu::record {

// The list file of a job folder, and its journal.
const std::string& JobListFileName();
// "下载失败列表.txt": the entries that had a failure, written at the job's end.
const std::string& FailedListFileName();
const std::string& JobJournalFileName();

// One entry's part of the journal.
struct EntryRecord {
  // Files it made that were not there before, GBK, relative to the job
  // folder ("520001_岚川淘图\\主图及属性图\\1.jpg"), so that a folder moved
  // elsewhere goes on as well.
  std::vector<std::string> newFiles;
  std::vector<std::string> rows;  // its composite rows as converted, in the order written
  bool finished = false;
  int failures = 0;   // failed transfers, once finished
  std::string facts;  // FactsText of what the report shows of it, once finished
  // The item folder it made, by its name in the job folder
  // ("2026121410305_岚川淘图"): an entry that runs again works there.
  std::string itemFolder = {};
};

// A job as its folder records it.
struct RecordedJob {
  std::vector<std::string> entries;  // entry k is entries[k - 1]
  // Entry k's page as the browser sent it, kept on this disk: pages[k - 1],
  // a GBK path; none where it is "" or past the end.
  std::vector<std::string> pages;
  OptionStates options;
  SignInNote signIn;
  // Composite rows the job started with (from earlier jobs of the same run
  // of the program), newest first.
  std::vector<std::string> inheritedRows;
  std::map<int, EntryRecord> progress;  // by entry number
  // The job's first start, then each time it went on; none in a folder an
  // earlier version of the program recorded.
  std::vector<platform::LocalDateTime> starts;

  // The first entry that did not finish; one past the last when all did.
  int FirstUnfinished() const;
};

// Reads the job of a folder (the GBK path of the job folder, ending with a
// backslash); nullopt when the folder holds no job, or a record that cannot
// be taken: then `problem` (when given) names the file and what is wrong
// with it, GBK ("淘图任务.txt：不是普通文件"); it stays empty when the
// folder holds no record at all.
std::optional<RecordedJob> ReadJobRecord(platform::FileSystem& files, const std::string& jobFolderPath,
                                         std::string* problem = nullptr);

// Writes the record of the job that runs. Thread-safe: workers and the
// transfer loop add to the journal while the dispatcher does.
class JobRecord final : public transfer::TransferRecord {
 public:
  explicit JobRecord(platform::FileSystem& files) : files_(files), report_(files) {}

  // A new job in `jobFolderPath`: its list file, options and a journal that
  // holds the inherited rows. False when a file could not be written.
  // `pages` as RecordedJob::pages.
  bool Begin(const std::string& jobFolderPath, const std::vector<std::string>& entries,
             const OptionStates& options, const std::vector<std::string>& inheritedRows,
             const JobHeading& heading, const SignInNote& signIn = {},
             const std::vector<std::string>& pages = {});
  // Goes on with `job`, recorded in `jobFolderPath`: the files that its
  // entries from `from` on made are deleted, with the temporary files beside
  // them, and the journal keeps only the entries before `from`. The same
  // after a stop, with the job read back from the folder. The record then
  // names `signIn` as the job's sign-in. The item folders of the entries from
  // `from` on go when nothing is left in them, and stay recorded: each runs
  // again in the folder it began. A job taken up again starts its
  // failures with those of its finished entries and notes `heading`'s
  // start as a time it went on; after a stop of this run (the record still
  // open on the folder) the failures of the entries from `from` on are
  // forgotten.
  bool Resume(const std::string& jobFolderPath, const RecordedJob& job, int from, const JobHeading& heading,
              const SignInNote& signIn = {});
  // Ends the recording with the job's final message (GBK); the files stay
  // for a later look.
  void End(const std::string& finalMessage);

  // A file made below the job folder; one elsewhere (the save location
  // changed during the job) is not the job's to take away.
  std::uint64_t NewFile(int entry, const std::string& path) override;
  // From any thread: `then` runs once the journal is on the disk as far as
  // `mark`, on the journal's sync thread when it must wait for a sync.
  void WhenRecorded(std::uint64_t mark, std::function<void()> then) override;
  void NothingMade(int entry, const std::string& path) override;
  void Row(int entry, const std::string& convertedRow);
  // The item folder the entry works in, named in the job folder, before it
  // is made; `then` as for WhenRecorded.
  std::uint64_t ItemFolder(int entry, const std::string& folderName);
  // What the report tells of an entry, GBK: an item's title, id and folder
  // name; its CSV row's title, price and picture count; a failure's address
  // and reason.
  void Item(int entry, const std::string& title, const std::string& itemId, const std::string& folderName);
  void RowFacts(int entry, const std::string& title, const std::string& price, int pictures);
  // A failed transfer, counted for its entry.
  void Failure(int entry, const std::string& failure) override;
  // A login page or a robot check came in the place of the entry's item.
  void Wall(int entry);
  // From the dispatcher's thread: the entry's facts and failures go to the
  // journal and the report, then its end.
  void Finished(int entry);

  // From any thread: the failures told since the job began or went on (see
  // Continue), with those of its finished entries; they stay after End.
  int FailuresOf(int entry) const;
  int FailedCount() const;
  std::vector<int> FailedEntries() const;  // 1-based, in job order
  // Entries whose item met a wall, as FailedCount counts; those of a run
  // that a stop cut stay counted, so that the job's end tells of them.
  int WalledCount() const;
  // True when the journal could not be written or synced since the job
  // began or went on: the records after that are not on the disk.
  bool JournalLost() const { return journal_.Lost(); }

 private:
  // An entry that has not finished: the facts so far, the files it made.
  struct LiveEntry {
    EntryFacts facts;
    std::vector<std::string> files;  // relative GBK paths
  };

  void Append(const std::string& record);

  // Opens the journal of `jobFolderPath` to add to it.
  void Open(const std::string& jobFolderPath);

  platform::FileSystem& files_;
  mutable std::mutex mutex_;
  std::string folder_;  // the job folder's path, ending with a backslash
  std::map<int, LiveEntry> live_;
  std::map<int, int> failures_;                  // entry -> failed transfers
  std::set<int> walled_;                         // entries whose item met a wall
  std::vector<platform::LocalDateTime> starts_;  // as RecordedJob::starts
  JobReport report_;                             // the dispatcher's thread alone
  // Appended under mutex_, so that its records keep the order of the calls;
  // last, so that what waits for it runs while the rest is there.
  JournalFile journal_;
};

}  // namespace taotu::record
