#include "record/finished_entries.h"

namespace taotu::record {

namespace {

// Finished entries wait this long for the sync that puts their files on the
// disk: one sync a second costs a long job little, and a power cut loses at
// most the last second's entries, which then run again.
constexpr auto kSyncInterval = std::chrono::seconds(1);

}  // namespace

void FinishedEntries::Begin() {
  waiting_.clear();
  unsynced_.clear();
  syncing_.clear();
  lastSync_ = clock_.Steady();
}

void FinishedEntries::Started(const transfer::Entry& entry) {
  waiting_.insert_or_assign(entry.Index(), entry);
}

void FinishedEntries::Round(const std::string& jobFolderPath, int next, bool closing, bool stuck) {
  for (auto it = waiting_.begin(); it != waiting_.end() && it->first < next;) {
    if (!it->second.Settled()) {
      ++it;
      continue;
    }
    if (!it->second.Cut()) unsynced_.push_back(it->first);
    it = waiting_.erase(it);
  }
  if (stuck) unsynced_.clear();
  // The sync runs beside the dispatcher, which goes on handing out entries.
  if (sync_.valid() && (closing || sync_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
    if (sync_.get() && !stuck) {
      for (const int entry : syncing_) record_.Finished(entry);
    }
    syncing_.clear();
  }
  if (unsynced_.empty()) return;
  if (closing) {
    if (files_.SyncFileSystemOf(jobFolderPath)) {
      for (const int entry : unsynced_) record_.Finished(entry);
    }
    unsynced_.clear();
    return;
  }
  const auto now = clock_.Steady();
  if (sync_.valid() || now - lastSync_ < kSyncInterval) return;
  lastSync_ = now;
  syncing_.swap(unsynced_);
  sync_ = std::async(std::launch::async,
                     [&files = files_, folder = jobFolderPath] { return files.SyncFileSystemOf(folder); });
}

bool FinishedEntries::WriteFailedList(const std::string& path, const std::vector<std::string>& entries) {
  std::string list;
  for (const int entry : record_.FailedEntries()) {
    if (entry <= static_cast<int>(entries.size()))
      list += entries[static_cast<std::size_t>(entry - 1)] + "\r\n";
  }
  return list.empty() || files_.WriteFile(path, list);
}

}  // namespace taotu::record
