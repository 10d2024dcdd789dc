#pragma once
// What a worker reaches while it runs one entry, what later work reaches,
// and the steps with which every worker hands the job back to the
// dispatcher.
#include <functional>
#include <string>

#include "job/job_settings.h"
#include "job/job_state.h"
#include "job/ordered_view.h"
#include "platform/services.h"
#include "record/journal.h"
#include "transfer/entry.h"

namespace taotu::job {

// What later work of an entry reaches, on the later-work thread (see
// job/threads.h): values and the parts of the job made for many threads,
// never the job's state.
struct LaterContext {
  OrderedView& window;
  transfer::Entry entry;  // every transfer of the entry goes through it
  platform::Services services;
  record::JobRecord& record;
};

// Runs on the worker's thread.
struct WorkerContext : LaterContext {
  JobState& job;  // the worker's alone while it runs
  const JobSettings& settings;
  const std::function<void()>& entryDone;  // the front end's answer to the hand-back

  // The entry's line of the list: its address or file.
  const std::string& Address() const { return entry.Address(); }

  // Work that needs the outcome of the downloads started so far (see
  // transfer::Entry::Later), given a context of its own: its view shows in
  // the place where the work was asked, its entry is this one.
  void Later(std::function<void(LaterContext& later)> work) const;

  // "（" + ProgressText + "）" + message.
  std::string StatusText(const std::string& message) const;
  void SetStatus(const std::string& message) { window.SetStatus(StatusText(message)); }
};

// The last steps of every worker, after all its downloads and writes: the
// progress bar to 100 and back to 0 (before the hand-off, so the reset never
// lands on the next worker's progress), Index + 1, then "entry done". After
// this the worker touches nothing of the job.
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
