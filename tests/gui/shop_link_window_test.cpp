// The shop link window as a user meets it: opened from the main window's
// 按钮3, controls found by name, walks against the local test site, 确定
// and closing while a walk is on.
#include "app/shop_link_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/application_setup.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/sign_in_choice.h"
#include "layout_checks.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"
#include "support/test_site.h"
#include "support/todays_shop_pages.h"
#include "text/gbk_text.h"

using namespace taotu;

namespace {

// A Tmall shop on the test site: its listing pages and the links they yield.
struct TmallShop {
  std::string host;  // "http://<name>.tmall.com"

  std::string FirstPage() const { return host + "/search.htm?search=y"; }
  std::string Page(int i) const { return host + "/search.htm?search=y&pageNo=" + std::to_string(i); }
  static std::string Link(const std::string& id) { return "http://detail.tmall.com/item.htm?id=" + id; }

  // The fixture page of a shop of `pages` pages listing `ids`, in GBK.
  static std::string Listing(int pages, const std::vector<std::string>& ids) {
    std::string items;
    for (const std::string& id : ids) {
      const std::string href = Link(id) + "&rn=5c1e&abbucket=3";
      items += "<dl class=\"item\"><dt class=\"photo\"><a href=\"" + href +
               "\"><img src=\"x.jpg\"></a></dt>\n" + "<dd class=\"detail\"><a href=\"" + href +
               "\">春装新款连衣裙</a></dd></dl>\n";
    }
    std::string page = testing::ReadFileBytes(std::string(TAOTU_TEST_DATA) + "/shops/tmall_search.html");
    page =
        text::ReplaceAll(page, "@PAGER@", "<b class=\"ui-page-s-len\">1/" + std::to_string(pages) + "</b>");
    return platform::Utf8ToGbk(text::ReplaceAll(page, "@ITEMS@", items));
  }

  // Page i lists pages[i - 1]; the first page shows page 1's items. With a
  // cookie ("name=value"), only to a request that carries it: others are
  // sent to the login page.
  void Serve(testing::TestSite& site, const std::vector<std::vector<std::string>>& pages,
             std::optional<int> slowPage = std::nullopt, const std::string& cookie = "") const {
    const int n = static_cast<int>(pages.size());
    const auto gated = [&cookie](testing::Reply reply) {
      reply.onlyWithCookie = cookie;
      reply.loginPage = "http://login.taobao.com/member/login.jhtml";
      return reply;
    };
    site.Serve(FirstPage(), gated(testing::Answer(200, Listing(n, pages[0]))));
    for (int i = 1; i <= n; ++i) {
      testing::Reply reply = testing::Answer(200, Listing(n, pages[i - 1]));
      if (slowPage == i) reply.delay = std::chrono::milliseconds(800);
      site.Serve(Page(i), gated(reply));
    }
  }

  // 编辑框2 as Qt shows it: one link a line.
  static QString ListText(const std::vector<std::string>& ids) {
    QString list;
    for (const std::string& id : ids) list += QString::fromStdString(Link(id)) + '\n';
    return list;
  }
};

// The main window as main() makes it, with the test site as every host,
// no pause between listing pages and the kept walks in a folder of its own.
struct Rig {
  testing::TestSite site;
  testing::TempDir cache;
  platform::PathCodec paths;
  platform::NativeFileSystem files{paths};
  std::unique_ptr<app::MainWindow> window;

  Rig() {
    qputenv("XDG_CACHE_HOME", cache.Path().c_str());
    qputenv("TAOTU_LISTING_PAUSE_MS", "0");
    qputenv("http_proxy", site.ProxyUrl().c_str());
    qunsetenv("HTTP_PROXY");
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    window = std::make_unique<app::MainWindow>(paths, files);
  }

