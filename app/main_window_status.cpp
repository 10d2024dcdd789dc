// The status row: the status line 标签1, the failures of the last job, the
// items of it that met a login page or a robot check, the link to its
// report, the offer of an unfinished job and the figures line; and the
// progress bar 进度条1 above them.
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QUrl>

#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/sign_in_choice.h"
#include "app/status_line.h"
#include "app/window_controls.h"
#include "app/window_thread.h"
#include "app/window_title.h"
#include "record/journal.h"
#include "record/report.h"

namespace taotu::app {
namespace {

const char* const kWelcome = "欢迎使用《岚川淘宝图片搬家工具》，快速打造您的网络商城！";
// Between the shown pieces of the status row: wider than a word's gap, so
// that two texts never read as one.
constexpr int kPieceGap = 18;

}  // namespace

QLayout* MainWindow::BuildStatusRow() {
  status_ = new StatusLine(this, "标签1");
  status_->SetLine(QString::fromUtf8(kWelcome));
  failures_ = Named(new QLabel(this), "失败提示");
  failures_->setTextFormat(Qt::PlainText);
  MakeFocusStop(failures_, QStringLiteral("#c00000"));
  connect(failures_, &QLabel::linkActivated, this, &MainWindow::OpenFailureList);
  failures_->setCursor(Qt::PointingHandCursor);
  failures_->setToolTip(QStringLiteral("点击查看下载失败列表"));
  failures_->installEventFilter(this);
  walls_ = Named(new QLabel(this), "登录提示");
  walls_->setToolTip(
      QStringLiteral("网站不再信任这次登录：请在浏览器中重新登录淘宝、天猫或1688（完成滑块验证），"
                     "在“登录信息”中选择这个浏览器，再下载这些宝贝；停止的任务点“继续下载”。"));
  MakeFocusStop(walls_);
  connect(walls_, &QLabel::linkActivated, this, [this] {
    signInChoice_->setFocus(Qt::OtherFocusReason);
    signInChoice_->showPopup();
  });
  reportLink_ = Named(new QLabel(QStringLiteral("<a href=\"report\">查看任务报告</a>"), this), "任务报告");
  reportLink_->setToolTip(QStringLiteral("在浏览器中查看本次下载的任务报告"));
  reportLink_->hide();
  MakeFocusStop(reportLink_);
  connect(reportLink_, &QLabel::linkActivated, this, [this] { OpenJobReport(); });
  // The core may write the report at any time of the job's end, or the user
  // may delete it: the link follows the file.
  connect(&reportWatcher_, &QFileSystemWatcher::directoryChanged, this, &MainWindow::UpdateReportLink);
  unfinished_ = Named(new QLabel(this), "未完成任务");
  unfinished_->setToolTip(QStringLiteral("点击接着下载这个任务"));
  unfinished_->hide();
  MakeFocusStop(unfinished_);
  connect(unfinished_, &QLabel::linkActivated, this, [this] {
    const QString folder = unfinishedFolder_;
    OfferUnfinishedJob({}, {});
    ResumeJobFolder(QFile::encodeName(folder).toStdString());
  });
  figures_ = new StatusLine(this, "任务进度");
  figuresTimer_.setInterval(1000);
  connect(&figuresTimer_, &QTimer::timeout, this, &MainWindow::ShowJobFigures);

  // Each piece as wide as its text, with a clear gap between shown ones;
  // where the row is short of room, only the two changing lines give way.
  auto* statusRow = new QHBoxLayout;
  statusRow->setContentsMargins(8, 0, 0, 0);
  statusRow->setSpacing(kPieceGap);
  statusRow->addWidget(status_, 1);
  statusRow->addWidget(failures_);
  statusRow->addWidget(walls_);
  statusRow->addWidget(reportLink_);
  statusRow->addWidget(unfinished_);
  statusRow->addWidget(figures_);
  ShowStatusPieces();
  return statusRow;
}

void MainWindow::SetStatus(const std::string& text) {
  PostTo(this, [this, text = ToQt(text)] {
    status_->SetLine(text);
    status_->setStyleSheet(QString());
  });
}

void MainWindow::SetAlarmStatus(const std::string& text) {
  SetStatus(text);
  PostTo(this, [this] { status_->setStyleSheet(QStringLiteral("color: #d00000;")); });
}

void MainWindow::ReportFailedTransfers(int count) {
  PostTo(this, [this, count] {
    failures_->setText(count > 0 ? QStringLiteral("有 %1 个文件下载失败").arg(count) : QString());
    ShowStatusPieces();
  });
}

void MainWindow::ReportWalls(int items) {
  PostTo(this, [this, items] {
    walls_->setText(items > 0 ? QStringLiteral("<a href=\"sign-in\" style=\"color: #c00000\">"
                                               "%1 个宝贝遇到登录或验证，请重新登录</a>")
                                    .arg(items)
                              : QString());
    ShowStatusPieces();
  });
}

void MainWindow::ShowStatusPieces() {
  // The last job's failures and walls, once it has ended.
  failures_->setVisible(!jobRunning_ && !failures_->text().isEmpty());
  walls_->setVisible(!jobRunning_ && !walls_->text().isEmpty());
  figures_->setVisible(!figures_->text().isEmpty());
}

bool MainWindow::OpenFailuresOnClick(QObject* watched, QEvent* event) {
  if (watched != failures_ || event->type() != QEvent::MouseButtonPress ||
      static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || failures_->text().isEmpty()) {
    return false;
  }
  OpenFailureList();
  return true;
}

void MainWindow::OpenFailureList() {
  // Written at the job's end when an entry failed; without it, the folder.
  const QString list = JobFilePath(record::FailedListFileName());
  if (list.isEmpty()) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(list).isFile() ? list : LastJobFolder()));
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
  figures_->SetLine(ToQt(jobProgress_.Line(figures)));
  figures_->show();
  progress_->setValue(figures.entries > 0 ? 100 * figures.entriesDone / figures.entries : 0);
  ShowJobTitle(figures);
}

void MainWindow::ShowJobTitle(const record::JobFigures& figures) {
  setWindowTitle(jobRunning_ ? JobTitle(figures.entriesDone, figures.entries) : RestingTitle());
}

// The bar shows the whole job (ShowJobFigures); the step's position is kept
// for the worker that reads it back.
void MainWindow::SetProgress(int position) {
  PostTo(this, [this, position] { stepProgress_ = position; });
}

int MainWindow::Progress() {
  return OnThreadOf(this, [&] { return stepProgress_; });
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

}  // namespace taotu::app
