#include "job/ordered_window.h"

namespace taotu::job {

struct OrderedWindow::Slot {
  bool filled = false;
  std::string logText;
};

std::shared_ptr<OrderedWindow::Slot> OrderedWindow::Reserve() {
  auto slot = std::make_shared<Slot>();
  std::lock_guard lock(mutex_);
  steps_.push_back({nullptr, slot});
  return slot;
}

void OrderedWindow::Fill(const std::shared_ptr<Slot>& slot, std::string logText) {
  std::lock_guard lock(mutex_);
  slot->logText = std::move(logText);
  slot->filled = true;
}

void OrderedWindow::Flush() {
  std::lock_guard flushing(flushing_);
  for (;;) {
    Step step;
    {
      std::lock_guard lock(mutex_);
      if (steps_.empty() || (steps_.front().slot && !steps_.front().slot->filled)) return;
      step = std::move(steps_.front());
      steps_.pop_front();
    }
    if (step.show) {
      step.show(window_);
    } else if (!step.slot->logText.empty()) {
      window_.AppendDownloadLog(step.slot->logText);
    }
  }
}

bool OrderedWindow::Empty() const {
  std::lock_guard lock(mutex_);
  return steps_.empty();
}

void OrderedWindow::Reset() {
  std::lock_guard lock(mutex_);
  progress_.reset();
  scratch_.reset();
}

void OrderedWindow::Post(Show show) {
  {
    std::lock_guard lock(mutex_);
    steps_.push_back({std::move(show), nullptr});
  }
  Flush();
}

int OrderedWindow::Progress() {
  {
    std::lock_guard lock(mutex_);
    if (progress_) return *progress_;
  }
  return window_.Progress();
}

std::string OrderedWindow::ScratchText() {
  {
    std::lock_guard lock(mutex_);
    if (scratch_) return *scratch_;
  }
  return window_.ScratchText();
}

void OrderedWindow::SetProgress(int position) {
  {
    std::lock_guard lock(mutex_);
    progress_ = position;
  }
  Post(&MainWindowPort::SetProgress, position);
}

void OrderedWindow::SetScratchText(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    scratch_ = text;
  }
  Post(&MainWindowPort::SetScratchText, text);
}

}  // namespace taotu::job
