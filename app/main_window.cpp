#include "app/main_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <type_traits>

#include "app/address_list_box.h"
#include "app/qt_text.h"
#include "app/shop_link_window.h"
#include "app/sign_in_choice.h"
#include "app/tray_and_menu.h"
#include "app/window_thread.h"
#include "platform/browser_profiles.h"
#include "platform/version.h"
#include "record/job_place.h"
#include "record/journal.h"
#include "record/report.h"
#include "text/gbk_literal.h"
#include "text/paths.h"

namespace taotu::app {
namespace {

using record::Option;
using namespace text;

const std::string kCaption = std::string(
                                 "《岚川淘宝图片搬家工具》 淘宝、天猫、1688阿里图片批量下载器 "
                                 "（包含CSS图片分析并下载）店铺宝贝复制 V") +
                             kVersionText;
const char* const kStopCaption = "停止";
const char* const kResumeCaption = "继续下载";
const char* const kWelcome = "欢迎使用《岚川淘宝图片搬家工具》，快速打造您的网络商城！";
const char* const kTips =
    "您知道吗？\n\n"
    "　　1、可以复制淘宝、天猫、阿里的商品描述地址，或图片地址，或淘宝加密的图片地址。\n\n"
    "　　2、导出的CSV数据包，需要用淘宝助理导入然后上传到自已的店铺中，部分属性上传时需手动修改。\n\n"
    "　　3、可以将含有每行一个网址的TXT文档直接拖进来。\n\n"
    "　　4、可以把包含淘宝助理导出的外部链接的CSV数据包直接拖进来下载图片到本地。";

bool IsRadio(Option option) { return record::FactsOf(option).radio; }

template <class Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

// A button at least as large as the window was drawn with, larger only when
// its text needs it.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QSize least) {
  auto* button = Named(new QPushButton(text, parent), name);
  // An explicit least size overrides the style's: it must hold both.
  button->setMinimumSize(least.expandedTo(button->sizeHint()));
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = Named(new QLabel(text, parent), name);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

// A wrapped label of a fixed width, as high as its text needs there. Its
// height is settled here, so the window's layout has no height that hangs
// on a width.
void FixWrappedWidth(QLabel* label, int width) {
  label->setFixedWidth(width);
  label->setMinimumHeight(label->heightForWidth(width));
  QSizePolicy policy = label->sizePolicy();
  policy.setHeightForWidth(false);
  label->setSizePolicy(policy);
}

// A line whose text changes as the job goes: it takes the room its row
// gives it and never widens the window; the whole text is in its tool tip.
QLabel* MakeChangingLine(QWidget* parent, const char* name) {
  auto* line = Named(new QLabel(parent), name);
  line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return line;
}

QPlainTextEdit* MakeLog(QWidget* parent, const char* name) {
  auto* log = Named(new QPlainTextEdit(parent), name);
  log->setReadOnly(true);
  log->setTabChangesFocus(true);
  log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette palette = log->palette();
  palette.setColor(QPalette::Base, QColor(236, 236, 236));
  log->setPalette(palette);
  return log;
}

// Appends at the end whatever the user selected, and keeps the end in view.
void AppendToLog(QPlainTextEdit* log, const std::string& gbk) {
  QTextCursor cursor(log->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(ToQt(gbk));
  log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

}  // namespace

MainWindow::MainWindow(platform::PathCodec& paths, platform::FileSystem& files)
    : paths_(paths), files_(files) {
  setWindowTitle(QString::fromUtf8(kCaption));
  BuildControls(paths, files);
  // The layout sets the least size that shows every control whole.
  setGeometry(50, 50, 1068, 648);
  // The list would take the focus first and lose its hint before the user
  // has seen it.
  startButton_->setFocus(Qt::OtherFocusReason);
  // Enter presses the button that has the focus, as Space does.
  for (QPushButton* button : findChildren<QPushButton*>()) button->installEventFilter(this);
  // Ctrl+Q closes the program as closing its window does (stopping a job first).
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  connect(quit, &QShortcut::activated, this, &QWidget::close);

  dispatcherTimer_.setObjectName(QStringLiteral("时钟3"));
  dispatcherTimer_.setParent(this);
  dispatcherTimer_.setSingleShot(true);
  connect(&dispatcherTimer_, &QTimer::timeout, this, &MainWindow::OnDispatcherTimer);
}

QLayout* MainWindow::BuildListArea(QLabel* caption, platform::PathCodec& paths, platform::FileSystem& files) {
  auto* tips = MakeLabel(this, "透明标签8", QString::fromUtf8(kTips));
  tips->setWordWrap(true);
  tips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The four tips fill their box only in a smaller type than the window's.
  QFont tipsFont = tips->font();
  tipsFont.setPixelSize(10);
  tips->setFont(tipsFont);
  FixWrappedWidth(tips, 147);

  list_ = Named(new AddressListBox(paths, files, this), "编辑框4");
  // Tab leaves the list for the next control; an address holds no tab.
  list_->setTabChangesFocus(true);

  auto* shopButton = MakeButton(this, "按钮3", QStringLiteral("整店宝贝下载"), {120, 32});
  // Modal over this window; a new window each time, with an empty list.
  connect(shopButton, &QPushButton::clicked, this, [this] {
    auto* shopWindow = new ShopLinkWindow(*this, this, [this] { return ChosenSignIn(); });
    shopWindow->setAttribute(Qt::WA_DeleteOnClose);
    shopWindow->open();
  });

  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  top->addWidget(caption, 0, Qt::AlignVCenter);
  top->addWidget(list_, 1);
  auto* tipsColumn = new QVBoxLayout;
  tipsColumn->addWidget(tips);
  tipsColumn->addStretch(1);
  tipsColumn->addWidget(shopButton, 0, Qt::AlignHCenter);
  top->addSpacing(8);
  top->addLayout(tipsColumn);

  return top;
}

QLayout* MainWindow::BuildSaveRow() {
  saveFolderEdit_ = Named(new QLineEdit(this), "编辑框2");
  // As high as the buttons beside it.
  saveFolderEdit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Set only by 浏览 and a resumed job, yet legible, and its path can be copied.
  saveFolderEdit_->setReadOnly(true);
  auto* browse = MakeButton(this, "按钮1", QStringLiteral("浏览"), {56, 24});
  connect(browse, &QPushButton::clicked, this, &MainWindow::OnBrowseClicked);
  browse->setToolTip(QStringLiteral("选择保存位置，下次打开时仍在这里"));
  auto* open = MakeButton(this, "按钮5", QStringLiteral("打开文件夹"), {72, 24});
  open->setToolTip(QStringLiteral("打开最近一次下载的文件夹，还没有下载时打开保存位置"));
  connect(open, &QPushButton::clicked, this, &MainWindow::OnOpenFolderClicked);

  auto* signInCaption = Named(new QLabel(QStringLiteral("登录信息："), this), "登录信息标签");
  signInChoice_ = new SignInChoice(platform::HomeFolder(), this);
  signInCaption->setBuddy(signInChoice_);

  auto* saveRow = new QHBoxLayout;
  saveRow->setSpacing(8);
  saveRow->addWidget(saveFolderEdit_, 1);
  saveRow->addWidget(browse);
  saveRow->addWidget(open);
  saveRow->addSpacing(8);
  saveRow->addWidget(signInCaption);
  saveRow->addWidget(signInChoice_);
  return saveRow;
}

QLayout* MainWindow::BuildStartColumn() {
  startButton_ = MakeButton(this, "按钮2", QStringLiteral("立即下载"), {145, 40});
  connect(startButton_, &QPushButton::clicked, this, &MainWindow::OnStartClicked);
  stopButton_ = MakeButton(this, "停止按钮", QString::fromUtf8(kStopCaption), {72, 40});
  stopButton_->setEnabled(false);
  stopButton_->setToolTip(QStringLiteral("停止下载（Esc）：已下载完的宝贝都会保留，之后可以接着下载"));
  connect(stopButton_, &QPushButton::clicked, this, &MainWindow::OnStopClicked);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] {
    if (control_ && control_->Running()) control_->Stop();
  });

