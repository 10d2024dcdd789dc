#pragma once
// Every download and page fetch of a job goes through here. Transfers run
// many at once, but every decision stays with the workers, in their order:
// a name claimed by a running transfer is present or not as that transfer
// ends, and a transfer's failure line shows where it was started (see
// OrderedWindow). Only the moment bytes reach the disk moves.
//
// Threads. A worker (one entry at a time) and the dispatcher call in; the
// HTTP client's one loop thread runs every transfer's handlers, which never
// wait on anything but `mutex_` and never touch the window; the service's
// own thread runs the work asked for Later, working for its entry.
// Locks. `mutex_` guards the counts, the claims, the pages fetched and the
// running downloads. OrderedWindow's own locks are never held while
// `mutex_` is taken. A failure reaches the TransferRecord under `mutex_`;
// the record never calls back.
// Waits. Only callers of the names that say so wait: Await* until a
// transfer ends, StartDownload while too many downloads run, Later while
// too much work waits to run, the destructor for all. While they wait they hand the window what it may show,
// so a worker's own outcome lines come out in order.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/http.h"
#include "transfer/ordered_window.h"
#include "transfer/transfer_record.h"

namespace taotu::transfer {

// A download under way; ask the service whether it succeeded.
struct DownloadState;
using Download = std::shared_ptr<const DownloadState>;

// The further pages a fetched page leads to, fetched ahead for its entry.
using FollowUps = std::function<std::vector<std::string>(const std::string& page)>;

// The download log's line for an address: the address as it is fetched, so
// always one line, then CR LF.
std::string AddressLogLine(std::string_view address);

class TransferService {
 public:
  // The files downloads make are recorded in `record` as their entries'.
  TransferService(platform::HttpClient& http, platform::FileSystem& files, OrderedWindow& ordered,
                  TransferRecord& record);
  // Waits for the transfers still running.
  ~TransferService();

  // A new job: the count of failures starts afresh.
  // A job that goes on starts with the failures its finished entries had.
  void BeginJob(const std::map<int, int>& failuresOf = {});
  // The entry whose worker runs now: its fetches share the pages fetched
  // ahead for it; those of earlier entries are dropped.
  void BeginEntry(int index);

  // Waits for the end of a running download that claims the name, then
  // tells whether a file of that name is present.
  bool AwaitPresent(const std::string& path);

  // Records `path` as made by the entry under way when it is not there yet;
  // called before the file is written.
  void NoteNewFile(const std::string& path);
  // Writes a whole file for the entry under way; a failure is reported as
  // ReportWriteFailure reports it.
  void Save(const std::string& path, const std::string& bytes);

  // Starts fetching `address` into `path`; the body streams to a temporary
  // file that takes the name on success. A failure writes nothing under
  // `path` (so a later entry of the same name is fetched again), and shows
  // "下载失败：" + address + " " + reason in the download log, counted.
  // Waits while too many downloads run already.
  Download StartDownload(const std::string& address, const std::string& path);
  // Waits for the download's end.
  bool AwaitDownload(const Download& download);

  // Work of the entry under way that needs the outcome of its downloads
  // (and so waits for them), done without holding the worker back: on the
  // service's own thread, one piece after the other in the order asked.
  // While it runs it works for its entry: what it saves, downloads and
  // fails counts for that entry, and what it shows takes the place in the
  // window's order where it was asked. The entry is not settled before it
  // ran. Without transfers beside the workers it runs at once. Waits while
  // too much work waits to run.
  void Later(std::function<void()> work);

  // A page or a file to read, fetched once per entry: a second fetch of the
  // same address in the same entry gets the same answer. A failure is shown
  // and counted as above, once, and gives nullopt.
  std::optional<std::string> AwaitFetch(const std::string& address);
  // Where the answer to this entry's fetch of `address` came from, after
  // redirects; "" before the fetch or when not known.
  std::string FinalAddressOf(const std::string& address);
  // Starts fetching a page that entry `index` will ask for, and then the
  // pages `followUps` names in it. Nothing is shown until the entry asks.
  void FetchAhead(int index, const std::string& address, FollowUps followUps = nullptr);
  // True when transfers run beside the workers (and pages are worth
  // fetching ahead).
  bool Concurrent() const { return http_.Connections() > 1; }

  // Shows "下载失败：" + address + " " + reason in the download log, counted.
  // The address is shown as AddressLogLine shows it.
  void ReportFailure(const std::string& address, const std::string& reason);
  // The same for a file of the job that could not be written, shown as this
  // disk names it; when the disk is full, the job stops instead (see Stop).
  void ReportWriteFailure(const std::string& path);

