#pragma once
// A job: the start and the dispatcher's tick, both on the front end's
// thread, handing one entry at a time to a worker on a thread of its own;
// each worker's hand-back is the front end's "entry done", which it answers
// with the next tick. The threads of a job and the order of its locks:
// job/threads.h.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "job/front_end.h"
#include "job/job_input.h"
#include "job/job_state.h"
#include "job/ordered_view.h"
#include "job/worker_context.h"
#include "record/figures.h"
#include "record/finished_entries.h"
#include "record/job_folder.h"
#include "record/journal.h"
#include "record/run_hooks.h"
#include "transfer/transfer_service.h"

namespace taotu::job {

// The worker for each kind of entry, given by the front end; an unset one
// reports the entry as not handled and moves on.
struct Workers {
  Worker directImage = nullptr;
  Worker csvPackage = nullptr;
  Worker itemPage = nullptr;
  // The pages an item page's worker will fetch after it, given whether the
  // description (`detail`), the CSV package (`csv`) and the style sheets
  // (`other`) are wanted.
  std::vector<std::string> (*itemPagesAhead)(const std::string& page, bool detail, bool csv,
                                             bool other) = nullptr;
  std::shared_ptr<record::RunHooks> hooks;  // may be null
};

// NoJobFolder: the job folder could not be made under the save location
// (missing, not a folder, no rights), or takes no file, so nothing could be
// saved. Held: the job folder to go on in is held by another running job.
enum class StartResult { Started, NoPictureKind, NoAddress, Busy, NoJobFolder, Held };

// How the last job ended. A stop, a disk that filled up, and item pages
// that met walls kWallsThatStop times in a row (the sites no longer answer
// the sign-in) leave a job to go on with; a job folder that was deleted
// leaves none.
enum class JobEnd { Finished, Stopped, DiskFull, FolderGone, SignInLost };
inline constexpr int kWallsThatStop = 3;

// The counter's text at the end of a job.
const std::string& CounterRestingText();

class JobControl {
 public:
  JobControl(FrontEnd frontEnd, platform::Services services, Workers workers);
  ~JobControl();  // waits for the worker of the moment
  JobControl(const JobControl&) = delete;
  JobControl& operator=(const JobControl&) = delete;

  // The user asked for a job, with what the front end hands it. A refused
  // start changes nothing but the message.
  StartResult Start(const JobInput& input);
  // Goes on with a job recorded in the folder `jobFolder` under
  // `place.saveFolder`, with its entries and options, from its first
  // unfinished one, signed in as `place.signIn` (its list and options are
  // not read). Refused, with a message, while another process runs a job
  // there, or when the folder takes no file.
  StartResult Resume(const record::RecordedJob& job, const std::string& jobFolder, const JobInput& place);
  // The native folder under which the front end keeps the pages a browser
  // sent for its jobs: those of a job that is done are deleted, and only
  // those ("" keeps every page).
  void KeepPagesIn(std::string nativeFolder) { keptPagesFolder_ = std::move(nativeFolder); }
  // The front end's answer to "entry done", on its own thread.
  void Tick();
  // From any thread: no further entry starts and every transfer ends at
  // once; the next tick ends the job with "（i/N）下载已停止！", keeping
  // what the finished entries made and taking away what the others began.
  void Stop();

  bool Running() const { return state_.Running; }
  // The last job ended by a stop (the user's, a full disk's, the walls'), and can go on.
  bool Stopped() const { return stopped_; }
  JobEnd LastEnd() const { return end_; }
  // From any thread: the figures of the job that runs (or ran last).
  record::JobFigures Figures() const;
  // The folder of the job that runs or ran last: its GBK path, ending with a
  // backslash.
  const std::string& JobFolder() const { return jobFolderPath_; }
  const JobState& State() const { return state_; }
  int FailedTransfers() const { return record_.FailedCount(); }
  // Item entries of the job whose page was a login page or a robot check.
  int WalledItems() const { return record_.WalledCount(); }

 private:
  std::string keptPagesFolder_;
  // What every run of a job starts with, new or going on from entry `from`.
  void BeginRun(int from);
  void EndJob();
  // The final status names why it stopped (LastEnd).
  void EndStoppedJob();
  // The job's last steps: its record closed, its failure list written, the
  // final status "（i/N）" + `finalMessage`, the view back at rest.
  void CloseJob(std::string finalMessage);
  // A disk that filled up or a job folder that went away stops the job.
  void StopWhenStuck();
  // So do walls in a row, once the worker handed back.
  void StopAtWalls();
  // Records as finished the entries settled, once their files are on the
  // disk (see record::FinishedEntries). Those from the first of a run of
  // walls on wait until an item page comes or the job ends: walls that stop
  // the job run again when it goes on.
  void RecordFinishedEntries(bool closing);
  void StartWorker(Worker worker, const transfer::Entry& entry);
  // Starts fetching the pages of the item entries coming next, for the
  // options of the moment.
  void FetchAhead(const record::OptionStates& options);

  JobView& view_;                // the front end's own: the dispatcher's calls
  const JobSettings& settings_;  // read live by the workers
  std::function<void()> entryDone_;
  platform::Services services_;
  Workers workers_;
  JobState state_;
  std::string saveFolder_;      // where the job saves, fixed at its start
  std::string jobFolderPath_;   // where the job is recorded, fixed at its start
  record::JobHeading heading_;  // what the report says of this run
  record::JobRecord record_;
  OrderedView orderedView_;  // the view as the workers see it
  transfer::TransferService transfers_;
  record::FinishedEntries finished_;
  std::unique_ptr<platform::FolderLock> folderLock_;  // the job folder, while the job runs
  std::atomic<bool> stopRequested_ = false;
  bool stopped_ = false;
  JobEnd end_ = JobEnd::Finished;
  record::LiveFigures figures_;
  // The entry under way, or the last one; entry 0 before the first. The
  // job's own files (list, failure list, package at the end) count for it.
  std::optional<transfer::Entry> current_;
  std::thread worker_;  // the worker of the moment, or the wait for the last transfers
  // The thread that made the job control: its start, its ticks.
  platform::ThreadRole frontEnd_{"the front end's thread (job/threads.h)"};
};

}  // namespace taotu::job
