#include "job/worker_context.h"

#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/joined.h"

namespace taotu::job {

using namespace text;

std::string WorkerContext::StatusText(const std::string& message) const {
  return "（"_gbk + job.ProgressText + "）"_gbk + message;
}

void WorkerContext::Later(std::function<void(LaterContext& later)> work) const {
  entry.Later([&window = window, services = services, &record = record,
               work = std::move(work)](const transfer::Entry& later) {
    OrderedView placed(window, later.Place());
    LaterContext context{placed, later, services, record};
    work(context);
  });
}

std::string NewFilesText(int count) { return Joined({"新下载："_gbk, Decimal(count), "个文件"_gbk}); }

void NoteItemPage(WorkerContext& context, bool wall) {
  JobState& job = context.job;
  TAOTU_ASSERT_THREAD(job.holder);
  if (!wall) {
    job.WallsInARow = 0;
    return;
  }
  if (job.WallsInARow++ == 0) job.FirstWallInARow = context.entry.Index();
  context.record.Wall(context.entry.Index());
}

void CompleteEntry(WorkerContext& context) {
  TAOTU_ASSERT_THREAD(context.job.holder);
  context.window.SetProgress(100);
  context.window.SetProgress(0);
  context.job.Index += 1;
  context.entryDone();
}

}  // namespace taotu::job
