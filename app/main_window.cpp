#include "app/main_window.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "app/qt_text.h"
#include "app/window_controls.h"
#include "app/window_thread.h"
#include "app/window_title.h"

namespace taotu::app {

MainWindow::MainWindow(platform::PathCodec& paths, platform::FileSystem& files)
    : paths_(paths), files_(files) {
  setWindowTitle(RestingTitle());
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
  BuildLogs();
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

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (ClearLogOnDoubleClick(watched, event)) return true;
  if (PressButtonOnEnter(watched, event)) return true;
  if (OpenFailuresOnClick(watched, event)) return true;
  return QWidget::eventFilter(watched, event);
}

bool MainWindow::PressButtonOnEnter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  auto* button = qobject_cast<QPushButton*>(watched);
  if (!button || (key != Qt::Key_Return && key != Qt::Key_Enter) || !button->isEnabled()) return false;
  button->click();
  return true;
}

void MainWindow::ShowMessage(const std::string& text) {
  PostTo(this, [this, text = ToQt(text)] {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("信息："), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Modal for the user, yet the caller goes on: a job start must not stall
    // the window's thread in a nested event loop.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
  });
}

}  // namespace taotu::app
