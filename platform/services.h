#pragma once
// The outside world a job reaches, injected: the network, the disk and the
// clock. Tests hand in fakes.
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/http.h"

namespace taotu::platform {

struct Services {
  HttpClient& http;
  FileSystem& files;
  const Clock& clock;
};

}  // namespace taotu::platform
