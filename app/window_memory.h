#pragma once
// What the window remembers from one start to the next, in the user's
// settings file: the save location picked with 浏览, the window's size and
// place, and the options of the last job started (for the browser bridge's
// jobs). The options themselves start in their usual states.
#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "frontend/user_settings.h"
#include "platform/file_system.h"
#include "signin/sign_in.h"

class QWidget;

namespace taotu::app {

class MainWindow;

// Puts `window` at `place` when that lies wholly inside a screen's available
// area; otherwise in the middle of the primary screen's, its size cut to
// fit. A window is never put where its frame or title would be off-screen.
void PlaceOnScreen(QWidget& window, const std::optional<frontend::WindowPlace>& place);

class WindowMemory final : public QObject {
 public:
  // `path`: the settings file ("" remembers nothing).
  WindowMemory(MainWindow& window, std::string path);

  // The remembered save location (native), while it is still a folder.
  std::optional<std::string> SaveFolder() const;
  // The sign-in chosen for the last job (empty: none).
  signin::SignInSource SignIn() const;
  // The folder of the last job, while it is still there.
  std::optional<std::string> LastJobFolder() const;
  // At start-up: the window at its remembered place (see PlaceOnScreen).
  void PlaceWindow();
  // At the end: its size and place, for the next start.
  void RememberPlace();

 private:
  void Save();

  MainWindow& window_;
  std::string path_;
  frontend::UserSettings settings_;
};

// The newest job folder under `saveFolder` (native) whose job did not
// finish, with the text that offers it: "继续未完成的任务：<name>（k/N）".
struct UnfinishedJob {
  QString folder, text;
};
std::optional<UnfinishedJob> NewestUnfinishedJob(const std::string& saveFolder, platform::PathCodec& paths,
                                                 platform::FileSystem& files);

}  // namespace taotu::app
