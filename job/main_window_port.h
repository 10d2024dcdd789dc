#pragma once
// The main window as the dispatcher and the workers see it: the operations
// the window offers them, by control. All text is GBK. Each call is complete
// in itself; the Qt window carries it out on its own thread while the caller
// waits, the command line and the tests carry it out plainly.
#include <string>

#include "record/options.h"

namespace taotu::job {

class MainWindowPort {
 public:
  virtual ~MainWindowPort() = default;

  virtual bool IsOn(record::Option option) = 0;
  virtual std::string SaveFolder() = 0;  // 编辑框2, read live by the workers

  virtual void SetAddressList(const std::string& text) = 0;
  virtual void SetAddressListEnabled(bool enabled) = 0;

  virtual void SetStatus(const std::string& text) = 0;  // 标签1
  // A status that must not be missed (the disk is full): in red where the
  // window can show it so, until the next status.
  virtual void SetAlarmStatus(const std::string& text) { SetStatus(text); }
  virtual void SetStartButtonCaption(const std::string& caption) = 0;  // 按钮2
  virtual void SetStartButtonEnabled(bool enabled) = 0;
  virtual void SetProgress(int position) = 0;  // 进度条1, 0 to 100
  virtual int Progress() = 0;
  virtual void SetCounter(const std::string& text) = 0;         // 透明标签4
  virtual void AppendDownloadLog(const std::string& text) = 0;  // 编辑框3
  virtual void AppendCssLog(const std::string& text) = 0;       // 编辑框1
  virtual void SetScratchText(const std::string& text) = 0;     // 编辑框5
  virtual std::string ScratchText() = 0;
  // 时钟3: 0 stops it, 1 makes it fire once on the window's thread.
  virtual void SetDispatcherTimer(int period) = 0;

  // A message box with the title "信息：" and one OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // After the final status: how many transfers of the job failed.
  virtual void ReportFailedTransfers(int count) = 0;
  // After that: how many item entries met a login page or a robot check,
  // with the front end's way to sign in again when there are any.
  virtual void ReportWalls(int items) = 0;
};

}  // namespace taotu::job
