// The start column: 按钮2, the stop button beside it and the counter
// 透明标签4 below; the job they start, stop and go on with, and the
// dispatcher's timer 时钟3.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "app/address_list_box.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/sign_in_choice.h"
#include "app/status_line.h"
#include "app/window_controls.h"
#include "app/window_thread.h"
#include "record/job_place.h"
#include "record/sign_in_note.h"
#include "text/gbk_literal.h"

namespace taotu::app {
namespace {

using namespace text;

const char* const kStopCaption = "停止";
const char* const kResumeCaption = "继续下载";

}  // namespace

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

void MainWindow::OnStartClicked() {
  // A click from the keyboard or the program leaves the focus where it was;
  // the list's blank lines are collapsed as it loses the focus.
  if (list_->hasFocus()) startButton_->setFocus(Qt::OtherFocusReason);
  // A running job keeps its sign-in; the start refuses itself then.
  if (control_ && !control_->Running() && !ApplySignIn()) return;
  if (control_ && control_->Start(CurrentInput()) == job::StartResult::Started) emit JobStarted();
}

job::JobInput MainWindow::CurrentInput() {
  return {AddressList(), SaveFolder(), CurrentOptions(), signInNote_, {}};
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
  if (control_->Resume(*place.job, place.jobFolder, CurrentInput()) == job::StartResult::Started)
    emit JobStarted();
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

void MainWindow::SetStartButtonCaption(const std::string& caption) {
  PostTo(this, [this, caption = ToQt(caption)] { startButton_->setText(caption); });
}

// The start button is off exactly while a job runs: the stop button is on
// then, and after a stop it offers to go on with the job.
void MainWindow::SetStartButtonEnabled(bool enabled) {
  PostTo(this, [this, enabled] {
    const bool ended = enabled && jobRunning_;
    // Each item page turns it off again while the job runs: only the job's
    // own start begins the figures afresh.
    const bool starting = !enabled && !jobRunning_;
    startButton_->setEnabled(enabled);
    jobRunning_ = !enabled;
    if (!enabled) OfferUnfinishedJob({}, {});
    const bool stopped = enabled && control_ && control_->Stopped();
    stoppedJob_ = stopped ? files_.NativePath(control_->JobFolder()) : std::string();
    stopButton_->setText(QString::fromUtf8(stopped ? kResumeCaption : kStopCaption));
    stopButton_->setEnabled(!enabled || stopped);
    WatchJobFolder(enabled);
    if (enabled) {
      figuresTimer_.stop();
      // Its last figures stay: the files it brought, the entries it did.
      if (ended) ShowJobFigures();
      // The job's last steps may still write its report after this call.
      QTimer::singleShot(0, this, &MainWindow::UpdateReportLink);
      if (ended) emit JobEnded(status_->text());
    } else if (starting) {
      failures_->clear();
      walls_->clear();
      jobProgress_ = record::JobProgress();
      figures_->SetLine(QString());
      progress_->setValue(0);
      figuresTimer_.start();
    }
    ShowStatusPieces();
  });
}

void MainWindow::SetCounter(const std::string& text) {
  PostTo(this, [this, text = ToQt(text)] { SetWrappedText(counter_, text); });
}

void MainWindow::OnDispatcherTimer() {
  if (!control_) return;
  control_->Tick();
  // Each tick follows an entry handed back.
  ShowJobTitle(control_->Figures());
}

// 时钟3 is single-shot: one tick for each "entry done", on the window's thread.
job::FrontEnd MainWindow::JobFrontEnd() {
  return {*this, settings_, [this] { PostTo(this, [this] { dispatcherTimer_.start(1); }); }};
}

}  // namespace taotu::app
