#pragma once
// What a job shows while it runs, as each front end shows it: the Qt
// window in its controls, the terminal on its streams, the browser bridge
// as messages. All text is GBK. Every call is posted: the caller never
// waits for the front end to show it, and reads nothing back.
#include <string>

namespace taotu::job {

class JobView {
 public:
  virtual ~JobView() = default;

  virtual void SetAddressList(const std::string& text) = 0;
  virtual void SetAddressListEnabled(bool enabled) = 0;

  virtual void SetStatus(const std::string& text) = 0;
  // A status that must not be missed (the disk is full): in red where the
  // front end can show it so, until the next status.
  virtual void SetAlarmStatus(const std::string& text) { SetStatus(text); }
  virtual void SetStartButtonCaption(const std::string& caption) = 0;  // "立即下载"
  virtual void SetStartButtonEnabled(bool enabled) = 0;
  virtual void SetProgress(int position) = 0;            // the entry's step, 0 to 100
  virtual void SetCounter(const std::string& text) = 0;  // "新下载：12个文件"
  virtual void AppendDownloadLog(const std::string& text) = 0;
  virtual void AppendCssLog(const std::string& text) = 0;
  virtual void SetScratchText(const std::string& text) = 0;  // the description of the moment

  // A message with the title "信息：" and one OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // After the final status: how many transfers of the job failed.
  virtual void ReportFailedTransfers(int count) = 0;
  // After that: how many item entries met a login page or a robot check,
  // with the front end's way to sign in again when there are any.
  virtual void ReportWalls(int items) = 0;
};

}  // namespace taotu::job
