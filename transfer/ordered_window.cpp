#include "transfer/ordered_window.h"

namespace taotu::transfer {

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

void OrderedWindow::Post(std::function<void()> show) {
  {
    std::lock_guard lock(mutex_);
    steps_.push_back({std::move(show), nullptr});
  }
  Flush();
}

void OrderedWindow::Log(std::string text) {
  Post([this, text = std::move(text)] { showLog_(text); });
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
      step.show();
    } else if (!step.slot->logText.empty()) {
      showLog_(step.slot->logText);
    }
  }
}

bool OrderedWindow::Empty() const {
  std::lock_guard lock(mutex_);
  return steps_.empty();
}

}  // namespace taotu::transfer
