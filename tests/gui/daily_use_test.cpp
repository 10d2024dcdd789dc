// The window as a shop keeper uses it day after day: what it remembers from
// one start to the next, the unfinished job it offers, the job at a glance,
// and the keyboard paths.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/application_setup.h"
#include "app/main_window.h"
#include "app/window_memory.h"
#include "frontend/user_settings.h"
#include "item/default_workers.h"
#include "job/dispatcher.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/http.h"
#include "record/journal.h"
#include "support/test_site.h"
#include "text/paths.h"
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
