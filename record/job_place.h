#pragma once
// The job recorded in a folder the user named, to go on with: where it is
// and what it is, or why it cannot go on.
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "record/journal.h"

namespace taotu::record {

struct RecordedJobPlace {
  std::string saveFolder;  // GBK: the folder's parent
  std::string jobFolder;   // GBK: its name
  std::optional<RecordedJob> job;
  // Set without a job: the folder holds no job record at all.
  bool noJob = false;
  // GBK, without a job: why, naming the folder or the file.
  std::string refusal;
};

// `nativeFolder` as the user gave it. Refused: a folder that is a symbolic
// link or is reached through one, a record that is no regular file, too
// large or unreadable, options that are not the program's.
RecordedJobPlace FindRecordedJob(platform::FileSystem& files, platform::PathCodec& paths,
                                 const std::string& nativeFolder);

}  // namespace taotu::record
