#pragma once
// The work asked for Later by the entries: run on the later-work thread,
// one piece after the other in the order asked, each given its entry with
// the section of the window's order reserved where it was asked.
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

#include "transfer/entry.h"
#include "transfer/transfer_core.h"

namespace taotu::transfer {

class LaterQueue {
 public:
  explicit LaterQueue(TransferCore& core);
  // Runs what waits, then ends the later-work thread.
  ~LaterQueue();
  LaterQueue(const LaterQueue&) = delete;
  LaterQueue& operator=(const LaterQueue&) = delete;

  void Ask(const Entry& by, std::function<void(const Entry& later)> work);
  // Under the lock.
  bool EmptyLocked() const { return queue_.empty(); }

 private:
  struct Work {
    Entry entry;  // its place: the section reserved for it
    std::function<void(const Entry& later)> work;
  };
  // The later-work thread.
  void Run();

  TransferCore& core_;
  const std::size_t most_;  // pieces let wait
  // Under the lock:
  std::deque<Work> queue_;  // the one running first, then those waiting
  std::condition_variable asked_;
  bool closing_ = false;
  std::thread thread_;  // last: it starts once the rest is set up
};

}  // namespace taotu::transfer
