#include "job/ordered_view.h"

namespace taotu::job {

OrderedView::OrderedView(JobView& view)
    : view_(view),
      steps_(std::make_shared<transfer::OrderedSteps>(
          [&view](const std::string& text) { view.AppendDownloadLog(text); })),
      held_(std::make_shared<Held>()) {}

void OrderedView::Reset() {
  std::lock_guard lock(held_->mutex);
  held_->progress = 0;
  held_->scratch.clear();
}

int OrderedView::Progress() {
  std::lock_guard lock(held_->mutex);
  return held_->progress;
}

std::string OrderedView::ScratchText() {
  std::lock_guard lock(held_->mutex);
  return held_->scratch;
}

// Later work shows its steps in its entry's place, but what the worker
// reads stays what the worker set.
void OrderedView::SetProgress(int position) {
  if (!place_) {
    std::lock_guard lock(held_->mutex);
    held_->progress = position;
  }
  Post<&JobView::SetProgress>(position);
}

void OrderedView::SetScratchText(const std::string& text) {
  if (!place_) {
    std::lock_guard lock(held_->mutex);
    held_->scratch = text;
  }
  Post<&JobView::SetScratchText>(text);
}

}  // namespace taotu::job