  // 按钮3 clicked: the window it opens, modal over the main window.
  app::ShopLinkWindow* Open() {
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    window->findChild<QAbstractButton*>(QStringLiteral("按钮3"))->click();
    auto* opened = qobject_cast<app::ShopLinkWindow*>(QApplication::activeModalWidget());
    if (opened && !QTest::qWaitForWindowExposed(opened)) return nullptr;
    return opened;
  }
};

template <class T = QWidget>
T* Find(QWidget* window, const char* name) {
  T* found = window->findChild<T*>(QString::fromUtf8(name));
  if (!found) qFatal("no control %s", name);
  return found;
}

QMessageBox* ShownMessage(QWidget* window) {
  for (QMessageBox* box : window->findChildren<QMessageBox*>()) {
    if (box->isVisible()) return box;
  }
  return nullptr;
}

// The shown message's text, after OK has closed it; null when none came.
QString TakeMessage(QWidget* window) {
  if (!QTest::qWaitFor([&] { return ShownMessage(window) != nullptr; }, 5000)) return {};
  QMessageBox* box = ShownMessage(window);
  const QString text = box->windowTitle() == "信息：" ? box->text() : "wrong title: " + box->windowTitle();
  box->button(QMessageBox::Ok)->click();
  return text;
}

QString TextOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return edit->toPlainText();
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text();
  return {};
}

}  // namespace

class ShopLinkWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void windowFrame();
  void layoutHolds_data();
  void layoutHolds();
  void enterInAddressFetches();
  void controls_data();
  void controls();
  void refusedAddresses_data();
  void refusedAddresses();
  void walkFillsListAndCount();
  void failedPagesOfferedAgain();
  void walkBehindALoginWallWithTheCookiesChosen();
  void walkerMessageFromItsThread();
  void todaysShopStoppedAndGoneOnWith();
  void confirmHandsOverLinks();
  void closingMidWalk_data();
  void closingMidWalk();
};

void ShopLinkWindowTest::windowFrame() {
  Rig rig;
  app::ShopLinkWindow* shop = rig.Open();
  QVERIFY(shop);
  QCOMPARE(shop->windowTitle(), QString("批量获取宝贝链接"));
  QCOMPARE(shop->geometry(), QRect(50, 50, 591, 475));
  QVERIFY(shop->isModal());
  QCOMPARE(shop->parentWidget(), rig.window.get());
  // The main window takes no input while it is open.
  QVERIFY(QApplication::activeModalWidget() == shop);

  const QStringList lines = Find<QLabel>(shop, "标签3")->text().split('\n');
  QCOMPARE(lines.size(), 4);
  QCOMPARE(lines[0], QString("店铺地址输入示例："));
  const QStringList sites = {"天猫店铺：http://", "淘宝店铺：http://", "1688店铺：http://"};
  const QStringList domains = {".tmall.com", ".taobao.com", ".1688.com"};
  for (int i = 0; i < 3; ++i) {
    QVERIFY2(lines[i + 1].startsWith(sites[i]) && lines[i + 1].endsWith(domains[i]),
             qPrintable(lines[i + 1]));
    QVERIFY(!lines[i + 1].mid(sites[i].size()).contains('/'));
  }

  shop->close();
  QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 5000);
}

void ShopLinkWindowTest::initTestCase() { app::UseProgramFont(*qApp); }

void ShopLinkWindowTest::layoutHolds_data() {
  QTest::addColumn<QSize>("size");    // empty: as small as the window goes
  QTest::addColumn<bool>("walking");  // the progress bar shown
  QTest::newRow("as it opens") << QSize(591, 475) << false;
  QTest::newRow("least") << QSize() << false;
  QTest::newRow("least, walking") << QSize() << true;
  QTest::newRow("large") << QSize(900, 700) << true;
}

