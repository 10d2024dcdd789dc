#pragma once
// The downloads of a job: each streams into a temporary file that takes its
// name on success, once the record that names the file is on the disk. A
// name claimed by a running download counts as present once that download
// ends; a second download of an address its entry fetched already takes the
// first one's bytes and outcome.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "transfer/entry.h"
#include "transfer/fetched_index.h"
#include "transfer/transfer_core.h"

namespace taotu::transfer {

class Downloads;

struct DownloadState {
  DownloadState(Downloads& downloads, const Entry& by) : downloads(downloads), by(by) {}

  // Set when it starts, then only read; the last two are let go when the
  // download ends (an entry's downloads are kept until the next entry, for
  // the addresses fetched again, and what they hold is memory in use).
  Downloads& downloads;
  Entry by;             // the entry that started it
  std::string fetched;  // the address as fetched
  std::string path;
  std::uint64_t recorded = 0;  // how far the record came with the file (TransferRecord::NewFile)
  std::string claim;           // the native path; until the name is given back
  std::shared_ptr<OrderedSteps::Slot> slot;  // until the outcome fills it

  // The HTTP client's loop thread alone until its transfer is done, then
  // the thread that gives the file its name (see Downloads::Name); read
  // after the download ended (the end is published under the lock).
  struct OnLoop {
    std::unique_ptr<platform::FileWriter> writer;  // opened with the first bytes
    std::string head;                              // the first bytes, for the picture check
    bool writeFailed = false;
  } loop;

  // Under the transfers' lock.
  struct Locked {
    bool ended = false;
    bool ok = false;
    bool cancelled = false;
    std::string reason;  // why it failed
    // Downloads of the same address by the same entry, waiting for these bytes.
    std::vector<std::shared_ptr<DownloadState>> followers;
  } locked;
};

class Downloads {
 public:
  explicit Downloads(TransferCore& core);

  Download Start(const Entry& by, const std::string& address, const std::string& path);
  // Writes `bytes` as the file `path` of `by` (Entry::Save): a temporary
  // file now, its name once the record of it is on the disk, the name
  // claimed till then.
  void Store(const Entry& by, const std::string& path, std::string_view bytes);
  bool Await(const Download& download);
  // Waits for a running download that claims the name, then tells whether
  // a file of that name is present.
  bool AwaitPresent(const std::string& path);

  // Under the lock.
  bool RunningLocked() const { return running_ > 0 || storing_ > 0; }
  // Entry `index` is under way: the addresses earlier entries fetched are
  // forgotten. Under the lock.
  void ForgetBeforeLocked(int index);
  // A new job: every address fetched is forgotten. Under the lock.
  void ClearLocked() { fetched_.Clear(); }

 private:
  // On the loop thread: the download's bytes came, or not.
  void End(const std::shared_ptr<DownloadState>& state, const platform::HttpResult& result);
  // Once the record names the file on the disk: the bytes take the name.
  void Name(const std::shared_ptr<DownloadState>& state);
  // A download whose file took its name (`ok`), or could not: a full disk
  // cuts it short, anything else is its outcome.
  void Written(const std::shared_ptr<DownloadState>& state, bool ok, const std::string& reason,
               std::string_view detail = {});
  // A Store whose record is on the disk: the file takes its name.
  void Stored(const std::shared_ptr<DownloadState>& state);
  // Takes the name `state->claim` for `state`: a name claimed again is the
  // later claim's. Under the lock.
  void ClaimLocked(const std::shared_ptr<DownloadState>& state);
  // Gives the name back unless a later claim holds it. Under the lock.
  void UnclaimLocked(const std::shared_ptr<DownloadState>& state);
  // A download's outcome, shown in its place and counted; then the
  // downloads waiting for its bytes take them. Without the lock.
  void Conclude(const std::shared_ptr<DownloadState>& state, bool ok, const std::string& reason,
                std::string_view detail = {});
  // A download a stop cut: neither shown nor counted, its entry cut, and so
  // are the downloads waiting for its bytes.
  void CutShort(const std::shared_ptr<DownloadState>& state);
  // The outcome in the download's place in the order: a line for the
  // download log, or none.
  void Show(const std::shared_ptr<DownloadState>& state, std::string logText);
  // A download of an address its entry fetched already: the bytes `source`
  // (ended) brought, under this download's name, with the same outcome.
  void TakeBytesOf(const std::shared_ptr<DownloadState>& state, const DownloadState& source);
  // An ended download gives back its name, its place and its entry's count;
  // under the lock.
  void ReleaseLocked(const std::shared_ptr<DownloadState>& state);

  TransferCore& core_;
  const int most_;  // running or waiting for a connection
  // Under the lock:
  int running_ = 0;
  int storing_ = 0;  // Stores waiting for their names
  // Native path -> the running download that claims it; the key is a view
  // of the download's own claim, which the map keeps alive.
  std::unordered_map<std::string_view, std::shared_ptr<DownloadState>> claims_;
  FetchedIndex fetched_;
};

}  // namespace taotu::transfer
