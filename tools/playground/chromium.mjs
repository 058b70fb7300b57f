// Opens the playground page in the system's Chromium (headless, a fresh
// profile) through puppeteer-core, for the browser test and the timing
// script. Never a downloaded browser.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

export const CHROMIUM = process.env.ZELT_CHROMIUM || '/usr/bin/chromium';

// Starts the browser and opens `page` (a path to index.html) once the
// library is loaded. Returns {browser, page, close}.
export async function openPlayground(indexHtml, query = '') {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zelt-playground-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args,
                                           userDataDir: profile });
  const close = async () => {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(pathToFileURL(path.resolve(indexHtml)).href + query);
    await page.evaluate(() => window.playground.ready);
    return { browser, page, errors, close };
  } catch (err) {
    await close();
    throw err;
  }
}

// Runs `action` and waits until the page has redrawn after it.
export async function afterRedraw(page, action) {
  await page.evaluate(() => { window.__redrawMark = window.playground.last(); });
  await action();
  await page.waitForFunction(() => window.playground.last() !== window.__redrawMark,
                             { timeout: 10000 });
}
