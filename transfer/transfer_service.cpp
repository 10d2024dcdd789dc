#include "transfer/transfer_service.h"

#include <algorithm>

#include "platform/codepage.h"
#include "text/gbk_literal.h"
#include "transfer/picture_signature.h"

namespace taotu::transfer {

using namespace text;

struct DownloadState {
  int entry = 0;  // the entry that started it
  std::string address;
  std::string path;
  std::string claim;  // the native path
  std::shared_ptr<OrderedWindow::Slot> slot;
  std::unique_ptr<platform::FileWriter> writer;  // opened with the first bytes
  std::string head;                              // the first bytes, for the picture check
  bool writeFailed = false;
  bool ended = false;
  bool ok = false;
  bool cancelled = false;
  std::string reason;  // why it failed
  // Downloads of the same address by the same entry, waiting for these bytes.
  std::vector<std::shared_ptr<DownloadState>> followers;
};

struct TransferService::Page {
  bool ended = false;
  bool reported = false;
  platform::HttpResult result;
};

namespace {

// Downloads let run or wait for a connection, per connection: enough that
// no connection idles while a worker makes its next decisions.
constexpr int kDownloadsPerConnection = 4;
// Pieces of later work let wait, per connection: the worker runs ahead of
// the outcomes by about as far as its downloads do.
constexpr std::size_t kLaterPerConnection = 4;

// The service whose later work the calling thread runs, and for which entry.
thread_local const TransferService* tLaterFor = nullptr;
thread_local int tLaterEntry = 0;

// What failed and why, as the download log and the report show it.
std::string FailureText(const std::string& address, const std::string& reason) {
  return platform::AddressAsFetched(address) + " " + reason;
}
std::string FailureLine(const std::string& address, const std::string& reason) {
  return "下载失败："_gbk + FailureText(address, reason) + "\r\n";
}

std::string Reason(const platform::HttpResult& result) {
  if (result.timedOut) return "超时"_gbk;
  return result.error;  // "HTTP 404", or the client's own words
}

}  // namespace

std::string AddressLogLine(std::string_view address) { return platform::AddressAsFetched(address) + "\r\n"; }

TransferService::TransferService(platform::HttpClient& http, platform::FileSystem& files,
                                 OrderedWindow& ordered, TransferRecord& record)
    : http_(http),
      files_(files),
      record_(record),
      ordered_(ordered),
      maxDownloads_(std::max(1, http.Connections() * kDownloadsPerConnection)),
      laterThread_([this] { RunLater(); }) {}

TransferService::~TransferService() {
  {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return later_.empty(); });
    closing_ = true;
  }
  laterAsked_.notify_all();
  laterThread_.join();
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [this] { return downloads_ == 0 && fetches_ == 0; });
}

int TransferService::CallerEntry() const { return tLaterFor == this ? tLaterEntry : entry_; }

void TransferService::EndedFor(int entry) {
  if (const auto running = runningOf_.find(entry); running != runningOf_.end() && --running->second == 0) {
    runningOf_.erase(running);
  }
}

void TransferService::Later(std::function<void()> work) {
  // Work that later work asks for is in its turn already.
  if (!Concurrent() || tLaterFor == this) return work();
  const std::size_t most = static_cast<std::size_t>(http_.Connections()) * kLaterPerConnection;
  WaitUntil([&] { return later_.size() < most; });
  // Its place in the window's order is here, among the worker's steps.
  auto section = ordered_.ReserveSection();
  {
    std::lock_guard lock(mutex_);
    const int entry = CallerEntry();
    ++runningOf_[entry];
    later_.push_back({entry, std::move(section), std::move(work)});
  }
  laterAsked_.notify_one();
}

void TransferService::RunLater() {
  tLaterFor = this;
  for (;;) {
    LaterWork next;
    {
      std::unique_lock lock(mutex_);
      laterAsked_.wait(lock, [this] { return !later_.empty() || closing_; });
      if (later_.empty()) return;
      // It stays in the queue, counted, until it has run.
      next = std::move(later_.front());
    }
    tLaterEntry = next.entry;
    {
      OrderedWindow::Into into(ordered_, next.section);
      next.work();
    }
    ordered_.Close(next.section);
    std::lock_guard lock(mutex_);
    later_.pop_front();
    EndedFor(next.entry);
    ended_.notify_all();
  }
}

