// The remembered settings: what is written reads back, a file written by
// another version keeps its other fields, and a damaged or strange file
// gives the defaults without stopping anything.
#include "frontend/user_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "frontend/desktop_folders.h"
#include "support/temp_dir.h"

namespace taotu {
namespace {

using frontend::ReadUserSettings;
using frontend::UserSettings;
using frontend::WriteUserSettings;

TEST(UserSettings, WhatIsWrittenReadsBackAndOtherFieldsStay) {
  testing::TempDir dir;
  const std::string path = dir.Path() + "/config/taotu/settings.json";  // its folders made on write
  testing::WriteFileBytes(dir.Path() + "/config/taotu/settings.json", R"({"later": {"kept": [1, 2]}})");

  UserSettings settings;
  settings.saveFolder = "/home/店主/图片/淘图";
  settings.window = frontend::WindowPlace{12, 34, 900, 640, true};
  settings.signIn = {"--cookies-from-browser", "chromium:Default"};
  settings.jobOptions = {"--title", "--no-csv"};
  settings.lastJobFolder = "/home/店主/图片/淘图/2026121314497共淘图1个地址";
  ASSERT_TRUE(WriteUserSettings(path, settings));
  EXPECT_EQ(ReadUserSettings(path), settings);
  EXPECT_NE(testing::ReadFileBytes(path).find("\"kept\""), std::string::npos);

  settings.window.reset();
  ASSERT_TRUE(WriteUserSettings(path, settings));
  EXPECT_EQ(ReadUserSettings(path), settings);
  // Only the file itself is left: no temporary beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() + "/config/taotu"), {}), 1);
}

TEST(UserSettings, DamagedOrStrangeFilesGiveTheDefaults) {
  testing::TempDir dir;
  const std::string path = dir.Path() + "/settings.json";
  // 200 KB nested 100,000 deep: read whole, and copied when it was an
  // object, it ended the window at every start.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  const struct {
    const char* what;
    std::string bytes;
    std::string note;  // what the note says, "" none
  } cases[] = {
      {"empty", "", "不是 JSON"},
      {"not JSON", "{\"saveFolder\": ", "不是 JSON"},
      {"not an object", "[1, 2]", "不是 JSON 对象"},
      {"nested 100,000 deep", deep, "嵌套超过 64 层"},
      {"a deep field", R"({"saveFolder": "/x", "later": )" + deep + "}", "嵌套超过 64 层"},
      {"above 1 MiB", "{\"saveFolder\": \"" + std::string(1 << 20, 'x') + "\"}", "太大"},
      {"fields of the wrong kind", R"({"saveFolder": 5, "window": {"x": "a"}, "signIn": "x"})", ""},
      {"a window of no size", R"({"window": {"x": 0, "y": 0, "width": 0, "height": 10}})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteFileBytes(path, c.bytes);
    std::string note = "stale";
    EXPECT_EQ(ReadUserSettings(path, &note), UserSettings{});
    if (c.note.empty()) {
      EXPECT_EQ(note, "");
    } else {
      EXPECT_EQ(note, "设置文件" + c.note + "，已用默认设置：" + path);
    }
  }
  // The next save replaces a file that could not be read.
  testing::WriteFileBytes(path, deep);
  UserSettings settings;
  settings.saveFolder = "/home/店主/图片";
  ASSERT_TRUE(WriteUserSettings(path, settings));
  std::string note;
  EXPECT_EQ(ReadUserSettings(path, &note), settings);
  EXPECT_EQ(note, "");

  // Nothing there is the first start: no note.
  EXPECT_EQ(ReadUserSettings(dir.Path() + "/missing.json", &note), UserSettings{});
  EXPECT_EQ(note, "");
  // A FIFO would block a plain read for ever, /dev/zero never end.
  const std::string fifo = dir.Path() + "/fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadUserSettings(fifo, &note), UserSettings{});
  EXPECT_NE(note.find("不是普通文件"), std::string::npos) << note;
  const std::string zero = dir.Path() + "/zero.json";
  std::filesystem::create_symlink("/dev/zero", zero);
  EXPECT_EQ(ReadUserSettings(zero, &note), UserSettings{});
  EXPECT_NE(note.find("不是普通文件"), std::string::npos) << note;
}

TEST(UserSettings, LivesInTheDesktopsConfigurationFolder) {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string savedHome = home ? home : "", savedConfig = config ? config : "";
  ::setenv("HOME", "/home/u", 1);
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(frontend::UserSettingsPath(), "/cfg/taotu/settings.json");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the desktop does
  EXPECT_EQ(frontend::UserSettingsPath(), "/home/u/.config/taotu/settings.json");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(frontend::UserSettingsPath(), "/home/u/.config/taotu/settings.json");
  home ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
  config ? ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
}

// The pictures folder the bridge's jobs go to by default: the desktop's
// user-dirs.dirs names it; a FIFO in that file's place is passed over, not
// waited on.
TEST(UserSettings, PicturesFolderFromTheDesktopsUserDirs) {
  testing::TempDir dir;
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string savedHome = home ? home : "", savedConfig = config ? config : "";
  ::setenv("HOME", dir.Path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir.Path() + "/config").c_str(), 1);
  const std::string dirs = dir.Path() + "/config/user-dirs.dirs";
  testing::WriteFileBytes(dirs, "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(frontend::PicturesFolder(), dir.Path() + "/Bilder");
  std::filesystem::remove(dirs);
  ASSERT_EQ(::mkfifo(dirs.c_str(), 0600), 0);
  EXPECT_EQ(frontend::PicturesFolder(), dir.Path() + "/Pictures");
  home ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
  config ? ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace taotu
