#include "app/shop_link_window.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <type_traits>

#include "app/qt_text.h"
#include "app/window_controls.h"
#include "app/window_thread.h"
#include "frontend/desktop_folders.h"
#include "shoplinks/shop_link_collector.h"
#include "shoplinks/shop_runs.h"
#include "shoplinks/shop_walkers.h"
#include "text/gbk_literal.h"

namespace taotu::app {

using text::operator""_gbk;

namespace {

// A button as the main window makes them, which Enter in the address box
// must not press.
QPushButton* MakeDialogButton(QWidget* parent, const char* name, const QString& text, QSize least) {
  QPushButton* button = MakeButton(parent, name, text, least);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

ShopLinkWindow::ShopLinkWindow(job::JobView& main, QWidget* parent,
                               std::function<signin::LoadedSignIn()> signIn)
    : QDialog(parent),
      main_(main),
      signIn_(std::move(signIn)),
      limits_(platform::LimitsFromEnvironment()),
      http_(platform::MakeHttpClient(limits_)) {
  if (const std::string kept = frontend::ShopWalksFolder(); !kept.empty()) {
    keeper_ = std::make_unique<shoplinks::WalkKeeper>(files_, paths_.FromNative(kept));
  }
  setWindowTitle(QStringLiteral("批量获取宝贝链接"));
  setModal(true);
  BuildControls();
  // The layout sets the least size that shows every control whole.
  setGeometry(50, 50, 591, 475);
}

ShopLinkWindow::~ShopLinkWindow() { StopWalker(); }

void ShopLinkWindow::BuildControls() {
  auto* addressCaption = Named(new QLabel(QStringLiteral("淘宝、天猫、阿里店铺地址："), this), "标签1");
  addressEdit_ = Named(new QLineEdit(this), "编辑框1");
  addressEdit_->setMinimumWidth(240);  // a shop's address in view, however small the window
  fetchButton_ = MakeDialogButton(this, "按钮1", QStringLiteral("获取"), {40, 24});
  connect(fetchButton_, &QPushButton::clicked, this, &ShopLinkWindow::OnFetchClicked);
  // Enter in the address box fetches (see eventFilter).
  addressEdit_->installEventFilter(this);

  auto* examples = Named(new QLabel(ToQt(shoplinks::ExampleCaption()), this), "标签3");
  examples->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  examples->setTextInteractionFlags(Qt::TextSelectableByMouse);

  progress_ = Named(new QProgressBar(this), "进度条1");
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setFixedWidth(136);
  // Nothing to show until a walk begins; the walker shows it.
  progress_->hide();

  auto* listCaption = Named(new QLabel(QStringLiteral("整店宝贝链接："), this), "标签2");
  count_ = Named(new QLabel(this), "标签4");
  count_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* clear = MakeDialogButton(this, "按钮3", QStringLiteral("清空"), {48, 32});
  connect(clear, &QPushButton::clicked, this, &ShopLinkWindow::OnClearClicked);
  retryButton_ = MakeDialogButton(this, "重新获取", QStringLiteral("重新获取失败的页"), {88, 32});
  retryButton_->setToolTip(QStringLiteral("再获取一次上次没有获取到的列表页"));
  retryButton_->hide();
  connect(retryButton_, &QPushButton::clicked, this, &ShopLinkWindow::OnRetryClicked);
  stopButton_ = MakeDialogButton(this, "停止", QStringLiteral("停止"), {48, 32});
  stopButton_->setToolTip(QStringLiteral("停下获取，以后按「继续」从停下的那一页接着获取"));
  stopButton_->hide();
  connect(stopButton_, &QPushButton::clicked, this, &ShopLinkWindow::OnStopClicked);
  goOnButton_ = MakeDialogButton(this, "继续", QStringLiteral("继续"), {48, 32});
  goOnButton_->setToolTip(QStringLiteral("从上次停下的那一页接着获取这家店铺"));
  goOnButton_->hide();
  connect(goOnButton_, &QPushButton::clicked, this, &ShopLinkWindow::OnGoOnClicked);
  connect(addressEdit_, &QLineEdit::textChanged, this, &ShopLinkWindow::OfferGoingOn);
  auto* confirm = MakeDialogButton(this, "按钮2", QStringLiteral("确定"), {88, 32});
  connect(confirm, &QPushButton::clicked, this, &ShopLinkWindow::OnConfirmClicked);

  list_ = Named(new QPlainTextEdit(this), "编辑框2");
  list_->setEnabled(false);
  list_->setLineWrapMode(QPlainTextEdit::NoWrap);

  // The notes have no control of their own in the window; the latest one
  // stands below the list, all of them in its tool tip.
  note_ = Named(new QLabel(this), "提示");
  note_->setStyleSheet(QStringLiteral("color: #c00000"));
  note_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  note_->setFixedHeight(std::max(20, note_->fontMetrics().height()));

  // The list takes the room the window gains.
  auto* window = new QVBoxLayout(this);
  window->setContentsMargins(8, 12, 12, 8);
  auto* addressRow = new QHBoxLayout;
  addressRow->addWidget(addressCaption);
  addressRow->addWidget(addressEdit_, 1);
  addressRow->addWidget(fetchButton_);
  window->addLayout(addressRow);
  auto* examplesRow = new QHBoxLayout;
  examplesRow->addWidget(examples);
  examplesRow->addStretch(1);
  examplesRow->addWidget(progress_, 0, Qt::AlignVCenter);
  window->addLayout(examplesRow);
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(listCaption);
  listRow->addWidget(count_, 1);
  listRow->addWidget(retryButton_);
  listRow->addWidget(stopButton_);
  listRow->addWidget(goOnButton_);
  listRow->addWidget(clear);
  listRow->addSpacing(24);
  listRow->addWidget(confirm);
  window->addLayout(listRow);
  window->addWidget(list_, 1);
  window->addWidget(note_);
}

bool ShopLinkWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == addressEdit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Taken here: passed on, the dialog would press the default button of
      // the message the click may have shown. While a walk runs 按钮1 is
      // off, and so is Enter.
      fetchButton_->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ShopLinkWindow::OnFetchClicked() {
  // A walker that enabled 按钮1 again calls the window no more, though its
  // thread may not have ended yet.
  JoinWalker();
  if (!shoplinks::PrepareWalk(*this)) return;
  // A new walk of the shop: a kept one of it is replaced.
  shoplinks::KeptWalk run;
  run.addresses = {FromQt(addressEdit_->text())};
  StartRun(std::move(run));
}

void ShopLinkWindow::OnGoOnClicked() {
  JoinWalker();
  if (!shoplinks::PrepareWalk(*this)) return;
  const std::vector<std::string> addresses = {FromQt(addressEdit_->text())};
  std::optional<shoplinks::KeptWalk> kept = keeper_ ? keeper_->Find(addresses) : std::nullopt;
  if (!kept) {
    // Gone since it was offered, or unreadable: the walk starts anew.
    kept.emplace();
    kept->addresses = addresses;
  }
  StartRun(std::move(*kept));
}

void ShopLinkWindow::OnStopClicked() {
  stopButton_->setEnabled(false);
  session_.RequestStop();
  http_->CancelAll();
}

void ShopLinkWindow::StartRun(shoplinks::KeptWalk run) {
  walkedSite_ = shoplinks::CheckShopAddress(run.addresses.front()).site;
  StartWalk([this, run = std::move(run)](shoplinks::ShopWalk& walk) {
    return shoplinks::WalkShops(walk, keeper_.get(), run, nullptr).last;
  });
}

void ShopLinkWindow::OnRetryClicked() {
  JoinWalker();
  const std::vector<std::string> pages = std::move(failedPages_);
  OfferFailedPages({});
  if (pages.empty()) return;
  StartWalk([pages, site = walkedSite_](shoplinks::ShopWalk& walk) {
    return shoplinks::WalkPagesAgain(walk, site, pages);
  });
}

void ShopLinkWindow::StartWalk(std::function<shoplinks::WalkResult(shoplinks::ShopWalk&)> run) {
  if (signIn_) {
    const signin::LoadedSignIn loaded = signIn_();
    if (!loaded.error.empty()) {
      ShowMessage(platform::Utf8ToGbk(loaded.error));
      SetFetchButtonEnabled(true);
      return;
    }
    http_->UseSignIn(loaded.signIn);
    cookies_ = loaded.signIn.cookies;
    if (!loaded.warning.empty()) ShowNote(platform::Utf8ToGbk(loaded.warning));
  }
  OfferFailedPages({});
  session_.ClearStop();
  walking_ = true;
  goOnButton_->hide();
  stopButton_->setEnabled(true);
  stopButton_->show();
  walker_ = std::thread([this, run = std::move(run)] {
    shoplinks::ShopWalk walk{*this, session_, *http_, cookies_, limits_.listingPause};
    shoplinks::WalkResult result = run(walk);
    walking_ = false;
    // Wakes JoinWalker, which may be waiting for events.
    QMetaObject::invokeMethod(
        this, [this, result = std::move(result)] { WalkEnded(result); }, Qt::QueuedConnection);
  });
}

void ShopLinkWindow::WalkEnded(const shoplinks::WalkResult& result) {
  stopButton_->hide();
  using End = shoplinks::WalkResult::End;
  if (result.end == End::Stopped) {
    // A stopped walk left the window alone: what it showed stays.
    fetchButton_->setEnabled(true);
    ShowNote("已停止获取。按「继续」"_gbk + shoplinks::GoOnPage(result));
  } else {
    OfferFailedPages(result.failedPages);
    if (result.end == End::Interrupted) ShowNote("按「继续」"_gbk + shoplinks::GoOnPage(result));
  }
  OfferGoingOn();
}

void ShopLinkWindow::OfferGoingOn() {
  const shoplinks::AddressCheck check = shoplinks::CheckShopAddress(FromQt(addressEdit_->text()));
  goOnButton_->setVisible(!walking_ && keeper_ && check.accepted && keeper_->Has({check.address}));
}

void ShopLinkWindow::OfferFailedPages(std::vector<std::string> pages) {
  failedPages_ = std::move(pages);
  retryButton_->setText(QStringLiteral("重新获取失败的 %1 页").arg(failedPages_.size()));
  retryButton_->setVisible(!failedPages_.empty());
}

void ShopLinkWindow::OnClearClicked() { shoplinks::ClearShopWindow(*this); }

void ShopLinkWindow::OnConfirmClicked() {
  // With links to hand over the window closes, so the walk ends first and
  // its last links go along; with none the walk goes on behind the message.
  if (!links_.empty()) StopWalker();
  if (shoplinks::HandOverLinks(*this, main_)) accept();
}

void ShopLinkWindow::done(int result) {
  StopWalker();
  QDialog::done(result);
}

void ShopLinkWindow::StopWalker() {
  if (walker_.joinable()) {
    session_.RequestStop();
    http_->CancelAll();
  }
  JoinWalker();
}

void ShopLinkWindow::JoinWalker() {
  // The user's input waits: a click now would start or close a second time.
  while (walking_) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
  }
  if (walker_.joinable()) walker_.join();
}

std::string ShopLinkWindow::ShopAddress() {
  return OnThreadOf(this, [&] { return FromQt(addressEdit_->text()); });
}

void ShopLinkWindow::SetShopAddress(const std::string& text) {
  OnThreadOf(this, [&] { addressEdit_->setText(ToQt(text)); });
}

std::string ShopLinkWindow::LinkList() {
  return OnThreadOf(this, [&] { return links_; });
}

void ShopLinkWindow::SetLinkList(const std::string& text) {
  OnThreadOf(this, [&] {
    links_ = text;
    list_->setPlainText(ToQt(text));
  });
}

void ShopLinkWindow::AppendLinkList(const std::string& text) {
  OnThreadOf(this, [&] {
    links_ += text;
    QTextCursor cursor(list_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToQt(text));
    list_->verticalScrollBar()->setValue(list_->verticalScrollBar()->maximum());
  });
}

void ShopLinkWindow::SetCountCaption(const std::string& text) {
  OnThreadOf(this, [&] { count_->setText(ToQt(text)); });
}

void ShopLinkWindow::SetProgressVisible(bool visible) {
  OnThreadOf(this, [&] { progress_->setVisible(visible); });
}

void ShopLinkWindow::SetProgress(int position) {
  OnThreadOf(this, [&] { progress_->setValue(position); });
}

int ShopLinkWindow::Progress() {
  return OnThreadOf(this, [&] { return progress_->value(); });
}

void ShopLinkWindow::SetFetchButtonEnabled(bool enabled) {
  OnThreadOf(this, [&] { fetchButton_->setEnabled(enabled); });
}

void ShopLinkWindow::ShowMessage(const std::string& text) {
  OnThreadOf(this, [&] {
    auto* box =
        new QMessageBox(QMessageBox::NoIcon, QStringLiteral("信息："), ToQt(text), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Modal for the user, yet the walker goes on: it must not wait for the OK.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
  });
}

void ShopLinkWindow::ShowNote(const std::string& text) {
  OnThreadOf(this, [&] {
    const QString note = ToQt(text);
    note_->setText(note);
    note_->setToolTip(note_->toolTip().isEmpty() ? note : note_->toolTip() + '\n' + note);
  });
}

}  // namespace taotu::app
