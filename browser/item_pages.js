// Which pages are item pages, by their address, read as taotu's host reads
// it (item/saved_page.cpp) so that the two agree on every address: both are
// held to the one table of tests/data/item_page_addresses.tsv. Taobao's and
// Tmall's "item.htm" with an "id=" of digits, or a 1688 offer.
'use strict';

const TaotuItemPages = (() => {
  const itemHosts = ['item.taobao.com', 'detail.tmall.com'];
  const offerHost = 'detail.1688.com';

  const asciiLower = (text) => text.replace(/[A-Z]+/g, (upper) => upper.toLowerCase());

  function isHostOrUnder(host, site) {
    return host === site || host.endsWith('.' + site);
  }

  // "https://Detail.Tmall.com:80/x?y" -> "detail.tmall.com" and "/x?y"; null
  // for an address that is not http or https.
  function splitAddress(address) {
    const scheme = asciiLower(address.slice(0, 8));
    const from = scheme.startsWith('http://') ? 7 : scheme.startsWith('https://') ? 8 : -1;
    if (from < 0) return null;
    const found = address.slice(from).search(/[/?#]/);
    const end = found < 0 ? address.length : from + found;
    return { host: asciiLower(address.slice(from, end)).split(':')[0], rest: address.slice(end) };
  }

  // "?id=5" or "&id=5" in the query.
  function hasItemId(rest) {
    const query = rest.indexOf('?');
    if (query < 0) return false;
    for (let at = rest.indexOf('id=', query); at >= 0; at = rest.indexOf('id=', at + 3)) {
      if ('?&'.includes(rest[at - 1]) && /[0-9]/.test(rest[at + 3] || '')) return true;
    }
    return false;
  }

  function isItemPage(address) {
    const split = typeof address === 'string' ? splitAddress(address) : null;
    if (!split) return false;
    const { host, rest } = split;
    const path = rest.split(/[?#]/)[0];
    if (itemHosts.some((site) => isHostOrUnder(host, site))) {
      return path === '/item.htm' && hasItemId(rest.split('#')[0]);
    }
    if (isHostOrUnder(host, offerHost)) return /^\/offer\/[0-9]+\.html$/.test(path);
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

if (typeof module !== 'undefined') module.exports = TaotuItemPages;
