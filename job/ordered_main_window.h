#pragma once
// The main window as the workers of a job see it while transfers run
// behind them: every call reaches the window in the order the workers made
// it, a transfer's failure line where the transfer was started (see
// transfer::OrderedSteps). Reads of what a worker set give what it set;
// work done later for an earlier entry writes through a window of its own,
// made for the place where the work was asked: it shows there, and leaves
// what the worker reads back be.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "job/main_window_port.h"
#include "transfer/ordered_steps.h"

namespace taotu::job {

class OrderedMainWindow final : public MainWindowPort {
 public:
  // The workers' own: their steps go to the main order.
  explicit OrderedMainWindow(MainWindowPort& window);
  // The window as later work sees it: its steps go to `place`, a section
  // of the order `workers` keeps (the main order when null, and then it is
  // the workers' own again).
  OrderedMainWindow(OrderedMainWindow& workers, transfer::OrderedSteps::Place place)
      : window_(workers.window_), steps_(workers.steps_), place_(std::move(place)), held_(workers.held_) {}

  // The order the transfers take their places in.
  transfer::OrderedSteps& Steps() { return *steps_; }
  // Forgets what the worker of the last job set (a new job reads afresh).
  void Reset();

  // Reads: the options and the lists live, what the workers set as they set it.
  bool IsOn(record::Option option) override { return window_.IsOn(option); }
  std::string SaveFolder() override { return window_.SaveFolder(); }
  int Progress() override;
  std::string ScratchText() override;

  void SetAddressList(const std::string& text) override { Post<&MainWindowPort::SetAddressList>(text); }
  void SetAddressListEnabled(bool enabled) override { Post<&MainWindowPort::SetAddressListEnabled>(enabled); }
  void SetStatus(const std::string& text) override { Post<&MainWindowPort::SetStatus>(text); }
  void SetStartButtonCaption(const std::string& caption) override {
    Post<&MainWindowPort::SetStartButtonCaption>(caption);
  }
  void SetStartButtonEnabled(bool enabled) override { Post<&MainWindowPort::SetStartButtonEnabled>(enabled); }
  void SetProgress(int position) override;
  void SetCounter(const std::string& text) override { Post<&MainWindowPort::SetCounter>(text); }
  void AppendDownloadLog(const std::string& text) override { steps_->Log(place_, text); }
  // A line made for the log alone goes in without a copy.
  void AppendDownloadLog(std::string&& text) { steps_->Log(place_, std::move(text)); }
  void AppendCssLog(const std::string& text) override { Post<&MainWindowPort::AppendCssLog>(text); }
  void SetScratchText(const std::string& text) override;
  // The hand-off to the dispatcher shows nothing: it goes at once.
  void SetDispatcherTimer(int period) override { window_.SetDispatcherTimer(period); }
  void ShowMessage(const std::string& text) override { Post<&MainWindowPort::ShowMessage>(text); }
  void ReportFailedTransfers(int count) override { Post<&MainWindowPort::ReportFailedTransfers>(count); }
  void ReportWalls(int items) override { Post<&MainWindowPort::ReportWalls>(items); }

 private:
  // One call to the window, kept for its turn. The call is a template
  // argument, so that what a step keeps of it fits in a std::function's
  // own room; a text waits in the step itself.
  template <auto Call, class Value>
  void Post(Value value) {
    if constexpr (std::is_same_v<Value, std::string>) {
      steps_->Post(
          place_, [&window = window_](const std::string& text) { (window.*Call)(text); }, std::move(value));
    } else {
      steps_->Post(place_, [&window = window_, value] { (window.*Call)(value); });
    }
  }

  // What the worker set, read back before the window shows it.
  struct Held {
    std::mutex mutex;
    std::optional<int> progress;
    std::optional<std::string> scratch;
  };

  MainWindowPort& window_;
  std::shared_ptr<transfer::OrderedSteps> steps_;  // shared with the windows of later work
  transfer::OrderedSteps::Place place_;            // null: the workers' own
  std::shared_ptr<Held> held_;
};

}  // namespace taotu::job
