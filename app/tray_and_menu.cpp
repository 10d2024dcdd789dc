#include "app/tray_and_menu.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTime>
#include <QUrl>
#include <QWidget>
#include <initializer_list>
#include <utility>

#include "app/help_page.h"
#include "app/main_window.h"
#include "app/maker_addresses.h"
#include "app/startup_rules.h"
#include "app/window_controls.h"

namespace taotu::app {
namespace {

void OpenAddress(const char* address) { QDesktopServices::openUrl(QUrl(QString::fromUtf8(address))); }

// The entries of one group that lead to a configured address; a separator
// follows when the group has any.
void AddMakerEntries(QMenu* menu, std::initializer_list<std::pair<const char*, const char*>> entries) {
  bool any = false;
  for (const auto& [text, address] : entries) {
    if (!maker::IsConfigured(address)) continue;
    menu->addAction(QString::fromUtf8(text), [address] { OpenAddress(address); });
    any = true;
  }
  if (any) menu->addSeparator();
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  const QDir sizes(QStringLiteral(":/icons"));
  for (const QString& name : sizes.entryList(QDir::Files)) icon.addFile(sizes.filePath(name));
  return icon;
}

ContextMenu::ContextMenu(QWidget* window, const maker::Addresses& addresses)
    : QObject(window), window_(window), menu_(new QMenu(window)), addresses_(addresses) {
  menu_->setObjectName(QStringLiteral("右键菜单"));
  AddMakerEntries(menu_, {{"打开作者淘宝店", addresses.shop},
                          {"收藏作者淘宝店", addresses.shopBookmark},
                          {"收藏客服淘宝店", addresses.supportShopBookmark}});
  AddMakerEntries(menu_, {{"打开官方网站", addresses.website}, {"下载新版本", addresses.downloadPage}});
  menu_->addAction(QStringLiteral("继续未完成的任务……"), window,
                   [window] { QMetaObject::invokeMethod(window, "ChooseJobToResume"); });
  // Offered once a job has ended and its folder holds its report page.
  mainWindow_ = qobject_cast<MainWindow*>(window);
  report_ = menu_->addAction(QStringLiteral("查看任务报告"), window, [this] {
    if (mainWindow_) mainWindow_->OpenJobReport();
  });
  report_->setEnabled(false);
  connect(menu_, &QMenu::aboutToShow, this,
          [this] { report_->setEnabled(mainWindow_ && !mainWindow_->JobReportPath().isEmpty()); });
  menu_->addAction(QStringLiteral("使用帮助"), [] { OpenHelpPage(); });
  close_ = menu_->addAction(QStringLiteral("关闭程序"), window, &QWidget::close);

  // The main window lays these out; a window without them has only its background.
  pictureArea_ = window->findChild<QLabel*>(QStringLiteral("画板1"));
  menuLabel_ = window->findChild<QLabel*>(QStringLiteral("透明标签9"));
  tips_ = window->findChild<QLabel*>(QStringLiteral("透明标签8"));
  counter_ = window->findChild<QLabel*>(QStringLiteral("透明标签4"));
  for (QLabel* label : {pictureArea_, menuLabel_, tips_, counter_}) {
    if (label) label->setCursor(Qt::PointingHandCursor);
  }
  if (menuLabel_) {
    // Tab reaches the menu's own control; Enter or Space opens the menu under it.
    MakeFocusStop(menuLabel_);
    connect(menuLabel_, &QLabel::linkActivated, this, [this] { PopUnder(menuLabel_); });
  }
  for (QObject* watched :
       std::initializer_list<QObject*>{window, pictureArea_, menuLabel_, tips_, counter_}) {
    if (watched) watched->installEventFilter(this);
  }
}

ContextMenu::~ContextMenu() = default;

void ContextMenu::PopUnder(QWidget* control) {
  menu_->popup(control->mapToGlobal(QPoint(0, control->height())));
}

bool ContextMenu::MenuKey(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  QWidget* focused = QApplication::focusWidget();
  if (!focused || !window_->isAncestorOf(focused)) focused = window_;
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool menuKey =
        key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
    if (!menuKey) return false;
    // The focused control has the first word, as with a desktop's own menu
    // key: an edit box shows its edit menu, the others pass it on to here.
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(0, focused->height()),
                               focused->mapToGlobal(QPoint(0, focused->height())));
    QCoreApplication::sendEvent(focused, &keyboard);
    return true;
  }
  if (event->type() != QEvent::ContextMenu ||
      static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard)
    return false;
  PopUnder(focused);
  return true;
}

bool ContextMenu::eventFilter(QObject* watched, QEvent* event) {
  if (MenuKey(watched, event)) return true;
  if (event->type() != QEvent::MouseButtonPress) return QObject::eventFilter(watched, event);
  const auto* press = static_cast<QMouseEvent*>(event);
  if (press->button() == Qt::LeftButton) {
    if (watched == tips_) {
      OpenHelpPage();
      return true;
    }
    // Without the maker's addresses the labels open this program's own
    // pages: the counter the last job's report, the picture the help page.
    if (watched == counter_) {
      if (maker::IsConfigured(addresses_.shopBookmark)) {
        OpenAddress(addresses_.shopBookmark);
      } else if (!mainWindow_ || !mainWindow_->OpenJobReport()) {
        OpenHelpPage();
      }
      return true;
    }
    if (watched == pictureArea_) {
      const char* chat = NightSupportHour(QTime::currentTime().hour()) ? addresses_.nightSupportChat
                                                                       : addresses_.daySupportChat;
      if (maker::IsConfigured(chat)) {
        OpenAddress(chat);
      } else {
        OpenHelpPage();
      }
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
