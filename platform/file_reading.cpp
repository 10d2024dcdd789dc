// Reading files named from outside: regular files only, within a bound,
// never waiting for a writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_system.h"

namespace taotu::platform {
namespace {

// Reads what the descriptor gives, up to one byte past `bound`.
FileRead ReadOpened(int fd, std::size_t bound) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return {std::nullopt, ReadProblem::Unreadable};
  if (!S_ISREG(info.st_mode)) return {std::nullopt, ReadProblem::NotRegular};
  if (static_cast<unsigned long long>(info.st_size) > bound) return {std::nullopt, ReadProblem::TooLarge};
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t have = 0;
  // The file may grow while it is read: at most one byte past the bound.
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() > bound) return {std::nullopt, ReadProblem::TooLarge};
      bytes.resize(std::min(bound + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
    }
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {std::nullopt, ReadProblem::Unreadable};
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > bound) return {std::nullopt, ReadProblem::TooLarge};
  bytes.resize(have);
  return {std::move(bytes), ReadProblem::None};
}

// The most a file read without a bound of its own may hold: the largest
// body a download may bring.
constexpr std::size_t kAnyFileBound = std::size_t{1} << 30;

}  // namespace

FileRead FileSystem::ReadBounded(const std::string& path, std::size_t bound) {
  std::optional<std::string> bytes = ReadFile(path);
  if (!bytes) return {std::nullopt, IsFile(path) ? ReadProblem::Unreadable : ReadProblem::Missing};
  if (bytes->size() > bound) return {std::nullopt, ReadProblem::TooLarge};
  return {std::move(bytes), ReadProblem::None};
}

std::optional<std::string> NativeFileSystem::ReadFile(const std::string& path) {
  return ReadBounded(path, kAnyFileBound).bytes;
}

FileRead NativeFileSystem::ReadBounded(const std::string& path, std::size_t bound) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer.
  const int fd = ::open(codec_.ToNative(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return {std::nullopt,
            errno == ENOENT || errno == ENOTDIR ? ReadProblem::Missing : ReadProblem::Unreadable};
  }
  FileRead read = ReadOpened(fd, bound);
  ::close(fd);
  return read;
}

}  // namespace taotu::platform
