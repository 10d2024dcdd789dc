// The popup: for the page shown, the job's progress as the host reports it,
// 停止 and 继续, and at the end the final status with the job folder and
// its report; on a shop's page, the walk of the shop and what to do with its
// links. Opened on an item page while no job is under way, it sends that
// page at once. A job of other pages is not shown as this page's.
'use strict';

const api = typeof browser !== 'undefined' ? browser : chrome;
const $ = (id) => document.getElementById(id);

// A box of lines, hidden when there are none, scrolled to the last.
function showLines(id, lines) {
  const box = $(id);
  box.hidden = lines.length === 0;
  box.textContent = lines.join('\n');
  box.scrollTop = box.scrollHeight;
}

// A line of text, hidden when there is none.
function showText(id, text) {
  $(id).hidden = !text;
  $(id).textContent = text;
}
let activeTab = null;
let lastState = null;

const tabUrl = () => (activeTab && activeTab.url) || '';

function fileUrl(path) {
  return 'file://' + path.split('/').map(encodeURIComponent).join('/');
}

function showPath(why, path) {
  $('paths').hidden = false;
  $('paths').textContent = why + path;
  navigator.clipboard.writeText(path).catch(() => {});
}

async function openReport(path) {
  const opened = await api.runtime.sendMessage({ type: 'open', url: fileUrl(path) });
  if (!opened) showPath('浏览器不让扩展打开本地文件，请复制这个路径：', path);
}

// The job is this page's while it runs, and after it on the pages it was of
// (or the shop its links came from).
function jobIsShown(job) {
  if (job.phase === 'capturing' || job.phase === 'running') return true;
  if (job.phase !== 'ended') return false;
  const from = job.from || job.pages.map((page) => page.url);
  return from.includes(tabUrl()) || from.includes(TaotuShopPages.shopOf(tabUrl()));
}

function showJob(job, shown) {
  const running = job.phase === 'capturing' || job.phase === 'running';
  const blocked = shown ? job.blocked || [] : [];
  const blockedUrls = new Set(blocked.map((page) => page.url));
  $('pages').replaceChildren(...(shown ? job.pages : []).map((page) => {
    const line = document.createElement('div');
    line.textContent = page.title || page.url;
    line.title = page.url;
    line.classList.toggle('blocked', blockedUrls.has(page.url));
    return line;
  }));
  showLines('lines', shown ? job.lines : []);
  showText('error', shown ? job.error : '');
  // What each page that was a wall is, and what to do about it.
  $('blocked').hidden = blocked.length === 0;
  $('blocked').replaceChildren(...blocked.map((page) => {
    const item = document.createElement('li');
    item.textContent = page.message;
    return item;
  }));
  const end = shown && job.phase === 'ended' && job.end;
  $('links').hidden = !(end && end.job);
  $('openReport').hidden = !(end && end.report);
  $('stop').hidden = job.phase !== 'running';
  $('resume').hidden = !(end && end.job && end.exit === 130) || running;
}

function jobStatus(job, shop) {
  const onItemPage = TaotuItemPages.isItemPage(tabUrl());
  const blocked = job.blocked || [];
  const statuses = {
    idle: onItemPage ? '正在发送这个商品页……' : '这个网页不是淘宝、天猫或1688的商品页。打开商品页，再点这个按钮。',
    capturing: '正在读取网页（等描述里的图片加载完）……',
    running: job.lines.length ? job.lines[job.lines.length - 1] : '已发送到淘图，正在开始……',
    ended: job.end ? job.end.status : blocked.length ? '网页被网站的登录或验证挡住，没有下载' : '没有完成',
  };
  if (shop && job.phase === 'idle') return '这是店铺的网页，不是商品页。';
  return statuses[job.phase];
}

function showWalk(walk, shop, jobRunning) {
  $('shop').hidden = !shop;
  if (!shop) return;
  const mine = walk.shop === shop && walk.phase !== 'idle';
  const walking = walk.phase === 'walking';
  const ended = mine && walk.phase === 'ended';
  const links = ended ? walk.links : [];
  $('shopStatus').textContent = walking && mine ? '正在收集本店的宝贝链接……'
    : ended && links.length ? `已收集 ${links.length} 个宝贝链接` : '';
  $('shopStatus').hidden = !$('shopStatus').textContent;
  showLines('shopLines', mine ? walk.lines : []);
  showText('shopError', mine ? walk.error : '');
  const idle = !walking && !jobRunning;
  $('walkShop').hidden = !idle;
  $('pageLinks').hidden = !idle;
  $('downloadLinks').hidden = !(idle && links.length);
  $('downloadLinks').textContent = `下载这些宝贝（${links.length}）`;
  $('saveLinks').hidden = !links.length;
  if (walking && mine) $('stop').hidden = false;
}

