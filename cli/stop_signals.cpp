#include "cli/stop_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <ctime>

#include "cli/exit_status.h"

namespace taotu::cli {

StopSignals::StopSignals() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  watcher_ = std::thread([this] {
    bool stopping = false;
    while (watching_) {
      // A short wait, so that the end of the job ends the watcher too.
      const timespec slice{0, 20'000'000};
      if (sigtimedwait(&signals_, nullptr, &slice) < 0) continue;
      std::function<void()> stop;
      {
        std::lock_guard lock(mutex_);
        stop = stop_;
      }
      if (stopping || !stop) ::_exit(kStoppedStatus);
      stopping = true;
      stop();
    }
  });
}

void StopSignals::WatchWhile(std::function<void()> stop) {
  std::lock_guard lock(mutex_);
  stop_ = std::move(stop);
}

void StopSignals::StopWatching() {
  watching_ = false;
  if (watcher_.joinable()) watcher_.join();
}

}  // namespace taotu::cli
