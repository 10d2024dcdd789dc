#pragma once
// The job's view as the command line shows it: status and log lines on
// standard output in UTF-8 as they happen; messages, the failure count and
// (on a terminal) a live progress display on standard error. The browser
// bridge takes the lines and messages instead, as messages of its own.
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "job/job_view.h"
#include "record/figures.h"

namespace taotu::cli {

// Where the lines and messages go, in UTF-8: unset, to standard output and
// standard error. Called with the window's lock held, one call at a time.
struct TerminalOutlets {
  std::function<void(const std::string& utf8)> line;
  std::function<void(const std::string& utf8)> message;
};

class TerminalWindow final : public job::JobView {
 public:
  explicit TerminalWindow(bool liveProgress, TerminalOutlets outlets = {});
  ~TerminalWindow() { ShowFiguresOf(nullptr); }
  TerminalWindow(const TerminalWindow&) = delete;
  TerminalWindow& operator=(const TerminalWindow&) = delete;

  void SetAddressList(const std::string&) override {}
  void SetAddressListEnabled(bool) override {}
  void SetStatus(const std::string& text) override;
  void SetStartButtonCaption(const std::string&) override {}
  void SetStartButtonEnabled(bool) override {}
  void SetProgress(int position) override;
  void SetCounter(const std::string& text) override;
  void AppendDownloadLog(const std::string& text) override;
  void AppendCssLog(const std::string&) override {}
  void SetScratchText(const std::string&) override {}
  void ShowMessage(const std::string& text) override;
  void ReportFailedTransfers(int count) override;
  void ReportWalls(int items) override;

  // Where the live display takes the whole job's figures from. A thread of
  // the window's own samples them every second, whatever the job does, until
  // they are taken away (nullptr): before the job they come from ends.
  void ShowFiguresOf(std::function<record::JobFigures()> figures);

 private:
  void PrintLine(const std::string& gbkLine);  // stdout, UTF-8, flushed
  void DrawProgress();                         // stderr, only when live
  void SampleFigures();                        // the job's line anew

  std::mutex mutex_;
  std::string counter_, pendingLog_;
  std::function<record::JobFigures()> figures_;
  std::condition_variable samplerWake_;
  bool sampling_ = false;
  std::thread sampler_;  // samples figures_ while sampling_
  record::JobProgress jobProgress_;
  std::string figuresLine_;  // GBK, as last sampled
  int progress_ = 0;
  bool liveProgress_;
  TerminalOutlets outlets_;
};

}  // namespace taotu::cli
