#include "frontend/user_settings.h"

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/bounded_json.h"
#include "platform/file_system.h"
#include "platform/regular_file.h"

namespace taotu::frontend {

using platform::BoundedJson;
using platform::FileRead;
using platform::JsonBounds;
using platform::JsonRefusalWords;
using platform::NativeFileSystem;
using platform::ParseBoundedJson;
using platform::PathCodec;
using platform::ReadProblem;
using platform::ReadProblemWords;

namespace {

using nlohmann::json;

// Settings are a few hundred bytes and nest three levels; anything much
// bigger or deeper is not ours.
constexpr JsonBounds kSettingsBounds{1 << 20};

// The file's object; an empty one, with why in `note`, when the file is
// there but is no settings file. Read without blocking, within the bound,
// and never recursed into when it nests too deep.
json ReadObject(NativeFileSystem& files, const std::string& path, std::string& note) {
  const FileRead read = files.ReadBounded(path, kSettingsBounds.bytes);
  if (!read.bytes) {
    if (read.problem != ReadProblem::Missing) note = ReadProblemWords(read.problem);
    return json::object();
  }
  BoundedJson parsed = ParseBoundedJson(*read.bytes, kSettingsBounds);
  if (!parsed.value) {
    note = JsonRefusalWords(parsed.refusal, kSettingsBounds);
  } else if (!parsed.value->is_object()) {
    note = "不是 JSON 对象";
  } else {
    return std::move(*parsed.value);
  }
  return json::object();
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

UserSettings ReadUserSettings(const std::string& path, std::string* note) {
  PathCodec paths;
  NativeFileSystem files(paths);
  std::string why;
  const json object = ReadObject(files, paths.FromNative(path), why);
  if (note) note->clear();
  if (note && !why.empty()) *note = "设置文件" + why + "，已用默认设置：" + path;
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
  std::string unread;  // a file that was no settings file is replaced
  json object = ReadObject(files, gbkPath, unread);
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

signin::SignInSource SignInOf(const UserSettings& settings) {
  signin::SignInSource source;
  for (std::size_t i = 0; i + 1 < settings.signIn.size(); i += 2) {
    const std::string& flag = settings.signIn[i];
    const std::string& value = settings.signIn[i + 1];
    if (flag == "--cookies") source.cookieFile = value;
    if (flag == "--cookies-from-browser") source.browser = value;
    if (flag == "--user-agent") source.userAgent = value;
  }
  return source;
}

}  // namespace taotu::frontend