void ShopLinkWindowTest::layoutHolds() {
  QFETCH(QSize, size);
  QFETCH(bool, walking);
  Rig rig;
  app::ShopLinkWindow* shop = rig.Open();
  QVERIFY(shop);
  const QSize listOpened = Find(shop, "编辑框2")->size();
  // While a walk runs 停止 is there; after a walk cut short, 继续.
  const QStringList buttons = {walking ? "停止" : "继续"};
  if (walking) shop->SetProgressVisible(true);
  for (const QString& button : buttons) Find(shop, button.toUtf8().constData())->show();
  shop->layout()->activate();
  const QSize least = shop->minimumSize();
  QVERIFY2(least.width() <= 591 && least.height() <= 475 && !least.isEmpty(),
           qPrintable(QStringLiteral("least size %1 x %2").arg(least.width()).arg(least.height())));

  shop->resize(size.isEmpty() ? QSize(1, 1) : size);
  QCOMPARE(shop->size(), size.isEmpty() ? least : size);
  shop->layout()->activate();
  QStringList controls = testing::kShopWindowControls;
  controls << buttons;
  if (walking) controls << "进度条1";
  const QStringList faults = testing::LayoutFaults(shop, controls);
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  // Every example line is there to read, 1688's last.
  auto* examples = Find<QLabel>(shop, "标签3");
  const QStringList lines = examples->text().split('\n');
  QCOMPARE(lines.size(), 4);
  QVERIFY(examples->contentsRect().height() >= lines.size() * examples->fontMetrics().lineSpacing());
  if (size.width() > 591) {
    QVERIFY(Find(shop, "编辑框2")->width() > listOpened.width());
    QVERIFY(Find(shop, "编辑框2")->height() > listOpened.height());
  }
}

void ShopLinkWindowTest::enterInAddressFetches() {
  Rig rig;
  const TmallShop tmall{"http://enter.tmall.com"};
  tmall.Serve(rig.site, {{"601"}});
  app::ShopLinkWindow* shop = rig.Open();
  QVERIFY(shop);
  auto* address = Find<QLineEdit>(shop, "编辑框1");
  address->setFocus();
  QTRY_VERIFY_WITH_TIMEOUT(address->hasFocus(), 5000);

  // Empty: 获取 refuses it, and no other button is pressed.
  QTest::keyClick(address, Qt::Key_Return);
  QCOMPARE(TakeMessage(shop), QString("店铺地址不能不输入的！"));
  QVERIFY(shop->isVisible());

  address->setText("enter.tmall.com");
  QTest::keyClick(address, Qt::Key_Enter);
  auto* fetch = Find<QAbstractButton>(shop, "按钮1");
  QTRY_VERIFY_WITH_TIMEOUT(rig.site.RequestCount(tmall.Page(1)) == 1 && fetch->isEnabled(), 20000);
  QCOMPARE(Find<QPlainTextEdit>(shop, "编辑框2")->toPlainText(), TmallShop::ListText({"601"}));
  QVERIFY(shop->isVisible());
}

void ShopLinkWindowTest::controls_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("text");  // null: not fixed here
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<bool>("shown");

  struct Row {
    const char* name;
    const char* kind;
    QString text;
    bool enabled = true;
    bool shown = true;
  };
  const Row rows[] = {
      {"标签1", "QLabel", "淘宝、天猫、阿里店铺地址："},
      {"编辑框1", "QLineEdit", ""},
      {"按钮1", "QPushButton", "获取"},
      {"标签3", "QLabel", QString()},
      {"进度条1", "QProgressBar", QString(), true, false},
      {"标签2", "QLabel", "整店宝贝链接："},
      {"标签4", "QLabel", ""},
      {"按钮3", "QPushButton", "清空"},
      {"按钮2", "QPushButton", "确定"},
      {"编辑框2", "QPlainTextEdit", "", false},
  };
  for (const Row& row : rows) {
    QTest::newRow(row.name) << row.kind << row.text << row.enabled << row.shown;
  }
}

void ShopLinkWindowTest::controls() {
  QFETCH(QString, kind);
  QFETCH(QString, text);
  QFETCH(bool, enabled);
  QFETCH(bool, shown);

  Rig rig;
  app::ShopLinkWindow* shop = rig.Open();
  QVERIFY(shop);
  QWidget* control = Find(shop, QTest::currentDataTag());
  QVERIFY(control->inherits(kind.toUtf8().constData()));
  if (!text.isNull()) QCOMPARE(TextOf(control), text);
  QCOMPARE(control->isEnabled(), enabled);
  QCOMPARE(control->isVisible(), shown);
}

void ShopLinkWindowTest::refusedAddresses_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("message");  // after the example caption when it ends with "\n\n"
  QTest::addColumn<QString>("afterwards");

  QTest::newRow("empty") << ""
                         << "店铺地址不能不输入的！"
                         << "";
  QTest::newRow("no shop domain, scheme kept") << "www.example.com/shop"
                                               << "请输入正确的店铺地址？！\n\n"
                                               << "http://www.example.com/shop";
}

