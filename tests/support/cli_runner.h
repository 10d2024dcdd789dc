#pragma once
// Runs a program to completion the way a user would, capturing everything it
// says. The child never sees the tester's own proxy settings.
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace taotu::testing {

struct CliRun {
  int exitCode = -1;      // exit status, -1 when killed or crashed
  bool timedOut = false;  // killed because the deadline passed
  std::string out, err;   // everything written to stdout / stderr
  // From the last signal that signalOn sent to the end of the child; -1 when
  // none was sent.
  std::chrono::milliseconds afterSignal{-1};

  // Split at "\n"; a trailing empty piece is dropped, "\r" before "\n" removed.
  std::vector<std::string> OutLines() const;
  std::vector<std::string> ErrLines() const;
};

struct CliOptions {
  std::vector<std::pair<std::string, std::string>> env;  // set in the child's environment
  std::string stdinText;                                 // written to the child's stdin, which is then closed
  std::string workDir;                                   // the child's current directory, "" = inherit
  std::chrono::milliseconds deadline{60000};
  // Called with everything on stdout so far each time more comes; a signal
  // number it gives back is sent to the child (0: none).
  std::function<int(const std::string& out)> signalOn;
  // The same for everything on stderr so far.
  std::function<int(const std::string& err)> signalOnErr;
  // `signalAfterStart` is sent once this long after the start (negative:
  // never), whatever the child says.
  std::chrono::milliseconds signalAfter{-1};
  int signalAfterStart = 0;
  // Called right before a signal of signalOn or signalAfter is sent (a test
  // cuts the disk under the child there).
  std::function<void()> beforeSignal;
  // The child's stdin stays open, with nothing written to it, until the
  // child ends (stdinText must then be empty).
  bool keepStdinOpen = false;
};

// The child gets the parent's environment without any proxy variable, then
// options.env, and LC_ALL=C.UTF-8 unless options.env sets LC_ALL. A program
// without "/" is looked up in PATH; a relative one is taken from the parent's
// directory, not workDir. Throws std::system_error when it cannot be started.
CliRun RunCli(const std::string& program, const std::vector<std::string>& args,
              const CliOptions& options = {});

}  // namespace taotu::testing
