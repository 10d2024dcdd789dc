#include "cli/desktop_open.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace taotu::cli {

bool OpenOnDesktop(const std::string& nativePath, std::string& why) {
  // The program's standard output carries the bridge's messages: xdg-open
  // and what it starts write to standard error instead.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::string program = "xdg-open";
  std::string path = nativePath;
  char* argv[] = {program.data(), path.data(), nullptr};
  pid_t child = 0;
  const int started = posix_spawnp(&child, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    why = std::string("无法启动 xdg-open：") + std::strerror(started);
    return false;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  why = "桌面无法打开：" + nativePath;
  return false;
}

}  // namespace taotu::cli
