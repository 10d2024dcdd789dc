#include "record/journal.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <set>

#include "platform/codepage.h"
#include "record/journal_format.h"
#include "record/read_bounds.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/paths.h"

namespace taotu::record {

using namespace text;

const std::string& JobListFileName() { return "淘图任务.txt"_gbk; }
const std::string& FailedListFileName() { return "下载失败列表.txt"_gbk; }

const std::string& JobJournalFileName() {
  static const std::string name = ".taotu-progress";
  return name;
}

int RecordedJob::FirstUnfinished() const {
  int entry = 1;
  for (auto it = progress.find(entry); it != progress.end() && it->second.finished;
       it = progress.find(entry)) {
    ++entry;
  }
  return entry;
}

std::optional<RecordedJob> ReadJobRecord(platform::FileSystem& files, const std::string& jobFolderPath,
                                         std::string* problem) {
  std::string why;
  const auto refuse = [&]() -> std::optional<RecordedJob> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  const std::optional<std::string> list =
      ReadRecordFile(files, jobFolderPath, JobListFileName(), kListFileBound, why);
  if (!why.empty()) return refuse();
  const std::optional<std::string> optionsText =
      ReadRecordFile(files, jobFolderPath, kOptionsFile, kJobOptionsBound, why);
  if (!why.empty() || !list || !optionsText) return refuse();
  // Both are written whole, each line ended: one that is not (empty, as a
  // power cut leaves a file whose bytes never reached the disk, or cut
  // short) lost entries or options, and would go on as another job.
  const auto cut = [&](const std::string& name) {
    why = name + "：记录不完整"_gbk;
    return refuse();
  };
  if (!list->ends_with("\r\n")) return cut(JobListFileName());
  if (!optionsText->ends_with("\r\n")) return cut(kOptionsFile);
  std::string unknown;
  const std::optional<OptionStates> options = ReadOptions(*optionsText, unknown);
  if (!options) {
    why = kOptionsFile + "：无法识别的选项："_gbk + unknown;
    return refuse();
  }
  if (!NamesEveryOption(*optionsText)) return cut(kOptionsFile);
  const std::string journal =
      ReadRecordFile(files, jobFolderPath, JobJournalFileName(), kJournalBound, why).value_or("");
  if (!why.empty()) return refuse();

  RecordedJob job;
  job.entries = Split(*list, "\r\n");
  const std::optional<std::string> pages =
      ReadRecordFile(files, jobFolderPath, kPagesFile, kListFileBound, why);
  if (!why.empty()) return refuse();
  // Written whole before the list: a cut one names no page, and its entries
  // fetch their addresses.
  if (pages && pages->ends_with("\r\n")) job.pages = ReadPages(*pages, job.entries.size());
  job.options = *options;
  job.signIn = ReadSignIn(*optionsText);
  JournalReader reader(journal);
  char kind = 0;
  std::vector<long long> numbers;
  std::string_view bytes;
  const auto count = static_cast<long long>(job.entries.size());
  // Entries before the first unfinished one keep no file list: nothing will
  // take their files away, and a long job holds many.
  int firstUnfinished = 1;
  while (reader.Next(kind, numbers, bytes)) {
    if (kind == 'I') {
      job.inheritedRows.emplace_back(bytes);
      continue;
    }
    if (kind == 'T' && numbers.size() == 7 && numbers[0] == 0) {
      const auto n = [&numbers](std::size_t i) { return static_cast<int>(std::min(numbers[i], 9999LL)); };
      job.starts.push_back({n(1), n(2), n(3), n(4), n(5), n(6)});
      continue;
    }
    if (numbers.empty() || numbers[0] < 1 || numbers[0] > count) continue;
    const int entry = static_cast<int>(numbers[0]);
    EntryRecord& record = job.progress[entry];
    if (kind == 'F' && entry >= firstUnfinished) record.newFiles.emplace_back(bytes);
    if (kind == 'R') record.rows.emplace_back(bytes);
    if (kind == 'B') record.facts = bytes;
    if (kind == 'O') record.itemFolder = bytes;
    if (kind == 'D' && numbers.size() == 2) {
      record.finished = true;
      record.failures = static_cast<int>(numbers[1]);
      for (auto it = job.progress.find(firstUnfinished); it != job.progress.end() && it->second.finished;
           it = job.progress.find(++firstUnfinished)) {
        it->second.newFiles.clear();
      }
    }
  }
  return job;
}

bool JobRecord::Begin(const std::string& jobFolderPath, const std::vector<std::string>& entries,
                      const OptionStates& options, const std::vector<std::string>& inheritedRows,
                      const JobHeading& heading, const SignInNote& signIn,
                      const std::vector<std::string>& pages) {
  std::string list;
  for (const std::string& entry : entries) list += entry + "\r\n";
  std::string journal = StartRecords({heading.startedAt});
  for (const std::string& row : inheritedRows) journal += InheritedRecord(row);
  {
    std::lock_guard lock(mutex_);
    failures_.clear();
    walled_.clear();
    starts_ = {heading.startedAt};
  }
  const bool keptPages =
      std::all_of(pages.begin(), pages.end(), [](const std::string& p) { return p.empty(); }) ||
      files_.WriteFileDurably(jobFolderPath + kPagesFile, PagesText(pages));
  const bool written = keptPages && files_.WriteFileDurably(jobFolderPath + JobListFileName(), list) &&
                       files_.WriteFileDurably(jobFolderPath + kOptionsFile, OptionsText(options, signIn)) &&
                       files_.WriteFileDurably(jobFolderPath + JobJournalFileName(), journal);
  Open(jobFolderPath);
  report_.Begin(jobFolderPath, heading, entries);
  report_.Write();
  return written;
}

bool JobRecord::Resume(const std::string& jobFolderPath, const RecordedJob& job, int from,
                       const JobHeading& heading, const SignInNote& signIn) {
  JobHeading shown = heading;
  bool takenUp = false;  // again, rather than after a stop of this run
  {
    std::lock_guard lock(mutex_);
    takenUp = folder_ != jobFolderPath;
    if (!takenUp) {
      failures_.erase(failures_.lower_bound(from), failures_.end());
    } else {
      failures_.clear();
      for (const auto& [entry, record] : job.progress) {
        if (entry < from && record.finished && record.failures > 0) failures_[entry] = record.failures;
      }
      starts_ = job.starts;
      starts_.push_back(heading.startedAt);
    }
    if (starts_.empty()) starts_.push_back(heading.startedAt);
    shown.startedAt = starts_.front();
    shown.resumedAt.assign(starts_.begin() + 1, starts_.end());
  }
  report_.Begin(jobFolderPath, shown, job.entries);
  // The job folder itself: a killed process may have been writing the
  // report or the composite package.
  std::set<std::string> folders{jobFolderPath};
  std::set<int> walled;
  std::string journal = StartRecords({shown.startedAt}) + StartRecords(shown.resumedAt);
  for (const std::string& row : job.inheritedRows) journal += InheritedRecord(row);
  std::vector<std::string> itemFolders;
  for (const auto& [entry, record] : job.progress) {
    if (entry >= from) {
      for (const std::string& file : record.newFiles) {
        // The journal is a file on disk: a name in it may climb no higher.
        if (!IsInside(file)) continue;
        files_.RemoveFile(jobFolderPath + file);
        folders.insert(FolderOf(jobFolderPath + file));
      }
      if (!record.itemFolder.empty() && IsInside(record.itemFolder) && !Contains(record.itemFolder, "\\") &&
          !Contains(record.itemFolder, "/")) {
        journal += FolderRecord(entry, record.itemFolder);
        itemFolders.push_back(jobFolderPath + record.itemFolder + "\\");
      }
      continue;
    }
    for (const std::string& row : record.rows) journal += RowRecord(entry, row);
    if (!record.finished) continue;
    journal += FactsRecord(entry, record.facts) + FinishedRecord(entry, record.failures);
    const EntryFacts facts = FactsFromText(record.facts);
    if (facts.wall) walled.insert(entry);
    report_.Restore(entry, facts, record.failures);
  }
  if (takenUp) {
    std::lock_guard lock(mutex_);
    walled_ = std::move(walled);
  }
  // What a killed process was writing there never got its name.
  for (const std::string& folder : folders) files_.RemoveLeftoverTemporaries(folder);
  // An item folder left empty, its own folders first (deepest first): the
  // entry makes again what it needs, and a job that goes on no further
  // keeps no empty folder.
  for (const std::string& item : itemFolders) {
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
      if (folder->size() > item.size() && folder->starts_with(item)) files_.RemoveEmptyFolder(*folder);
    }
    files_.RemoveEmptyFolder(item);
  }
  // Gone on the disk before the journal that no longer names them is there.
  bool removed = true;
  for (const std::string& folder : folders) removed = files_.SyncFolder(folder) && removed;
  // The sign-in of this run is the one a later run reads again.
  const bool noted = signIn == job.signIn ||
                     files_.WriteFileDurably(jobFolderPath + kOptionsFile, OptionsText(job.options, signIn));
  const bool written =
      removed && files_.WriteFileDurably(jobFolderPath + JobJournalFileName(), journal) && noted;
  Open(jobFolderPath);
  report_.Write();
  return written;
}

