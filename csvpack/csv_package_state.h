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
  // The folder that holds the .tbi pictures of every row so far: that of the
  // package written last. A package of a later job brings them into its own
  // folder before it is first written, so that it never names a picture it
  // lacks; "" before the first package of the run.
  std::string tbiFolder;
  std::chrono::steady_clock::time_point lastCompositeWrite{};
};

// The composite package of a job folder (its path ending with a backslash).
std::string CompositePackagePath(const std::string& jobFolderPath);
// The folder beside it that holds its .tbi pictures, ending with a backslash.
std::string CompositeTbiFolder(const std::string& packagePath);

// Writes the composite file that is waiting, if any; false when that failed
// (the rows stay, the next write tries again).
bool WritePendingCompositePackage(CsvPackageState& state, platform::FileSystem& files);

}  // namespace taotu::csvpack
