#pragma once
// taotu-cli shop: the shop link collector's 获取 on each address, into one
// list, printed one link per line.
#include <string>
#include <vector>

#include "signin/sign_in.h"

namespace taotu::cli {

struct ShopRequest {
  std::vector<std::string> addresses;  // UTF-8, as given
  signin::SignInSource signIn;         // the walks' cookies and User-Agent
  bool resume = false;                 // go on with the kept run of these addresses
};

// Walks every shop; the exit status: 0 done, 1 a walk failed or was cut
// short (a robot check, a login wall, a time-out), 2 an address refused
// (nothing fetched), 130 stopped by a signal.
int RunShop(const ShopRequest& request);

}  // namespace taotu::cli
