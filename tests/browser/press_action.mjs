// Drives Debian's chromium through the DevTools protocol on a pipe (no
// network port, no packages): loads the extension from browser/, opens an
// item page through the test site's proxy, presses the extension's button
// and waits for the job's end. Prints the extension's job state as JSON.
//
//   node press_action.mjs --chromium PATH --extension DIR [--profile DIR]
//        --proxy HOST:PORT --url ITEM-URL[,ITEM-URL...]
//        [--press one|all|stop|resume|folder|elsewhere|shop|pagelinks] [--other URL]
//        [--screenshot PNG] [--timeout S]
// one: the toolbar button on the (last) page opened; all: 发送所有商品页 in the
// popup; stop: the button, then 停止 in the popup once a picture is on its way;
// resume: stop, then 继续 in the popup over the page; folder: one, then
// 打开任务文件夹; elsewhere: one, then the popup over the page --other; shop:
// the page is a shop's: 收集本店全部宝贝, then 下载这些宝贝; pagelinks: the
// page is a shop's: 收集本页显示的宝贝, then 下载这些宝贝.
// The profile folder also holds the user's native messaging hosts
// (PROFILE/NativeMessagingHosts); headless, the browser takes a temporary
// one when none is given.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, arg, i, all) => (arg.startsWith('--') ? [...pairs, [arg.slice(2), all[i + 1]]] : pairs), []));
const EXTENSION_ID = 'dkfinanoiapoefklhhkafnifhkmcbiid';
const deadline = Date.now() + 1000 * Number(args.timeout || 90);