void TransferService::BeginJob(const std::map<int, int>& failuresOf) {
  std::lock_guard lock(mutex_);
  failuresOf_ = failuresOf;
  failed_ = 0;
  for (const auto& [entry, failures] : failuresOf_) failed_ += failures;
  runningOf_.clear();
  cut_.clear();
  downloaded_ = 0;
  bytes_ = 0;
  stopped_ = false;
  entry_ = 0;
  pages_.clear();
  fetchedOf_.clear();
}

void TransferService::BeginEntry(int index) {
  std::lock_guard lock(mutex_);
  entry_ = index;
  std::erase_if(pages_, [index](const auto& page) { return page.first.first < index; });
  std::erase_if(fetchedOf_, [index](const auto& fetched) { return fetched.first.first < index; });
}

template <class Done>
void TransferService::WaitUntil(Done done) {
  for (;;) {
    ordered_.Flush();
    std::unique_lock lock(mutex_);
    if (done()) return;
    ended_.wait(lock);
  }
}

bool TransferService::AwaitPresent(const std::string& path) {
  const std::string claim = files_.NativePath(path);
  WaitUntil([&] { return !claims_.contains(claim); });
  return files_.IsFile(path);
}

Download TransferService::StartDownload(const std::string& address, const std::string& path) {
  auto state = std::make_shared<DownloadState>();
  {
    std::lock_guard lock(mutex_);
    state->entry = CallerEntry();
  }
  state->address = address;
  state->path = path;
  state->claim = files_.NativePath(path);
  WaitUntil([&] { return downloads_ < maxDownloads_ || stopped_; });
  {
    std::lock_guard lock(mutex_);
    if (stopped_) {
      cut_.insert(state->entry);
      state->ended = true;
      return state;
    }
    ++downloads_;
    ++runningOf_[state->entry];
    claims_[state->claim] = state;
  }
  record_.NewFile(state->entry, path);
  state->slot = ordered_.Reserve();

  // An address the entry fetched already, or is fetching, is not fetched
  // again: its bytes take this name too.
  std::shared_ptr<DownloadState> source;
  bool sourceEnded = false;
  {
    std::lock_guard lock(mutex_);
    std::shared_ptr<DownloadState>& known = fetchedOf_[{state->entry, platform::AddressAsFetched(address)}];
    if (known) {
      source = known;
      sourceEnded = known->ended;
      if (!sourceEnded) known->followers.push_back(state);
    } else {
      known = state;
    }
  }
  if (source) {
    if (sourceEnded) TakeBytesOf(state, *source);
    if (!Concurrent()) AwaitDownload(state);
    return state;
  }

  // The handlers run on the client's thread, one after the other.
  platform::TransferHandlers handlers;
  handlers.body = [this, state](std::string_view bytes) {
    bytes_ += static_cast<long long>(bytes.size());
    if (state->head.size() < kSignatureBytes)
      state->head += bytes.substr(0, kSignatureBytes - state->head.size());
    if (!state->writer) state->writer = files_.CreateFile(state->path);
    if (state->writer && state->writer->Append(bytes)) return true;
    state->writeFailed = true;
    return false;
  };
  handlers.restart = [state] {
    state->writer.reset();
    state->head.clear();
    state->writeFailed = false;
  };
  handlers.done = [this, state](platform::HttpResult result) { EndDownload(state, result); };
  StartTransfer(address, std::move(handlers));
  if (!Concurrent()) AwaitDownload(state);
  return state;
}

void TransferService::EndDownload(const std::shared_ptr<DownloadState>& state,
                                  const platform::HttpResult& result) {
  if (result.cancelled) {
    state->writer.reset();
    CutShort(state);
    return;
  }
  bool ok = result.ok();
  std::string reason = state->writeFailed ? "写入文件失败"_gbk : Reason(result);
  if (ok && IsPictureName(state->path) && !LooksLikePicture(state->head)) {
    ok = false;
    reason = "不是图片"_gbk;
  }
  if (ok) {
    // An empty body still makes a file.
    if (!state->writer) state->writer = files_.CreateFile(state->path);
    ok = state->writer && state->writer->Commit();
    if (!ok) reason = "写入文件失败"_gbk;
  }
  state->writer.reset();  // a failed one leaves nothing behind
  if (!ok && reason == "写入文件失败"_gbk && CutByFullDisk(state->entry)) return CutShort(state);
  Conclude(state, ok, reason);
}

