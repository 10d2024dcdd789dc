#include "transfer/later_queue.h"

namespace taotu::transfer {

namespace {

// Pieces of later work let wait, per connection: the worker runs ahead of
// the outcomes by about as far as its downloads do.
constexpr std::size_t kLaterPerConnection = 4;

}  // namespace

LaterQueue::LaterQueue(TransferCore& core)
    : core_(core),
      most_(static_cast<std::size_t>(core.http.Connections()) * kLaterPerConnection),
      thread_([this] { Run(); }) {}

LaterQueue::~LaterQueue() {
  core_.WaitUntil([this] { return queue_.empty(); });
  {
    auto lock = core_.Lock();
    closing_ = true;
  }
  asked_.notify_all();
  thread_.join();
}

void LaterQueue::Ask(const Entry& by, std::function<void(const Entry& later)> work) {
  // Work that later work asks for is in its turn already.
  if (!core_.Concurrent() || by.InLater()) return work(by);
  core_.WaitUntil([&] { return queue_.size() < most_; });
  // Its place in the window's order is here, among the worker's steps.
  Entry later(*by.service_, by.ledger_, core_.steps.ReserveSection(by.Place()));
  {
    auto lock = core_.Lock();
    ++by.ledger_->running;
    queue_.push_back({std::move(later), std::move(work)});
  }
  asked_.notify_one();
}

void LaterQueue::Run() {
  for (;;) {
    std::optional<Work> next;
    {
      auto lock = core_.Lock();
      asked_.wait(lock, [this] { return !queue_.empty() || closing_; });
      if (queue_.empty()) return;
      // It stays in the queue, counted, until it has run.
      next.emplace(queue_.front());
    }
    next->work(next->entry);
    core_.steps.Close(next->entry.Place());
    {
      auto lock = core_.Lock();
      queue_.pop_front();
      --next->entry.ledger_->running;
    }
    core_.Ended();
  }
}

}  // namespace taotu::transfer
