/*
 * Fetches pages through the core's transfers and keeps one Page per entry index and address,
 * shared by the worker that waits on it and by fetches made ahead. A Page is written only in the
 * done handler under the core's lock, and it is read once `ended` is seen. AwaitFetch starts a
 * fetch only when no Page exists for its key, so a fetch made ahead is waited on rather than
 * repeated. A fetch made ahead counts in ahead_ until its follow-ups are worked out on the
 * follow-up thread.
 */
#include "transfer/page_fetches.h"

namespace taotu::transfer {

PageFetches::PageFetches(TransferCore& core) : core_(core), followUpThread_([this] { RunFollowUps(); }) {}

PageFetches::~PageFetches() {
  // Waits for ahead_ to reach zero first, so no done handler queues follow-up work after the
  // thread has ended.
  core_.WaitUntil([this] { return ahead_ == 0; });
  {
    auto lock = core_.Lock();
    closing_ = true;
  }
  followUpsAsked_.notify_all();
  followUpThread_.join();
}

void PageFetches::BeginEntryLocked(int index) {
  current_ = index;
  // Dropped from the map only; handlers and waiters that hold a Page keep it alive.
  std::erase_if(pages_, [index](const auto& page) { return page.first.first < index; });
}

platform::TransferHandlers PageFetches::Handlers(const std::shared_ptr<Page>& page,
                                                 std::function<void()> ended) {
  auto body = std::make_shared<std::string>();
  platform::TransferHandlers handlers;
  handlers.body = [this, body](std::string_view bytes) {
    core_.bytes += static_cast<long long>(bytes.size());
    return body->append(bytes), true;
  };
  // Clears the body when the transfer restarts, so the bytes of the earlier attempt are not kept.
  handlers.restart = [body] { body->clear(); };
  handlers.done = [this, page, body, ended = std::move(ended)](platform::HttpResult result) {
    result.body = std::move(*body);
    {
      auto lock = core_.Lock();
      page->result = std::move(result);
      page->ended = true;
    }
    // `ended` runs after the lock is released, because FetchAhead's callback takes the lock
    // itself.
    if (ended) ended();
    core_.Ended();
  };
  return handlers;
}

std::optional<std::string> PageFetches::AwaitFetch(const Entry& by, const std::string& address) {
  std::shared_ptr<Page> page;
  bool fetchNow = false;
  {
    auto lock = core_.Lock();
    // operator[] inserts a null pointer for a new key, so only the first asker creates the Page
    // and starts the fetch.
    std::shared_ptr<Page>& known = pages_[{by.Index(), address}];
    if (!known) {
      known = std::make_shared<Page>();
      fetchNow = true;
    }
    page = known;
  }
  if (fetchNow) {
    // Started, not got: a stop must be able to end it.
    platform::TransferHandlers handlers = Handlers(page, nullptr);
    handlers.waitedFor = true;
    core_.StartTransfer(address, std::move(handlers));
  }
  // Waits whether this call, a fetch made ahead or another caller started the fetch.
  core_.WaitUntil([&] { return page->ended; });

  auto lock = core_.Lock();
  if (page->result.ok()) return page->result.body;
  if (page->result.cancelled) {
    by.ledger_->cut = true;
    return std::nullopt;
  }
  // A failure is reported once per page; a later ask for the same page gets nullopt silently.
  if (page->reported) return std::nullopt;
  page->reported = true;
  const std::string reason = FailureReason(page->result);
  const std::string detail = FailureDetail(page->result);
  // ReportFailure runs without the lock.
  lock.unlock();
  core_.ReportFailure(by, address, reason, detail);
  return std::nullopt;
}

std::string PageFetches::FinalAddressOf(const Entry& by, const std::string& address) {
  auto lock = core_.Lock();
  const auto page = pages_.find({by.Index(), address});
  // An empty string when the page was never fetched for this entry or has not ended.
  return page == pages_.end() || !page->second->ended ? std::string() : page->second->result.finalAddress;
}

void PageFetches::FetchAhead(int index, const std::string& address, FollowUps followUps) {
  auto page = std::make_shared<Page>();
  {
    auto lock = core_.Lock();
    // An entry already passed gets nothing fetched ahead.
    if (index < current_) return;
    auto [known, added] = pages_.try_emplace({index, address}, page);
    if (!added) return;
    ++ahead_;
  }
  core_.StartTransfer(address, Handlers(page, [this, index, page, followUps = std::move(followUps)] {
                        auto lock = core_.Lock();
                        // Only a successful page with follow-ups goes to the follow-up thread, and
                        // that thread later decrements ahead_; in every other case ahead_ drops
                        // here.
                        if (followUps && page->result.ok()) {
                          followUps_.push_back({index, page, followUps});
                          followUpsAsked_.notify_one();
                        } else {
                          --ahead_;
                        }
                      }));
}

void PageFetches::RunFollowUps() {
  for (;;) {
    FollowUpWork work;
    {
      auto lock = core_.Lock();
      // The transfers' lock is the one the waits use: wait on it here too.
      followUpsAsked_.wait(lock, [this] { return !followUps_.empty() || closing_; });
      if (followUps_.empty()) return;
      work = std::move(followUps_.front());
      followUps_.pop_front();
    }
    // The page stays as it is once ended: read without the lock. After a
    // stop, what waits here is let go unread: working out a big page takes
    // a while, and the stop must not wait for every page fetched ahead.
    if (!core_.Stopped()) {
      const std::vector<std::string> more = work.followUps(work.page->result.body);
      // Follow-up fetches pass no FollowUps, so the chain stops after one level. Each of them
      // raises ahead_ before this work lowers it, so ahead_ does not reach zero while fetches
      // remain.
      for (const std::string& next : more) FetchAhead(work.index, next, nullptr);
    }
    {
      auto lock = core_.Lock();
      --ahead_;
    }
    core_.Ended();
  }
}

}  // namespace taotu::transfer
