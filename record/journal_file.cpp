/*
 * Counts records appended under one mutex while a single background thread syncs whenever someone
 * waits, then runs each waiter whose mark the sync covered. Open first waits until nothing waits
 * and the thread is idle, then resets the counts. A failed append or sync drops the appender and
 * sets lost, after which waiters run at once.
 */
#include "record/journal_file.h"

#include <algorithm>

namespace taotu::record {

JournalFile::JournalFile() : thread_([this] { SyncAsAsked(); }) {}

JournalFile::~JournalFile() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  asked_.notify_all();
  thread_.join();
}

void JournalFile::Open(std::unique_ptr<platform::FileAppender> appender) {
  std::unique_lock lock(mutex_);
  // Waiting here keeps marks counted against the old file from being judged by the new file's
  // counts.
  idle_.wait(lock, [this] { return waiting_.empty() && !busy_; });
  appender_ = std::move(appender);
  appended_ = onDisk_ = 0;
  lost_ = false;
}

std::uint64_t JournalFile::Append(std::string_view record) {
  std::lock_guard lock(mutex_);
  if (!appender_) return appended_;
  if (appender_->Append(record)) return ++appended_;
  appender_.reset();
  lost_ = true;
  return appended_;
}

void JournalFile::WhenOnDisk(std::uint64_t mark, std::function<void()> then) {
  {
    std::lock_guard lock(mutex_);
    if (appender_ && mark > onDisk_) {
      waiting_.emplace_back(mark, std::move(then));
      asked_.notify_one();
      return;
    }
  }
  then();
}

bool JournalFile::Lost() const {
  std::lock_guard lock(mutex_);
  return lost_;
}

void JournalFile::SyncAsAsked() {
  std::unique_lock lock(mutex_);
  for (;;) {
    asked_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
    // Reached only when closing with nothing waiting, so waiters left at close are served first.
    if (waiting_.empty()) return;
    busy_ = true;
    // The sync covers only records appended before it starts: with appended_ 7, a waiter at mark 9
    // stays for the next round.
    const std::uint64_t upTo = appended_;
    // Kept alive here: a failed append may let go of it meanwhile.
    const std::shared_ptr<platform::FileAppender> appender = appender_;
    if (appender && onDisk_ < upTo) {
      lock.unlock();
      const bool synced = appender->Sync();
      lock.lock();
      if (synced) {
        onDisk_ = std::max(onDisk_, upTo);
      } else if (appender_ == appender) {
        appender_.reset();
        lost_ = true;
      }
    }
    std::vector<std::function<void()>> ready;
    std::erase_if(waiting_, [&](auto& waiter) {
      // Without an appender no mark can be reached, so every waiter runs.
      if (appender_ && waiter.first > onDisk_) return false;
      ready.push_back(std::move(waiter.second));
      return true;
    });
    lock.unlock();
    // Unlocked, so a callback may append or wait again without deadlock.
    for (const auto& then : ready) then();
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
}

}  // namespace taotu::record
