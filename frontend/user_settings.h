#pragma once
// What the user set and the program remembers from one start to the next:
// one small JSON file in the desktop's configuration folder. The window
// writes it; the window and the browser bridge's host read it. Paths in it
// are native (UTF-8), as the desktop shows them.
#include <optional>
#include <string>
#include <vector>

#include "signin/sign_in.h"

namespace taotu::frontend {

struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
  bool operator==(const WindowPlace&) const = default;
};

struct UserSettings {
  std::string saveFolder;             // the save location last picked; "" when none was
  std::optional<WindowPlace> window;  // the main window's last size and place
  // Where the sign-in cookies come from, as taotu-cli's arguments
  // ("--cookies-from-browser", "chromium:Default"); empty: none.
  std::vector<std::string> signIn;
  // The option flags of the last job started in the window, as taotu-cli
  // takes them ("--title", "--no-csv"): the bridge's jobs use them.
  std::vector<std::string> jobOptions;
  std::string lastJobFolder;  // the folder of the last job the window ran
  bool operator==(const UserSettings&) const = default;
};

// The sign-in the settings keep (taotu-cli's arguments in pairs) as a source.
signin::SignInSource SignInOf(const UserSettings& settings);

// $XDG_CONFIG_HOME/taotu/settings.json, else ~/.config/taotu/settings.json;
// "" when neither is set.
std::string UserSettingsPath();

// A file that is missing, damaged, not a regular file, too big or nested
// too deep, and any field of the wrong kind, give the defaults for what
// they miss: remembered settings never stop the program. `note`, when
// given, says why a file that is there was not taken (UTF-8); "" otherwise.
UserSettings ReadUserSettings(const std::string& path, std::string* note = nullptr);
// Replaces the file whole (its folder made when missing), keeping what
// other versions of the program wrote beside these fields. False when it
// could not be written; the old file then stays as it was.
bool WriteUserSettings(const std::string& path, const UserSettings& settings);

}  // namespace taotu::frontend
