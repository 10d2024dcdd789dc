#include "record/journal.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <set>

#include "platform/codepage.h"
#include "record/read_bounds.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/paths.h"

namespace taotu::record {

using namespace text;

namespace {

const std::string kOptionsFile = ".taotu-job";
constexpr std::string_view kAllOptionsHeader = "taotu job 1";

// Journal records: "F <entry> <length>\n<path>\n" a file the entry made,
// "R <entry> <length>\n<row>\n" a composite row, "I <length>\n<row>\n" an
// inherited row, "B <entry> <length>\n<facts>\n" what the report shows of a
// finished entry, "D <entry> <failures>\n" the entry finished, "T 0 <year>
// <month> <day> <hour> <minute> <second>\n" the job started or went on (the
// 0 stands where the other records have their entry: an earlier version of
// the program reads no entry 0, and passes the record over).
std::string Counted(std::string_view head, std::string_view bytes) {
  return std::string(head) + " " + Decimal(static_cast<long long>(bytes.size())) + "\n" + std::string(bytes) +
         "\n";
}

std::string FileRecord(int entry, std::string_view path) { return Counted("F " + Decimal(entry), path); }
std::string RowRecord(int entry, std::string_view row) { return Counted("R " + Decimal(entry), row); }
std::string InheritedRecord(std::string_view row) { return Counted("I", row); }
std::string FactsRecord(int entry, std::string_view facts) { return Counted("B " + Decimal(entry), facts); }
std::string FinishedRecord(int entry, int failures) {
  return "D " + Decimal(entry) + " " + Decimal(failures) + "\n";
}
std::string StartRecords(const std::vector<platform::LocalDateTime>& starts) {
  std::string records;
  for (const platform::LocalDateTime& t : starts) {
    records += "T 0";
    for (const int n : {t.year, t.month, t.day, t.hour, t.minute, t.second}) records += " " + Decimal(n);
    records += "\n";
  }
  return records;
}

// Reads the journal record by record; a record cut short ends it.
class JournalReader {
 public:
  explicit JournalReader(std::string_view bytes) : rest_(bytes) {}

  bool Next(char& kind, std::vector<long long>& numbers, std::string_view& bytes) {
    const std::size_t end = rest_.find('\n');
    if (end == std::string_view::npos || end < 1) return false;
    std::string_view head = rest_.substr(0, end);
    kind = head[0];
    numbers.clear();
    for (std::size_t at = 1; at < head.size();) {
      if (head[at] != ' ') return false;
      long long n = 0;
      const auto [stop, error] = std::from_chars(head.data() + at + 1, head.data() + head.size(), n);
      if (error != std::errc() || n < 0) return false;
      numbers.push_back(n);
      at = static_cast<std::size_t>(stop - head.data());
    }
    std::string_view after = rest_.substr(end + 1);
    const bool counted = kind == 'F' || kind == 'R' || kind == 'I' || kind == 'B';
    if (counted) {
      if (numbers.empty()) return false;
      const auto length = static_cast<std::size_t>(numbers.back());
      if (after.size() < length + 1 || after[length] != '\n') return false;
      bytes = after.substr(0, length);
      after.remove_prefix(length + 1);
    }
    rest_ = after;
    return true;
  }

 private:
  std::string_view rest_;
};

// A relative path that stays below its folder: no "." or ".." piece between
// its separators, native ones included. Empty pieces are harmless: runs of
// separators count as one.
bool IsInside(std::string_view relative) {
  for (const std::string& piece : Split(ReplaceAll(relative, "/", "\\"), "\\")) {
    if (piece == "." || piece == "..") return false;
  }
  return !relative.empty();
}

// The sign-in's lines beside the options, named as the command line names them.
constexpr std::string_view kCookiesKey = "cookies ";
constexpr std::string_view kBrowserKey = "cookies-from-browser ";
constexpr std::string_view kUserAgentKey = "user-agent ";

bool IsSignInLine(std::string_view line) {
  return line.starts_with(kCookiesKey) || line.starts_with(kBrowserKey) || line.starts_with(kUserAgentKey);
}

// A line that names no option, or no state of one, is refused rather than
// taken as the option's start state: the job would go on as another job.
// The sign-in's lines are the record's too. `unknown` gets the first line
// that is neither.
std::optional<OptionStates> ReadOptions(std::string_view text, std::string& unknown) {
  const std::vector<std::string> lines = Split(text, "\r\n");
  if (lines.empty() || lines[0] != kAllOptionsHeader) {
    unknown = lines.empty() ? std::string() : lines[0];
    return std::nullopt;
  }
  OptionStates options;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (IsSignInLine(lines[i])) continue;
    bool known = false;
    for (Option option : kAllOptions) {
      const std::string name = FactsOf(option).controlName;
      if (lines[i] == name + " 1") options.At(option) = true;
      if (lines[i] == name + " 0") options.At(option) = false;
      known = known || lines[i] == name + " 1" || lines[i] == name + " 0";
    }
    if (!known) {
      unknown = lines[i];
      return std::nullopt;
    }
  }
  options.packageKindEnabled = options.IsOn(Option::ExportCsv);
  return options;
}

// A record file's bytes; nullopt with `problem` set when it is there but
// cannot be taken.
std::optional<std::string> ReadRecordFile(platform::FileSystem& files, const std::string& folder,
                                          const std::string& name, std::size_t bound, std::string& problem) {
  platform::FileRead read = files.ReadBounded(folder + name, bound);
  if (read.problem != platform::ReadProblem::None && read.problem != platform::ReadProblem::Missing)
    problem = name + "："_gbk + ReadProblemText(read.problem);
  return std::move(read.bytes);
}

SignInNote ReadSignIn(std::string_view text) {
  SignInNote note;
  for (const std::string& line : Split(text, "\r\n")) {
    if (line.starts_with(kCookiesKey)) note.cookies = line.substr(kCookiesKey.size());
    if (line.starts_with(kBrowserKey)) note.cookiesFromBrowser = line.substr(kBrowserKey.size());
    if (line.starts_with(kUserAgentKey)) note.userAgent = line.substr(kUserAgentKey.size());
  }
  return note;
}

std::string OptionsText(const OptionStates& options, const SignInNote& signIn) {
  std::string text = std::string(kAllOptionsHeader) + "\r\n";
  for (Option option : kAllOptions)
    text += std::string(FactsOf(option).controlName) + (options.IsOn(option) ? " 1" : " 0") + "\r\n";
  // A line end inside a value would make a line of its own.
  const auto line = [&text](std::string_view key, const std::string& value) {
    if (!value.empty() && value.find_first_of("\r\n") == std::string::npos)
      text += std::string(key) + value + "\r\n";
  };
  line(kCookiesKey, signIn.cookies);
  line(kBrowserKey, signIn.cookiesFromBrowser);
  line(kUserAgentKey, signIn.userAgent);
  return text;
}

}  // namespace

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
  std::string unknown;
  const std::optional<OptionStates> options = ReadOptions(*optionsText, unknown);
  if (!options) {
    why = kOptionsFile + "：无法识别的选项："_gbk + unknown;
    return refuse();
  }
  const std::string journal =
      ReadRecordFile(files, jobFolderPath, JobJournalFileName(), kJournalBound, why).value_or("");
  if (!why.empty()) return refuse();

  RecordedJob job;
  job.entries = Split(*list, "\r\n");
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
                      const JobHeading& heading, const SignInNote& signIn) {
  std::string list;
  for (const std::string& entry : entries) list += entry + "\r\n";
  std::string journal = StartRecords({heading.startedAt});
  for (const std::string& row : inheritedRows) journal += InheritedRecord(row);
  {
    std::lock_guard lock(mutex_);
    failures_.clear();
    starts_ = {heading.startedAt};
  }
  const bool written = files_.WriteFile(jobFolderPath + JobListFileName(), list) &&
                       files_.WriteFile(jobFolderPath + kOptionsFile, OptionsText(options, signIn)) &&
                       files_.WriteFile(jobFolderPath + JobJournalFileName(), journal);
  Open(jobFolderPath);
  report_.Begin(jobFolderPath, heading, entries);
  report_.Write();
  return written;
}

