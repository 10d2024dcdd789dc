#pragma once
// Tells the user that a job has ended while the window is hidden or behind
// others. Where the desktop has a tray, its icon shows a message; where it
// has none, the desktop's notification service shows the job's end words
// and the taskbar entry asks for attention. A click on the notification
// brings the window back.
#include <QDBusConnection>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace taotu::app {

class MainWindow;

class JobEndNotice final : public QObject {
  Q_OBJECT

 public:
  // Follows the window's job ends. `tray` may be null; a tray icon that is
  // not shown (no tray on this desktop) counts as none.
  JobEndNotice(MainWindow* window, QSystemTrayIcon* tray,
               const QDBusConnection& bus = QDBusConnection::sessionBus());

  // The job ended with `endWords` (its last status line).
  void Tell(const QString& endWords);

 private slots:
  // org.freedesktop.Notifications ActionInvoked.
  void OnAction(uint id, const QString& action);

 private:
  void Notify(const QString& endWords);

  MainWindow* window_;
  QSystemTrayIcon* tray_;
  QDBusConnection bus_;
  uint shownId_ = 0;  // the service's id of the last notification, 0 before its answer
};

}  // namespace taotu::app
