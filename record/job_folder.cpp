#include "record/job_folder.h"

#include "text/gbk_text.h"
#include "text/paths.h"

namespace taotu::record {

namespace {

// Jobs of one size started in the same second: more than anyone starts.
constexpr int kJobFolderVariants = 1000;

}  // namespace

std::optional<std::string> TakeNewJobFolder(platform::FileSystem& files, const std::string& saveFolder,
                                            const std::string& name,
                                            std::unique_ptr<platform::FolderLock>& lock) {
  for (int variant = 1; variant <= kJobFolderVariants; ++variant) {
    std::string taken = variant == 1 ? name : name + "_" + text::Decimal(variant);
    const std::string path = text::JobFolderPath(saveFolder, taken);
    if (!files.MakeDirectory(path)) break;
    platform::LockOutcome outcome = platform::LockOutcome::Failed;
    lock = files.LockFolder(path, outcome);
    if (outcome == platform::LockOutcome::Held) continue;
    // The first fetch waits until the folder has taken a file, and its name
    // is on the disk.
    if (lock && files.CanWriteIn(path) && files.SyncFolder(saveFolder)) return taken;
    break;
  }
  lock.reset();
  return std::nullopt;
}

FolderHold HoldJobFolder(platform::FileSystem& files, const std::string& folderPath,
                         std::unique_ptr<platform::FolderLock>& lock) {
  platform::LockOutcome outcome = platform::LockOutcome::Failed;
  lock = files.LockFolder(folderPath, outcome);
  if (outcome == platform::LockOutcome::Held) {
    lock.reset();
    return FolderHold::HeldElsewhere;
  }
  if (lock && files.CanWriteIn(folderPath)) return FolderHold::Taken;
  lock.reset();
  return FolderHold::NotWritable;
}

}  // namespace taotu::record
