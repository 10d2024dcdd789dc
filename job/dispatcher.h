#pragma once
// A job: the start (按钮2 clicked) and the dispatcher (时钟3's tick), both on
// the window's thread, handing one entry at a time to a worker on a thread
// of its own.
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "job/job_state.h"
#include "job/main_window_port.h"
#include "job/transfer_service.h"
#include "job/worker_context.h"

namespace taotu::job {

enum class WorkerKind { DirectImage, CsvPackage, ItemPage, None };

// By the entry's ending, exact and case-sensitive: "_.webp", ".jpg", ".gif",
// ".png" a picture; ".csv" a package; anything else not empty an item page.
WorkerKind ChooseWorker(std::string_view entry);

// The worker for each kind of entry; an unset one reports the entry as not
// handled and moves on.
struct Workers {
  Worker directImage = nullptr;
  Worker csvPackage = nullptr;
  Worker itemPage = nullptr;
  // The pages an item page's worker will fetch after it, given whether the
  // description (`detail`) and the style sheets (`other`) are wanted.
  std::vector<std::string> (*itemPagesAhead)(const std::string& page, bool detail, bool other) = nullptr;
};
Workers DefaultWorkers();

// NoJobFolder: the job folder could not be made under the save location
// (missing, not a folder, no rights), so nothing could be saved.
enum class StartResult { Started, NoPictureKind, NoAddress, Busy, NoJobFolder };

// The text shown at the end of a job in the counter label (透明标签4).
const std::string& CounterRestingText();

class JobControl {
 public:
  JobControl(MainWindowPort& window, Services services, Workers workers = DefaultWorkers());
  ~JobControl();  // waits for the worker of the moment
  JobControl(const JobControl&) = delete;
  JobControl& operator=(const JobControl&) = delete;

  // 按钮2 clicked. A refused start changes nothing but the message.
  StartResult Start();
  // 时钟3 fired.
  void Tick();

  bool Running() const { return state_.Running; }
  const JobState& State() const { return state_; }
  int FailedTransfers() const { return transfers_.FailedCount(); }

 private:
  void EndJob();
  void WriteFailedEntries();
  void StartWorker(Worker worker);
  // Starts fetching the pages of the item entries coming next.
  void FetchAhead();

  MainWindowPort& window_;
  Services services_;
  Workers workers_;
  JobState state_;
  csvpack::CsvPackageState csv_;  // kept over every job of the run
  TransferService transfers_;
  std::thread worker_;  // the worker of the moment, or the wait for the last transfers
};

}  // namespace taotu::job
