#include "cli/bridge_job.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "cli/bridge_protocol.h"
#include "cli/job_exit.h"
#include "cli/job_loop.h"
#include "cli/terminal_window.h"
#include "frontend/desktop_folders.h"
#include "item/default_workers.h"
#include "item/saved_page.h"
#include "job/address_list.h"
#include "job/dispatcher.h"
#include "job/kept_pages.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/http.h"
#include "record/report.h"
#include "record/sign_in_note.h"
#include "signin/sign_in.h"

namespace taotu::cli {
namespace {

using nlohmann::json;
namespace field = protocol::field;

// The entry of a page: its address in GBK, without the control characters
// that would cut it into lines of the list.
std::string EntryOf(const BridgePage& page) {
  std::string address = platform::Utf8ToGbk(page.url);
  std::erase_if(address, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  return address;
}

// Each page kept as the browser would save it, in a folder of the job's own
// that only this user can read, on the disk before the job's record names
// it. The job's entries are the pages' addresses, each read from its kept
// page while the job runs. False when they could not all be written.
bool KeepPages(const std::vector<BridgePage>& pages, platform::PathCodec& paths, platform::FileSystem& files,
               std::string& folder, job::JobInput& input) {
  const std::string kept = frontend::KeptPagesFolder();
  const std::optional<std::string> made =
      kept.empty() ? std::nullopt : frontend::MakePrivateFolder(kept, "job-");
  if (!made) return false;
  folder = *made;
  std::string list;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string path = paths.FromNative(folder + "/" + std::to_string(i + 1) + ".html");
    if (!files.WriteFileDurably(path, item::SavedPageFile(pages[i].url, pages[i].html))) return false;
    const std::string entry = EntryOf(pages[i]);
    if (!list.empty()) list += "\r\n";
    list += entry;
    input.pages.emplace_back(entry, path);
  }
  if (!files.SyncFolder(paths.FromNative(kept))) return false;
  input.addressList = job::ListAfterFocusOut(list);
  return true;
}

// What a job of the bridge starts from: its entries (the addresses asked,
// or the pages kept for it) and its sign-in; the words of a refusal
// instead when it cannot start.
struct PreparedJob {
  job::JobInput input;
  std::optional<signin::LoadedSignIn> signIn;
  std::string refusal;  // "" when the job may start
};

PreparedJob PrepareJob(const BridgeJobRequest& request, platform::PathCodec& paths,
                       platform::FileSystem& files, std::string& pagesFolder) {
  const record::RecordedJobPlace* recorded = request.recorded ? &*request.recorded : nullptr;
  PreparedJob prepared{
      {"", recorded ? recorded->saveFolder : paths.FromNative(request.saveFolder), request.options, {}, {}},
      std::nullopt,
      ""};
  job::JobInput& input = prepared.input;
  if (!request.addresses.empty()) {
    std::string joined;
    for (const std::string& address : request.addresses) joined += platform::Utf8ToGbk(address) + "\r\n";
    input.addressList = job::ListAfterFocusOut(joined);
  } else if (!recorded && !KeepPages(request.pages, paths, files, pagesFolder, input)) {
    prepared.refusal = "无法保存网页：" + (pagesFolder.empty() ? frontend::KeptPagesFolder() : pagesFolder);
    return prepared;
  }
  if (!recorded) {
    std::error_code error;
    std::filesystem::create_directories(request.saveFolder, error);
  }
  // A recorded job signs in as it did, a job of addresses as asked; the
  // pages of a new one came signed in.
  const signin::SignInSource source =
      recorded ? record::SourceOf(recorded->job->signIn, paths) : request.signIn;
  if (!source.Empty()) {
    prepared.signIn = signin::LoadSignIn(source);
    if (!prepared.signIn->error.empty()) {
      prepared.refusal = prepared.signIn->error;
      return prepared;
    }
    input.signIn = record::NoteOf(prepared.signIn->source, paths);
  }
  return prepared;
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
    // A job that started removes its pages itself once it is done.
    if (!pagesFolder.empty() && !said.started) {
      std::error_code ignored;
      std::filesystem::remove_all(pagesFolder, ignored);
    }
    std::string status;
    {
      std::lock_guard lock(said.mutex);
      status = said.lastLine;
    }
    running_ = false;
    out_.Send({{field::kType, protocol::type::kEnd},
               {field::kExit, exit},
               {field::kStatus, status},
               {field::kJob, jobFolder},
               {field::kReport, report}});
    busy_ = false;
  };

  const record::RecordedJobPlace* recorded = request.recorded ? &*request.recorded : nullptr;
  PreparedJob prepared = PrepareJob(request, paths, files, pagesFolder);
  if (!prepared.refusal.empty()) {
    out_.Send(ErrorMessage(protocol::code::kJobRefused, prepared.refusal));
    return end(kRefusedStatus, "", "");
  }
  const job::JobInput& input = prepared.input;
  const std::optional<signin::LoadedSignIn>& signIn = prepared.signIn;

  TerminalOutlets outlets;
  outlets.line = [&](const std::string& line) {
    {
      std::lock_guard lock(said.mutex);
      said.lastLine = line;
    }
    out_.Send({{field::kType, protocol::type::kLine}, {field::kText, line}});
  };
  outlets.message = [&](const std::string& message) {
    std::unique_lock lock(said.mutex);
    if (!said.started) {
      said.refusal = message;
      return;
    }
    lock.unlock();
    out_.Send(ErrorMessage(protocol::code::kJobMessage, message));
  };
  TerminalWindow window(false, outlets);
  const job::LiveSettings settings(input);
  JobLoop loop;
  const auto http = platform::MakeHttpClient(platform::LimitsFromEnvironment());
  platform::SystemClock clock;
  if (signIn) http->UseSignIn(signIn->signIn);
  job::JobControl control({window, settings, loop.EntryDone()}, {*http, files, clock},
                          item::DefaultWorkers());
  control.KeepPagesIn(frontend::KeptPagesFolder());
  const job::StartResult start =
      recorded ? control.Resume(*recorded->job, recorded->jobFolder, input) : control.Start(input);
  if (start != job::StartResult::Started) {
    std::lock_guard lock(said.mutex);
    out_.Send(ErrorMessage(protocol::code::kJobRefused, said.refusal.empty() ? said.lastLine : said.refusal));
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
