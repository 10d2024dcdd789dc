// Drives firefox-esr (headless) through WebDriver BiDi on the loopback:
// installs the extension from browser/ as a temporary add-on, opens an item
// page through the test site's proxy, and presses 发送所有商品页 in the
// extension's popup (opened as a page of its own: BiDi cannot open a
// popup). Prints {pressed, job} as JSON once the job ended.
//
//   node --experimental-websocket firefox_press.mjs --firefox PATH
//        --extension DIR --profile DIR --proxy HOST:PORT --url ITEM-URL [--timeout S]
// Exit status 77: this Firefox cannot install an add-on or reach its own
// window through BiDi (--remote-allow-system-access).
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, arg, i, all) => (arg.startsWith('--') ? [...pairs, [arg.slice(2), all[i + 1]]] : pairs), []));
const EXTENSION_ID = 'browser@taotu.invalid';
const EXTENSION_UUID = '5b0e1e8c-7a61-4c39-9d6e-3f2a7f4b1c01';  // its moz-extension:// host in this profile
const deadline = Date.now() + 1000 * Number(args.timeout || 90);
const [proxyHost, proxyPort] = args.proxy.split(':');

// Every connection goes to the test site; nothing of Firefox's own reaches out.
mkdirSync(args.profile, { recursive: true });
const prefs = {
  'network.proxy.type': 1, 'network.proxy.http': proxyHost, 'network.proxy.http_port': Number(proxyPort),
  'network.proxy.ssl': proxyHost, 'network.proxy.ssl_port': Number(proxyPort), 'network.proxy.no_proxies_on': '',
  'network.proxy.allow_hijacking_localhost': false,
  'extensions.webextensions.uuids': JSON.stringify({ [EXTENSION_ID]: EXTENSION_UUID }),
  'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false, 'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.enabled': false, 'browser.startup.homepage_override.mstone': 'ignore',
  'extensions.update.enabled': false, 'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false, 'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false, 'services.settings.server': 'http://127.0.0.1:1/',
};
writeFileSync(`${args.profile}/user.js`,
  Object.entries(prefs).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});`).join('\n') + '\n');

const firefox = spawn(args.firefox, ['--headless', '--no-remote', '--remote-debugging-port=0', '--remote-allow-system-access', '--profile', args.profile, 'about:blank'],
  { stdio: ['ignore', 'pipe', 'pipe'] });
let firefoxErr = '';
const listening = new Promise((resolve) => {
  const look = (d) => {
    firefoxErr += d;
    const found = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(firefoxErr);
    if (found) resolve(found[1]);
  };
  firefox.stderr.on('data', look);
  firefox.stdout.on('data', look);
});
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
function fail(why) {
  process.stderr.write(`${why}\n--- firefox said:\n${firefoxErr.slice(-4000)}\n`);
  firefox.kill('SIGKILL');
  process.exit(1);
}
async function until(what, test) {
  while (Date.now() < deadline) {
    const value = await test();
    if (value) return value;
    await sleep(250);
  }
  fail(`timed out waiting for ${what}`);
}

const timer = setTimeout(() => fail('Firefox gave no BiDi address'), 30000);
const socket = new WebSocket((await listening) + '/session');
clearTimeout(timer);
await new Promise((resolve, reject) => { socket.onopen = resolve; socket.onerror = reject; });
let nextId = 1;
const waiting = new Map();
socket.onmessage = (event) => {
  const message = JSON.parse(event.data);
  if (message.id && waiting.has(message.id)) {
    const { resolve, reject } = waiting.get(message.id);
    waiting.delete(message.id);
    message.type === 'error' ? reject(new Error(`${message.error}: ${message.message}`)) : resolve(message.result);
  }
};
function send(method, params = {}) {
  const id = nextId++;
  socket.send(JSON.stringify({ id, method, params }));
  return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
}
// The value of an expression, as JSON through the page.
async function evaluate(context, expression) {
  const r = await send('script.evaluate', {
    expression: `(async () => JSON.stringify(await (${expression})))()`, target: { context }, awaitPromise: true,
  });
  if (r.type === 'exception') throw new Error(r.exceptionDetails.text);
  return r.result.value === undefined ? undefined : JSON.parse(r.result.value);
}

try {
  await send('session.new', { capabilities: {} });
  try {
    await send('webExtension.install', { extensionData: { type: 'path', path: args.extension } });
  } catch (e) {
    // A Firefox before 138 installs no add-on through BiDi: nothing to test.
    process.stderr.write(`cannot install the extension: ${e.message}\n`);
    firefox.kill('SIGKILL');
    process.exit(77);
  }
  const { context: page } = await send('browsingContext.create', { type: 'tab' });
  await send('browsingContext.navigate', { context: page, url: args.url, wait: 'complete' });
  // A page may not open the extension's pages: the browser's own window does.
  const popupUrl = `moz-extension://${EXTENSION_UUID}/popup.html`;
  const { contexts: windows } = await send('browsingContext.getTree', { 'moz:scope': 'chrome' }).catch((e) => {
    process.stderr.write(`no access to the browser's window: ${e.message}\n`);
    firefox.kill('SIGKILL');
    process.exit(77);
  });
  await send('script.evaluate', {
    expression: `gBrowser.selectedTab = gBrowser.addTab(${JSON.stringify(popupUrl)},
      { triggeringPrincipal: Services.scriptSecurityManager.getSystemPrincipal() })`,
    target: { context: windows[0].context }, awaitPromise: false,
  });
  const popup = await until('the popup', async () => {
    const { contexts } = await send('browsingContext.getTree', {});
    const found = contexts.find((c) => c.url === popupUrl);
    return found && found.context;
  });
  await until('发送所有商品页', () => evaluate(popup, '!document.getElementById("sendAll").hidden'));
  const pressed = await evaluate(popup, 'document.getElementById("sendAll").textContent');
  await evaluate(popup, 'document.getElementById("sendAll").click()');
  const state = await until('the end of the job', async () => {
    const { job } = await evaluate(popup, 'browser.runtime.sendMessage({ type: "state" })');
    return job.phase === 'ended' ? job : null;
  });
  process.stdout.write(JSON.stringify({ pressed, job: state }) + '\n');
  await send('browser.close').catch(() => {});
  await sleep(300);
  firefox.kill('SIGKILL');
  process.exit(0);
} catch (e) {
  fail(e.stack || String(e));
}
