#include "app/job_end_notice.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSystemTrayIcon>
#include <QVariantMap>

#include "app/main_window.h"
#include "app/single_instance.h"

namespace taotu::app {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kProgramName = QStringLiteral("岚川淘图");
constexpr int kShownMs = 10000;

}  // namespace

JobEndNotice::JobEndNotice(MainWindow* window, QSystemTrayIcon* tray, const QDBusConnection& bus)
    : QObject(window), window_(window), tray_(tray), bus_(bus) {
  connect(window, &MainWindow::JobEnded, this, &JobEndNotice::Tell);
  bus_.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
               SLOT(OnAction(uint, QString)));
}

void JobEndNotice::Tell(const QString& endWords) {
  if (!window_->isHidden() && window_->isActiveWindow()) return;
  if (tray_ && tray_->isVisible()) {
    tray_->showMessage(kProgramName, endWords, QSystemTrayIcon::Information, kShownMs);
    return;
  }
  Notify(endWords);
  QApplication::alert(window_);
}

void JobEndNotice::Notify(const QString& endWords) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
  // The desktop entry lets the service show the program's icon and name.
  const QVariantMap hints = {{QStringLiteral("desktop-entry"), QStringLiteral("taotu")}};
  call << kProgramName << uint(0) << QStringLiteral("taotu") << QStringLiteral("下载任务已结束") << endWords
       << QStringList{QStringLiteral("default"), QStringLiteral("打开窗口")} << hints << kShownMs;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
    answered->deleteLater();
    const QDBusPendingReply<uint> reply = *answered;
    if (reply.isError()) {
      // The taskbar entry has asked for attention all the same.
      qWarning("taotu: the desktop's notification service did not show the job's end: %s",
               qPrintable(reply.error().message()));
      return;
    }
    shownId_ = reply.value();
  });
}

void JobEndNotice::OnAction(uint id, const QString& action) {
  if (id == shownId_ && id != 0 && action == QStringLiteral("default")) BringToFront(window_);
}

}  // namespace taotu::app
