#include "job/direct_image_job.h"

#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/paths.h"

namespace taotu::job {

using namespace text;

void DirectImageJob(WorkerContext& context) {
  OrderedView& window = context.window;
  window.SetStartButtonCaption("正在下载中……"_gbk);
  context.SetStatus("正在下载，请稍等……"_gbk);
  window.SetProgress(50);

  const std::string address = DeleteAll(context.Address(), "_.webp");
  // An entry that is nothing but "_.webp" names no picture: nothing to log
  // or fetch.
  if (!address.empty()) {
    window.AppendDownloadLog(transfer::AddressLogLine(address));
    const std::string fileName = text::LastPieceName(address);
    const std::string targetFolder =
        text::JobFolderPath(context.settings.SaveFolder(), context.job.JobFolder);
    const std::string target = targetFolder + fileName;
    if (!context.entry.AwaitPresent(target)) {
      window.SetCounter(NewFilesText(1));
      context.entry.StartDownload(address, target);
    }
  }

  window.SetStartButtonCaption("立即下载"_gbk);
  CompleteEntry(context);
}

}  // namespace taotu::job
