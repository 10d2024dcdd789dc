#include "transfer/entry.h"

#include <future>

#include "platform/codepage.h"
#include "text/gbk_literal.h"
#include "transfer/transfer_service.h"

namespace taotu::transfer {

using namespace text;

std::string AddressLogLine(std::string_view address) {
  std::string line = platform::AddressAsFetched(address);
  return line.append("\r\n");
}

bool Entry::AwaitPresent(const std::string& path) const { return service_->downloads_.AwaitPresent(path); }

void Entry::NoteNewFile(const std::string& path) const {
  TransferCore& core = service_->core_;
  if (core.files.IsFile(path)) return;
  std::promise<void> recorded;
  core.record.WhenRecorded(core.record.NewFile(Index(), path), [&recorded] { recorded.set_value(); });
  recorded.get_future().wait();
}

void Entry::Save(const std::string& path, const std::string& bytes) const {
  service_->downloads_.Store(*this, path, bytes);
}

Download Entry::StartDownload(const std::string& address, const std::string& path) const {
  return service_->downloads_.Start(*this, address, path);
}

bool Entry::AwaitDownload(const Download& download) const { return service_->downloads_.Await(download); }

std::optional<std::string> Entry::AwaitFetch(const std::string& address) const {
  return service_->pages_.AwaitFetch(*this, address);
}

std::string Entry::FinalAddressOf(const std::string& address) const {
  return service_->pages_.FinalAddressOf(*this, address);
}

void Entry::ReportFailure(const std::string& address, const std::string& reason) const {
  service_->core_.ReportFailure(*this, address, reason);
}

void Entry::ReportWriteFailure(const std::string& path) const {
  if (service_->core_.CutByFullDisk(*this)) return;
  ReportFailure(service_->core_.WriteFailureAddress(path), "写入文件失败"_gbk);
}

void Entry::Later(std::function<void(const Entry& later)> work) const {
  service_->later_.Ask(*this, std::move(work));
}

bool Entry::StopReached() const {
  if (!service_->core_.Stopped()) return false;  // the common case, without the lock
  auto lock = service_->core_.Lock();
  if (service_->core_.StoppedLocked()) ledger_->cut = true;
  return service_->core_.StoppedLocked();
}

bool Entry::Settled() const {
  auto lock = service_->core_.Lock();
  return ledger_->running == 0;
}

bool Entry::Cut() const {
  auto lock = service_->core_.Lock();
  return ledger_->cut;
}

}  // namespace taotu::transfer
