// Drives the playground page in headless Chromium: loads it, loads a
// picture through the file field, runs three exports with a parameter
// changed through its control (a slider, a kernel grid cell, a mode choice
// with a second bitmap), and compares the output
// canvas's bytes and the saved PNG with what the native zeltfx gives for
// the page's own zeltfx command on the same inputs. Then two refused calls
// must say so and why.
//
//   node browser_test.mjs PLAYGROUND_DIR ZELTFX
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

import { afterRedraw, openPlayground } from '../../tools/playground/chromium.mjs';

const require = createRequire(import.meta.url);
const png = require('../../tools/playground/png.js');

const [dir, zeltfx] = process.argv.slice(2);
if (!dir || !zeltfx) {
  console.error('usage: node browser_test.mjs PLAYGROUND_DIR ZELTFX');
  process.exit(2);
}

// RGBA bytes (top row first) of an 8-bit RGB or RGBA PNG without interlace.
function decodePng(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let o = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (o < bytes.length) {
    const n = view.getUint32(o);
    const kind = String.fromCharCode(...bytes.subarray(o + 4, o + 8));
    const data = bytes.subarray(o + 8, o + 8 + n);
    if (kind === 'IHDR') {
      width = view.getUint32(o + 8);
      height = view.getUint32(o + 12);
      assert.equal(data[8], 8, '8 bits per channel');
      type = data[9];
      assert.ok(type === 2 || type === 6, 'RGB or RGBA');
      assert.equal(data[12], 0, 'no interlace');
    } else if (kind === 'IDAT') {
      idat.push(data);
    }
    o += 12 + n;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const channels = type === 6 ? 4 : 3, row = width * channels;
  const out = new Uint8Array(width * height * 4);
  const prev = new Uint8Array(row), cur = new Uint8Array(row);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (row + 1)];
    const line = raw.subarray(y * (row + 1) + 1, (y + 1) * (row + 1));
    for (let i = 0; i < row; ++i) {
      const a = i >= channels ? cur[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let pred = 0;
      if (filter === 1) pred = a;
      else if (filter === 2) pred = b;
      else if (filter === 3) pred = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[i] = (line[i] + pred) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < channels; ++k) out[(y * width + x) * 4 + k] = cur[x * channels + k];
      if (channels === 3) out[(y * width + x) * 4 + 3] = 255;
    }
    prev.set(cur);
  }
  return { width, height, rgba: out };
}

// A picture with detail in every channel at odd sizes: opaque, or with
// alpha running over the whole range.
function testPicture(width, height, opaque) {
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 4;
      rgba[i] = (x * 7 + y * 3) & 0xff;
      rgba[i + 1] = (x * x + y * 5) & 0xff;
      rgba[i + 2] = ((x ^ y) * 11) & 0xff;
      rgba[i + 3] = opaque ? 255 : (x * 9 + y * 4) & 0xff;
    }
  return { width, height, rgba };
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelt-playground-test-'));
const { page, errors, close } = await openPlayground(path.join(dir, 'index.html'));
let failures = 0;

// Runs the page's zeltfx command natively with the page's inputs saved as
// PNG files, and checks the output canvas and the saved result against it.
async function compareWithNative(label) {
  const command = await page.evaluate(() => window.playground.command());
  const words = command.split(' ');
  assert.equal(words[0], 'zeltfx');
  const exported = words[1];
  const names = await page.evaluate(
    (name) => window.ZELT_REFERENCE.exports.find((e) => e.name === name).params
      .filter((p) => p.kind === 'bitmap').map((p) => p.name), exported);
  for (const name of names) {
    const bytes = await page.evaluate((n) => window.playground.inputPng(n), name);
    if (bytes) fs.writeFileSync(path.join(work, name + '.png'), Uint8Array.from(bytes));
  }
  const out = path.join(work, 'result.png');
  fs.rmSync(out, { force: true });
  const args = words.slice(1).map((w) => (/(^|=)result\.png$/.test(w) ? w.replace('result.png', out)
                                          : /\.png$/.test(w) ? path.join(work, w) : w));
  const printed = execFileSync(zeltfx, args, { encoding: 'utf8' });
  const native = decodePng(fs.readFileSync(out));

  const shown = await page.evaluate(() => {
    const c = document.getElementById('after');
    return { width: c.width, height: c.height,
             rgba: Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data),
             result: document.getElementById('result').textContent };
  });
  assert.equal(shown.width, native.width, label + ': width');
  assert.equal(shown.height, native.height, label + ': height');
  // The canvas keeps colours premultiplied, so only opaque pixels come
  // back from it exactly; the kept result and the saved PNG must match
  // everywhere.
  let opaque = 0;
  for (let i = 0; i < native.rgba.length; i += 4) {
    if (native.rgba[i + 3] !== 255) continue;
    ++opaque;
    for (let k = 0; k < 4; ++k)
      if (shown.rgba[i + k] !== native.rgba[i + k])
        assert.fail(`${label}: canvas byte ${i + k} is ${shown.rgba[i + k]}, native ${native.rgba[i + k]}`);
  }
  assert.ok(opaque > 0, label + ': some opaque pixels to compare');
  const kept = await page.evaluate(() => window.playground.resultRgba());
  assert.deepEqual(Uint8Array.from(kept), native.rgba, label + ': kept result');
  const saved = decodePng(Uint8Array.from(await page.evaluate(() => window.playground.resultPng())));
  assert.deepEqual(saved.rgba, native.rgba, label + ': saved PNG');
  const value = /result: (-?\d+)/.exec(printed);
  if (value) assert.match(shown.result, new RegExp('returned ' + value[1] + '\\b'), label + ': result value');
  console.log(`ok ${label}: ${command} (${opaque} of ${native.width * native.height} pixels opaque)`);
}

