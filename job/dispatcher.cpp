#include "job/dispatcher.h"

#include <algorithm>
#include <map>
#include <optional>

#include "job/address_list.h"
#include "job/paths.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"

namespace taotu::job {

using namespace text;

namespace {

// Stands in for a kind of entry this build does not handle yet: the entry is
// reported as a failed transfer, and the job moves on.
void UnhandledEntryJob(WorkerContext& context) {
  context.transfers.ReportFailure(context.job.CurrentEntry, "暂不支持此类地址"_gbk);
  CompleteEntry(context);
}

// Item entries whose pages are fetched before their workers ask: enough
// that a worker rarely waits for a page, few enough to hold little memory.
constexpr int kEntriesAhead = 4;

}  // namespace

const std::string& CounterRestingText() { return "岚川淘图 · 店铺宝贝复制"_gbk; }

JobControl::JobControl(MainWindowPort& window, Services services, Workers workers)
    : window_(window),
      services_(services),
      workers_(workers),
      record_(services.files),
      orderedWindow_(window),
      transfers_(services.http, services.files, orderedWindow_.Steps(), record_) {}

JobControl::~JobControl() {
  if (worker_.joinable()) worker_.join();
}

StartResult JobControl::Start() {
  // Two jobs must never share the job state.
  if (state_.Running) {
    window_.ShowMessage("正在下载中，请等待本次下载完毕！"_gbk);
    return StartResult::Busy;
  }
  if (!window_.IsOn(Option::DownloadMain) && !window_.IsOn(Option::DownloadDetail) &&
      !window_.IsOn(Option::DownloadOther)) {
    window_.ShowMessage("您还未选择要下载的是主图或细节图或其他图片呢！？"_gbk);
    return StartResult::NoPictureKind;
  }
  const std::string list = window_.AddressList();
  if (!Contains(list, ".")) {
    window_.ShowMessage("宝贝链接还未输入！"_gbk);
    return StartResult::NoAddress;
  }
  state_.JobList = JobListOf(list);
  state_.Count = static_cast<int>(state_.JobList.size());
  state_.JobFolder = JobFolderName(services_.clock.Now(), state_.Count);
  BeginRun(1);
  orderedWindow_.Reset();
  transfers_.BeginJob();

  const std::string open = "（"_gbk + state_.ProgressText;
  window_.SetStatus(open + "）正在创建文件夹名为："_gbk + state_.JobFolder);
  if (!services_.files.MakeDirectory(JobFolderPath(window_.SaveFolder(), state_.JobFolder))) {
    // Every file of the job would fail below it: say so, and do not start.
    window_.SetStatus(open + "）文件夹：《"_gbk + state_.JobFolder + "》创建失败！"_gbk);
    state_.JobFolder.clear();
    state_.Running = false;
    window_.SetStartButtonEnabled(true);
    window_.SetAddressListEnabled(true);
    window_.ShowMessage("无法在保存位置创建文件夹，请检查保存位置！"_gbk);
    return StartResult::NoJobFolder;
  }
  window_.SetStatus(open + "）文件夹：《"_gbk + state_.JobFolder + "》已创建成功！"_gbk);

  jobFolderPath_ = JobFolderPath(window_.SaveFolder(), state_.JobFolder);
  UpdateFigures(true);
  OptionStates options;
  for (Option option : kAllOptions) options.At(option) = window_.IsOn(option);
  options.packageKindEnabled = options.exportCsv;
  heading_ = {state_.JobFolder, options, services_.clock.Now()};
  const std::vector<std::string> runRows =
      workers_.hooks ? workers_.hooks->NewJob() : std::vector<std::string>();
  if (!record_.Begin(jobFolderPath_, state_.JobList, options, runRows, heading_, window_.SignIn())) {
    transfers_.ReportWriteFailure(jobFolderPath_ + JobListFileName());
  }
  window_.SetDispatcherTimer(1);
  return StartResult::Started;
}

StartResult JobControl::Resume(const RecordedJob& job, const std::string& jobFolder) {
  if (state_.Running) {
    window_.ShowMessage("正在下载中，请等待本次下载完毕！"_gbk);
    return StartResult::Busy;
  }
  const int from = job.FirstUnfinished();
  state_.JobList = job.entries;
  state_.Count = static_cast<int>(job.entries.size());
  state_.JobFolder = jobFolder;
  state_.ProgressText = Decimal(from - 1) + "/" + Decimal(state_.Count);
  BeginRun(from);
  jobFolderPath_ = JobFolderPath(window_.SaveFolder(), jobFolder);

  // The failures of the finished entries count.
  std::map<int, int> failures;
  for (const auto& [entry, record] : job.progress) {
    if (entry >= from) break;
    failures[entry] = record.failures;
  }
  orderedWindow_.Reset();
  transfers_.BeginJob(failures);
  heading_ = {jobFolder, job.options, services_.clock.Now()};
  if (!record_.Continue(jobFolderPath_, job, from, heading_, window_.SignIn()))
    transfers_.ReportWriteFailure(jobFolderPath_ + JobJournalFileName());
  if (workers_.hooks) workers_.hooks->GoOn(jobFolderPath_, job, from, transfers_, services_.files);

  UpdateFigures(true);
  window_.SetStatus("（"_gbk + state_.ProgressText + "）继续下载：《"_gbk + state_.JobFolder + "》"_gbk);
  window_.SetDispatcherTimer(1);
  return StartResult::Started;
}

void JobControl::BeginRun(int from) {
  window_.SetAddressListEnabled(false);
  window_.SetStartButtonEnabled(false);
  state_.Index = from;
  state_.Running = true;
  stopRequested_ = false;
  stopped_ = false;
  nextUnexamined_ = from;
  waiting_.clear();
  services_.files.KeepWritesBelow(window_.SaveFolder());
}

void JobControl::UpdateFigures(bool starting) {
  std::lock_guard lock(figuresMutex_);
  figures_.entries = state_.Count;
  figures_.entriesDone = state_.Index - 1;
  if (!starting) return;
  figures_.entriesAtStart = figures_.entriesDone;
  started_ = std::chrono::steady_clock::now();
}

JobFigures JobControl::Figures() const {
  JobFigures figures;
  {
    std::lock_guard lock(figuresMutex_);
    figures = figures_;
    figures.elapsed = std::chrono::steady_clock::now() - started_;
  }
  figures.files = transfers_.DownloadedCount();
  figures.failures = transfers_.FailedCount();
  figures.bytes = transfers_.BytesReceived();
  return figures;
}

void JobControl::Stop() {
  stopRequested_ = true;
  transfers_.Stop();
}

void JobControl::RecordFinishedEntries() {
  for (; nextUnexamined_ < state_.Index; ++nextUnexamined_) waiting_.insert(nextUnexamined_);
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (!transfers_.Settled(*it)) {
      ++it;
      continue;
    }
    if (!transfers_.Cut(*it)) record_.Finished(*it, transfers_.FailuresOf(*it));
    it = waiting_.erase(it);
  }
}

