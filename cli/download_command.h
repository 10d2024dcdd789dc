#pragma once
// taotu-cli download: one job, exactly as a press of 立即下载 on the list.
#include <string>
#include <vector>

#include "record/option_interlocks.h"
#include "signin/sign_in.h"

namespace taotu::cli {

struct DownloadRequest {
  std::string listFile;              // "" none, "-" standard input
  std::vector<std::string> entries;  // UTF-8, as given
  std::string saveFolder;            // native, "" = the current directory
  record::OptionStates options;      // after the flags' clicks
  int connections = 16;              // transfers at once
  std::string resumeFolder;          // native; a recorded job to go on with, "" for a new job
  // Cookies and User-Agent; with a recorded job, what is given here replaces
  // what its record names.
  signin::SignInSource signIn;
};

// Runs the job; the exit status: 0 done, 1 done with failed transfers,
// 2 refused, 130 stopped by SIGINT or SIGTERM (a second one ends the
// process at once).
int RunDownload(const DownloadRequest& request);

}  // namespace taotu::cli