void JobRecord::Open(const std::string& jobFolderPath) {
  journal_.Open(files_.OpenForAppend(jobFolderPath + JobJournalFileName()));
  std::lock_guard lock(mutex_);
  folder_ = jobFolderPath;
  live_.clear();
}

void JobRecord::End(const std::string& finalMessage) {
  report_.End(finalMessage);
  journal_.Open(nullptr);
  std::lock_guard lock(mutex_);
  folder_.clear();
  live_.clear();
}

std::uint64_t JobRecord::NewFile(int entry, const std::string& path) {
  std::lock_guard lock(mutex_);
  if (folder_.empty() || !path.starts_with(folder_)) return 0;
  const std::string_view relative = std::string_view(path).substr(folder_.size());
  live_[entry].files.emplace_back(relative);
  return journal_.Append(FileRecord(entry, relative));
}

void JobRecord::WhenRecorded(std::uint64_t mark, std::function<void()> then) {
  journal_.WhenOnDisk(mark, std::move(then));
}

void JobRecord::NothingMade(int entry, const std::string& path) {
  std::lock_guard lock(mutex_);
  if (folder_.empty() || !path.starts_with(folder_)) return;
  const auto live = live_.find(entry);
  if (live == live_.end()) return;
  std::vector<std::string>& files = live->second.files;
  const auto made = std::find(files.rbegin(), files.rend(), std::string_view(path).substr(folder_.size()));
  if (made != files.rend()) files.erase(std::next(made).base());
}

