// The main window driven as a user drives it: controls found by name, clicks,
// focus changes, drops and a job against the local test site.
#include "app/main_window.h"

#include <sys/mount.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

#include "app/application_setup.h"
#include "app/qt_text.h"
#include "app/sign_in_choice.h"
#include "app/tray_and_menu.h"
#include "item/default_workers.h"
#include "job/address_list.h"
#include "job/dispatcher.h"
#include "layout_checks.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/http.h"
#include "support/chromium_store.h"
#include "support/fake_window.h"
#include "support/link_page.h"
#include "support/temp_dir.h"
#include "support/test_site.h"
#include "text/gbk_literal.h"
#include "url_catcher.h"
#include "window_rig.h"

using namespace taotu;

namespace {

// The address list's resting hint, converted once to a QString so data rows can use it both as a
// starting text and as an expected result.
const QString kHint = app::ToQt(job::ListHint());

using testing::Rig;
using text::operator""_gbk;

// Checks QLabel first, then buttons, then the two edit kinds. Any other control, such as the
// progress bar, gives a null QString, and initialControls skips the text check only when the
// expected text is null.
QString TextOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return edit->toPlainText();
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text();
  return {};
}

// All nine option controls, in the order CheckedOptions reports them. Because QCOMPARE on
// QStringList compares element by element, every expected list must keep this order.
const QStringList kOptionNames = {"选择框1", "选择框5", "选择框6", "选择框2", "选择框7",
                                  "选择框3", "单选框1", "单选框2", "选择框4"};
// The options checked when the window opens: every option except 选择框7 and 单选框1, as the
// initialControls rows also state.
const QStringList kDefaultOptions = {"选择框1", "选择框5", "选择框6", "选择框2",
                                     "选择框3", "单选框2", "选择框4"};

// Walks kOptionNames rather than the window, so the result is in that fixed order no matter which
// clicks changed the states.
QStringList CheckedOptions(Rig& rig) {
  QStringList checked;
  for (const QString& name : kOptionNames) {
    if (rig.Button(name)->isChecked()) checked << name;
  }
  return checked;
}

// Drops every occurrence of each removed name and keeps the others in their order. A name that is
// not present is ignored.
QStringList Without(QStringList names, const QStringList& removed) {
  for (const QString& name : removed) names.removeAll(name);
  return names;
}

// Rebuilds the list in kOptionNames order so that added names land in their place, not at the end.
// For example, With({"选择框1","选择框6","单选框2"}, {"选择框3","选择框5"}) gives
// {"选择框1","选择框5","选择框6","选择框3","单选框2"}. Names outside kOptionNames are dropped.
QStringList With(QStringList names, const QStringList& added) {
  QStringList ordered;
  for (const QString& name : kOptionNames) {
    if (names.contains(name) || added.contains(name)) ordered << name;
  }
  return ordered;
}

// As the user would: on the indicator, which every style counts as the button.
void UserClick(QAbstractButton* button) {
  // Clicks six pixels in from the left edge, at half the height, so the press lands on the
  // indicator and not on the label text.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

using taotu::testing::UrlCatcher;

// The one folder a job made under the save location.
QString OnlyJobFolder(Rig& rig) {
  // Only subfolders count. Both "no job folder" and "more than one" give an empty QString, so one
  // isEmpty check catches either case.
  const QStringList jobs = QDir(rig.saveFolder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  return jobs.size() == 1 ? rig.saveFolder.filePath(jobs[0]) : QString();
}

// Points the window's downloads at a local test site.
void UseSite(const testing::TestSite& site) {
  // Sends every download through the test site's proxy. Both spellings of the no-proxy variable
  // are cleared so that a host listed in either one cannot bypass the site.
  qputenv("http_proxy", site.ProxyUrl().c_str());
  qunsetenv("no_proxy");
  qunsetenv("NO_PROXY");
}

// Starts a job of `list` and waits until it has ended.
bool RunJob(Rig& rig, const std::string& list) {
  // A start button that is still enabled right after the click means the start was refused, so
  // this returns false at once. Otherwise it waits up to 30 s for the button to come back, which
  // is taken as the job's end.
  rig.window.SetAddressList(list);
  UserClick(rig.Button("按钮2"));
  if (rig.Button("按钮2")->isEnabled()) return false;
  return QTest::qWaitFor([&] { return rig.Button("按钮2")->isEnabled(); }, 30000);
}

QMessageBox* ShownMessage(QWidget& window) {
  // Returns the first visible message box among the window's children. Boxes that are closed but
  // not yet deleted are still children, which is why hidden ones are skipped.
  for (QMessageBox* box : window.findChildren<QMessageBox*>()) {
    if (box->isVisible()) return box;
  }
  return nullptr;
}

}  // namespace

// Each private slot is one QtTest case, and a slot with a _data twin runs once per data row.
// initTestCase runs once before all cases, init before each case, and cleanupTestCase after all of
// them.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();
  void windowFrame();
  void layoutHolds_data();
  void layoutHolds();
  void extraRoomGoesToListAndLogs();
  void initialControls_data();
  void initialControls();
  void interlocks_data();
  void interlocks();
  void programChangesRunNoRule();
  void addressListFocusAndDoubleClick_data();
  void addressListFocusAndDoubleClick();
  void fileDrops_data();
  void fileDrops();
  void programChangesUndo_data();
  void programChangesUndo();
  void refusedStarts_data();
  void refusedStarts();
  void logs();
  void browseCancelKeepsFolder();
  void saveLocationLegibleNotTyped();
  void jobRunsToItsEnd();
  void pageOfManyLinksInStep();
  void jobWritesDoNotWaitForTheWindow();
  void jobSignedInByTheChoice();
  void storeWithoutTheSitesCookiesIsNamed();
  void openFolderGoesToLastJob();
  void failuresClearedAndListed();
  void jobReportOffered();
  void stopButtonStopsAndGoesOn();
  void closingMidJobStopsIt();
  void fullDiskStopsInRed();
  void wallsLeadToSignIn();

 private:
  // Receives every file URL the window asks the desktop to open, in place of a real program. Tests
  // compare its opened list, which init empties before each case.
  UrlCatcher urls_;
};

// Checks the window as constructed, without showing it: the full title, the opening geometry, an
// idle 时钟3 timer and an empty bar whose maximum is 100.
void MainWindowTest::windowFrame() {
  Rig rig;
  QCOMPARE(rig.window.windowTitle(), QString("《岚川淘宝图片搬家工具》 淘宝、天猫、1688阿里图片批量下载器 "
                                             "（包含CSS图片分析并下载）店铺宝贝复制 V8.2"));
  QCOMPARE(rig.window.geometry(), QRect(50, 50, 1068, 648));
  QVERIFY(!rig.Find<QTimer>("时钟3")->isActive());
  QCOMPARE(rig.Find<QProgressBar>("进度条1")->value(), 0);
  QCOMPARE(rig.Find<QProgressBar>("进度条1")->maximum(), 100);
}

void MainWindowTest::initTestCase() {
  app::UseProgramFont(*qApp);
  // Routes file URLs to urls_'s Open slot for the whole run, so reports and folders are recorded
  // instead of being launched. cleanupTestCase removes the handler.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls_, "Open");
}

void MainWindowTest::init() { urls_.opened.clear(); }

void MainWindowTest::cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

// Three sizes: the opening size, the smallest size the window allows (an empty QSize) and a large
// one.
void MainWindowTest::layoutHolds_data() {
  QTest::addColumn<QSize>("size");  // empty: as small as the window goes
  QTest::newRow("as it opens") << QSize(1068, 648);
  QTest::newRow("least") << QSize();
  QTest::newRow("large") << QSize(1600, 1000);
}

