// The popup: the job's progress as the host reports it, 停止, and at the end
// the final status with the job folder and its report. Opened on an item
// page while no job is under way, it sends that page at once.
'use strict';

const api = typeof browser !== 'undefined' ? browser : chrome;
const $ = (id) => document.getElementById(id);
let activeTab = null;

function fileUrl(path) {
  return 'file://' + path.split('/').map(encodeURIComponent).join('/');
}

async function open(path) {
  const opened = await api.runtime.sendMessage({ type: 'open', url: fileUrl(path) });
  if (!opened) {
    $('paths').hidden = false;
    $('paths').textContent = '浏览器不让扩展打开本地文件，请复制这个路径：' + path;
    navigator.clipboard.writeText(path).catch(() => {});
  }
}

function show(state) {
  const { job } = state;
  const running = job.phase === 'capturing' || job.phase === 'running';
  const blocked = job.blocked || [];
  const blockedUrls = new Set(blocked.map((page) => page.url));
  $('pages').replaceChildren(...job.pages.map((page) => {
    const line = document.createElement('div');
    line.textContent = page.title || page.url;
    line.title = page.url;
    line.classList.toggle('blocked', blockedUrls.has(page.url));
    return line;
  }));
  const statuses = {
    idle: '打开淘宝、天猫或1688的商品页，再点这个按钮。',
    capturing: '正在读取网页（等描述里的图片加载完）……',
    running: job.lines.length ? job.lines[job.lines.length - 1] : '已发送到淘图，正在开始……',
    ended: job.end ? job.end.status : blocked.length ? '网页被网站的登录或验证挡住，没有下载' : '没有完成',
  };
  $('status').textContent = statuses[job.phase];
  $('lines').hidden = job.lines.length === 0;
  $('lines').textContent = job.lines.join('\n');
  $('lines').scrollTop = $('lines').scrollHeight;
  $('error').hidden = !job.error;
  $('error').textContent = job.error;
  // What each page that was a wall is, and what to do about it.
  $('blocked').hidden = blocked.length === 0;
  $('blocked').replaceChildren(...blocked.map((page) => {
    const item = document.createElement('li');
    item.textContent = page.message;
    return item;
  }));
  const end = job.phase === 'ended' && job.end;
  $('links').hidden = !(end && end.job);
  $('openReport').hidden = !(end && end.report);
  $('stop').hidden = job.phase !== 'running';
  const onItemPage = activeTab && activeTab.url && TaotuItemPages.isItemPage(activeTab.url);
  $('sendTab').hidden = running || !onItemPage;
  // With one item tab, the one shown, 发送到淘图 says it all.
  $('sendAll').hidden = running || state.itemTabs === 0 || (state.itemTabs === 1 && onItemPage);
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

async function start() {
  const [tab] = await api.tabs.query({ active: true, currentWindow: true });
  activeTab = tab || null;
  await loadSettings();
  const state = await refresh();
  const { job } = state;
  // One click sends the page shown, unless this popup is a look at the job
  // that page already went into.
  const sentAlready = job.pages.some((page) => activeTab && page.url === activeTab.url);
  if (activeTab && TaotuItemPages.isItemPage(activeTab.url || '') &&
      (job.phase === 'idle' || (job.phase === 'ended' && !sentAlready))) {
    await api.runtime.sendMessage({ type: 'sendTab', tabId: activeTab.id });
    await refresh();
  }
}

api.runtime.onMessage.addListener((message) => {
  if (message.type === 'job') refresh();
});
$('sendTab').addEventListener('click', () => api.runtime.sendMessage({ type: 'sendTab', tabId: activeTab.id }));
$('sendAll').addEventListener('click', () => api.runtime.sendMessage({ type: 'sendAll' }));
$('stop').addEventListener('click', () => api.runtime.sendMessage({ type: 'stop' }));
$('openFolder').addEventListener('click', async (e) => {
  e.preventDefault();
  const { job } = await api.runtime.sendMessage({ type: 'state' });
  if (job.end && job.end.job) open(job.end.job);
});
$('openReport').addEventListener('click', async (e) => {
  e.preventDefault();
  const { job } = await api.runtime.sendMessage({ type: 'state' });
  if (job.end && job.end.report) open(job.end.report);
});
for (const input of document.querySelectorAll('#settings input')) input.addEventListener('change', saveSettings);
start();
