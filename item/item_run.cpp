#include "item/item_run.h"

#include <algorithm>

#include "item/saved_page.h"
#include "platform/codepage.h"
#include "platform/file_names.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/joined.h"

namespace taotu::item {

using namespace text;

void ItemRun::WorkOutItemFolder(std::string_view saveFolder) {
  text::PutJobFolderPath(ItemFolder, saveFolder, context.job.JobFolder);
  ItemFolder += ItemFolderName;
  if (!EndsWithWhole(ItemFolder, "\\")) ItemFolder += '\\';
}

const std::optional<std::string>& ItemRun::PageAsItCame() {
  if (!pageAsItCame_) {
    std::optional<std::string> page = SavedPage ? SavedPage : TryFetchText(CurrentEntry());
    // Pages of later years come in UTF-8: read in GBK, the bytes kept (an
    // ASCII page is the same bytes either way).
    if (page && !platform::IsAscii(*page) && ReadsAsUtf8(*page)) {
      utf8Page_ = std::move(*page);
      page = platform::Utf8ToGbk(utf8Page_);
    }
    pageAsItCame_ = std::move(page);
  }
  return *pageAsItCame_;
}

std::string ItemRun::FetchText(const std::string& address) { return TryFetchText(address).value_or(""); }

std::optional<std::string> ItemRun::TryFetchText(const std::string& address) {
  std::optional<std::string> bytes = context.entry.AwaitFetch(address);
  if (bytes) bytes->resize(UpToZero(*bytes).size());
  return bytes;
}

transfer::Download ItemRun::DownloadNewFile(const std::string& address, const std::string& path) {
  AnnounceFile();
  return context.entry.StartDownload(address, path);
}

void ItemRun::Save(const std::string& path, const std::string& bytes) { context.entry.Save(path, bytes); }

void ItemRun::LogAddress(const std::string& address) {
  context.window.AppendDownloadLog(transfer::AddressLogLine(address));
}

std::string ItemRun::StepFolder(const std::string& subfolder) {
  std::string folder;
  PutStepFolder(folder, subfolder);
  return folder;
}

void ItemRun::PutStepFolder(std::string& folder, const std::string& subfolder) {
  folder.assign(ItemFolder);
  if (ItemFolderName.empty()) return;
  EnsureFolder(ItemFolder);
  folder += subfolder;
  EnsureFolder(folder);
}

std::optional<transfer::Download> ItemRun::TakePicture(const std::string& address, const std::string& folder,
                                                       const std::string& numberedName) {
  LogAddress(address);
  const std::string path =
      Joined({folder, IsOn(record::Option::FolderPerItem) ? numberedName : text::LastPieceName(address)});
  if (Exists(path)) return std::nullopt;
  return DownloadNewFile(address, path);
}

void ItemRun::AnnounceFile() {
  NewFileCount += 1;
  window.SetCounter(job::NewFilesText(NewFileCount));
}

// The matches of the regular expression http(.*?)" in turn, written out
// (it went through every page twice, a tenth of the work on a page): from
// each "http" the bytes up to the first quote, when no line feed comes
// before it; the next match is sought after that quote, or after the "h"
// of a "http" with none. The next quote and line feed are kept as the
// search goes on, so the page is read once however its lines run.
std::vector<std::string> HttpLinks(const std::string& text) {
  std::vector<std::string> links;
  constexpr std::size_t kNone = std::string::npos;
  std::size_t quote = 0, lineFeed = 0;  // at or after the last "http" tried, or none
  for (std::size_t at = FindBytes(text, "http"); at != kNone;) {
    const std::size_t after = at + 4;
    if (quote < after) quote = text.find('"', after);
    if (quote == kNone) break;  // no quote is left to end a match
    if (lineFeed < after) lineFeed = text.find('\n', after);
    if (quote < lineFeed) {
      links.emplace_back(text, at, quote + 1 - at);
      at = FindBytes(text, "http", quote + 1);
    } else {
      at = FindBytes(text, "http", at + 1);
    }
  }
  return links;
}

std::vector<std::string> PictureLinks(std::vector<std::string> httpLinks, const std::string& text) {
  for (const std::string& link : httpLinks) {
    if (NamesPicture(link)) return httpLinks;
  }
  return SchemeRelativeLinks(text);
}

std::vector<std::string> SchemeRelativeLinks(const std::string& text) {
  std::vector<std::string> links;
  TextSearch search(text);
  for (int at = search.Find("//"); at > 0; at = search.Find("//", at + 2)) {
    const auto start = static_cast<std::size_t>(at) - 1;
    if (start == 0 || std::string_view("\"'(").find(text[start - 1]) == std::string_view::npos) continue;
    const std::size_t end = std::min(text.find_first_of("\"' <>()\r\n\t", start), text.size());
    if (end > start + 2) links.push_back(text.substr(start, end - start));
  }
  return links;
}

std::string PictureExtension(const std::string& address) {
  if (Contains(address, ".jpg")) return ".jpg";
  if (Contains(address, ".gif")) return ".gif";
  return ".png";
}

bool NamesPicture(const std::string& address) {
  return Contains(address, ".jpg") || Contains(address, ".gif") || Contains(address, ".png");
}

}  // namespace taotu::item
