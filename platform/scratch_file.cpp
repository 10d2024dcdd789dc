#include "platform/scratch_file.h"

#include <unistd.h>

#include <cerrno>

namespace taotu::platform {

std::unique_ptr<ScratchFile> ScratchFile::Open() {
  std::FILE* file = std::tmpfile();
  if (!file) return nullptr;
  return std::unique_ptr<ScratchFile>(new ScratchFile(file));
}

ScratchFile::ScratchFile(std::FILE* file) : file_(file) {}

ScratchFile::~ScratchFile() { std::fclose(file_); }

std::optional<std::uint64_t> ScratchFile::Append(std::string_view bytes) {
  const int fd = fileno(file_);
  const std::uint64_t start = size_;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(start + done));
    if (n < 0 && errno == EINTR) continue;
    // What was written of it lies past the end and is written over next.
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  size_ += bytes.size();
  return start;
}

std::optional<std::string> ScratchFile::Read(std::uint64_t offset, std::size_t size) const {
  if (offset + size > size_) return std::nullopt;
  std::string bytes(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n =
        ::pread(fileno(file_), bytes.data() + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

void ScratchFile::Clear() {
  size_ = 0;
  // Only to give the disk back: what lies past the end is written over.
  if (::ftruncate(fileno(file_), 0) != 0) return;
}

}  // namespace taotu::platform
