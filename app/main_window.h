#pragma once
// The main window: the controls by their names, the option interlocks, the
// window's own handlers, and the job's view, settings and ticks. What a job
// shows from another thread is posted to the window's thread; the settings
// the workers read are kept apart, under their own lock. Each area of the window is built in its own source
// file, with its handlers and its part of the job's calls (see the private section).
#include <QFileSystemWatcher>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <mutex>
#include <string>
#include <utility>

#include "job/dispatcher.h"
#include "job/front_end.h"
#include "job/job_input.h"
#include "platform/file_system.h"
#include "platform/http.h"
#include "record/figures.h"
#include "record/option_interlocks.h"
#include "signin/sign_in.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace taotu::app {

class AddressListBox;
class SignInChoice;
class StatusLine;

class MainWindow final : public QWidget, public job::JobView {
  Q_OBJECT

 public:
  MainWindow(platform::PathCodec& paths, platform::FileSystem& files);

  // What the job control is made with: this window's view, its settings,
  // and 时钟3 fired once for each "entry done".
  job::FrontEnd JobFrontEnd();
  // The job that 按钮2 starts and 时钟3 drives; set once, before the first click.
  void SetJobControl(job::JobControl* control) { control_ = control; }
  // The client of the jobs, signed in by 登录信息 as each job starts.
  void SetHttpClient(platform::HttpClient* http) { http_ = http; }
  // The cookies of 登录信息, read now, for the main job and the shop
  // window's walks; `error` (UTF-8) says why they cannot be had.
  signin::LoadedSignIn ChosenSignIn() const;
  // 编辑框2, from a native path.
  void SetSaveFolder(const std::string& nativePath);
  // Before the job control goes: stops the job that runs and waits, serving
  // the worker's calls, until it has ended (a few seconds at most).
  void StopJobAndWait();
  // Opens the folder browser at the save location and goes on with the job
  // recorded in the folder chosen.
  Q_INVOKABLE void ChooseJobToResume();
  // Goes on with the job recorded in a job folder (native path): its save
  // location, options and entries fill the window first.
  void ResumeJobFolder(const std::string& nativeFolder);
  // The native path of the folder of the job that runs or ran last; "" before the first.
  QString LastJobFolder() const;
  // The last job's folder of an earlier start of the program (native), for
  // 打开文件夹, its report and its failures until a job runs in this one.
  void SetLastJobFolder(const QString& nativeFolder);
  // The last job's report page, once that job has ended and while the file
  // is there; "" otherwise.
  QString JobReportPath() const;
  // Opens it in the browser; false when there is none.
  bool OpenJobReport();
  // The options as the window shows them.
  record::OptionStates Options() const { return CurrentOptions(); }
  // 登录信息: what it names, and a choice made for the user (a remembered one).
  signin::SignInSource SignInSource() const;
  void SelectSignIn(const signin::SignInSource& source);
  // Offers on the status row to go on with a job recorded in a job folder
  // (native path) that did not finish: its name and progress, a click
  // continues it. An empty folder takes the offer away.
  void OfferUnfinishedJob(const QString& nativeFolder, const QString& text);

 signals:
  // 浏览 picked a new save location (native path).
  void SaveFolderPicked(const QString& nativePath);
  // A job started from the window, or went on.
  void JobStarted();
  // A job ended, with its final status.
  void JobEnded(const QString& status);

 public:
  // 编辑框2, GBK.
  std::string SaveFolder() const { return settings_.SaveFolder(); }
  // What the job of the moment was signed in with, and the list's text.
  record::SignInNote SignIn() const { return signInNote_; }
  std::string AddressList();
  // What a job starts from: the controls as they are now.
  job::JobInput CurrentInput();
  void SetAddressList(const std::string& text) override;
  void SetAddressListEnabled(bool enabled) override;
  void SetStatus(const std::string& text) override;
  void SetAlarmStatus(const std::string& text) override;
  void SetStartButtonCaption(const std::string& caption) override;
  void SetStartButtonEnabled(bool enabled) override;
  void SetProgress(int position) override;
  // The step's position as the worker set it last.
  int Progress();
  void SetCounter(const std::string& text) override;
  void AppendDownloadLog(const std::string& text) override;
  void AppendCssLog(const std::string& text) override;
  void SetScratchText(const std::string& text) override;
  std::string ScratchText();
  void ShowMessage(const std::string& text) override;
  void ReportFailedTransfers(int count) override;
  void ReportWalls(int items) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // main_window.cpp: the whole window's layout and its keyboard.
  void BuildControls(platform::PathCodec& paths, platform::FileSystem& files);
  // Enter presses the button that has the focus; true when it took the event.
  bool PressButtonOnEnter(QObject* watched, QEvent* event);

  // main_window_list.cpp: 编辑框4, the tips beside it and 按钮3.
  QLayout* BuildListArea(QLabel* caption, platform::PathCodec& paths, platform::FileSystem& files);

