#include "cli/job_loop.h"

#include "job/dispatcher.h"

namespace taotu::cli {

void JobLoop::Signal() {
  {
    std::lock_guard lock(mutex_);
    due_ = true;
  }
  signalled_.notify_one();
}

void JobLoop::Run(job::JobControl& control) {
  while (control.Running()) {
    {
      std::unique_lock lock(mutex_);
      signalled_.wait(lock, [this] { return due_; });
      due_ = false;
    }
    control.Tick();
  }
}

}  // namespace taotu::cli
