#include "platform/user_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace taotu::platform {

namespace {

using nlohmann::json;

// Settings are a few hundred bytes; anything much bigger is not ours.
constexpr off_t kMaxSettingsBytes = 1 << 20;

// The file's bytes when it is a regular file of a sensible size.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxSettingsBytes) {
    std::string read(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    for (ssize_t n; got < read.size() && (n = ::read(fd, read.data() + got, read.size() - got)) > 0;) {
      got += static_cast<std::size_t>(n);
    }
    read.resize(got);
    bytes = std::move(read);
  }
  ::close(fd);
  return bytes;
}

json ReadObject(const std::string& path) {
  const std::optional<std::string> bytes = ReadSmallFile(path);
  if (!bytes) return json::object();
  json parsed = json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  return parsed.is_object() ? parsed : json::object();
}

std::string StringField(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> StringsField(const json& object, const char* key) {
  std::vector<std::string> strings;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return strings;
  for (const json& item : *it) {
    if (item.is_string()) strings.push_back(item.get<std::string>());
  }
  return strings;
}

std::optional<WindowPlace> PlaceField(const json& object) {
  const auto it = object.find("window");
  if (it == object.end() || !it->is_object()) return std::nullopt;
  WindowPlace place;
  for (auto [key, value] :
       {std::pair{"x", &place.x}, {"y", &place.y}, {"width", &place.width}, {"height", &place.height}}) {
    const auto field = it->find(key);
    if (field == it->end() || !field->is_number_integer()) return std::nullopt;
    *value = field->get<int>();
  }
  if (place.width <= 0 || place.height <= 0) return std::nullopt;
  const auto maximized = it->find("maximized");
  place.maximized = maximized != it->end() && maximized->is_boolean() && maximized->get<bool>();
  return place;
}

}  // namespace

std::string UserSettingsPath() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
    return std::string(config) + "/taotu/settings.json";
  }
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
    return std::string(home) + "/.config/taotu/settings.json";
  }
  return {};
}

UserSettings ReadUserSettings(const std::string& path) {
  const json object = ReadObject(path);
  UserSettings settings;
  settings.saveFolder = StringField(object, "saveFolder");
  settings.window = PlaceField(object);
  settings.signIn = StringsField(object, "signIn");
  settings.jobOptions = StringsField(object, "jobOptions");
  settings.lastJobFolder = StringField(object, "lastJobFolder");
  return settings;
}

bool WriteUserSettings(const std::string& path, const UserSettings& settings) {
  json object = ReadObject(path);
  object["saveFolder"] = settings.saveFolder;
  if (settings.window) {
    const WindowPlace& place = *settings.window;
    object["window"] = {{"x", place.x},
                        {"y", place.y},
                        {"width", place.width},
                        {"height", place.height},
                        {"maximized", place.maximized}};
  } else {
    object.erase("window");
  }
  object["signIn"] = settings.signIn;
  object["jobOptions"] = settings.jobOptions;
  object["lastJobFolder"] = settings.lastJobFolder;
  // Text that is not UTF-8 (a path the desktop could not show) is written
  // with replacement characters rather than not at all.
  const std::string text = object.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

  std::error_code error;
  const std::filesystem::path target(path);
  std::filesystem::create_directories(target.parent_path(), error);
  // A new file beside the old one, then renamed over it: a reader sees the
  // old settings or the new, never half of them.
  const std::string temp = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  std::size_t put = 0;
  for (ssize_t n; put < text.size() && (n = ::write(fd, text.data() + put, text.size() - put)) > 0;) {
    put += static_cast<std::size_t>(n);
  }
  const bool written = put == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace taotu::platform