void MainWindowTest::layoutHolds() {
  QFETCH(QSize, size);
  Rig rig;
  rig.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  // The minimum must be non-empty and must fit within the opening size. Otherwise the "least" row
  // would check nothing, or the window would open below its own minimum.
  const QSize least = rig.window.minimumSize();
  QVERIFY2(least.width() <= 1068 && least.height() <= 648 && !least.isEmpty(),
           qPrintable(QStringLiteral("least size %1 x %2").arg(least.width()).arg(least.height())));

  // Qt clamps a 1×1 resize to the minimum size, which is why the empty row expects least back.
  // Activating the layout places the controls now instead of on a later event, so LayoutFaults
  // measures the new geometry.
  rig.window.resize(size.isEmpty() ? QSize(1, 1) : size);
  QCOMPARE(rig.window.size(), size.isEmpty() ? least : size);
  rig.window.layout()->activate();
  const QStringList faults = testing::LayoutFaults(&rig.window, testing::kMainWindowControls);
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

// Records each control's size as opened, then enlarges the window. The three text boxes must grow
// in both directions, the save location field and the bar only in width, and the buttons, options
// and 画板1 must keep their width.
void MainWindowTest::extraRoomGoesToListAndLogs() {
  Rig rig;
  rig.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  QMap<QString, QSize> opened;
  for (const QString& name : testing::kMainWindowControls)
    opened[name] = rig.Find(name.toUtf8().constData())->size();

  rig.window.resize(1400, 900);
  rig.window.layout()->activate();

  // Growth is checked against the opening size, so a box that gained only width or only height
  // fails.
  for (const char* grows : {"编辑框4", "编辑框1", "编辑框3"}) {
    const QSize now = rig.Find(grows)->size();
    QVERIFY2(now.width() > opened[grows].width() && now.height() > opened[grows].height(), grows);
  }
  QVERIFY(rig.Find("编辑框2")->width() > opened["编辑框2"].width());
  QVERIFY(rig.Find("进度条1")->width() > opened["进度条1"].width());
  for (const char* keeps : {"按钮1", "按钮2", "按钮3", "按钮5", "停止按钮", "选择框1", "单选框2", "画板1"}) {
    QCOMPARE(rig.Find(keeps)->width(), opened[keeps].width());
  }
  for (const char* keeps : {"按钮2", "按钮3", "选择框1", "编辑框2", "进度条1"}) {
    QCOMPARE(rig.Find(keeps)->height(), opened[keeps].height());
  }
}

void MainWindowTest::initialControls_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("text");  // null: not fixed
  QTest::addColumn<int>("checked");   // -1: no check state
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<bool>("shown");

  const QString tips =
      "您知道吗？\n\n"
      "　　1、可以复制淘宝、天猫、阿里的商品描述地址，或图片地址，或淘宝加密的图片地址。\n\n"
      "　　2、导出的CSV数据包，需要用淘宝助理导入然后上传到自已的店铺中，部分属性上传时需手动修改。\n\n"
      "　　3、可以将含有每行一个网址的TXT文档直接拖进来。\n\n"
      "　　4、可以把包含淘宝助理导出的外部链接的CSV数据包直接拖进来下载图片到本地。";
  struct Row {
    const char* name;
    const char* kind;
    QString text;
    int checked;
    bool enabled = true;
    bool shown = true;
  };
  // The initial state of every named control. The data tag is the control's object name, which
  // initialControls uses to find it. An empty literal "" still compares the text, to an empty one,
  // while QString() skips the check. 编辑框5 is enabled but hidden, and 停止按钮 is shown but disabled.
  const Row rows[] = {
      {"编辑框4", "QPlainTextEdit", kHint, -1},
      {"透明标签5", "QLabel", "淘宝地址：", -1},
      {"按钮3", "QPushButton", "整店宝贝下载", -1},
      {"选择框1", "QCheckBox", "下载主图", 1},
      {"选择框5", "QCheckBox", "下载细节图", 1},
      {"选择框6", "QCheckBox", "下载其他图", 1},
      {"选择框2", "QCheckBox", "智能分类保存", 1},
      {"选择框7", "QCheckBox", "显示宝贝标题", 0},
      {"选择框3", "QCheckBox", "导出CSV数据包", 1},
      {"单选框1", "QRadioButton", "独立包", 0},
      {"单选框2", "QRadioButton", "复合包", 1},
      {"选择框4", "QCheckBox", "自动删除超链接", 1},
      {"透明标签3", "QLabel", "保存位置：", -1},
      {"编辑框2", "QLineEdit", QString(), -1},
      {"按钮1", "QPushButton", "浏览", -1},
      {"按钮5", "QPushButton", "打开文件夹", -1},
      {"透明标签1", "QLabel", "CSS地址：", -1},
      {"编辑框1", "QPlainTextEdit", "", -1},
      {"透明标签6", "QLabel", "图片文件：", -1},
      {"编辑框3", "QPlainTextEdit", "", -1},
      {"按钮2", "QPushButton", "立即下载", -1},
      {"停止按钮", "QPushButton", "停止", -1, false},
      {"透明标签4", "QLabel", app::ToQt(job::CounterRestingText()), -1},
      {"进度条1", "QProgressBar", QString(), -1},
      {"标签1", "QLabel", "欢迎使用《岚川淘宝图片搬家工具》，快速打造您的网络商城！", -1},
      {"编辑框5", "QPlainTextEdit", "", -1, true, false},
      {"透明标签8", "QLabel", tips, -1},
      {"画板1", "QLabel", QString(), -1},
      {"透明标签9", "QLabel", "更多功能 ▼", -1},
  };
  // The row name becomes the data tag, which currentDataTag gives back in initialControls.
  for (const Row& row : rows) {
    QTest::newRow(row.name) << row.kind << row.text << row.checked << row.enabled << row.shown;
  }
}

void MainWindowTest::initialControls() {
  QFETCH(QString, kind);
  QFETCH(QString, text);
  QFETCH(int, checked);
  QFETCH(bool, enabled);
  QFETCH(bool, shown);

  Rig rig;
  rig.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  // Finds the control by the current row's tag.
  QWidget* control = rig.Find(QTest::currentDataTag());
  // inherits goes by class name and accepts subclasses, so a control derived from the listed kind
  // still passes.
  QVERIFY(control->inherits(kind.toUtf8().constData()));
  if (!text.isNull()) QCOMPARE(TextOf(control), text);
  // The 1/0 encoding is compared as a bool. Only rows with a check state reach the cast, so only
  // checkable buttons are cast here.
  if (checked >= 0) QCOMPARE(qobject_cast<QAbstractButton*>(control)->isChecked(), checked == 1);
  QCOMPARE(control->isEnabled(), enabled);
  // isVisible is checked after the window is exposed; before show, every child would read as not
  // visible.
  QCOMPARE(control->isVisible(), shown);
}

