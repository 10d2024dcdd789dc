#pragma once
// The figures of a whole job, for a person watching a long one: entries done
// of all, files downloaded, failures, the transfer rate and the time left.
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace taotu::record {

struct JobFigures {
  int entries = 0;                                // of the job
  int entriesDone = 0;                            // handed back so far
  int entriesAtStart = 0;                         // done before this run of the job (a job that goes on)
  int files = 0;                                  // downloaded in this run
  int failures = 0;                               // failed transfers of the job
  long long bytes = 0;                            // received in this run
  std::chrono::steady_clock::duration elapsed{};  // of this run
};

// The entries of a running job's figures as the dispatcher moves on, and
// the time of its run; read from any thread.
class LiveFigures {
 public:
  // `done` entries of `entries` handed back; `starting` a run of the job.
  void Update(int entries, int done, bool starting);
  // The entries and the time; the caller adds the transfers' figures.
  JobFigures Now() const;

 private:
  mutable std::mutex mutex_;
  JobFigures figures_;
  std::chrono::steady_clock::time_point started_{};
};

// Turns samples of the figures, taken every second or so, into one line:
// "12/120 个地址 · 350 个文件 · 失败 2 · 1.2 MB/s · 剩余约 3:25" (GBK).
// The rate is over the samples of the last few seconds; the time left
// follows from the entries this run has done so far.
class JobProgress {
 public:
  std::string Line(const JobFigures& now);

 private:
  std::deque<std::pair<std::chrono::steady_clock::duration, long long>> samples_;  // elapsed, bytes
};

}  // namespace taotu::record
