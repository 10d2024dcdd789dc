#pragma once
// Where a shop walk stands, and the walks that were cut short, kept on disk
// until they are taken up again and end: the shop, its form, the next page
// to ask for and the links listed so far. Nothing of a sign-in is kept.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "shoplinks/shop_forms.h"
#include "shoplinks/shop_sites.h"

namespace taotu::shoplinks {

struct WalkPlace {
  std::string shopAddress;  // "http://lanchuan.tmall.com"
  ShopSite site = ShopSite::Tmall;
  // Unknown until the first page told it: a walk cut short before goes on
  // from its first page.
  FirstPageForm form;
  long long pageCount = 0;  // listing pages, as the shop said; 0 while not known
  int nextPage = 1;         // the first listing page not taken yet
  // The listing pages of old that did not come, in page order.
  std::vector<std::string> failedPages;
  // The links this walk added to the list, in order.
  std::vector<std::string> links;
};

// A run that was cut short: one walk of the window, or the walks of
// taotu-cli shop over its addresses in turn.
struct KeptWalk {
  std::vector<std::string> addresses;     // the run's shops, normalised ("http://" + host)
  std::size_t current = 0;                // the shop under way
  std::vector<std::string> earlierLinks;  // the links of the shops before it, in order
  std::optional<WalkPlace> place;         // of the shop under way; nullopt: from its start
};

// The kept walk as the small JSON file holds it; bytes other than printable
// ASCII written %XX, so any GBK text comes back as it was.
std::string KeptWalkText(const KeptWalk& walk);
// nullopt for a text that is not one.
std::optional<KeptWalk> KeptWalkOfText(std::string_view text);

// The folder of kept walks (GBK path, "/" separators): one file per run,
// named by its addresses.
class WalkKeeper {
 public:
  WalkKeeper(platform::FileSystem& files, std::string folder) : files_(files), folder_(std::move(folder)) {}

  // Writes the run's place, replacing the last one whole; `onDisk` puts it
  // on the disk before it returns, as a run that stops does (after every
  // page a run only writes it: a machine that goes down loses pages, never
  // the place a stop left). False when it could not.
  bool Keep(const KeptWalk& walk, bool onDisk);
  std::optional<KeptWalk> Find(const std::vector<std::string>& addresses);
  bool Has(const std::vector<std::string>& addresses);
  // The run ended: its place goes.
  void Forget(const std::vector<std::string>& addresses);

 private:
  std::string PathOf(const std::vector<std::string>& addresses) const;

  platform::FileSystem& files_;
  std::string folder_;
};

}  // namespace taotu::shoplinks
