// Which pages are item pages, by their address: the same rule as taotu's.
// Taobao's and Tmall's "item.htm" with an "id=" of digits, or a 1688 offer.
'use strict';

const TaotuItemPages = (() => {
  const itemHosts = ['item.taobao.com', 'detail.tmall.com'];
  const offerHost = 'detail.1688.com';

  function isHostOrUnder(host, site) {
    return host === site || host.endsWith('.' + site);
  }

  function isItemPage(address) {
    let url;
    try {
      url = new URL(address);
    } catch (e) {
      return false;
    }
    if (url.protocol !== 'http:' && url.protocol !== 'https:') return false;
    const host = url.hostname.toLowerCase();
    if (itemHosts.some((site) => isHostOrUnder(host, site))) {
      return url.pathname === '/item.htm' && /(^|&)id=\d/.test(url.search.slice(1));
    }
    if (isHostOrUnder(host, offerHost)) return /^\/offer\/\d+\.html$/.test(url.pathname);
    return false;
  }

  // For menus that show on item pages only.
  const patterns = [
    '*://item.taobao.com/item.htm*',
    '*://*.item.taobao.com/item.htm*',
    '*://detail.tmall.com/item.htm*',
    '*://*.detail.tmall.com/item.htm*',
    '*://detail.1688.com/offer/*',
    '*://*.detail.1688.com/offer/*',
  ];

  return { isItemPage, patterns };
})();
