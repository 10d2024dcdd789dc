#pragma once
// The texts of a job folder's record files: the journal's records (see
// JobRecord) and the options file with its sign-in lines. Shared by the
// writer and the reader of the record.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "record/option_interlocks.h"
#include "record/sign_in_note.h"

namespace taotu::record {

extern const std::string kOptionsFile;  // ".taotu-job"
extern const std::string kPagesFile;    // ".taotu-pages"

// One journal record each: a file an entry made, a composite row, an
// inherited row, the facts of a finished entry, the item folder it made,
// its end, the job's starts.
std::string FileRecord(int entry, std::string_view path);
std::string RowRecord(int entry, std::string_view row);
std::string InheritedRecord(std::string_view row);
std::string FactsRecord(int entry, std::string_view facts);
std::string FolderRecord(int entry, std::string_view itemFolder);
std::string FinishedRecord(int entry, int failures);
std::string StartRecords(const std::vector<platform::LocalDateTime>& starts);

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
    const bool counted = kind == 'F' || kind == 'R' || kind == 'I' || kind == 'B' || kind == 'O';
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

// A relative path that stays below its folder: no "." or ".." piece.
bool IsInside(std::string_view relative);

// The pages file's text: "<entry> <path>" a line, for the entries that have
// a kept page; and the pages read back, by entry (pages[k - 1]). A line
// that is not of that form is passed over: its entry fetches its address.
std::string PagesText(const std::vector<std::string>& pages);
std::vector<std::string> ReadPages(std::string_view text, std::size_t entries);

// The options file's text, and the options and sign-in read back from it.
// A line that names no option, or no state of one, is refused (nullopt),
// and `unknown` gets it.
std::string OptionsText(const OptionStates& options, const SignInNote& signIn);
std::optional<OptionStates> ReadOptions(std::string_view text, std::string& unknown);
// True when the options file names every option, as every one written does.
bool NamesEveryOption(std::string_view text);
SignInNote ReadSignIn(std::string_view text);

// A record file's bytes; nullopt with `problem` set when it is there but
// cannot be taken.
std::optional<std::string> ReadRecordFile(platform::FileSystem& files, const std::string& folder,
                                          const std::string& name, std::size_t bound, std::string& problem);

}  // namespace taotu::record
