/*
 * Keeps the steps still to show as a tree of deques: the main order holds plain steps, slots that
 * wait for a transfer's log text, and sections whose own deques hold the steps of later work.
 * Steps are appended under mutex_ at the place the caller names, and slots and sections are filled
 * or closed later from any thread. Flush walks the tree from the front with TakeNext and hands on
 * every step up to the first unfilled slot or open section. flushing_ lets one thread hand steps
 * on at a time, and pending_ lets a flush skip the locks when the main order is empty.
 */
#include "transfer/ordered_steps.h"

#include <optional>

namespace taotu::transfer {

struct OrderedSteps::Slot {
  bool filled = false;
  std::string logText;
};

struct OrderedSteps::Section {
  std::deque<Step> steps;
  bool closed = false;
};

void OrderedSteps::Append(const Place& at, Step step) {
  std::lock_guard lock(mutex_);
  (at ? at->steps : steps_).push_back(std::move(step));
  // Set for a step into a section too, since a flush reaches it by walking down from the main
  // order.
  pending_ = true;
}

std::shared_ptr<OrderedSteps::Slot> OrderedSteps::Reserve(const Place& at) {
  auto slot = std::make_shared<Slot>();
  Append(at, {nullptr, nullptr, slot, nullptr, {}});
  return slot;
}

void OrderedSteps::Fill(const std::shared_ptr<Slot>& slot, std::string logText) {
  std::lock_guard lock(mutex_);
  // Written under mutex_ because TakeNext reads `filled` under it. Nothing is flushed here, so the
  // outcome shows at the next flush.
  slot->logText = std::move(logText);
  slot->filled = true;
}

OrderedSteps::Place OrderedSteps::ReserveSection(const Place& at) {
  auto section = std::make_shared<Section>();
  Append(at, {nullptr, nullptr, nullptr, section, {}});
  return section;
}

void OrderedSteps::Close(const Place& section) {
  {
    std::lock_guard lock(mutex_);
    section->closed = true;
  }
  Flush();
}

template <class Show>
bool OrderedSteps::ShowAtOnce(const Place& at, Show&& show) {
  // A step into a section must wait for the section's turn.
  if (at) return false;
  // Held through the check and the show, so no flush can hand on a step between them.
  std::lock_guard flushing(flushing_);
  {
    std::lock_guard lock(mutex_);
    // Any queued step, even one that could show now, goes first, so the new step queues behind it.
    if (!steps_.empty()) return false;
  }
  show();
  return true;
}

void OrderedSteps::Post(const Place& at, std::function<void()> show) {
  if (ShowAtOnce(at, [&] { show(); })) return;
  Append(at, {std::move(show), nullptr, nullptr, nullptr, {}});
  Flush();
}

void OrderedSteps::Post(const Place& at, std::function<void(const std::string& text)> show,
                        std::string text) {
  if (ShowAtOnce(at, [&] { show(text); })) return;
  Append(at, {nullptr, std::move(show), nullptr, nullptr, std::move(text)});
  Flush();
}

void OrderedSteps::Log(const Place& at, std::string text) {
  if (ShowAtOnce(at, [&] {
        if (!text.empty()) showLog_(text);
      }))
    return;
  Append(at, {nullptr, nullptr, nullptr, nullptr, std::move(text)});
  Flush();
}

namespace {

// The first step of `steps` that may be shown, taken out, looking into the
// sections in their turn; nullopt when the first step waits or there is none.
template <class Step>
std::optional<Step> TakeNext(std::deque<Step>& steps) {
  while (!steps.empty()) {
    Step& front = steps.front();
    if (front.section) {
      // A section stays at the front until it is closed and drained. An open, empty section
      // returns nullopt and holds back everything after it.
      if (auto inner = TakeNext(front.section->steps)) return inner;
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

void OrderedSteps::Flush() {
  if (!pending_) return;
  std::lock_guard flushing(flushing_);
  for (;;) {
    std::optional<Step> step;
    bool more = false;
    {
      std::lock_guard lock(mutex_);
      step = TakeNext(steps_);
      more = pending_ = !steps_.empty();
    }
    if (!step) return;
    if (step->show) {
      step->show();
    } else if (step->showText) {
      step->showText(step->text);
    } else if (const std::string& text = step->slot ? step->slot->logText : step->text; !text.empty()) {
      showLog_(text);
    }
    // A step added meanwhile is flushed by the thread that added it.
    if (!more) return;
  }
}

bool OrderedSteps::Empty() const {
  std::lock_guard lock(mutex_);
  return steps_.empty();
}

}  // namespace taotu::transfer
