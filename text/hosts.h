#pragma once
// The shopping sites' host names, in one place.
#include <string>
#include <string_view>

#include "text/gbk_literal.h"

namespace taotu::text {

inline constexpr std::string_view kTaobaoDomain = "taobao.com";
inline constexpr std::string_view kTmallDomain = "tmall.com";
inline constexpr std::string_view k1688Domain = "1688.com";
// The sites, each with the hosts below its domain.
inline constexpr std::string_view kSiteDomains[] = {kTaobaoDomain, kTmallDomain, k1688Domain};
inline constexpr std::string_view kTaobaoItemHost = "item.taobao.com";
inline constexpr std::string_view kTmallItemHost = "detail.tmall.com";
inline constexpr std::string_view k1688OfferHost = "detail.1688.com";

// True for a host of the sites: "taobao.com", "item.taobao.com", or a
// cookie's domain ".taobao.com"; not "nottaobao.com".
constexpr bool IsSiteHost(std::string_view host) {
  if (host.starts_with('.')) host.remove_prefix(1);
  for (const std::string_view domain : kSiteDomains) {
    if (host == domain) return true;
    if (host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.')
      return true;
  }
  return false;
}

// What Tmall appends to its page titles: a hyphen, the domain and "天猫".
inline const std::string& TmallTitleSuffix() { return "-tmall.com天猫"_gbk; }

}  // namespace taotu::text
