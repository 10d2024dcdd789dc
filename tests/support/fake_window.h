#pragma once
// A front end without a GUI for the dispatcher's and the workers' tests:
// it keeps what they show, holds the settings they read, and its "entry
// done" can be waited for with a deadline.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "job/dispatcher.h"
#include "job/front_end.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/http.h"
#include "record/option_interlocks.h"

namespace taotu::testing {

class FakeWindow final : public job::JobView, public job::JobSettings {
  mutable std::mutex mutex_;

  template <class F>
  auto Locked(F f) const {
    std::lock_guard lock(mutex_);
    return f();
  }

 public:
  record::OptionStates options;
  std::string saveFolder;
  std::string addressList;
  std::vector<std::string> statuses, logLines, messages, counters;
  std::vector<int> progress;
  // False: the status, counter and download log lines are let go, as a
  // benchmark that measures the workers, not the window, wants.
  bool keepsLines = true;
  bool listEnabled = true, startEnabled = true;
  int reportedFailures = -1, reportedWalls = -1;
  // Called at each read of the save location, before it is read.
  std::function<void()> onSaveFolderRead;

  // What a job control is made with: this view and settings, and its
  // "entry done" for RunJob.
  job::FrontEnd FrontEnd() {
    return {*this, *this, [this] { EntryDone(); }};
  }

  record::OptionStates Options() const override {
    return Locked([&] { return options; });
  }
  std::string SaveFolder() const override {
    if (onSaveFolderRead) onSaveFolderRead();
    return Locked([&] { return saveFolder; });
  }
  void SetSaveFolder(const std::string& folder) {
    Locked([&] { saveFolder = folder; });
  }
  // What a job started from this window's controls gets.
  job::JobInput Input() {
    return Locked([&] { return job::JobInput{addressList, saveFolder, options, {}, {}}; });
  }
  void SetAddressList(const std::string& text) override {
    Locked([&] { addressList = text; });
  }
  void SetAddressListEnabled(bool on) override {
    Locked([&] { listEnabled = on; });
  }
  void SetStatus(const std::string& text) override {
    if (keepsLines) Locked([&] { statuses.push_back(text); });
  }
  void SetStartButtonCaption(const std::string&) override {}
  void SetStartButtonEnabled(bool on) override {
    Locked([&] { startEnabled = on; });
  }
  void SetProgress(int position) override {
    Locked([&] { progress.push_back(position); });
  }
  void SetCounter(const std::string& text) override {
    if (keepsLines) Locked([&] { counters.push_back(text); });
  }
  void AppendDownloadLog(const std::string& text) override {
    if (keepsLines) Locked([&] { logLines.push_back(text); });
  }
  void AppendCssLog(const std::string&) override {}
  void SetScratchText(const std::string&) override {}
  void ShowMessage(const std::string& text) override {
    Locked([&] { messages.push_back(text); });
  }
  void ReportFailedTransfers(int count) override {
    Locked([&] { reportedFailures = count; });
  }
  void ReportWalls(int items) override {
    Locked([&] { reportedWalls = items; });
  }
  void EntryDone() {
    Locked([&] { armed_ = true; });
    armedChanged_.notify_all();
  }

  // Plays the front end's loop: one tick per "entry done", until the job
  // ends. False when none came for `deadline` (a stalled job).
  bool RunJob(job::JobControl& control, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    while (control.Running()) {
      {
        std::unique_lock lock(mutex_);
        if (!armedChanged_.wait_for(lock, deadline, [this] { return armed_; })) return false;
        armed_ = false;
      }
      control.Tick();
    }
    return true;
  }

 private:
  std::condition_variable armedChanged_;
  bool armed_ = false;
};

class FixedClock final : public platform::Clock {
 public:
  explicit FixedClock(platform::LocalDateTime t) : t_(t) {}
  platform::LocalDateTime Now() const override { return t_; }

 private:
  platform::LocalDateTime t_;
};

// Answers every address with 200 and a JPEG's first bytes followed by the
// address as the body, except the ones set to fail.
class EchoHttp final : public platform::HttpClient {
 public:
  std::vector<std::string> failing;
  platform::HttpResult Get(const std::string& address) override {
    std::lock_guard lock(mutex_);
    requests.push_back(address);
    platform::HttpResult result;
    for (const auto& f : failing) {
      if (f == address) {
        result.status = 404;
        result.error = "HTTP 404";
        return result;
      }
    }
    result.status = 200;
    result.body = "\xFF\xD8\xFF\xE0" + address;
    return result;
  }
  std::vector<std::string> requests;

 private:
  std::mutex mutex_;
};

// A disk that takes every write and keeps nothing; reading any file gives
// `contents`.
class ForgetfulFiles final : public platform::FileSystem {
 public:
  explicit ForgetfulFiles(std::optional<std::string> contents = std::nullopt)
      : contents_(std::move(contents)) {}
  bool MakeDirectory(const std::string& path) override {
    if (keepsFolders) {
      std::lock_guard lock(mutex_);
      folders_.push_back(path);
    }
    return true;
  }
  bool IsFile(const std::string&) override { return false; }
  std::optional<std::string> ReadFile(const std::string&) override { return contents_; }
  bool WriteFile(const std::string&, std::string_view) override { return true; }
  // Appends go nowhere too, without the read and rewrite a plain file
  // system's appender makes of each.
  std::unique_ptr<platform::FileAppender> OpenForAppend(const std::string&) override {
    return std::make_unique<NoAppender>();
  }
  std::string NativePath(const std::string& path) override { return path; }
  // Set before a job: every folder it asks for is noted, in order.
  bool keepsFolders = false;
  std::vector<std::string> Folders() {
    std::lock_guard lock(mutex_);
    return folders_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> folders_;
  struct NoAppender final : platform::FileAppender {
    bool Append(std::string_view) override { return true; }
  };
  std::optional<std::string> contents_;
};

}  // namespace taotu::testing
