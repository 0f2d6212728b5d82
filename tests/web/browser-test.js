// Plays the browser build in headless Chromium: serves build-web/ through the development server, opens the
// page, checks what it shows against the desktop program's offscreen pictures, and reports the page's figures.
// Usage: node tests/web/browser-test.js ROOT   (scripts/web --test builds first). Pictures go to ROOT/out/web/.
'use strict';

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');

const root = path.resolve(process.argv[2] || path.join(__dirname, '..', '..'));
const port = Number(process.env.BRK_WEB_PORT || 8765);
const site = path.join(root, 'build-web');
const out = path.join(root, 'out', 'web');
const results = [];

function check(name, ok, detail) {
  results.push({ name, ok });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn(path.join(root, 'build', 'devserver'), ['--port', String(port), '--site', site],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      if (/^listening /m.test(text)) resolve(server);
    });
    server.on('exit', (code) => reject(new Error(`devserver exited (${code}) before listening on ${port}`)));
  });
}

// The desktop program's offscreen picture after `frames` frames of 1/60 s, with the given arguments.
function desktopPicture(args, frames, file) {
  execFileSync(path.join(root, 'build', 'brick-rampart'), [...args, '--screenshot', file, '--frames', String(frames)],
               { stdio: 'ignore', timeout: 120000 });
  return fs.readFileSync(file);
}

// Compares two PNG pictures of the same size in a plain page: the mean difference of the colour channels
// (0-255) and the share of pixels where some channel differs by more than 48.
async function comparePictures(browser, a, b) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async ([a64, b64]) => {
      const load = (data) => new Promise((resolve, reject) => {
        const image = new Image();
        image.onload = () => resolve(image);
        image.onerror = () => reject(new Error('picture does not decode'));
        image.src = 'data:image/png;base64,' + data;
      });
      const [ia, ib] = await Promise.all([load(a64), load(b64)]);
      if (ia.width !== ib.width || ia.height !== ib.height) {
        return { error: `sizes differ: ${ia.width}x${ia.height} and ${ib.width}x${ib.height}` };
      }
      const pixels = (image) => {
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height).data;
      };
      const pa = pixels(ia), pb = pixels(ib);
      let sum = 0, far = 0;
      for (let i = 0; i < pa.length; i += 4) {
        let most = 0;
        for (let c = 0; c < 3; ++c) {
          const d = Math.abs(pa[i + c] - pb[i + c]);
          sum += d;
          most = Math.max(most, d);
        }
        if (most > 48) ++far;
      }
      const count = pa.length / 4;
      return { mean: sum / (count * 3), farShare: far / count };
    }, [a.toString('base64'), b.toString('base64')]);
  } finally {
    await page.close();
  }
}

async function canvasPicture(page, file) {
  const picture = await page.locator('#canvas').screenshot();
  fs.writeFileSync(file, picture);
  return picture;
}

// Frames the page drew over `seconds` of real time.
async function framesPerSecond(page, seconds) {
  const before = await page.evaluate(() => Module.frames || 0);
  await page.waitForTimeout(seconds * 1000);
  const after = await page.evaluate(() => Module.frames || 0);
  return (after - before) / seconds;
}

function compressedSize(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}

// The engine's HTTP clients in the page, case by case: the outcomes libcurl gives on the desktop.
async function checkHttp(context) {
  const page = await context.newPage();
  await page.route('**/stall/**', () => {});
  await page.goto(`http://127.0.0.1:${port}/net-probe.html`);
  await page.waitForFunction(() => window.Module && Module.probe, null, { timeout: 60000 });
  const probe = await page.evaluate(() => Module.probe);
  await page.close();
  const outcome = {};
  for (const o of probe.outcomes) outcome[o.name] = o;
  const expect = (name, test, what) => {
    const o = outcome[name];
    check(`HTTP: ${name} ${what}`, !!o && test(o), o ? JSON.stringify(o).slice(0, 300) : 'no outcome');
  };
  expect('get', (o) => o.succeeded && o.status === 200 && o.body.startsWith('{'), 'arrives whole');
  expect('post', (o) => o.succeeded && o.status === 200 && o.body.includes('"level":7'), 'sends its body');
  expect('missing', (o) => o.succeeded && o.status === 404, 'is a whole answer with its status');
  expect('over the cap', (o) => !o.succeeded && o.length === 0 && o.error.includes('larger than 8 bytes'),
         'fails and keeps nothing');
  expect('not a web address', (o) => !o.succeeded && o.error.includes('unsupported protocol'), 'is refused');
  expect('refused connection', (o) => !o.succeeded && o.status === 0 && o.error !== '', 'fails with a reason');
  expect('file', (o) => o.succeeded && outcome.get && o.body === outcome.get.body, 'is stored whole');
  expect('file missing', (o) => !o.succeeded && o.status === 404 && o.error === 'HTTP status 404',
         'fails on its status');
  expect('file over the cap', (o) => !o.succeeded && o.error.includes('larger than 8 bytes'), 'fails');
  expect('stalled request', (o) => !o.succeeded && o.error === 'timed out after 2 s', 'times out');
  expect('stalled download', (o) => !o.succeeded && o.error === 'slower than 1024 bytes/s for 2 s',
         'ends as too slow');
  check('HTTP: failed downloads leave no file behind', probe.files === 'dynamic.json', probe.files);
}

