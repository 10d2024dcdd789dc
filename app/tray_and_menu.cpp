#include "app/tray_and_menu.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTime>
#include <QUrl>
#include <QWidget>
#include <initializer_list>

#include "app/help_page.h"
#include "app/main_window.h"
#include "app/maker_addresses.h"
#include "app/startup_rules.h"

namespace taotu::app {
namespace {

void OpenAddress(const char* address) { QDesktopServices::openUrl(QUrl(QString::fromUtf8(address))); }

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  const QDir sizes(QStringLiteral(":/icons"));
  for (const QString& name : sizes.entryList(QDir::Files)) icon.addFile(sizes.filePath(name));
  return icon;
}

ContextMenu::ContextMenu(QWidget* window) : QObject(window), window_(window), menu_(new QMenu(window)) {
  menu_->setObjectName(QStringLiteral("右键菜单"));
  menu_->addAction(QStringLiteral("打开作者淘宝店"), [] { OpenAddress(maker::kShop); });
  menu_->addAction(QStringLiteral("收藏作者淘宝店"), [] { OpenAddress(maker::kShopBookmark); });
  menu_->addAction(QStringLiteral("收藏客服淘宝店"), [] { OpenAddress(maker::kSupportShopBookmark); });
  menu_->addSeparator();
  menu_->addAction(QStringLiteral("打开官方网站"), [] { OpenAddress(maker::kWebsite); });
  menu_->addAction(QStringLiteral("下载新版本"), [] { OpenAddress(maker::kDownloadPage); });
  menu_->addSeparator();
  menu_->addAction(QStringLiteral("继续未完成的任务……"), window,
                   [window] { QMetaObject::invokeMethod(window, "ChooseJobToResume"); });
  // Offered once a job has ended and its folder holds its report page.
  auto* mainWindow = qobject_cast<MainWindow*>(window);
  report_ = menu_->addAction(QStringLiteral("查看任务报告"), window, [mainWindow] {
    if (mainWindow) mainWindow->OpenJobReport();
  });
  report_->setEnabled(false);
  connect(menu_, &QMenu::aboutToShow, this,
          [this, mainWindow] { report_->setEnabled(mainWindow && !mainWindow->JobReportPath().isEmpty()); });
  menu_->addAction(QStringLiteral("使用帮助"), [] { OpenHelpPage(); });
  close_ = menu_->addAction(QStringLiteral("关闭程序"), window, &QWidget::close);

  // The main window lays these out; a window without them has only its background.
  pictureArea_ = window->findChild<QLabel*>(QStringLiteral("画板1"));
  menuLabel_ = window->findChild<QLabel*>(QStringLiteral("透明标签9"));
  if (menuLabel_) menuLabel_->setCursor(Qt::PointingHandCursor);
  tips_ = window->findChild<QLabel*>(QStringLiteral("透明标签8"));
  counter_ = window->findChild<QLabel*>(QStringLiteral("透明标签4"));
  for (QObject* watched :
       std::initializer_list<QObject*>{window, pictureArea_, menuLabel_, tips_, counter_}) {
    if (watched) watched->installEventFilter(this);
  }
}

ContextMenu::~ContextMenu() = default;

bool ContextMenu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return QObject::eventFilter(watched, event);
  const auto* press = static_cast<QMouseEvent*>(event);
  if (press->button() == Qt::LeftButton) {
    if (watched == tips_) {
      OpenHelpPage();
      return true;
    }
    if (watched == counter_) {
      OpenAddress(maker::kShopBookmark);
      return true;
    }
    if (watched == pictureArea_) {
      OpenAddress(NightSupportHour(QTime::currentTime().hour()) ? maker::kNightSupportChat
                                                                : maker::kDaySupportChat);
      return true;
    }
  }
  const Qt::MouseButton wanted = watched == menuLabel_ ? Qt::LeftButton : Qt::RightButton;
  if (press->button() != wanted) return QObject::eventFilter(watched, event);
  menu_->popup(press->globalPosition().toPoint());
  return true;
}

void ToggleShown(QWidget* window) { window->setVisible(!window->isVisible()); }

TrayIcon::TrayIcon(QWidget* window, QMenu* menu) : QObject(window), icon_(new QSystemTrayIcon(this)) {
  icon_->setIcon(ProgramIcon());
  icon_->setToolTip(QStringLiteral("岚川淘宝图片搬家工具"));
  // The tray pops this menu itself on a right click or the menu key.
  icon_->setContextMenu(menu);
  connect(icon_, &QSystemTrayIcon::activated, window, [window](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick) ToggleShown(window);
  });
  window->setWindowIcon(icon_->icon());
  if (QSystemTrayIcon::isSystemTrayAvailable()) icon_->show();
}

}  // namespace taotu::app
