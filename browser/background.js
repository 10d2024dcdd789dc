// The extension's one link to taotu: the native messaging host
// "taotu.bridge" (taotu-cli bridge). It sends item pages as they are shown,
// asks for a shop's items, keeps the job's and the walk's progress for the
// popup, and stops or continues a job on request. Nothing here reaches the
// network: everything goes to the host alone.
'use strict';

if (typeof importScripts === 'function') {
  importScripts('protocol.js', 'item_pages.js', 'shop_pages.js', 'capture.js');
}

const P = TaotuProtocol;
const DESCRIPTION_WAIT_MS = 5000;          // for the description's pictures, per page
const LINES_KEPT = 500;                    // the popup shows the latest ones
const api = typeof browser !== 'undefined' ? browser : chrome;
const store = api.storage.session || api.storage.local;

// What the popup shows of the job: phase "idle", "capturing", "running" or
// "ended"; from: the addresses it is of (its pages, or the shop its links
// came from); blocked: the pages taotu found to be a login page or a robot
// check ({ url, message }), left out of the job.
function newJob(phase, pages, from) {
  return { phase, lines: [], pages, from, end: null, error: '', blocked: [] };
}
// The shop walk: phase "idle", "walking" or "ended"; shop: its address;
// links: the item addresses collected (by the host's walk, or from the page
// shown); end: the host's shop-end.
function newWalk(phase, shop) {
  return { phase, shop, lines: [], links: [], end: null, error: '' };
}
let job = newJob('idle', [], []);
let walk = newWalk('idle', '');
let port = null;
let opening = null;  // the popup's open of a job folder, answered by the host

async function load() {
  const saved = await store.get(['job', 'walk']);
  if (saved.job) job = { ...newJob('idle', [], []), ...saved.job };
  if (saved.walk) walk = { ...newWalk('idle', ''), ...saved.walk };
}
const ready = load();

const jobBusy = () => job.phase === 'capturing' || job.phase === 'running';
const busy = () => jobBusy() || walk.phase === 'walking';

function publish() {
  store.set({ job, walk });
  api.runtime.sendMessage({ type: 'job', job, walk }).catch(() => {});  // no popup open
  const badge = busy() ? '…' : job.phase === 'ended' ? (job.end && job.end.exit === 0 ? '✓' : '!') : '';
  api.action.setBadgeText({ text: badge });
}

// What the user reads when the host is gone: where its manifest belongs
// when the browser could not find it, else the browser's own words.
function hostGoneText(lastError) {
  const why = ((lastError && lastError.message) || '').replace(/[\s.。]+$/, '');
  if (/not found|no such native application/i.test(why)) {
    return '找不到淘图的本机程序（' + P.HOST + '）。请安装淘图；自己安装时，把它的清单文件 ' + P.HOST +
      '.json 放到 Chromium 的 ~/.config/chromium/NativeMessagingHosts/（Google Chrome 的 ' +
      '~/.config/google-chrome/NativeMessagingHosts/），或 Firefox 的 ~/.mozilla/native-messaging-hosts/，' +
      '再重新打开浏览器。';
  }
  return '与淘图的连接断开了' + (why ? '：' + why : '') + '。请确认淘图已安装。';
}

function connect() {
  if (port) return port;
  port = api.runtime.connectNative(P.HOST);
  port.onMessage.addListener(onHostMessage);
  port.onDisconnect.addListener(() => {
    const text = hostGoneText(api.runtime.lastError);
    port = null;
    if (jobBusy()) {
      job.phase = 'ended';
      job.error = text;
    }
    if (walk.phase === 'walking') {
      walk.phase = 'ended';
      walk.error = text;
    }
    answerOpen({ opened: false, message: text });
    publish();
  });
  return port;
}

function answerOpen(answer) {
  if (opening) opening(answer);
  opening = null;
}

// An error that refuses the request under way: nothing else comes for it.
function refused(text) {
  if (walk.phase === 'walking') {
    walk.phase = 'ended';
    walk.error = text;
  } else if (jobBusy()) {
    job.phase = 'ended';
    job.error = text;
  }
}