void JobRecord::Row(int entry, const std::string& convertedRow) { Append(RowRecord(entry, convertedRow)); }

std::uint64_t JobRecord::ItemFolder(int entry, const std::string& folderName) {
  std::lock_guard lock(mutex_);
  if (folder_.empty()) return 0;
  return journal_.Append(FolderRecord(entry, folderName));
}

void JobRecord::Item(int entry, const std::string& title, const std::string& itemId,
                     const std::string& folderName) {
  std::lock_guard lock(mutex_);
  EntryFacts& facts = live_[entry].facts;
  facts.title = platform::GbkToUtf8(title);
  facts.itemId = platform::GbkToUtf8(itemId);
  facts.folder = platform::GbkToUtf8(folderName);
}

void JobRecord::RowFacts(int entry, const std::string& title, const std::string& price, int pictures) {
  std::lock_guard lock(mutex_);
  EntryFacts& facts = live_[entry].facts;
  facts.hasRow = true;
  facts.rowTitle = platform::GbkToUtf8(title);
  facts.rowPrice = platform::GbkToUtf8(price);
  facts.rowPictures = pictures;
}

void JobRecord::Failure(int entry, const std::string& failure) {
  std::lock_guard lock(mutex_);
  live_[entry].facts.failures.push_back(platform::GbkToUtf8(failure));
  ++failures_[entry];
}

void JobRecord::Wall(int entry) {
  std::lock_guard lock(mutex_);
  live_[entry].facts.wall = true;
  walled_.insert(entry);
}

int JobRecord::WalledCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(walled_.size());
}

int JobRecord::FailuresOf(int entry) const {
  std::lock_guard lock(mutex_);
  const auto found = failures_.find(entry);
  return found == failures_.end() ? 0 : found->second;
}

int JobRecord::FailedCount() const {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (const auto& [entry, failures] : failures_) count += failures;
  return count;
}

std::vector<int> JobRecord::FailedEntries() const {
  std::lock_guard lock(mutex_);
  std::vector<int> entries;
  for (const auto& [entry, failures] : failures_) {
    if (entry >= 1 && failures > 0) entries.push_back(entry);
  }
  return entries;
}

void JobRecord::Finished(int entry) {
  LiveEntry live;
  std::string folder;
  int failures = 0;
  {
    std::lock_guard lock(mutex_);
    if (const auto count = failures_.find(entry); count != failures_.end()) failures = count->second;
    if (const auto found = live_.find(entry); found != live_.end()) {
      live = std::move(found->second);
      live_.erase(found);
    }
    folder = folder_;
  }
  // What a save that failed named is not there.
  EntryFacts& facts = live.facts;
  std::set<std::string> seen;
  for (const std::string& file : live.files) {
    if (seen.insert(file).second && files_.IsFile(folder + file))
      facts.AddFile(ReplaceAll(platform::GbkToUtf8(file), "\\", "/"));
  }
  // Transfers end in any order: sorted, the failures read the same in every
  // run of the job.
  std::sort(facts.failures.begin(), facts.failures.end());
  Append(FactsRecord(entry, FactsText(facts)) + FinishedRecord(entry, failures));
  report_.Finished(entry, facts, failures);
}

void JobRecord::Append(const std::string& record) {
  std::lock_guard lock(mutex_);
  journal_.Append(record);
}

}  // namespace taotu::record