bool JobRecord::Continue(const std::string& jobFolderPath, const RecordedJob& job, int from,
                         const JobHeading& heading, const SignInNote& signIn) {
  JobHeading shown = heading;
  {
    std::lock_guard lock(mutex_);
    if (folder_ == jobFolderPath) {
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
  std::string journal = StartRecords({shown.startedAt}) + StartRecords(shown.resumedAt);
  for (const std::string& row : job.inheritedRows) journal += InheritedRecord(row);
  for (const auto& [entry, record] : job.progress) {
    if (entry >= from) {
      for (const std::string& file : record.newFiles) {
        // The journal is a file on disk: a name in it may climb no higher.
        if (!IsInside(file)) continue;
        files_.RemoveFile(jobFolderPath + file);
        folders.insert(FolderOf(jobFolderPath + file));
      }
      continue;
    }
    for (const std::string& row : record.rows) journal += RowRecord(entry, row);
    if (!record.finished) continue;
    journal += FactsRecord(entry, record.facts) + FinishedRecord(entry, record.failures);
    report_.Restore(entry, FactsFromText(record.facts), record.failures);
  }
  report_.Write();
  // What a killed process was writing there never got its name.
  for (const std::string& folder : folders) files_.RemoveLeftoverTemporaries(folder);
  // The sign-in of this run is the one a later run reads again.
  const bool noted = signIn == job.signIn ||
                     files_.WriteFile(jobFolderPath + kOptionsFile, OptionsText(job.options, signIn));
  const bool written = files_.WriteFile(jobFolderPath + JobJournalFileName(), journal) && noted;
  Open(jobFolderPath);
  return written;
}

void JobRecord::Open(const std::string& jobFolderPath) {
  auto journal = files_.OpenForAppend(jobFolderPath + JobJournalFileName());
  std::lock_guard lock(mutex_);
  journal_ = std::move(journal);
  folder_ = jobFolderPath;
  live_.clear();
}

void JobRecord::End(const std::string& finalMessage) {
  report_.End(finalMessage);
  std::lock_guard lock(mutex_);
  journal_.reset();
  folder_.clear();
  live_.clear();
}

void JobRecord::NewFile(int entry, const std::string& path) {
  std::string folder;
  {
    std::lock_guard lock(mutex_);
    folder = folder_;
  }
  if (folder.empty() || !path.starts_with(folder)) return;
  const std::string relative = path.substr(folder.size());
  Append(FileRecord(entry, relative));
  std::lock_guard lock(mutex_);
  live_[entry].files.push_back(relative);
}

void JobRecord::NothingMade(int entry, const std::string& path) {
  std::lock_guard lock(mutex_);
  if (folder_.empty() || !path.starts_with(folder_)) return;
  const auto live = live_.find(entry);
  if (live == live_.end()) return;
  std::vector<std::string>& files = live->second.files;
  const auto made = std::find(files.rbegin(), files.rend(), path.substr(folder_.size()));
  if (made != files.rend()) files.erase(std::next(made).base());
}

void JobRecord::Row(int entry, const std::string& convertedRow) { Append(RowRecord(entry, convertedRow)); }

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
  // A failed append may have left part of a record: nothing may follow it,
  // or a later record would be read as its rest.
  if (journal_ && !journal_->Append(record)) journal_.reset();
}

}  // namespace taotu::record
