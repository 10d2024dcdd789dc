#pragma once
// taotu-cli bridge run as a browser runs it: messages written to its
// standard input and read from its standard output as they come, each a
// 4-byte native-order length and the body.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace taotu::testing {

class BridgeSession {
 public:
  // Starts `program bridge` with the parent's environment without any proxy
  // variable, then `env`. Throws std::system_error when it cannot start.
  BridgeSession(const std::string& program, const std::vector<std::pair<std::string, std::string>>& env);
  // Kills it if it still runs.
  ~BridgeSession();
  BridgeSession(const BridgeSession&) = delete;
  BridgeSession& operator=(const BridgeSession&) = delete;

  // Raw bytes, as they are; false when the host no longer reads.
  bool Write(std::string_view bytes);
  // One message: its length, then the body.
  bool Send(std::string_view body) { return Write(Frame(body)); }
  static std::string Frame(std::string_view body);
  void CloseInput();
  void Signal(int signal);

  // The next whole message's body; nullopt when none came before the
  // deadline or the output ended.
  std::optional<std::string> Next(std::chrono::milliseconds deadline = std::chrono::seconds(30));
  // Bytes that came after the last whole message (none, for a well-behaved host).
  const std::string& Unread() const { return buffer_; }
  // Waits for the end of its output and of the process; -1 when it did not
  // end in time (it is then killed) or ended by a signal.
  int Wait(std::chrono::milliseconds deadline = std::chrono::seconds(30));
  // What it wrote on standard error, once it has ended.
  const std::string& Err() const { return err_; }

 private:
  bool Fill(std::chrono::steady_clock::time_point until);

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, errFd_ = -1;
  std::string buffer_, err_;
  bool outEnded_ = false;
};

}  // namespace taotu::testing
