#include "platform/thread_check.h"

#include <cstdio>
#include <cstdlib>

namespace taotu::platform {

void ThreadCheckFailed(const char* role, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: called off %s\n", file, line, role);
  std::abort();
}

}  // namespace taotu::platform