// Each row sets the options by program, clicks one option as a user would, and compares the
// checked set and the enabled state of both package-kind radio buttons. In the first row,
// unchecking 选择框5 from the defaults also clears 选择框3 and 选择框4 and disables the package kinds.
void MainWindowTest::interlocks_data() {
  QTest::addColumn<QStringList>("before");  // the checked options, set by the program
  QTest::addColumn<bool>("kindsEnabledBefore");
  QTest::addColumn<QString>("clicked");
  QTest::addColumn<QStringList>("after");
  QTest::addColumn<bool>("kindsEnabledAfter");

  const QStringList all = kDefaultOptions;
  const QStringList noDetail = Without(all, {"选择框5", "选择框3", "选择框4"});
  QTest::newRow("选择框5 off clears CSV and hyperlinks, keeps the package kind")
      << all << true << "选择框5" << noDetail << false;
  QTest::newRow("选择框5 on touches nothing else")
      << noDetail << false << "选择框5" << With(noDetail, {"选择框5"}) << false;
  // A sparse start: main image, other image and the compound package only. It shows that turning
  // one option on checks just what that option requires.
  const QStringList bare = {"选择框1", "选择框6", "单选框2"};
  QTest::newRow("选择框3 on checks 选择框5, not 选择框2")
      << bare << false << "选择框3" << With(bare, {"选择框3", "选择框5"}) << true;
  QTest::newRow("选择框3 off disables the package kind")
      << all << true << "选择框3" << Without(all, {"选择框3"}) << false;
  QTest::newRow("选择框2 off clears CSV and title")
      << With(all, {"选择框7"}) << true << "选择框2" << Without(all, {"选择框2", "选择框3"}) << false;
  QTest::newRow("选择框2 on touches nothing else")
      << bare << false << "选择框2" << With(bare, {"选择框2"}) << false;
  QTest::newRow("选择框7 on checks 选择框2 only")
      << bare << false << "选择框7" << With(bare, {"选择框7", "选择框2"}) << false;
  QTest::newRow("选择框7 off touches nothing else")
      << With(all, {"选择框7"}) << true << "选择框7" << all << true;
  QTest::newRow("单选框1 takes the place of 单选框2")
      << all << true << "单选框1" << With(Without(all, {"单选框2"}), {"单选框1"}) << true;
  QTest::newRow("选择框1 has no rule") << all << true << "选择框1" << Without(all, {"选择框1"}) << true;
  QTest::newRow("选择框4 has no rule") << all << true << "选择框4" << Without(all, {"选择框4"}) << true;
}

void MainWindowTest::interlocks() {
  QFETCH(QStringList, before);
  QFETCH(bool, kindsEnabledBefore);
  QFETCH(QString, clicked);
  QFETCH(QStringList, after);
  QFETCH(bool, kindsEnabledAfter);

  Rig rig;
  rig.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  // setChecked and setEnabled run none of the window's rules (programChangesRunNoRule shows this),
  // so the starting state is exactly the row's.
  for (const QString& name : kOptionNames) rig.Button(name)->setChecked(before.contains(name));
  rig.Button("单选框1")->setEnabled(kindsEnabledBefore);
  rig.Button("单选框2")->setEnabled(kindsEnabledBefore);
  // Confirms the setup held before the click, so a failure after the click points at the rule and
  // not at the setup.
  QCOMPARE(CheckedOptions(rig), before);

  // A real mouse click, which does run the rules, unlike the program calls above.
  UserClick(rig.Button(clicked));

  QCOMPARE(CheckedOptions(rig), after);
  QCOMPARE(rig.Button("单选框1")->isEnabled(), kindsEnabledAfter);
  QCOMPARE(rig.Button("单选框2")->isEnabled(), kindsEnabledAfter);
}

// Program changes leave the other options alone. Unchecking 选择框5 keeps 选择框3 and 选择框4 checked,
// unlike the first interlocks row, and the package kinds stay enabled. The two toggles bring 选择框3
// back to checked.
void MainWindowTest::programChangesRunNoRule() {
  Rig rig;
  rig.Button("选择框5")->setChecked(false);
  rig.Button("选择框2")->setChecked(false);
  rig.Button("选择框7")->setChecked(true);
  rig.Button("选择框3")->toggle();
  rig.Button("选择框3")->toggle();

  QCOMPARE(CheckedOptions(rig),
           QStringList({"选择框1", "选择框6", "选择框7", "选择框3", "单选框2", "选择框4"}));
  QVERIFY(rig.Button("单选框1")->isEnabled());
  QVERIFY(rig.Button("单选框2")->isEnabled());
}

// Focus in removes the hint but keeps a real list. Leaving the box brings the hint back when it is
// empty and collapses runs of blank lines, keeping a leading empty line; for example
// "\na\n\n\n\n\nb\n" becomes "\na\nb\n". A double-click empties the box either way.
void MainWindowTest::addressListFocusAndDoubleClick_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("expected");

  QTest::newRow("focus in empties the hint") << kHint << "focus in"
                                             << "";
  QTest::newRow("focus in keeps a list") << "a\nb"
                                         << "focus in"
                                         << "a\nb";
  QTest::newRow("in and out brings the hint back") << kHint << "focus in and out" << kHint;
  QTest::newRow("blank lines collapse") << "a\n\n\nb"
                                        << "focus in and out"
                                        << "a\nb";
  QTest::newRow("a leading empty line stays") << "\na\n\n\n\n\nb\n"
                                              << "focus in and out"
                                              << "\na\nb\n";
  QTest::newRow("double-click empties the hint") << kHint << "double-click"
                                                 << "";
  QTest::newRow("double-click empties a list") << "a\nb"
                                               << "double-click"
                                               << "";
}

void MainWindowTest::addressListFocusAndDoubleClick() {
  QFETCH(QString, start);
  QFETCH(QString, action);
  QFETCH(QString, expected);

  Rig rig;
  // The window must be active, because focus only moves inside the active window.
  QVERIFY(rig.ShowAndActivate());
  QPlainTextEdit* list = rig.List();
  list->setPlainText(start);
  if (action == "double-click") {
    // The viewport receives the mouse events of a QPlainTextEdit, so the double-click goes there.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton);
  } else {
    list->setFocus(Qt::MouseFocusReason);
    // Focus changes arrive through events, so this waits instead of checking once.
    QTRY_VERIFY_WITH_TIMEOUT(list->hasFocus(), 5000);
    if (action == "focus in and out") {
      rig.Button("按钮2")->setFocus(Qt::MouseFocusReason);
      QTRY_VERIFY_WITH_TIMEOUT(!list->hasFocus(), 5000);
    }
  }
  QCOMPARE(list->toPlainText(), expected);
}

// %1 and %2 stand for the paths of the dropped files. One .csv is appended below a list or
// replaces the hint. One lower-case .txt replaces the list with the file's lines. Two files, an
// upper-case .TXT or any other ending leave the list as it was.
void MainWindowTest::fileDrops_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QStringList>("files");  // dropped at once
  QTest::addColumn<QString>("expected");   // %1, %2: the dropped paths

  QTest::newRow("csv on the hint") << kHint << QStringList{"a.csv"} << "%1";
  QTest::newRow("csv below a list") << "x" << QStringList{"a.csv"} << "x\n%1";
  QTest::newRow("txt replaces the list")
      << "x" << QStringList{"list.txt"} << "http://img.alicdn.com/1.jpg\nhttp://img.alicdn.com/2.jpg";
  QTest::newRow("two files at once") << "x" << QStringList{"a.csv", "b.csv"} << "x";
  QTest::newRow("upper-case TXT") << "x" << QStringList{"LIST.TXT"} << "x";
  QTest::newRow("other ending") << "x" << QStringList{"a.jpg"} << "x";
}

void MainWindowTest::fileDrops() {
  QFETCH(QString, start);
  QFETCH(QStringList, files);
  QFETCH(QString, expected);

  QTemporaryDir folder;
  QList<QUrl> urls;
  for (const QString& name : files) {
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Every file gets the same two lines with CRLF endings; the txt row shows them arriving with
    // plain newlines.
    file.write("http://img.alicdn.com/1.jpg\r\nhttp://img.alicdn.com/2.jpg");
    urls << QUrl::fromLocalFile(file.fileName());
  }
  Rig rig;
  QVERIFY(rig.ShowAndActivate());
  QPlainTextEdit* list = rig.List();
  list->setPlainText(start);

  QMimeData mime;
  mime.setUrls(urls);
  // The enter event goes first, as in a real drag, so whatever the list does on entering has run
  // before the drop arrives.
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &enter);
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &drop);

  // Each arg call fills the lowest remaining placeholder with the next file's path. Rows without %
  // keep their expected text as written.
  if (expected.contains('%')) {
    for (const QString& name : files) expected = expected.arg(folder.filePath(name));
  }
  QCOMPARE(list->toPlainText(), expected);
}

