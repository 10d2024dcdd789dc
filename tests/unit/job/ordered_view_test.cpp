// The job's view as workers see it while transfers run behind them:
// whatever order the outcomes come in, the front end gets every call in the
// order the workers made them.
#include "job/ordered_view.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace taotu {
namespace {

// Every call the front end gets, in one sequence.
class CallLog final : public job::JobView {
 public:
  std::vector<std::string> calls;
  int progress = 7;
  std::string scratch = "before";

  void SetAddressList(const std::string& text) override { calls.push_back("list " + text); }
  void SetAddressListEnabled(bool) override {}
  void SetStatus(const std::string& text) override { calls.push_back("status " + text); }
  void SetStartButtonCaption(const std::string&) override {}
  void SetStartButtonEnabled(bool) override {}
  void SetProgress(int position) override {
    progress = position;
    calls.push_back("progress " + std::to_string(position));
  }
  void SetCounter(const std::string& text) override { calls.push_back("counter " + text); }
  void AppendDownloadLog(const std::string& text) override { calls.push_back("log " + text); }
  void AppendCssLog(const std::string&) override {}
  void SetScratchText(const std::string& text) override { scratch = text; }
  void ShowMessage(const std::string&) override {}
  void ReportFailedTransfers(int) override {}
  void ReportWalls(int) override {}
};

TEST(OrderedWindowTest, OutcomesTakeThePlaceWhereTheirTransfersStarted) {
  CallLog window;
  job::OrderedView ordered(window);
  ordered.SetStatus("1/2");
  ordered.AppendDownloadLog("a.jpg");
  const auto first = ordered.Steps().Reserve(nullptr);
  ordered.AppendDownloadLog("b.jpg");
  const auto second = ordered.Steps().Reserve(nullptr);
  ordered.SetProgress(100);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"status 1/2", "log a.jpg"}));

  ordered.Steps().Fill(second, "failed b.jpg");  // the later transfer ends first
  ordered.Steps().Flush();
  EXPECT_EQ(window.calls.size(), 2u);
  EXPECT_FALSE(ordered.Steps().Empty());

  ordered.Steps().Fill(first, "");  // succeeded: nothing to show
  ordered.Steps().Flush();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"status 1/2", "log a.jpg", "log b.jpg",
                                                    "log failed b.jpg", "progress 100"}));
  EXPECT_TRUE(ordered.Steps().Empty());
}

// A worker reads back what it set, though the front end has not been shown
// it; nothing is ever read from the front end.
TEST(OrderedWindowTest, ReadsSeeWhatTheWorkerSetWhileItIsHeld) {
  CallLog window;
  job::OrderedView ordered(window);
  EXPECT_EQ(ordered.Progress(), 0);  // nothing set yet
  EXPECT_EQ(ordered.ScratchText(), "");
  const auto slot = ordered.Steps().Reserve(nullptr);
  ordered.SetProgress(90);
  ordered.SetScratchText("detail page");
  EXPECT_EQ(ordered.Progress(), 90);
  EXPECT_EQ(ordered.ScratchText(), "detail page");
  EXPECT_EQ(window.progress, 7);
  ordered.Steps().Fill(slot, "");
  ordered.Steps().Flush();
  EXPECT_EQ(window.progress, 90);
  EXPECT_EQ(window.scratch, "detail page");

  ordered.Reset();  // a new job starts afresh, whatever the front end shows
  EXPECT_EQ(ordered.Progress(), 0);
  EXPECT_EQ(ordered.ScratchText(), "");
  EXPECT_EQ(window.progress, 90);
}

// Work done later for an entry, on a thread of its own, shows its steps
// (and its transfers' outcomes) where it was asked for, before the steps the
// worker took meanwhile; what the worker reads stays what the worker set.
TEST(OrderedWindowTest, LaterWorkShowsInThePlaceItWasAskedFor) {
  CallLog window;
  job::OrderedView ordered(window);
  ordered.SetStatus("1/2 description");
  const auto later = ordered.Steps().ReserveSection(nullptr);
  ordered.SetStatus("1/2 style sheets");
  ordered.SetScratchText("worker");
  std::shared_ptr<transfer::OrderedSteps::Slot> slot;
  std::thread([&] {
    job::OrderedView placed(ordered, later);
    placed.SetStatus("1/2 links removed");
    placed.SetScratchText("detail page");
    slot = placed.Steps().Reserve(later);
  }).join();
  EXPECT_EQ(ordered.ScratchText(), "worker");
  EXPECT_EQ(window.calls, (std::vector<std::string>{"status 1/2 description", "status 1/2 links removed"}));

  ordered.Steps().Close(later);  // its transfer is still under way
  EXPECT_EQ(window.calls.size(), 2u);
  ordered.Steps().Fill(slot, "failed d.jpg");
  ordered.Steps().Flush();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"status 1/2 description", "status 1/2 links removed",
                                                    "log failed d.jpg", "status 1/2 style sheets"}));
  EXPECT_EQ(window.scratch, "worker");
  EXPECT_TRUE(ordered.Steps().Empty());
}

}  // namespace
}  // namespace taotu