const chromium = spawn(args.chromium, [
  '--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-default-browser-check', '--remote-debugging-pipe', '--enable-unsafe-extension-debugging',
  ...(args.profile ? [`--user-data-dir=${args.profile}`] : []), `--proxy-server=http://${args.proxy}`, '--proxy-bypass-list=<-loopback>',
  `--disable-extensions-except=${args.extension}`, `--load-extension=${args.extension}`,
  ...(process.env.TAOTU_CHROMIUM_LOG ? ['--enable-logging=stderr', '--v=1'] : []), '--window-size=1200,900', 'about:blank',
], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
let chromiumErr = '';
chromium.stderr.on('data', (d) => { chromiumErr += d; });

// The protocol: JSON messages, each ended by a NUL byte.
let nextId = 1;
const waiting = new Map();
const listeners = [];
let pending = Buffer.alloc(0);
chromium.stdio[4].on('data', (chunk) => {
  pending = Buffer.concat([pending, chunk]);
  for (let end; (end = pending.indexOf(0)) >= 0;) {
    const message = JSON.parse(pending.subarray(0, end).toString('utf8'));
    pending = pending.subarray(end + 1);
    if (message.id && waiting.has(message.id)) {
      const { resolve, reject } = waiting.get(message.id);
      waiting.delete(message.id);
      message.error ? reject(new Error(JSON.stringify(message.error))) : resolve(message.result);
    } else {
      for (const listener of listeners) listener(message);
    }
  }
});
function send(method, params = {}, sessionId) {
  const id = nextId++;
  chromium.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + '\0');
  return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let lastState = null;  // the extension's job state as last read, for a failure's message
function fail(why) {
  const state = lastState ? `--- the job's state when last read:\n${JSON.stringify(lastState).slice(-4000)}\n` : '';
  process.stderr.write(`${why}\n${state}--- chromium said:\n${chromiumErr.slice(-4000)}\n`);
  chromium.kill('SIGKILL');
  process.exit(1);
}
async function until(what, test) {
  while (Date.now() < deadline) {
    const value = await test();
    if (value) return value;
    await sleep(200);
  }
  fail(`timed out waiting for ${what}`);
}
async function evaluate(sessionId, expression) {
  const { result, exceptionDetails } = await send('Runtime.evaluate',
    { expression, awaitPromise: true, returnByValue: true }, sessionId);
  if (exceptionDetails) throw new Error(exceptionDetails.exception?.description || exceptionDetails.text);
  return result.value;
}
async function attach(targetId) {
  return (await send('Target.attachToTarget', { targetId, flatten: true })).sessionId;
}
async function targetOf(test) {
  const { targetInfos } = await send('Target.getTargets');
  return targetInfos.find(test);
}

try {
  const worker = await until('the extension\'s service worker', () =>
    targetOf((t) => t.type === 'service_worker' && t.url.startsWith(`chrome-extension://${EXTENSION_ID}/`)));
  const workerSession = await attach(worker.targetId);
  // A worker just started may not have the extension's API bound yet.
  await until('the extension\'s API in its worker', () =>
    evaluate(workerSession, 'typeof chrome === "object" && !!chrome.action && typeof taotu === "object"'));

  const urls = args.url.split(',');
  let pageId;
  for (const url of urls) {
    ({ targetId: pageId } = await send('Target.createTarget', { url }));
    const pageSession = await attach(pageId);
    await until(`the item page ${url}`, async () =>
      (await evaluate(pageSession, 'document.readyState')) === 'complete' &&
      (await evaluate(pageSession, 'location.href')) === url);
  }
  await send('Target.activateTarget', { targetId: pageId });

  // The popup as a page of its own, to press its buttons.
  async function popupPage() {
    const { targetId } = await send('Target.createTarget', { url: `chrome-extension://${EXTENSION_ID}/popup.html` });
    const session = await attach(targetId);
    await until('the popup', async () => evaluate(session, 'document.readyState === "complete" && !!(document.getElementById("status") || {}).textContent'));
    return session;
  }

  // The action's popup over the page `targetId`, as a click opens it, with
  // any popup open before closed.
  async function actionPopup(targetId) {
    const popupUrl = `chrome-extension://${EXTENSION_ID}/popup.html`;
    for (const open of (await send('Target.getTargets')).targetInfos) {
      if (open.url === popupUrl) await send('Target.closeTarget', { targetId: open.targetId });
    }
    await send('Target.activateTarget', { targetId });
    await evaluate(workerSession, 'chrome.action.openPopup()');
    const popup = await until('the action popup', () => targetOf((t) => t.url === popupUrl));
    const session = await attach(popup.targetId);
    await until('the popup', async () => evaluate(session, 'document.readyState === "complete" && !!(document.getElementById("status") || {}).textContent'));
    return session;
  }
  const shown = (session, id) => evaluate(session, `!document.getElementById(${JSON.stringify(id)}).hidden`);
  const click = (session, id) => evaluate(session, `document.getElementById(${JSON.stringify(id)}).click()`);
  const jobState = async () => (lastState = await evaluate(workerSession, 'taotu.state()'));
  const jobEnded = async () => { const job = await jobState(); return job.phase === 'ended' ? job : null; };

  const report = {};
  let pressed = 'popup';
  if (args.press === 'shop' || args.press === 'pagelinks') {
    const button = args.press === 'shop' ? 'walkShop' : 'pageLinks';
    let popup = await actionPopup(pageId);
    await until(button, () => shown(popup, button));
    await click(popup, button);
    report.walk = await until('the end of the walk', async () => {
      const walk = (lastState = await evaluate(workerSession, 'taotu.walk()'));
      return walk.phase === 'ended' ? walk : null;
    });
    popup = await actionPopup(pageId);
    await until('下载这些宝贝', () => shown(popup, 'downloadLinks'));
    pressed = await evaluate(popup, 'document.getElementById("downloadLinks").textContent');
    report.saveLinks = await shown(popup, 'saveLinks');
    await click(popup, 'downloadLinks');
    await until('the job of the links', async () => (await jobState()).phase !== 'idle');
  } else if (args.press === 'all') {
    const popup = await popupPage();
    await until('发送所有商品页', async () => evaluate(popup, '!document.getElementById("sendAll").hidden'));
    pressed = await evaluate(popup, 'document.getElementById("sendAll").textContent');
    await evaluate(popup, 'document.getElementById("sendAll").click()');
  } else {
    // The button: the action's popup, opened as a click opens it. It sends
    // the page shown when it opens there.
    try {
      await evaluate(workerSession, 'chrome.action.openPopup()');
    } catch (e) {
      pressed = 'no popup: ' + e.message;
    }
  }
  if (args.press === 'stop' || args.press === 'resume') {
    // The popup sends once it has looked at the tab: not closed before that.
    await until('the page sent', async () => (await evaluate(workerSession, 'taotu.state()')).phase !== 'idle');
    const popup = await popupPage();
    await until('a picture on its way', async () =>
      (await evaluate(workerSession, 'taotu.state()')).lines.some((line) => line.startsWith('http')));
    await until('停止', async () => evaluate(popup, '!document.getElementById("stop").hidden'));
    await evaluate(popup, 'document.getElementById("stop").click()');
  }
  let state = await until('the end of the job', jobEnded);
  if (args.press === 'resume') {
    report.stopped = state;
    const popup = await actionPopup(pageId);
    await until('继续', () => shown(popup, 'resume'));
    await click(popup, 'resume');
    // The job that went on, once it ended (it may end before a look finds it running).
    const stoppedEnd = JSON.stringify(state.end);
    state = await until('the end of the job that went on', async () => {
      const job = await jobEnded();
      return job && JSON.stringify(job.end) !== stoppedEnd ? job : null;
    });
    report.popupAtEnd = await until('the popup at the end', async () => {
      const seen = await evaluate(popup, '({ status: document.getElementById("status").textContent, resume: !document.getElementById("resume").hidden, folder: !document.getElementById("links").hidden })');
      return seen.status === state.end.status ? seen : null;
    });
  }
  if (args.press === 'folder') {
    const popup = await actionPopup(pageId);
    await until('打开任务文件夹', () => shown(popup, 'links'));
    await click(popup, 'openFolder');
    state = await until('the folder opened', async () => { const job = await jobState(); return 'opened' in job ? job : null; });
    report.tabs = (await send('Target.getTargets')).targetInfos.filter((t) => t.type === 'page').map((t) => t.url);
  }
  if (args.press === 'elsewhere') {
    const { targetId: otherId } = await send('Target.createTarget', { url: args.other });
    const otherSession = await attach(otherId);
    await until(`the page ${args.other}`, async () => (await evaluate(otherSession, 'document.readyState')) === 'complete');
    const popup = await actionPopup(otherId);
    report.elsewhere = await evaluate(popup, `({
      status: document.getElementById('status').textContent,
      pages: document.getElementById('pages').children.length,
      lines: !document.getElementById('lines').hidden,
      links: !document.getElementById('links').hidden,
      sendTab: !document.getElementById('sendTab').hidden,
    })`);
    report.jobAfter = await jobState();
  }

  if (args.screenshot) {
    // The popup over the page, as large as its content makes it.
    const session = await actionPopup(pageId);
    await until('the popup', async () => (await evaluate(session, '(document.getElementById("status") || {}).textContent || ""')).length > 0);
    await sleep(300);
    const height = await evaluate(session, 'Math.ceil(document.querySelector("details").getBoundingClientRect().bottom) + 12');
    const { data } = await send('Page.captureScreenshot', { format: 'png', clip: { x: 0, y: 0, width: 404, height, scale: 1 } }, session);
    writeFileSync(args.screenshot, Buffer.from(data, 'base64'));
  }

  // The popup's link to the report opens it in a tab of its own.
  if (state.end && state.end.report && (args.press || 'one') === 'one') {
    const popup = await actionPopup(pageId);
    await until('the popup\'s links', async () => evaluate(popup, '!document.getElementById("links").hidden'));
    await evaluate(popup, 'document.getElementById("openReport").click()');
    const report = await until('the report\'s tab', () => targetOf((t) => t.type === 'page' && t.url.startsWith('file://')));
    state.openedReport = decodeURIComponent(report.url);
  }
  process.stdout.write(JSON.stringify({ ...report, pressed, job: state }) + '\n');
  if (process.env.TAOTU_CHROMIUM_LOG) process.stderr.write(chromiumErr);
  await send('Browser.close').catch(() => {});
  await sleep(500);
  chromium.kill('SIGKILL');
  process.exit(0);
} catch (e) {
  fail(e.stack || String(e));
}