// One row for each way the program itself changes the list. The "hand over" text uses CRLF and is
// expected back with plain newlines.
void MainWindowTest::programChangesUndo_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("changed");  // %1: the dropped file's path

  QTest::newRow("double-click") << "a\nb"
                                << "double-click"
                                << "";
  QTest::newRow("hint removed") << kHint << "focus in"
                                << "";
  QTest::newRow("blank lines collapsed") << "a\n\n\nb"
                                         << "focus in and out"
                                         << "a\nb";
  QTest::newRow("file dropped") << "x"
                                << "drop"
                                << "x\n%1";
  QTest::newRow("list handed over") << "x"
                                    << "hand over"
                                    << "y\nz\n";
}

// Ctrl+Z takes back what the program did to the list, as it does the user's typing.
void MainWindowTest::programChangesUndo() {
  QFETCH(QString, start);
  QFETCH(QString, action);
  QFETCH(QString, changed);

  QTemporaryDir folder;
  Rig rig;
  QVERIFY(rig.ShowAndActivate());
  QPlainTextEdit* list = rig.List();
  list->setPlainText(start);
  // Returns a bool instead of using QVERIFY, because QVERIFY can only return from the test
  // function itself. The callers wrap the result in QVERIFY.
  auto focusList = [&] {
    list->setFocus(Qt::MouseFocusReason);
    return QTest::qWaitFor([&] { return list->hasFocus(); }, 5000);
  };
  if (action == "double-click") {
    QTest::mouseDClick(list->viewport(), Qt::LeftButton);
  } else if (action == "drop") {
    const QString path = folder.filePath("a.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    // Only known after the file is made, so the expectation is completed here.
    changed = changed.arg(path);
  } else if (action == "hand over") {
    // As the shop window's 确定 or a resumed job fills it, from the program.
    rig.window.SetAddressList("y\r\nz\r\n");
  } else {
    QVERIFY(focusList());
    if (action == "focus in and out") {
      rig.Button("按钮2")->setFocus(Qt::MouseFocusReason);
      QTRY_VERIFY_WITH_TIMEOUT(!list->hasFocus(), 5000);
    }
  }
  QCOMPARE(list->toPlainText(), changed);

  // Ctrl+Z must reach the list, so it takes focus first; in the focus rows it has just lost it.
  QVERIFY(focusList());
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
  // A single undo returns the text to where it started, so each program change must form one undo
  // step.
  QCOMPARE(list->toPlainText(), start);
}

// Three refused starts: no picture kind chosen, only the hint in the list, and a list without any
// full stop, which counts as having no address.
void MainWindowTest::refusedStarts_data() {
  QTest::addColumn<QStringList>("unchecked");
  QTest::addColumn<QString>("list");
  QTest::addColumn<QString>("message");

  QTest::newRow("no kind of picture")
      << QStringList{"选择框1", "选择框5", "选择框6"} << "http://img.alicdn.com/1.jpg"
      << "您还未选择要下载的是主图或细节图或其他图片呢！？";
  QTest::newRow("only the hint") << QStringList{} << kHint << "宝贝链接还未输入！";
  QTest::newRow("no full stop") << QStringList{} << "taobao"
                                << "宝贝链接还未输入！";
}

void MainWindowTest::refusedStarts() {
  QFETCH(QStringList, unchecked);
  QFETCH(QString, list);
  QFETCH(QString, message);

  Rig rig;
  QVERIFY(rig.ShowAndActivate());
  for (const QString& name : unchecked) rig.Button(name)->setChecked(false);
  rig.List()->setPlainText(list);
  // Taken before the click, to show that a refused start leaves the status line untouched.
  const QString status = rig.Find<QLabel>("标签1")->text();

  UserClick(rig.Button("按钮2"));

  // The box may appear through a later event, so this polls instead of checking once.
  QTRY_VERIFY_WITH_TIMEOUT(ShownMessage(rig.window) != nullptr, 5000);
  QMessageBox* box = ShownMessage(rig.window);
  QCOMPARE(box->windowTitle(), QString("信息："));
  QCOMPARE(box->text(), message);
  QCOMPARE(box->buttons().size(), 1);
  QCOMPARE(box->standardButtons(), QMessageBox::Ok);
  QVERIFY(rig.List()->isEnabled());
  QVERIFY(rig.Button("按钮2")->isEnabled());
  QCOMPARE(rig.Find<QLabel>("标签1")->text(), status);
  QVERIFY(!rig.Find<QTimer>("时钟3")->isActive());
  // A refused start must not create a job folder under the save location.
  QVERIFY(QDir(rig.saveFolder.path()).isEmpty());
  // Closes the box with its only button and waits until no box is visible, so none is left over
  // when the rig goes.
  box->button(QMessageBox::Ok)->click();
  QTRY_VERIFY_WITH_TIMEOUT(ShownMessage(rig.window) == nullptr, 5000);
}

void MainWindowTest::logs() {
  Rig rig;
  rig.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  auto* log = rig.Find<QPlainTextEdit>("编辑框3");
  auto* css = rig.Find<QPlainTextEdit>("编辑框1");

  // As a worker writes: from a thread of its own, waiting for each call.
  std::atomic<bool> done = false;
  // Forty log lines and one style sheet line, each ending in CRLF, written from another thread the
  // way a job's worker writes.
  std::thread worker([&] {
    for (int i = 1; i <= 40; ++i)
      rig.window.AppendDownloadLog("http://img.alicdn.com/" + std::to_string(i) + ".jpg\r\n");
    rig.window.AppendCssLog("http://a.tbcdn.cn/s.css\r\n\r\n");
    done = true;
  });
  // The writes are posted: wait until the window has shown the last one.
  QTRY_VERIFY_WITH_TIMEOUT(done.load() && log->toPlainText().endsWith("http://img.alicdn.com/40.jpg\n") &&
                               !css->toPlainText().isEmpty(),
                           10000);
  worker.join();

  // The lines are posted to the window's thread: they show once it takes them.
  QTRY_VERIFY(log->toPlainText().endsWith("http://img.alicdn.com/40.jpg\n"));
  QVERIFY(log->toPlainText().startsWith("http://img.alicdn.com/1.jpg\nhttp://img.alicdn.com/2.jpg\n"));
  // The log scrolled to its last line as lines came in: there is room to scroll, and the bar sits
  // at its end.
  QVERIFY(log->verticalScrollBar()->maximum() > 0);
  QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
  // The CSS log turns each CRLF into a newline, so "\r\n\r\n" shows as two newlines.
  QTRY_COMPARE(css->toPlainText(), QString("http://a.tbcdn.cn/s.css\n\n"));

  // A double-click empties the download log as it empties the address list.
  QTest::mouseDClick(log->viewport(), Qt::LeftButton);
  QCOMPARE(log->toPlainText(), QString());
}

void MainWindowTest::browseCancelKeepsFolder() {
  Rig rig;
  QVERIFY(rig.ShowAndActivate());
  auto* folder = rig.Find<QLineEdit>("编辑框2");
  const QString before = folder->text();

  // The browser runs its own event loop; cancel it from there, with a deadline.
  QString title;
  int tries = 0;
  // Every 20 ms this looks for the modal file dialog, notes its title and rejects it. After 250
  // ticks (about 5 s) it rejects every top-level dialog, so an unexpected dialog cannot hang the
  // test.
  QTimer canceller;
  canceller.setInterval(20);
  connect(&canceller, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      title = dialog->windowTitle();
      dialog->reject();
    }
    if (++tries > 250) {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
      }
    }
  });
  canceller.start();
  // The click stays inside the dialog's own event loop until the timer rejects it.
  UserClick(rig.Button("按钮1"));
  canceller.stop();

  QCOMPARE(title, QString("选择要下载的位置"));
  QCOMPARE(folder->text(), before);
}