void ShopLinkWindowTest::refusedAddresses() {
  QFETCH(QString, typed);
  QFETCH(QString, message);
  QFETCH(QString, afterwards);

  Rig rig;
  app::ShopLinkWindow* shop = rig.Open();
  QVERIFY(shop);
  Find<QLineEdit>(shop, "编辑框1")->setText(typed);
  auto* fetch = Find<QAbstractButton>(shop, "按钮1");
  fetch->click();

  if (message.endsWith("\n\n")) message += Find<QLabel>(shop, "标签3")->text();
  QCOMPARE(TakeMessage(shop), message);
  QVERIFY(fetch->isEnabled());
  QCOMPARE(Find<QLineEdit>(shop, "编辑框1")->text(), afterwards);
  QVERIFY(shop->isVisible());
  QCOMPARE(rig.site.Requests().size(), std::size_t{0});
}

// A walk that missed listing pages says so in its count line and offers to
// fetch those pages again; once they came, the line is whole again.
void ShopLinkWindowTest::failedPagesOfferedAgain() {
  Rig rig;
  const TmallShop tmall{"http://retry.tmall.com"};
  tmall.Serve(rig.site, {{"501"}, {"502"}, {"503"}});
  rig.site.ServeInTurn(tmall.Page(2),
                       {testing::Answer(404, "gone"), testing::Answer(200, TmallShop::Listing(3, {"502"}))});
  app::ShopLinkWindow* shop = rig.Open();
  QVERIFY(shop);
  auto* fetch = Find<QAbstractButton>(shop, "按钮1");
  auto* retry = Find<QAbstractButton>(shop, "重新获取");
  auto* count = Find<QLabel>(shop, "标签4");
  QVERIFY(retry->isHidden());
  Find<QLineEdit>(shop, "编辑框1")->setText("http://retry.tmall.com");
  fetch->click();
  QTRY_VERIFY_WITH_TIMEOUT(!retry->isHidden(), 20000);
  QCOMPARE(count->text(), QString("共获得 2 个宝贝链接！（1 页获取失败）"));
  QCOMPARE(retry->text(), QString("重新获取失败的 1 页"));
  QVERIFY(Find<QLabel>(shop, "提示")->text().contains(QString::fromStdString(tmall.Page(2))));

  retry->click();
  QTRY_COMPARE_WITH_TIMEOUT(count->text(), QString("共获得 3 个宝贝链接！"), 20000);
  QTRY_VERIFY(fetch->isEnabled());
  QVERIFY(retry->isHidden());
  QCOMPARE(Find<QPlainTextEdit>(shop, "编辑框2")->toPlainText(), TmallShop::ListText({"501", "503", "502"}));
  QCOMPARE(rig.site.RequestCount(tmall.Page(1)), 1);
}

void ShopLinkWindowTest::walkFillsListAndCount() {
  Rig rig;
  const TmallShop tmall{"http://gui.tmall.com"};
  tmall.Serve(rig.site, {{"301", "302"}, {"303", "301", "304"}});
  app::ShopLinkWindow* shop = rig.Open();
  QVERIFY(shop);
  auto* address = Find<QLineEdit>(shop, "编辑框1");
  auto* fetch = Find<QAbstractButton>(shop, "按钮1");
  auto* list = Find<QPlainTextEdit>(shop, "编辑框2");
  auto* count = Find<QLabel>(shop, "标签4");
  auto* bar = Find<QProgressBar>(shop, "进度条1");

  // Typed without a scheme and with a path: cut back to the host.
  address->setText("gui.tmall.com/index.htm?spm=a1z10.1");
  fetch->click();
  QCOMPARE(address->text(), QString("http://gui.tmall.com"));
  QVERIFY(!fetch->isEnabled());
  QTRY_VERIFY_WITH_TIMEOUT(fetch->isEnabled(), 20000);

  QCOMPARE(list->toPlainText(), TmallShop::ListText({"301", "302", "303", "304"}));
  QCOMPARE(count->text(), QString("共获得 4 个宝贝链接！"));
  QCOMPARE(bar->value(), 100);
  QVERIFY(!bar->isVisible());
  QCOMPARE(rig.site.RequestCount(tmall.Page(2)), 1);
  QVERIFY(ShownMessage(shop) == nullptr);

  // 清空 empties address and list; the count goes on from where it was.
  Find<QAbstractButton>(shop, "按钮3")->click();
  QCOMPARE(address->text(), QString());
  QCOMPARE(list->toPlainText(), QString());
  QCOMPARE(count->text(), QString("共获得 4 个宝贝链接！"));

  address->setText("http://gui.tmall.com");
  fetch->click();
  QTRY_VERIFY_WITH_TIMEOUT(fetch->isEnabled() && rig.site.RequestCount(tmall.Page(2)) == 2, 20000);
  QCOMPARE(list->toPlainText(), TmallShop::ListText({"301", "302", "303", "304"}));
  QCOMPARE(count->text(), QString("共获得 8 个宝贝链接！"));
}

