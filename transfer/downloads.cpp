#include "transfer/downloads.h"

#include <algorithm>

#include "platform/codepage.h"
#include "text/gbk_literal.h"
#include "transfer/picture_signature.h"

namespace taotu::transfer {

using namespace text;

namespace {

// Downloads let run or wait for a connection, per connection: enough that
// no connection idles while a worker makes its next decisions.
constexpr int kDownloadsPerConnection = 4;

}  // namespace

Downloads::Downloads(TransferCore& core)
    : core_(core), most_(std::max(1, core.http.Connections() * kDownloadsPerConnection)) {}

void Downloads::ForgetBeforeLocked(int index) { fetched_.ForgetBefore(index); }

bool Downloads::AwaitPresent(const std::string& path) {
  // The native path (a conversion on a real disk) only when some download
  // runs that may claim it.
  bool running = false;
  core_.WaitUntil([&] {
    running = !claims_.empty();
    return true;
  });
  if (running) {
    const std::string claim = core_.files.NativePath(path);
    core_.WaitUntil([&] { return !claims_.contains(std::string_view(claim)); });
  }
  return core_.files.IsFile(path);
}

Download Downloads::Start(const Entry& by, const std::string& address, const std::string& path) {
  auto state = std::make_shared<DownloadState>(*this, by);
  state->fetched = platform::AddressAsFetched(address);
  state->path = path;
  state->claim = core_.files.NativePath(path);
  core_.WaitUntil([&] { return running_ < most_ || core_.StoppedLocked(); });
  {
    auto lock = core_.Lock();
    if (core_.StoppedLocked()) {
      by.ledger_->cut = true;
      state->locked.ended = true;
      return state;
    }
    ++running_;
    ++by.ledger_->running;
    ClaimLocked(state);
  }
  state->recorded = core_.record.NewFile(by.Index(), path);
  state->slot = core_.steps.Reserve(by.Place());

  // An address the entry fetched already, or is fetching, is not fetched
  // again: its bytes take this name too.
  std::shared_ptr<DownloadState> source;
  bool sourceEnded = false;
  {
    auto lock = core_.Lock();
    source = fetched_.FindOrAdd(by.Index(), state->fetched, state);
    if (source) {
      sourceEnded = source->locked.ended;
      if (!sourceEnded) source->locked.followers.push_back(state);
    }
  }
  if (source) {
    if (sourceEnded) TakeBytesOf(state, *source);
    if (!core_.Concurrent()) Await(state);
    return state;
  }

  // The handlers run on the client's loop thread, one after the other.
  // Each holds the state alone, which fits in a std::function unallocated.
  platform::TransferHandlers handlers;
  handlers.body = [state](std::string_view bytes) {
    TransferCore& core = state->downloads.core_;
    core.bytes += static_cast<long long>(bytes.size());
    DownloadState::OnLoop& loop = state->loop;
    if (loop.head.size() < kSignatureBytes) loop.head += bytes.substr(0, kSignatureBytes - loop.head.size());
    if (!loop.writer) loop.writer = core.files.CreateFile(state->path);
    if (loop.writer && loop.writer->Append(bytes)) return true;
    loop.writeFailed = true;
    return false;
  };
  handlers.restart = [state] {
    state->loop.writer.reset();
    state->loop.head.clear();
    state->loop.writeFailed = false;
  };
  handlers.done = [state](platform::HttpResult result) { state->downloads.End(state, result); };
  core_.StartTransfer(address, std::move(handlers));
  if (!core_.Concurrent()) Await(state);
  return state;
}

void Downloads::Store(const Entry& by, const std::string& path, std::string_view bytes) {
  const bool replaces = AwaitPresent(path);
  auto state = std::make_shared<DownloadState>(*this, by);
  state->path = path;
  state->claim = core_.files.NativePath(path);
  std::unique_ptr<platform::FileWriter>& writer = state->loop.writer;
  writer = core_.files.CreateFile(path);
  if (!writer || !writer->Append(bytes)) {
    writer.reset();  // leaves nothing behind
    return by.ReportWriteFailure(path);
  }
  {
    auto lock = core_.Lock();
    ++storing_;
    ++by.ledger_->running;
    ClaimLocked(state);
  }
  state->recorded = replaces ? 0 : core_.record.NewFile(by.Index(), path);
  state->slot = core_.steps.Reserve(by.Place());
  core_.record.WhenRecorded(state->recorded, [state] { state->downloads.Stored(state); });
}

void Downloads::Stored(const std::shared_ptr<DownloadState>& state) {
  const bool named = state->loop.writer->Commit();
  state->loop.writer.reset();
  std::string line;
  if (!named && !core_.CutByFullDisk(state->by)) {
    line = core_.RecordFailure(state->by, core_.WriteFailureAddress(state->path), "写入文件失败"_gbk);
  }
  Show(state, std::move(line));
  {
    auto lock = core_.Lock();
    state->locked.ended = true;
    state->locked.ok = named;
    UnclaimLocked(state);
    --storing_;
    --state->by.ledger_->running;
  }
  core_.Ended();
}

void Downloads::ClaimLocked(const std::shared_ptr<DownloadState>& state) {
  // The key is a view of the claim's own path.
  claims_.erase(std::string_view(state->claim));
  claims_.emplace(state->claim, state);
}

void Downloads::UnclaimLocked(const std::shared_ptr<DownloadState>& state) {
  if (auto claim = claims_.find(state->claim); claim != claims_.end() && claim->second == state) {
    claims_.erase(claim);
  }
  std::string().swap(state->claim);
}

bool Downloads::Await(const Download& download) {
  core_.WaitUntil([&] { return download->locked.ended; });
  auto lock = core_.Lock();
  return download->locked.ok;
}

void Downloads::End(const std::shared_ptr<DownloadState>& state, const platform::HttpResult& result) {
  DownloadState::OnLoop& loop = state->loop;
  if (result.cancelled) {
    loop.writer.reset();
    CutShort(state);
    return;
  }
  bool ok = result.ok();
  std::string reason = loop.writeFailed ? "写入文件失败"_gbk : FailureReason(result);
  if (ok && IsPictureName(state->path) && !LooksLikePicture(loop.head)) {
    ok = false;
    reason = "不是图片"_gbk;
  }
  // An empty body still makes a file.
  if (ok && !loop.writer) loop.writer = core_.files.CreateFile(state->path);
  if (ok && loop.writer) {
    core_.record.WhenRecorded(state->recorded, [state] { state->downloads.Name(state); });
    return;
  }
  loop.writer.reset();  // a failed one leaves nothing behind
  if (ok) return Written(state, false, "写入文件失败"_gbk);
  Written(state, false, reason, loop.writeFailed ? std::string() : FailureDetail(result));
}

void Downloads::Name(const std::shared_ptr<DownloadState>& state) {
  const bool named = state->loop.writer->Commit();
  state->loop.writer.reset();
  Written(state, named, named ? std::string() : "写入文件失败"_gbk);
}

void Downloads::Written(const std::shared_ptr<DownloadState>& state, bool ok, const std::string& reason,
                        std::string_view detail) {
  if (!ok && reason == "写入文件失败"_gbk && core_.CutByFullDisk(state->by)) return CutShort(state);
  Conclude(state, ok, reason, detail);
}

void Downloads::Conclude(const std::shared_ptr<DownloadState>& state, bool ok, const std::string& reason,
                         std::string_view detail) {
  const std::string failure = ok ? std::string() : FailureText(state->fetched, reason);
  Show(state, ok ? std::string() : FailureLine(failure, detail));
  std::vector<std::shared_ptr<DownloadState>> followers;
  if (!ok) {
    // Told before the download ends, so it is in the record when its entry settles.
    core_.record.NothingMade(state->by.Index(), state->path);
    core_.record.Failure(state->by.Index(), failure);
  }
  {
    auto lock = core_.Lock();
    if (ok) ++core_.downloadedLocked;
    state->locked.ok = ok;
    state->locked.reason = reason;
    followers.swap(state->locked.followers);
    ReleaseLocked(state);
  }
  for (const auto& follower : followers) TakeBytesOf(follower, *state);
}

void Downloads::CutShort(const std::shared_ptr<DownloadState>& state) {
  Show(state, std::string());
  core_.record.NothingMade(state->by.Index(), state->path);
  std::vector<std::shared_ptr<DownloadState>> followers;
  {
    auto lock = core_.Lock();
    state->by.ledger_->cut = true;
    state->locked.cancelled = true;
    followers.swap(state->locked.followers);
    ReleaseLocked(state);
  }
  for (const auto& follower : followers) CutShort(follower);
}

void Downloads::Show(const std::shared_ptr<DownloadState>& state, std::string logText) {
  core_.steps.Fill(state->slot, std::move(logText));
  state->slot.reset();
}

void Downloads::TakeBytesOf(const std::shared_ptr<DownloadState>& state, const DownloadState& source) {
  bool cancelled = false;
  bool ok = false;
  std::string reason;
  {
    auto lock = core_.Lock();
    cancelled = source.locked.cancelled;
    ok = source.locked.ok;
    reason = source.locked.reason;
  }
  if (cancelled) return CutShort(state);
  if (!ok) return Conclude(state, false, reason);
  // The same bytes under a name that must hold a picture.
  if (IsPictureName(state->path) && !LooksLikePicture(source.loop.head))
    return Conclude(state, false, "不是图片"_gbk);
  core_.record.WhenRecorded(state->recorded, [state, from = source.path] {
    const bool copied = state->downloads.core_.files.CopyFile(from, state->path);
    state->downloads.Written(state, copied, copied ? std::string() : "写入文件失败"_gbk);
  });
}

void Downloads::ReleaseLocked(const std::shared_ptr<DownloadState>& state) {
  state->locked.ended = true;
  UnclaimLocked(state);
  --running_;
  --state->by.ledger_->running;
  core_.Ended();
}

}  // namespace taotu::transfer
