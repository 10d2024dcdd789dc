#include "job/ordered_main_window.h"

namespace taotu::job {

OrderedMainWindow::OrderedMainWindow(MainWindowPort& window)
    : window_(window),
      steps_(std::make_shared<transfer::OrderedSteps>(
          [&window](const std::string& text) { window.AppendDownloadLog(text); })),
      held_(std::make_shared<Held>()) {}

void OrderedMainWindow::Reset() {
  std::lock_guard lock(held_->mutex);
  held_->progress.reset();
  held_->scratch.reset();
}

int OrderedMainWindow::Progress() {
  {
    std::lock_guard lock(held_->mutex);
    if (held_->progress) return *held_->progress;
  }
  return window_.Progress();
}

std::string OrderedMainWindow::ScratchText() {
  {
    std::lock_guard lock(held_->mutex);
    if (held_->scratch) return *held_->scratch;
  }
  return window_.ScratchText();
}

// Later work shows its steps in its entry's place, but what the worker
// reads stays what the worker set.
void OrderedMainWindow::SetProgress(int position) {
  if (!place_) {
    std::lock_guard lock(held_->mutex);
    held_->progress = position;
  }
  Post<&MainWindowPort::SetProgress>(position);
}

void OrderedMainWindow::SetScratchText(const std::string& text) {
  if (!place_) {
    std::lock_guard lock(held_->mutex);
    held_->scratch = text;
  }
  Post<&MainWindowPort::SetScratchText>(text);
}

}  // namespace taotu::job