function onHostMessage(message) {
  switch (message.type) {
    case P.type.line: {
      const lines = walk.phase === 'walking' ? walk.lines : job.lines;
      lines.push(message.text);
      if (lines.length > LINES_KEPT) lines.splice(0, lines.length - LINES_KEPT);
      break;
    }
    case P.type.end:
      job.phase = 'ended';
      job.end = message;
      break;
    case P.type.shopEnd:
      walk.phase = 'ended';
      walk.end = message;
      walk.links = message.links || [];
      walk.error = message.exit === 0 ? '' : message.message;
      break;
    case P.type.opened:
      answerOpen({ opened: true });
      break;
    case P.type.error:
      onHostError(message);
      break;
  }
  publish();
}

function onHostError(message) {
  switch (message.code) {
    case P.code.blockedPage:
      // The other pages still run; with none left, no job follows.
      job.blocked.push({ url: message.url, message: message.message });
      if (job.phase === 'running' && job.blocked.length >= job.pages.length) job.phase = 'ended';
      break;
    case P.code.jobRefused:  // its end follows
    case P.code.jobMessage:
      job.error = message.message;
      break;
    case P.code.openFailed:
      answerOpen({ opened: false, message: message.message });
      break;
    case P.code.noSuchJob:
      if (opening) answerOpen({ opened: false, message: message.message });
      else refused(message.message);
      break;
    default:
      refused(message.message);
  }
}

async function settings() {
  const { settings } = await api.storage.local.get('settings');
  return settings || {};
}

// Every tab that shows an item page, in tab order (window by window).
async function itemTabs() {
  const tabs = await api.tabs.query({});
  return tabs
    .filter((tab) => tab.url && TaotuItemPages.isItemPage(tab.url))
    .sort((a, b) => a.windowId - b.windowId || a.index - b.index);
}

async function capture(tab) {
  const [result] = await api.scripting.executeScript({
    target: { tabId: tab.id },
    func: taotuCapturePage,
    args: [DESCRIPTION_WAIT_MS],
  });
  if (!result || !result.result) throw new Error('无法读取网页：' + (tab.title || tab.url));
  return result.result;
}

// A download of `what` (pages or addresses) with the settings chosen here.
async function downloadMessage(what) {
  const message = { type: P.type.download, ...what };
  const chosen = await settings();
  if (chosen.save) message.save = chosen.save;
  if (chosen.options) message.options = chosen.options;
  if (new TextEncoder().encode(JSON.stringify(message)).length > P.MESSAGE_LIMIT) {
    throw new Error('网页太大，请少选几个商品页再发送');
  }
  return message;
}

// The tabs' pages as one job. Refused while a job or walk is on its way.
async function sendTabs(tabs) {
  await ready;
  if (busy()) return false;
  job = newJob('capturing', tabs.map((t) => ({ url: t.url, title: t.title })), tabs.map((t) => t.url));
  publish();
  await postJob(async () => {
    const pages = [];
    for (const tab of tabs) pages.push(await capture(tab));
    const message = await downloadMessage({ pages });
    job.pages = pages.map((p) => ({ url: p.url, title: p.title }));
    job.from = [...new Set([...job.from, ...job.pages.map((p) => p.url)])];
    job.phase = 'running';
    return message;
  });
  return true;
}

// Sends the message `makeMessage` gives for the job; a message that cannot
// be made or sent ends the job with its words.
async function postJob(makeMessage) {
  try {
    const message = await makeMessage();
    publish();
    connect().postMessage(message);
  } catch (e) {
    job.phase = 'ended';
    job.error = e.message || String(e);
    publish();
  }
}

async function sendTab(tab) {
  if (!tab || !tab.url || !TaotuItemPages.isItemPage(tab.url)) return false;
  return sendTabs([tab]);
}

async function sendAllItemTabs() {
  const tabs = await itemTabs();
  return tabs.length > 0 ? sendTabs(tabs) : false;
}

// The links the walk collected, as one job of the shop.
async function downloadLinks() {
  if (busy() || walk.links.length === 0) return false;
  job = newJob('running', walk.links.map((url) => ({ url, title: '' })), [walk.shop]);
  await postJob(() => downloadMessage({ addresses: walk.links }));
  return true;
}

