// 导出CSV数据包: one row of the Taobao Assistant package per item, built in
// column order from what the run read of the item; the description column
// and the write wait for the description's pictures as later work.
#include <utility>

#include "csvpack/csv_file.h"
#include "csvpack/csv_item.h"
#include "item/composite_package.h"
#include "item/item_naming.h"
#include "item/steps.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/hosts.h"

namespace taotu::item {

using namespace text;

namespace {

constexpr auto kCompositeWriteInterval = std::chrono::seconds(1);

// The run as the export sees it: its status line, its downloads, its fetches.
class RunPictureStore final : public csvpack::PictureStore {
 public:
  explicit RunPictureStore(ItemRun& run) : run_(run) {}
  void Announce(const std::string& status) override { run_.SetStatus(status); }
  void Store(const std::string& address, const std::string& path) override {
    if (!run_.Exists(path)) run_.DownloadNewFile(address, path);
  }
  bool Present(const std::string& path) override { return run_.Exists(path); }
  std::string FetchText(const std::string& address) override { return run_.FetchText(address); }

 private:
  ItemRun& run_;
};

// Column 21 once the description step is complete: the description as the
// scratch text holds it, its hyperlinks removed there when asked; empty for
// an item without one. Later work, into `field`.
void DescriptionColumnLater(ItemRun& run, const std::shared_ptr<std::string>& field) {
  const bool removeLinks = run.IsOn(record::Option::RemoveHyperlinks);
  run.Later([found = run.DescriptionFound, description = run.Description, field, removeLinks,
             status = run.context.StatusText("正在删除CSV数据包中的超链接，很快就可以完成了。"_gbk)](
                job::LaterContext& later) {
    if (found && removeLinks) {
      later.window.SetStatus(status);
      *description = csvpack::RemoveHyperlinks(*description);
      later.window.SetScratchText(*description);
    }
    *field = csvpack::DescriptionField(found ? description.get() : nullptr);
  });
}

// Where the row goes; taken while the run is under way, used by later work.
struct RowDestination {
  csvpack::CsvPackageState& package;
  bool lastEntry;
  std::string independentPath;  // "" for the composite package
  std::string compositePath;
};

void WriteComposite(const job::LaterContext& later, const RowDestination& to, const std::string& row) {
  csvpack::CsvPackageState& state = to.package;
  // A pending file elsewhere (the save location changed) is written first.
  if (!state.pendingCompositePath.empty() && state.pendingCompositePath != to.compositePath) {
    WritePendingPackage(state, later.entry, later.services.files);
  }
  std::string converted = csvpack::ConvertRowText(row);
  later.record.Row(later.entry.Index(), converted);
  state.compositeRows.PushFront(std::move(converted));
  state.pendingCompositePath = to.compositePath;
  if (to.lastEntry ||
      std::chrono::steady_clock::now() - state.lastCompositeWrite >= kCompositeWriteInterval) {
    later.entry.NoteNewFile(to.compositePath);
    WritePendingPackage(state, later.entry, later.services.files);
  }
}

// The package file, independent or composite.
void WritePackage(const job::LaterContext& later, const RowDestination& to, const std::string& row) {
  if (!to.independentPath.empty()) {
    later.entry.Save(to.independentPath, csvpack::BuildCsvFile(row));
  } else {
    WriteComposite(later, to, row);
  }
}

RowDestination DestinationOf(ItemRun& run) {
  const bool independent = run.IsOn(record::Option::IndependentCsv) && run.IsOn(record::Option::ExportCsv);
  return {run.package, run.context.job.Index == run.context.job.Count,
          independent ? run.ItemFolder + "\\岚川淘图CSV独立数据包.csv"_gbk : std::string(),
          csvpack::CompositePackagePath(text::JobFolderPath(run.SaveFolder(), run.context.job.JobFolder))};
}

// The row's columns after the first twenty: property list, main pictures,
// combinations, then the tail, from the item's data or the page's markup.
void BuildRowAfterBasics(csvpack::CsvItem& item, const std::optional<itemdata::ItemValue>& value) {
  if (value) {
    csvpack::DataPropertyListStep(item, *value);
    csvpack::DataMainPictureStep(item, *value);
    csvpack::DataSkuStep(item, *value);
    csvpack::AppendDataTailFields(item, *value);
  } else {
    csvpack::PropertyListStep(item);
    csvpack::MainPictureStep(item);
    csvpack::SkuStep(item);
    csvpack::AppendTailFields(item);
  }
}

}  // namespace

void CsvPackageStep(ItemRun& run) {
  if (!run.IsOn(record::Option::ExportCsv)) return;
  // 1688's ladder-priced offers of the older pages get no row; the marker
  // means nothing on a page that carries its item as data.
  if (!run.Item && Contains(run.PageText, "price-title ladder-1")) return;
  run.SetStatus("正在导出CSV数据包中……"_gbk);
  if (!Contains(run.ItemAddress, "id=") && !Contains(run.ItemAddress, text::k1688OfferHost)) return;

  const csvpack::ItemFacts facts{run.PageText,      CleanTitle(run.RawTitle.value_or("")),
                                 run.ItemAddress,   run.ItemId,
                                 run.PackageFolder, run.context.services.clock};
  RunPictureStore store(run);
  csvpack::CsvItem item(facts, store);
  if (run.Item) {
    csvpack::AppendDataBasicFields(item, *run.Item);
  } else {
    csvpack::AppendBasicFields(item);
  }
  // Column 21 comes once the description's pictures have; the columns
  // after it are built meanwhile.
  const std::string head = std::exchange(item.CsvRow, std::string());
  auto description = std::make_shared<std::string>();
  DescriptionColumnLater(run, description);
  BuildRowAfterBasics(item, run.Item);
  run.Later([to = DestinationOf(run), head, description, tail = std::move(item.CsvRow), title = item.Title,
             price = item.Price, pictures = item.PictureCount](job::LaterContext& later) {
    WritePackage(later, to, head + *description + tail);
    later.record.RowFacts(later.entry.Index(), title, price, pictures);
  });
}

}  // namespace taotu::item
