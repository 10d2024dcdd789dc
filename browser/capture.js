// Runs in an item page: brings its description into view so that the site
// loads its pictures, waits for them a few seconds at most, and gives back
// the page as the browser shows it. Self-contained: it is injected alone.
'use strict';

async function taotuCapturePage(waitMs) {
  const descriptionSelectors = [
    '#J_DivItemDesc', '#description', '#desc-lazyload-container', '.desc-root', '#J_Detail',
    '#mod-detail-description', '.detail-desc-decorate-richtext', '[class*="desc"]',
  ];
  const deadline = Date.now() + waitMs;
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const pending = (root) =>
    Array.from(root.querySelectorAll('img')).filter((img) => !img.complete);

  const scrolled = { x: window.scrollX, y: window.scrollY };
  let description = null;
  for (const selector of descriptionSelectors) {
    description = document.querySelector(selector);
    if (description) break;
  }
  // The sites load the description when it nears the view: walk it through.
  const target = description || document.body;
  if (target) {
    const top = target.getBoundingClientRect().top + window.scrollY;
    const height = Math.max(target.scrollHeight, window.innerHeight);
    for (let y = top; y < top + height && Date.now() < deadline; y += window.innerHeight) {
      window.scrollTo(0, y);
      await sleep(150);
    }
    while (Date.now() < deadline && pending(target).length > 0) await sleep(100);
  }
  window.scrollTo(scrolled.x, scrolled.y);
  return { url: location.href, title: document.title, html: document.documentElement.outerHTML };
}
