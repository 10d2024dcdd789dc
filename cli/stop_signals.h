#pragma once
// SIGINT and SIGTERM as a stop of the job. They are blocked from the
// construction on, in this thread and every thread started after it, and
// taken by a watcher of their own that runs from the construction on: before
// the job runs (while its list or record is read, its folder made or made
// ready to go on) a signal ends the process at once with status 130, as no
// stop could keep anything yet; while it runs the first one calls the stop,
// and a second ends the process at once (what a write had in flight is left
// under a temporary name, never under its own).
#include <signal.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace taotu::cli {

class StopSignals {
 public:
  StopSignals();
  // Stops watching. The signals stay blocked: the process is about to end.
  ~StopSignals() { StopWatching(); }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // From now on the first signal calls `stop`.
  void WatchWhile(std::function<void()> stop);
  void StopWatching();

 private:
  sigset_t signals_{};
  std::atomic<bool> watching_ = true;
  std::mutex mutex_;
  std::function<void()> stop_;  // empty until the job runs
  std::thread watcher_;
};

}  // namespace taotu::cli
