// Which pages are a shop's own pages, by their address: a shop's host under
// one of the three sites, which the host's shop walk takes as the shop
// ("https://lanchuan.taobao.com/search.htm" -> "http://lanchuan.taobao.com").
// The sites' own hosts (search, sign-in, the item pages) are no shop.
'use strict';

const TaotuShopPages = (() => {
  const sites = ['taobao.com', 'tmall.com', '1688.com'];
  const siteHosts = new Set([
    'www', 's', 'i', 'm', 'h5', 'login', 'passport', 'member', 'my', 'buyertrade', 'trade', 'cart', 'buy',
    'item', 'detail', 'list', 'search', 'world', 'h5api', 'acs', 'market', 'pages', 'work', 'favorite',
    'shoucang', 'store', 'sycm', 'myseller', 'qn', 'loginmyseller', 'air', 'ai', 'p4p', 'uland', 'chaoshi', 'offer',
  ]);

  // The shop's address, or null for a page that is no shop's.
  function shopOf(address) {
    if (typeof address !== 'string' || TaotuItemPages.isItemPage(address)) return null;
    const found = /^https?:\/\/([^/?#:@]+)(?::\d+)?(?:[/?#]|$)/i.exec(address);
    if (!found) return null;
    const host = found[1].toLowerCase();
    const site = sites.find((name) => host.endsWith('.' + name));
    if (!site) return null;
    const labels = host.slice(0, -site.length - 1).split('.');
    if (labels.length !== 1 || siteHosts.has(labels[0])) return null;
    return 'http://' + host;
  }

  return { shopOf };
})();

if (typeof module !== 'undefined') module.exports = TaotuShopPages;
