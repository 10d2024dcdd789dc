#pragma once
// The options and the save location as the user has them now. The workers
// read them live: an option or a save location changed during a job counts
// from then on. Each front end keeps its own under a lock (LiveSettings)
// and changes it on each click or edit, so a read never waits for a window.
#include <mutex>
#include <string>

#include "job/job_input.h"
#include "record/option_interlocks.h"

namespace taotu::job {

class JobSettings {
 public:
  virtual ~JobSettings() = default;
  virtual record::OptionStates Options() const = 0;
  virtual std::string SaveFolder() const = 0;  // GBK
  bool IsOn(record::Option option) const { return Options().IsOn(option); }
};

// Settings changed from any thread, read from any thread.
class LiveSettings final : public JobSettings {
 public:
  LiveSettings() = default;
  // Those a job starts from, for a front end whose settings do not change.
  explicit LiveSettings(const JobInput& input) : options_(input.options), saveFolder_(input.saveFolder) {}

  record::OptionStates Options() const override {
    std::lock_guard lock(mutex_);
    return options_;
  }
  std::string SaveFolder() const override {
    std::lock_guard lock(mutex_);
    return saveFolder_;
  }
  void SetOptions(const record::OptionStates& options) {
    std::lock_guard lock(mutex_);
    options_ = options;
  }
  void SetSaveFolder(std::string folder) {
    std::lock_guard lock(mutex_);
    saveFolder_ = std::move(folder);
  }

 private:
  mutable std::mutex mutex_;
  record::OptionStates options_;
  std::string saveFolder_;
};

}  // namespace taotu::job
