#pragma once
// Where the transfers of a job leave their trace: the files they make and
// the failures they meet, each under the entry that started it.
#include <cstdint>
#include <functional>
#include <string>

namespace taotu::transfer {

class TransferRecord {
 public:
  virtual ~TransferRecord() = default;
  // A file about to be made that was not there before (its path, GBK).
  // Gives how far the record has come with it, for WhenRecorded.
  virtual std::uint64_t NewFile(int entry, const std::string& path) = 0;
  // A download that was to make `path` (told as NewFile) failed or was cut:
  // it made nothing, whatever a later one may make under that name.
  virtual void NothingMade(int entry, const std::string& path) = 0;
  // A failed transfer: its address and reason, as the download log shows them.
  virtual void Failure(int entry, const std::string& failure) = 0;
  // Runs `then` once the record is on the disk as far as `mark` (as NewFile
  // gave it): at once when it is, else on a thread of the record's own. A
  // download's file takes its name only then, so that no power cut leaves
  // a name that the record does not give back to its entry. This default
  // keeps nothing on a disk: `then` runs at once.
  virtual void WhenRecorded(std::uint64_t /*mark*/, std::function<void()> then) { then(); }
};

}  // namespace taotu::transfer
