#pragma once
// The composite CSV package of the program's run: each item adds its row at
// the top, and the file lists every item exported since the program
// started, so its rows outlive each job. The item worker's side keeps them
// and hears of each job's turns.
#include <cstddef>
#include <string>
#include <vector>

#include "csvpack/csv_package_state.h"
#include "job/worker_context.h"
#include "record/run_hooks.h"

namespace taotu::item {

// Writes the composite file that waits, if any; a failure shows in the
// download log with the file's path.
void WritePendingPackage(csvpack::CsvPackageState& state, const transfer::Entry& entry,
                         platform::FileSystem& files);

class CompositePackage final : public record::RunHooks {
 public:
  // The rows, for the item workers of a job.
  csvpack::CsvPackageState& State() { return state_; }

  std::vector<std::string> NewJob() override;
  void Resume(const std::string& jobFolderPath, const record::RecordedJob& job, int from,
              const transfer::Entry& entry, platform::FileSystem& files) override;
  void End(const transfer::Entry& entry, platform::FileSystem& files) override;

 private:
  csvpack::CsvPackageState state_;
  std::size_t inherited_ = 0;  // rows from earlier jobs of the run
};

}  // namespace taotu::item
