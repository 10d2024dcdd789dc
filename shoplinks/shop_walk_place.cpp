#include "shoplinks/shop_walk_place.h"

#include <nlohmann/json.hpp>

#include "platform/bounded_json.h"
#include "platform/http.h"
#include "platform/md5.h"
#include "shoplinks/shop_walkers.h"
#include "text/codecs.h"

namespace taotu::shoplinks {

namespace {

using nlohmann::json;

// A run of thousands of links keeps well under this.
constexpr std::size_t kKeptWalkBound = 64u << 20;

constexpr std::string_view kSiteNames[] = {"tmall", "taobao", "1688"};

bool PrintableAscii(unsigned char c) { return c > 0x20 && c < 0x7F && c != '%'; }

std::string Written(std::string_view text) { return platform::PercentEncoded(text, PrintableAscii); }

// The text of a string field, read back; nullopt when it is none.
std::optional<std::string> Read(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return text::PercentDecode(found->get_ref<const std::string&>());
}

json WrittenList(const std::vector<std::string>& texts) {
  json list = json::array();
  for (const std::string& text : texts) list.push_back(Written(text));
  return list;
}

std::optional<std::vector<std::string>> ReadList(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_array()) return std::nullopt;
  std::vector<std::string> texts;
  for (const json& item : *found) {
    if (!item.is_string()) return std::nullopt;
    texts.push_back(text::PercentDecode(item.get_ref<const std::string&>()));
  }
  return texts;
}

json PlaceJson(const WalkPlace& place) {
  return json{
      {"address", Written(place.shopAddress)},
      {"site", kSiteNames[static_cast<int>(place.site)]},
      {"form", FormName(place.form.form)},
      {"search", Written(place.form.searchAddress)},
      {"shopId", Written(place.form.shopId)},
      {"sellerId", Written(place.form.sellerId)},
      {"memberId", Written(place.form.memberId)},
      {"pageCount", place.pageCount},
      {"nextPage", place.nextPage},
      {"failedPages", WrittenList(place.failedPages)},
      {"links", WrittenList(place.links)},
  };
}

std::optional<WalkPlace> PlaceOf(const json& object) {
  if (!object.is_object()) return std::nullopt;
  WalkPlace place;
  const auto site = object.find("site");
  if (site == object.end() || !site->is_string()) return std::nullopt;
  const auto name =
      std::find(std::begin(kSiteNames), std::end(kSiteNames), site->get_ref<const std::string&>());
  if (name == std::end(kSiteNames)) return std::nullopt;
  place.site = static_cast<ShopSite>(name - std::begin(kSiteNames));
  const auto form = object.find("form");
  if (form == object.end() || !form->is_string()) return std::nullopt;
  place.form.form = FormOfName(form->get_ref<const std::string&>());
  const auto address = Read(object, "address"), search = Read(object, "search"),
             shopId = Read(object, "shopId"), sellerId = Read(object, "sellerId"),
             memberId = Read(object, "memberId");
  const auto failed = ReadList(object, "failedPages"), links = ReadList(object, "links");
  const auto pageCount = object.find("pageCount"), nextPage = object.find("nextPage");
  if (!address || !search || !shopId || !sellerId || !memberId || !failed || !links) return std::nullopt;
  if (pageCount == object.end() || !pageCount->is_number_integer() || nextPage == object.end() ||
      !nextPage->is_number_integer()) {
    return std::nullopt;
  }
  place.pageCount = pageCount->get<long long>();
  const long long next = nextPage->get<long long>();
  if (place.pageCount < 0 || place.pageCount > kMaxListingPages || next < 1 || next > kMaxListingPages + 1) {
    return std::nullopt;
  }
  place.nextPage = static_cast<int>(next);
  place.shopAddress = *address;
  place.form.searchAddress = *search;
  place.form.shopId = *shopId;
  place.form.sellerId = *sellerId;
  place.form.memberId = *memberId;
  place.failedPages = *failed;
  place.links = *links;
  return place;
}

}  // namespace

std::string KeptWalkText(const KeptWalk& walk) {
  json kept{
      {"addresses", WrittenList(walk.addresses)},
      {"current", walk.current},
      {"earlierLinks", WrittenList(walk.earlierLinks)},
  };
  if (walk.place) kept["walk"] = PlaceJson(*walk.place);
  return kept.dump() + "\n";
}

std::optional<KeptWalk> KeptWalkOfText(std::string_view text) {
  // A kept walk lists a shop's links: tens of thousands of addresses.
  constexpr platform::JsonBounds kKeptWalkBounds{64u << 20};
  const std::optional<json> kept = platform::ParseBoundedJson(text, kKeptWalkBounds).value;
  if (!kept || !kept->is_object()) return std::nullopt;
  KeptWalk walk;
  const auto addresses = ReadList(*kept, "addresses"), earlier = ReadList(*kept, "earlierLinks");
  const auto current = kept->find("current");
  if (!addresses || !earlier || current == kept->end() || !current->is_number_unsigned()) return std::nullopt;
  walk.addresses = *addresses;
  walk.earlierLinks = *earlier;
  walk.current = current->get<std::size_t>();
  if (walk.current >= walk.addresses.size()) return std::nullopt;
  if (const auto place = kept->find("walk"); place != kept->end()) {
    walk.place = PlaceOf(*place);
    if (!walk.place) return std::nullopt;
  }
  return walk;
}

std::string WalkKeeper::PathOf(const std::vector<std::string>& addresses) const {
  std::string joined;
  for (const std::string& address : addresses) joined += address + "\n";
  return folder_ + "/" + platform::Md5Hex(joined) + ".json";
}

bool WalkKeeper::Keep(const KeptWalk& walk, bool onDisk) {
  // The folder and its parents, a level at a time.
  for (std::size_t slash = folder_.find('/', 1);; slash = folder_.find('/', slash + 1)) {
    files_.MakeDirectory(folder_.substr(0, slash));
    if (slash == std::string::npos) break;
  }
  return files_.WriteFile(PathOf(walk.addresses), KeptWalkText(walk)) &&
         (!onDisk || files_.SyncFileSystemOf(folder_));
}

std::optional<KeptWalk> WalkKeeper::Find(const std::vector<std::string>& addresses) {
  const platform::FileRead read = files_.ReadBounded(PathOf(addresses), kKeptWalkBound);
  if (!read.bytes) return std::nullopt;
  std::optional<KeptWalk> walk = KeptWalkOfText(*read.bytes);
  if (!walk || walk->addresses != addresses) return std::nullopt;
  return walk;
}

bool WalkKeeper::Has(const std::vector<std::string>& addresses) { return files_.IsFile(PathOf(addresses)); }

void WalkKeeper::Forget(const std::vector<std::string>& addresses) { files_.RemoveFile(PathOf(addresses)); }

}  // namespace taotu::shoplinks
