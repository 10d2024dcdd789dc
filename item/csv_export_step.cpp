// 导出CSV数据包: one row of the Taobao Assistant package per item, built in
// column order from what the run read of the item, and written at once.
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
  std::string FetchText(const std::string& address) override { return run_.FetchText(address); }

 private:
  ItemRun& run_;
};

// The description the description step left in the scratch text, its
// hyperlinks removed there when asked; nullopt when the item has none.
std::optional<std::string> DescriptionOf(ItemRun& run) {
  if (!run.DescriptionFound) return std::nullopt;
  if (run.IsOn(job::Option::RemoveHyperlinks)) {
    run.SetStatus("正在删除CSV数据包中的超链接，很快就可以完成了。"_gbk);
    run.window.SetScratchText(csvpack::RemoveHyperlinks(run.window.ScratchText()));
  }
  return run.window.ScratchText();
}

void WriteComposite(ItemRun& run, const std::string& row, const std::string& path) {
  csvpack::CsvPackageState& state = run.package;
  // A pending file elsewhere (the save location changed) is written first.
  if (!state.pendingCompositePath.empty() && state.pendingCompositePath != path) {
    WritePendingPackage(state, run.context.transfers, run.context.services.files);
  }
  state.compositeRows.push_front(csvpack::ConvertRowText(row));
  run.context.record.Row(run.context.job.Index, state.compositeRows.front());
  state.pendingCompositePath = path;
  const bool lastEntry = run.context.job.Index == run.context.job.Count;
  if (lastEntry || std::chrono::steady_clock::now() - state.lastCompositeWrite >= kCompositeWriteInterval) {
    run.context.transfers.NoteNewFile(path);
    WritePendingPackage(state, run.context.transfers, run.context.services.files);
  }
}

// The package file, independent or composite.
void WritePackage(ItemRun& run, const std::string& row) {
  if (run.IsOn(job::Option::IndependentCsv) && run.IsOn(job::Option::ExportCsv)) {
    run.Save(run.ItemFolder + "\\岚川淘图CSV独立数据包.csv"_gbk, csvpack::BuildCsvFile(row));
  } else {
    WriteComposite(run, row,
                   csvpack::CompositePackagePath(
                       job::JobFolderPath(run.window.SaveFolder(), run.context.job.JobFolder)));
  }
}

}  // namespace

void CsvPackageStep(ItemRun& run) {
  if (!run.IsOn(job::Option::ExportCsv) || Contains(run.PageText, "price-title ladder-1")) return;
  run.SetStatus("正在导出CSV数据包中……"_gbk);
  if (!Contains(run.ItemAddress, "id=") && !Contains(run.ItemAddress, text::k1688OfferHost)) return;

  const csvpack::ItemFacts facts{run.PageText,      CleanTitle(RawTitleOf(run.PageText).value_or("")),
                                 run.ItemAddress,   run.ItemId,
                                 run.PackageFolder, run.context.services.clock};
  RunPictureStore store(run);
  csvpack::CsvItem item(facts, store);
  csvpack::AppendBasicFields(item);
  const std::optional<std::string> description = DescriptionOf(run);
  csvpack::AppendDescriptionField(item, description ? &*description : nullptr);
  csvpack::PropertyListStep(item);
  csvpack::MainPictureStep(item);
  csvpack::SkuStep(item);
  csvpack::AppendTailFields(item);
  WritePackage(run, item.CsvRow);
  run.context.record.RowFacts(run.context.job.Index, item.Title, item.Price, item.PictureCount);
}

}  // namespace taotu::item
