#include "cli/terminal_window.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/codepage.h"
#include "text/gbk_text.h"

namespace taotu::cli {
namespace {

// The leading part of a UTF-8 line that takes at most `columns` columns of a
// terminal: a Chinese character takes two.
std::string FittingColumns(const std::string& utf8, int columns) {
  int used = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const int width = lead < 0x80 ? 1 : 2;
    if (used + width > columns) break;
    used += width;
    i += length;
  }
  return utf8.substr(0, std::min(i, utf8.size()));
}

}  // namespace

TerminalWindow::TerminalWindow(bool liveProgress, TerminalOutlets outlets)
    : liveProgress_(liveProgress), outlets_(std::move(outlets)) {}

void TerminalWindow::SetStatus(const std::string& text) {
  std::lock_guard lock(mutex_);
  PrintLine(text);
}

void TerminalWindow::SetProgress(int position) {
  std::lock_guard lock(mutex_);
  progress_ = position;
  DrawProgress();
}

void TerminalWindow::SetCounter(const std::string& text) {
  std::lock_guard lock(mutex_);
  counter_ = text;
  DrawProgress();
}

void TerminalWindow::AppendDownloadLog(const std::string& text) {
  std::lock_guard lock(mutex_);
  pendingLog_ += text;
  std::size_t end;
  while ((end = pendingLog_.find("\r\n")) != std::string::npos) {
    PrintLine(pendingLog_.substr(0, end));
    pendingLog_.erase(0, end + 2);
  }
}

void TerminalWindow::ShowFiguresOf(std::function<record::JobFigures()> figures) {
  {
    std::lock_guard lock(mutex_);
    sampling_ = false;
  }
  samplerWake_.notify_all();
  if (sampler_.joinable()) sampler_.join();
  std::lock_guard lock(mutex_);
  figures_ = std::move(figures);
  if (!liveProgress_ || !figures_) return;
  sampling_ = true;
  sampler_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (sampling_) {
      SampleFigures();
      DrawProgress();
      samplerWake_.wait_for(lock, std::chrono::seconds(1), [this] { return !sampling_; });
    }
  });
}

void TerminalWindow::SampleFigures() {
  if (liveProgress_ && figures_) figuresLine_ = jobProgress_.Line(figures_());
}

void TerminalWindow::ShowMessage(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (outlets_.message) return outlets_.message(platform::GbkToUtf8(text));
  std::fprintf(stderr, "%s\n", platform::GbkToUtf8(text).c_str());
}

void TerminalWindow::ReportFailedTransfers(int count) {
  std::lock_guard lock(mutex_);
  if (liveProgress_) std::fputs("\r\033[K", stderr);
  if (count > 0) std::fprintf(stderr, "%d 个下载失败\n", count);
}

void TerminalWindow::ReportWalls(int items) {
  std::lock_guard lock(mutex_);
  if (items == 0) return;
  if (liveProgress_) std::fputs("\r\033[K", stderr);
  std::fprintf(stderr,
               "%d 个宝贝页面被网站的登录页或安全验证（滑块）挡住了：网站不再信任这次登录。"
               "请在浏览器中重新登录（完成验证），再用 --cookies-from-browser 读取登录信息后重新下载。\n",
               items);
}

void TerminalWindow::PrintLine(const std::string& gbkLine) {
  if (liveProgress_) std::fputs("\r\033[K", stderr);
  const std::string utf8 = platform::GbkToUtf8(gbkLine);
  if (outlets_.line) return outlets_.line(utf8);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  DrawProgress();
}

// One line that fits the terminal, so that the next one overwrites it whole:
// the job first, then the step of the entry under way.
void TerminalWindow::DrawProgress() {
  if (!liveProgress_) return;
  std::string line = std::to_string(progress_) + "%  " + platform::GbkToUtf8(counter_);
  if (!figuresLine_.empty()) line = platform::GbkToUtf8(figuresLine_) + "  |  " + line;
  winsize size{};
  const int columns = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  std::fprintf(stderr, "\r\033[K%s", FittingColumns(line, columns - 1).c_str());
  std::fflush(stderr);
}

}  // namespace taotu::cli
