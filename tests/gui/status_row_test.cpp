// The status row and the 登录信息 box at a common laptop width: every piece
// reads whole, apart from the others; where the room truly lacks, only the
// changing lines give way, cut with their whole text in the tool tip.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "app/application_setup.h"
#include "app/sign_in_choice.h"
#include "app/status_line.h"
#include "layout_checks.h"
#include "support/test_site.h"
#include "window_rig.h"

using namespace taotu;

namespace {

// The pieces of the status row, left to right.
const QStringList kPieces = {"标签1", "失败提示", "登录提示", "任务报告", "未完成任务", "任务进度"};

// A home folder with one Chromium profile, so that 登录信息 lists it.
struct ChromiumHome {
  ChromiumHome() {
    QDir().mkpath(home.filePath(".config/chromium/Default"));
    QFile store(home.filePath(".config/chromium/Default/Cookies"));
    store.open(QIODevice::WriteOnly);
  }
  QTemporaryDir home;
};

}  // namespace

class StatusRowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { app::UseProgramFont(*qApp); }

  void readsWhole_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("width");  // 0: as narrow as the window goes
    QTest::newRow("after a job, 1200 px") << "after a job" << 1200;
    QTest::newRow("at start-up, 1200 px") << "start-up" << 1200;
    QTest::newRow("after a job, narrowest") << "after a job" << 0;
  }

  void readsWhole() {
    QFETCH(QString, state);
    QFETCH(int, width);
    testing::TestSite site;
    qputenv("http_proxy", site.ProxyUrl().c_str());
    const std::string good = "http://img.alicdn.com/row/1.jpg";
    const std::string gone = "http://img.alicdn.com/row/2.jpg";
    site.ServePicture(good, 2000);
    site.Serve(gone, testing::Answer(404, "not here"));

    ChromiumHome home;
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.home.path().toUtf8());
    testing::Rig rig;
    qputenv("HOME", realHome);
    auto* choice = rig.Find<app::SignInChoice>("登录信息");

    // A job of two pictures, one gone, writes its report; then the window
    // is as the next start finds it, or as the job left it.
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    rig.List()->setPlainText(QString::fromStdString(good + "\n" + gone));
    rig.Button("按钮2")->click();
    auto* status = rig.Find<app::StatusLine>("标签1");
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("（2/2）全部下载完毕！"), 20000);
    QTRY_VERIFY(rig.Find<QLabel>("任务报告")->isVisible());
    QStringList shown;
    if (state == "start-up") {
      // A new start has counted no failures yet.
      rig.window.ReportFailedTransfers(0);
      rig.window.OfferUnfinishedJob(
          rig.window.LastJobFolder(),
          QStringLiteral("继续未完成的任务：20261213090000共淘图40个地址（17/40）"));
      shown = {"标签1", "任务报告", "未完成任务", "任务进度"};
    } else {
      rig.window.ReportWalls(3);
      shown = {"标签1", "失败提示", "登录提示", "任务报告", "任务进度"};
    }
    const int chromium = choice->findText(QStringLiteral("Chromium：Default"));
    QVERIFY(chromium > 0);
    choice->setCurrentIndex(chromium);
    if (width == 0) rig.window.SetStatus(std::string(200, 'x'));

    rig.window.resize(width == 0 ? QSize(1, 1) : QSize(width, 700));
    rig.window.layout()->activate();
    QCOMPARE(rig.window.width(), width == 0 ? rig.window.minimumWidth() : width);
    QTRY_VERIFY(width != 0 || status->text().size() == 200);
    rig.window.layout()->activate();

    for (const QString& piece : kPieces) {
      QCOMPARE(rig.Find(piece.toUtf8().constData())->isVisible(), shown.contains(piece));
    }
    // The whole window holds, and only a changing line may be cut, its
    // tool tip holding it whole.
    QStringList faults;
    QStringList everything = testing::kMainWindowControls;
    everything.removeAll("标签1");
    for (const QString& fault : testing::LayoutFaults(&rig.window, everything + shown)) {
      const QString name = fault.section(':', 0, 0);
      auto* line = rig.window.findChild<app::StatusLine*>(name);
      const bool givenWay =
          line && fault.contains("text needs") && line->Cut() && line->toolTip() == line->text();
      if (!givenWay || width != 0) faults << fault;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    if (width == 0) {
      QVERIFY(status->Cut());
      QCOMPARE(status->toolTip(), QString(200, 'x'));
    } else {
      QVERIFY(!status->Cut());
      QCOMPARE(status->toolTip(), QString());
    }
    // A clear gap between neighbours: two texts never read as one.
    QList<QRect> places;
    for (const QString& name : shown)
      places << testing::PlaceIn(&rig.window, rig.Find(name.toUtf8().constData()));
    std::sort(places.begin(), places.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    for (int k = 1; k < places.size(); ++k) {
      QVERIFY2(places[k].left() - places[k - 1].right() > 8,
               qPrintable(QStringLiteral("gap of %1 px").arg(places[k].left() - places[k - 1].right() - 1)));
    }

    // 登录信息 shows its whole choice in the room its style gives the text.
    QStyleOptionComboBox option;
    option.initFrom(choice);
    option.currentText = choice->currentText();
    const QRect field =
        choice->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, choice);
    QVERIFY2(choice->fontMetrics().horizontalAdvance(choice->currentText()) <= field.width(),
             qPrintable(QStringLiteral("%1 needs %2 px, has %3")
                            .arg(choice->currentText())
                            .arg(choice->fontMetrics().horizontalAdvance(choice->currentText()))
                            .arg(field.width())));
  }
};

QTEST_MAIN(StatusRowTest)
#include "status_row_test.moc"
