#include "job/dispatcher.h"

#include <algorithm>
#include <optional>

#include "job/address_list.h"
#include "job/kept_pages.h"
#include "platform/codepage.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/paths.h"

namespace taotu::job {

using namespace text;
using namespace record;

namespace {

// Stands in for a kind of entry this build does not handle yet: the entry is
// reported as a failed transfer, and the job moves on.
void UnhandledEntryJob(WorkerContext& context) {
  context.entry.ReportFailure(context.Address(), "暂不支持此类地址"_gbk);
  CompleteEntry(context);
}

// Item entries whose pages are fetched before their workers ask: enough
// that a worker rarely waits for a page, few enough to hold little memory.
constexpr int kEntriesAhead = 4;

// The final message of a job that did not run to its end.
std::string StoppedMessage(JobEnd end) {
  if (end == JobEnd::DiskFull) return "磁盘空间不足，下载已停止！"_gbk;
  if (end == JobEnd::FolderGone) return "任务文件夹已被删除，下载已停止！"_gbk;
  if (end == JobEnd::SignInLost) {
    return "连续"_gbk + Decimal(kWallsThatStop) +
           "个宝贝页面需要登录或验证，下载已停止！请重新登录后继续下载。"_gbk;
  }
  return "下载已停止！"_gbk;
}

}  // namespace

const std::string& CounterRestingText() { return "岚川淘图 · 店铺宝贝复制"_gbk; }

JobControl::JobControl(FrontEnd frontEnd, platform::Services services, Workers workers)
    : view_(frontEnd.view),
      settings_(frontEnd.settings),
      entryDone_(std::move(frontEnd.entryDone)),
      services_(services),
      workers_(workers),
      record_(services.files),
      orderedView_(frontEnd.view),
      transfers_(services.http, services.files, orderedView_.Steps(), record_),
      finished_(services.files, record_, services.clock) {
  TAOTU_CLAIM_THREAD(frontEnd_);
}

JobControl::~JobControl() {
  if (worker_.joinable()) worker_.join();
}

StartResult JobControl::Start(const JobInput& input) {
  TAOTU_ASSERT_THREAD(frontEnd_);
  // Two jobs must never share the job state. Running is written on this
  // thread alone, so it is read here while a worker holds the rest.
  if (state_.Running) {
    view_.ShowMessage("正在下载中，请等待本次下载完毕！"_gbk);
    return StartResult::Busy;
  }
  TAOTU_CLAIM_THREAD(state_.holder);
  const record::OptionStates& chosen = input.options;
  if (!chosen.IsOn(Option::DownloadMain) && !chosen.IsOn(Option::DownloadDetail) &&
      !chosen.IsOn(Option::DownloadOther)) {
    view_.ShowMessage("您还未选择要下载的是主图或细节图或其他图片呢！？"_gbk);
    return StartResult::NoPictureKind;
  }
  const std::string& list = input.addressList;
  if (!Contains(list, ".")) {
    view_.ShowMessage("宝贝链接还未输入！"_gbk);
    return StartResult::NoAddress;
  }
  state_.JobList = JobListOf(list);
  state_.PageFiles = PagesOfEntries(state_.JobList, input.pages);
  state_.BegunFolders.clear();
  state_.Count = static_cast<int>(state_.JobList.size());
  state_.JobFolder = JobFolderName(services_.clock.Now(), state_.Count);
  saveFolder_ = input.saveFolder;
  BeginRun(1);
  orderedView_.Reset();
  transfers_.BeginJob();
  current_ = transfers_.NewEntry(0);

  const std::string open = "（"_gbk + state_.ProgressText;
  const std::optional<std::string> taken =
      record::TakeNewJobFolder(services_.files, saveFolder_, state_.JobFolder, folderLock_);
  if (taken) state_.JobFolder = *taken;
  view_.SetStatus(open + "）正在创建文件夹名为："_gbk + state_.JobFolder);
  if (!taken) {
    // Every file of the job would fail below it: say so, and do not start.
    view_.SetStatus(open + "）文件夹：《"_gbk + state_.JobFolder + "》创建失败！"_gbk);
    state_.JobFolder.clear();
    state_.Running = false;
    view_.SetStartButtonEnabled(true);
    view_.SetAddressListEnabled(true);
    view_.ShowMessage("无法在保存位置创建文件夹，请检查保存位置！"_gbk);
    return StartResult::NoJobFolder;
  }
  view_.SetStatus(open + "）文件夹：《"_gbk + state_.JobFolder + "》已创建成功！"_gbk);

  jobFolderPath_ = JobFolderPath(saveFolder_, state_.JobFolder);
  services_.files.KeepTemporariesIn(jobFolderPath_);
  figures_.Update(state_.Count, state_.Index - 1, true);
  OptionStates options = input.options;
  options.packageKindEnabled = options.IsOn(Option::ExportCsv);
  heading_ = {state_.JobFolder, options, services_.clock.Now()};
  const std::vector<std::string> runRows =
      workers_.hooks ? workers_.hooks->NewJob() : std::vector<std::string>();
  if (!record_.Begin(jobFolderPath_, state_.JobList, options, runRows, heading_, input.signIn,
                     state_.PageFiles)) {
    current_->ReportWriteFailure(jobFolderPath_ + JobListFileName());
  }
  entryDone_();
  return StartResult::Started;
}

StartResult JobControl::Resume(const RecordedJob& recorded, const std::string& jobFolder,
                               const JobInput& place) {
  TAOTU_ASSERT_THREAD(frontEnd_);
  if (state_.Running) {
    view_.ShowMessage("正在下载中，请等待本次下载完毕！"_gbk);
    return StartResult::Busy;
  }
  TAOTU_CLAIM_THREAD(state_.holder);
  const std::string folderPath = JobFolderPath(place.saveFolder, jobFolder);
  const std::string shownPath = services_.files.NativePath(folderPath);
  const record::FolderHold hold = record::HoldJobFolder(services_.files, folderPath, folderLock_);
  if (hold == record::FolderHold::HeldElsewhere) {
    view_.ShowMessage("这个任务文件夹正由另一个淘图任务使用："_gbk + platform::Utf8ToGbk(shownPath));
    return StartResult::Held;
  }
  if (hold == record::FolderHold::NotWritable) {
    view_.ShowMessage("无法写入任务文件夹："_gbk + platform::Utf8ToGbk(shownPath));
    return StartResult::NoJobFolder;
  }
  // Read again under the lock: a job that ran there until now has moved on.
  const std::optional<RecordedJob> fresh = ReadJobRecord(services_.files, folderPath);
  const RecordedJob& job = fresh ? *fresh : recorded;
  const int from = job.FirstUnfinished();
  state_.JobList = job.entries;
  state_.PageFiles = job.pages;
  // An earlier version listed the kept pages themselves as the entries:
  // they go too once the job is done.
  state_.PageFiles.resize(job.entries.size());
  for (std::size_t k = 0; k < job.entries.size(); ++k) {
    if (state_.PageFiles[k].empty() && IsKeptPage(services_.files, keptPagesFolder_, job.entries[k]))
      state_.PageFiles[k] = job.entries[k];
  }
  state_.BegunFolders.clear();
  for (const auto& [entry, progress] : job.progress) {
    if (entry >= from && !progress.itemFolder.empty()) state_.BegunFolders[entry] = progress.itemFolder;
  }
  state_.Count = static_cast<int>(job.entries.size());
  state_.JobFolder = jobFolder;
  state_.ProgressText = Decimal(from - 1) + "/" + Decimal(state_.Count);
  saveFolder_ = place.saveFolder;
  BeginRun(from);
  jobFolderPath_ = folderPath;
  services_.files.KeepTemporariesIn(jobFolderPath_);

  orderedView_.Reset();
  transfers_.BeginJob();
  current_ = transfers_.NewEntry(0);
  heading_ = {jobFolder, job.options, services_.clock.Now()};
  if (!record_.Resume(jobFolderPath_, job, from, heading_, place.signIn))
    current_->ReportWriteFailure(jobFolderPath_ + JobJournalFileName());
  if (workers_.hooks) workers_.hooks->Resume(jobFolderPath_, job, from, *current_, services_.files);

  figures_.Update(state_.Count, state_.Index - 1, true);
  view_.SetStatus("（"_gbk + state_.ProgressText + "）继续下载：《"_gbk + state_.JobFolder + "》"_gbk);
  entryDone_();
  return StartResult::Started;
}

void JobControl::BeginRun(int from) {
  view_.SetAddressListEnabled(false);
  view_.SetStartButtonEnabled(false);
  state_.Index = from;
  state_.Running = true;
  state_.WallsInARow = 0;
  state_.FirstWallInARow = 0;
  stopRequested_ = false;
  stopped_ = false;
  end_ = JobEnd::Finished;
  finished_.Begin();
  services_.files.ForgetDiskFull();
  services_.files.KeepWritesBelow(saveFolder_);
}

JobFigures JobControl::Figures() const {
  JobFigures figures = figures_.Now();
  figures.files = transfers_.DownloadedCount();
  figures.failures = record_.FailedCount();
  figures.bytes = transfers_.BytesReceived();
  return figures;
}

void JobControl::Stop() {
  stopRequested_ = true;
  transfers_.Stop();
}

void JobControl::RecordFinishedEntries(bool closing) {
  const bool stuck = end_ == JobEnd::DiskFull || end_ == JobEnd::FolderGone;
  const bool held = state_.WallsInARow > 0 && (!closing || end_ == JobEnd::SignInLost);
  finished_.Round(jobFolderPath_, held ? state_.FirstWallInARow : state_.Index, closing, stuck);
}

void JobControl::StopWhenStuck() {
  if (end_ != JobEnd::Finished) return;
  if (folderLock_ && folderLock_->Gone()) {
    end_ = JobEnd::FolderGone;
  } else if (services_.files.DiskFull()) {
    end_ = JobEnd::DiskFull;
  } else {
    return;
  }
  Stop();
}

void JobControl::StopAtWalls() {
  if (end_ != JobEnd::Finished || state_.WallsInARow < kWallsThatStop) return;
  end_ = JobEnd::SignInLost;
  Stop();
}

void JobControl::Tick() {
  TAOTU_ASSERT_THREAD(frontEnd_);
  if (worker_.joinable()) worker_.join();  // it has handed back already
  TAOTU_CLAIM_THREAD(state_.holder);
  if (!state_.Running) return;
  figures_.Update(state_.Count, state_.Index - 1, false);
  StopWhenStuck();
  StopAtWalls();
  RecordFinishedEntries(false);
  const bool stopping = stopRequested_;
  if (stopping || state_.Index > state_.Count) {
    if (transfers_.Idle()) {
      StopWhenStuck();
      if (stopping && end_ == JobEnd::Finished) end_ = JobEnd::Stopped;
      end_ == JobEnd::Finished ? EndJob() : EndStoppedJob();
    } else {
      // The end waits for the last transfers, off the front end's thread.
      worker_ = std::thread([this] {
        transfers_.AwaitAll();
        entryDone_();
      });
    }
    return;
  }
  const std::string& address = state_.Entry(state_.Index);
  state_.ProgressText = Decimal(state_.Index) + "/" + Decimal(state_.Count);
  current_ = transfers_.NewEntry(state_.Index, address);
  finished_.Started(*current_);
  FetchAhead(settings_.Options());
  switch (ChooseWorker(address)) {
    case WorkerKind::DirectImage: StartWorker(workers_.directImage, *current_); break;
    case WorkerKind::CsvPackage: StartWorker(workers_.csvPackage, *current_); break;
    case WorkerKind::ItemPage: StartWorker(workers_.itemPage, *current_); break;
    case WorkerKind::None:
      // An empty line names nothing: skip it rather than stall the job.
      state_.Index += 1;
      entryDone_();
      break;
  }
}

void JobControl::EndJob() {
  if (workers_.hooks) workers_.hooks->End(*current_, services_.files);
  // The package written last may have filled the disk, and so may the last
  // entries' records: then the job goes on from them.
  StopWhenStuck();
  if (end_ == JobEnd::Finished) {
    RecordFinishedEntries(true);
    StopWhenStuck();
  }
  if (end_ != JobEnd::Finished) return EndStoppedJob();
  CloseJob("全部下载完毕！"_gbk);
}

// What the finished entries made stays; what the others began is taken
// away, with their composite rows, so that the job goes on from the first
// of them as if it had never run. A job folder that went away holds nothing
// to go on with, and is not made again.
void JobControl::EndStoppedJob() {
  RecordFinishedEntries(true);
  if (end_ == JobEnd::FolderGone) return CloseJob(StoppedMessage(end_));
  if (const std::optional<RecordedJob> job = ReadJobRecord(services_.files, jobFolderPath_)) {
    const int from = job->FirstUnfinished();
    // The stop names the entry the job goes on from, as its report counts
    // the entries before it done: with transfers beside the workers, later
    // entries may have been under way too.
    if (from <= state_.Count) state_.ProgressText = Decimal(from) + "/" + Decimal(state_.Count);
    record_.Resume(jobFolderPath_, *job, from, heading_, job->signIn);
    if (workers_.hooks) workers_.hooks->Resume(jobFolderPath_, *job, from, *current_, services_.files);
  }
  stopped_ = true;
  CloseJob(StoppedMessage(end_));
}

void JobControl::CloseJob(std::string finalMessage) {
  if (record_.JournalLost() && !services_.files.DiskFull()) {
    current_->ReportWriteFailure(jobFolderPath_ + JobJournalFileName());
  }
  record_.End(finalMessage);
  const std::string failedList = jobFolderPath_ + FailedListFileName();
  if (end_ != JobEnd::FolderGone && !finished_.WriteFailedList(failedList, state_.JobList)) {
    current_->ReportWriteFailure(failedList);
  }
  // All the job wrote is on the disk before it tells its end.
  if (end_ != JobEnd::FolderGone && !services_.files.SyncFileSystemOf(jobFolderPath_)) {
    current_->ReportWriteFailure(jobFolderPath_);
  }
  // The report's last page or the failure list met a full disk: the job
  // goes on from there, and writes them again.
  if (end_ == JobEnd::Finished && services_.files.DiskFull()) {
    end_ = JobEnd::DiskFull;
    stopped_ = true;
    finalMessage = StoppedMessage(end_);
  }
  // Nothing will read the browser's pages again once the job is done.
  if (end_ == JobEnd::Finished || end_ == JobEnd::FolderGone)
    RemoveKeptPages(services_.files, keptPagesFolder_, state_.PageFiles);
  services_.files.KeepTemporariesIn("");
  folderLock_.reset();
  state_.JobFolder.clear();
  state_.Running = false;
  const std::string status = "（"_gbk + state_.ProgressText + "）"_gbk + finalMessage;
  if (end_ == JobEnd::DiskFull || end_ == JobEnd::FolderGone || end_ == JobEnd::SignInLost) {
    view_.SetAlarmStatus(status);
  } else {
    view_.SetStatus(status);
  }
  view_.SetStartButtonCaption("立即下载"_gbk);
  view_.SetStartButtonEnabled(true);
  view_.SetAddressListEnabled(true);
  view_.SetCounter(CounterRestingText());
  view_.ReportFailedTransfers(record_.FailedCount());
  view_.ReportWalls(record_.WalledCount());
}

void JobControl::StartWorker(Worker worker, const transfer::Entry& entry) {
  if (!worker) worker = UnhandledEntryJob;
  worker_ = std::thread([this, worker = std::move(worker), entry] {
    TAOTU_CLAIM_THREAD(state_.holder);
    WorkerContext context{{orderedView_, entry, services_, record_}, state_, settings_, entryDone_};
    worker(context);
  });
}

void JobControl::FetchAhead(const OptionStates& options) {
  if (!transfers_.Concurrent() || !workers_.itemPagesAhead) return;
  const bool detail = options.IsOn(Option::DownloadDetail);
  const bool csv = options.IsOn(Option::ExportCsv);
  const bool other = options.IsOn(Option::DownloadOther);
  const auto pagesAhead = workers_.itemPagesAhead;
  const int last = std::min(state_.Count, state_.Index + kEntriesAhead);
  for (int index = state_.Index; index <= last; ++index) {
    const std::string& entry = state_.Entry(index);
    if (ChooseWorker(entry) != WorkerKind::ItemPage || !state_.PageFile(index).empty() ||
        IsSavedPageEntry(entry, services_.files))
      continue;
    transfers_.FetchAhead(index, entry,
                          [=](const std::string& page) { return pagesAhead(page, detail, csv, other); });
  }
}

}  // namespace taotu::job
