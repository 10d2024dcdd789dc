/*
 * Runs a test program as a child process with the argument "bridge" and talks to it over three
 * pipes using length-prefixed messages. The constructor builds the child's environment and forks
 * it. Frame and Write send bytes to its standard input, and Next rebuilds messages from standard
 * output through Fill, which also drains standard error into err_. Wait reaps the child and
 * returns its exit code. Once Wait sets pid_ to -1, Signal and the destructor no longer touch the
 * process.
 */
#include "support/bridge_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace taotu::testing {
namespace {

using Clock = std::chrono::steady_clock;

bool IsProxyVariable(std::string_view name) {
  for (std::string_view proxy : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                 "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    if (name == proxy) return true;
  }
  return false;
}

// Rounds the remaining time up to whole milliseconds and clamps it to 0..60000, so 1.2 ms left
// becomes 2 and a past deadline polls without blocking.
int PollFor(int fd, short events, Clock::time_point until) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, static_cast<int>(std::clamp<long long>(left, 0, 60'000)));
}

}  // namespace

BridgeSession::BridgeSession(const std::string& program,
                             const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::string> envStrings;
  // Copies this process's environment, dropping proxy variables and any name that env overrides;
  // an entry without '=' is matched on its whole text.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    const std::string_view name = text.substr(0, text.find('='));
    bool replaced = IsProxyVariable(name);
    for (const auto& [set, value] : env) replaced = replaced || name == set;
    if (!replaced) envStrings.emplace_back(text);
  }
  // The overrides come last, so each one is the only definition of its name.
  for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
  std::vector<std::string> argStrings{program, "bridge"};
  // These point into argStrings and envStrings, which must stay alive and unchanged until execve.
  std::vector<char*> argv, envp;
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe2");
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal will come, so the child exits
    // rather than running orphaned.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The signal mask survives fork and exec; clearing it starts the program with no blocked
    // signals.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_ = in[1];
  out_ = out[0];
  errFd_ = err[0];
  ::fcntl(errFd_, F_SETFL, O_NONBLOCK);
  // The host may stop reading at any time: a write then fails with EPIPE
  // instead of ending the test program.
  ::signal(SIGPIPE, SIG_IGN);
}

BridgeSession::~BridgeSession() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (int fd : {in_, out_, errFd_}) {
    if (fd >= 0) ::close(fd);
  }
}

// A 4-byte length in host byte order followed by the body; "abc" becomes 3 length bytes plus
// "abc", 7 bytes in all.
std::string BridgeSession::Frame(std::string_view body) {
  const auto length = static_cast<std::uint32_t>(body.size());
  std::string frame(sizeof length, '\0');
  std::memcpy(frame.data(), &length, sizeof length);
  frame += body;
  return frame;
}

// Retries after EINTR and short writes; returns false on a write error such as EPIPE, or once
// CloseInput has run.
bool BridgeSession::Write(std::string_view bytes) {
  while (!bytes.empty() && in_ >= 0) {
    const ssize_t n = ::write(in_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return bytes.empty();
}

void BridgeSession::CloseInput() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

void BridgeSession::Signal(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

// Returns true only when new output bytes were appended; each wait is capped at 100 ms so standard
// error keeps being drained.
bool BridgeSession::Fill(Clock::time_point until) {
  // Standard error is taken as it comes too, so that it never fills up.
  char chunk[65536];
  // errFd_ is non-blocking, so this stops at EAGAIN instead of waiting.
  for (ssize_t got; (got = ::read(errFd_, chunk, sizeof chunk)) > 0;) err_.append(chunk, std::size_t(got));
  if (outEnded_ || PollFor(out_, POLLIN, std::min(until, Clock::now() + std::chrono::milliseconds(100))) <= 0)
    return false;
  const ssize_t n = ::read(out_, chunk, sizeof chunk);
  if (n <= 0) {
    outEnded_ = n == 0 || errno != EINTR;
    return false;
  }
  buffer_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

std::optional<std::string> BridgeSession::Next(std::chrono::milliseconds deadline) {
  const Clock::time_point until = Clock::now() + deadline;
  for (;;) {
    if (buffer_.size() >= 4) {
      std::uint32_t length;
      std::memcpy(&length, buffer_.data(), sizeof length);
      // A frame with length 3 is complete only at 7 buffered bytes; a partial frame stays in
      // buffer_ for the next call.
      if (buffer_.size() >= 4 + std::size_t{length}) {
        std::string body = buffer_.substr(4, length);
        buffer_.erase(0, 4 + std::size_t{length});
        return body;
      }
    }
    if (!Fill(until) && (outEnded_ || Clock::now() >= until)) return std::nullopt;
  }
}

// Reads output until end of file or the deadline, then checks for exit every 5 ms; on timeout it
// kills the child and returns -1, as it also does for death by a signal.
int BridgeSession::Wait(std::chrono::milliseconds deadline) {
  const Clock::time_point until = Clock::now() + deadline;
  while (!outEnded_ && Clock::now() < until) Fill(until);
  int status = 0;
  pid_t reaped = 0;
  while ((reaped = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (reaped != pid_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
  }
  pid_ = -1;
  char chunk[65536];
  ssize_t n;
  while ((n = ::read(errFd_, chunk, sizeof chunk)) > 0) err_.append(chunk, static_cast<std::size_t>(n));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace taotu::testing
