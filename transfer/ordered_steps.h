#pragma once
// What the workers show, in the order they showed it, while transfers run
// behind them: a transfer's outcome (a line for the download log, or
// nothing) takes the place in that order where the transfer was started,
// however much later it ends, and so do the steps of work done later for
// an entry (a section). The window so shows exactly what one transfer at a
// time would show.
//
// Every step is added at a place: the main order (a null place) or a
// section reserved in it earlier. The caller names the place; nothing here
// depends on the calling thread.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace taotu::transfer {

class OrderedSteps {
 public:
  // Shows a line of the download log.
  using ShowLog = std::function<void(const std::string& text)>;
  explicit OrderedSteps(ShowLog showLog) : showLog_(std::move(showLog)) {}

  struct Section;
  // Where steps go: the main order when null.
  using Place = std::shared_ptr<Section>;

  // A place in the order for an outcome not known yet.
  struct Slot;
  std::shared_ptr<Slot> Reserve(const Place& at);
  // The outcome: text for the download log ("" for none). Any thread; the
  // window is not touched here.
  void Fill(const std::shared_ptr<Slot>& slot, std::string logText);

  // A place in the order for the steps of work done later: the steps added
  // into it show there, and the steps after it wait until it is closed.
  Place ReserveSection(const Place& at);
  void Close(const Place& section);

  // A step to show in its turn; what may be shown is shown now.
  void Post(const Place& at, std::function<void()> show);
  // The same for a step that shows a text: `show` is given `text` then.
  void Post(const Place& at, std::function<void(const std::string& text)> show, std::string text);
  // A line of the download log in its turn; the same.
  void Log(const Place& at, std::string text);
  // Hands the window everything up to the first slot still open. Called by
  // the threads that may wait on the window (workers, later work, the
  // dispatcher's wait for the last transfers), never by a transfer's end.
  void Flush();
  // True when everything has been handed on.
  bool Empty() const;

 private:
  struct Step {
    std::function<void()> show;                        // or else
    std::function<void(const std::string&)> showText;  // given `text`, or else
    std::shared_ptr<Slot> slot;                        // an outcome to wait for, or else
    std::shared_ptr<Section> section;                  // steps to come, or else
    std::string text;                                  // a line of the download log
  };

  void Append(const Place& at, Step step);
  // Shows a step of the main order at once when nothing waits before it
  // there, as a flush right after adding it would; false otherwise, and
  // nothing shown.
  template <class Show>
  bool ShowAtOnce(const Place& at, Show&& show);

  ShowLog showLog_;
  mutable std::mutex mutex_;
  std::deque<Step> steps_;
  // !steps_.empty(), kept under mutex_ and read without it: a flush with
  // nothing to hand on (the most frequent, as every wait flushes) takes no
  // lock. A step added meanwhile is flushed by the thread that adds it.
  std::atomic<bool> pending_ = false;
  std::mutex flushing_;  // one thread hands steps on at a time, so they keep their order
};

}  // namespace taotu::transfer
