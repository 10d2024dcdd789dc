#pragma once
// One entry of a job as its transfers see it. The dispatcher makes one per
// entry (TransferService::NewEntry) and hands it to the worker; every
// download, page fetch, write and failure of the entry goes through it, so
// each counts for that entry and shows at its place in the window's order.
// Later work gets an Entry of its own: the same entry, its place the
// section reserved where the work was asked. An Entry is a small value:
// copies share the entry's ledger.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "transfer/ordered_steps.h"

namespace taotu::transfer {

class TransferService;

// The download log's line for an address: the address as it is fetched, so
// always one line, then CR LF.
std::string AddressLogLine(std::string_view address);
struct DownloadState;
// A download under way; ask the entry whether it succeeded.
using Download = std::shared_ptr<const DownloadState>;

// What the transfers keep of an entry; under the transfers' one lock.
struct EntryLedger {
  EntryLedger(int index, std::string address) : index(index), address(std::move(address)) {}
  const int index;            // 1-based, in job order; 0 for the job's own files
  const std::string address;  // its line of the list; "" for the job's own files
  int running = 0;            // its downloads and later work under way
  bool cut = false;           // a stop (or a full disk) cut some of its work short
};

class Entry {
 public:
  int Index() const { return ledger_->index; }
  // The entry's line of the list, as the worker takes it.
  const std::string& Address() const { return ledger_->address; }
  // Where what it shows goes: the main order, or a later work's section.
  const OrderedSteps::Place& Place() const { return place_; }
  // True for the entry given to later work.
  bool InLater() const { return place_ != nullptr; }

  // Waits for the end of a running download that claims the name, then
  // tells whether a file of that name is present.
  bool AwaitPresent(const std::string& path) const;
  // Records `path` as made by this entry when it is not there yet; called
  // before the file is written, it returns once that record is on the disk
  // (a name it does not give back to the entry must not outlive a power
  // cut).
  void NoteNewFile(const std::string& path) const;
  // Writes a whole file, recorded as this entry's when it is new. It takes
  // its name once that record is on the disk; till then a wait for the name
  // (AwaitPresent) waits for it, and the entry is not settled. A failure is
  // reported as ReportWriteFailure does, shown here in the entry's order.
  void Save(const std::string& path, const std::string& bytes) const;

  // Starts fetching `address` into `path`; the body streams to a temporary
  // file that takes the name on success. A failure writes nothing under
  // `path` (so a later entry of the same name is fetched again), and shows
  // "下载失败：" + address + " " + reason in the download log, counted.
  // Waits while too many downloads run already.
  Download StartDownload(const std::string& address, const std::string& path) const;
  // Waits for the download's end; true when it made its file.
  bool AwaitDownload(const Download& download) const;

  // A page or a file to read, fetched once per entry: a second fetch of the
  // same address by the same entry gets the same answer. A failure is shown
  // and counted once, and gives nullopt.
  std::optional<std::string> AwaitFetch(const std::string& address) const;
  // Where the answer to this entry's fetch of `address` came from, after
  // redirects; "" before the fetch or when not known.
  std::string FinalAddressOf(const std::string& address) const;

  // Shows "下载失败：" + address + " " + reason in the download log, counted.
  void ReportFailure(const std::string& address, const std::string& reason) const;
  // The same for a file that could not be written, shown as this disk names
  // it; when the disk is full, the job stops instead and the entry is cut.
  void ReportWriteFailure(const std::string& path) const;

  // Work of this entry that needs the outcome of its downloads (and so waits
  // for them), done without holding the worker back: on the later-work
  // thread, one piece after the other in the order asked, given an Entry
  // whose place is where it was asked. The entry is not settled before it
  // ran. Without transfers beside the workers, or asked by later work, it
  // runs at once with this Entry. Waits while too much work waits to run.
  // `work` runs on the later-work thread (or the caller's).
  void Later(std::function<void(const Entry& later)> work) const;

  // For work between transfers (a page's text, a loop over its links): true
  // once the job is stopped, and then the entry is cut, so that it runs
  // again when the job goes on. Its work ends there.
  bool StopReached() const;

  // True when no download or later work of the entry runs or waits.
  bool Settled() const;
  // True when a stop (or a full disk) cut a transfer, fetch or work of it.
  bool Cut() const;

 private:
  friend class TransferService;
  friend class TransferCore;
  friend class Downloads;
  friend class PageFetches;
  friend class LaterQueue;
  Entry(TransferService& service, std::shared_ptr<EntryLedger> ledger, OrderedSteps::Place place)
      : service_(&service), ledger_(std::move(ledger)), place_(std::move(place)) {}

  TransferService* service_;
  std::shared_ptr<EntryLedger> ledger_;
  OrderedSteps::Place place_;
};

}  // namespace taotu::transfer
