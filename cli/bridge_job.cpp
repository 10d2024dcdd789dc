#include "cli/bridge_job.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "cli/job_exit.h"
#include "cli/job_loop.h"
#include "cli/terminal_window.h"
#include "item/default_workers.h"
#include "item/saved_page.h"
#include "job/address_list.h"
#include "job/dispatcher.h"
#include "platform/clock.h"
#include "platform/desktop_folders.h"
#include "platform/file_system.h"
#include "platform/http.h"
#include "record/report.h"

namespace taotu::cli {
namespace {

using nlohmann::json;

constexpr int kRefusedStatus = 2;  // as taotu-cli download reports a start it refuses

// Each page kept as the browser would save it, in a folder of the job's own
// that only this user can read: the job's entries, on the disk before the
// job's record names them. nullopt when they could not all be written.
std::optional<std::string> KeepPages(const std::vector<BridgePage>& pages, platform::PathCodec& paths,
                                     platform::FileSystem& files, std::string& folder) {
  const std::string cache = platform::CacheFolder();
  const std::optional<std::string> made =
      cache.empty() ? std::nullopt : platform::MakePrivateFolder(cache + "/pages", "job-");
  if (!made) return std::nullopt;
  folder = *made;
  std::string list;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string path = paths.FromNative(folder + "/" + std::to_string(i + 1) + ".html");
    if (!files.WriteFileDurably(path, item::SavedPageFile(pages[i].url, pages[i].html))) return std::nullopt;
    if (!list.empty()) list += "\r\n";
    list += path;
  }
  if (!files.SyncFolder(paths.FromNative(cache + "/pages"))) return std::nullopt;
  return job::ListAfterFocusOut(list);
}

std::string WithoutFinalSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool BridgeJobs::Start(BridgeJobRequest request) {
  if (running_) return false;
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard lock(mutex_);
    stopAsked_ = false;
  }
  running_ = true;
  busy_ = true;
  thread_ = std::thread([this, request = std::move(request)] { Run(request); });
  return true;
}

void BridgeJobs::Stop() {
  std::lock_guard lock(mutex_);
  if (control_ != nullptr) {
    control_->Stop();
  } else if (running_) {
    stopAsked_ = true;
  }
}

void BridgeJobs::StopAndWait() {
  Stop();
  if (thread_.joinable()) thread_.join();
}

void BridgeJobs::Run(const BridgeJobRequest& request) {
  platform::PathCodec paths;
  platform::NativeFileSystem files(paths);
  // What the job said, from the workers' threads: its last line, and a
  // message of the window before the job started (why it did not).
  struct Said {
    std::mutex mutex;
    std::string lastLine, refusal;
    bool started = false;
  } said;
  std::string pagesFolder;
  auto end = [&](int exit, const std::string& jobFolder, const std::string& report) {
    if (!pagesFolder.empty() && exit != kStoppedStatus) {
      std::error_code ignored;
      std::filesystem::remove_all(pagesFolder, ignored);
    }
    std::string status;
    {
      std::lock_guard lock(said.mutex);
      status = said.lastLine;
    }
    running_ = false;
    out_.Send({{"type", "end"}, {"exit", exit}, {"status", status}, {"job", jobFolder}, {"report", report}});
    busy_ = false;
  };

  const std::optional<std::string> list = KeepPages(request.pages, paths, files, pagesFolder);
  if (!list) {
    out_.Send(
        ErrorMessage("", "无法保存网页：" + (pagesFolder.empty() ? platform::CacheFolder() : pagesFolder)));
    return end(kRefusedStatus, "", "");
  }
  std::error_code error;
  std::filesystem::create_directories(request.saveFolder, error);

  TerminalOutlets outlets;
  outlets.line = [&](const std::string& line) {
    {
      std::lock_guard lock(said.mutex);
      said.lastLine = line;
    }
    out_.Send({{"type", "line"}, {"text", line}});
  };
  outlets.message = [&](const std::string& message) {
    std::unique_lock lock(said.mutex);
    if (!said.started) {
      said.refusal = message;
      return;
    }
    lock.unlock();
    out_.Send(ErrorMessage("", message));
  };
  const job::JobInput input{*list, paths.FromNative(request.saveFolder), request.options, {}};
  TerminalWindow window(false, outlets);
  const job::LiveSettings settings(input);
  JobLoop loop;
  const auto http = platform::MakeHttpClient(platform::LimitsFromEnvironment());
  platform::SystemClock clock;
  job::JobControl control({window, settings, loop.EntryDone()}, {*http, files, clock},
                          item::DefaultWorkers());
  if (control.Start(input) != job::StartResult::Started) {
    std::lock_guard lock(said.mutex);
    out_.Send(ErrorMessage("", said.refusal.empty() ? said.lastLine : said.refusal));
  } else {
    {
      std::lock_guard lock(said.mutex);
      said.started = true;
    }
    {
      std::lock_guard lock(mutex_);
      control_ = &control;
      if (stopAsked_) control.Stop();
    }
    loop.Run(control);
    std::lock_guard lock(mutex_);
    control_ = nullptr;
  }
  if (!said.started) return end(kRefusedStatus, "", "");
  const std::string report = control.JobFolder() + record::JobReportFileName();
  // Pages of the message that were walls did not come down either.
  const int exit = std::max(JobExitStatus(control), request.blocked.empty() ? 0 : 1);
  end(exit, WithoutFinalSlash(files.NativePath(control.JobFolder())),
      files.IsFile(report) ? files.NativePath(report) : "");
}

}  // namespace taotu::cli
