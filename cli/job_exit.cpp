#include "cli/job_exit.h"

namespace taotu::cli {

int JobExitStatus(const job::JobControl& control) {
  if (control.LastEnd() == job::JobEnd::Stopped) return kStoppedStatus;
  if (control.LastEnd() != job::JobEnd::Finished) return 1;
  return control.FailedTransfers() > 0 || control.WalledItems() > 0 ? 1 : 0;
}

}  // namespace taotu::cli
