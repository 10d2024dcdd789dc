// Paths: the program's GBK paths as native ones, and what is there under them.
#include "platform/file_system.h"

#include <sys/stat.h>

#include <filesystem>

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

}  // namespace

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

bool NativeFileSystem::IsFile(const std::string& path) {
  struct stat info {};
  return ::stat(codec_.ToNative(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool NativeFileSystem::Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(codec_.ToNative(path).c_str(), &info) == 0;
}

std::string NativeFileSystem::NativePath(const std::string& path) {
  std::string native = codec_.ToNative(path);
  if (native.empty() || native[0] != '/') {
    native = WithNativeSeparators(std::filesystem::current_path().string() + "/" + native);
  }
  return native;
}

}  // namespace taotu::platform
