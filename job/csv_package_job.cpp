#include "job/csv_package_job.h"

#include "platform/file_names.h"
#include "record/read_bounds.h"
#include "text/file_text.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/paths.h"

namespace taotu::job {

using namespace text;

namespace {

struct Pass {
  std::string_view marker;  // "\"http://"
  std::string_view end;     // "\""
};

void RunPass(WorkerContext& context, const std::string& packageText, const Pass& pass,
             const std::string& folder, int& newFileCount) {
  context.services.files.MakeDirectory(folder);
  const std::vector<std::string> pieces = Split(packageText, pass.marker);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::vector<std::string> cut = Split(pieces[i], pass.end);
    // A marker right before its end character names no address.
    if (cut.empty() || cut[0].empty()) continue;
    const std::string address = "http://" + cut[0];
    const std::string fileName = text::LastPieceName(address);
    if (context.entry.AwaitPresent(folder + fileName)) continue;
    context.entry.StartDownload(address, folder + fileName);
    context.window.AppendDownloadLog(transfer::AddressLogLine(address));
    newFileCount += 1;
    context.window.SetCounter(NewFilesText(newFileCount));
  }
}

}  // namespace

void CsvPackageJob(WorkerContext& context) {
  OrderedView& window = context.window;
  window.SetStartButtonCaption("正在下载中……"_gbk);
  context.SetStatus("正在下载，请稍等……"_gbk);
  window.SetProgress(30);

  const std::string csvPictureFolder =
      text::JobFolderPath(context.settings.SaveFolder(), context.job.JobFolder) +
      platform::SafeNamePiece(CsvBaseName(context.Address())) + "CSV文件淘图\\"_gbk;
  context.services.files.MakeDirectory(csvPictureFolder);

  // A FIFO or a device given as a package would hold the job or fill the
  // memory: read only a regular file of a package's size.
  const platform::FileRead read =
      context.services.files.ReadBounded(context.Address(), record::kPackageBound);
  if (!read.bytes) context.entry.ReportFailure(context.Address(), record::ReadProblemText(read.problem));
  const std::string packageText = PackageText(read.bytes.value_or(""));

  int newFileCount = 0;
  if (Contains(packageText, "\"http://")) {
    RunPass(context, packageText, {"\"http://", "\""}, csvPictureFolder + "宝贝详情\\"_gbk, newFileCount);
  }
  window.SetProgress(60);
  if (Contains(packageText, "|http://")) {
    RunPass(context, packageText, {"|http://", ";"}, csvPictureFolder + "宝贝主图及属性图\\"_gbk,
            newFileCount);
  }
  CompleteEntry(context);
}

}  // namespace taotu::job
