#pragma once
// The pop-up menu "右键菜单", where it pops up on the window, and the tray
// icon.
#include <QIcon>
#include <QObject>

#include "app/maker_addresses.h"

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace taotu::app {

class MainWindow;

class ContextMenu final : public QObject {
  Q_OBJECT

 public:
  // Pops the menu on the window's background, on its 画板1 and 透明标签9,
  // and for the Menu key on a control that has no menu of its own; 画板1,
  // 透明标签8 and 透明标签4 open pages on a left click.
  // Entries that would open an address not configured are left out.
  explicit ContextMenu(QWidget* window, const maker::Addresses& addresses = {});
  ~ContextMenu() override;

  QMenu* Menu() const { return menu_; }
  // "关闭程序": closes the window; main() ends the program on it.
  QAction* CloseAction() const { return close_; }
  // "查看任务报告": the last job's report page, on when there is one as the menu pops.
  QAction* ReportAction() const { return report_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Pops the menu below a control, as for the keyboard.
  void PopUnder(QWidget* control);
  // The Menu key (or Shift+F10) on the window's focused control; true when taken.
  bool MenuKey(QObject* watched, QEvent* event);

  QWidget* window_;
  QMenu* menu_;
  QAction* close_ = nullptr;
  QAction* report_ = nullptr;
  MainWindow* mainWindow_ = nullptr;  // the window, when it is the main window
  maker::Addresses addresses_;
  QLabel* pictureArea_ = nullptr;  // 画板1
  QLabel* menuLabel_ = nullptr;    // 透明标签9
  QLabel* tips_ = nullptr;         // 透明标签8
  QLabel* counter_ = nullptr;      // 透明标签4
};

// The same picture as the desktop entry's icon, in the sizes the package
// installs, so the window, the tray and the menu entry look alike.
QIcon ProgramIcon();

// Shows a hidden window, hides a shown one.
void ToggleShown(QWidget* window);

class TrayIcon final : public QObject {
  Q_OBJECT

 public:
  TrayIcon(QWidget* window, QMenu* menu);
  QSystemTrayIcon* Icon() const { return icon_; }

 private:
  QSystemTrayIcon* icon_;
};

}  // namespace taotu::app