void TransferService::Conclude(const std::shared_ptr<DownloadState>& state, bool ok,
                               const std::string& reason) {
  ordered_.Fill(state->slot, ok ? std::string() : FailureLine(state->address, reason));
  std::vector<std::shared_ptr<DownloadState>> followers;
  if (!ok) record_.NothingMade(state->entry, state->path);
  {
    std::lock_guard lock(mutex_);
    if (!ok) Counted(state->entry, FailureText(state->address, reason));
    if (ok) ++downloaded_;
    state->ok = ok;
    state->reason = reason;
    followers.swap(state->followers);
    Release(state);
  }
  for (const auto& follower : followers) TakeBytesOf(follower, *state);
}

void TransferService::CutShort(const std::shared_ptr<DownloadState>& state) {
  ordered_.Fill(state->slot, std::string());
  record_.NothingMade(state->entry, state->path);
  std::vector<std::shared_ptr<DownloadState>> followers;
  {
    std::lock_guard lock(mutex_);
    cut_.insert(state->entry);
    state->cancelled = true;
    followers.swap(state->followers);
    Release(state);
  }
  for (const auto& follower : followers) CutShort(follower);
}

void TransferService::TakeBytesOf(const std::shared_ptr<DownloadState>& state, const DownloadState& source) {
  if (source.cancelled) return CutShort(state);
  if (!source.ok) return Conclude(state, false, source.reason);
  // The same bytes under a name that must hold a picture.
  if (IsPictureName(state->path) && !LooksLikePicture(source.head))
    return Conclude(state, false, "不是图片"_gbk);
  const bool copied = files_.CopyFile(source.path, state->path);
  if (!copied && CutByFullDisk(state->entry)) return CutShort(state);
  Conclude(state, copied, copied ? std::string() : "写入文件失败"_gbk);
}

void TransferService::Release(const std::shared_ptr<DownloadState>& state) {
  state->ended = true;
  if (auto claim = claims_.find(state->claim); claim != claims_.end() && claim->second == state) {
    claims_.erase(claim);
  }
  --downloads_;
  EndedFor(state->entry);
  ended_.notify_all();
}

void TransferService::Counted(int entry, const std::string& failure) {
  ++failed_;
  ++failuresOf_[entry];
  record_.Failure(entry, failure);
}

bool TransferService::CutByFullDisk(int entry) {
  if (!files_.DiskFull()) return false;
  {
    std::lock_guard lock(mutex_);
    cut_.insert(entry);
  }
  Stop();
  return true;
}

bool TransferService::Stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

void TransferService::StartTransfer(const std::string& address, platform::TransferHandlers handlers) {
  if (Stopped()) {
    platform::HttpResult result;
    result.cancelled = true;
    result.error = "cancelled";
    handlers.done(std::move(result));
    return;
  }
  http_.Start(address, std::move(handlers));
  // A stop between the test above and the start has cancelled what ran
  // then; this one may have joined the client's queue after that.
  if (Stopped()) http_.CancelAll();
}

bool TransferService::StopReached() {
  std::lock_guard lock(mutex_);
  if (stopped_) cut_.insert(CallerEntry());
  return stopped_;
}

void TransferService::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  http_.CancelAll();
  ended_.notify_all();
}

bool TransferService::Settled(int entry) const {
  std::lock_guard lock(mutex_);
  return !runningOf_.contains(entry);
}

bool TransferService::Cut(int entry) const {
  std::lock_guard lock(mutex_);
  return cut_.contains(entry);
}

void TransferService::ForgetFrom(int from) {
  std::lock_guard lock(mutex_);
  for (auto it = failuresOf_.lower_bound(from); it != failuresOf_.end(); it = failuresOf_.erase(it)) {
    failed_ -= it->second;
  }
}

void TransferService::NoteNewFile(const std::string& path) {
  if (files_.IsFile(path)) return;
  int entry = 0;
  {
    std::lock_guard lock(mutex_);
    entry = CallerEntry();
  }
  record_.NewFile(entry, path);
}

void TransferService::Save(const std::string& path, const std::string& bytes) {
  NoteNewFile(path);
  if (!files_.WriteFile(path, bytes)) ReportWriteFailure(path);
}

bool TransferService::AwaitDownload(const Download& download) {
  WaitUntil([&] { return download->ended; });
  return download->ok;
}

platform::TransferHandlers TransferService::PageHandlers(const std::shared_ptr<std::string>& body) {
  platform::TransferHandlers handlers;
  handlers.body = [this, body](std::string_view bytes) {
    bytes_ += static_cast<long long>(bytes.size());
    return body->append(bytes), true;
  };
  handlers.restart = [body] { body->clear(); };
  return handlers;
}

