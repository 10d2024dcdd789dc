#include "job/ordered_main_window.h"

namespace taotu::job {

void OrderedMainWindow::Reset() {
  std::lock_guard lock(mutex_);
  progress_.reset();
  scratch_.reset();
}

int OrderedMainWindow::Progress() {
  {
    std::lock_guard lock(mutex_);
    if (progress_) return *progress_;
  }
  return window_.Progress();
}

std::string OrderedMainWindow::ScratchText() {
  {
    std::lock_guard lock(mutex_);
    if (scratch_) return *scratch_;
  }
  return window_.ScratchText();
}

// Work done later for an earlier entry shows its steps in that entry's
// place, but what the worker reads stays what the worker set.
void OrderedMainWindow::SetProgress(int position) {
  if (!steps_.WritingInto()) {
    std::lock_guard lock(mutex_);
    progress_ = position;
  }
  Post(&MainWindowPort::SetProgress, position);
}

void OrderedMainWindow::SetScratchText(const std::string& text) {
  if (!steps_.WritingInto()) {
    std::lock_guard lock(mutex_);
    scratch_ = text;
  }
  Post(&MainWindowPort::SetScratchText, text);
}

}  // namespace taotu::job
