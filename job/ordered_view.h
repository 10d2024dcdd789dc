#pragma once
// The job's view as its workers see it while transfers run behind them:
// every call reaches the front end in the order the workers made it, a
// transfer's failure line where the transfer was started (see
// transfer::OrderedSteps). Reads of what a worker set give what it set,
// before the front end shows it; work done later for an earlier entry
// writes through a view of its own, made for the place where the work was
// asked: it shows there, and leaves what the worker reads back be.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "job/job_view.h"
#include "transfer/ordered_steps.h"

namespace taotu::job {

class OrderedView final : public JobView {
 public:
  // The workers' own: their steps go to the main order.
  explicit OrderedView(JobView& view);
  // The view as later work sees it: its steps go to `place`, a section of
  // the order `workers` keeps (the main order when null, and then it is the
  // workers' own again).
  OrderedView(OrderedView& workers, transfer::OrderedSteps::Place place)
      : view_(workers.view_), steps_(workers.steps_), place_(std::move(place)), held_(workers.held_) {}

  // The order the transfers take their places in.
  transfer::OrderedSteps& Steps() { return *steps_; }
  // Forgets what the worker of the last job set (a new job starts at 0 and
  // with no scratch text).
  void Reset();

  // What the workers set last, as they set it.
  int Progress();
  std::string ScratchText();

  void SetAddressList(const std::string& text) override { Post<&JobView::SetAddressList>(text); }
  void SetAddressListEnabled(bool enabled) override { Post<&JobView::SetAddressListEnabled>(enabled); }
  void SetStatus(const std::string& text) override { Post<&JobView::SetStatus>(text); }
  void SetStartButtonCaption(const std::string& caption) override {
    Post<&JobView::SetStartButtonCaption>(caption);
  }
  void SetStartButtonEnabled(bool enabled) override { Post<&JobView::SetStartButtonEnabled>(enabled); }
  void SetProgress(int position) override;
  void SetCounter(const std::string& text) override { Post<&JobView::SetCounter>(text); }
  void AppendDownloadLog(const std::string& text) override { steps_->Log(place_, text); }
  // A line made for the log alone goes in without a copy.
  void AppendDownloadLog(std::string&& text) { steps_->Log(place_, std::move(text)); }
  void AppendCssLog(const std::string& text) override { Post<&JobView::AppendCssLog>(text); }
  void SetScratchText(const std::string& text) override;
  void ShowMessage(const std::string& text) override { Post<&JobView::ShowMessage>(text); }
  void ReportFailedTransfers(int count) override { Post<&JobView::ReportFailedTransfers>(count); }
  void ReportWalls(int items) override { Post<&JobView::ReportWalls>(items); }

 private:
  // One call to the view, kept for its turn. The call is a template
  // argument, so that what a step keeps of it fits in a std::function's
  // own room; a text waits in the step itself.
  template <auto Call, class Value>
  void Post(Value value) {
    if constexpr (std::is_same_v<Value, std::string>) {
      steps_->Post(
          place_, [&view = view_](const std::string& text) { (view.*Call)(text); }, std::move(value));
    } else {
      steps_->Post(place_, [&view = view_, value] { (view.*Call)(value); });
    }
  }

  // What the worker set, read back before the view shows it.
  struct Held {
    std::mutex mutex;
    int progress = 0;
    std::string scratch;
  };

  JobView& view_;
  std::shared_ptr<transfer::OrderedSteps> steps_;  // shared with the views of later work
  transfer::OrderedSteps::Place place_;            // null: the workers' own
  std::shared_ptr<Held> held_;
};

}  // namespace taotu::job
