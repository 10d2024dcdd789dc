#pragma once
// What a job starts from, handed over by the front end as a value when it
// starts: the window reads its controls once, the command line its
// arguments. The workers read the live settings (job/job_settings.h).
#include <string>
#include <utility>
#include <vector>

#include "record/option_interlocks.h"
#include "record/sign_in_note.h"

namespace taotu::job {

struct JobInput {
  std::string addressList;       // GBK, one entry a line
  std::string saveFolder;        // GBK
  record::OptionStates options;  // as the job starts
  record::SignInNote signIn;     // where its cookies come from
  // Pages the browser sent, kept on this disk: an entry of the list that is
  // one of these addresses reads the page (the next not yet taken, for an
  // address listed more than once) in place of fetching it. GBK, in order.
  std::vector<std::pair<std::string, std::string>> pages;  // address, page file
};

}  // namespace taotu::job