// Headless Chromium never hides a page by itself: the page is told it is hidden or shown the way a browser
// tells it when its tab is switched away or back.
async function setPageHidden(page, hidden) {
  await page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', { value, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: value ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// A hidden page is a game in the background: nothing moves until it is shown again.
async function checkHideAndShow(browser, page) {
  await setPageHidden(page, true);
  await page.waitForTimeout(300);
  const first = await page.locator('#canvas').screenshot();
  await page.waitForTimeout(1000);
  const later = await page.locator('#canvas').screenshot();
  const still = await comparePictures(browser, first, later);
  check('a hidden page stands still', still.mean === 0, `mean difference ${still.mean.toFixed(3)}/255`);
  await setPageHidden(page, false);
  await page.waitForTimeout(1000);
  const shown = await page.locator('#canvas').screenshot();
  const moved = await comparePictures(browser, later, shown);
  check('a page shown again moves on', moved.mean > 0, `mean difference ${moved.mean.toFixed(3)}/255`);
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  for (const name of ['index.html', 'brick-rampart.js', 'brick-rampart.wasm', 'brick-rampart.data']) {
    if (!fs.existsSync(path.join(site, name))) throw new Error(`${name} is missing: run scripts/web first`);
  }
  const download = ['brick-rampart.js', 'brick-rampart.worker.js', 'brick-rampart.wasm', 'brick-rampart.data']
    .filter((name) => fs.existsSync(path.join(site, name)))
    .reduce((sum, name) => sum + compressedSize(path.join(site, name)), 0);
  console.log(`figure: download ${(download / 1048576).toFixed(2)} MiB gzip -9 (js, worker, wasm, data)`);

  const server = await startServer();
  const browser = await chromium.launch({
    executablePath: process.env.BRK_CHROMIUM || '/usr/bin/chromium',
    // Headless Chromium draws WebGL on its software fallback.
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error' && !/favicon/.test(message.location().url)) errors.push(message.text());
    });

    await checkHttp(context);

    await page.goto(`http://127.0.0.1:${port}/`);
    check('the page is cross-origin isolated', await page.evaluate(() => self.crossOriginIsolated));
    await page.waitForFunction(() => window.Module && Module.firstFrameAt, null, { timeout: 60000 });
    const firstFrame = await page.evaluate(() => Module.firstFrameAt);
    console.log(`figure: first frame ${(firstFrame / 1000).toFixed(2)} s after the page started loading`);

    await page.waitForTimeout(2000);
    const browserDemo = await canvasPicture(page, path.join(out, 'browser-demo.png'));
    const desktopDemo = desktopPicture(['--demo'], 120, path.join(out, 'desktop-demo.png'));
    const demo = await comparePictures(browser, browserDemo, desktopDemo);
    // The demo moves (a turning tile, particles, a counter), so the two pictures differ where it moves.
    check('the demo scene matches the desktop picture', !demo.error && demo.farShare < 0.1,
          demo.error || `mean difference ${demo.mean.toFixed(2)}/255, ${(demo.farShare * 100).toFixed(2)}% of pixels far off`);
    console.log(`figure: ${(await framesPerSecond(page, 3)).toFixed(1)} frames per second on the demo scene`);
    await checkHideAndShow(browser, page);

    check('no errors on the page', errors.length === 0, errors.join(' | '));
  } finally {
    await browser.close();
    server.kill('SIGTERM');
  }
}

main().then(() => {
  const failed = results.filter((r) => !r.ok).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}, (error) => {
  console.error(`browser test: ${error.stack || error}`);
  const failed = results.filter((r) => !r.ok).length + 1;
  console.log(`${results.length - failed + 1} passed, ${failed} failed`);
  process.exit(1);
});
