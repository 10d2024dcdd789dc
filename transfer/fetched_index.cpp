/*
 * Keeps an open-addressing table of shared download states keyed by entry index and fetched
 * address, probed linearly from the hash masked to the table size. FindOrAdd grows the table
 * before each insert so it stays at most half full, which keeps a free slot for every probe to end
 * on. ForgetBefore drops downloads of earlier entries by rebuilding the table from the kept slots,
 * because blanking a slot in place would break the probe chains that run past it.
 */
#include "transfer/fetched_index.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <utility>

#include "transfer/downloads.h"

namespace taotu::transfer {

namespace {

std::size_t HashOf(int entry, std::string_view fetched) {
  // XOR mixes the entry into the address's hash, so the same address fetched by two entries
  // usually lands in different slots.
  return std::hash<std::string_view>()(fetched) ^ static_cast<std::size_t>(entry);
}

}  // namespace

std::shared_ptr<DownloadState> FetchedIndex::FindOrAdd(int entry, std::string_view fetched,
                                                       const std::shared_ptr<DownloadState>& download) {
  // Grows before inserting: with 32 of 64 slots used, (32 + 1) * 2 = 66 > 64, so the table doubles
  // to 128. An empty table of size 0 becomes 64. The minimum int as keepFrom keeps every download.
  if ((used_ + 1) * 2 > slots_.size())
    Rebuild(std::max<std::size_t>(64, slots_.size() * 2), std::numeric_limits<int>::min());
  const std::size_t hash = HashOf(entry, fetched);
  // The mask works only because the size is a power of two.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (!slot.download) {
      slot = {hash, download};
      ++used_;
      newest_ = std::max(newest_, entry);
      return nullptr;
    }
    // The stored hash is compared first, so most non-matching slots are passed without reading the
    // download.
    if (slot.hash == hash && slot.download->by.Index() == entry && slot.download->fetched == fetched)
      return slot.download;
  }
}

void FetchedIndex::ForgetBefore(int entry) {
  // Most often every download noted is an earlier entry's: the table goes,
  // however big one entry made it, without a look at each slot.
  if (newest_ < entry) return Clear();
  std::size_t kept = 0;
  for (const Slot& slot : slots_) kept += slot.download && slot.download->by.Index() >= entry;
  // With 40 downloads kept, bit_ceil(82) = 128 slots, so one more insert still leaves the table at
  // most half full.
  Rebuild(std::max<std::size_t>(64, std::bit_ceil(2 * kept + 2)), entry);
}

void FetchedIndex::Clear() {
  slots_ = {};
  used_ = 0;
  newest_ = std::numeric_limits<int>::min();
}

void FetchedIndex::Place(Slot slot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slot.hash & mask;
  while (slots_[i].download) i = (i + 1) & mask;
  slots_[i] = std::move(slot);
  ++used_;
}

void FetchedIndex::Rebuild(std::size_t size, int keepFrom) {
  std::vector<Slot> old(size);
  old.swap(slots_);
  used_ = 0;
  for (Slot& slot : old) {
    if (slot.download && slot.download->by.Index() >= keepFrom) Place(std::move(slot));
  }
}

}  // namespace taotu::transfer