// 登录信息 of the main window signs the walks in: a shop whose pages the
// site shows only with a session cookie is collected with the cookie file
// chosen there, and not without it.
void ShopLinkWindowTest::walkBehindALoginWallWithTheCookiesChosen() {
  Rig rig;
  const TmallShop tmall{"http://walled.tmall.com"};
  tmall.Serve(rig.site, {{"501", "502"}, {"503"}}, std::nullopt, "cookie2=gui-session");
  testing::TempDir dir;
  const std::string cookies = dir.Path() + "/cookies.txt";
  testing::WriteFileBytes(cookies, ".tmall.com\tTRUE\t/\tFALSE\t0\tcookie2\tgui-session\n");
  auto* choice = Find<app::SignInChoice>(rig.window.get(), "登录信息");
  QCOMPARE(choice->currentText(), QString("不使用"));

  app::ShopLinkWindow* shop = rig.Open();
  QVERIFY(shop);
  auto* address = Find<QLineEdit>(shop, "编辑框1");
  auto* fetch = Find<QAbstractButton>(shop, "按钮1");
  auto* list = Find<QPlainTextEdit>(shop, "编辑框2");
  address->setText("http://walled.tmall.com");
  fetch->click();
  QTRY_VERIFY_WITH_TIMEOUT(fetch->isEnabled() && rig.site.RequestCount(tmall.FirstPage()) == 1, 20000);
  QCOMPARE(list->toPlainText(), QString());
  TakeMessage(shop);  // whatever the walk said of the login page

  signin::SignInSource source;
  source.cookieFile = cookies;
  choice->Select(source);
  QCOMPARE(choice->currentText(), QString("Cookie 文件：cookies.txt"));
  fetch->click();
  QTRY_VERIFY_WITH_TIMEOUT(fetch->isEnabled() && rig.site.RequestCount(tmall.Page(2)) == 1, 20000);
  QCOMPARE(list->toPlainText(), TmallShop::ListText({"501", "502", "503"}));

  // A cookie file that is gone: the walk does not start, and says why.
  std::filesystem::remove(cookies);
  fetch->click();
  QVERIFY(TakeMessage(shop).contains("cookies.txt"));
  QCOMPARE(rig.site.RequestCount(tmall.FirstPage()), 2);
}

void ShopLinkWindowTest::walkerMessageFromItsThread() {
  Rig rig;  // the shop's pages are not on the site
  app::ShopLinkWindow* shop = rig.Open();
  QVERIFY(shop);
  Find<QLineEdit>(shop, "编辑框1")->setText("gone.tmall.com");
  auto* fetch = Find<QAbstractButton>(shop, "按钮1");
  fetch->click();

  QCOMPARE(TakeMessage(shop),
           QString("店铺首页获取失败：http://gone.tmall.com/search.htm?search=y HTTP 404"));
  QTRY_VERIFY_WITH_TIMEOUT(fetch->isEnabled(), 10000);
  QVERIFY(Find<QLabel>(shop, "提示")->text().contains("http://gone.tmall.com/search.htm?search=y"));
  QCOMPARE(Find<QPlainTextEdit>(shop, "编辑框2")->toPlainText(), QString());
}

