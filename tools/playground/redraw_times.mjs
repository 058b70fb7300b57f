// Prints how long the playground takes to redraw each export on the photo
// sample at 1024 × 768: the whole redraw (from sending the call to the
// worker to the result drawn on the canvases: the pictures in and out of
// the bitmap layout, the messages, the records, the call) and the export alone,
// first with the reference's starting values, then with the call covering
// the whole picture (rectangles of 1024 × 768 from a second 1024 × 768
// picture, circles and ellipses reaching its edges). Each is redrawn
// `rounds` times after one warm-up, in one page; the median is printed.
// The page's clock runs in steps of 0.1 ms.
//
//   node redraw_times.mjs PLAYGROUND_DIR [rounds]
import path from 'node:path';

import { afterRedraw, openPlayground } from './chromium.mjs';

const [dir, roundsArg] = process.argv.slice(2);
if (!dir) {
  console.error('usage: node redraw_times.mjs PLAYGROUND_DIR [rounds]');
  process.exit(2);
}
const rounds = Number(roundsArg || 9);
const WIDTH = 1024, HEIGHT = 768;
// Values that make a call cover the whole picture, by parameter name.
const WHOLE = { width: WIDTH, height: HEIGHT, cx: WIDTH / 2, cy: HEIGHT / 2, radius: 380, rx: 500,
                ry: 380, thickness: 60 };

const { page, close } = await openPlayground(path.join(dir, 'index.html'));
const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];

async function time() {
  const t = await page.evaluate(async (n) => {
    const total = [], call = [];
    for (let i = 0; i <= n; ++i) {
      await window.playground.redrawNow();
      const times = window.playground.last().times;
      if (i > 0) total.push(times.total), call.push(times.call);
    }
    return { total, call };
  }, rounds);
  return [median(t.total), median(t.call)];
}

// Sets the number fields and the source picture of the whole-picture run;
// false when the export has none of them.
async function coverWhole() {
  return page.evaluate((whole, w, h) => {
    let changed = false;
    const set = (e, v) => {
      e.value = String(v);
      e.dispatchEvent(new Event(e.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));
      changed = true;
    };
    for (const [name, v] of Object.entries(whole)) {
      const e = document.querySelector(`input[type=number][data-param=${name}]`);
      if (e) set(e, v);
    }
    const source = document.querySelector('select[data-param=source]');
    if (source) {
      set(source, 'sample:alpha');
      const box = source.parentElement;
      set(box.querySelector('[data-size=width]'), w);
      set(box.querySelector('[data-size=height]'), h);
    }
    return changed;
  }, WHOLE, WIDTH, HEIGHT);
}

try {
  const names = await page.evaluate(() => window.ZELT_REFERENCE.exports.map((e) => e.name));
  await afterRedraw(page, () => page.evaluate((w, h) => {
    document.getElementById('main-width').value = String(w);
    document.getElementById('main-height').value = String(h);
    document.getElementById('main-height').dispatchEvent(new Event('change'));
  }, WIDTH, HEIGHT));
  console.log(`redraw and export alone in ms, photo ${WIDTH} × ${HEIGHT}, median of ${rounds} warm redraws`);
  console.log('export                    starting values       whole picture');
  console.log('                          redraw   export       redraw   export');
  for (const name of names) {
    await afterRedraw(page, () => page.select('#export', name));
    const [a, b] = await time();
    let whole = '';
    if (await coverWhole()) {
      const [c, d] = await time();
      whole = c.toFixed(1).padStart(13) + d.toFixed(1).padStart(9);
    }
    console.log(name.padEnd(24) + a.toFixed(1).padStart(8) + b.toFixed(1).padStart(9) + whole);
  }
} finally {
  await close();
}
