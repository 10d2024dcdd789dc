#include "record/job_place.h"

#include "platform/codepage.h"
#include "platform/named_folder.h"
#include "text/gbk_literal.h"
#include "text/paths.h"

namespace taotu::record {

using namespace text;

RecordedJobPlace FindRecordedJob(platform::FileSystem& files, platform::PathCodec& paths,
                                 const std::string& nativeFolder) {
  RecordedJobPlace place;
  const std::string shown = platform::Utf8ToGbk(nativeFolder);
  const platform::NamedFolder folder = platform::FindNamedFolder(nativeFolder);
  if (folder.problem == platform::NamedFolderProblem::Missing) {
    place.noJob = true;
    place.refusal = "这不是一个淘图任务文件夹："_gbk + shown;
    return place;
  }
  if (folder.problem == platform::NamedFolderProblem::ThroughLink) {
    place.refusal = "任务文件夹是符号链接或经由符号链接："_gbk + shown;
    return place;
  }
  place.saveFolder = paths.FromNative(folder.parent);
  place.jobFolder = paths.FromNative(folder.name);
  std::string problem;
  place.job = ReadJobRecord(files, JobFolderPath(place.saveFolder, place.jobFolder), &problem);
  if (place.job) return place;
  place.noJob = problem.empty();
  place.refusal = problem.empty() ? "这不是一个淘图任务文件夹："_gbk + shown
                                  : "任务记录无法读取："_gbk + shown + "："_gbk + problem;
  return place;
}

}  // namespace taotu::record