// A shop of today's search, stopped half-way with 停止: what came stays,
// and 继续, in a later window too, goes on from the page the walk reached
// without asking again for the pages it has.
void ShopLinkWindowTest::todaysShopStoppedAndGoneOnWith() {
  Rig rig;
  const testing::AsyncShop tmall{"http://today.tmall.com", "detail.tmall.com"};
  const std::vector<std::vector<std::string>> pages = {{"701", "702"}, {"703"}, {"704"}, {"705"}};
  tmall.Serve(rig.site, pages);
  // Page 3 does not come while the walk runs.
  testing::Reply held = testing::Answer(200, tmall.Answer(3, 4, pages[2]));
  held.delay = std::chrono::seconds(20);
  rig.site.Serve(tmall.Page(3), held);
  const auto listText = [&tmall](const std::vector<std::string>& ids) {
    QString list;
    for (const std::string& id : ids) list += QString::fromStdString(tmall.Link(id)) + '\n';
    return list;
  };

  QPointer<app::ShopLinkWindow> shop = rig.Open();
  QVERIFY(shop);
  auto* stop = Find<QAbstractButton>(shop, "停止");
  auto* goOn = Find<QAbstractButton>(shop, "继续");
  QVERIFY(stop->isHidden() && goOn->isHidden());
  Find<QLineEdit>(shop, "编辑框1")->setText("today.tmall.com");
  Find<QAbstractButton>(shop, "按钮1")->click();
  QVERIFY(stop->isVisible());
  QTRY_VERIFY_WITH_TIMEOUT(rig.site.RequestCount(tmall.Page(3)) == 1, 10000);
  stop->click();

  auto* fetch = Find<QAbstractButton>(shop, "按钮1");
  QTRY_VERIFY_WITH_TIMEOUT(fetch->isEnabled() && goOn->isVisible(), 5000);
  QVERIFY(stop->isHidden());
  QCOMPARE(Find<QPlainTextEdit>(shop, "编辑框2")->toPlainText(), listText({"701", "702", "703"}));
  QCOMPARE(Find<QLabel>(shop, "标签4")->text(), QString("共获得 3 个宝贝链接！"));
  QCOMPARE(Find<QLabel>(shop, "提示")->text(), QString("已停止获取。按「继续」从第 3 页继续获取"));
  QVERIFY(ShownMessage(shop) == nullptr);
  shop->close();
  QTRY_VERIFY_WITH_TIMEOUT(shop.isNull(), 5000);

  // Another day, another window: 继续 is offered for that shop alone.
  rig.site.Serve(tmall.Page(3), testing::Answer(200, tmall.Answer(3, 4, pages[2])));
  shop = rig.Open();
  QVERIFY(shop);
  goOn = Find<QAbstractButton>(shop, "继续");
  auto* address = Find<QLineEdit>(shop, "编辑框1");
  address->setText("other.tmall.com");
  QVERIFY(goOn->isHidden());
  address->setText("https://today.tmall.com/search.htm");
  QVERIFY(goOn->isVisible());
  goOn->click();
  QTRY_VERIFY_WITH_TIMEOUT(Find<QAbstractButton>(shop, "按钮1")->isEnabled() && goOn->isHidden(), 10000);
  QCOMPARE(Find<QPlainTextEdit>(shop, "编辑框2")->toPlainText(),
           listText({"701", "702", "703", "704", "705"}));
  QCOMPARE(Find<QLabel>(shop, "标签4")->text(), QString("共获得 5 个宝贝链接！"));
  QVERIFY(ShownMessage(shop) == nullptr);
  QCOMPARE(rig.site.RequestCount(tmall.SearchPage()), 1);
  for (int i : {1, 2, 4}) QCOMPARE(rig.site.RequestCount(tmall.Page(i)), 1);
  QCOMPARE(rig.site.RequestCount(tmall.Page(5)), 0);
  // The walk has ended: nothing more to go on with.
  address->setText("today.tmall.com");
  QVERIFY(goOn->isHidden());
}

