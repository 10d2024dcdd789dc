/*
 * Keeps the same tree of steps, outcome slots and sections. Here the place a step goes comes from
 * the calling thread: while an Into object lives on a thread, that thread's appends go into the
 * Into's section rather than the main order. Into saves the thread's previous window and section
 * and restores them when it ends, so Into objects may nest. Post and Close flush at once, while
 * Fill leaves its outcome for the next flush.
 */
#include "transfer/ordered_window.h"

#include <optional>

namespace taotu::transfer {

struct OrderedWindow::Slot {
  bool filled = false;
  std::string logText;
};

struct OrderedWindow::Section {
  std::deque<Step> steps;
  bool closed = false;
};

namespace {

// The section the calling thread writes into, and whose it is.
thread_local const OrderedWindow* tWindow = nullptr;
// A plain pointer: the caller's shared_ptr must keep the section alive while the Into lives.
thread_local OrderedWindow::Section* tSection = nullptr;

}  // namespace

OrderedWindow::Into::Into(OrderedWindow& window, const std::shared_ptr<Section>& section)
    : previousWindow_(tWindow), previousSection_(tSection) {
  tWindow = &window;
  tSection = section.get();
}

OrderedWindow::Into::~Into() {
  tWindow = previousWindow_;
  tSection = previousSection_;
}

// Comparing with this means that a thread writing into another window's section still appends to
// this window's main order.
bool OrderedWindow::WritingInto() const { return tWindow == this && tSection; }

std::deque<OrderedWindow::Step>& OrderedWindow::Target() { return WritingInto() ? tSection->steps : steps_; }

void OrderedWindow::Append(Step step) {
  std::lock_guard lock(mutex_);
  Target().push_back(std::move(step));
}

std::shared_ptr<OrderedWindow::Slot> OrderedWindow::Reserve() {
  auto slot = std::make_shared<Slot>();
  // Step holds, in order, show, slot and section.
  Append({nullptr, slot, nullptr});
  return slot;
}

void OrderedWindow::Fill(const std::shared_ptr<Slot>& slot, std::string logText) {
  std::lock_guard lock(mutex_);
  slot->logText = std::move(logText);
  slot->filled = true;
}

std::shared_ptr<OrderedWindow::Section> OrderedWindow::ReserveSection() {
  auto section = std::make_shared<Section>();
  Append({nullptr, nullptr, section});
  return section;
}

void OrderedWindow::Close(const std::shared_ptr<Section>& section) {
  {
    std::lock_guard lock(mutex_);
    section->closed = true;
  }
  Flush();
}

void OrderedWindow::Post(std::function<void()> show) {
  Append({std::move(show), nullptr, nullptr});
  Flush();
}

void OrderedWindow::Log(std::string text) {
  // Unlike a slot's outcome, an empty text here is still handed to showLog_.
  Post([this, text = std::move(text)] { showLog_(text); });
}

namespace {

// The first step of `steps` that may be shown, taken out, looking into the
// sections in their turn; nullopt when the first step waits or there is none.
template <class Step>
std::optional<Step> TakeNext(std::deque<Step>& steps) {
  while (!steps.empty()) {
    Step& front = steps.front();
    if (front.section) {
      if (auto inner = TakeNext(front.section->steps)) return inner;
      // The section blocks the steps after it until it is both closed and empty, then it is
      // dropped.
      if (!front.section->closed || !front.section->steps.empty()) return std::nullopt;
      steps.pop_front();
      continue;
    }
    if (front.slot && !front.slot->filled) return std::nullopt;
    Step step = std::move(front);
    steps.pop_front();
    return step;
  }
  return std::nullopt;
}

}  // namespace

void OrderedWindow::Flush() {
  // There is no empty-queue shortcut here, so every flush takes both locks.
  std::lock_guard flushing(flushing_);
  for (;;) {
    std::optional<Step> step;
    {
      std::lock_guard lock(mutex_);
      step = TakeNext(steps_);
    }
    if (!step) return;
    if (step->show) {
      step->show();
    } else if (!step->slot->logText.empty()) {
      showLog_(step->slot->logText);
    }
  }
}

bool OrderedWindow::Empty() const {
  // Only the main order is checked; sections hang off its steps.
  std::lock_guard lock(mutex_);
  return steps_.empty();
}

}  // namespace taotu::transfer