async function setNumber(selector, value) {
  await afterRedraw(page, () => page.$eval(selector, (e, v) => {
    e.value = String(v);
    e.dispatchEvent(new Event('input', { bubbles: true }));
  }, value));
}

const steps = [
  ['load a picture through the file field', async () => {
    const file = path.join(work, 'picture.png');
    const pic = testPicture(97, 61, true);
    fs.writeFileSync(file, png.encodeRgba(pic.width, pic.height, pic.rgba));
    await afterRedraw(page, async () => (await page.$('#file')).uploadFile(file));
    const note = await page.$eval('#image-note', (e) => e.textContent);
    assert.match(note, /picture\.png, 97 × 61/);
    const input = await page.evaluate(() => window.playground.inputRgba('destination'));
    assert.deepEqual(Uint8Array.from(input), pic.rgba, 'the page reads the picture exactly');
  }],
  ['tint through its slider', async () => {
    await afterRedraw(page, () => page.select('#export', 'BitmapTint'));
    await setNumber('input[type=range][data-range=level]', 73);
    await compareWithNative('BitmapTint level 73');
  }],
  ['kernel through its grid', async () => {
    await afterRedraw(page, () => page.select('#export', 'BitmapFilter'));
    await setNumber('[data-array=kernel] input[data-index="1"]', -3);
    await compareWithNative('BitmapFilter with a changed kernel cell');
  }],
  ['blend mode through its choice, from a second picture with alpha', async () => {
    await afterRedraw(page, () => page.select('#export', 'BitmapBlendBLT'));
    await afterRedraw(page, () => page.select('select[data-choice=mode]', '3'));
    await setNumber('input[type=number][data-param=dest_x]', -20);
    const file = path.join(work, 'second.png');
    const pic = testPicture(45, 33, false);
    fs.writeFileSync(file, png.encodeRgba(pic.width, pic.height, pic.rgba));
    await afterRedraw(page, () => page.select('select[data-param=source]', 'file'));
    await afterRedraw(page, async () => (await page.$('input[data-file=source]')).uploadFile(file));
    const size = await page.evaluate(() => window.playground.inputRgba('source').length);
    assert.equal(size, pic.rgba.length, 'the second picture is the source');
    await compareWithNative('BitmapBlendBLT multiply, a second picture at -20');
  }],
];

// A call that runs too long is stopped with its worker; the next call runs
// in a new one. (The limit is lowered so that a filter over a 1024 × 768
// sample overruns it.)
steps.push(['a call that overruns is stopped, and the next one runs', async () => {
  await afterRedraw(page, () => page.select('#export', 'BitmapFilter'));
  await page.evaluate(() => window.playground.setStopAfter(1));
  await afterRedraw(page, () => page.evaluate(() => {
    document.getElementById('main-width').value = '1024';
    document.getElementById('main-height').value = '768';
    document.getElementById('main-height').dispatchEvent(new Event('change'));
  }));
  await page.waitForFunction(() => /^stopped/.test(document.getElementById('result').textContent),
                             { timeout: 10000 });
  await page.evaluate(() => window.playground.setStopAfter(5000));
  await afterRedraw(page, () => page.select('select[data-param=bitmap]', 'image'));
  const r = await page.$eval('#result', (e) => e.textContent);
  assert.match(r, /^returned 0\./);
  const last = await page.evaluate(() => window.playground.last().width);
  assert.equal(last, 1024);
  console.log('ok a call over the limit was stopped; the next one ran: ' + r.slice(0, 40));
}]);

// Refused calls: the result line says refused, and why where it can tell.
const refusals = [
  ['opacity 0', 'BitmapBLT', async () => setNumber('input[type=number][data-param=opacity]', 0), /refused/],
  ['a source without pixels', 'BitmapBLT', async () => afterRedraw(page, () =>
    page.select('select[data-param=source]', 'none')), /refused.*source has no pixels/],
];
for (const [label, exported, act, message] of refusals) {
  steps.push(['refused: ' + label, async () => {
    await afterRedraw(page, () => page.select('#export', exported));
    await act();
    const r = await page.$eval('#result', (e) => ({ text: e.textContent, cls: e.className }));
    assert.match(r.text, message);
    assert.equal(r.cls, 'refused');
    const unchanged = await page.evaluate(() => {
      const l = window.playground.last();
      return l.after.every((b, i) => b === l.before[i]);
    });
    assert.ok(unchanged, 'a refused call changes no pixel');
    console.log(`ok refused (${label}): ${r.text}`);
  }]);
}

try {
  for (const [label, step] of steps) {
    try {
      await step();
    } catch (err) {
      ++failures;
      console.error(`FAILED ${label}: ${err.message}`);
    }
  }
  if (errors.length) {
    ++failures;
    console.error('page errors: ' + errors.join('; '));
  }
} finally {
  await close();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);
