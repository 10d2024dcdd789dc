#pragma once
// Where the transfers of a job leave their trace: the files they make and
// the failures they meet, each under the entry that started it.
#include <string>

namespace taotu::transfer {

class TransferRecord {
 public:
  virtual ~TransferRecord() = default;
  // A file about to be made that was not there before (its path, GBK).
  virtual void NewFile(int entry, const std::string& path) = 0;
  // A download that was to make `path` (told as NewFile) failed or was cut:
  // it made nothing, whatever a later one may make under that name.
  virtual void NothingMade(int entry, const std::string& path) = 0;
  // A failed transfer: its address and reason, as the download log shows them.
  virtual void Failure(int entry, const std::string& failure) = 0;
};

}  // namespace taotu::transfer