void ShopLinkWindowTest::confirmHandsOverLinks() {
  Rig rig;
  const TmallShop tmall{"http://hand.tmall.com"};
  tmall.Serve(rig.site, {{"401", "402"}});
  rig.window->SetAddressList(platform::Utf8ToGbk("http://img.alicdn.com/old.jpg\r\n"));
  QPointer<app::ShopLinkWindow> shop = rig.Open();
  QVERIFY(shop);
  auto* confirm = Find<QAbstractButton>(shop, "按钮2");

  // Nothing collected yet: the window stays and the main list is kept.
  confirm->click();
  QCOMPARE(TakeMessage(shop), QString("您还未获取一个链接呢！"));
  QVERIFY(shop->isVisible());
  QCOMPARE(rig.window->AddressList(), std::string("http://img.alicdn.com/old.jpg\r\n"));

  Find<QLineEdit>(shop, "编辑框1")->setText("hand.tmall.com");
  Find<QAbstractButton>(shop, "按钮1")->click();
  QTRY_VERIFY_WITH_TIMEOUT(Find<QAbstractButton>(shop, "按钮1")->isEnabled(), 20000);
  confirm->click();

  // Replaced, not appended to; the window goes.
  QCOMPARE(rig.window->AddressList(), TmallShop::Link("401") + "\r\n" + TmallShop::Link("402") + "\r\n");
  QTRY_VERIFY_WITH_TIMEOUT(shop.isNull(), 5000);
  QVERIFY(QApplication::activeModalWidget() == nullptr);

  // The list handed over can be taken back with Ctrl+Z.
  auto* list = Find<QPlainTextEdit>(rig.window.get(), "编辑框4");
  rig.window->activateWindow();
  list->setFocus(Qt::MouseFocusReason);
  QTRY_VERIFY_WITH_TIMEOUT(list->hasFocus(), 5000);
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(rig.window->AddressList(), std::string("http://img.alicdn.com/old.jpg\r\n"));
}

void ShopLinkWindowTest::closingMidWalk_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<bool>("handedOver");
  QTest::newRow("close box") << "close" << false;
  QTest::newRow("确定") << "confirm" << true;
  QTest::newRow("main window goes") << "destroy main" << false;
}

void ShopLinkWindowTest::closingMidWalk() {
  QFETCH(QString, how);
  QFETCH(bool, handedOver);

  Rig rig;
  const TmallShop tmall{"http://slow.tmall.com"};
  tmall.Serve(rig.site, {{"501", "502"}, {"503"}, {"504"}}, 2);
  const std::string before = platform::Utf8ToGbk("http://img.alicdn.com/kept.jpg\r\n");
  rig.window->SetAddressList(before);
  QPointer<app::ShopLinkWindow> shop = rig.Open();
  QVERIFY(shop);
  Find<QLineEdit>(shop, "编辑框1")->setText("slow.tmall.com");
  Find<QAbstractButton>(shop, "按钮1")->click();

  // Page 1 is listed and the walker waits for page 2.
  QTRY_VERIFY_WITH_TIMEOUT(rig.site.RequestCount(tmall.Page(2)) == 1, 10000);
  QCOMPARE(Find<QPlainTextEdit>(shop, "编辑框2")->toPlainText(), TmallShop::ListText({"501", "502"}));

  if (how == "close") {
    shop->close();
  } else if (how == "confirm") {
    Find<QAbstractButton>(shop, "按钮2")->click();
  } else {
    rig.window.reset();
  }

  // The walker has ended by now: the window is gone without a further page.
  if (rig.window) {
    QTRY_VERIFY_WITH_TIMEOUT(shop.isNull(), 5000);
    const std::string expected =
        handedOver ? TmallShop::Link("501") + "\r\n" + TmallShop::Link("502") + "\r\n" : before;
    QCOMPARE(rig.window->AddressList(), expected);
  } else {
    QVERIFY(shop.isNull());
  }
  QTest::qWait(300);
  QCOMPARE(rig.site.RequestCount(tmall.Page(3)), 0);
}

QTEST_MAIN(ShopLinkWindowTest)
#include "shop_link_window_test.moc"
