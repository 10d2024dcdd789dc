#include "record/journal_format.h"

#include <algorithm>
#include <charconv>

#include "record/read_bounds.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/joined.h"

namespace taotu::record {

using namespace text;

const std::string kOptionsFile = ".taotu-job";
const std::string kPagesFile = ".taotu-pages";

namespace {

constexpr std::string_view kAllOptionsHeader = "taotu job 1";

}  // namespace

// Journal records: "F <entry> <length>\n<path>\n" a file the entry made,
// "R <entry> <length>\n<row>\n" a composite row, "I <length>\n<row>\n" an
// inherited row, "B <entry> <length>\n<facts>\n" what the report shows of a
// finished entry, "O <entry> <length>\n<name>\n" the item folder it made
// (its name in the job folder), "D <entry> <failures>\n" the entry finished, "T 0 <year>
// <month> <day> <hour> <minute> <second>\n" the job started or went on (the
// 0 stands where the other records have their entry: an earlier version of
// the program reads no entry 0, and passes the record over).
std::string Counted(std::string_view head, std::string_view bytes) {
  return Joined({head, " ", Decimal(static_cast<long long>(bytes.size())), "\n", bytes, "\n"});
}

std::string FileRecord(int entry, std::string_view path) { return Counted("F " + Decimal(entry), path); }
std::string RowRecord(int entry, std::string_view row) { return Counted("R " + Decimal(entry), row); }
std::string InheritedRecord(std::string_view row) { return Counted("I", row); }
std::string FactsRecord(int entry, std::string_view facts) { return Counted("B " + Decimal(entry), facts); }
std::string FolderRecord(int entry, std::string_view itemFolder) {
  return Counted("O " + Decimal(entry), itemFolder);
}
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

// A relative path that stays below its folder: no "." or ".." piece between
// its separators, native ones included. Empty pieces are harmless: runs of
// separators count as one.
bool IsInside(std::string_view relative) {
  for (const std::string& piece : Split(ReplaceAll(relative, "/", "\\"), "\\")) {
    if (piece == "." || piece == "..") return false;
  }
  return !relative.empty();
}

std::string PagesText(const std::vector<std::string>& pages) {
  std::string text;
  for (std::size_t k = 0; k < pages.size(); ++k) {
    // A line end inside a path would make a line of its own.
    if (pages[k].empty() || pages[k].find_first_of("\r\n") != std::string::npos) continue;
    text += Decimal(static_cast<long long>(k + 1)) + " " + pages[k] + "\r\n";
  }
  return text;
}

std::vector<std::string> ReadPages(std::string_view text, std::size_t entries) {
  std::vector<std::string> pages;
  for (const std::string& line : Split(text, "\r\n")) {
    std::size_t entry = 0;
    const auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), entry);
    if (error != std::errc() || entry < 1 || entry > entries || stop == line.data() + line.size() ||
        *stop != ' ')
      continue;
    if (pages.size() < entry) pages.resize(entry);
    pages[entry - 1] = std::string(stop + 1, line.data() + line.size());
  }
  return pages;
}

// The sign-in's lines beside the options, named as the command line names them.
namespace {

constexpr std::string_view kCookiesKey = "cookies ";
constexpr std::string_view kBrowserKey = "cookies-from-browser ";
constexpr std::string_view kUserAgentKey = "user-agent ";

bool IsSignInLine(std::string_view line) {
  return line.starts_with(kCookiesKey) || line.starts_with(kBrowserKey) || line.starts_with(kUserAgentKey);
}

}  // namespace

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

bool NamesEveryOption(std::string_view text) {
  const std::vector<std::string> lines = Split(text, "\r\n");
  for (Option option : kAllOptions) {
    const std::string name = FactsOf(option).controlName;
    const auto named = [&name](const std::string& line) {
      return line == name + " 1" || line == name + " 0";
    };
    if (std::none_of(lines.begin(), lines.end(), named)) return false;
  }
  return true;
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

}  // namespace taotu::record