// Relative luminance and contrast ratio as WCAG defines them.
double Luminance(const QColor& color) {
  auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void MainWindowTest::saveLocationLegibleNotTyped() {
  Rig rig;
  QVERIFY(rig.ShowAndActivate());
  auto* folder = rig.Find<QLineEdit>("编辑框2");
  const QString before = folder->text();
  QVERIFY(!before.isEmpty());

  // Drawn in the window's own text colours, not the grey of a control that is off.
  const QPalette::ColorGroup group = folder->isEnabled() ? QPalette::Active : QPalette::Disabled;
  const QColor text = folder->palette().color(group, QPalette::Text);
  const QColor base = folder->palette().color(group, QPalette::Base);
  // The text colour must equal a fresh line edit's active text colour, which means it is not the
  // grey of a disabled control.
  QCOMPARE(text, QLineEdit().palette().color(QPalette::Active, QPalette::Text));
  QVERIFY2(Contrast(text, base) >= 7, qPrintable(QString::number(Contrast(text, base))));

  folder->setFocus(Qt::MouseFocusReason);
  // Typing, Backspace and Ctrl+V must all leave the shown location unchanged.
  QTest::keyClicks(folder, "typed");
  QTest::keyClick(folder, Qt::Key_Backspace);
  QTest::keyClick(folder, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(folder->text(), before);
  // The window's own value is the shown text converted from native form, so both must agree.
  QCOMPARE(rig.window.SaveFolder(), rig.paths.FromNative(QFile::encodeName(before).toStdString()));
}

// 登录信息 signs each job in as it starts: a picture that the site gives
// only with a session cookie comes with the cookie file chosen, the record
// names the file, and a job with 不使用 sends no cookie.
// A page of 200,000 plain links, whose style sheets' step reads the save
// location for every link: as quick in the window as without one (a round
// trip to the window's thread for each link took several times longer).
// Both jobs run here, on the same machine under the same load; the bound is
// ten times the job without a window.
void MainWindowTest::pageOfManyLinksInStep() {
  // A single item page of 200,000 plain links, timed once through a bare front end and once
  // through the window.
  testing::TestSite site;
  UseSite(site);
  const std::string item = "http://item.taobao.com/item.htm?id=8900001";
  site.Serve(item, testing::Answer(200, testing::LinkPage(200000, "http://img.alicdn.com/big/only.jpg")));

  // The rig is made first so the bare run can borrow its options, HTTP client, file system and
  // clock, which keeps the two runs comparable.
  Rig rig;
  qint64 withoutWindow = 0;
  {
    testing::TempDir save;
    testing::FakeWindow bare;
    // The bare front end is told not to keep the log lines.
    bare.keepsLines = false;
    bare.options = rig.window.Options();
    bare.saveFolder = rig.paths.FromNative(save.Path());
    bare.addressList = item;
    job::JobControl control(bare.FrontEnd(), {*rig.http, rig.files, rig.clock},
                            taotu::item::DefaultWorkers());
    QElapsedTimer took;
    took.start();
    QCOMPARE(control.Start(bare.Input()), job::StartResult::Started);
    QVERIFY(bare.RunJob(control, std::chrono::seconds(60)));
    withoutWindow = took.elapsed();
  }

  rig.window.show();
  rig.List()->setPlainText(QString::fromStdString(item));
  QElapsedTimer took;
  took.start();
  UserClick(rig.Button("按钮2"));
  auto* status = rig.Find<QLabel>("标签1");
  QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("（1/1）全部下载完毕！"), 60000);
  std::printf("a page of 200,000 links: %lld ms in the window, %lld ms without\n",
              static_cast<long long>(took.elapsed()), static_cast<long long>(withoutWindow));
  // The window run must take less than ten times the bare run, with the bare time counted as at
  // least 100 ms. A 40 ms bare run therefore allows 1000 ms, and a 300 ms bare run allows 3000 ms.
  QVERIFY2(took.elapsed() < 10 * std::max<qint64>(withoutWindow, 100),
           qPrintable(QString("%1 ms, %2 ms without a window").arg(took.elapsed()).arg(withoutWindow)));
}

// The status, the counter, the logs and the step's position, written from a
// job's thread, do not wait for the window's thread: they show once it takes
// its events, in the order written (a wait for each had the window paint for
// each picture, several milliseconds apiece).
void MainWindowTest::jobWritesDoNotWaitForTheWindow() {
  Rig rig;
  auto* log = rig.Find<QPlainTextEdit>("编辑框3");
  // Six writes of each kind from another thread. The _gbk strings are given as GBK bytes, and the
  // window must show them as the matching Chinese text.
  std::future<void> writes = std::async(std::launch::async, [&] {
    rig.window.AppendDownloadLog("http://img.alicdn.com/a.jpg\r\n");
    rig.window.SetStatus("正在下载主图与属性图……"_gbk);
    rig.window.SetCounter("已下载1个文件"_gbk);
    rig.window.AppendDownloadLog("下载失败：http://img.alicdn.com/a.jpg HTTP 404\r\n"_gbk);
    rig.window.AppendCssLog("http://style.taobao.com/a.css\r\n\r\n");
    rig.window.SetProgress(40);
  });
  // This thread takes no event while it waits.
  const bool ended = writes.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  // Lets events run until the writes have certainly finished, so the rig is not destroyed under
  // them even when the first wait failed.
  QTRY_VERIFY(writes.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
  QVERIFY(ended);
  // Only now are the posted writes taken. The log keeps their order and turns CRLF into newlines.
  QTRY_COMPARE(log->toPlainText(),
               QString("http://img.alicdn.com/a.jpg\n下载失败：http://img.alicdn.com/a.jpg HTTP 404\n"));
  QCOMPARE(rig.Find<QLabel>("标签1")->text(), QString("正在下载主图与属性图……"));
  QCOMPARE(rig.Find<QLabel>("透明标签4")->text(), QString("已下载1个文件"));
  QCOMPARE(rig.Find<QPlainTextEdit>("编辑框1")->toPlainText(), QString("http://style.taobao.com/a.css\n\n"));
  QCOMPARE(rig.window.Progress(), 40);
}

void MainWindowTest::jobSignedInByTheChoice() {
  testing::TestSite site;
  UseSite(site);
  const std::string picture = "http://img.alicdn.com/walled/1.jpg";
  // The picture is served only to a request carrying this session cookie; otherwise the site
  // points to the login page.
  testing::Reply walled = testing::Answer(200, testing::PictureBytes(picture, 3000));
  walled.onlyWithCookie = "cookie2=gui-session";
  walled.loginPage = "http://login.taobao.com/member/login.jhtml";
  site.Serve(picture, walled);
  testing::TempDir dir;
  const std::string cookies = dir.Path() + "/cookies.txt";
  // A tab-separated cookie file giving cookie2 for the picture host.
  testing::WriteFileBytes(cookies, ".alicdn.com\tTRUE\t/\tFALSE\t0\tcookie2\tgui-session\n");

  Rig rig;
  QVERIFY(rig.ShowAndActivate());
  auto* choice = rig.Find<app::SignInChoice>("登录信息");
  signin::SignInSource source;
  source.cookieFile = cookies;
  choice->Select(source);
  rig.List()->setPlainText(QString::fromStdString(picture));
  auto* status = rig.Find<QLabel>("标签1");
  UserClick(rig.Button("按钮2"));
  QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("（1/1）全部下载完毕！"), 20000);
  const QString job = rig.window.LastJobFolder();
  QVERIFY(QFileInfo::exists(job + "/1.jpg"));
  // The job's record file must name the chosen cookie file on a line of its own.
  QVERIFY(testing::ReadFileBytes(QFile::encodeName(job + "/.taotu-job").toStdString())
              .find("cookies " + cookies + "\r\n") != std::string::npos);

  // The first entry of the choice means no sign-in.
  choice->setCurrentIndex(0);
  QCOMPARE(choice->currentText(), QString("不使用"));
  // A job of the same second takes the next free folder name.
  UserClick(rig.Button("按钮2"));
  // Waits for a different job folder, since a second job in the same second gets the next free
  // folder name.
  QTRY_VERIFY_WITH_TIMEOUT(rig.window.LastJobFolder() != job && status->text().endsWith("全部下载完毕！"),
                           20000);
  const auto requests = site.Requests();
  // Three requests in all: the first job's one with the cookie, then the second job's one without
  // it and its fetch of the login page.
  QCOMPARE(requests.size(), size_t(3));  // with the cookie; without it, then the login page
  QCOMPARE(QString::fromStdString(requests[0].Header("Cookie")), QString("cookie2=gui-session"));
  QCOMPARE(QString::fromStdString(requests[1].Header("Cookie")), QString());
}

// A browser's store without a cookie of the sites, as it is a moment after
// signing in: the download log says so and what to do before the job's
// first line, and the job goes on.
void MainWindowTest::storeWithoutTheSitesCookiesIsNamed() {
  testing::TestSite site;
  UseSite(site);
  const std::string picture = "http://img.alicdn.com/gui/early.jpg";
  site.ServePicture(picture, 3000);
  testing::TempDir dir;
  const std::string profile = dir.Path() + "/Default";
  QVERIFY(QDir().mkpath(QString::fromStdString(profile)));
  // A profile whose cookie store holds only a cookie for another site.
  testing::MakeChromiumStore(profile + "/Cookies", 24, {testing::Row(".example.com", "elsewhere", "x1")});

  Rig rig;
  QVERIFY(rig.ShowAndActivate());
  signin::SignInSource source;
  // A browser source is named by a "chromium:" prefix followed by the profile path.
  source.browser = "chromium:" + profile;
  rig.Find<app::SignInChoice>("登录信息")->Select(source);
  rig.List()->setPlainText(QString::fromStdString(picture));
  UserClick(rig.Button("按钮2"));
  QTRY_COMPARE_WITH_TIMEOUT(rig.Find<QLabel>("标签1")->text(), QString("（1/1）全部下载完毕！"), 20000);
  const QString log = rig.Find<QPlainTextEdit>("编辑框3")->toPlainText();
  // The notice must come first in the log, before the job's first line, and the job must still
  // finish.
  QVERIFY2(log.startsWith("登录信息：Chromium 的浏览器资料“Default”里还没有淘宝、天猫或 1688 的 Cookie"),
           qPrintable(log));
  QVERIFY2(log.contains("等半分钟左右，或者关闭浏览器"), qPrintable(log));
  QVERIFY(log.contains(QString::fromStdString(picture)));
}

void MainWindowTest::jobRunsToItsEnd() {
  testing::TestSite site;
  UseSite(site);
  const std::string first = "http://img.alicdn.com/gui/1.jpg";
  const std::string second = "http://img.alicdn.com/gui/2.jpg";
  site.ServePicture(first, 3000);
  // Slow enough that the running job can be looked at.
  testing::Reply slow = testing::Answer(200, testing::PictureBytes(second, 4000));
  // A 600 ms delay on the second picture keeps the job running long enough to look at it.
  slow.delay = std::chrono::milliseconds(600);
  site.Serve(second, slow);

  Rig rig;
  QVERIFY(rig.ShowAndActivate());
  // Typed with blank lines in between; leaving the box collapses them.
  rig.List()->setFocus(Qt::MouseFocusReason);
  QTRY_VERIFY_WITH_TIMEOUT(rig.List()->hasFocus(), 5000);
  // Typed with blank lines while the box has focus. Starting the job collapses them, as the check
  // right after the click shows.
  rig.List()->setPlainText(QString::fromStdString(first + "\n\n\n" + second + "\n"));
  QAbstractButton* start = rig.Button("按钮2");
  auto* status = rig.Find<QLabel>("标签1");

  UserClick(start);

  // Just after the click, the start button and the list are locked.
  QVERIFY(!start->isEnabled());
  QVERIFY(!rig.List()->isEnabled());
  QCOMPARE(rig.List()->toPlainText(), QString::fromStdString(first + "\n" + second + "\n"));
  auto* log = rig.Find<QPlainTextEdit>("编辑框3");
  // Once the second address is in the log, the job is still running and the status already counts
  // 2 of 2.
  QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(QString::fromStdString(second)), 10000);
  QVERIFY(!start->isEnabled());
  QVERIFY(status->text().startsWith("（2/2）"));

  QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("（2/2）全部下载完毕！"), 20000);
  QVERIFY(start->isEnabled());
  QCOMPARE(start->text(), QString("立即下载"));
  QVERIFY(rig.List()->isEnabled());
  QCOMPARE(rig.Find<QLabel>("透明标签4")->text(), app::ToQt(job::CounterRestingText()));
  QCOMPARE(rig.Find<QLabel>("失败提示")->text(), QString());
  // The bar shows the job, whole at its end; the title is the window's own again.
  QCOMPARE(rig.Find<QProgressBar>("进度条1")->value(), 100);
  QVERIFY(rig.window.windowTitle().startsWith("《岚川淘宝图片搬家工具》"));
  QCOMPARE(log->toPlainText(), QString::fromStdString(first + "\n" + second + "\n"));

  const QStringList jobs = QDir(rig.saveFolder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  QCOMPARE(jobs.size(), 1);
  QVERIFY(jobs[0].endsWith("共淘图2个地址"));
  const QDir jobFolder(rig.saveFolder.filePath(jobs[0]));
  // Both pictures plus the job's text file and report, listed sorted by name.
  QCOMPARE(jobFolder.entryList(QDir::Files, QDir::Name),
           QStringList({"1.jpg", "2.jpg", "淘图任务.txt", "淘图报告.html"}));
  QFile picture(jobFolder.filePath("2.jpg"));
  QVERIFY(picture.open(QIODevice::ReadOnly));
  // The saved file must hold exactly the bytes the site served.
  QCOMPARE(picture.readAll().toStdString(), testing::PictureBytes(second, 4000));
  QCOMPARE(site.RequestCount(first), 1);
  QCOMPARE(site.RequestCount(second), 1);

  // The job's own report is offered beside the status line, and opens.
  auto* report = rig.Find<QLabel>("任务报告");
  QTRY_VERIFY_WITH_TIMEOUT(report->isVisible(), 5000);
  // Emits the link signal directly with "report", the way the label would on a click, and expects
  // the job's own report to be opened.
  emit report->linkActivated(QStringLiteral("report"));
  QCOMPARE(urls_.opened, QList<QUrl>({QUrl::fromLocalFile(jobFolder.filePath("淘图报告.html"))}));
}

