#pragma once
// The shop link window (批量获取宝贝链接): the controls by their names, 获取,
// 停止, 继续, 清空 and 确定, and the window as the walkers see it. The walker
// runs on a thread of its own; its calls are carried out on the window's
// thread while it waits. A walk's place is kept under the cache folder until
// it ends, so that a walk stopped (by 停止, a robot check, a login wall, the
// window's closing) goes on with 继续 from the page it reached, also in a
// later window.
#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "job/job_view.h"
#include "platform/file_system.h"
#include "platform/http.h"
#include "shoplinks/shop_link_session.h"
#include "shoplinks/shop_walk_place.h"
#include "shoplinks/shop_walkers.h"
#include "shoplinks/shop_window_port.h"
#include "signin/sign_in.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace taotu::app {

class ShopLinkWindow final : public QDialog, public shoplinks::ShopWindowPort {
  Q_OBJECT

 public:
  // `main` receives the links on 确定. The pages are fetched with a client
  // of the window's own, set up from the environment and signed in, as each
  // walk starts, with what `signIn` gives.
  explicit ShopLinkWindow(job::JobView& main, QWidget* parent = nullptr,
                          std::function<signin::LoadedSignIn()> signIn = {});
  // Stops a running walker and waits for it, serving its calls.
  ~ShopLinkWindow() override;

  // Every way of closing comes here: a running walker is stopped first.
  void done(int result) override;

  std::string ShopAddress() override;
  void SetShopAddress(const std::string& text) override;
  std::string LinkList() override;
  void SetLinkList(const std::string& text) override;
  void AppendLinkList(const std::string& text) override;
  void SetCountCaption(const std::string& text) override;
  void SetProgressVisible(bool visible) override;
  void SetProgress(int position) override;
  int Progress() override;
  void SetFetchButtonEnabled(bool enabled) override;
  void ShowMessage(const std::string& text) override;
  void ShowNote(const std::string& text) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void OnFetchClicked();
  // 继续: the kept walk of the shop in 编辑框1, from the page it reached.
  void OnGoOnClicked();
  // 停止: the walk stops where it is; its place is kept.
  void OnStopClicked();
  // 重新获取: the listing pages the last walk could not fetch, again.
  void OnRetryClicked();
  // The walk of `run`, kept as it goes.
  void StartRun(shoplinks::KeptWalk run);
  // Runs `walk` on the walker's thread, signed in as the window chose; its
  // failed pages are offered again after it.
  void StartWalk(std::function<shoplinks::WalkResult(shoplinks::ShopWalk&)> walk);
  // On the window's thread, after a walk: what is offered next.
  void WalkEnded(const shoplinks::WalkResult& result);
  void OfferFailedPages(std::vector<std::string> pages);
  // 继续 is there while no walk runs and the shop in 编辑框1 has a kept walk.
  void OfferGoingOn();
  void OnClearClicked();
  void OnConfirmClicked();
  // Asks a running walker to stop, then waits until it has ended.
  void StopWalker();
  // Waits, serving the walker's calls, until its thread has ended.
  void JoinWalker();

  job::JobView& main_;
  std::function<signin::LoadedSignIn()> signIn_;
  platform::HttpLimits limits_;
  std::unique_ptr<platform::HttpClient> http_;
  std::shared_ptr<const platform::CookieJar> cookies_;  // of the sign-in the last walk started with
  platform::PathCodec paths_;
  platform::NativeFileSystem files_{paths_};
  std::unique_ptr<shoplinks::WalkKeeper> keeper_;  // null without a cache folder
  shoplinks::ShopLinkSession session_;             // ShopLinkCount, for as long as the window lives

  QLineEdit* addressEdit_ = nullptr;    // 编辑框1
  QPushButton* fetchButton_ = nullptr;  // 按钮1
  QPushButton* stopButton_ = nullptr;   // 停止, while a walk runs
  QPushButton* goOnButton_ = nullptr;   // 继续
  QProgressBar* progress_ = nullptr;    // 进度条1
  QLabel* count_ = nullptr;             // 标签4
  QPlainTextEdit* list_ = nullptr;      // 编辑框2
  QLabel* note_ = nullptr;              // below the list: the walker's last note
  QPushButton* retryButton_ = nullptr;  // 重新获取, after a walk that missed listing pages
  std::vector<std::string> failedPages_;
  shoplinks::ShopSite walkedSite_ = shoplinks::ShopSite::Tmall;  // of the last walk

  std::string links_;  // 编辑框2 as GBK bytes: read for every link, never converted back
  std::thread walker_;
  std::atomic<bool> walking_{false};
};

}  // namespace taotu::app
