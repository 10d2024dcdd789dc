#pragma once
// The pages (and files to read) a job fetches, each once per entry: the
// worker's own fetches and those made ahead for the entries coming next.
// A page fetched ahead may lead to further pages (FollowUps); those are
// worked out on the look-ahead thread, never on the HTTP client's.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "transfer/entry.h"
#include "transfer/transfer_core.h"

namespace taotu::transfer {

// The further pages a fetched page leads to, fetched ahead for its entry.
// Runs on the look-ahead thread.
using FollowUps = std::function<std::vector<std::string>(const std::string& page)>;

class PageFetches {
 public:
  explicit PageFetches(TransferCore& core);
  // Waits for the fetches under way and the look-ahead thread.
  ~PageFetches();
  PageFetches(const PageFetches&) = delete;
  PageFetches& operator=(const PageFetches&) = delete;

  std::optional<std::string> AwaitFetch(const Entry& by, const std::string& address);
  std::string FinalAddressOf(const Entry& by, const std::string& address);
  // Starts fetching a page that entry `index` will ask for, and then the
  // pages `followUps` names in it. Nothing is shown until the entry asks.
  void FetchAhead(int index, const std::string& address, FollowUps followUps);

  // Entry `index` is under way: the pages of earlier entries are dropped,
  // and none is fetched ahead for them any more. Under the lock.
  void BeginEntryLocked(int index);
  // Under the lock.
  bool RunningLocked() const { return ahead_ > 0; }
  // Every page is dropped; under the lock.
  void ClearLocked() { pages_.clear(); }

 private:
  struct Page {
    bool ended = false;
    bool reported = false;
    platform::HttpResult result;
  };
  // A page fetched ahead whose follow-ups are still to be worked out.
  struct FollowUpWork {
    int index;
    std::shared_ptr<Page> page;
    FollowUps followUps;
  };

  // The handlers of a fetch that keep its body and its result in `page`;
  // `ended` runs, without the lock, once the result is in.
  platform::TransferHandlers Handlers(const std::shared_ptr<Page>& page, std::function<void()> ended);
  // The look-ahead thread.
  void RunFollowUps();

  TransferCore& core_;
  // Under the lock:
  std::map<std::pair<int, std::string>, std::shared_ptr<Page>> pages_;  // (entry, address)
  int current_ = 0;                                                     // the entry under way
  int ahead_ = 0;  // fetches ahead and follow-up work not yet done
  std::deque<FollowUpWork> followUps_;
  std::condition_variable followUpsAsked_;
  bool closing_ = false;
  std::thread followUpThread_;  // last: it starts once the rest is set up
};

}  // namespace taotu::transfer