void MainWindowTest::openFolderGoesToLastJob() {
  testing::TestSite site;
  UseSite(site);
  const std::string picture = "http://img.alicdn.com/open/1.jpg";
  site.ServePicture(picture, 2000);
  Rig rig;
  QVERIFY(rig.ShowAndActivate());
  QAbstractButton* open = rig.Button("按钮5");

  // No job yet: the save location.
  UserClick(open);
  QCOMPARE(urls_.opened, QList<QUrl>({QUrl::fromLocalFile(rig.saveFolder.path())}));

  QVERIFY(RunJob(rig, picture));
  const QString jobFolder = OnlyJobFolder(rig);
  QVERIFY(!jobFolder.isEmpty());
  UserClick(open);
  QCOMPARE(urls_.opened.size(), 2);
  // Compared as QDir so that differences in how the path is written do not count.
  QCOMPARE(QDir(urls_.opened[1].toLocalFile()), QDir(jobFolder));

  // A job folder the user deleted since: the save location again.
  QVERIFY(QDir(jobFolder).removeRecursively());
  UserClick(open);
  QCOMPARE(urls_.opened.size(), 3);
  QCOMPARE(urls_.opened[2], QUrl::fromLocalFile(rig.saveFolder.path()));
}

void MainWindowTest::failuresClearedAndListed() {
  testing::TestSite site;
  UseSite(site);
  const std::string gone = "http://img.alicdn.com/fail/gone.jpg";
  const std::string slow = "http://img.alicdn.com/fail/slow.jpg";
  // A 404, so the job ends with one failure and writes a failure list.
  site.Serve(gone, testing::Answer(404, "not here"));
  testing::Reply reply = testing::Answer(200, testing::PictureBytes(slow, 2000));
  reply.delay = std::chrono::milliseconds(600);
  site.Serve(slow, reply);
  Rig rig;
  QVERIFY(rig.ShowAndActivate());
  auto* failures = rig.Find<QLabel>("失败提示");

  QVERIFY(RunJob(rig, gone));
  QCOMPARE(failures->text(), QString("有 1 个文件下载失败"));
  QVERIFY(failures->isVisible());
  const QString jobFolder = OnlyJobFolder(rig);
  const QString list = QDir(jobFolder).filePath("下载失败列表.txt");
  QVERIFY(QFileInfo::exists(list));
  // A click at the label's left edge opens the failure list file.
  QTest::mouseClick(failures, Qt::LeftButton, {}, QPoint(5, failures->height() / 2));
  QCOMPARE(urls_.opened, QList<QUrl>({QUrl::fromLocalFile(list)}));

  // The next job starts without the last one's count.
  rig.window.SetAddressList(slow);
  UserClick(rig.Button("按钮2"));
  QVERIFY(!rig.Button("按钮2")->isEnabled());
  QCOMPARE(failures->text(), QString());
  QTRY_VERIFY_WITH_TIMEOUT(rig.Button("按钮2")->isEnabled(), 20000);
  QCOMPARE(failures->text(), QString());
}