void JobControl::Tick() {
  window_.SetDispatcherTimer(0);
  if (worker_.joinable()) worker_.join();  // it has handed back already
  if (!state_.Running) return;
  UpdateFigures(false);
  RecordFinishedEntries();
  const bool stopping = stopRequested_;
  if (stopping || state_.Index > state_.Count) {
    if (transfers_.Idle()) {
      stopping ? EndStoppedJob() : EndJob();
    } else {
      // The end waits for the last transfers, off the window's thread.
      worker_ = std::thread([this] {
        transfers_.AwaitAll();
        window_.SetDispatcherTimer(1);
      });
    }
    return;
  }
  state_.CurrentEntry = state_.Entry(state_.Index);
  state_.ProgressText = Decimal(state_.Index) + "/" + Decimal(state_.Count);
  transfers_.BeginEntry(state_.Index);
  FetchAhead();
  switch (ChooseWorker(state_.CurrentEntry)) {
    case WorkerKind::DirectImage: StartWorker(workers_.directImage); break;
    case WorkerKind::CsvPackage: StartWorker(workers_.csvPackage); break;
    case WorkerKind::ItemPage: StartWorker(workers_.itemPage); break;
    case WorkerKind::None:
      // An empty line names nothing: skip it rather than stall the job.
      state_.Index += 1;
      window_.SetDispatcherTimer(1);
      break;
  }
}

