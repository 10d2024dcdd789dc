#pragma once
// What a worker reaches while it runs one entry, and the steps with which
// every worker hands the job back to the dispatcher.
#include <functional>
#include <string>

#include "job/job_state.h"
#include "job/main_window_port.h"
#include "job/ordered_main_window.h"
#include "platform/services.h"
#include "record/journal.h"
#include "transfer/entry.h"

namespace taotu::job {

// Runs on the worker's thread; a copy made for later work runs on the
// later-work thread (see job/threads.h).
struct WorkerContext {
  OrderedMainWindow& window;
  JobState& job;          // the worker's alone: later work takes what it needs by value
  transfer::Entry entry;  // every transfer of the entry goes through it
  platform::Services services;
  record::JobRecord& record;

  // Work that needs the outcome of the downloads started so far (see
  // transfer::Entry::Later), given a context of its own: its window shows
  // in the place where the work was asked, its entry is this one.
  void Later(std::function<void(WorkerContext& later)> work) const;

  // "（" + ProgressText + "）" + message.
  std::string StatusText(const std::string& message) const;
  void SetStatus(const std::string& message) { window.SetStatus(StatusText(message)); }
};

// The last steps of every worker, after all its downloads and writes: the
// progress bar to 100 and back to 0 (before the hand-off, so the reset never
// lands on the next worker's progress), Index + 1, then the dispatcher timer
// re-armed. After this the worker touches nothing of the job.
void CompleteEntry(WorkerContext& context);

// An item entry's page came (`wall` false) or a login page or a robot check
// came in its place: the wall is recorded for the job's end, and the walls
// in a row are counted, an item page that came ending the run. Other
// entries, and pages that did not come at all, leave the count alone.
void NoteItemPage(WorkerContext& context, bool wall);

using Worker = std::function<void(WorkerContext& context)>;

// The counter's text once a worker announced `count` new files of its
// entry: "新下载：" + count + "个文件".
std::string NewFilesText(int count);

}  // namespace taotu::job