void MainWindowTest::jobReportOffered() {
  testing::TestSite site;
  UseSite(site);
  const std::string picture = "http://img.alicdn.com/report/1.jpg";
  testing::Reply reply = testing::Answer(200, testing::PictureBytes(picture, 2000));
  reply.delay = std::chrono::milliseconds(800);
  site.Serve(picture, reply);
  Rig rig;
  // Given the window as parent, so the window owns the menu.
  auto* menu = new app::ContextMenu(&rig.window);
  QVERIFY(rig.ShowAndActivate());
  auto* link = rig.Find<QLabel>("任务报告");
  // Pops the menu up to read whether the report entry is enabled, then hides it again.
  auto menuOffers = [&] {
    menu->Menu()->popup(rig.window.mapToGlobal(QPoint(10, 10)));
    const bool on = menu->ReportAction()->isEnabled();
    menu->Menu()->hide();
    return on;
  };
  QVERIFY(!link->isVisible());
  QVERIFY(!menuOffers());

  // The report page is written while the job runs; it is offered once the job has ended.
  rig.window.SetAddressList(picture);
  UserClick(rig.Button("按钮2"));
  // Waits until the job has made its folder, so the report file can be written into it while the
  // job still runs.
  QTRY_VERIFY_WITH_TIMEOUT(!OnlyJobFolder(rig).isEmpty(), 5000);
  const QString report = QDir(OnlyJobFolder(rig)).filePath("淘图报告.html");
  auto writeReport = [&] {
    QFile file(report);
    return file.open(QIODevice::WriteOnly) && file.write("<html></html>") > 0;
  };
  QVERIFY(writeReport());
  // Not offered at any moment the job still runs, however long that is.
  bool offeredWhileRunning = false;
  // Polls for the whole run and notes any moment the link or the menu entry is offered before the
  // start button comes back.
  QVERIFY(QTest::qWaitFor(
      [&] {
        const bool ended = rig.Button("按钮2")->isEnabled();
        if (!ended && (link->isVisible() || menuOffers())) offeredWhileRunning = true;
        return ended;
      },
      20000));
  QVERIFY(!offeredWhileRunning);
  QTRY_VERIFY_WITH_TIMEOUT(link->isVisible(), 5000);
  QVERIFY(menuOffers());
  // With the report link shown, the status row must still lay out without overlaps or cut text.
  const QStringList faults = testing::LayoutFaults(&rig.window, {"标签1", "任务报告", "进度条1", "画板1"});
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));

  // The link, the menu's entry, and the counter when the maker's address is not configured.
  QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->width() / 2, link->height() / 2));
  menu->ReportAction()->trigger();
  QTest::mousePress(rig.Find("透明标签4"), Qt::LeftButton, {}, {10, 10});
  QCOMPARE(urls_.opened, QList<QUrl>(3, QUrl::fromLocalFile(report)));

  // It follows the file: gone, and back.
  QVERIFY(QFile::remove(report));
  QTRY_VERIFY_WITH_TIMEOUT(!link->isVisible(), 5000);
  QVERIFY(!menuOffers());
  QVERIFY(writeReport());
  QTRY_VERIFY_WITH_TIMEOUT(link->isVisible(), 5000);

  // A new job takes it away until it has ended.
  rig.window.SetAddressList(picture);
  UserClick(rig.Button("按钮2"));
  // A new job hides the link at once and greys the menu entry, not later.
  QVERIFY(!link->isVisible());
  QVERIFY(!menuOffers());
  QTRY_VERIFY_WITH_TIMEOUT(rig.Button("按钮2")->isEnabled(), 20000);
}

// The files under a folder whose names end in ".part": what a write in
// flight leaves until it takes its own name.
QStringList PartFiles(const QString& folder) {
  // Hidden files are included and subfolders walked, so a .part file anywhere under the folder is
  // found.
  QStringList parts;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.endsWith(".part")) parts << path;
  }
  return parts;
}

// Two entries, the first one slow: the job is inside its first download
// when it is stopped.
struct SlowJob {
  testing::TestSite site;
  std::string first = "http://img.alicdn.com/stop/1.jpg";
  std::string second = "http://img.alicdn.com/stop/2.jpg";
  SlowJob() {
    UseSite(site);
    testing::Reply slow = testing::Answer(200, testing::PictureBytes(first, 2000));
    // A 3 s delay on the first picture keeps the job inside its first download long enough to stop
    // it there.
    slow.delay = std::chrono::milliseconds(3000);
    site.Serve(first, slow);
    site.ServePicture(second, 2000);
  }
  // Starts the job and waits until its first download runs.
  bool StartIn(Rig& rig) {
    rig.window.SetAddressList(first + "\r\n" + second);
    UserClick(rig.Button("按钮2"));
    auto* log = rig.Find<QPlainTextEdit>("编辑框3");
    // The first address appearing in the download log is taken as the sign that its download has
    // begun.
    return QTest::qWaitFor([&] { return log->toPlainText().contains(QString::fromStdString(first)); }, 10000);
  }
};