  // True when no transfer runs and the window has been shown everything.
  // Touches no window.
  bool Idle() const;
  // Waits until Idle().
  void AwaitAll();

  int FailedCount() const;
  int DownloadedCount() const;      // files downloaded in this run of the job
  long long BytesReceived() const;  // by every transfer of this run of the job
  // The entries (1-based, in job order) that had a failure.
  std::vector<int> FailedEntries() const;
  int FailuresOf(int entry) const;

  // Stop: every transfer running or waiting ends at once, and none starts
  // from now on. What a stop cut short is neither shown nor counted as a
  // failure; its entry is cut. A write that fails for a full disk stops
  // the same way, its entry cut too.
  void Stop();
  // For work between transfers (a page's text, a loop over its links): true
  // once the job is stopped, and then the entry the caller works for is cut,
  // so that it runs again when the job goes on. Its work ends there.
  bool StopReached();
  // True when no download or later work of `entry` runs or waits.
  bool Settled(int entry) const;
  // True when a stop cut a transfer or fetch of `entry`.
  bool Cut(int entry) const;
  // The failures of entries from `from` on are forgotten: they run again.
  void ForgetFrom(int from);

 private:
  struct Page;
  using PageKey = std::pair<int, std::string>;  // entry, address

  // Waits, under the lock, until `done` holds, handing the window what it
  // may show each time a transfer ends.
  template <class Done>
  void WaitUntil(Done done);
  void EndDownload(const std::shared_ptr<DownloadState>& state, const platform::HttpResult& result);
  // A download's outcome, shown in its place and counted; then the downloads
  // waiting for its bytes take them. Without the lock.
  void Conclude(const std::shared_ptr<DownloadState>& state, bool ok, const std::string& reason);
  // A download a stop cut: neither shown nor counted, its entry cut, and so
  // are the downloads waiting for its bytes.
  void CutShort(const std::shared_ptr<DownloadState>& state);
  // A download of an address its entry fetched already: the bytes `source`
  // (ended) brought, under this download's name, with the same outcome.
  void TakeBytesOf(const std::shared_ptr<DownloadState>& state, const DownloadState& source);
  // http_.Start, unless the job was stopped (`handlers.done` then gets a
  // cancelled result at once); a stop that came while it was being started
  // cancels it too.
  void StartTransfer(const std::string& address, platform::TransferHandlers handlers);
  // The handlers of a page fetch that gather its body in `body`; the caller
  // adds what to do when it ends.
  platform::TransferHandlers PageHandlers(const std::shared_ptr<std::string>& body);
  // One failure more, under the lock; `failure` tells the record what and why.
  void Counted(int entry, const std::string& failure);
  // An ended download gives back its name, its place and its entry's count;
  // under the lock.
  void Release(const std::shared_ptr<DownloadState>& state);
  bool Stopped() const;
  // After a failed write: when the disk is full, the entry is cut (it runs
  // again when the job goes on) and everything stops; false otherwise.
  bool CutByFullDisk(int entry);
  // The entry the calling thread works for: that of its later work on the
  // service's own thread, else the entry under way. Under the lock.
  int CallerEntry() const;
  // The service's own thread: the later work, in order.
  void RunLater();
  // One piece of work less for `entry`; under the lock.
  void EndedFor(int entry);

  platform::HttpClient& http_;
  platform::FileSystem& files_;
  TransferRecord& record_;
  OrderedWindow& ordered_;
  const int maxDownloads_;  // running or waiting for a connection

  mutable std::mutex mutex_;
  std::condition_variable ended_;  // a transfer ended, or a slot was filled
  int downloads_ = 0;
  int fetches_ = 0;
  int failed_ = 0;
  int downloaded_ = 0;
  std::atomic<long long> bytes_ = 0;
  std::map<int, int> failuresOf_;  // entry -> failed transfers
  std::map<int, int> runningOf_;   // entry -> downloads and later work under way, for entries with any
  std::set<int> cut_;
  bool stopped_ = false;
  int entry_ = 0;
  std::map<std::string, std::shared_ptr<DownloadState>> claims_;  // native path -> running download
  std::map<PageKey, std::shared_ptr<Page>> pages_;
  // The first download of each address (as fetched) by each entry: a later
  // download of it takes its bytes and its outcome.
  std::map<PageKey, std::shared_ptr<DownloadState>> fetchedOf_;
  struct LaterWork {
    int entry;
    std::shared_ptr<OrderedWindow::Section> section;
    std::function<void()> work;
  };
  std::deque<LaterWork> later_;  // the one running first, then those waiting
  std::condition_variable laterAsked_;
  bool closing_ = false;
  std::thread laterThread_;  // last: it starts once the rest is set up
};

}  // namespace taotu::transfer
