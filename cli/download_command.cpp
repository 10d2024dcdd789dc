#include "cli/download_command.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/job_exit.h"
#include "cli/job_loop.h"
#include "cli/list_file.h"
#include "cli/sign_in_options.h"
#include "cli/stop_signals.h"
#include "cli/terminal_window.h"
#include "frontend/desktop_folders.h"
#include "item/default_workers.h"
#include "job/address_list.h"
#include "job/dispatcher.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/http.h"
#include "record/job_place.h"
#include "record/journal.h"
#include "record/read_bounds.h"
#include "record/report.h"
#include "text/paths.h"

namespace taotu::cli {
namespace {

// The list file's bytes, or a message (UTF-8) naming it and why not. A
// list that is no regular file (a FIFO, a device) is refused before it is
// read: it could hold the job for ever or fill the memory.
std::optional<std::string> ReadListFile(const std::string& name, platform::FileSystem& files,
                                        platform::PathCodec& paths, std::string& why) {
  if (name == "-") {
    std::string bytes;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
      bytes.append(buffer, got);
      if (bytes.size() > record::kListFileBound) {
        why = platform::GbkToUtf8(record::ReadProblemText(platform::ReadProblem::TooLarge));
        return std::nullopt;
      }
    }
    return bytes;
  }
  platform::FileRead read = files.ReadBounded(paths.FromNative(name), record::kListFileBound);
  if (!read.bytes) why = platform::GbkToUtf8(record::ReadProblemText(read.problem));
  return std::move(read.bytes);
}

// What a job starts from: the window as the job finds it, and for a job that
// goes on, its record.
struct Prepared {
  record::OptionStates options;
  std::string saveFolder;  // GBK
  std::string list;        // GBK, for a new job
  std::optional<record::RecordedJob> recorded;
  std::string jobFolder;  // GBK name, for a job that goes on
};

// A new job: the list as it stands after the list box lost the focus, in a
// save location made with its parents if it is not there yet (one that
// still cannot hold the job folder is refused by the start).
std::optional<Prepared> PrepareNewJob(const DownloadRequest& request, platform::PathCodec& paths,
                                      platform::FileSystem& files) {
  std::string fileText;
  if (!request.listFile.empty()) {
    std::string why;
    const std::optional<std::string> bytes = ReadListFile(request.listFile, files, paths, why);
    if (!bytes) {
      std::fprintf(stderr, "无法读取地址列表：%s：%s\n", request.listFile.c_str(), why.c_str());
      return std::nullopt;
    }
    fileText = text::ListFileText(*bytes);
  }
  std::vector<std::string> entries;
  for (const std::string& entry : request.entries) entries.push_back(paths.FromNative(entry));

  std::error_code error;
  const std::filesystem::path save = request.saveFolder.empty()
                                         ? std::filesystem::current_path(error)
                                         : std::filesystem::absolute(request.saveFolder, error);
  if (error) {
    std::fprintf(stderr, "无法确定保存位置：%s\n", error.message().c_str());
    return std::nullopt;
  }
  std::filesystem::create_directories(save, error);
  Prepared prepared;
  prepared.options = request.options;
  prepared.saveFolder = paths.FromNative(save.string());
  prepared.list = job::ListAfterFocusOut(JoinEntries(fileText, entries));
  return prepared;
}

// A recorded job: its folder's parent is the save location.
std::optional<Prepared> PrepareRecordedJob(const DownloadRequest& request, platform::PathCodec& paths,
                                           platform::FileSystem& files) {
  record::RecordedJobPlace place = record::FindRecordedJob(files, paths, request.resumeFolder);
  if (!place.job) {
    std::fprintf(stderr, "%s\n", platform::GbkToUtf8(place.refusal).c_str());
    return std::nullopt;
  }
  Prepared prepared;
  prepared.saveFolder = std::move(place.saveFolder);
  prepared.jobFolder = std::move(place.jobFolder);
  prepared.recorded = std::move(place.job);
  prepared.options = prepared.recorded->options;
  return prepared;
}

// The recorded job's sign-in, with what the command line gives in its place:
// cookies replace cookies, a User-Agent a User-Agent.
signin::SignInSource ResumedSignIn(const DownloadRequest& request, const record::RecordedJob& recorded,
                                   const platform::PathCodec& paths) {
  signin::SignInSource source = record::SourceOf(recorded.signIn, paths);
  if (!request.signIn.cookieFile.empty() || !request.signIn.browser.empty()) {
    source.cookieFile = request.signIn.cookieFile;
    source.browser = request.signIn.browser;
  }
  if (!request.signIn.userAgent.empty()) source.userAgent = request.signIn.userAgent;
  return source;
}

// A path as a shell reads it back: in single quotes, its own quotes closed
// around.
std::string ShellWord(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string word = "'";
  for (const char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

}  // namespace

int RunDownload(const DownloadRequest& request) {
  // Before any other thread starts, so that every one of them leaves the
  // signals to the watcher.
  StopSignals signals;

  platform::PathCodec paths;
  platform::NativeFileSystem files(paths);
  // A new job's cookies are read before its save location is made; a
  // recorded job's once its record named them.
  std::optional<signin::LoadedSignIn> signIn;
  if (request.resumeFolder.empty() && !(signIn = LoadSignInOrRefuse(request.signIn))) return kRefusedStatus;
  const std::optional<Prepared> prepared = request.resumeFolder.empty()
                                               ? PrepareNewJob(request, paths, files)
                                               : PrepareRecordedJob(request, paths, files);
  if (!prepared) return kRefusedStatus;
  if (prepared->recorded &&
      !(signIn = LoadSignInOrRefuse(ResumedSignIn(request, *prepared->recorded, paths)))) {
    return kRefusedStatus;
  }

  const job::JobInput input{
      prepared->list, prepared->saveFolder, prepared->options, record::NoteOf(signIn->source, paths), {}};
  TerminalWindow window(::isatty(STDERR_FILENO) == 1);
  const job::LiveSettings settings(input);  // nothing changes them during the job
  JobLoop loop;
  platform::HttpLimits limits = platform::LimitsFromEnvironment();
  limits.connections = request.connections;
  const auto http = platform::MakeHttpClient(limits);
  http->UseSignIn(signIn->signIn);
  platform::SystemClock clock;
  job::JobControl control({window, settings, loop.EntryDone()}, {*http, files, clock},
                          item::DefaultWorkers());
  control.KeepPagesIn(frontend::KeptPagesFolder());

  const bool finishedAlready = prepared->recorded && prepared->recorded->FirstUnfinished() >
                                                         static_cast<int>(prepared->recorded->entries.size());
  const job::StartResult start = prepared->recorded
                                     ? control.Resume(*prepared->recorded, prepared->jobFolder, input)
                                     : control.Start(input);
  if (start != job::StartResult::Started) return kRefusedStatus;
  window.ShowFiguresOf([&control] { return control.Figures(); });
  signals.WatchWhile([&control] { control.Stop(); });
  loop.Run(control);
  signals.StopWatching();
  window.ShowFiguresOf(nullptr);
  if (const std::string report = control.JobFolder() + record::JobReportFileName(); files.IsFile(report)) {
    std::fprintf(stderr, "任务报告：%s\n", files.NativePath(report).c_str());
  }
  if (control.LastEnd() == job::JobEnd::SignInLost) {
    std::fprintf(stderr, "重新登录后继续下载：taotu-cli download --resume %s\n",
                 ShellWord(files.NativePath(control.JobFolder())).c_str());
  }
  return finishedAlready ? 0 : JobExitStatus(control);
}

}  // namespace taotu::cli
