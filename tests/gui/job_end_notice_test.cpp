// The end of a job on a desktop without a tray: a session bus of the test's
// own, with a stand-in notification service that records what it is asked
// to show, and a job against the local test site.
#include "app/job_end_notice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QVariantMap>
#include <QtTest>

#include "app/application_setup.h"
#include "app/main_window.h"
#include "support/test_site.h"
#include "window_rig.h"

using namespace taotu;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// What a desktop's notification daemon does with Notify, recorded.
class NotificationStandIn final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Shown {
    QString program, icon, summary, body;
    QStringList actions;
    QVariantMap hints;
  };
  QList<Shown> shown;

 public slots:
  uint Notify(const QString& program, uint, const QString& icon, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int) {
    shown.append({program, icon, summary, body, actions, hints});
    return 100 + shown.size();
  }
  // Answered after every call sent before it on the same connection.
  QString Ping() { return QStringLiteral("pong"); }
};

// A session bus for this test alone, ended with it.
class SessionBus {
 public:
  SessionBus() {
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address")});
    if (!daemon_.waitForStarted(10000)) return;
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~SessionBus() {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    daemon_.kill();
    daemon_.waitForFinished(10000);
  }
  QString Address() const { return address_; }
  // A connection of its own to the bus.
  QDBusConnection Connect(const QString& name) {
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QProcess daemon_;
  QString address_;
  QStringList names_;
};

}  // namespace

class JobEndNoticeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { app::UseProgramFont(*qApp); }

  void notifiedWithoutTray_data() {
    QTest::addColumn<QString>("window");  // as it is when the job ends
    QTest::addColumn<bool>("tray");       // a tray icon shown
    QTest::addColumn<bool>("notified");
    QTest::newRow("hidden") << "hidden" << false << true;
    QTest::newRow("behind another window") << "behind" << false << true;
    QTest::newRow("in front") << "active" << false << false;
    // The tray's own message tells it there.
    QTest::newRow("behind, with a tray") << "behind" << true << false;
  }

  // Without a tray, the end words go to the notification service when the
  // window is out of sight; a click on the notification brings the window
  // to the front.
  void notifiedWithoutTray() {
    QFETCH(QString, window);
    QFETCH(bool, tray);
    QFETCH(bool, notified);
    SessionBus bus;
    QVERIFY2(!bus.Address().isEmpty(), "dbus-daemon gave no address");
    QDBusConnection service = bus.Connect(QStringLiteral("notification-service"));
    QVERIFY(service.isConnected());
    NotificationStandIn standIn;
    QVERIFY(service.registerService(kService));
    QVERIFY(service.registerObject(kPath, &standIn, QDBusConnection::ExportAllSlots));
    QDBusConnection client = bus.Connect(QStringLiteral("window"));
    QVERIFY(client.isConnected());

    testing::TestSite site;
    qputenv("http_proxy", site.ProxyUrl().c_str());
    const std::string picture = "http://img.alicdn.com/notice/1.jpg";
    site.ServePicture(picture, 2000);

    testing::Rig rig;
    QSystemTrayIcon icon;
    if (tray) icon.show();
    new app::JobEndNotice(&rig.window, &icon, client);
    QWidget other;
    if (window != "hidden") QVERIFY(rig.ShowAndActivate());
    if (window == "behind") {
      other.show();
      other.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&other));
      QTRY_VERIFY(!rig.window.isActiveWindow());
    }
    QSignalSpy ended(&rig.window, &app::MainWindow::JobEnded);
    rig.List()->setPlainText(QString::fromStdString(picture));
    rig.Button("按钮2")->click();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    QCOMPARE(ended.at(0).at(0).toString(), QString("（1/1）全部下载完毕！"));

    // A call sent after the job's end is answered after any Notify of it.
    QDBusPendingCallWatcher ping(
        client.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Ping"))));
    QTRY_VERIFY_WITH_TIMEOUT(ping.isFinished(), 10000);
    QVERIFY(!ping.isError());
    QCOMPARE(standIn.shown.size(), notified ? 1 : 0);
    if (!notified) return;
    const NotificationStandIn::Shown& shown = standIn.shown.first();
    QCOMPARE(shown.program, QString("岚川淘图"));
    QCOMPARE(shown.body, QString("（1/1）全部下载完毕！"));
    QVERIFY(!shown.summary.isEmpty());
    QCOMPARE(shown.hints.value("desktop-entry").toString(), QString("taotu"));
    QVERIFY(shown.actions.contains("default"));

    QDBusMessage clicked = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    clicked << uint(101) << QStringLiteral("default");
    QVERIFY(service.send(clicked));
    QTRY_VERIFY_WITH_TIMEOUT(rig.window.isVisible() && rig.window.isActiveWindow(), 10000);
  }
};

QTEST_MAIN(JobEndNoticeTest)
#include "job_end_notice_test.moc"