// 继续: the stopped job goes on where it stopped, in its own folder.
function resume() {
  if (busy() || job.phase !== 'ended' || !job.end || !job.end.job) return false;
  const folder = job.end.job;
  job = { ...job, phase: 'running', lines: [], end: null, error: '', blocked: [] };
  publish();
  connect().postMessage({ type: P.type.resume, job: folder });
  return true;
}

// The host's walk of the shop the tab shows.
function walkShop(tab) {
  const shop = tab && TaotuShopPages.shopOf(tab.url || '');
  if (!shop || busy()) return false;
  walk = newWalk('walking', shop);
  publish();
  connect().postMessage({ type: P.type.shop, address: shop });
  return true;
}

// Runs in the page: the item pages its links lead to, in page order.
function taotuShownLinks() {
  return Array.from(document.querySelectorAll('a[href]'), (a) => a.href);
}

// The item links the page shows, as the walk's list, once they are all read.
async function takePageLinks(tab) {
  const shop = tab && TaotuShopPages.shopOf(tab.url || '');
  if (!shop || busy()) return false;
  const taken = newWalk('ended', shop);
  try {
    const [result] = await api.scripting.executeScript({ target: { tabId: tab.id }, func: taotuShownLinks });
    for (const href of (result && result.result) || []) {
      const link = href.split('#')[0];
      if (TaotuItemPages.isItemPage(link) && !taken.links.includes(link)) taken.links.push(link);
    }
    if (taken.links.length === 0) taken.error = '这个网页上没有宝贝链接';
  } catch (e) {
    taken.error = '无法读取网页：' + (e.message || String(e));
  }
  walk = taken;
  publish();
  return true;
}

async function openFolder() {
  if (!job.end || !job.end.job) return { opened: false, message: '' };
  if (opening) return { opened: false, message: '' };
  const answer = new Promise((resolve) => { opening = resolve; });
  connect().postMessage({ type: P.type.open, job: job.end.job, what: P.open.folder });
  const result = await answer;
  job.opened = result.opened;
  publish();
  return { ...result, path: job.end.job };
}

function stop() {
  if (port && (job.phase === 'running' || walk.phase === 'walking')) port.postMessage({ type: P.type.stop });
}

// The popup asks; the answers come back the same way.
api.runtime.onMessage.addListener((request, sender, reply) => {
  (async () => {
    await ready;
    switch (request.type) {
      case 'state': {
        const tabs = await itemTabs();
        return { job, walk, itemTabs: tabs.length };
      }
      case 'sendTab': return sendTab(await api.tabs.get(request.tabId));
      case 'sendAll': return sendAllItemTabs();
      case 'walkShop': return walkShop(await api.tabs.get(request.tabId));
      case 'pageLinks': return takePageLinks(await api.tabs.get(request.tabId));
      case 'downloadLinks': return downloadLinks();
      case 'resume': return resume();
      case 'stop': stop(); return true;
      case 'clear':
        if (job.phase === 'ended') { job = newJob('idle', [], []); publish(); }
        return true;
      case 'openFolder': return openFolder();
      case 'open': return api.tabs.create({ url: request.url }).then(() => true, () => false);
      default: return null;
    }
  })().then(reply);
  return true;
});

function makeMenus() {
  api.contextMenus.removeAll(() => {
    api.contextMenus.create({
      id: 'taotu-send', title: '发送到淘图', contexts: ['page', 'image', 'link', 'selection'],
      documentUrlPatterns: TaotuItemPages.patterns,
    });
    api.contextMenus.create({
      id: 'taotu-send-all', title: '发送所有商品页', contexts: ['page', 'action'],
    });
  });
}
api.runtime.onInstalled.addListener(makeMenus);
api.runtime.onStartup.addListener(makeMenus);
api.contextMenus.onClicked.addListener((info, tab) => {
  if (info.menuItemId === 'taotu-send') sendTab(tab);
  if (info.menuItemId === 'taotu-send-all') sendAllItemTabs();
});

// For the browser's own automation (and a look from its developer tools).
globalThis.taotu = { sendTab, sendAllItemTabs, stop, state: () => job, walk: () => walk };
