/*
 * The shared state behind a job's transfers: one mutex, a stop flag and a condition variable that
 * wakes every wait when a transfer ends or the job stops. StartTransfer tests the stop before and
 * after handing a transfer to the HTTP client. Stop sets the flag under the lock, then cancels
 * everything and wakes the waits. A failure goes to the record first, and its line then goes to
 * the ordered steps at the entry's place.
 */
#include "transfer/transfer_core.h"

#include "platform/codepage.h"
#include "text/gbk_literal.h"
#include "text/joined.h"

namespace taotu::transfer {

using namespace text;

std::string FailureText(std::string_view fetchedAddress, std::string_view reason) {
  return Joined({fetchedAddress, " ", reason});
}

std::string FailureLine(const std::string& failureText, std::string_view detail) {
  // An empty detail leaves out the brackets, so a missing client text never shows as an empty
  // pair.
  if (detail.empty()) return Joined({"下载失败："_gbk, failureText, "\r\n"});
  return Joined({"下载失败："_gbk, failureText, "（"_gbk, detail, "）"_gbk, "\r\n"});
}

void TransferCore::StartTransfer(const std::string& address, platform::TransferHandlers handlers) {
  if (Stopped()) {
    platform::HttpResult result;
    result.cancelled = true;
    result.error = "cancelled";
    result.failure = platform::HttpFailure::Cancelled;
    // The handler runs on the caller's thread before StartTransfer returns, with all three cancel
    // fields set.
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
    // The flag is set under the lock so that a WaitUntil test, which runs under the lock, cannot
    // miss the notify below.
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

void TransferCore::ReportFailure(const Entry& by, const std::string& address, const std::string& reason,
                                 std::string_view detail) {
  steps.Log(by.Place(), RecordFailure(by, address, reason, detail));
}

std::string TransferCore::RecordFailure(const Entry& by, const std::string& address,
                                        const std::string& reason, std::string_view detail) {
  // The record gets only the address and reason; only the log line carries the detail.
  const std::string failure = FailureText(platform::AddressAsFetched(address), reason);
  record.Failure(by.Index(), failure);
  return FailureLine(failure, detail);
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
