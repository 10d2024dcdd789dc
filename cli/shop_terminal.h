#pragma once
// The shop link window as the command line shows it: the list is kept for
// standard output; messages, notes, progress and the count go to standard
// error in UTF-8 (progress as a live line on a terminal, else one line per
// new position). The walkers run on the command's own thread.
#include <string>

#include "shoplinks/shop_window_port.h"

namespace taotu::cli {

class ShopTerminal final : public shoplinks::ShopWindowPort {
 public:
  explicit ShopTerminal(bool liveProgress) : live_(liveProgress) {}

  std::string ShopAddress() override { return address_; }
  void SetShopAddress(const std::string& text) override { address_ = text; }
  std::string LinkList() override { return links_; }
  void SetLinkList(const std::string& text) override { links_ = text; }
  void AppendLinkList(const std::string& text) override { links_ += text; }
  void SetCountCaption(const std::string& text) override;
  void SetProgressVisible(bool visible) override;
  void SetProgress(int position) override;
  int Progress() override { return progress_; }
  void SetFetchButtonEnabled(bool) override {}
  void ShowMessage(const std::string& text) override { PrintLine(text); }
  void ShowNote(const std::string& text) override { PrintLine(text); }

  void PrintCount(int count);
  // Standard output: the links, LF-ended.
  void PrintLinks();
  // A message of several lines keeps them, with LF ends.
  void PrintLine(const std::string& gbk);

 private:
  void DrawProgress();

  const bool live_;
  std::string address_, links_, caption_;
  int progress_ = 0;
};

}  // namespace taotu::cli
