#pragma once
// The terminal's and the browser bridge's answer to a job's "entry done":
// one tick of the job for each, on the thread that runs the loop, until the
// job has ended.
#include <condition_variable>
#include <functional>
#include <mutex>

namespace taotu::job {
class JobControl;
}

namespace taotu::cli {

class JobLoop {
 public:
  // What the job calls, from any thread, when it can go on.
  std::function<void()> EntryDone() {
    return [this] { Signal(); };
  }
  // Ticks `control` once for each "entry done" while it runs.
  void Run(job::JobControl& control);

 private:
  void Signal();

  std::mutex mutex_;
  std::condition_variable signalled_;
  bool due_ = false;  // an "entry done" not yet answered
};

}  // namespace taotu::cli
