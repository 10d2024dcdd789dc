#include "item/item_page_job.h"

#include <future>
#include <map>

#include "item/item_naming.h"
#include "item/item_run.h"
#include "item/page_addresses.h"
#include "item/saved_page.h"
#include "item/steps.h"
#include "itemdata/read_item.h"
#include "job/address_list.h"
#include "platform/file_names.h"
#include "record/read_bounds.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/hosts.h"
#include "text/login_wall.h"
#include "text/paths.h"

namespace taotu::item {

using namespace text;
using record::Option;

namespace {

void Start(ItemRun& run) {
  run.window.SetStartButtonCaption("正在下载中……"_gbk);
  run.SetStatus("正在分析并下载中，请稍等……"_gbk);
  run.window.SetProgress(1);
  run.window.SetStartButtonEnabled(false);
  run.NewFileCount = 0;
  run.window.SetCounter("");
}

// A page saved on this disk (an entry that names it, or the page the browser
// sent for the entry) is read, not fetched, and the item it shows names the
// folder and the row. False, the entry failed, when that page is
// no regular file, too large or unreadable.
bool ReadSavedPage(ItemRun& run) {
  platform::FileSystem& files = run.context.services.files;
  run.ItemAddress = run.CurrentEntry();
  // The page the browser sent for this entry; one that is gone (its job was
  // done, or the cache was emptied) leaves the address to fetch.
  std::string page = run.context.job.PageFile(run.context.job.Index);
  if (!page.empty() && !files.Exists(page)) page.clear();
  if (page.empty() && job::IsSavedPageEntry(run.CurrentEntry(), files)) page = run.CurrentEntry();
  if (page.empty()) return true;
  const platform::FileRead read = files.ReadBounded(page, record::kSavedPageBound);
  if (!read.bytes) {
    run.context.entry.ReportFailure(run.CurrentEntry(), record::ReadProblemText(read.problem));
    return false;
  }
  run.SavedPage = std::string(UpToZero(*read.bytes));
  if (auto address = ItemAddressOfSavedPage(*run.PageAsItCame())) run.ItemAddress = std::move(*address);
  return true;
}

void NameFolder(ItemRun& run) {
  if (!run.IsOn(Option::FolderPerItem)) return;
  if (const auto id = ItemIdOf(run.ItemAddress)) {
    run.ItemId = *id;
    run.ItemFolderName = run.ItemId + "_岚川淘图"_gbk;
  } else {
    run.ItemFolderName = text::CompactDateTime(run.context.services.clock.Now()) + "_岚川淘图"_gbk;
  }
}

// The page, fetched or as saved. False when it did not come: a fetch that
// failed is shown and counted already, an empty answer is shown and counted
// here, and nothing is built of it (an item with no title and no pictures
// would be an empty item in the user's shop).
bool FetchPage(ItemRun& run) {
  const std::optional<std::string>& page = run.PageAsItCame();
  if (!page) return false;
  if (page->empty()) {
    run.context.entry.ReportFailure(run.CurrentEntry(), "页面为空"_gbk);
    return false;
  }
  run.PageText = PageTextOf(*page);
  return true;
}

// A login page or a robot check instead of the item: the entry fails, and
// nothing is built from a page that is not the item's.
bool MetLoginWall(ItemRun& run) {
  const bool wall =
      text::WallOf(run.context.entry.FinalAddressOf(run.CurrentEntry()), run.PageText) != text::Wall::None;
  job::NoteItemPage(run.context, wall);
  if (!wall) return false;
  run.context.entry.ReportFailure(run.CurrentEntry(), text::LoginWallReason());
  return true;
}

// A page of today's form carries the item as data: the steps take it from
// there. Data cut short or malformed is said in the log, and the page is
// read as an older one. A saved page or answer that names no item address
// gets the address of the item its data names.
void ReadItemData(ItemRun& run) {
  itemdata::ItemReading reading = itemdata::ReadItemData(run.PageBytes(), run.PageCoding());
  if (reading.malformed) {
    run.window.AppendDownloadLog("宝贝数据残缺，按网页标记读取："_gbk + run.ItemAddress + "\r\n");
  }
  run.Item = std::move(reading.item);
  if (!run.Item || run.Item->itemId.empty() || ItemIdOf(run.ItemAddress) ||
      IsItemPageAddress(run.ItemAddress))
    return;
  run.ItemAddress =
      run.Item->form == itemdata::ItemForm::OfferData
          ? "https://" + std::string(text::k1688OfferHost) + "/offer/" + run.Item->itemId + ".html"
          : "https://" + std::string(text::kTaobaoItemHost) + "/item.htm?id=" + run.Item->itemId;
  NameFolder(run);
}

void TakeTitle(ItemRun& run) {
  run.RawTitle = RawTitleOf(run.PageText);
  if (run.Item && !run.Item->title.empty()) run.RawTitle = run.Item->title;
  if (run.ItemFolderName.empty() || !run.RawTitle) return;
  run.ItemTitle = CleanTitle(*run.RawTitle);
  if (run.IsOn(Option::TitleInFolder)) run.ItemFolderName += "_" + run.ItemTitle;
}

// What the job's report shows of the item: also without a folder of its own.
void NoteItem(ItemRun& run) {
  const std::string title =
      run.ItemFolderName.empty() ? CleanTitle(run.RawTitle.value_or("")) : run.ItemTitle;
  run.context.record.Item(run.context.job.Index, title, ItemIdOf(run.ItemAddress).value_or(""),
                          run.ItemFolderName);
}

// The folder name comes from the page: it must stay one safe name.
void MakeFolderNameSafe(ItemRun& run) {
  if (!run.ItemFolderName.empty()) run.ItemFolderName = platform::SafeNamePiece(run.ItemFolderName);
}

// An entry that runs again works in the item folder it began; the folder's
// name is on the disk before the folder is, so that a job stopped or cut
// at any moment finds it again.
void RecordItemFolder(ItemRun& run) {
  if (run.ItemFolderName.empty()) return;
  const std::map<int, std::string>& begun = run.context.job.BegunFolders;
  if (const auto found = begun.find(run.context.job.Index); found != begun.end())
    run.ItemFolderName = platform::SafeNamePiece(found->second);
  record::JobRecord& record = run.context.record;
  std::promise<void> recorded;
  record.WhenRecorded(record.ItemFolder(run.context.job.Index, run.ItemFolderName),
                      [&recorded] { recorded.set_value(); });
  recorded.get_future().wait();
}

void WorkOutFolders(ItemRun& run) {
  const std::string saveFolder = run.SaveFolder();
  run.PackageFolder = text::JobFolderPath(saveFolder, run.context.job.JobFolder);
  run.WorkOutItemFolder(saveFolder);
}

void PrepareCsvPackageFolder(ItemRun& run) {
  if (!run.IsOn(Option::ExportCsv)) return;
  if (run.IsOn(Option::CompositeCsv)) {
    run.PackageFolder = csvpack::CompositeTbiFolder(csvpack::CompositePackagePath(run.PackageFolder));
    run.EnsureFolder(run.PackageFolder);
  } else if (run.IsOn(Option::IndependentCsv)) {
    run.PackageFolder = run.ItemFolder + "岚川淘图CSV独立数据包\\"_gbk;
    run.EnsureFolder(run.ItemFolder);
    run.EnsureFolder(run.PackageFolder);
  }
}

// Each step only when its option is on at that moment; a stop ends the run
// between the steps (and inside their loops).
void RunSteps(ItemRun& run) {
  if (run.IsOn(Option::DownloadMain)) MainPicturesStep(run);
  if (run.Stopped()) return;
  if (run.IsOn(Option::DownloadDetail)) {
    DescriptionStep(run);
    run.window.SetProgress(70);
    if (run.Stopped()) return;
    if (run.IsOn(Option::ExportCsv)) CsvPackageStep(run);
  }
  if (run.Stopped()) return;
  if (run.IsOn(Option::DownloadOther)) StyleSheetPicturesStep(run);
}

// Everything before the steps; false when the run ends there (a saved page
// that cannot be read, a page that did not come, a login wall, or a stop
// while the page was read).
bool ReadPage(ItemRun& run) {
  if (!ReadSavedPage(run)) return false;
  NameFolder(run);
  if (!FetchPage(run) || run.Stopped() || MetLoginWall(run)) return false;
  ReadItemData(run);
  TakeTitle(run);
  MakeFolderNameSafe(run);
  RecordItemFolder(run);
  NoteItem(run);
  run.PageLinks = HttpLinks(run.PageText);
  return !run.Stopped();
}

}  // namespace

void ItemPageJob(job::WorkerContext& context, csvpack::CsvPackageState& package) {
  ItemRun run(context, package);
  Start(run);
  if (ReadPage(run)) {
    WorkOutFolders(run);
    PrepareCsvPackageFolder(run);
    RunSteps(run);
  }
  job::CompleteEntry(context);
}

}  // namespace taotu::item
