#include "platform/user_settings.h"

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/file_system.h"

namespace taotu::platform {

namespace {

using nlohmann::json;

// Settings are a few hundred bytes; anything much bigger is not ours.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;

// The file system reads only a regular file, without blocking, within the bound.
json ReadObject(NativeFileSystem& files, const std::string& path) {
  const FileRead read = files.ReadBounded(path, kMaxSettingsBytes);
  if (!read.bytes) return json::object();
  json parsed = json::parse(*read.bytes, nullptr, /*allow_exceptions=*/false);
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
  PathCodec paths;
  NativeFileSystem files(paths);
  const json object = ReadObject(files, paths.FromNative(path));
  UserSettings settings;
  settings.saveFolder = StringField(object, "saveFolder");
  settings.window = PlaceField(object);
  settings.signIn = StringsField(object, "signIn");
  settings.jobOptions = StringsField(object, "jobOptions");
  settings.lastJobFolder = StringField(object, "lastJobFolder");
  return settings;
}

bool WriteUserSettings(const std::string& path, const UserSettings& settings) {
  PathCodec paths;
  NativeFileSystem files(paths);
  const std::string gbkPath = paths.FromNative(path);
  json object = ReadObject(files, gbkPath);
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
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  // Written whole beside the old file and renamed over it: a reader sees the
  // old settings or the new, never half of them.
  return files.WriteFile(gbkPath, text);
}

}  // namespace taotu::platform
