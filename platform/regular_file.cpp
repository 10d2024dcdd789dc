#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace taotu::platform {
namespace {

ReadProblem OpenProblem(int error) {
  return error == ENOENT || error == ENOTDIR ? ReadProblem::Missing : ReadProblem::Unreadable;
}

}  // namespace

RegularFile::RegularFile(const std::string& path, std::size_t bound) : bound_(bound) {
  // Looked at before it is opened: opening a device may have effects of its own.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    problem_ = OpenProblem(errno);
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    problem_ = ReadProblem::NotRegular;
    return;
  }
  // Without O_NONBLOCK the open of a FIFO put in its place since would wait
  // for a writer; fstat then tells what was opened.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    problem_ = OpenProblem(errno);
  } else if (::fstat(fd_, &info) != 0) {
    problem_ = ReadProblem::Unreadable;
  } else if (!S_ISREG(info.st_mode)) {
    problem_ = ReadProblem::NotRegular;
  } else if (static_cast<unsigned long long>(info.st_size) > bound) {
    problem_ = ReadProblem::TooLarge;
  } else {
    size_ = static_cast<std::size_t>(info.st_size);
  }
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

ReadProblem RegularFile::ReadAll(const std::function<bool(std::string_view)>& piece) {
  if (problem_ != ReadProblem::None) return problem_;
  char buffer[1 << 16];
  std::size_t total = 0;
  for (;;) {
    // One byte more than the bound allows tells a file that grew past it.
    const std::size_t left = bound_ - total;
    const std::size_t wanted = left < sizeof buffer ? left + 1 : sizeof buffer;
    const ssize_t n = ::read(fd_, buffer, wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ReadProblem::Unreadable;
    if (n == 0) return ReadProblem::None;
    total += static_cast<std::size_t>(n);
    if (total > bound_) return ReadProblem::TooLarge;
    if (!piece(std::string_view(buffer, static_cast<std::size_t>(n)))) return ReadProblem::Unreadable;
  }
}

FileRead ReadRegularFile(const std::string& path, std::size_t bound) {
  RegularFile file(path, bound);
  std::string bytes;
  bytes.reserve(file.Size());
  const ReadProblem problem = file.ReadAll([&bytes](std::string_view piece) {
    bytes.append(piece);
    return true;
  });
  if (problem != ReadProblem::None) return {std::nullopt, problem};
  return {std::move(bytes), ReadProblem::None};
}

std::string_view ReadProblemWords(ReadProblem problem) {
  switch (problem) {
    case ReadProblem::None: return "";
    case ReadProblem::Missing: return "不存在";
    case ReadProblem::NotRegular: return "不是普通文件";
    case ReadProblem::TooLarge: return "太大";
    case ReadProblem::Unreadable: break;
  }
  return "无法读取";
}

}  // namespace taotu::platform