function show(state) {
  lastState = state;
  const { job, walk } = state;
  const shop = TaotuShopPages.shopOf(tabUrl());
  const shown = jobIsShown(job);
  const running = job.phase === 'capturing' || job.phase === 'running';
  showJob(job, shown);
  $('status').textContent = jobStatus(shown ? job : { ...job, phase: 'idle', lines: [] }, shop);
  $('status').hidden = shop && !shown;
  showWalk(walk, shop, running);
  const onItemPage = TaotuItemPages.isItemPage(tabUrl());
  const walking = walk.phase === 'walking';
  $('sendTab').hidden = running || walking || !onItemPage;
  // With one item tab, the one shown, 发送到淘图 says it all.
  $('sendAll').hidden = running || walking || state.itemTabs === 0 || (state.itemTabs === 1 && onItemPage);
  $('sendAll').textContent = `发送所有商品页（${state.itemTabs}）`;
}

async function refresh() {
  const state = await api.runtime.sendMessage({ type: 'state' });
  show(state);
  return state;
}

async function loadSettings() {
  const { settings = {} } = await api.storage.local.get('settings');
  $('save').value = settings.save || '';
  $('ownOptions').checked = Array.isArray(settings.options);
  $('options').disabled = !$('ownOptions').checked;
  if (Array.isArray(settings.options)) {
    for (const box of $('options').querySelectorAll('input')) {
      box.checked = box.dataset.off ? !settings.options.includes(box.dataset.off)
        : settings.options.includes(box.dataset.on);
    }
  }
}

// The flags of the options as ticked here: each one a change from the
// window's start states, as taotu-cli download takes them.
function chosenOptions() {
  const flags = [];
  for (const box of $('options').querySelectorAll('input')) {
    if (box.dataset.off && !box.checked) flags.push(box.dataset.off);
    if (box.dataset.on && box.checked) flags.push(box.dataset.on);
  }
  return flags;
}

async function saveSettings() {
  $('options').disabled = !$('ownOptions').checked;
  const settings = {};
  if ($('save').value.trim()) settings.save = $('save').value.trim();
  if ($('ownOptions').checked) settings.options = chosenOptions();
  await api.storage.local.set({ settings });
}

// The collected links as a text file, one a line, as taotu-cli shop prints
// them.
function saveLinks() {
  const { walk } = lastState;
  const file = new Blob([walk.links.join('\n') + '\n'], { type: 'text/plain' });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(file);
  link.download = '店铺宝贝链接_' + walk.shop.replace(/^https?:\/\//, '') + '.txt';
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

async function start() {
  const [tab] = await api.tabs.query({ active: true, currentWindow: true });
  activeTab = tab || null;
  await loadSettings();
  const state = await refresh();
  const { job, walk } = state;
  // One click sends the page shown, unless this popup is a look at the job
  // that page already went into.
  const busy = job.phase === 'capturing' || job.phase === 'running' || walk.phase === 'walking';
  if (TaotuItemPages.isItemPage(tabUrl()) && !busy && !(job.phase === 'ended' && jobIsShown(job))) {
    await api.runtime.sendMessage({ type: 'sendTab', tabId: activeTab.id });
    await refresh();
  }
}

api.runtime.onMessage.addListener((message) => {
  if (message.type === 'job') show({ ...lastState, job: message.job, walk: message.walk });
});
const ask = (type) => () => api.runtime.sendMessage({ type, tabId: activeTab && activeTab.id });
$('sendTab').addEventListener('click', ask('sendTab'));
$('sendAll').addEventListener('click', ask('sendAll'));
$('stop').addEventListener('click', ask('stop'));
$('resume').addEventListener('click', ask('resume'));
$('walkShop').addEventListener('click', ask('walkShop'));
$('pageLinks').addEventListener('click', ask('pageLinks'));
$('downloadLinks').addEventListener('click', ask('downloadLinks'));
$('saveLinks').addEventListener('click', saveLinks);
$('openFolder').addEventListener('click', async (e) => {
  e.preventDefault();
  const answer = await api.runtime.sendMessage({ type: 'openFolder' });
  if (answer && !answer.opened && answer.path) {
    showPath((answer.message ? answer.message.replace(/[\s.。]+$/, '') + '。' : '') + '请复制任务文件夹的路径：', answer.path);
  }
});
$('openReport').addEventListener('click', async (e) => {
  e.preventDefault();
  const { job } = await api.runtime.sendMessage({ type: 'state' });
  if (job.end && job.end.report) openReport(job.end.report);
});
for (const input of document.querySelectorAll('#settings input')) input.addEventListener('change', saveSettings);
start();
