#include "frontend/desktop_folders.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/regular_file.h"

namespace taotu::frontend {

using platform::ReadRegularFile;

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// An absolute folder from the environment, else `fallback` under the home.
std::string XdgFolder(const char* variable, const char* fallback) {
  const std::string set = Environment(variable);
  if (!set.empty() && set.front() == '/') return set;
  const std::string home = Environment("HOME");
  return home.empty() ? "" : home + "/" + fallback;
}

// A line of user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Bilder".
std::optional<std::string> UserDirOf(const std::string& line, const std::string& home) {
  const std::string key = "XDG_PICTURES_DIR=\"";
  if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') return std::nullopt;
  std::string value = line.substr(key.size(), line.size() - key.size() - 1);
  if (value.starts_with("$HOME")) {
    value = home + value.substr(5);
  } else if (value.empty() || value.front() != '/') {
    return std::nullopt;
  }
  // A folder set to the home itself means the folder is switched off.
  if (std::filesystem::path(value).lexically_normal() == std::filesystem::path(home + "/").lexically_normal())
    return std::nullopt;
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  return value;
}

}  // namespace

std::string PicturesFolder() {
  const std::string home = Environment("HOME");
  if (home.empty()) return "";
  const std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
  // A few lines; read without blocking, as a FIFO in its place would.
  constexpr std::size_t kUserDirsBound = 64 << 10;
  const std::string dirs = ReadRegularFile(config + "/user-dirs.dirs", kUserDirsBound).bytes.value_or("");
  for (std::size_t at = 0; at < dirs.size();) {
    const std::size_t end = std::min(dirs.find('\n', at), dirs.size());
    if (auto folder = UserDirOf(dirs.substr(at, end - at), home)) return *folder;
    at = end + 1;
  }
  return home + "/Pictures";
}

std::string CacheFolder() {
  const std::string cache = XdgFolder("XDG_CACHE_HOME", ".cache");
  return cache.empty() ? "" : cache + "/taotu";
}

std::string KeptPagesFolder() {
  const std::string cache = CacheFolder();
  return cache.empty() ? cache : cache + "/pages";
}

std::string ShopWalksFolder() {
  const std::string cache = CacheFolder();
  return cache.empty() ? cache : cache + "/shops";
}

std::optional<std::string> MakePrivateFolder(const std::string& parent, const std::string& prefix) {
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  std::string pattern = parent + "/" + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) return std::nullopt;  // mode 0700
  return std::string(name.data());
}

}  // namespace taotu::frontend
