#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/codepage.h"

namespace taotu::platform {
namespace {

bool IsSeparatorOrEnd(std::string_view rest) { return rest.empty() || rest[0] == '\\' || rest[0] == '/'; }

std::string WithNativeSeparators(std::string utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return out;
}

constexpr std::string_view kTempPrefix = ".taotu-";
constexpr std::string_view kTempSuffix = ".part";

std::string TempNameBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  return folder + std::string(kTempPrefix) + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
         std::string(kTempSuffix);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Pieces go straight to an open temporary file.
class TempFileWriter final : public FileWriter {
 public:
  TempFileWriter(std::string target, std::string temp, int fd)
      : target_(std::move(target)), temp_(std::move(temp)), fd_(fd) {}
  ~TempFileWriter() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temp_.c_str());
  }

  bool Append(std::string_view bytes) override { return fd_ >= 0 && WriteAll(fd_, bytes); }

  bool Commit() override {
    if (fd_ < 0) return false;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    committed_ = closed && ::rename(temp_.c_str(), target_.c_str()) == 0;
    return committed_;
  }

 private:
  std::string target_, temp_;
  int fd_;
  bool committed_ = false;
};

// Pieces gathered in memory for a file system that writes whole files only.
class GatheringWriter final : public FileWriter {
 public:
  GatheringWriter(FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
  bool Append(std::string_view bytes) override { return bytes_.append(bytes), true; }
  bool Commit() override { return files_.WriteFile(path_, bytes_); }

 private:
  FileSystem& files_;
  std::string path_;
  std::string bytes_;
};

// Pieces added by rewriting the whole file, for a file system that writes
// whole files only.
class RewritingAppender final : public FileAppender {
 public:
  RewritingAppender(FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
  bool Append(std::string_view bytes) override {
    return files_.WriteFile(path_, files_.ReadFile(path_).value_or("") + std::string(bytes));
  }

 private:
  FileSystem& files_;
  std::string path_;
};

class DescriptorAppender final : public FileAppender {
 public:
  explicit DescriptorAppender(int fd) : fd_(fd) {}
  ~DescriptorAppender() override { ::close(fd_); }
  bool Append(std::string_view bytes) override { return WriteAll(fd_, bytes); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<FileWriter> FileSystem::CreateFile(const std::string& path) {
  return std::make_unique<GatheringWriter>(*this, path);
}

bool FileSystem::CopyFile(const std::string& from, const std::string& to) {
  const std::optional<std::string> bytes = ReadFile(from);
  return bytes && WriteFile(to, *bytes);
}

std::unique_ptr<FileAppender> FileSystem::OpenForAppend(const std::string& path) {
  return std::make_unique<RewritingAppender>(*this, path);
}

std::string PathCodec::FromNative(const std::string& native) {
  std::string gbk = Utf8ToGbk(native);
  if (GbkToUtf8(gbk) != native) {
    std::lock_guard lock(mutex_);
    lossy_[gbk] = native;
  }
  return gbk;
}

std::string PathCodec::ToNative(std::string_view gbkPath) const {
  std::string prefix;
  {
    std::lock_guard lock(mutex_);
    std::size_t best = 0;
    for (const auto& [spelling, native] : lossy_) {
      if (spelling.size() > best && gbkPath.starts_with(spelling) &&
          IsSeparatorOrEnd(gbkPath.substr(spelling.size()))) {
        best = spelling.size();
        prefix = native;
      }
    }
    gbkPath.remove_prefix(best);
  }
  return WithNativeSeparators(prefix + GbkToUtf8(gbkPath));
}

void NativeFileSystem::KeepWritesBelow(const std::string& folder) {
  std::string root = NativePath(folder);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::lock_guard lock(mutex_);
  writeRoot_ = std::move(root);
}

std::string NativeFileSystem::WriteTarget(const std::string& path) {
  std::string target = NativePath(path);
  std::string root;
  {
    std::lock_guard lock(mutex_);
    root = writeRoot_;
  }
  if (root.empty() || !target.starts_with(root + "/")) return target;
  // Every existing folder between the save location and the target, and the
  // target itself, must be what it claims to be, not a link.
  for (std::size_t slash = target.find('/', root.size() + 1);; slash = target.find('/', slash + 1)) {
    const std::string step = target.substr(0, slash);
    struct stat info {};
    if (::lstat(step.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return "";
    if (slash == std::string::npos) break;
  }
  return target;
}

bool NativeFileSystem::MakeDirectory(const std::string& path) {
  const std::string target = WriteTarget(path);
  if (target.empty()) return false;
  if (::mkdir(target.c_str(), 0777) == 0) return true;
  struct stat info {};
  return errno == EEXIST && ::lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool NativeFileSystem::IsFile(const std::string& path) {
  struct stat info {};
  return ::stat(codec_.ToNative(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> NativeFileSystem::ReadFile(const std::string& path) {
  std::ifstream in(codec_.ToNative(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool NativeFileSystem::CopyFile(const std::string& from, const std::string& to) {
  const std::string target = WriteTarget(to);
  if (target.empty()) return false;
  // The link is made beside the target and then takes its name, as a
  // written file does.
  const std::string temp = TempNameBeside(target);
  if (::link(codec_.ToNative(from).c_str(), temp.c_str()) == 0) {
    if (::rename(temp.c_str(), target.c_str()) == 0) return true;
    ::unlink(temp.c_str());
  }
  return FileSystem::CopyFile(from, to);
}

bool NativeFileSystem::WriteFile(const std::string& path, std::string_view bytes) {
  const std::unique_ptr<FileWriter> writer = CreateFile(path);
  return writer && writer->Append(bytes) && writer->Commit();
}

std::unique_ptr<FileWriter> NativeFileSystem::CreateFile(const std::string& path) {
  std::string target = WriteTarget(path);
  if (target.empty()) return nullptr;
  std::string temp = TempNameBeside(target);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<TempFileWriter>(std::move(target), std::move(temp), fd);
}

std::unique_ptr<FileAppender> NativeFileSystem::OpenForAppend(const std::string& path) {
  const std::string target = WriteTarget(path);
  if (target.empty()) return nullptr;
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<DescriptorAppender>(fd);
}

bool NativeFileSystem::RemoveFile(const std::string& path) {
  const std::string target = WriteTarget(path);
  return !target.empty() && (::unlink(target.c_str()) == 0 || errno == ENOENT);
}

void NativeFileSystem::RemoveLeftoverTemporaries(const std::string& folder) {
  const std::string native = WriteTarget(folder);
  if (native.empty()) return;
  std::error_code error;
  for (std::filesystem::directory_iterator it(native, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code ignored;  // one that cannot go is left, the others still go
    if (name.starts_with(kTempPrefix) && name.ends_with(kTempSuffix))
      std::filesystem::remove(it->path(), ignored);
  }
}

std::string NativeFileSystem::NativePath(const std::string& path) {
  std::string native = codec_.ToNative(path);
  if (native.empty() || native[0] != '/') {
    native = WithNativeSeparators(std::filesystem::current_path().string() + "/" + native);
  }
  return native;
}

}  // namespace taotu::platform
