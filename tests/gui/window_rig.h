#pragma once
// The main window as main() wires it, with the save location in a folder of
// its own, for the window tests.
#include <QAbstractButton>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>

#include "app/main_window.h"
#include "item/default_workers.h"
#include "job/dispatcher.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/http.h"

namespace taotu::testing {

// A day's clock that moves on one second at each reading: two jobs of a test
// never share a job folder's second, and no test waits for the wall clock.
class TickingClock final : public platform::Clock {
 public:
  platform::LocalDateTime Now() const override {
    const int n = readings_++;
    return {2024, 5, 20, 10 + n / 3600, n / 60 % 60, n % 60};
  }

 private:
  mutable std::atomic<int> readings_{0};
};

struct Rig {
  platform::PathCodec paths;
  platform::NativeFileSystem files{paths};
  std::unique_ptr<platform::HttpClient> http = platform::MakeHttpClient(platform::LimitsFromEnvironment());
  TickingClock clock;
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
