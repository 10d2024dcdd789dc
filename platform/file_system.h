#pragma once
// Files, reached by the paths the program builds: GBK text in which every
// backslash is a separator. This layer alone turns them into native paths.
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
  // Replaces the target with what was appended.
  virtual bool Commit() = 0;
};

// A file that grows at its end, each piece in one write: a reader never sees
// part of a piece unless the machine itself stops.
class FileAppender {
 public:
  virtual ~FileAppender() = default;
  virtual bool Append(std::string_view bytes) = 0;
};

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
  // Replaces the file whole and atomically: the bytes go to a temporary file
  // in the same folder, which is then renamed, so no reader ever sees a
  // truncated file under the target name.
  virtual bool WriteFile(const std::string& path, std::string_view bytes) = 0;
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
  // Deletes the temporary files that writes of a process that ended without
  // finishing them left in this folder.
  virtual void RemoveLeftoverTemporaries(const std::string& /*folder*/) {}
  // The absolute native spelling of a path, for links to local files.
  virtual std::string NativePath(const std::string& path) = 0;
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
  bool WriteFile(const std::string& path, std::string_view bytes) override;
  std::unique_ptr<FileWriter> CreateFile(const std::string& path) override;
  std::unique_ptr<FileAppender> OpenForAppend(const std::string& path) override;
  // A hard link where the file system allows, else a copy.
  bool CopyFile(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;
  void RemoveLeftoverTemporaries(const std::string& folder) override;
  std::string NativePath(const std::string& path) override;
  void KeepWritesBelow(const std::string& folder) override;

 private:
  // The native path of a write, or "" when it would pass a symbolic link
  // below the save location.
  std::string WriteTarget(const std::string& path);

  PathCodec& codec_;
  std::mutex mutex_;
  std::string writeRoot_;  // native, without a final "/"
};

}  // namespace taotu::platform
