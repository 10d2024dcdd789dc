// The windows as a developer sees them: drawn by a real X server (Xvfb) in
// the program's CJK font at the scale QT_SCALE_FACTOR sets, saved as PNG
// files into TAOTU_SCREENSHOTS, and checked for controls cut off or lying on
// each other.
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLayout>
#include <QPixmap>
#include <QScreen>
#include <QtTest>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "app/application_setup.h"
#include "app/main_window.h"
#include "app/shop_link_window.h"
#include "app/tray_and_menu.h"
#include "app/window_memory.h"
#include "layout_checks.h"
#include "platform/file_system.h"

using namespace taotu;

namespace {

double Scale() { return qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble(); }

// Resizes the window (to its least size when `size` is empty), draws it and
// saves the picture as NAME-scaleN.png; the faults found, none when all is well.
QStringList DrawAndCheck(QWidget* window, QSize size, const QString& name, const QStringList& controls) {
  window->resize(size.isEmpty() ? window->minimumSize() : size);
  window->layout()->activate();
  QCoreApplication::processEvents();
  QStringList faults = testing::LayoutFaults(window, controls);

  const QPixmap picture = window->grab();
  const QSize expected = window->size() * Scale();
  if (picture.size() != expected) {
    faults << QStringLiteral("drawn at %1 x %2 pixels, not %3 x %4")
                  .arg(picture.width())
                  .arg(picture.height())
                  .arg(expected.width())
                  .arg(expected.height());
  }
  // Each button and label shows some ink where its text is: a font that
  // draws nothing, or a control drawn over, would leave it blank.
  const QImage image = picture.toImage();
  for (const QString& control : controls) {
    QWidget* widget = window->findChild<QWidget*>(control);
    if (!widget || !(qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget))) continue;
    const QRect place = testing::PlaceIn(window, widget);
    const QRect pixels(place.topLeft() * Scale(), place.size() * Scale());
    // Ink: pixels well apart from the control's most common grey, its ground.
    std::array<int, 256> greys{};
    for (int y = pixels.top(); y <= pixels.bottom() && y < image.height(); ++y) {
      for (int x = pixels.left(); x <= pixels.right() && x < image.width(); ++x)
        ++greys[qGray(image.pixel(x, y))];
    }
    const int ground = static_cast<int>(std::max_element(greys.begin(), greys.end()) - greys.begin());
    int ink = 0;
    for (int grey = 0; grey < 256; ++grey) {
      if (std::abs(grey - ground) >= 30) ink += greys[grey];
    }
    if (ink < 10) faults << control + QStringLiteral(": nothing drawn");
  }

  const QString folder = qEnvironmentVariable("TAOTU_SCREENSHOTS", QDir::currentPath());
  QDir().mkpath(folder);
  const QString file = QDir(folder).filePath(QStringLiteral("%1-scale%2.png").arg(name).arg(Scale()));
  if (!picture.save(file)) faults << QStringLiteral("cannot write ") + file;
  qInfo("%s", qPrintable(file));
  return faults;
}

}  // namespace

class WindowScreenshotTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    app::UseProgramFont(*qApp);
    app::LoadQtTranslations(*qApp);
    QVERIFY2(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")),
             "Noto Sans CJK SC is missing: apt install fonts-noto-cjk");
    QCOMPARE(QFontInfo(qApp->font()).family(), QStringLiteral("Noto Sans CJK SC"));
  }

  void mainWindow_data() {
    QTest::addColumn<QSize>("size");  // empty: its least size
    QTest::newRow("window") << QSize(1068, 648);
    QTest::newRow("window-least") << QSize();
  }

  void mainWindow() {
    QFETCH(QSize, size);
    platform::PathCodec paths;
    platform::NativeFileSystem files(paths);
    app::MainWindow window(paths, files);
    new app::ContextMenu(&window);
    window.SetSaveFolder("/home/taotu/图片/淘图");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.devicePixelRatio(), Scale());
    const QStringList faults =
        DrawAndCheck(&window, size, QTest::currentDataTag(), testing::kMainWindowControls);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }

  // As the program opens it with nothing remembered: wholly inside the
  // screen's room, every control whole.
  void opensInsideTheScreen() {
    platform::PathCodec paths;
    platform::NativeFileSystem files(paths);
    app::MainWindow window(paths, files);
    new app::ContextMenu(&window);
    window.SetSaveFolder("/home/taotu/图片/淘图");
    app::PlaceOnScreen(window, std::nullopt);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect room = window.screen()->availableGeometry();
    QVERIFY2(room.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on a room of %5x%6")
                            .arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())
                            .arg(room.width())
                            .arg(room.height())));
    const QString name = QStringLiteral("window-on-%1x%2").arg(room.width()).arg(room.height());
    const QStringList faults = DrawAndCheck(&window, window.size(), name, testing::kMainWindowControls);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }

  void shopWindow_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("shop-window") << QSize(591, 475);
    QTest::newRow("shop-window-least") << QSize();
  }

  void shopWindow() {
    QFETCH(QSize, size);
    platform::PathCodec paths;
    platform::NativeFileSystem files(paths);
    app::MainWindow main(paths, files);
    app::ShopLinkWindow shop(main);
    shop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shop));
    const QStringList faults =
        DrawAndCheck(&shop, size, QTest::currentDataTag(), testing::kShopWindowControls);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }
};

QTEST_MAIN(WindowScreenshotTest)
#include "window_screenshot_test.moc"
