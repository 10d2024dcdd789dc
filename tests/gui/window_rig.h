#pragma once
// The main window as main() wires it, with the save location in a folder of
// its own, for the window tests.
#include <QAbstractButton>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/main_window.h"
#include "item/default_workers.h"
#include "job/dispatcher.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/http.h"

namespace taotu::testing {

struct Rig {
  platform::PathCodec paths;
  platform::NativeFileSystem files{paths};
  std::unique_ptr<platform::HttpClient> http = platform::MakeHttpClient(platform::LimitsFromEnvironment());
  platform::SystemClock clock;
  QTemporaryDir saveFolder;
  app::MainWindow window{paths, files};
  job::JobControl control{window.JobFrontEnd(), {*http, files, clock}, item::DefaultWorkers()};

  Rig() {
    window.SetSaveFolder(QFile::encodeName(saveFolder.path()).toStdString());
    window.SetJobControl(&control);
    window.SetHttpClient(http.get());
  }
  ~Rig() { window.StopJobAndWait(); }

  template <class T = QWidget>
  T* Find(const char* name) {
    T* found = window.findChild<T*>(QString::fromUtf8(name));
    if (!found) qFatal("no control %s", name);
    return found;
  }
  QAbstractButton* Button(const QString& name) { return Find<QAbstractButton>(name.toUtf8().constData()); }
  QPlainTextEdit* List() { return Find<QPlainTextEdit>("编辑框4"); }

  bool ShowAndActivate() {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
  }
};

}  // namespace taotu::testing
