// The journal's syncs: what waits for its records runs once a sync that
// began after they were appended ended, the waits that come during a sync
// share the next one, and a journal that cannot be synced lets them go.
#include "record/journal_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace taotu {
namespace {

// Guards against a sync that never comes, at ten times what a loaded
// machine needs.
constexpr auto kDeadline = std::chrono::seconds(10);

// Appends to memory; each sync holds until the test lets it end.
class HeldAppender final : public platform::FileAppender {
 public:
  bool Append(std::string_view bytes) override {
    std::lock_guard lock(mutex_);
    bytes_ += bytes;
    return true;
  }
  bool Sync() override {
    std::unique_lock lock(mutex_);
    ++syncs_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_ >= syncs_; });
    return !failing_;
  }
  // Waits until `count` syncs have begun.
  bool AwaitSyncs(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] { return syncs_ >= count; });
  }
  void Release(int syncs, bool failing = false) {
    std::lock_guard lock(mutex_);
    released_ = syncs;
    failing_ = failing;
    changed_.notify_all();
  }
  int Syncs() {
    std::lock_guard lock(mutex_);
    return syncs_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string bytes_;
  int syncs_ = 0, released_ = 0;
  bool failing_ = false;
};

// Counts what ran, and waits for it.
class Ran {
 public:
  std::function<void()> One() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  int Count() {
    std::lock_guard lock(mutex_);
    return count_;
  }
  bool Await(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

TEST(JournalFile, WaitsRunOnceTheirRecordsAreOnTheDiskOneSyncForManyOfThem) {
  auto held = std::make_unique<HeldAppender>();
  HeldAppender& appender = *held;
  record::JournalFile journal;
  journal.Open(std::move(held));
  Ran ran;

  const std::uint64_t first = journal.Append("D 1 0\n");
  EXPECT_EQ(first, 1u);
  journal.WhenOnDisk(first, ran.One());
  ASSERT_TRUE(appender.AwaitSyncs(1));
  // Appended while the first sync runs: that sync does not cover them.
  for (int k = 2; k <= 50; ++k)
    journal.WhenOnDisk(journal.Append("D " + std::to_string(k) + " 0\n"), ran.One());
  EXPECT_EQ(ran.Count(), 0);
  appender.Release(1);
  ASSERT_TRUE(ran.Await(1));
  ASSERT_TRUE(appender.AwaitSyncs(2));
  EXPECT_EQ(ran.Count(), 1);
  appender.Release(2);
  ASSERT_TRUE(ran.Await(50));
  EXPECT_EQ(appender.Syncs(), 2);

  // On the disk already, or nothing appended: at once, on the caller's thread.
  std::thread::id where;
  journal.WhenOnDisk(first, [&where] { where = std::this_thread::get_id(); });
  EXPECT_EQ(where, std::this_thread::get_id());
  journal.WhenOnDisk(0, ran.One());
  EXPECT_EQ(ran.Count(), 51);

  // A sync that fails loses the journal: the wait goes on, and nothing more
  // is appended.
  journal.WhenOnDisk(journal.Append("D 51 0\n"), ran.One());
  appender.Release(3, true);
  ASSERT_TRUE(ran.Await(52));
  EXPECT_TRUE(journal.Lost());
  EXPECT_EQ(journal.Append("D 52 0\n"), 51u);
  journal.WhenOnDisk(52, ran.One());
  EXPECT_EQ(ran.Count(), 53);
}

}  // namespace
}  // namespace taotu
