#include "cli/shop_command.h"

#include <unistd.h>

#include <cstdio>
#include <optional>

#include "cli/exit_status.h"
#include "cli/shop_terminal.h"
#include "cli/sign_in_options.h"
#include "cli/stop_signals.h"
#include "frontend/desktop_folders.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/http.h"
#include "shoplinks/shop_link_collector.h"
#include "shoplinks/shop_link_session.h"
#include "shoplinks/shop_runs.h"
#include "text/gbk_literal.h"

namespace taotu::cli {

using text::operator""_gbk;

int RunShop(const ShopRequest& request) {
  // Before any other thread starts, so that every one of them leaves the
  // signals to the watcher.
  StopSignals signals;
  ShopTerminal window(::isatty(STDERR_FILENO) == 1);
  // Every address is checked before the first walk, so a mistyped one
  // costs no fetch.
  shoplinks::KeptWalk run;
  for (const std::string& given : request.addresses) {
    const shoplinks::AddressCheck check = shoplinks::CheckShopAddress(platform::Utf8ToGbk(given));
    if (!check.accepted) {
      window.ShowMessage(check.message);
      return kRefusedStatus;
    }
    run.addresses.push_back(check.address);
  }

  const std::optional<signin::LoadedSignIn> signIn = LoadSignInOrRefuse(request.signIn);
  if (!signIn) return kRefusedStatus;
  const platform::HttpLimits limits = platform::LimitsFromEnvironment();
  const auto http = platform::MakeHttpClient(limits);
  http->UseSignIn(signIn->signIn);

  platform::PathCodec paths;
  platform::NativeFileSystem files(paths);
  const std::string kept = frontend::ShopWalksFolder();
  std::optional<shoplinks::WalkKeeper> keeper;
  if (!kept.empty()) keeper.emplace(files, paths.FromNative(kept));
  if (request.resume) {
    if (std::optional<shoplinks::KeptWalk> kept = keeper ? keeper->Find(run.addresses) : std::nullopt) {
      run = std::move(*kept);
    } else {
      window.ShowNote("没有可以继续的获取，从头获取"_gbk);
    }
  }

  shoplinks::ShopLinkSession session;
  shoplinks::ShopWalk walk{window, session, *http, signIn->signIn.cookies, limits.listingPause};
  signals.WatchWhile([&session, &http] {
    session.RequestStop();
    http->CancelAll();
  });
  const shoplinks::ShopsWalked walked = shoplinks::WalkShops(walk, keeper ? &*keeper : nullptr, run,
                                                             [&] { window.PrintCount(session.LinkCount()); });
  signals.StopWatching();

  using End = shoplinks::WalkResult::End;
  const End end = walked.last.end;
  if (end == End::Interrupted || end == End::Stopped) {
    if (end == End::Stopped) window.PrintLine("已停止获取"_gbk);
    window.PrintCount(session.LinkCount());
    std::string again = "taotu-cli shop --resume";
    for (const std::string& address : run.addresses) again += " " + platform::GbkToUtf8(address);
    window.PrintLine(shoplinks::GoOnPage(walked.last) + "："_gbk + platform::Utf8ToGbk(again));
  }
  window.PrintLinks();
  if (end == End::Stopped) return kStoppedStatus;
  return end == End::Interrupted || walked.failed ? 1 : 0;
}

}  // namespace taotu::cli
