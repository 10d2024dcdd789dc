#pragma once
// What a front end gives a job: the settings its workers read, the view it
// shows in, and its answer to "entry done".
#include <functional>

#include "job/job_settings.h"
#include "job/job_view.h"

namespace taotu::job {

struct FrontEnd {
  JobView& view;
  const JobSettings& settings;
  // Called from any thread once the job can go on (a worker handed back,
  // the last transfers ended, a job started): the front end then calls
  // JobControl::Tick once, on its own thread, without waiting in this call.
  std::function<void()> entryDone;
};

}  // namespace taotu::job
