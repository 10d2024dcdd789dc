#include "cli/bridge_command.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <thread>

#include "cli/bridge_answer.h"
#include "cli/bridge_job.h"
#include "cli/bridge_protocol.h"
#include "cli/bridge_shop.h"
#include "cli/desktop_open.h"
#include "cli/exit_status.h"
#include "cli/native_messages.h"
#include "cli/stop_signals.h"

namespace taotu::cli {
namespace {

// How long a signalled host waits for its job to stop: transfers are cut
// within 2 s.
constexpr int kSignalGraceMs = 5000;

void Answer(std::string_view body, MessageWriter& out, BridgeJobs& jobs, BridgeShopWalks& walks) {
  BridgeAnswer answer = AnswerMessage(body, jobs.Running() || walks.Busy());
  for (const nlohmann::json& message : answer.messages) out.Send(message);
  if (answer.stop) {
    jobs.Stop();
    walks.Stop();
  }
  if (answer.job) jobs.Start(std::move(*answer.job));
  if (answer.shop) walks.Start(std::move(*answer.shop));
  if (answer.open) {
    std::string why;
    out.Send(OpenOnDesktop(*answer.open, why)
                 ? nlohmann::json{{protocol::field::kType, protocol::type::kOpened}}
                 : ErrorMessage(protocol::code::kOpenFailed, why));
  }
}

}  // namespace

int RunBridge() {
  // Before any thread starts, so that every one of them leaves the signals
  // to the watcher.
  StopSignals signals;
  // A browser that went away closes the pipe: writes then fail and the end
  // of the input follows.
  ::signal(SIGPIPE, SIG_IGN);
  MessageWriter out(STDOUT_FILENO);
  BridgeJobs jobs(out);
  BridgeShopWalks walks(out);
  // A browser ends a host that does not go by SIGTERM: the job stops as it
  // stops at the end of the input, its end is sent, and the host ends.
  signals.WatchWhile([&jobs, &walks] {
    jobs.Stop();
    walks.Stop();
    for (int waited = 0; (jobs.Busy() || walks.Busy()) && waited < kSignalGraceMs; waited += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::_exit(kStoppedStatus);
  });
  for (;;) {
    const Incoming in = ReadMessage(STDIN_FILENO);
    if (in.kind == Incoming::Kind::End) break;
    if (in.kind == Incoming::Kind::TooLong) {
      out.Send(ErrorMessage(protocol::code::kTooLarge,
                            "消息过长（" + std::to_string(in.length) + " 字节），淘图助手结束"));
      jobs.StopAndWait();
      walks.StopAndWait();
      return 1;
    }
    Answer(in.body, out, jobs, walks);
  }
  jobs.StopAndWait();
  walks.StopAndWait();
  return 0;
}

}  // namespace taotu::cli
