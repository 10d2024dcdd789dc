// Reading files named from outside: regular files only, within a bound,
// never waiting for a writer.
#include "platform/file_system.h"
#include "platform/regular_file.h"

namespace taotu::platform {
namespace {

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
  return ReadRegularFile(codec_.ToNative(path), bound);
}

}  // namespace taotu::platform