  // main_window_options.cpp: the row of options and their interlocks.
  void BuildOptions(QHBoxLayout* row);
  void OnOptionClicked(record::Option option, bool checked);
  QAbstractButton* OptionButton(record::Option option) const;
  record::OptionStates CurrentOptions() const;
  void ApplyOptions(const record::OptionStates& states);

  // main_window_save_row.cpp: 编辑框2, 浏览, 打开文件夹 and 登录信息.
  QLayout* BuildSaveRow();
  void OnBrowseClicked();
  void OnOpenFolderClicked();
  // Signs the client in as 登录信息 says; false after a message saying why
  // it cannot.
  bool ApplySignIn();

  // main_window_logs.cpp: 编辑框1, 编辑框3 and the picture area beside them.
  void BuildLogs();
  QWidget* BuildPictureArea();
  // A double click empties the download log; true when it took the event.
  bool ClearLogOnDoubleClick(QObject* watched, QEvent* event);

  // main_window_start.cpp: 按钮2, the stop button, 透明标签4 and 时钟3.
  QLayout* BuildStartColumn();
  void OnStartClicked();
  void OnStopClicked();
  void OnDispatcherTimer();

  // main_window_status.cpp: 标签1, the failures, the walls met, the report
  // link, the unfinished job's offer and the figures line.
  QLayout* BuildStatusRow();
  // The native path of a file of the last job's folder, from its GBK name.
  QString JobFilePath(const std::string& gbkName) const;
  void UpdateReportLink();
  // Follows the last job's folder for its report (`watch`), or stops.
  void WatchJobFolder(bool watch);
  void OpenFailureList();
  // A left click on the failures opens their list; true when it took the event.
  bool OpenFailuresOnClick(QObject* watched, QEvent* event);
  // Samples the job's figures for the figures line, the progress bar (the
  // job's entries done of all) and the window's title.
  void ShowJobFigures();
  // Shows the pieces of the status row that have something to say.
  void ShowStatusPieces();
  // The title follows each entry handed back, and is the caption again at the end.
  void ShowJobTitle(const record::JobFigures& figures);

  platform::PathCodec& paths_;
  platform::FileSystem& files_;
  job::JobControl* control_ = nullptr;
  platform::HttpClient* http_ = nullptr;
  record::SignInNote signInNote_;  // of the job that runs or ran last

  AddressListBox* list_ = nullptr;        // 编辑框4
  QLineEdit* saveFolderEdit_ = nullptr;   // 编辑框2
  SignInChoice* signInChoice_ = nullptr;  // 登录信息, beside it
  QPushButton* startButton_ = nullptr;    // 按钮2
  QPushButton* stopButton_ = nullptr;     // beside it: stops the job, or goes on with the one stopped
  StatusLine* status_ = nullptr;          // 标签1
  QLabel* counter_ = nullptr;             // 透明标签4
  QLabel* failures_ = nullptr;            // beside 标签1, after a job with failures: opens their list
  QLabel* walls_ = nullptr;               // beside it, after items met walls: leads to 登录信息
  QLabel* reportLink_ = nullptr;          // beside it, after a job whose report page is there
  QLabel* unfinished_ = nullptr;          // at start-up: an unfinished job under the save location
  QString unfinishedFolder_;              // its native path
  QFileSystemWatcher reportWatcher_;      // the last job's folder, while no job runs
  StatusLine* figures_ = nullptr;         // the whole job's figures, while it runs and after
  QTimer figuresTimer_;                   // samples them
  record::JobProgress jobProgress_;
  int stepProgress_ = 0;                   // as the worker set it for its entry's step
  QProgressBar* progress_ = nullptr;       // 进度条1
  QPlainTextEdit* downloadLog_ = nullptr;  // 编辑框3
  QPlainTextEdit* cssLog_ = nullptr;       // 编辑框1
  QPlainTextEdit* scratch_ = nullptr;      // 编辑框5
  QTimer dispatcherTimer_;                 // 时钟3
  std::array<std::pair<record::Option, QAbstractButton*>, 9> options_{};

  // The options and 编辑框2 as the workers read them: under their own lock,
  // changed here on each click and edit. The style sheets' step reads the
  // save location for each link of a page, and a round trip to the window's
  // thread for each of 200,000 links would cost seconds.
  job::LiveSettings settings_;
  // Log text from the job's threads that the window has yet to show: what
  // comes while a showing is queued joins it, so a burst of lines is laid
  // out and painted once, not line by line.
  struct PendingLog {
    std::mutex mutex;
    QString text;
  };
  void AppendLater(PendingLog& pending, QPlainTextEdit* log, const std::string& gbk);
  static void ShowPending(PendingLog& pending, QPlainTextEdit* log);
  PendingLog pendingDownloadLog_, pendingCssLog_;
  std::string scratchText_;      // the bytes as written: page text need not survive Qt strings
  bool jobRunning_ = false;      // from the job's start to its end, the start button off
  QString rememberedJobFolder_;  // see SetLastJobFolder
  std::string stoppedJob_;       // native path of the job folder the last stop left, "" when none
};

}  // namespace taotu::app
