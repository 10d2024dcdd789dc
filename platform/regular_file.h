#pragma once
// Files named from outside the program (a browser's profile, the settings,
// a cookie file, a page or list the user gave) may be anything under their
// name: a FIFO that blocks or never ends, a device, a link to /dev/zero.
// Each is opened without blocking and taken only as a regular file, and no
// more than its bound is ever read.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace taotu::platform {

// A regular file opened for reading; closed with the object.
class RegularFile {
 public:
  // The file at the native `path`. A device or FIFO is not even opened; a
  // file above `bound` bytes is TooLarge.
  RegularFile(const std::string& path, std::size_t bound);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // None when the file is open.
  ReadProblem Problem() const { return problem_; }
  std::size_t Size() const { return size_; }  // when it was opened

  // Hands `piece` the file's bytes in turn, to its end. A file that grows
  // past the bound while it is read is TooLarge, after at most the bound
  // was handed on; a failed read, or `piece` giving false, Unreadable.
  ReadProblem ReadAll(const std::function<bool(std::string_view)>& piece);

 private:
  int fd_ = -1;
  std::size_t bound_;
  std::size_t size_ = 0;
  ReadProblem problem_ = ReadProblem::None;
};

// The bytes of the regular file at the native `path`, at most `bound`.
FileRead ReadRegularFile(const std::string& path, std::size_t bound);

// Why such a file was not read, for a message (UTF-8): "不存在", "不是普通文件"…;
// "" for None.
std::string_view ReadProblemWords(ReadProblem problem);

}  // namespace taotu::platform
