#include "cli/shop_terminal.h"

#include <cstdio>

#include "platform/codepage.h"
#include "shoplinks/shop_link_session.h"
#include "text/gbk_text.h"

namespace taotu::cli {

void ShopTerminal::SetCountCaption(const std::string& text) {
  caption_ = text;
  DrawProgress();
}

void ShopTerminal::SetProgressVisible(bool visible) {
  if (!visible && live_) std::fputs("\r\033[K", stderr);
}

void ShopTerminal::SetProgress(int position) {
  if (position == progress_) return;
  progress_ = position;
  if (live_) {
    DrawProgress();
  } else {
    std::fprintf(stderr, "进度：%d%%\n", position);
  }
}

void ShopTerminal::PrintCount(int count) { PrintLine(shoplinks::CountCaption(count)); }

void ShopTerminal::PrintLinks() {
  for (const std::string& line : text::Split(links_, "\r\n")) {
    const std::string utf8 = platform::GbkToUtf8(line) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  }
  std::fflush(stdout);
}

void ShopTerminal::PrintLine(const std::string& gbk) {
  if (live_) std::fputs("\r\033[K", stderr);
  const std::string utf8 = platform::GbkToUtf8(text::ReplaceAll(gbk, "\r\n", "\n")) + "\n";
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  DrawProgress();
}

void ShopTerminal::DrawProgress() {
  if (!live_) return;
  std::fprintf(stderr, "\r\033[K%3d%%  %s", progress_, platform::GbkToUtf8(caption_).c_str());
  std::fflush(stderr);
}

}  // namespace taotu::cli
