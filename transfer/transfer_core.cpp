#include "transfer/transfer_core.h"

#include "platform/codepage.h"
#include "text/gbk_literal.h"
#include "text/joined.h"

namespace taotu::transfer {

using namespace text;

std::string FailureText(std::string_view fetchedAddress, std::string_view reason) {
  return Joined({fetchedAddress, " ", reason});
}

std::string FailureLine(const std::string& failureText) {
  return Joined({"下载失败："_gbk, failureText, "\r\n"});
}

std::string FailureReason(const platform::HttpResult& result) {
  if (result.timedOut) return "超时"_gbk;
  return result.error;  // "HTTP 404", or the client's own words
}

void TransferCore::StartTransfer(const std::string& address, platform::TransferHandlers handlers) {
  if (Stopped()) {
    platform::HttpResult result;
    result.cancelled = true;
    result.error = "cancelled";
    handlers.done(std::move(result));
    return;
  }
  http.Start(address, std::move(handlers));
  // A stop between the test above and the start has cancelled what ran
  // then; this one may have joined the client's queue after that.
  if (Stopped()) http.CancelAll();
}

void TransferCore::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  http.CancelAll();
  ended_.notify_all();
}

bool TransferCore::Stopped() const { return stopped_; }

bool TransferCore::CutByFullDisk(const Entry& by) {
  if (!files.DiskFull()) return false;
  {
    std::lock_guard lock(mutex_);
    by.ledger_->cut = true;
  }
  Stop();
  return true;
}

void TransferCore::ReportFailure(const Entry& by, const std::string& address, const std::string& reason) {
  steps.Log(by.Place(), RecordFailure(by, address, reason));
}

std::string TransferCore::RecordFailure(const Entry& by, const std::string& address,
                                        const std::string& reason) {
  const std::string failure = FailureText(platform::AddressAsFetched(address), reason);
  record.Failure(by.Index(), failure);
  return FailureLine(failure);
}

std::string TransferCore::WriteFailureAddress(const std::string& path) {
  return platform::Utf8ToGbk(files.NativePath(path));
}

void TransferCore::BeginJob() {
  std::lock_guard lock(mutex_);
  downloadedLocked = 0;
  bytes = 0;
  stopped_ = false;
}

}  // namespace taotu::transfer
