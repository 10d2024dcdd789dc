// Start-up and the window's periphery as a user meets them: the version
// announcement from the local test site, a second copy, the tray icon, the
// pop-up menu and the help page.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QtTest>
#include <chrono>
#include <memory>

#include "app/application_setup.h"
#include "app/help_page.h"
#include "app/main_window.h"
#include "app/maker_addresses.h"
#include "app/single_instance.h"
#include "app/tray_and_menu.h"
#include "app/version_gate.h"
#include "platform/file_system.h"
#include "platform/version.h"
#include "support/test_site.h"
#include "url_catcher.h"

using namespace taotu;

namespace {

using taotu::testing::UrlCatcher;

// Answers the next application-modal message box with OK and keeps what it
// said; gives up after `deadline`.
struct BoxAnswerer {
  // What the answered box showed; both stay empty when no box came before the deadline.
  QString title, text;
  QTimer timer;
  QElapsedTimer started;

  // The timer polls every 20 ms from the event loop, so it acts only while the code under test
  // runs a nested loop such as a modal box's; the deadline keeps a box that never comes from
  // hanging the test.
  explicit BoxAnswerer(std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    started.start();
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this, deadline] {
      // A modal widget that is not a QMessageBox is left alone and polling goes on.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        title = box->windowTitle();
        text = box->text();
        // Clicking OK closes the box, letting the call under test return.
        box->button(QMessageBox::Ok)->click();
        // Polling ends after the first box, so a later box would wait for the user.
        timer.stop();
      } else if (started.elapsed() > deadline.count()) {
        timer.stop();
      }
    });
    timer.start();
  }
};

