// The extension's one link to taotu: the native messaging host
// "taotu.bridge" (taotu-cli bridge). It sends item pages as they are shown,
// keeps the job's progress for the popup, and stops the job on request.
// Nothing here reaches the network: the pages go to the host alone.
'use strict';

if (typeof importScripts === 'function') importScripts('item_pages.js', 'capture.js');

const HOST = 'taotu.bridge';
const DESCRIPTION_WAIT_MS = 5000;          // for the description's pictures, per page
const MESSAGE_LIMIT = 64 * 1024 * 1024;    // the most taotu takes in one message
const LINES_KEPT = 500;                    // the popup shows the latest ones
const api = typeof browser !== 'undefined' ? browser : chrome;
const store = api.storage.session || api.storage.local;

// What the popup shows: phase "idle", "capturing", "running" or "ended";
// blocked: the pages taotu found to be a login page or a robot check
// ({ url, message }), left out of the job.
function newJob(phase, pages) {
  return { phase, lines: [], pages, end: null, error: '', blocked: [] };
}
let job = newJob('idle', []);
let port = null;

async function loadJob() {
  const saved = await store.get('job');
  if (saved.job) job = { ...newJob('idle', []), ...saved.job };
}
const ready = loadJob();

function publish() {
  store.set({ job });
  api.runtime.sendMessage({ type: 'job', job }).catch(() => {});  // no popup open
  const badge = { idle: '', capturing: '…', running: '…', ended: job.end && job.end.exit === 0 ? '✓' : '!' };
  api.action.setBadgeText({ text: badge[job.phase] || '' });
}

function connect() {
  if (port) return port;
  port = api.runtime.connectNative(HOST);
  port.onMessage.addListener(onHostMessage);
  port.onDisconnect.addListener(() => {
    const lastError = api.runtime.lastError;
    port = null;
    if (job.phase === 'running' || job.phase === 'capturing') {
      job.phase = 'ended';
      job.error = '与淘图的连接断开了' + (lastError && lastError.message ? '：' + lastError.message : '') +
        '。请确认淘图已安装。';
      publish();
    }
  });
  return port;
}

function onHostMessage(message) {
  if (message.type === 'line') {
    job.lines.push(message.text);
    if (job.lines.length > LINES_KEPT) job.lines.splice(0, job.lines.length - LINES_KEPT);
  } else if (message.type === 'end') {
    job.phase = 'ended';
    job.end = message;
  } else if (message.type === 'error' && message.code === 'blocked-page') {
    // The other pages still run; with none left, no job follows.
    job.blocked.push({ url: message.url, message: message.message });
    if (job.phase === 'running' && job.lines.length === 0 && job.blocked.length >= job.pages.length) {
      job.phase = 'ended';
    }
  } else if (message.type === 'error') {
    job.error = message.message;
    // An error before any line is the host refusing the job.
    if (job.phase === 'running' && job.lines.length === 0) job.phase = 'ended';
  }
  publish();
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

// The tabs' pages as one job. Refused while a job is on its way.
async function sendTabs(tabs) {
  await ready;
  if (job.phase === 'capturing' || job.phase === 'running') return false;
  job = newJob('capturing', tabs.map((t) => ({ url: t.url, title: t.title })));
  publish();
  try {
    const pages = [];
    for (const tab of tabs) pages.push(await capture(tab));
    const message = { type: 'download', pages };
    const chosen = await settings();
    if (chosen.save) message.save = chosen.save;
    if (chosen.options) message.options = chosen.options;
    if (new TextEncoder().encode(JSON.stringify(message)).length > MESSAGE_LIMIT) {
      throw new Error('网页太大，请少选几个商品页再发送');
    }
    job.pages = pages.map((p) => ({ url: p.url, title: p.title }));
    job.phase = 'running';
    publish();
    connect().postMessage(message);
  } catch (e) {
    job.phase = 'ended';
    job.error = e.message || String(e);
    publish();
  }
  return true;
}

async function sendTab(tab) {
  if (!tab || !tab.url || !TaotuItemPages.isItemPage(tab.url)) return false;
  return sendTabs([tab]);
}

async function sendAllItemTabs() {
  const tabs = await itemTabs();
  return tabs.length > 0 ? sendTabs(tabs) : false;
}

function stop() {
  if (port && job.phase === 'running') port.postMessage({ type: 'stop' });
}

// The popup asks; the answers come back the same way.
api.runtime.onMessage.addListener((request, sender, reply) => {
  (async () => {
    await ready;
    switch (request.type) {
      case 'state': {
        const tabs = await itemTabs();
        return { job, itemTabs: tabs.length };
      }
      case 'sendTab': return sendTab(await api.tabs.get(request.tabId));
      case 'sendAll': return sendAllItemTabs();
      case 'stop': stop(); return true;
      case 'clear':
        if (job.phase === 'ended') { job = newJob('idle', []); publish(); }
        return true;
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
globalThis.taotu = { sendTab, sendAllItemTabs, stop, state: () => job };
