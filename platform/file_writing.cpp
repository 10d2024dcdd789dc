// Writing files: each write kept below the save location, a whole file
// replaced atomically through a temporary beside it (or in the folder that
// keeps the temporaries), appends in one write each, syncs, second names,
// removals, the folder's lock and its write probe.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "platform/descriptor_io.h"
#include "platform/file_system.h"

namespace taotu::platform {
namespace {

constexpr std::string_view kTempPrefix = ".taotu-";
constexpr std::string_view kTempSuffix = ".part";

// A write refused because the disk or the user's quota is full, or the
// file size limit is reached: the job stops rather than fail file after file.
void NoteIfFull(std::atomic<bool>& full) {
  if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) full = true;
}

// The native folder of a native path, with its final "/"; "" for none.
std::string FolderOfNative(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A new temporary name in `folder` (native, "" or ending with "/").
std::string TempNameIn(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return folder + std::string(kTempPrefix) + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
         std::string(kTempSuffix);
}

// fsync of a native folder: the names in it reach the disk. A folder that
// is not there holds none.
bool SyncNativeFolder(const std::string& folder, std::atomic<bool>& full) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  const bool synced = ::fsync(fd) == 0;
  if (!synced) NoteIfFull(full);
  ::close(fd);
  return synced;
}

// Pieces go straight to an open temporary file.
class TempFileWriter final : public FileWriter {
 public:
  TempFileWriter(std::string target, std::string temp, int fd, std::atomic<bool>& full)
      : target_(std::move(target)), temp_(std::move(temp)), fd_(fd), full_(full) {}
  ~TempFileWriter() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temp_.c_str());
  }

  bool Append(std::string_view bytes) override {
    if (fd_ < 0) return false;
    if (WriteAll(fd_, bytes)) return true;
    NoteIfFull(full_);
    return false;
  }

  bool Sync() override {
    if (fd_ < 0) return false;
    if (::fdatasync(fd_) == 0) return true;
    NoteIfFull(full_);
    return false;
  }

  bool Commit() override {
    if (fd_ < 0) return false;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    committed_ = closed && ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!committed_) NoteIfFull(full_);
    return committed_;
  }

 private:
  std::string target_, temp_;
  int fd_;
  std::atomic<bool>& full_;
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
  DescriptorAppender(int fd, std::atomic<bool>& full) : fd_(fd), full_(full) {}
  ~DescriptorAppender() override { ::close(fd_); }
  bool Append(std::string_view bytes) override {
    if (WriteAll(fd_, bytes)) return true;
    NoteIfFull(full_);
    return false;
  }
  bool Sync() override {
    if (::fdatasync(fd_) == 0) return true;
    NoteIfFull(full_);
    return false;
  }

 private:
  int fd_;
  std::atomic<bool>& full_;
};

class DescriptorLock final : public FolderLock {
 public:
  DescriptorLock(int folder, int lock, std::string path)
      : folder_(folder), lock_(lock), path_(std::move(path)) {}
  ~DescriptorLock() override {
    ::close(lock_);
    ::close(folder_);
  }
  // A deleted folder keeps no link to it; one moved away (to the trash, as a
  // file manager deletes) is no longer at its path, and every file the job
  // went on to write there would fail. (Inode numbers are not compared: some
  // network and FUSE file systems do not keep them from one look to the next.)
  bool Gone() const override {
    struct stat held {};
    if (::fstat(folder_, &held) != 0 || held.st_nlink == 0) return true;
    struct stat named {};
    return ::stat(path_.c_str(), &named) != 0 && (errno == ENOENT || errno == ENOTDIR);
  }

 private:
  int folder_, lock_;
  std::string path_;  // native
};

class OpenLock final : public FolderLock {};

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

