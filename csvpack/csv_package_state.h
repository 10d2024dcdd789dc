#pragma once
// What the CSV export keeps from one item to the next: the composite
// package's rows, for the program's run.
#include <chrono>
#include <string>

#include "csvpack/composite_rows.h"
#include "platform/file_system.h"

namespace taotu::csvpack {

struct CsvPackageState {
  // Every composite row of the run, newest first, each converted once when
  // it was first written (converting a row twice would break the quotes at
  // the edges of its description).
  CompositeRows compositeRows;
  // The composite file is rewritten whole, so with rows arriving faster than
  // that is worth it is written at most once a second, and at the job's
  // last item and its end: the time per item stays flat as a shop grows.
  std::string pendingCompositePath;  // "" when the file on disk is current
  std::chrono::steady_clock::time_point lastCompositeWrite{};
};

// The composite package of a job folder (its path ending with a backslash).
std::string CompositePackagePath(const std::string& jobFolderPath);

// Writes the composite file that is waiting, if any; false when that failed
// (the rows stay, the next write tries again).
bool WritePendingCompositePackage(CsvPackageState& state, platform::FileSystem& files);

}  // namespace taotu::csvpack
