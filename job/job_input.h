#pragma once
// What a job starts from, handed over by the front end as a value when it
// starts: the window reads its controls once, the command line its
// arguments. The workers read the live settings (job/job_settings.h).
#include <string>

#include "record/option_interlocks.h"
#include "record/sign_in_note.h"

namespace taotu::job {

struct JobInput {
  std::string addressList;       // GBK, one entry a line
  std::string saveFolder;        // GBK
  record::OptionStates options;  // as the job starts
  record::SignInNote signIn;     // where its cookies come from
};

}  // namespace taotu::job
