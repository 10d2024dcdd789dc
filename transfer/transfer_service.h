#pragma once
// Every download and page fetch of a job goes through here. Transfers run
// many at once, but every decision stays with the workers, in their order:
// a name claimed by a running transfer is present or not as that transfer
// ends, and a transfer's failure line shows where it was started (see
// OrderedSteps). Only the moment bytes reach the disk moves.
//
// The workers reach the service through the Entry the dispatcher hands
// them (transfer/entry.h); the dispatcher uses what is declared here. The
// service is made of its duties: Downloads, PageFetches, LaterQueue, over
// the TransferCore they share. The threads, what each may wait on and the
// lock order are drawn in job/threads.h.
#include <string>

#include "platform/file_system.h"
#include "platform/http.h"
#include "transfer/downloads.h"
#include "transfer/entry.h"
#include "transfer/later_queue.h"
#include "transfer/ordered_steps.h"
#include "transfer/page_fetches.h"
#include "transfer/transfer_core.h"
#include "transfer/transfer_record.h"

namespace taotu::transfer {

class TransferService {
 public:
  // The files downloads make are recorded in `record` as their entries'.
  TransferService(platform::HttpClient& http, platform::FileSystem& files, OrderedSteps& steps,
                  TransferRecord& record);
  // Waits for the transfers and the later work still running.
  ~TransferService();
  TransferService(const TransferService&) = delete;
  TransferService& operator=(const TransferService&) = delete;

  // A new run of a job (new or going on): the counts start afresh, the
  // stop is lifted, the pages and addresses fetched are forgotten.
  void BeginJob();
  // Entry `index` (1-based; 0 for the job's own files), the line `address`
  // of the list, is the one a worker runs now: its fetches share the pages
  // fetched ahead for it; those of earlier entries are dropped.
  Entry NewEntry(int index, std::string address = {});

  // Starts fetching a page that entry `index` will ask for, and then the
  // pages `followUps` names in it. Nothing is shown until the entry asks.
  void FetchAhead(int index, const std::string& address, FollowUps followUps = nullptr);
  // True when transfers run beside the workers (and pages are worth
  // fetching ahead).
  bool Concurrent() const { return core_.Concurrent(); }

  // True when no transfer or later work runs and the window has been shown
  // everything. Touches no window.
  bool Idle() const;
  // Waits until Idle().
  void AwaitAll();

  int DownloadedCount() const;  // files downloaded in this run of the job
  long long BytesReceived() const { return core_.bytes; }

  // Stop: every transfer running or waiting ends at once, and none starts
  // from now on. What a stop cut short is neither shown nor counted as a
  // failure; its entry is cut. A write that fails for a full disk stops
  // the same way, its entry cut too.
  void Stop() { core_.Stop(); }

 private:
  friend class Entry;

  TransferCore core_;
  Downloads downloads_;
  PageFetches pages_;
  LaterQueue later_;
};

}  // namespace taotu::transfer
