#include "shoplinks/shop_link_collector.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/hosts.h"

namespace taotu::shoplinks {

using namespace text;

const std::string& ExampleCaption() {
  static const std::string caption = "店铺地址输入示例：\r\n天猫店铺：http://lanchuan."_gbk +
                                     std::string(text::kTmallDomain) + "\r\n淘宝店铺：http://lanchuan."_gbk +
                                     std::string(text::kTaobaoDomain) + "\r\n1688店铺：http://lanchuan."_gbk +
                                     std::string(text::k1688Domain);
  return caption;
}

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// Without blanks, tabs, line breaks and double-byte blanks at either end, in
// any mix. No GBK trail byte is a tab, CR or LF, so a last byte that is one
// of them is one.
std::string Trimmed(std::string text) {
  for (;;) {
    std::string trimmed = TrimBlanks(text);
    const std::size_t first = trimmed.find_first_not_of(" \t\r\n");
    trimmed.erase(0, std::min(first, trimmed.size()));
    trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
    if (trimmed == text) return trimmed;
    text = std::move(trimmed);
  }
}

// The address as a browser shows it and a user pastes it: trimmed, and
// "https://", a scheme in any letter case or a scheme-relative "//" made
// "http://". Anything else stays as typed.
std::string WithPlainScheme(std::string_view typed) {
  const std::string address = Trimmed(std::string(typed));
  for (std::string_view scheme : {"http://", "https://"}) {
    if (StartsWithNoCase(address, scheme)) return "http://" + address.substr(scheme.size());
  }
  if (address.starts_with("//")) return "http:" + address;
  return address;
}

}  // namespace

AddressCheck CheckShopAddress(std::string_view typed) {
  AddressCheck check;
  check.address = WithPlainScheme(typed);
  if (check.address.empty()) {
    check.message = "店铺地址不能不输入的！"_gbk;
    return check;
  }
  if (!Contains(check.address, "http://")) check.address = "http://" + check.address;
  const auto refused = [&check] {
    check.message = "请输入正确的店铺地址？！\r\n\r\n"_gbk + ExampleCaption();
    return check;
  };
  if (!Contains(check.address, text::kTmallDomain) && !Contains(check.address, text::k1688Domain) &&
      !Contains(check.address, text::kTaobaoDomain)) {
    return refused();
  }
  // The third piece is the host of "http://host/...". Without one there is
  // no shop to walk; the refused text keeps its added scheme.
  const std::vector<std::string> pieces = Split(check.address, "/");
  if (pieces.size() < 3 || pieces[2].empty()) return refused();
  check.address = "http://" + pieces[2];
  check.accepted = true;
  // The host alone decides: a domain word only in the path leads to 1688.
  if (Contains(check.address, text::kTmallDomain)) {
    check.site = ShopSite::Tmall;
  } else if (Contains(check.address, text::kTaobaoDomain)) {
    check.site = ShopSite::Taobao;
  } else {
    check.site = ShopSite::Alibaba1688;
  }
  return check;
}

std::optional<ShopWalker> PrepareWalk(ShopWindowPort& window) {
  window.SetFetchButtonEnabled(false);
  const std::string typed = window.ShopAddress();
  const AddressCheck check = CheckShopAddress(typed);
  if (check.address != typed) window.SetShopAddress(check.address);
  if (!check.accepted) {
    window.ShowMessage(check.message);
    window.SetFetchButtonEnabled(true);
    return std::nullopt;
  }
  return WalkerFor(check.site);
}

void ClearShopWindow(ShopWindowPort& window) {
  window.SetShopAddress("");
  window.SetLinkList("");
}

bool HandOverLinks(ShopWindowPort& window, job::JobView& main) {
  const std::string links = window.LinkList();
  if (links.empty()) {
    window.ShowMessage("您还未获取一个链接呢！"_gbk);
    return false;
  }
  main.SetAddressList(links);
  return true;
}

}  // namespace taotu::shoplinks
