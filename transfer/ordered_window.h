#pragma once
// What the workers show, in the order they showed it, while transfers run
// behind them: a transfer's outcome (a line for the download log, or
// nothing) takes the place in that order where the transfer was started,
// however much later it ends, and so do the steps of work done later for
// an entry (a section). The window so shows exactly what one transfer at a
// time would show.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace taotu::transfer {

class OrderedWindow {
 public:
  // Shows a line of the download log.
  using ShowLog = std::function<void(const std::string& text)>;
  explicit OrderedWindow(ShowLog showLog) : showLog_(std::move(showLog)) {}

  // A place in the order for an outcome not known yet.
  struct Slot;
  std::shared_ptr<Slot> Reserve();
  // The outcome: text for the download log ("" for none). Any thread; the
  // window is not touched here.
  void Fill(const std::shared_ptr<Slot>& slot, std::string logText);

  // A place in the order for the steps of work done later: while a thread
  // writes Into it, that thread's steps (and places) go there, and the steps
  // after the section wait until it is closed.
  struct Section;
  std::shared_ptr<Section> ReserveSection();
  void Close(const std::shared_ptr<Section>& section);
  class Into {
   public:
    Into(OrderedWindow& window, const std::shared_ptr<Section>& section);
    ~Into();
    Into(const Into&) = delete;
    Into& operator=(const Into&) = delete;

   private:
    const OrderedWindow* previousWindow_;
    Section* previousSection_;
  };
  // True when the calling thread writes into a section of this window.
  bool WritingInto() const;

  // A step to show in its turn; what may be shown is shown now.
  void Post(std::function<void()> show);
  // A line of the download log in its turn; the same.
  void Log(std::string text);
  // Hands the window everything up to the first slot still open. Called by
  // the threads that may wait on the window, never by a transfer's end.
  void Flush();
  // True when everything has been handed on.
  bool Empty() const;

 private:
  struct Step {
    std::function<void()> show;        // or else
    std::shared_ptr<Slot> slot;        // an outcome to wait for, or else
    std::shared_ptr<Section> section;  // steps to come
  };

  // Where the calling thread's steps go; under `mutex_`.
  std::deque<Step>& Target();
  void Append(Step step);

  ShowLog showLog_;
  mutable std::mutex mutex_;
  std::deque<Step> steps_;
  std::mutex flushing_;  // one thread hands steps on at a time, so they keep their order
};

}  // namespace taotu::transfer
