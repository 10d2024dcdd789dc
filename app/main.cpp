#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>

#include "app/application_setup.h"
#include "app/job_end_notice.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/startup_rules.h"
#include "app/tray_and_menu.h"
#include "app/version_gate.h"
#include "app/window_memory.h"
#include "frontend/desktop_folders.h"
#include "item/default_workers.h"
#include "job/dispatcher.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/http.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Ties the window to the installed menu entry, so docks show its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("taotu"));
  taotu::app::UseProgramFont(application);
  taotu::app::LoadQtTranslations(application);

  taotu::platform::PathCodec paths;
  taotu::platform::NativeFileSystem files(paths);
  const auto http = taotu::platform::MakeHttpClient(taotu::platform::LimitsFromEnvironment());
  const taotu::platform::SystemClock clock;

  taotu::app::MainWindow window(paths, files);

  taotu::app::SingleInstance instance(taotu::app::SingleInstance::NameFor(window.windowTitle()));
  if (!instance.Claim()) {
    QMessageBox refusal(QMessageBox::NoIcon, QStringLiteral("岚川提醒您："),
                        QStringLiteral("请不要重复打开《岚川淘宝图片搬家工具》！"), QMessageBox::Ok);
    refusal.exec();
    return 0;
  }
  QObject::connect(&instance, &taotu::app::SingleInstance::ShowRequested, &window,
                   [&window] { taotu::app::BringToFront(&window); });

  if (taotu::app::VersionGateStops(nullptr)) return 0;

  // The save location picked last time; else, with no drive root to fall
  // back on here, the home folder stands in for "c:\".
  auto* memory = new taotu::app::WindowMemory(window, taotu::frontend::UserSettingsPath());
  const std::string current = QFile::encodeName(QDir::currentPath()).toStdString();
  const std::string saveFolder = memory->SaveFolder().value_or(
      taotu::app::StartSaveFolder(current, QFile::encodeName(QDir::homePath()).toStdString()));
  window.SetSaveFolder(saveFolder);
  window.SelectSignIn(memory->SignIn());
  if (const auto lastJob = memory->LastJobFolder()) {
    window.SetLastJobFolder(QFile::decodeName(QByteArray::fromStdString(*lastJob)));
  }
  if (const auto unfinished = taotu::app::NewestUnfinishedJob(saveFolder, paths, files)) {
    window.OfferUnfinishedJob(unfinished->folder, unfinished->text);
  }

  auto* menu = new taotu::app::ContextMenu(&window);
  auto* tray = new taotu::app::TrayIcon(&window, menu->Menu());
  // A job that ends while the window is hidden or behind others says so.
  new taotu::app::JobEndNotice(&window, tray->Icon());
  // A window hidden in the tray closes without ending the event loop.
  QObject::connect(menu->CloseAction(), &QAction::triggered, &application, &QApplication::quit,
                   Qt::QueuedConnection);

  taotu::job::JobControl control(window.JobFrontEnd(), {*http, files, clock}, taotu::item::DefaultWorkers());
  control.KeepPagesIn(taotu::frontend::KeptPagesFolder());
  window.SetJobControl(&control);
  memory->PlaceWindow();
  window.SetHttpClient(http.get());
  window.show();

  const int code = application.exec();
  // A window closed during a job stops it: nothing runs on hidden.
  window.StopJobAndWait();
  memory->RememberPlace();
  return code;
}
