#include "csvpack/csv_file.h"
#include "csvpack/csv_package_state.h"
#include "text/gbk_literal.h"

namespace taotu::csvpack {

using namespace text;

std::string CompositePackagePath(const std::string& jobFolderPath) {
  return jobFolderPath + "岚川淘图CSV复合数据包.csv"_gbk;
}

bool WritePendingCompositePackage(CsvPackageState& state, platform::FileSystem& files) {
  if (state.pendingCompositePath.empty()) return true;
  state.lastCompositeWrite = std::chrono::steady_clock::now();
  if (!WriteCompositeFile(files, state.pendingCompositePath, state.compositeRows)) return false;
  state.pendingCompositePath.clear();
  return true;
}

}  // namespace taotu::csvpack
