// The window as a shop keeper uses it day after day: what it remembers from
// one start to the next, the unfinished job it offers, the job at a glance,
// and the keyboard paths.
#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/application_setup.h"
#include "app/main_window.h"
#include "app/tray_and_menu.h"
#include "app/window_memory.h"
#include "frontend/user_settings.h"
#include "item/default_workers.h"
#include "job/dispatcher.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/http.h"
#include "record/journal.h"
#include "support/link_page.h"
#include "support/test_site.h"
#include "text/paths.h"
#include "url_catcher.h"
#include "window_rig.h"

using namespace taotu;

namespace {

// The window, remembering into `settingsPath` as main() has it do.
struct Rig : testing::Rig {
  explicit Rig(const QString& settingsPath = {})
      : memory(new app::WindowMemory(window, QFile::encodeName(settingsPath).toStdString())) {}
  app::WindowMemory* memory;  // the window's child
};

// A site whose pictures come slowly enough to watch a job.
struct SlowPictures {
  explicit SlowPictures(int count, int delayMs) {
    qputenv("http_proxy", site.ProxyUrl().c_str());
    for (int k = 0; k < count; ++k) {
      addresses.push_back("http://img.alicdn.com/day/" + std::to_string(k) + ".jpg");
      testing::Reply reply = testing::Answer(200, testing::PictureBytes(addresses.back(), 2000));
      reply.headers = {{"Content-Type", "image/jpeg"}};
      reply.delay = std::chrono::milliseconds(delayMs);
      site.Serve(addresses.back(), reply);
    }
  }
  QString List() const {
    QString list;
    for (const std::string& address : addresses) list += QString::fromStdString(address) + "\n";
    return list;
  }
  testing::TestSite site;
  std::vector<std::string> addresses;
};

}  // namespace

class DailyUseTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { app::UseProgramFont(*qApp); }

  // The save location picked with 浏览, the window's place and the last
  // job's options come back at the next start; the options themselves start
  // as they always do.
  void rememberedAcrossStarts() {
    QTemporaryDir config;
    const QString settings = config.filePath("taotu/settings.json");
    QTemporaryDir picked;
    {
      Rig rig(settings);
      // As 浏览 does with the folder picked.
      rig.window.SetSaveFolder(QFile::encodeName(picked.path()).toStdString());
      emit rig.window.SaveFolderPicked(picked.path());
      rig.Find<QAbstractButton>("选择框7")->click();  // 显示宝贝标题
      // 登录信息: a cookie file.
      QFile cookies(config.filePath("cookies.txt"));
      QVERIFY(cookies.open(QIODevice::WriteOnly));
      cookies.write(".taobao.com\tTRUE\t/\tFALSE\t0\tcookie2\tsecret\n");
      cookies.close();
      signin::SignInSource source;
      source.cookieFile = QFile::encodeName(cookies.fileName()).toStdString();
      rig.window.SelectSignIn(source);
      SlowPictures site(1, 0);
      rig.Find<QPlainTextEdit>("编辑框4")->setPlainText(site.List());
      rig.Find<QAbstractButton>("按钮2")->click();
      QTRY_VERIFY_WITH_TIMEOUT(!rig.control.Running(), 20000);
      rig.window.setGeometry(70, 80, 1100, 700);
      rig.memory->RememberPlace();
    }
    const frontend::UserSettings remembered =
        frontend::ReadUserSettings(QFile::encodeName(settings).toStdString());
    QCOMPARE(QString::fromStdString(remembered.saveFolder), picked.path());
    QVERIFY(remembered.window);
    QCOMPARE(remembered.window->width, 1100);
    QCOMPARE(remembered.window->height, 700);
    QCOMPARE(remembered.jobOptions, std::vector<std::string>{"--title"});
    QVERIFY(!remembered.lastJobFolder.empty());
    QCOMPARE(remembered.signIn,
             (std::vector<std::string>{"--cookies",
                                       QFile::encodeName(config.filePath("cookies.txt")).toStdString()}));

    Rig again(settings);
    QCOMPARE(again.memory->SaveFolder(),
             std::optional<std::string>(QFile::encodeName(picked.path()).toStdString()));
    QVERIFY(!again.Find<QAbstractButton>("选择框7")->isChecked());
    again.window.SelectSignIn(again.memory->SignIn());
    QCOMPARE(QString::fromStdString(again.window.SignInSource().cookieFile), config.filePath("cookies.txt"));
    // The last job's report is offered again in the new start.
    QVERIFY(again.memory->LastJobFolder());
    again.window.SetLastJobFolder(
        QFile::decodeName(QByteArray::fromStdString(*again.memory->LastJobFolder())));
    QVERIFY(again.window.JobReportPath().endsWith("/淘图报告.html"));
    QVERIFY(!again.Find<QLabel>("任务报告")->isHidden());
    // A remembered folder that is gone is not offered.
    picked.remove();
    QCOMPARE(again.memory->SaveFolder(), std::nullopt);
  }

  // A settings file that cannot be taken (200 KB nested 100,000 deep ended
  // the window at every start) gives the start states, the download log
  // says why, and the next save replaces it.
  void unreadableSettingsNoted() {
    QTemporaryDir config;
    const QString settings = config.filePath("taotu/settings.json");
    QVERIFY(QDir().mkpath(config.filePath("taotu")));
    QFile file(settings);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"saveFolder\": \"/tmp\", \"later\": " + QByteArray(100000, '[') + QByteArray(100000, ']') +
               "}");
    file.close();

    Rig rig(settings);
    QCOMPARE(rig.memory->SaveFolder(), std::nullopt);
    QVERIFY(rig.Find<QPlainTextEdit>("编辑框3")->toPlainText().contains(
        QStringLiteral("设置文件嵌套超过 64 层，已用默认设置：") + settings));
    rig.window.setGeometry(70, 80, 1100, 700);
    rig.memory->RememberPlace();
    const frontend::UserSettings remembered =
        frontend::ReadUserSettings(QFile::encodeName(settings).toStdString());
    QVERIFY(remembered.window);
    QCOMPARE(remembered.window->width, 1100);
  }

  // An unfinished job under the save location is offered on the status row;
  // a click goes on with it.
  void unfinishedJobOffered() {
    Rig rig;
    const std::string save = rig.paths.FromNative(QFile::encodeName(rig.saveFolder.path()).toStdString());
    const std::string jobFolder =
        text::JobFolderPath(save, rig.paths.FromNative("2026121309000共淘图3个地址"));
    rig.files.MakeDirectory(jobFolder);
    {
      record::JobRecord record(rig.files);
      QVERIFY(record.Begin(
          jobFolder, {"http://127.0.0.1:9/a.jpg", "http://127.0.0.1:9/b.jpg", "http://127.0.0.1:9/c.jpg"}, {},
          {}, {}));
      record.Finished(1);
    }
    const auto offer = app::NewestUnfinishedJob(QFile::encodeName(rig.saveFolder.path()).toStdString(),
                                                rig.paths, rig.files);
    QVERIFY(offer);
    QCOMPARE(offer->text, QStringLiteral("继续未完成的任务：2026121309000共淘图3个地址（1/3）"));
    rig.window.OfferUnfinishedJob(offer->folder, offer->text);
    auto* link = rig.Find<QLabel>("未完成任务");
    QVERIFY(!link->isHidden());
    QSignalSpy started(&rig.window, &app::MainWindow::JobStarted);
    emit link->linkActivated(QStringLiteral("resume"));
    QCOMPARE(started.count(), 1);
    QVERIFY(link->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(rig.Find<QLabel>("标签1")->text(), QString("（3/3）全部下载完毕！"), 20000);
    // A finished job is offered no more.
    QCOMPARE(
        app::NewestUnfinishedJob(QFile::encodeName(rig.saveFolder.path()).toStdString(), rig.paths, rig.files)
            .has_value(),
        false);
  }

  // The bar shows the job, the title its progress, and the end is told.
  void jobAtAGlance() {
    SlowPictures site(3, 2500);
    Rig rig;
    QSignalSpy ended(&rig.window, &app::MainWindow::JobEnded);
    rig.Find<QPlainTextEdit>("编辑框4")->setPlainText(site.List());
    rig.Find<QAbstractButton>("按钮2")->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.window.windowTitle().endsWith("/3 · 岚川淘图"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.Find<QProgressBar>("进度条1")->value() > 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    QCOMPARE(ended.at(0).at(0).toString(), QString("（3/3）全部下载完毕！"));
    QCOMPARE(rig.Find<QProgressBar>("进度条1")->value(), 100);
    QVERIFY(rig.window.windowTitle().startsWith("《岚川淘宝图片搬家工具》"));
    // The job's figures stay after it: three new files.
    QVERIFY2(rig.Find<QLabel>("任务进度")->text().contains("3 个文件"),
             qPrintable(rig.Find<QLabel>("任务进度")->text()));
  }

  // Item pages that take a fifth of a second each: the title names every
  // entry handed back, in order, and is the caption again at the end (it
  // stayed on the first sample while each item page restarted the figures).
  void titleFollowsEachEntry() {
    testing::TestSite site;
    qputenv("http_proxy", site.ProxyUrl().c_str());
    const int items = 6;
    QString list;
    for (int k = 0; k < items; ++k) {
      const std::string page = "http://item.taobao.com/item.htm?id=77000" + std::to_string(k);
      const std::string picture = "http://img.alicdn.com/title/" + std::to_string(k) + ".jpg";
      testing::Reply reply = testing::Answer(200, testing::LinkPage(0, picture));
      reply.delay = std::chrono::milliseconds(200);
      site.Serve(page, reply);
      site.ServePicture(picture, 1000);
      list += QString::fromStdString(page) + "\n";
    }
    Rig rig;
    QSignalSpy titles(&rig.window, &QWidget::windowTitleChanged);
    QSignalSpy ended(&rig.window, &app::MainWindow::JobEnded);
    rig.Find<QPlainTextEdit>("编辑框4")->setPlainText(list);
    rig.Find<QAbstractButton>("按钮2")->click();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    QStringList seen;
    for (const QList<QVariant>& change : titles) {
      if (seen.isEmpty() || seen.last() != change.at(0).toString()) seen << change.at(0).toString();
    }
    QVERIFY2(seen.last().startsWith("《岚川淘宝图片搬家工具》"), qPrintable(seen.last()));
    int at = 0;
    for (int done = 1; done < items; ++done) {
      at = seen.indexOf(QStringLiteral("%1/%2 · 岚川淘图").arg(done).arg(items), at);
      QVERIFY2(at >= 0,
               qPrintable(QStringLiteral("%1/%2 missing from: ").arg(done).arg(items) + seen.join(" | ")));
    }
  }

  // Tab reaches the status row's links and 更多功能, and every focus stop
  // looks different while it has the focus; Enter or Space acts on a link
  // label, and the Menu key opens the focused control's menu: an edit box
  // its own, the others the window's.
  void keyboardReachesEverything() {
    testing::UrlCatcher urls;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "Open");
    Rig rig;
    auto* menu = new app::ContextMenu(&rig.window);
    QTemporaryDir lastJob;
    QFile report(lastJob.filePath("淘图报告.html"));
    QVERIFY(report.open(QIODevice::WriteOnly));
    report.close();
    rig.window.SetLastJobFolder(lastJob.path());
    rig.window.ReportFailedTransfers(2);
    rig.window.OfferUnfinishedJob(lastJob.path(), QStringLiteral("继续未完成的任务：共淘图3个地址（1/3）"));
    QVERIFY(rig.ShowAndActivate());

    // Round the Tab chain once, from 按钮2.
    auto* start = rig.Find<QAbstractButton>("按钮2");
    start->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(start->hasFocus());
    QList<QWidget*> stops;
    QList<QImage> focused;
    for (int i = 0; i < 60; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* now = QApplication::focusWidget();
      if (!now || stops.contains(now)) break;
      stops << now;
      focused << now->grab().toImage();
    }
    QStringList names;
    for (QWidget* stop : stops) names << stop->objectName();
    for (const char* name : {"任务报告", "未完成任务", "失败提示", "透明标签9", "登录信息", "按钮2"}) {
      QVERIFY2(names.contains(QString::fromUtf8(name)), qPrintable(name + (": " + names.join(' '))));
    }
    // Each stop again, the focus elsewhere: it must look otherwise.
    for (int k = 0; k < stops.size(); ++k) {
      QWidget* elsewhere = stops[(k + 1) % stops.size()];
      elsewhere->setFocus(Qt::TabFocusReason);
      QTRY_VERIFY(elsewhere->hasFocus());
      QVERIFY2(stops[k]->grab().toImage() != focused[k],
               qPrintable(stops[k]->objectName() + " shows no focus"));
    }

    // Enter on the report link, Space on the failures, Enter on the offer.
    auto* reportLink = rig.Find<QLabel>("任务报告");
    reportLink->setFocus(Qt::TabFocusReason);
    QTest::keyClick(reportLink, Qt::Key_Return);
    QCOMPARE(urls.opened.size(), 1);
    QVERIFY(urls.opened.last().toLocalFile().endsWith("/淘图报告.html"));
    auto* failures = rig.Find<QLabel>("失败提示");
    failures->setFocus(Qt::TabFocusReason);
    QTest::keyClick(failures, Qt::Key_Space);
    QCOMPARE(urls.opened.size(), 2);
    QCOMPARE(urls.opened.last().toLocalFile(), lastJob.path());  // no list yet: the folder
    auto* offer = rig.Find<QLabel>("未完成任务");
    QSignalSpy resumed(offer, &QLabel::linkActivated);
    offer->setFocus(Qt::TabFocusReason);
    QTest::keyClick(offer, Qt::Key_Enter);
    QCOMPARE(resumed.count(), 1);
    QCOMPARE(resumed.at(0).at(0).toString(), QString("resume"));
    for (QMessageBox* box : rig.window.findChildren<QMessageBox*>()) box->close();

    // 更多功能 by the keyboard, and an entry of it.
    auto* more = rig.Find<QLabel>("透明标签9");
    more->setFocus(Qt::TabFocusReason);
    QTest::keyClick(more, Qt::Key_Space);
    QTRY_VERIFY(menu->Menu()->isVisible());
    // Under the control; the screen's edge may push it sideways.
    QCOMPARE(menu->Menu()->y(), more->mapToGlobal(QPoint(0, more->height())).y());
    menu->Menu()->setActiveAction(menu->ReportAction());
    QTest::keyClick(menu->Menu(), Qt::Key_Return);
    QTRY_VERIFY(!menu->Menu()->isVisible());
    QCOMPARE(urls.opened.size(), 3);

    // The Menu key: the window's menu under a button, an edit box's own menu.
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(start, Qt::Key_Menu);
    QTRY_VERIFY(menu->Menu()->isVisible());
    QCOMPARE(menu->Menu()->y(), start->mapToGlobal(QPoint(0, start->height())).y());
    menu->Menu()->hide();
    auto* log = rig.Find<QPlainTextEdit>("编辑框3");
    log->setFocus(Qt::TabFocusReason);
    QTest::keyClick(log, Qt::Key_Menu);
    QMenu* editMenu = nullptr;
    QTRY_VERIFY((editMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
    QVERIFY(editMenu != menu->Menu());
    editMenu->close();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  }

  // Tab leaves the list, forward Tab reaches 浏览 and 打开文件夹, Enter presses
  // the focused button, Ctrl+Q closes the window.
  void keyboardPaths() {
    Rig rig;
    rig.window.show();
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    auto* list = rig.Find<QPlainTextEdit>("编辑框4");
    list->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Tab);
    QVERIFY(!list->hasFocus());
    QVERIFY(!list->toPlainText().contains('\t'));
    QStringList visited;
    for (int i = 0; i < 40; ++i) {
      QWidget* focused = QApplication::focusWidget();
      if (!focused) break;
      visited << focused->objectName();
      QTest::keyClick(focused, Qt::Key_Tab);
    }
    for (const char* name : {"按钮1", "按钮5", "按钮2", "按钮3", "选择框1"}) {
      QVERIFY2(visited.contains(QString::fromUtf8(name)), qPrintable(name + (": " + visited.join(' '))));
    }
    // Enter on the focused 立即下载 with an empty list: the start check speaks.
    auto* start = rig.Find<QAbstractButton>("按钮2");
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(start, Qt::Key_Return);
    QTRY_VERIFY(!rig.window.findChildren<QMessageBox*>().isEmpty());
    for (QMessageBox* box : rig.window.findChildren<QMessageBox*>()) box->close();
    QTest::keySequence(&rig.window, QKeySequence(Qt::CTRL | Qt::Key_Q));
    QTRY_VERIFY(!rig.window.isVisible());
  }
};

QTEST_MAIN(DailyUseTest)
#include "daily_use_test.moc"
