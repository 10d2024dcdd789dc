#include "shoplinks/shop_sites.h"

#include "text/hosts.h"

namespace taotu::shoplinks {
namespace {

SiteWalk Tmall() {
  SiteWalk walk;
  walk.firstPagePath = "/search.htm?search=y";
  walk.pagePath = "/search.htm?search=y&pageNo=";
  walk.pageCountMarker = "ui-page-s-len\">";
  walk.countAfterSlash = true;
  walk.pageCountRequired = true;
  walk.itemLinkBase = "http://" + std::string(text::kTmallItemHost) + "/item.htm?id=";
  walk.linkWithoutScheme = "//" + std::string(text::kTmallItemHost) + "/item.htm?";
  walk.idEnd = "&";
  walk.hideBarAtEnd = true;
  walk.domain = text::kTmallDomain;
  // A Tmall shop's calls go through Taobao's gateway, with Taobao's sign-in.
  walk.signInDomain = text::kTaobaoDomain;
  walk.gatewayHost = "h5api.m." + std::string(text::kTaobaoDomain);
  return walk;
}

SiteWalk Taobao() {
  SiteWalk walk = Tmall();
  walk.pageCountMarker = "page-info\">";
  // A review link carries this right after the id; without it the review
  // link ends at the same quote as the item link.
  walk.deletedBeforeSplit = "&on_comment=1";
  walk.itemLinkBase = "http://" + std::string(text::kTaobaoItemHost) + "/item.htm?id=";
  walk.linkWithoutScheme = "//" + std::string(text::kTaobaoItemHost) + "/item.htm?";
  walk.idEnd = "\"";
  walk.domain = text::kTaobaoDomain;
  return walk;
}

SiteWalk Alibaba1688() {
  SiteWalk walk;
  walk.firstPagePath = "/page/offerlist.htm";
  walk.pagePath = "/page/offerlist.htm?pageNum=";
  walk.pageCountMarker = "page-count\">";
  walk.itemLinkBase = "http://" + std::string(text::k1688OfferHost) + "/offer/";
  walk.linkWithoutScheme = "//" + std::string(text::k1688OfferHost) + "/offer/";
  walk.idInQuery = false;
  walk.idEnd = ".html";
  walk.linkTail = ".html";
  walk.domain = text::k1688Domain;
  walk.signInDomain = text::k1688Domain;
  walk.gatewayHost = "h5api.m." + std::string(text::k1688Domain);
  return walk;
}

}  // namespace

const SiteWalk& WalkOf(ShopSite site) {
  static const SiteWalk tmall = Tmall(), taobao = Taobao(), alibaba = Alibaba1688();
  switch (site) {
    case ShopSite::Tmall: return tmall;
    case ShopSite::Taobao: return taobao;
    case ShopSite::Alibaba1688: break;
  }
  return alibaba;
}

std::string_view IdOfLink(std::string_view line) {
  for (ShopSite site : {ShopSite::Tmall, ShopSite::Taobao, ShopSite::Alibaba1688}) {
    const SiteWalk& walk = WalkOf(site);
    if (!line.starts_with(walk.itemLinkBase)) continue;
    std::string_view id = line.substr(walk.itemLinkBase.size());
    if (!walk.linkTail.empty() && id.ends_with(walk.linkTail)) id.remove_suffix(walk.linkTail.size());
    return id;
  }
  return line;
}

}  // namespace taotu::shoplinks