void MainWindowTest::stopButtonStopsAndGoesOn() {
  SlowJob job;
  Rig rig;
  QVERIFY(rig.ShowAndActivate());
  QAbstractButton* stop = rig.Button("停止按钮");
  QVERIFY(!stop->isEnabled());
  QVERIFY(job.StartIn(rig));
  QVERIFY(stop->isEnabled());
  QCOMPARE(stop->text(), QString("停止"));

  // The stop must land within 2 s, well before the 3 s download would end, so it cuts the download
  // off instead of waiting for it.
  QElapsedTimer stopping;
  stopping.start();
  UserClick(stop);
  auto* status = rig.Find<QLabel>("标签1");
  QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("（1/2）下载已停止！"), 2000);
  QVERIFY2(stopping.elapsed() < 2000, QByteArray::number(stopping.elapsed()));
  qInfo("stopped %lld ms after the click", static_cast<long long>(stopping.elapsed()));
  QVERIFY(rig.Button("按钮2")->isEnabled());
  // A stopped download must leave no .part file, and no picture, in the job folder.
  QCOMPARE(PartFiles(rig.saveFolder.path()), QStringList());
  const QStringList jobs = QDir(rig.saveFolder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  QCOMPARE(jobs.size(), 1);
  const QDir jobFolder(rig.saveFolder.filePath(jobs[0]));
  QCOMPARE(jobFolder.entryList(QDir::Files, QDir::Name), QStringList({"淘图任务.txt", "淘图报告.html"}));

  // The same button goes on with the job stopped, in its own folder.
  QCOMPARE(stop->text(), QString("继续下载"));
  QVERIFY(stop->isEnabled());
  // Serves the first picture again without the delay, so the resumed job ends quickly.
  job.site.ServePicture(job.first, 2000);
  UserClick(stop);
  QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("（2/2）全部下载完毕！"), 10000);
  QCOMPARE(jobFolder.entryList(QDir::Files, QDir::Name),
           QStringList({"1.jpg", "2.jpg", "淘图任务.txt", "淘图报告.html"}));
  // Going on with the job uses the same single folder and makes no new one.
  QCOMPARE(QDir(rig.saveFolder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), jobs);
  QVERIFY(!stop->isEnabled());
  QCOMPARE(stop->text(), QString("停止"));
}

// A disk that fills up stops the job with a status in red, and the job can
// go on once there is room.
void MainWindowTest::fullDiskStopsInRed() {
  testing::TestSite site;
  UseSite(site);
  const std::string first = "http://img.alicdn.com/full/1.jpg";
  const std::string second = "http://img.alicdn.com/full/2.jpg";
  site.ServePicture(first, 2000);
  // 200,000 bytes, more than the 64 KB file system mounted below can hold.
  site.ServePicture(second, 200000);  // more than the disk below holds
  Rig rig;
  const QByteArray folder = QFile::encodeName(rig.saveFolder.path());
  // Mounting needs root, so the test is skipped when it cannot mount.
  if (::geteuid() != 0 || ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0)
    QSKIP("no small file system can be mounted here");
  // Detaches the mount on every way out of the function, including a failed check.
  struct Unmount {
    const QByteArray& folder;
    ~Unmount() { ::umount2(folder.constData(), MNT_DETACH); }
  } unmount{folder};
  QVERIFY(rig.ShowAndActivate());
  QVERIFY(RunJob(rig, first + "\r\n" + second));
  auto* status = rig.Find<QLabel>("标签1");
  // The stop names the entry the job goes on from: the first, when its
  // files were not yet on the disk for sure.
  QVERIFY2(QRegularExpression("^（[12]/2）磁盘空间不足，下载已停止！$").match(status->text()).hasMatch(),
           qPrintable(status->text()));
  QCOMPARE(status->palette().color(QPalette::WindowText), QColor(0xd0, 0, 0));
  QCOMPARE(rig.Button("停止按钮")->text(), QString("继续下载"));

  ::mount("tmpfs", folder.constData(), "tmpfs", MS_REMOUNT, "size=4m");
  UserClick(rig.Button("停止按钮"));
  QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("（2/2）全部下载完毕！"), 10000);
  QVERIFY(status->palette().color(QPalette::WindowText) != QColor(0xd0, 0, 0));
}

// Item pages that are walls, three in a row: the job stops in red and can
// go on, and the status row says how many items met one, its link leading
// to 登录信息; the next job starts without it.
void MainWindowTest::wallsLeadToSignIn() {
  testing::TestSite site;
  UseSite(site);
  // The page every item redirects to is stored test data, served as a wall page.
  const std::string punish = "http://item.taobao.com/item.htm/_____tmd_____/punish?x5secdata=gui";
  site.Serve(punish,
             testing::Answer(200, testing::ReadFileBytes(TAOTU_TEST_DATA "/pages/wall_punish_taobao.html")));
  std::string list;
  for (int k = 1; k <= 3; ++k) {
    const std::string item = "http://item.taobao.com/item.htm?id=93000" + std::to_string(k);
    site.Serve(item, testing::Redirect(punish));
    list += item + "\r\n";
  }
  const std::string picture = "http://img.alicdn.com/walls/gui.jpg";
  site.ServePicture(picture, 2000);
  Rig rig;
  QVERIFY(rig.ShowAndActivate());
  auto* walls = rig.Find<QLabel>("登录提示");
  auto* status = rig.Find<QLabel>("标签1");

  // RunJob returns true here because the button comes back when the job stops.
  QVERIFY(RunJob(rig, list));
  // After three walls in a row, the job stops and names the first entry as the one to go on from.
  QCOMPARE(status->text(),
           QString("（1/3）连续3个宝贝页面需要登录或验证，下载已停止！请重新登录后继续下载。"));
  QCOMPARE(status->palette().color(QPalette::WindowText), QColor(0xd0, 0, 0));
  QCOMPARE(rig.Button("停止按钮")->text(), QString("继续下载"));
  QVERIFY(walls->isVisible());
  QVERIFY2(walls->text().contains("3 个宝贝遇到登录或验证，请重新登录"), qPrintable(walls->text()));
  auto* choice = rig.Find<app::SignInChoice>("登录信息");
  // The link's "sign-in" target opens the sign-in choice's list.
  emit walls->linkActivated("sign-in");
  QTRY_VERIFY(choice->view()->isVisible());  // its list opens
  choice->hidePopup();

  // A plain picture job clears the wall notice at its start.
  QVERIFY(RunJob(rig, picture));
  QCOMPARE(status->text(), QString("（1/1）全部下载完毕！"));
  QCOMPARE(walls->text(), QString());
}

void MainWindowTest::closingMidJobStopsIt() {
  SlowJob job;
  QString saveFolder;
  QElapsedTimer closing;
  {
    // Held in a unique_ptr so the whole rig is destroyed at the end of the block, while the job
    // had been in flight.
    auto rig = std::make_unique<Rig>();
    // Keeps the save folder after the rig is gone so it can be examined; it is removed by hand at
    // the end.
    rig->saveFolder.setAutoRemove(false);
    saveFolder = rig->saveFolder.path();
    QVERIFY(rig->ShowAndActivate());
    QVERIFY(job.StartIn(*rig));
    // The worker is inside its download: the window goes while it still calls it.
    closing.start();
    rig->window.close();
    // Closing the window is followed by an explicit stop and wait, after which the job must not be
    // running, within 2 s.
    rig->window.StopJobAndWait();
    QVERIFY(!rig->control.Running());
    QVERIFY2(closing.elapsed() < 2000, QByteArray::number(closing.elapsed()));
    qInfo("closed %lld ms after the close", static_cast<long long>(closing.elapsed()));
    QCOMPARE(rig->Find<QLabel>("标签1")->text(), QString("（1/2）下载已停止！"));
  }
  QCOMPARE(PartFiles(saveFolder), QStringList());
  QDir folder(saveFolder);
  const QStringList jobs = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  QCOMPARE(jobs.size(), 1);
  // Nothing half-done is left, and the second entry never started.
  QCOMPARE(QDir(folder.filePath(jobs[0])).entryList(QDir::Files, QDir::Name),
           QStringList({"淘图任务.txt", "淘图报告.html"}));
  // The second picture was never requested, so the job went no further than its first entry.
  QCOMPARE(job.site.RequestCount(job.second), 0);
  QVERIFY(folder.removeRecursively());
}

// Makes the main function that creates the application and runs every case. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
