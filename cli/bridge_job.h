#pragma once
// One job of the browser bridge at a time, on a thread of its own.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/native_messages.h"
#include "record/job_place.h"
#include "record/option_interlocks.h"
#include "signin/sign_in.h"

namespace taotu::job {
class JobControl;
}

namespace taotu::cli {

struct BridgePage {
  std::string url;   // "https://item.taobao.com/item.htm?id=5"
  std::string html;  // UTF-8, the page as the browser shows it
};

// A page of the message that is a login page or a robot check: left out of
// the job, with a blocked-page error of its own.
struct BlockedPage {
  std::string url;
  std::string why;  // UTF-8, what it is and what to do
};

// A new job of pages or of item addresses, or a stopped job to go on with.
struct BridgeJobRequest {
  std::vector<BridgePage> pages;
  std::vector<std::string> addresses;  // UTF-8, fetched as taotu-cli download fetches them
  signin::SignInSource signIn;         // of a job of addresses: the sign-in its fetches carry
  std::vector<BlockedPage> blocked;
  std::string saveFolder;  // native, absolute; of a new job
  record::OptionStates options;
  std::optional<record::RecordedJobPlace> recorded;  // holds a job: go on with it
};

class BridgeJobs {
 public:
  explicit BridgeJobs(MessageWriter& out) : out_(out) {}
  ~BridgeJobs() { StopAndWait(); }
  BridgeJobs(const BridgeJobs&) = delete;
  BridgeJobs& operator=(const BridgeJobs&) = delete;

  bool Running() const { return running_; }
  // True from the start of a job until its end message has gone out.
  bool Busy() const { return busy_; }
  // Starts the job, or goes on with the recorded one as taotu-cli download
  // --resume does; false when one is still running. Its lines and its end
  // (after a job-refused error when it could not start) go out as messages.
  bool Start(BridgeJobRequest request);
  // Stops the running job, as SIGINT stops taotu-cli download.
  void Stop();
  // Stops the running job and waits until it has ended.
  void StopAndWait();

 private:
  void Run(const BridgeJobRequest& request);

  MessageWriter& out_;
  std::thread thread_;
  std::atomic<bool> running_ = false;  // no new job yet: a client may start one once it has the end
  std::atomic<bool> busy_ = false;
  std::mutex mutex_;                    // guards control_ and stopAsked_
  job::JobControl* control_ = nullptr;  // while the job runs
  bool stopAsked_ = false;              // a stop that came before the job started
};

}  // namespace taotu::cli
