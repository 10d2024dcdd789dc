// The extension's rules held to the host's: the item-page rule against the
// table the host's unit test reads, and protocol.js against
// cli/bridge_protocol.h, word for word. Also that every script of the
// extension that needs the protocol loads it.
//   node extension_rules_test.mjs SOURCE_DIR
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const source = process.argv[2];
const require = createRequire(import.meta.url);
const itemPages = require(`${source}/browser/item_pages.js`);
globalThis.TaotuItemPages = itemPages;  // as the extension's scripts share it
const shopPages = require(`${source}/browser/shop_pages.js`);
const protocol = require(`${source}/browser/protocol.js`);
const read = (path) => readFileSync(`${source}/${path}`, 'utf8');

test('item pages: the shared table', () => {
  const rows = read('tests/data/item_page_addresses.tsv').split('\n')
    .filter((line) => line && !line.startsWith('#'));
  assert.ok(rows.length > 0);
  for (const row of rows) {
    const tab = row.lastIndexOf('\t');
    const [address, expected] = [row.slice(0, tab), row.slice(tab + 1)];
    assert.ok(expected === 'yes' || expected === 'no', row);
    assert.equal(itemPages.isItemPage(address), expected === 'yes', address);
  }
});

test('shop pages: the shop each address is of', () => {
  const cases = [
    ['https://lanchuan.taobao.com/search.htm?search=y', 'http://lanchuan.taobao.com'],
    ['http://LanChuan.tmall.com/', 'http://lanchuan.tmall.com'],
    ['https://shop2548.taobao.com:443/category.htm#x', 'http://shop2548.taobao.com'],
    ['https://lanchuan.1688.com/page/offerlist.html', 'http://lanchuan.1688.com'],
    ['https://item.taobao.com/item.htm?id=1', null],      // an item page
    ['https://item.taobao.com/item.htm', null],           // the item host, no shop
    ['https://www.taobao.com/', null],
    ['https://s.taobao.com/search?q=x', null],
    ['https://store.taobao.com/shop/view_shop.htm?user_number_id=1', null],
    ['https://detail.1688.com/offer/1.html', null],
    ['https://a.b.taobao.com/', null],                    // no shop host of the sites
    ['https://taobao.com/', null],
    ['https://lanchuan.taobao.com.example.org/', null],
    ['https://user@lanchuan.taobao.com/', null],
    ['ftp://lanchuan.taobao.com/', null],
    ['', null],
  ];
  for (const [address, shop] of cases) assert.equal(shopPages.shopOf(address), shop, address);
});

// The string constants of one namespace block of the header.
function headerWords(header, block) {
  const body = header.match(new RegExp(`namespace ${block} \\{([\\s\\S]*?)\\}  // namespace ${block}`));
  assert.ok(body, `namespace ${block} in the header`);
  return [...body[1].matchAll(/= "([^"]*)";/g)].map((m) => m[1]).sort();
}

test('protocol: the same words as the host', () => {
  const header = read('cli/bridge_protocol.h');
  assert.deepEqual(Object.values(protocol.type).sort(), headerWords(header, 'type'));
  assert.deepEqual(Object.values(protocol.code).sort(), headerWords(header, 'code'));
  const limit = header.match(/kMaxMessageBytes = (\d+)u << (\d+);/);
  assert.equal(protocol.MESSAGE_LIMIT, Number(limit[1]) * 2 ** Number(limit[2]));
  assert.equal(protocol.open.folder, header.match(/kOpenFolder = "([^"]*)"/)[1]);
  assert.equal(protocol.open.report, header.match(/kOpenReport = "([^"]*)"/)[1]);
});

test('protocol: loaded before the scripts that use it', () => {
  const manifest = JSON.parse(read('browser/manifest.json'));
  const scripts = manifest.background.scripts;
  assert.ok(scripts.indexOf('protocol.js') >= 0 && scripts.indexOf('protocol.js') < scripts.indexOf('background.js'));
  assert.match(read('browser/background.js'), /importScripts\([^)]*'protocol\.js'/);
  const popup = read('browser/popup.html');
  assert.ok(popup.indexOf('src="protocol.js"') >= 0 && popup.indexOf('src="protocol.js"') < popup.indexOf('src="popup.js"'));
});
