#pragma once
// What every duty of a job's transfers shares: the one lock, the wait for a
// transfer's end, the stop, the counts, and the way a failure is counted
// and shown. Downloads, page fetches and the later queue each keep their
// own state under this same lock, so the transfers have one lock to order.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/file_system.h"
#include "platform/http.h"
#include "transfer/entry.h"
#include "transfer/failure_words.h"
#include "transfer/ordered_steps.h"
#include "transfer/transfer_record.h"

namespace taotu::transfer {

// What failed and why, as the download log and the report show it: the
// address as fetched (platform::AddressAsFetched), a blank, the reason.
std::string FailureText(std::string_view fetchedAddress, std::string_view reason);
// Its line in the download log: "下载失败：" + the FailureText, the client's
// own text (FailureDetail) in brackets when there is one, then CR LF.
std::string FailureLine(const std::string& failureText, std::string_view detail = {});

class TransferCore {
 public:
  TransferCore(platform::HttpClient& http, platform::FileSystem& files, OrderedSteps& steps,
               TransferRecord& record)
      : http(http), files(files), steps(steps), record(record) {}

  platform::HttpClient& http;
  platform::FileSystem& files;
  OrderedSteps& steps;
  TransferRecord& record;

  std::unique_lock<std::mutex> Lock() const { return std::unique_lock(mutex_); }
  // Waits until `done` (tested under the lock) holds, handing the window
  // what it may show each time a transfer ends. Call without the lock.
  template <class Done>
  void WaitUntil(Done done) {
    for (;;) {
      steps.Flush();
      std::unique_lock lock(mutex_);
      if (done()) return;
      ended_.wait(lock);
    }
  }
  // Wakes the waits: a transfer or a piece of work ended. Any thread.
  void Ended() { ended_.notify_all(); }

  // True when transfers run beside the workers.
  bool Concurrent() const { return http.Connections() > 1; }

  // http.Start, unless the job was stopped (`handlers.done` then gets a
  // cancelled result at once); a stop that came while it was being started
  // cancels it too. Call without the lock.
  void StartTransfer(const std::string& address, platform::TransferHandlers handlers);
  // Every transfer running or waiting ends at once; none starts from now on.
  void Stop();
  bool Stopped() const;
  bool StoppedLocked() const { return stopped_; }
  // After a failed write: when the disk is full, the entry is cut (it runs
  // again when the job goes on) and everything stops; false otherwise.
  bool CutByFullDisk(const Entry& by);

  // Told to the record (which counts it), and "下载失败：" + address + " " +
  // reason shown at the entry's place. Call without the lock.
  void ReportFailure(const Entry& by, const std::string& address, const std::string& reason,
                     std::string_view detail = {});
  // The same told to the record only; its line for the download log.
  std::string RecordFailure(const Entry& by, const std::string& address, const std::string& reason,
                            std::string_view detail = {});
  // A file that could not be written, as a failure names it: its path as
  // this disk spells it.
  std::string WriteFailureAddress(const std::string& path);

  // A new run of a job: the counts start afresh, the stop is lifted.
  void BeginJob();
  std::atomic<long long> bytes = 0;  // received by every transfer
  int downloadedLocked = 0;          // files downloaded; under the lock

 private:
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  // Set and cleared under the lock; read without it where a stale false
  // costs nothing (the stop is looked for again before anything lasting).
  std::atomic<bool> stopped_ = false;
};

}  // namespace taotu::transfer
