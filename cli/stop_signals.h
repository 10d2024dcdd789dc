#pragma once
// SIGINT and SIGTERM as a stop of the job. They are blocked from the
// construction on, in this thread and every thread started after it, and
// taken by a watcher of their own: the first one calls the stop, a second
// ends the process at once with status 130 (what a write had in flight is
// left under a temporary name, never under its own).
#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace taotu::cli {

class StopSignals {
 public:
  StopSignals();
  // Stops watching. The signals stay blocked: the process is about to end.
  ~StopSignals() { StopWatching(); }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // A signal that came before this is taken now.
  void WatchWhile(std::function<void()> stop);
  void StopWatching();

 private:
  sigset_t signals_{};
  std::atomic<bool> watching_ = false;
  std::thread watcher_;
};

}  // namespace taotu::cli
