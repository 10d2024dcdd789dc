#pragma once
// Taking a job folder for a job that runs: held by a lock (released by the
// kernel when the process ends), so that no two jobs share one, and checked
// to take a file before anything is fetched for it.
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace taotu::record {

// A new job's folder `name` under `saveFolder`, or where a running job holds
// a folder of that name, the first of name_2, name_3, ... that none holds;
// made, held in `lock` and written in. The name taken, or nullopt when none
// could be (then `lock` is empty).
std::optional<std::string> TakeNewJobFolder(platform::FileSystem& files, const std::string& saveFolder,
                                            const std::string& name,
                                            std::unique_ptr<platform::FolderLock>& lock);

// A recorded job's folder to go on in (GBK path): held in `lock` when Taken.
enum class FolderHold { Taken, HeldElsewhere, NotWritable };
FolderHold HoldJobFolder(platform::FileSystem& files, const std::string& folderPath,
                         std::unique_ptr<platform::FolderLock>& lock);

}  // namespace taotu::record
