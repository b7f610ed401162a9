// Figures of the page, for comparing builds: what it loads (files, bytes, bytes gzipped at
// level 9) and the time from navigation to the load event and to the engine's readiness
// (uciok, readyok), each load in a fresh browser context with an empty cache.
//
//   node web/test/page_figures.mjs [--dir web/dist] [--loads 10] [--chromium /usr/bin/chromium]
// A benchmark: it prints figures and fails only when the page does not load.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const options = { dir: path.join(root, 'web', 'dist'), loads: '10', chromium: '/usr/bin/chromium' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];

function serve(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'web', 'serve.py'), '--port', '0', '--dir', dir], { stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    server.stdout.on('data', (data) => {
      const m = String(data).match(/http:\/\/[\d.]+:\d+\//);
      if (m) resolve({ server, url: m[0] });
    });
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const { server, url } = await serve(path.resolve(options.dir));
const browser = await puppeteer.launch({ executablePath: options.chromium, headless: true, args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
try {
  const loads = [], readies = [];
  let files = null;
  for (let i = 0; i < Number(options.loads); i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const bodies = [];
    page.on('response', (response) => bodies.push(response.buffer().then((body) => [response.url(), body]).catch(() => null)));
    const start = performance.now();
    await page.goto(url, { waitUntil: 'load' });
    loads.push(performance.now() - start);
    await page.waitForFunction(() => document.body.dataset.state !== 'loading', { timeout: 30000, polling: 5 });
    readies.push(performance.now() - start);
    if (!files) files = (await Promise.all(bodies)).filter(Boolean);
    await context.close();
  }
  const raw = files.reduce((sum, [, body]) => sum + body.length, 0);
  const gzipped = files.reduce((sum, [, body]) => sum + gzipSync(body, { level: 9 }).length, 0);
  console.log(`page ${options.dir}: ${files.length} files loaded, ${(raw / 1024).toFixed(1)} KiB, ${(gzipped / 1024).toFixed(1)} KiB gzipped (level 9, each file)`);
  console.log(`${loads.length} loads, median: load event ${median(loads).toFixed(0)} ms, engine ready ${median(readies).toFixed(0)} ms (min ${Math.min(...readies).toFixed(0)}, max ${Math.max(...readies).toFixed(0)})`);
} finally {
  await browser.close();
  server.kill();
}
