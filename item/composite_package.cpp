#include "item/composite_package.h"

namespace taotu::item {

void WritePendingPackage(csvpack::CsvPackageState& state, const transfer::Entry& entry,
                         platform::FileSystem& files) {
  const std::string path = state.pendingCompositePath;
  if (!csvpack::WritePendingCompositePackage(state, files)) entry.ReportWriteFailure(path);
}

std::vector<std::string> CompositePackage::NewJob() {
  inherited_ = state_.compositeRows.Size();
  return state_.compositeRows.All();
}

void CompositePackage::Resume(const std::string& jobFolderPath, const record::RecordedJob& job, int from,
                              const transfer::Entry& entry, platform::FileSystem& files) {
  // The rows as they stood when entry from - 1 finished, newest first.
  state_.compositeRows.Clear();
  for (auto row = job.inheritedRows.rbegin(); row != job.inheritedRows.rend(); ++row) {
    state_.compositeRows.PushFront(*row);
  }
  inherited_ = state_.compositeRows.Size();
  for (const auto& [entry, record] : job.progress) {
    if (entry >= from) break;
    for (const std::string& row : record.rows) state_.compositeRows.PushFront(row);
  }
  // The job folder's file holds them when it should hold rows of this job.
  if (state_.compositeRows.Size() <= inherited_) {
    state_.pendingCompositePath.clear();
    return;
  }
  state_.pendingCompositePath = csvpack::CompositePackagePath(jobFolderPath);
  entry.NoteNewFile(state_.pendingCompositePath);
  WritePendingPackage(state_, entry, files);
}

void CompositePackage::End(const transfer::Entry& entry, platform::FileSystem& files) {
  WritePendingPackage(state_, entry, files);
}

}  // namespace taotu::item
