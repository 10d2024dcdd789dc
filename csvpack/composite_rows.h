#pragma once
// The composite package's rows, newest first, each converted once. A run
// keeps every row it exported (the file lists them all and is rewritten
// whole), so they live in a scratch file with only their places in memory,
// and a shop of many thousand items holds little. Where no scratch file can
// be had, or it fails, they stay in memory.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scratch_file.h"

namespace taotu::csvpack {

class CompositeRows {
 public:
  CompositeRows();
  ~CompositeRows();

  void PushFront(std::string row);
  std::size_t Size() const;
  void Clear();
  // Hands `take` each row, newest first, while it returns true; false when
  // `take` stopped or a row could not be read back.
  bool ForEach(const std::function<bool(std::string_view row)>& take) const;
  // Every row, newest first.
  std::vector<std::string> All() const;

 private:
  struct Place {
    std::uint64_t offset;
    std::size_t size;
  };
  // The file failed: its rows move to memory, and so do the next ones.
  void MoveToMemory();

  std::unique_ptr<platform::ScratchFile> file_;
  std::vector<Place> places_;          // oldest first, in the file
  std::vector<std::string> inMemory_;  // oldest first, without a file
};

}  // namespace taotu::csvpack
