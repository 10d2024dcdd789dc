#pragma once
// The maker's addresses, in one place. The values are placeholders under the
// reserved ".invalid" domain, so a build nobody configured reaches no one;
// the window leaves out, or turns to its own pages, whatever would lead to
// one of them.
#include <algorithm>
#include <cctype>
#include <string_view>

namespace taotu::app::maker {

// Host of the version announcement; TAOTU_VERSION_HOST replaces it.
inline constexpr const char* kVersionHost = "update.taotu.invalid";
inline constexpr const char* kVersionPath = "/vorn/var.txt";

inline constexpr const char* kWebsite = "http://www.taotu.invalid/";
inline constexpr const char* kDownloadPage = "http://www.taotu.invalid/download/";
inline constexpr const char* kShop = "http://shop.taotu.invalid/";
inline constexpr const char* kShopBookmark = "http://shop.taotu.invalid/bookmark";
inline constexpr const char* kSupportShopBookmark = "http://support.taotu.invalid/bookmark";
inline constexpr const char* kDaySupportChat = "http://chat.taotu.invalid/?to=day";
inline constexpr const char* kNightSupportChat = "http://chat.taotu.invalid/?to=night";

// False for an address (or a bare host) whose host is under ".invalid",
// which no name server answers, and for an empty one.
inline bool IsConfigured(std::string_view address) {
  if (const auto scheme = address.find("://"); scheme != std::string_view::npos)
    address.remove_prefix(scheme + 3);
  std::string_view host = address.substr(0, address.find_first_of("/:?#"));
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  constexpr std::string_view kReserved = ".invalid";
  const auto lower = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
  const bool reserved = host.size() >= kReserved.size() &&
                        std::equal(host.end() - kReserved.size(), host.end(), kReserved.begin(), lower);
  return !host.empty() && !reserved && host != kReserved.substr(1);
}

// The addresses the menu and the window's labels open.
struct Addresses {
  const char* shop = kShop;
  const char* shopBookmark = kShopBookmark;
  const char* supportShopBookmark = kSupportShopBookmark;
  const char* website = kWebsite;
  const char* downloadPage = kDownloadPage;
  const char* daySupportChat = kDaySupportChat;
  const char* nightSupportChat = kNightSupportChat;
};

}  // namespace taotu::app::maker