void JobControl::EndJob() {
  if (workers_.hooks) workers_.hooks->End(transfers_, services_.files);
  RecordFinishedEntries();
  CloseJob("全部下载完毕！"_gbk);
}

// What the finished entries made stays; what the others began is taken
// away, with their composite rows, so that the job goes on from the first
// of them as if it had never run.
void JobControl::EndStoppedJob() {
  RecordFinishedEntries();
  if (const std::optional<RecordedJob> job = ReadJobRecord(services_.files, jobFolderPath_)) {
    const int from = job->FirstUnfinished();
    record_.Continue(jobFolderPath_, *job, from, heading_, job->signIn);
    transfers_.ForgetFrom(from);
    if (workers_.hooks) workers_.hooks->GoOn(jobFolderPath_, *job, from, transfers_, services_.files);
  }
  stopped_ = true;
  CloseJob("下载已停止！"_gbk);
}

void JobControl::CloseJob(const std::string& finalMessage) {
  record_.End(finalMessage);
  WriteFailedEntries();
  state_.JobFolder.clear();
  state_.Running = false;
  window_.SetStatus("（"_gbk + state_.ProgressText + "）"_gbk + finalMessage);
  window_.SetStartButtonCaption("立即下载"_gbk);
  window_.SetStartButtonEnabled(true);
  window_.SetAddressListEnabled(true);
  window_.SetCounter(CounterRestingText());
  window_.ReportFailedTransfers(transfers_.FailedCount());
}

// The entries that had a failure, one a line, as a list file takes them:
// dropped on the list or given to --list, they are fetched again.
void JobControl::WriteFailedEntries() {
  std::string list;
  for (const int index : transfers_.FailedEntries()) {
    if (index >= 1 && index <= state_.Count) list += state_.Entry(index) + "\r\n";
  }
  if (list.empty()) return;
  const std::string path = JobFolderPath(window_.SaveFolder(), state_.JobFolder) + FailedListFileName();
  if (!services_.files.WriteFile(path, list)) transfers_.ReportWriteFailure(path);
}

void JobControl::StartWorker(Worker worker) {
  if (!worker) worker = UnhandledEntryJob;
  worker_ = std::thread([this, worker = std::move(worker)] {
    WorkerContext context{orderedWindow_, state_, transfers_, services_, record_};
    worker(context);
  });
}

void JobControl::FetchAhead() {
  if (!transfers_.Concurrent() || !workers_.itemPagesAhead) return;
  const bool detail = window_.IsOn(Option::DownloadDetail);
  const bool csv = window_.IsOn(Option::ExportCsv);
  const bool other = window_.IsOn(Option::DownloadOther);
  const auto pagesAhead = workers_.itemPagesAhead;
  const int last = std::min(state_.Count, state_.Index + kEntriesAhead);
  for (int index = state_.Index; index <= last; ++index) {
    const std::string& entry = state_.Entry(index);
    if (ChooseWorker(entry) != WorkerKind::ItemPage || IsSavedPageEntry(entry, services_.files)) continue;
    transfers_.FetchAhead(index, entry,
                          [=](const std::string& page) { return pagesAhead(page, detail, csv, other); });
  }
}

}  // namespace taotu::job
