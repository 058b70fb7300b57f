// Prints how long the playground takes to redraw each export on its
// starting controls (the reference's defaults, the 1024 × 768 photo sample):
// the whole redraw (laying out the bitmaps, the call, reading the result
// back and drawing both canvases) and the export alone. Each export is
// redrawn `rounds` times after one warm-up; the median is printed.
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
const { page, close } = await openPlayground(path.join(dir, 'index.html'));
const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
try {
  const names = await page.evaluate(() => window.ZELT_REFERENCE.exports.map((e) => e.name));
  await afterRedraw(page, () => page.evaluate(() => {
    document.getElementById('main-width').value = '1024';
    document.getElementById('main-height').value = '768';
    document.getElementById('main-height').dispatchEvent(new Event('change'));
  }));
  console.log('export                    redraw ms  export ms   (median of ' + rounds + ', warm)');
  for (const name of names) {
    await afterRedraw(page, () => page.select('#export', name));
    const times = await page.evaluate((n) => {
      const total = [], call = [];
      for (let i = 0; i <= n; ++i) {
        window.playground.redrawNow();
        const t = window.playground.last().times;
        if (i > 0) total.push(t.total), call.push(t.call);
      }
      return { total, call };
    }, rounds);
    console.log(name.padEnd(26) + median(times.total).toFixed(1).padStart(9) +
                median(times.call).toFixed(1).padStart(11));
  }
} finally {
  await close();
}
