#pragma once
// The main window as the workers of a job see it while transfers run
// behind them. What the workers show reaches the window in the order they
// showed it, and a transfer's outcome (a failure line, or nothing) takes the
// place in that order where the transfer was started, however much later it
// ends: the window shows exactly what one transfer at a time would show.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "job/main_window_port.h"

namespace taotu::job {

class OrderedWindow final : public MainWindowPort {
 public:
  explicit OrderedWindow(MainWindowPort& window) : window_(window) {}

  // A place in the order for an outcome not known yet.
  struct Slot;
  std::shared_ptr<Slot> Reserve();
  // The outcome: text for the download log ("" for none). Any thread; the
  // window is not touched here.
  void Fill(const std::shared_ptr<Slot>& slot, std::string logText);
  // Hands the window everything up to the first slot still open. Called by
  // the threads that may wait on the window, never by a transfer's end.
  void Flush();
  // True when everything has been handed on.
  bool Empty() const;
  // Forgets what the worker of the last job set (a new job reads afresh).
  void Reset();

  // Reads: the options and the lists live, what the workers set as they set it.
  bool IsOn(Option option) override { return window_.IsOn(option); }
  std::string SaveFolder() override { return window_.SaveFolder(); }
  std::string AddressList() override { return window_.AddressList(); }
  int Progress() override;
  std::string ScratchText() override;

  void SetAddressList(const std::string& text) override { Post(&MainWindowPort::SetAddressList, text); }
  void SetAddressListEnabled(bool enabled) override { Post(&MainWindowPort::SetAddressListEnabled, enabled); }
  void SetStatus(const std::string& text) override { Post(&MainWindowPort::SetStatus, text); }
  void SetStartButtonCaption(const std::string& caption) override {
    Post(&MainWindowPort::SetStartButtonCaption, caption);
  }
  void SetStartButtonEnabled(bool enabled) override { Post(&MainWindowPort::SetStartButtonEnabled, enabled); }
  void SetProgress(int position) override;
  void SetCounter(const std::string& text) override { Post(&MainWindowPort::SetCounter, text); }
  void AppendDownloadLog(const std::string& text) override { Post(&MainWindowPort::AppendDownloadLog, text); }
  void AppendCssLog(const std::string& text) override { Post(&MainWindowPort::AppendCssLog, text); }
  void SetScratchText(const std::string& text) override;
  // The hand-off to the dispatcher shows nothing: it goes at once.
  void SetDispatcherTimer(int period) override { window_.SetDispatcherTimer(period); }
  void ShowMessage(const std::string& text) override { Post(&MainWindowPort::ShowMessage, text); }
  void ReportFailedTransfers(int count) override { Post(&MainWindowPort::ReportFailedTransfers, count); }

 private:
  using Show = std::function<void(MainWindowPort&)>;
  struct Step {
    Show show;                   // or else
    std::shared_ptr<Slot> slot;  // an outcome to wait for
  };
  void Post(Show show);
  // One call to the window, kept for its turn.
  template <class Arg>
  void Post(void (MainWindowPort::*call)(Arg), std::decay_t<Arg> value) {
    Post([call, value = std::move(value)](MainWindowPort& window) { (window.*call)(value); });
  }

  MainWindowPort& window_;
  mutable std::mutex mutex_;
  std::deque<Step> steps_;
  std::optional<int> progress_;
  std::optional<std::string> scratch_;
  std::mutex flushing_;  // one thread hands steps on at a time, so they keep their order
};

}  // namespace taotu::job