std::unique_ptr<FolderLock> FileSystem::LockFolder(const std::string& /*folder*/, LockOutcome& outcome) {
  outcome = LockOutcome::Taken;
  return std::make_unique<OpenLock>();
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

void NativeFileSystem::KeepTemporariesIn(const std::string& folder) {
  std::string root = folder.empty() ? std::string() : NativePath(folder);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::lock_guard lock(mutex_);
  temporaryRoot_ = std::move(root);
}

std::string NativeFileSystem::TemporaryFor(const std::string& target) {
  std::string root;
  {
    std::lock_guard lock(mutex_);
    root = temporaryRoot_;
  }
  return TempNameIn(!root.empty() && target.starts_with(root + "/") ? root + "/" : FolderOfNative(target));
}

bool NativeFileSystem::MakeDirectory(const std::string& path) {
  const std::string target = WriteTarget(path);
  if (target.empty()) return false;
  if (::mkdir(target.c_str(), 0777) == 0) return true;
  NoteIfFull(diskFull_);
  struct stat info {};
  return errno == EEXIST && ::lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool NativeFileSystem::CopyFile(const std::string& from, const std::string& to) {
  const std::string target = WriteTarget(to);
  if (target.empty()) return false;
  // The link is made beside the target and then takes its name, as a
  // written file does.
  const std::string temp = TemporaryFor(target);
  if (::link(codec_.ToNative(from).c_str(), temp.c_str()) == 0) {
    if (::rename(temp.c_str(), target.c_str()) == 0) return true;
    NoteIfFull(diskFull_);
    ::unlink(temp.c_str());
  }
  return FileSystem::CopyFile(from, to);
}

bool NativeFileSystem::WriteFile(const std::string& path, std::string_view bytes) {
  const std::unique_ptr<FileWriter> writer = CreateFile(path);
  return writer && writer->Append(bytes) && writer->Commit();
}

bool NativeFileSystem::WriteFileDurably(const std::string& path, std::string_view bytes) {
  const std::unique_ptr<FileWriter> writer = CreateFile(path);
  return writer && writer->Append(bytes) && writer->Sync() && writer->Commit() &&
         SyncNativeFolder(FolderOfNative(NativePath(path)), diskFull_);
}

std::unique_ptr<FileWriter> NativeFileSystem::CreateFile(const std::string& path) {
  std::string target = WriteTarget(path);
  if (target.empty()) return nullptr;
  std::string temp = TemporaryFor(target);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    NoteIfFull(diskFull_);
    return nullptr;
  }
  return std::make_unique<TempFileWriter>(std::move(target), std::move(temp), fd, diskFull_);
}

std::unique_ptr<FileAppender> NativeFileSystem::OpenForAppend(const std::string& path) {
  const std::string target = WriteTarget(path);
  if (target.empty()) return nullptr;
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) {
    NoteIfFull(diskFull_);
    return nullptr;
  }
  return std::make_unique<DescriptorAppender>(fd, diskFull_);
}

bool NativeFileSystem::RemoveFile(const std::string& path) {
  const std::string target = WriteTarget(path);
  return !target.empty() && (::unlink(target.c_str()) == 0 || errno == ENOENT);
}

bool NativeFileSystem::RemoveEmptyFolder(const std::string& path) {
  const std::string target = WriteTarget(path);
  return !target.empty() && (::rmdir(target.c_str()) == 0 || errno == ENOENT);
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

std::unique_ptr<FolderLock> NativeFileSystem::LockFolder(const std::string& folder, LockOutcome& outcome) {
  outcome = LockOutcome::Failed;
  const std::string native = WriteTarget(folder);
  if (native.empty()) return nullptr;
  const int folderFd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderFd < 0) return nullptr;
  // Read-only is enough for flock, and opens a lock file left in a folder
  // that has become read-only since (the write probe tells that apart).
  const int lockFd = ::openat(folderFd, ".taotu-lock", O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (lockFd < 0) {
    NoteIfFull(diskFull_);
    ::close(folderFd);
    return nullptr;
  }
  int locked = 0;
  while ((locked = ::flock(lockFd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    if (errno == EWOULDBLOCK) outcome = LockOutcome::Held;
    ::close(lockFd);
    ::close(folderFd);
    return nullptr;
  }
  outcome = LockOutcome::Taken;
  return std::make_unique<DescriptorLock>(folderFd, lockFd, native);
}

bool NativeFileSystem::CanWriteIn(const std::string& folder) {
  const std::string native = WriteTarget(folder);
  if (native.empty()) return false;
  const std::string probe = TempNameIn(native + "/");
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    NoteIfFull(diskFull_);
    return false;
  }
  bool written = WriteAll(fd, "-");
  if (!written) NoteIfFull(diskFull_);
  written = ::close(fd) == 0 && written;
  return ::unlink(probe.c_str()) == 0 && written;
}

bool NativeFileSystem::SyncFileSystemOf(const std::string& folder) {
  const int fd = ::open(codec_.ToNative(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::syncfs(fd) == 0;
  if (!synced) NoteIfFull(diskFull_);
  ::close(fd);
  return synced;
}

bool NativeFileSystem::SyncFolder(const std::string& folder) {
  return SyncNativeFolder(codec_.ToNative(folder), diskFull_);
}

}  // namespace taotu::platform
