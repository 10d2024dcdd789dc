#pragma once
// The first download of each address (as fetched) by each entry, so that a
// second download of it by the same entry takes the first one's bytes. One
// flat table of hashes beside the downloads, probed in place: a lookup
// reads one line of the table and, on a likely match, the download's
// address, where a node-based map would read several scattered nodes that
// the work between two downloads has pushed out of the caches.
#include <cstddef>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace taotu::transfer {

struct DownloadState;

class FetchedIndex {
 public:
  // The download `entry` made of `fetched` when there is one; otherwise
  // `download` is noted as it, and null comes back.
  std::shared_ptr<DownloadState> FindOrAdd(int entry, std::string_view fetched,
                                           const std::shared_ptr<DownloadState>& download);
  // Every download of an entry before `entry` is forgotten.
  void ForgetBefore(int entry);
  void Clear();

 private:
  struct Slot {
    std::size_t hash = 0;
    std::shared_ptr<DownloadState> download;  // null: a free slot
  };
  void Place(Slot slot);
  void Rebuild(std::size_t size, int keepFrom);

  std::vector<Slot> slots_;  // a power of two long, at most half full
  std::size_t used_ = 0;
  int newest_ = std::numeric_limits<int>::min();  // the latest entry noted, or less
};

}  // namespace taotu::transfer
