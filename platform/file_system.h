#pragma once
// Files, reached by the paths the program builds: GBK text in which every
// backslash is a separator. This layer alone turns them into native paths.
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace taotu::platform {

// Converts between the program's GBK paths and native ones. A native folder
// that GBK cannot spell (a character GBK lacks, bytes that are not UTF-8) is
// remembered under its GBK spelling, so a folder the user picked survives the
// round trip unchanged.
class PathCodec {
 public:
  // GBK spelling of a native path; registers it when the spelling is lossy.
  std::string FromNative(const std::string& native);
  // Native path: GBK decoded first (a trail byte 0x5C stays inside its
  // character), then every backslash a separator, runs of separators one.
  std::string ToNative(std::string_view gbkPath) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> lossy_;  // GBK spelling -> native
};

// A file written piece by piece: the pieces go to a temporary file beside
// the target, which takes the target's name only on Commit. Dropped without
// a Commit, it leaves nothing behind.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  virtual bool Append(std::string_view bytes) = 0;
  // Puts what was appended on the disk, so that Commit names whole bytes
  // however the machine stops; false when it could not.
  virtual bool Sync() { return true; }
  // Replaces the target with what was appended.
  virtual bool Commit() = 0;
};

// A file that grows at its end, each piece in one write: a reader never sees
// part of a piece unless the machine itself stops.
class FileAppender {
 public:
  virtual ~FileAppender() = default;
  virtual bool Append(std::string_view bytes) = 0;
  // Puts the pieces appended so far on the disk; false when it could not.
  virtual bool Sync() { return true; }
};

// Why a file read by name gave no bytes.
enum class ReadProblem { None, Missing, Unreadable, NotRegular, TooLarge };

struct FileRead {
  std::optional<std::string> bytes;  // set exactly when `problem` is None
  ReadProblem problem = ReadProblem::None;
};

// Holds a folder for one process: no other holds it while this lives, and
// the kernel lets go when the process ends, however it ends.
class FolderLock {
 public:
  virtual ~FolderLock() = default;
  // True once the folder held was deleted (with its save location, say).
  virtual bool Gone() const { return false; }
};