  counter_ = MakeLabel(this, "透明标签4", ToQt(job::CounterRestingText()));
  counter_->setWordWrap(true);
  counter_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FixWrappedWidth(counter_, 168);
  counter_->setMinimumHeight(std::max(counter_->minimumHeight(), 2 * counter_->fontMetrics().lineSpacing()));

  auto* startColumn = new QVBoxLayout;
  startColumn->addStretch(1);
  auto* startButtons = new QHBoxLayout;
  startButtons->setSpacing(8);
  startButtons->addWidget(startButton_);
  startButtons->addWidget(stopButton_);
  startColumn->addLayout(startButtons);
  startColumn->addWidget(counter_, 0, Qt::AlignHCenter);
  return startColumn;
}

QLayout* MainWindow::BuildStatusRow() {
  status_ = MakeChangingLine(this, "标签1");
  status_->setText(QString::fromUtf8(kWelcome));
  failures_ = Named(new QLabel(this), "失败提示");
  failures_->setStyleSheet(QStringLiteral("color: #c00000"));
  failures_->setCursor(Qt::PointingHandCursor);
  failures_->setToolTip(QStringLiteral("点击查看下载失败列表"));
  failures_->installEventFilter(this);
  reportLink_ = Named(new QLabel(QStringLiteral("<a href=\"report\">查看任务报告</a>"), this), "任务报告");
  reportLink_->setToolTip(QStringLiteral("在浏览器中查看本次下载的任务报告"));
  reportLink_->hide();
  connect(reportLink_, &QLabel::linkActivated, this, [this] { OpenJobReport(); });
  // The core may write the report at any time of the job's end, or the user
  // may delete it: the link follows the file.
  connect(&reportWatcher_, &QFileSystemWatcher::directoryChanged, this, &MainWindow::UpdateReportLink);
  unfinished_ = Named(new QLabel(this), "未完成任务");
  unfinished_->setToolTip(QStringLiteral("点击接着下载这个任务"));
  unfinished_->hide();
  connect(unfinished_, &QLabel::linkActivated, this, [this] {
    const QString folder = unfinishedFolder_;
    OfferUnfinishedJob({}, {});
    ResumeJobFolder(QFile::encodeName(folder).toStdString());
  });
  figures_ = MakeChangingLine(this, "任务进度");
  figuresTimer_.setInterval(1000);
  connect(&figuresTimer_, &QTimer::timeout, this, &MainWindow::ShowJobFigures);

  auto* statusRow = new QHBoxLayout;
  statusRow->addSpacing(8);
  statusRow->addWidget(status_, 3);
  statusRow->addWidget(failures_);
  statusRow->addWidget(reportLink_);
  statusRow->addWidget(unfinished_);
  statusRow->addWidget(figures_, 2);
  return statusRow;
}

QWidget* MainWindow::BuildPictureArea() {
  // 画板1 and 透明标签9: the menu's own controls; ContextMenu makes them work.
  auto* pictureArea = Named(new QLabel(this), "画板1");
  pictureArea->setAlignment(Qt::AlignCenter);
  pictureArea->setFrameShape(QFrame::StyledPanel);
  pictureArea->setPixmap(ProgramIcon().pixmap(96, 96));
  pictureArea->setFixedWidth(240);
  pictureArea->setMinimumHeight(120);

  return pictureArea;
}

void MainWindow::BuildControls(platform::PathCodec& paths, platform::FileSystem& files) {
  // The captions beside the boxes stand in one column, as wide as the widest.
  QLabel* captions[] = {MakeLabel(this, "透明标签5", QStringLiteral("淘宝地址：")),
                        MakeLabel(this, "透明标签3", QStringLiteral("保存位置：")),
                        MakeLabel(this, "透明标签1", QStringLiteral("CSS地址：")),
                        MakeLabel(this, "透明标签6", QStringLiteral("图片文件："))};
  int captionWidth = 0;
  for (QLabel* caption : captions) captionWidth = std::max(captionWidth, caption->sizeHint().width());
  for (QLabel* caption : captions) caption->setFixedWidth(captionWidth);

  // Made in the order the tab key visits them.
  QLayout* listArea = BuildListArea(captions[0], paths, files);
  QLayout* saveRow = BuildSaveRow();
  cssLog_ = MakeLog(this, "编辑框1");
  downloadLog_ = MakeLog(this, "编辑框3");
  downloadLog_->viewport()->installEventFilter(this);
  QLayout* startColumn = BuildStartColumn();

  progress_ = Named(new QProgressBar(this), "进度条1");
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(9);

  QLayout* statusRow = BuildStatusRow();
  QWidget* pictureArea = BuildPictureArea();
  // 透明标签9: the menu's own control; ContextMenu makes it work.
  auto* menuLabel = MakeLabel(this, "透明标签9", QStringLiteral("更多功能 ▼"));

  scratch_ = Named(new QPlainTextEdit(this), "编辑框5");
  scratch_->setGeometry(0, 0, 0, 0);
  scratch_->hide();

  // The address list and the logs take the room the window gains; the
  // buttons, the options and the picture area keep their size.
  auto* window = new QVBoxLayout(this);
  window->setContentsMargins(8, 4, 16, 8);
  window->setSpacing(6);

  window->addLayout(listArea, 5);

  auto* options = new QHBoxLayout;
  options->setSpacing(14);
  options->addSpacing(8);
  BuildOptions(options);
  options->addStretch(1);
  window->addLayout(options);

  auto* bottom = new QGridLayout;
  bottom->setHorizontalSpacing(8);
  bottom->setVerticalSpacing(6);
  bottom->addWidget(captions[1], 0, 0);
  bottom->addLayout(saveRow, 0, 1);
  bottom->addWidget(captions[2], 1, 0, Qt::AlignVCenter);
  bottom->addWidget(cssLog_, 1, 1);
  auto* logRow = new QHBoxLayout;
  logRow->addWidget(downloadLog_, 1);
  logRow->addSpacing(8);
  logRow->addLayout(startColumn);
  bottom->addWidget(captions[3], 2, 0, Qt::AlignVCenter);
  bottom->addLayout(logRow, 2, 1);
  auto* progressRow = new QHBoxLayout;
  progressRow->addSpacing(8);
  progressRow->addWidget(progress_);
  bottom->addLayout(progressRow, 3, 0, 1, 2);
  bottom->addLayout(statusRow, 4, 0, 1, 2);
  bottom->addWidget(pictureArea, 1, 2, 2, 1);
  bottom->addWidget(menuLabel, 3, 2, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
  bottom->setRowStretch(1, 1);
  bottom->setRowStretch(2, 2);
  bottom->setColumnStretch(1, 1);
  window->addLayout(bottom, 4);
}

void MainWindow::BuildOptions(QHBoxLayout* row) {
  std::size_t i = 0;
  for (const record::OptionFacts& control : record::kOptionTable) {
    QAbstractButton* button = control.radio ? static_cast<QAbstractButton*>(new QRadioButton(this))
                                            : static_cast<QAbstractButton*>(new QCheckBox(this));
    Named(button, control.controlName);
    button->setText(QString::fromUtf8(control.caption));
    button->setChecked(control.startsOn);
    // clicked, not toggled: a change made by the program runs no rule.
    connect(button, &QAbstractButton::clicked, this,
            [this, option = control.option](bool checked) { OnOptionClicked(option, checked); });
    options_[i++] = {control.option, button};
    row->addWidget(button);
  }
}

QAbstractButton* MainWindow::OptionButton(Option option) const {
  for (const auto& [candidate, button] : options_) {
    if (candidate == option) return button;
  }
  return nullptr;
}

record::OptionStates MainWindow::CurrentOptions() const {
  record::OptionStates states;
  for (const auto& [option, button] : options_) states.At(option) = button->isChecked();
  states.packageKindEnabled = OptionButton(Option::IndependentCsv)->isEnabled();
  return states;
}

void MainWindow::ApplyOptions(const record::OptionStates& states) {
  for (auto [option, button] : options_) {
    const bool on = states.IsOn(option);
    // An exclusive radio button is unchecked only by checking its partner.
    if (button->isChecked() != on && (on || !IsRadio(option))) button->setChecked(on);
    if (IsRadio(option)) button->setEnabled(states.packageKindEnabled);
  }
}

void MainWindow::OnOptionClicked(Option option, bool checked) {
  record::OptionStates states = CurrentOptions();
  // Click wants the state from before the click; a radio button only ever
  // becomes selected.
  if (!IsRadio(option)) states.At(option) = !checked;
  record::Click(states, option, checked);
  ApplyOptions(states);
}

void MainWindow::OnStartClicked() {
  // A click from the keyboard or the program leaves the focus where it was;
  // the list's blank lines are collapsed as it loses the focus.
  if (list_->hasFocus()) startButton_->setFocus(Qt::OtherFocusReason);
  // A running job keeps its sign-in; the start refuses itself then.
  if (control_ && !control_->Running() && !ApplySignIn()) return;
  if (control_ && control_->Start() == job::StartResult::Started) emit JobStarted();
}

void MainWindow::OfferUnfinishedJob(const QString& nativeFolder, const QString& text) {
  unfinishedFolder_ = nativeFolder;
  unfinished_->setText(nativeFolder.isEmpty()
                           ? QString()
                           : QStringLiteral("<a href=\"resume\">%1</a>").arg(text.toHtmlEscaped()));
  unfinished_->setVisible(!nativeFolder.isEmpty());
}

void MainWindow::ShowJobFigures() {
  if (!control_) return;
  const record::JobFigures figures = control_->Figures();
  const QString line = ToQt(jobProgress_.Line(figures));
  figures_->setText(line);
  figures_->setToolTip(line);
  progress_->setValue(figures.entries > 0 ? 100 * figures.entriesDone / figures.entries : 0);
  setWindowTitle(jobRunning_
                     ? QStringLiteral("%1/%2 · 岚川淘图").arg(figures.entriesDone).arg(figures.entries)
                     : QString::fromUtf8(kCaption));
}

platform::LoadedSignIn MainWindow::ChosenSignIn() const {
  return platform::LoadSignIn(signInChoice_->Source());
}

platform::SignInSource MainWindow::SignInSource() const { return signInChoice_->Source(); }

void MainWindow::SelectSignIn(const platform::SignInSource& source) { signInChoice_->Select(source); }

bool MainWindow::ApplySignIn() {
  const platform::LoadedSignIn loaded = ChosenSignIn();
  if (!loaded.error.empty()) {
    ShowMessage(platform::Utf8ToGbk(loaded.error));
    return false;
  }
  if (http_) http_->UseSignIn(loaded.signIn);
  signInNote_ = record::NoteOf(loaded.source, paths_);
  return true;
}

void MainWindow::OnStopClicked() {
  if (control_ && control_->Running()) {
    control_->Stop();
  } else if (!stoppedJob_.empty()) {
    ResumeJobFolder(stoppedJob_);
  }
}

void MainWindow::ChooseJobToResume() {
  if (control_ && control_->Running()) {
    ShowMessage("正在下载中，请等待本次下载完毕！"_gbk);
    return;
  }
  const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("选择要继续下载的任务文件夹"),
                                                           saveFolderEdit_->text());
  if (!chosen.isEmpty()) ResumeJobFolder(QFile::encodeName(chosen).toStdString());
}

void MainWindow::ResumeJobFolder(const std::string& nativeFolder) {
  if (!control_) return;
  const record::RecordedJobPlace place = record::FindRecordedJob(files_, paths_, nativeFolder);
  if (!place.job) {
    ShowMessage(place.noJob ? "这个文件夹里没有淘图任务，请选择一次下载所建的文件夹！"_gbk : place.refusal);
    return;
  }
  SetSaveFolder(paths_.ToNative(place.saveFolder));
  ApplyOptions(place.job->options);
  std::string list;
  for (const std::string& entry : place.job->entries) list += (list.empty() ? "" : "\r\n") + entry;
  list_->SetText(list);
  // The job goes on with the cookies its record names.
  signInChoice_->Select(record::SourceOf(place.job->signIn, paths_));
  if (!ApplySignIn()) return;
  if (control_->Resume(*place.job, place.jobFolder) == job::StartResult::Started) emit JobStarted();
}

void MainWindow::OnBrowseClicked() {
  const QString chosen =
      QFileDialog::getExistingDirectory(this, QStringLiteral("选择要下载的位置"), saveFolderEdit_->text());
  if (chosen.isEmpty()) return;
  SetSaveFolder(QFile::encodeName(chosen).toStdString());
  emit SaveFolderPicked(chosen);
}

void MainWindow::OnOpenFolderClicked() {
  const QString jobFolder = LastJobFolder();
  const bool there = !jobFolder.isEmpty() && QFileInfo(jobFolder).isDir();
  QDesktopServices::openUrl(QUrl::fromLocalFile(there ? jobFolder : saveFolderEdit_->text()));
}

QString MainWindow::LastJobFolder() const {
  if (!control_ || control_->JobFolder().empty()) return rememberedJobFolder_;
  return QFile::decodeName(QByteArray::fromStdString(files_.NativePath(control_->JobFolder())));
}

void MainWindow::SetLastJobFolder(const QString& nativeFolder) {
  rememberedJobFolder_ = nativeFolder;
  WatchJobFolder(true);
}

QString MainWindow::JobFilePath(const std::string& gbkName) const {
  if (!control_ || control_->JobFolder().empty()) {
    if (rememberedJobFolder_.isEmpty()) return {};
    const std::string folder = paths_.FromNative(QFile::encodeName(rememberedJobFolder_).toStdString());
    return QFile::decodeName(QByteArray::fromStdString(files_.NativePath(folder + "\\" + gbkName)));
  }
  return QFile::decodeName(QByteArray::fromStdString(files_.NativePath(control_->JobFolder() + gbkName)));
}

QString MainWindow::JobReportPath() const {
  if (jobRunning_) return {};
  const QString path = JobFilePath(record::JobReportFileName());
  return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

bool MainWindow::OpenJobReport() {
  const QString path = JobReportPath();
  UpdateReportLink();
  return !path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void MainWindow::UpdateReportLink() { reportLink_->setVisible(!JobReportPath().isEmpty()); }

void MainWindow::WatchJobFolder(bool watch) {
  if (!reportWatcher_.directories().isEmpty()) reportWatcher_.removePaths(reportWatcher_.directories());
  const QString folder = LastJobFolder();
  if (watch && !folder.isEmpty() && QFileInfo(folder).isDir()) reportWatcher_.addPath(folder);
  UpdateReportLink();
}

void MainWindow::OpenFailureList() {
  // Written at the job's end when an entry failed; without it, the folder.
  const QString list = JobFilePath(record::FailedListFileName());
  if (list.isEmpty()) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(list).isFile() ? list : LastJobFolder()));
}

void MainWindow::OnDispatcherTimer() {
  if (control_) control_->Tick();
}

void MainWindow::SetSaveFolder(const std::string& nativePath) {
  saveFolder_ = paths_.FromNative(nativePath);
  saveFolderEdit_->setText(QFile::decodeName(QByteArray::fromStdString(nativePath)));
}

void MainWindow::StopJobAndWait() {
  if (!control_ || !control_->Running()) return;
  control_->Stop();
  // A stop ends every transfer at once; the bound is for a worker that is
  // slow to hand back for a reason of its own.
  QElapsedTimer waited;
  waited.start();
  while (control_->Running() && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == downloadLog_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    downloadLog_->clear();
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button && (key == Qt::Key_Return || key == Qt::Key_Enter) && button->isEnabled()) {
      button->click();
      return true;
    }
  }
  if (watched == failures_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !failures_->text().isEmpty()) {
    OpenFailureList();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool MainWindow::IsOn(Option option) {
  return OnThreadOf(this, [&] { return OptionButton(option)->isChecked(); });
}

std::string MainWindow::SaveFolder() {
  return OnThreadOf(this, [&] { return saveFolder_; });
}

std::string MainWindow::AddressList() {
  return OnThreadOf(this, [&] { return list_->Text(); });
}

void MainWindow::SetAddressList(const std::string& text) {
  OnThreadOf(this, [&] { list_->SetText(text); });
}

void MainWindow::SetAddressListEnabled(bool enabled) {
  OnThreadOf(this, [&] { list_->setEnabled(enabled); });
}

void MainWindow::SetStatus(const std::string& text) {
  OnThreadOf(this, [&] {
    // A line too long for its room is cut; the tool tip holds it whole.
    status_->setText(ToQt(text));
    status_->setToolTip(status_->text());
    status_->setStyleSheet(QString());
  });
}

void MainWindow::SetAlarmStatus(const std::string& text) {
  SetStatus(text);
  OnThreadOf(this, [&] { status_->setStyleSheet(QStringLiteral("color: #d00000;")); });
}

void MainWindow::SetStartButtonCaption(const std::string& caption) {
  OnThreadOf(this, [&] { startButton_->setText(ToQt(caption)); });
}

// The start button is off exactly while a job runs: the stop button is on
// then, and after a stop it offers to go on with the job.
void MainWindow::SetStartButtonEnabled(bool enabled) {
  OnThreadOf(this, [&] {
    const bool ended = enabled && jobRunning_;
    startButton_->setEnabled(enabled);
    jobRunning_ = !enabled;
    if (!enabled) OfferUnfinishedJob({}, {});
    const bool stopped = enabled && control_ && control_->Stopped();
    stoppedJob_ = stopped ? files_.NativePath(control_->JobFolder()) : std::string();
    stopButton_->setText(QString::fromUtf8(stopped ? kResumeCaption : kStopCaption));
    stopButton_->setEnabled(!enabled || stopped);
    failures_->setVisible(enabled);
    WatchJobFolder(enabled);
    if (enabled) {
      figuresTimer_.stop();
      // Its last figures stay: the files it brought, the entries it did.
      if (ended) ShowJobFigures();
      // The job's last steps may still write its report after this call.
      QTimer::singleShot(0, this, &MainWindow::UpdateReportLink);
      if (ended) emit JobEnded(status_->text());
    } else {
      failures_->clear();
      jobProgress_ = record::JobProgress();
      figures_->clear();
      progress_->setValue(0);
      figuresTimer_.start();
    }
  });
}

// The bar shows the whole job (ShowJobFigures); the step's position is kept
// for the worker that reads it back.
void MainWindow::SetProgress(int position) {
  OnThreadOf(this, [&] { stepProgress_ = position; });
}

int MainWindow::Progress() {
  return OnThreadOf(this, [&] { return stepProgress_; });
}

void MainWindow::SetCounter(const std::string& text) {
  OnThreadOf(this, [&] { counter_->setText(ToQt(text)); });
}

void MainWindow::AppendDownloadLog(const std::string& text) {
  OnThreadOf(this, [&] { AppendToLog(downloadLog_, text); });
}

// The addresses stay in view: emptying the box on every change would show
// nothing at all.
void MainWindow::AppendCssLog(const std::string& text) {
  OnThreadOf(this, [&] { AppendToLog(cssLog_, text); });
}

void MainWindow::SetScratchText(const std::string& text) {
  OnThreadOf(this, [&] {
    scratchText_ = text;
    scratch_->setPlainText(ToQt(text));
  });
}

std::string MainWindow::ScratchText() {
  return OnThreadOf(this, [&] { return scratchText_; });
}

void MainWindow::SetDispatcherTimer(int period) {
  OnThreadOf(this, [&] {
    if (period == 0) {
      dispatcherTimer_.stop();
    } else {
      dispatcherTimer_.start(period);
    }
  });
}

void MainWindow::ShowMessage(const std::string& text) {
  OnThreadOf(this, [&] {
    auto* box =
        new QMessageBox(QMessageBox::NoIcon, QStringLiteral("信息："), ToQt(text), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Modal for the user, yet the caller goes on: a job start must not stall
    // the window's thread in a nested event loop.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
  });
}

void MainWindow::ReportFailedTransfers(int count) {
  OnThreadOf(this, [&] {
    failures_->setText(count > 0 ? QStringLiteral("有 %1 个文件下载失败").arg(count) : QString());
  });
}

}  // namespace taotu::app