std::optional<std::string> TransferService::AwaitFetch(const std::string& address) {
  std::shared_ptr<Page> page;
  bool fetchNow = false;
  int entry = 0;
  {
    std::lock_guard lock(mutex_);
    entry = CallerEntry();
    std::shared_ptr<Page>& known = pages_[{entry, address}];
    if (!known) {
      known = std::make_shared<Page>();
      fetchNow = true;
    }
    page = known;
  }
  if (fetchNow) {
    // Started, not got: a stop must be able to end it.
    auto body = std::make_shared<std::string>();
    platform::TransferHandlers handlers = PageHandlers(body);
    handlers.done = [this, page, body](platform::HttpResult result) {
      result.body = std::move(*body);
      std::lock_guard lock(mutex_);
      page->result = std::move(result);
      page->ended = true;
      ended_.notify_all();
    };
    handlers.waitedFor = true;
    StartTransfer(address, std::move(handlers));
  }
  WaitUntil([&] { return page->ended; });

  std::unique_lock lock(mutex_);
  if (page->result.ok()) return page->result.body;
  if (page->result.cancelled) {
    cut_.insert(entry);
    return std::nullopt;
  }
  if (page->reported) return std::nullopt;
  page->reported = true;
  const std::string reason = Reason(page->result);
  lock.unlock();
  ReportFailure(address, reason);
  return std::nullopt;
}

std::string TransferService::FinalAddressOf(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto page = pages_.find({CallerEntry(), address});
  return page == pages_.end() || !page->second->ended ? std::string() : page->second->result.finalAddress;
}

void TransferService::FetchAhead(int index, const std::string& address, FollowUps followUps) {
  auto page = std::make_shared<Page>();
  {
    std::lock_guard lock(mutex_);
    if (index < entry_) return;
    auto [known, added] = pages_.try_emplace({index, address}, page);
    if (!added) return;
    ++fetches_;
  }
  auto body = std::make_shared<std::string>();
  platform::TransferHandlers handlers = PageHandlers(body);
  handlers.done = [this, index, page, body, followUps = std::move(followUps)](platform::HttpResult result) {
    result.body = std::move(*body);
    std::vector<std::string> more;
    if (result.ok() && followUps) more = followUps(result.body);
    {
      std::lock_guard lock(mutex_);
      page->result = std::move(result);
      page->ended = true;
    }
    for (const std::string& next : more) FetchAhead(index, next);
    std::lock_guard lock(mutex_);
    --fetches_;
    ended_.notify_all();
  };
  StartTransfer(address, std::move(handlers));
}

void TransferService::ReportFailure(const std::string& address, const std::string& reason) {
  {
    std::lock_guard lock(mutex_);
    Counted(CallerEntry(), FailureText(address, reason));
  }
  ordered_.Log(FailureLine(address, reason));
}

void TransferService::ReportWriteFailure(const std::string& path) {
  int entry = 0;
  {
    std::lock_guard lock(mutex_);
    entry = CallerEntry();
  }
  if (CutByFullDisk(entry)) return;
  ReportFailure(platform::Utf8ToGbk(files_.NativePath(path)), "写入文件失败"_gbk);
}

bool TransferService::Idle() const {
  std::lock_guard lock(mutex_);
  return downloads_ == 0 && fetches_ == 0 && later_.empty() && ordered_.Empty();
}

void TransferService::AwaitAll() {
  WaitUntil([this] { return downloads_ == 0 && fetches_ == 0 && later_.empty(); });
  ordered_.Flush();
  std::lock_guard lock(mutex_);
  pages_.clear();
}

std::vector<int> TransferService::FailedEntries() const {
  std::lock_guard lock(mutex_);
  std::vector<int> entries;
  for (const auto& [entry, failures] : failuresOf_) {
    if (failures > 0) entries.push_back(entry);
  }
  return entries;
}

int TransferService::DownloadedCount() const {
  std::lock_guard lock(mutex_);
  return downloaded_;
}

long long TransferService::BytesReceived() const { return bytes_; }

int TransferService::FailuresOf(int entry) const {
  std::lock_guard lock(mutex_);
  const auto found = failuresOf_.find(entry);
  return found == failuresOf_.end() ? 0 : found->second;
}

int TransferService::FailedCount() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

}  // namespace taotu::transfer
