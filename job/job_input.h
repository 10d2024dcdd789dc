#pragma once
// What a job starts from, handed over by the front end as a value when it
// starts: the window reads its controls once, the command line its
// arguments. The workers still read the live controls (an option or the
// save location changed during a job counts from then on).
#include <string>
#include <utility>
#include <vector>

#include "record/option_interlocks.h"
#include "record/sign_in_note.h"

namespace taotu::job {

struct JobInput {
  std::string addressList;       // 编辑框4's text, GBK, one entry a line
  std::string saveFolder;        // 编辑框2, GBK
  record::OptionStates options;  // as the job starts
  record::SignInNote signIn;     // 登录信息: where its cookies come from
  // Pages the browser sent, kept on this disk: an entry of the list that is
  // one of these addresses reads the page (the next not yet taken, for an
  // address listed more than once) in place of fetching it. GBK, in order.
  std::vector<std::pair<std::string, std::string>> pages;  // address, page file
};

}  // namespace taotu::job
