/*
 * Builds one TransferCore and hands it to Downloads, PageFetches and LaterQueue, so all of them
 * share one lock. Each method here takes that lock around the duties' Locked calls.
 */
#include "transfer/transfer_service.h"

namespace taotu::transfer {

TransferService::TransferService(platform::HttpClient& http, platform::FileSystem& files, OrderedSteps& steps,
                                 TransferRecord& record)
    : core_(http, files, steps, record), downloads_(core_), pages_(core_), later_(core_) {}

TransferService::~TransferService() {
  core_.WaitUntil(
      [this] { return later_.EmptyLocked() && !downloads_.RunningLocked() && !pages_.RunningLocked(); });
}

void TransferService::BeginJob() {
  core_.BeginJob();
  auto lock = core_.Lock();
  pages_.ClearLocked();
  // Entry 0 owns any fetches made before the first NewEntry.
  pages_.BeginEntryLocked(0);
  downloads_.ClearLocked();
}

Entry TransferService::NewEntry(int index, std::string address) {
  {
    auto lock = core_.Lock();
    pages_.BeginEntryLocked(index);
    // Downloads kept for earlier entries are dropped once a later entry begins.
    downloads_.ForgetBeforeLocked(index);
  }
  return Entry(*this, std::make_shared<EntryLedger>(index, std::move(address)), nullptr);
}

void TransferService::FetchAhead(int index, const std::string& address, FollowUps followUps) {
  pages_.FetchAhead(index, address, std::move(followUps));
}

bool TransferService::Idle() const {
  auto lock = core_.Lock();
  // Unlike the wait test, Idle also needs the ordered steps emptied.
  return later_.EmptyLocked() && !downloads_.RunningLocked() && !pages_.RunningLocked() &&
         core_.steps.Empty();
}

void TransferService::AwaitAll() {
  core_.WaitUntil(
      [this] { return later_.EmptyLocked() && !downloads_.RunningLocked() && !pages_.RunningLocked(); });
  // WaitUntil flushes only before each test, so steps queued by the last transfer to end are shown
  // here.
  core_.steps.Flush();
  auto lock = core_.Lock();
  pages_.ClearLocked();
}

int TransferService::DownloadedCount() const {
  auto lock = core_.Lock();
  return core_.downloadedLocked;
}

}  // namespace taotu::transfer
