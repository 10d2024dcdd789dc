#include "csvpack/csv_file.h"
#include "csvpack/csv_package_state.h"
#include "platform/regex.h"
#include "text/gbk_literal.h"

namespace taotu::csvpack {

using namespace text;

namespace {

constexpr std::string_view kCsvEnding = ".csv";

// Every .tbi picture the rows name ("<md5>:1:0:|;", "<MD5>_2:2:0:<value>|;"
// in their picture column) that lies in `from` and not yet in `to`, linked
// or copied there.
void BringPictures(const CompositeRows& rows, const std::string& from, const std::string& to,
                   platform::FileSystem& files) {
  static const platform::Regex named("[0-9A-Fa-f]{32}(_[0-9]+)?:[12]:");
  files.MakeDirectory(to);
  rows.ForEach([&](std::string_view row) {
    for (const std::string& match : named.FindAll(row)) {
      const std::string name = match.substr(0, match.find(':')) + ".tbi";
      if (!files.IsFile(to + name) && files.IsFile(from + name)) files.CopyFile(from + name, to + name);
    }
    return true;
  });
}

}  // namespace

std::string CompositePackagePath(const std::string& jobFolderPath) {
  return jobFolderPath + "岚川淘图CSV复合数据包"_gbk + std::string(kCsvEnding);
}

std::string CompositeTbiFolder(const std::string& packagePath) {
  return packagePath.substr(0, packagePath.size() - kCsvEnding.size()) + "\\";
}

bool WritePendingCompositePackage(CsvPackageState& state, platform::FileSystem& files) {
  if (state.pendingCompositePath.empty()) return true;
  state.lastCompositeWrite = std::chrono::steady_clock::now();
  const std::string tbiFolder = CompositeTbiFolder(state.pendingCompositePath);
  if (!state.tbiFolder.empty() && state.tbiFolder != tbiFolder) {
    BringPictures(state.compositeRows, state.tbiFolder, tbiFolder, files);
  }
  state.tbiFolder = tbiFolder;
  if (!WriteCompositeFile(files, state.pendingCompositePath, state.compositeRows)) return false;
  state.pendingCompositePath.clear();
  return true;
}

}  // namespace taotu::csvpack