enum class LockOutcome { Taken, Held, Failed };

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Creates one directory level; true when the folder is there afterwards
  // (made now or already there), false when its parent is missing, the name
  // is taken by a file, or the write is refused.
  virtual bool MakeDirectory(const std::string& path) = 0;
  // True when a regular file of that name exists.
  virtual bool IsFile(const std::string& path) = 0;
  virtual std::optional<std::string> ReadFile(const std::string& path) = 0;
  // A file named from outside (a list, a package, a page, a job's record):
  // read only when it is a regular file of at most `bound` bytes, and never
  // waiting for a writer, as a FIFO would make it. This default reads it
  // with ReadFile.
  virtual FileRead ReadBounded(const std::string& path, std::size_t bound);
  // True when anything at all is there under that name.
  virtual bool Exists(const std::string& path) { return IsFile(path); }
  // Replaces the file whole and atomically: the bytes go to a temporary file
  // in the same folder, which is then renamed, so no reader ever sees a
  // truncated file under the target name.
  virtual bool WriteFile(const std::string& path, std::string_view bytes) = 0;
  // The same, and no power cut undoes or cuts it: the bytes are on the disk
  // before they take the name, and the name is when this returns. This
  // default is WriteFile.
  virtual bool WriteFileDurably(const std::string& path, std::string_view bytes) {
    return WriteFile(path, bytes);
  }
  // The same for bytes that arrive in pieces; nullptr when the temporary
  // file cannot be made. This default gathers the pieces for WriteFile.
  virtual std::unique_ptr<FileWriter> CreateFile(const std::string& path);
  // The file opened to grow at its end, made when missing; nullptr when it
  // cannot be. This default reads and rewrites the whole file for each piece.
  virtual std::unique_ptr<FileAppender> OpenForAppend(const std::string& path);
  // Gives the file `from` a second name `to`, replacing what is there
  // atomically; false when it could not. This default copies the bytes.
  virtual bool CopyFile(const std::string& from, const std::string& to);
  // Deletes a file; true when it is gone (or was never there).
  virtual bool RemoveFile(const std::string& /*path*/) { return true; }
  // Deletes a folder that holds nothing; true when it is gone (or was never
  // there), false when it holds something or could not be deleted.
  virtual bool RemoveEmptyFolder(const std::string& /*path*/) { return true; }
  // Deletes the temporary files that writes of a process that ended without
  // finishing them left in this folder.
  virtual void RemoveLeftoverTemporaries(const std::string& /*folder*/) {}
  // The temporary files of the writes below `folder` are made in that folder
  // itself, not beside their targets: RemoveLeftoverTemporaries of that one
  // folder then finds all a process left below it, however it ended, even
  // where nothing recorded the target. "" makes them beside again.
  virtual void KeepTemporariesIn(const std::string& /*folder*/) {}
  // The absolute native spelling of a path, for links to local files.
  virtual std::string NativePath(const std::string& path) = 0;
  // Holds the folder for this process; `outcome` tells Held when another
  // process holds it, Failed when the lock cannot be made there. This
  // default always takes it.
  virtual std::unique_ptr<FolderLock> LockFolder(const std::string& folder, LockOutcome& outcome);
  // Writes a probe file into the folder and deletes it again: false when
  // the folder cannot take a file now.
  virtual bool CanWriteIn(const std::string& /*folder*/) { return true; }
  // Puts everything written so far on the file system of the folder onto
  // the disk; false when it could not.
  virtual bool SyncFileSystemOf(const std::string& /*folder*/) { return true; }
  // Puts the folder's own names on the disk: the files made, renamed and
  // removed in it, and the folders made there; false when it could not. A
  // folder that is not there holds none: true.
  virtual bool SyncFolder(const std::string& /*folder*/) { return true; }
  // True once a write failed because the disk (or the user's quota, or the
  // process's file size limit) was full, since the last ForgetDiskFull.
  virtual bool DiskFull() const { return false; }
  virtual void ForgetDiskFull() {}
  // Below this folder (the save location) no write goes through a symbolic
  // link, so a link planted there cannot lead a file outside it.
  virtual void KeepWritesBelow(const std::string& /*folder*/) {}
};

class NativeFileSystem final : public FileSystem {
 public:
  explicit NativeFileSystem(PathCodec& codec) : codec_(codec) {}
  bool MakeDirectory(const std::string& path) override;
  bool IsFile(const std::string& path) override;
  std::optional<std::string> ReadFile(const std::string& path) override;
  FileRead ReadBounded(const std::string& path, std::size_t bound) override;
  bool Exists(const std::string& path) override;
  bool WriteFile(const std::string& path, std::string_view bytes) override;
  bool WriteFileDurably(const std::string& path, std::string_view bytes) override;
  std::unique_ptr<FileWriter> CreateFile(const std::string& path) override;
  std::unique_ptr<FileAppender> OpenForAppend(const std::string& path) override;
  // A hard link where the file system allows, else a copy.
  bool CopyFile(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;
  bool RemoveEmptyFolder(const std::string& path) override;
  void RemoveLeftoverTemporaries(const std::string& folder) override;
  void KeepTemporariesIn(const std::string& folder) override;
  std::string NativePath(const std::string& path) override;
  void KeepWritesBelow(const std::string& folder) override;
  // A file ".taotu-lock" in the folder, under flock.
  std::unique_ptr<FolderLock> LockFolder(const std::string& folder, LockOutcome& outcome) override;
  bool CanWriteIn(const std::string& folder) override;
  bool SyncFileSystemOf(const std::string& folder) override;
  bool SyncFolder(const std::string& folder) override;
  bool DiskFull() const override { return diskFull_; }
  void ForgetDiskFull() override { diskFull_ = false; }

 private:
  // The native path of a write, or "" when it would pass a symbolic link
  // below the save location.
  std::string WriteTarget(const std::string& path);
  // A new temporary name for a write to the native `target`.
  std::string TemporaryFor(const std::string& target);

  PathCodec& codec_;
  std::mutex mutex_;
  std::string writeRoot_;      // native, without a final "/"
  std::string temporaryRoot_;  // native, without a final "/"; "" for beside the target
  std::atomic<bool> diskFull_ = false;
};

}  // namespace taotu::platform
