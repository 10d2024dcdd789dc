#pragma once
// The exit status of a job, as taotu-cli download and the bridge's end
// message report it.
#include "cli/exit_status.h"
#include "job/dispatcher.h"

namespace taotu::cli {

// 130 for the user's stop; 1 for a stop of any other cause (a full disk, a
// job folder that went away, walls in a row) and for a job that ended with
// failed transfers or items behind a wall; 0 otherwise.
int JobExitStatus(const job::JobControl& control);

}  // namespace taotu::cli