// Lists the menu's entries in order, each separator as "-", so a whole layout compares as one
// list.
QStringList MenuLayout(QMenu* menu) {
  QStringList layout;
  for (QAction* action : menu->actions())
    layout << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return layout;
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Test mode points QStandardPaths at test folders for the whole run.
    QStandardPaths::setTestModeEnabled(true);
    // Every http and file address given to QDesktopServices::openUrl reaches urls_.Open instead of
    // a browser or file manager; file covers the help page.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls_, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls_, "Open");
  }
  // Each test starts with no caught addresses.
  void init() { urls_.opened.clear(); }

  // The window's own texts are Chinese; Qt's parts of it speak the same.
  void qtTextsInChinese() {
    QVERIFY2(app::LoadQtTranslations(*qApp), "qtbase_zh_CN.qm not found: install qt6-translations-l10n");
    // Only the OK button's text is checked; the title and body are arbitrary.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("信息："), QStringLiteral("x"), QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));

    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList entries;
    // section keeps the entry text before the tab, dropping the shortcut.
    for (QAction* action : menu->actions()) entries << action->text().section('\t', 0, 0);
    QVERIFY2(entries.contains(QStringLiteral("撤消(&U)")) && entries.contains(QStringLiteral("粘贴(&P)")),
             qPrintable(entries.join(' ')));

    QFileDialog dialog(nullptr, QStringLiteral("选择要下载的位置"));
    // Qt's own dialog is needed, since only it has the lookInLabel child.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QCOMPARE(lookIn->text(), QStringLiteral("查找范围："));
  }

  void newerVersionStops() {
    testing::TestSite site;
    // The version host and http_proxy must point at the site before the gate is asked.
    PointAtSite(site);
    const std::string announcement = "http://127.0.0.1:" + std::to_string(site.Port()) + "/vorn/var.txt";

    // kVersionNumber + 1 is a newer number whatever the built version is.
    site.Serve(announcement, testing::Answer(200, std::to_string(kVersionNumber + 1)));
    // Created before the gate, so its timer answers the box the gate shows.
    BoxAnswerer answerer;
    QVERIFY(app::VersionGateStops(nullptr));
    QCOMPARE(answerer.title, QStringLiteral("信息："));
    QCOMPARE(answerer.text, QStringLiteral("请下载最新版本"));
    // The maker's website when one is configured; never a placeholder.
    if (app::maker::IsConfigured(app::maker::kWebsite)) {
      QCOMPARE(urls_.opened, QList<QUrl>({QUrl(app::maker::kWebsite)}));
    } else {
      QVERIFY(urls_.opened.isEmpty());
    }
    // One start makes exactly one request.
    QCOMPARE(site.RequestCount(announcement), 1);
  }

  void sameVersionOrNoAnswerStarts() {
    testing::TestSite site;
    PointAtSite(site);
    const std::string announcement = "http://127.0.0.1:" + std::to_string(site.Port()) + "/vorn/var.txt";

    BoxAnswerer answerer;  // a wrong stop must fail, not wait for the user
    site.Serve(announcement, testing::Answer(200, kVersionText));
    QVERIFY(!app::VersionGateStops(nullptr));
    // A 404 whose body holds a higher number must not stop either.
    site.Serve(announcement, testing::Answer(404, "9"));
    QVERIFY(!app::VersionGateStops(nullptr));

    // Hang keeps the request unanswered; the second argument to VersionGateStops gives a
    // one-second wait.
    site.Serve(announcement, testing::Answer(200, "9", testing::Reply::Fault::Hang));
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!app::VersionGateStops(nullptr, std::chrono::seconds(1)));
    // The 4 s bound leaves slack above the one-second wait but fails when the silent site holds up
    // the start.
    QVERIFY2(waited.elapsed() < 4000, "a silent server held up the start");
    QVERIFY(urls_.opened.isEmpty());
    // Three requests, one for each VersionGateStops call, counted across the re-served answers.
    QCOMPARE(site.RequestCount(announcement), 3);
  }

  void secondCopyShowsTheFirst() {
    // A fresh UUID makes the name unique to this run, so no other copy holds it.
    const QString name = app::SingleInstance::NameFor(QUuid::createUuid().toString());
    QWidget window;
    // Starting minimized means that being un-minimized shows the first copy answered.
    window.showMinimized();
    {
      app::SingleInstance first(name);
      QVERIFY(first.Claim());
      connect(&first, &app::SingleInstance::ShowRequested, &window,
              [&window] { app::BringToFront(&window); });

      app::SingleInstance second(name);
      // The losing Claim makes the first copy emit ShowRequested, which brings the window up; QTRY
      // waits up to 5 s for it.
      QVERIFY(!second.Claim());
      QTRY_VERIFY_WITH_TIMEOUT(!window.isMinimized(), 5000);
      QVERIFY(window.isVisible());
    }
    // The name goes with the first copy.
    app::SingleInstance later(name);
    // Once first is destroyed at the end of the block, a new Claim on the same name succeeds.
    QVERIFY(later.Claim());
  }

  void trayDoubleClickToggles() {
    QWidget window;
    auto* menu = new app::ContextMenu(&window);
    auto* tray = new app::TrayIcon(&window, menu->Menu());
    QCOMPARE(tray->Icon()->toolTip(), QStringLiteral("岚川淘宝图片搬家工具"));
    QCOMPARE(tray->Icon()->contextMenu(), menu->Menu());
    // The tray and the window show the packaged icon, from its smallest to its largest size.
    const QList<QSize> sizes = window.windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(256, 256)));
    // The tray icon carries exactly the same list of sizes as the window icon.
    QCOMPARE(tray->Icon()->icon().availableSizes(), sizes);
    window.show();
    // Emitting activated by hand imitates the user's clicks; a double click hides a shown window.
    emit tray->Icon()->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(!window.isVisible());
    // A single click (Trigger) leaves the window as it is.
    emit tray->Icon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(!window.isVisible());
    // A second double click shows it again.
    emit tray->Icon()->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(window.isVisible());
  }

  void makerAddressConfigured_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("configured");
    // The built-in kWebsite and kVersionHost must count as not configured.
    QTest::newRow("placeholder") << app::maker::kWebsite << false;
    QTest::newRow("bare placeholder host") << app::maker::kVersionHost << false;
    // Case, a port and a final dot do not hide the reserved .invalid domain in the host.
    QTest::newRow("upper case, port, final dot") << "https://Chat.Taotu.INVALID.:8080/?to=day" << false;
    QTest::newRow("the reserved name alone") << "http://invalid/" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a real host") << "http://shop.example.com/bookmark" << true;
    // Only the host's last label is judged: .invalid in the path, as a leading label, or as the
    // tail of a longer label leaves the address configured.
    QTest::newRow("invalid in the path only") << "http://example.com/x.invalid" << true;
    QTest::newRow("invalid inside a name") << "http://invalid.example.com/" << true;
    QTest::newRow("name ending in invalid") << "http://notinvalid/" << true;
  }

  void makerAddressConfigured() {
    QFETCH(QString, address);
    QFETCH(bool, configured);
    QCOMPARE(app::maker::IsConfigured(address.toStdString()), configured);
  }

  // The maker's entries stand where they are described when their addresses
  // are configured, and are left out when they are not.
  void menuEntries_data() {
    QTest::addColumn<bool>("shops");
    QTest::addColumn<bool>("website");
    QTest::addColumn<QStringList>("layout");
    // The program's own entries, which end every layout.
    const QStringList own = {"继续未完成的任务……", "查看任务报告", "使用帮助", "关闭程序"};
    // Each group of the maker's entries is followed by a separator.
    QTest::newRow("all configured") << true << true
                                    << QStringList({"打开作者淘宝店", "收藏作者淘宝店", "收藏客服淘宝店", "-",
                                                    "打开官方网站", "下载新版本", "-"}) +
                                           own;
    QTest::newRow("website only") << false << true << QStringList({"打开官方网站", "下载新版本", "-"}) + own;
    QTest::newRow("as built") << false << false << own;
  }

  void menuEntries() {
    QFETCH(bool, shops);
    QFETCH(bool, website);
    QFETCH(QStringList, layout);
    // Left as constructed, the fields give no maker's entries, as the "as built" row expects.
    app::maker::Addresses addresses;
    if (shops) {
      addresses.shop = "http://shop.example.com/";
      addresses.shopBookmark = "http://shop.example.com/bookmark";
      addresses.supportShopBookmark = "http://support.example.com/bookmark";
    }
    if (website) {
      addresses.website = "http://www.example.com/";
      addresses.downloadPage = "http://www.example.com/download/";
    }
    QWidget window;
    app::ContextMenu menu(&window, addresses);
    QCOMPARE(menu.Menu()->objectName(), QStringLiteral("右键菜单"));
    QCOMPARE(MenuLayout(menu.Menu()), layout);

    // Each maker's entry opens its own address.
    QStringList opened;
    for (QAction* action : menu.Menu()->actions()) {
      // Separators and every entry from 继续未完成的任务…… on are skipped, so only the maker's entries,
      // which come before it, are triggered.
      if (action->isSeparator() || layout.indexOf(action->text()) >= layout.indexOf("继续未完成的任务……"))
        continue;
      action->trigger();
      // takeLast reads the address just opened and leaves the list empty for the next entry.
      opened << urls_.opened.takeLast().toString();
    }
    QStringList expected;
    // The expected order follows the menu: shop entries, then website entries.
    if (shops) expected << addresses.shop << addresses.shopBookmark << addresses.supportShopBookmark;
    if (website) expected << addresses.website << addresses.downloadPage;
    QCOMPARE(opened, expected);
  }

  void menuPopsWhereItShould() {
    platform::PathCodec paths;
    platform::NativeFileSystem files(paths);
    app::MainWindow window(paths, files);
    auto* menu = new app::ContextMenu(&window);
    window.show();
    // Presses need the window mapped on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* picture = window.findChild<QLabel*>(QStringLiteral("画板1"));
    auto* label = window.findChild<QLabel*>(QStringLiteral("透明标签9"));
    QVERIFY(picture && label);
    struct Press {
      QWidget* where;
      QPoint at;
      Qt::MouseButton button;
      bool pops;
    };
    // Each press gives a widget, a point in it, a button and whether the menu must appear; (1060,
    // 640) lies on the window's background, where only the right button pops the menu.
    const Press presses[] = {
        {&window, {1060, 640}, Qt::RightButton, true}, {&window, {1060, 640}, Qt::LeftButton, false},
        {picture, {10, 10}, Qt::RightButton, true},    {label, {10, 10}, Qt::LeftButton, true},
        {label, {10, 10}, Qt::RightButton, true},  // the label lets it through to the background
    };
    for (const Press& press : presses) {
      QTest::mousePress(press.where, press.button, {}, press.at);
      // A press that must pop gets up to 5 s; one that must not is checked at once.
      if (press.pops) QTRY_VERIFY_WITH_TIMEOUT(menu->Menu()->isVisible(), 5000);
      QCOMPARE(menu->Menu()->isVisible(), press.pops);
      // Hiding the menu lets every press start with it closed.
      menu->Menu()->hide();
    }

    // The close entry hides the window.
    menu->CloseAction()->trigger();
    QVERIFY(!window.isVisible());
  }

  void labelsOpenTheirPages_data() {
    QTest::addColumn<bool>("configured");
    QTest::newRow("maker's addresses") << true;
    // Nothing leads to a placeholder: the labels open the help page (the
    // counter the last job's report when there is one).
    QTest::newRow("as built") << false;
  }

  void labelsOpenTheirPages() {
    QFETCH(bool, configured);
    app::maker::Addresses addresses;
    if (configured) {
      addresses.shopBookmark = "http://shop.example.com/bookmark";
      addresses.daySupportChat = "http://chat.example.com/?to=day";
      addresses.nightSupportChat = "http://chat.example.com/?to=night";
    }
    platform::PathCodec paths;
    platform::NativeFileSystem files(paths);
    app::MainWindow window(paths, files);
    auto* menu = new app::ContextMenu(&window, addresses);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Without the page, the first label press must write it anew.
    QFile::remove(app::HelpPagePath());

    // The first of these presses opens the help page in both rows.
    QTest::mousePress(window.findChild<QLabel*>(QStringLiteral("透明标签8")), Qt::LeftButton, {}, {10, 10});
    QTest::mousePress(window.findChild<QLabel*>(QStringLiteral("透明标签4")), Qt::LeftButton, {}, {10, 10});
    QTest::mousePress(window.findChild<QLabel*>(QStringLiteral("画板1")), Qt::LeftButton, {}, {10, 10});
    const QUrl help = QUrl::fromLocalFile(app::HelpPagePath());
    QCOMPARE(urls_.opened.size(), 3);
    QCOMPARE(urls_.opened[0], help);
    QVERIFY(QFileInfo::exists(app::HelpPagePath()));
    if (configured) {
      QCOMPARE(urls_.opened[1], QUrl(addresses.shopBookmark));
      // Either support chat address is accepted for the third press.
      QVERIFY(urls_.opened[2] == QUrl(addresses.daySupportChat) ||
              urls_.opened[2] == QUrl(addresses.nightSupportChat));
    } else {
      QCOMPARE(urls_.opened[1], help);
      QCOMPARE(urls_.opened[2], help);
    }
    // Left presses on these labels must not pop the context menu.
    QVERIFY(!menu->Menu()->isVisible());
    // The remove succeeding also proves the page was there at the end.
    QVERIFY(QFile::remove(app::HelpPagePath()));
  }

  void helpPageIsWrittenOnceAndOpened() {
    QWidget window;
    auto* menu = new app::ContextMenu(&window);
    QAction* help = nullptr;
    for (QAction* action : menu->Menu()->actions()) {
      // The entry is found by its text; a missing entry leaves help null and fails below.
      if (action->text() == QStringLiteral("使用帮助")) help = action;
    }
    QVERIFY(help);
    const QString path = app::HelpPagePath();
    // Starting without the page makes the trigger write it.
    QFile::remove(path);

    help->trigger();
    QFile page(path);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    page.close();
    QVERIFY(text.contains(QStringLiteral("淘宝助理")));
    QVERIFY(text.contains(QStringLiteral("智能分类保存")));
    // The page is opened as a local file address.
    QCOMPARE(urls_.opened, QList<QUrl>({QUrl::fromLocalFile(path)}));

    // The user's own copy stays.
    QVERIFY(page.open(QIODevice::WriteOnly));
    // After the page is overwritten, a second trigger must open it without writing over it.
    page.write("mine");
    page.close();
    help->trigger();
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(page.readAll(), QByteArray("mine"));
    // The second trigger still opens the page.
    QCOMPARE(urls_.opened.size(), 2);
    QVERIFY(QFile::remove(path));
  }

 private:
  // Sets the environment for the whole process; each version test calls it with its own site's
  // port.
  static void PointAtSite(const testing::TestSite& site) {
    // TAOTU_VERSION_HOST sends the announcement request to the site on 127.0.0.1.
    qputenv("TAOTU_VERSION_HOST", ("127.0.0.1:" + std::to_string(site.Port())).c_str());
    // Whatever proxy the environment names, the request stays on the site.
    qputenv("http_proxy", site.ProxyUrl().c_str());
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
  }

  // Receives every address opened through QDesktopServices once initTestCase registers it.
  UrlCatcher urls_;
};

// QTEST_MAIN builds the QApplication the widgets need and runs each private slot in turn.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
