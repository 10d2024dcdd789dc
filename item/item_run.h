#pragma once
// One run of the item page worker: the values its steps share, and the small
// operations they all use (fetch, save, log, announce, ensure a folder).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "csvpack/csv_package_state.h"
#include "itemdata/embedded_data.h"
#include "itemdata/item_value.h"
#include "job/worker_context.h"
#include "text/paths.h"

namespace taotu::item {

struct ItemRun {
  ItemRun(job::WorkerContext& context, csvpack::CsvPackageState& package)
      : context(context), window(context.window), package(package) {}

  job::WorkerContext& context;
  job::OrderedView& window;
  csvpack::CsvPackageState& package;  // the composite package's rows

  std::string PageText;  // the page, ")" turned into "\""
  // The item as a page of today's form carries it as data; nullopt for a
  // page of the older forms, whose markup the steps read.
  std::optional<itemdata::ItemValue> Item;
  // The item page's address: the entry, or for a page saved on this disk
  // the address the page names (the entry when it names none).
  std::string ItemAddress;
  std::optional<std::string> SavedPage;  // a saved page's bytes as read; nullopt for a page fetched
  std::string ItemId;                    // "520000000001", from "id=" in the address
  std::string ItemFolderName;  // "520000000001_岚川淘图[_title]"; empty without a folder per item
  std::optional<std::string> RawTitle;  // the page's title as it stands; nullopt without one
  std::string ItemTitle;                // the cleaned page title
  std::string ItemFolder;               // full path, ends with a backslash
  std::string PackageFolder;            // full path, ends with a backslash
  // Every "http...\"" of PageText, in page order; the main pictures step takes them.
  std::vector<std::string> PageLinks;
  int NewFileCount = 0;
  bool DescriptionFound = false;  // a description of this item reached the scratch text
  // The description as the scratch text holds it once the description step
  // is complete: written and read only by later work (see Later).
  std::shared_ptr<std::string> Description = std::make_shared<std::string>();

  const std::string& CurrentEntry() const { return context.Address(); }
  // The page as it came, before ")" became "\"": the entry's one fetch of
  // it (in GBK, as a saved page is read), or the saved page; nullopt when the
  // fetch failed. Taken once a run: the steps that read it again read these
  // bytes.
  const std::optional<std::string>& PageAsItCame();
  // The same page's bytes in the coding they came in, UTF-8 or GBK: its data
  // is read from these, without a round trip through GBK. Once PageAsItCame
  // gave a page.
  std::string_view PageBytes() const {
    return utf8Page_.empty() ? std::string_view(**pageAsItCame_) : utf8Page_;
  }
  itemdata::PageCoding PageCoding() const {
    return utf8Page_.empty() ? itemdata::PageCoding::Gbk : itemdata::PageCoding::Utf8;
  }
  // ItemFolder worked out for `saveFolder`: the job folder under it, then
  // ItemFolderName, ending with a backslash. Put in place, as the style-sheet
  // step works it out again for every link of a page.
  void WorkOutItemFolder(std::string_view saveFolder);
  bool IsOn(record::Option option) { return context.settings.IsOn(option); }
  // The save location of the moment.
  std::string SaveFolder() { return context.settings.SaveFolder(); }
  // True once the job is stopped: the run ends where it is, between its
  // steps or in a loop over a page's links, and the entry runs again when
  // the job goes on.
  bool Stopped() { return context.entry.StopReached(); }
  void SetStatus(const std::string& message) { context.SetStatus(message); }

  // One GET taken as text (up to its first zero byte); empty on failure,
  // which the transfer service reports.
  std::string FetchText(const std::string& address);
  // The same, nullopt when the fetch failed.
  std::optional<std::string> TryFetchText(const std::string& address);
  // Announce file, then start fetching `address` into `path`.
  transfer::Download DownloadNewFile(const std::string& address, const std::string& path);
  bool Exists(const std::string& path) { return context.entry.AwaitPresent(path); }
  // Writes a whole file; a failure is reported in the download log.
  void Save(const std::string& path, const std::string& bytes);
  void LogAddress(const std::string& address);
  // The folder a step stores its pictures in: the item's own `subfolder`,
  // made with the item's folder, or the job folder without a folder per item.
  std::string StepFolder(const std::string& subfolder);
  // The same put in `folder`, in place of what it held.
  void PutStepFolder(std::string& folder, const std::string& subfolder);
  // One picture of a step: its address logged, its name `numberedName` with
  // a folder per item or else the address's last piece, and, unless a file
  // of that name is there, its download started. nullopt: skipped, no
  // number used up.
  std::optional<transfer::Download> TakePicture(const std::string& address, const std::string& folder,
                                                const std::string& numberedName);
  void AnnounceFile();
  // Work that needs the outcome of the downloads started so far, done once
  // they ended while the run goes on (see transfer::Entry::Later). It must
  // not touch the run: what it needs it takes by value, or the package by
  // reference; it reaches the entry, view and record through `later`.
  void Later(std::function<void(job::LaterContext& later)> work) { context.Later(std::move(work)); }
  void EnsureFolder(const std::string& path) { context.services.files.MakeDirectory(path); }

 private:
  std::optional<std::optional<std::string>> pageAsItCame_;  // once PageAsItCame was asked
  std::string utf8Page_;                                    // the page's bytes when they came in UTF-8
};

// Every match of the regular expression http(.*?)" in the text, in order:
// the bytes from a "http" to the next quote, with no line feed between.
std::vector<std::string> HttpLinks(const std::string& text);

// The scheme-relative addresses ("//gd1.alicdn.com/...") that stand in
// quotes or after "url(" in the text, as the text has them, in order: pages
// and style sheets of later years name their pictures so.
std::vector<std::string> SchemeRelativeLinks(const std::string& text);

// The links a step takes pictures from: `httpLinks` when one of them names
// a picture, otherwise the text's scheme-relative ones.
std::vector<std::string> PictureLinks(std::vector<std::string> httpLinks, const std::string& text);

// ".jpg", ".gif" or ".png", the first that the address holds, tested in
// that order; ".png" when it holds none of the first two.
std::string PictureExtension(const std::string& address);

// True when the address holds ".jpg", ".gif" or ".png".
bool NamesPicture(const std::string& address);

}  // namespace taotu::item
