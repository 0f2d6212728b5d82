// Plays the browser build in headless Chromium: serves build-web/ through the development server, checks the
// engine's HTTP outcomes in the page, plays from the home screen through the tutorial question, a swipe and
// the tutorial's reward, compares each picture with the desktop program's offscreen one of the same flow,
// hides and shows the page, reloads it and checks that the progress survived; prints the page's figures.
// Usage: node tests/web/browser-test.js ROOT   (scripts/web --test builds first). Pictures go to ROOT/out/web/:
// browser-NAME.png from the page, desktop/NAME.png from the desktop program playing the same flow.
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

// The flow both programs play, in page pixels of the 540 x 960 canvas (y down): waits in seconds, taps,
// swipes and the pictures to compare.
const flow = [
  { wait: 3.5 },
  { shot: 'home' },
  { tap: [267, 550] },  // play
  { wait: 1.5 },
  { shot: 'question' },
  { tap: [388, 560] },  // "Play Now!"
  { wait: 4 },
  { shot: 'tutorial' },
  { tap: [270, 480] }, { wait: 1.5 }, { tap: [270, 480] }, { wait: 1.5 }, { tap: [270, 480] }, { wait: 1.5 },
  { swipe: [[130, 415], [420, 415]] },  // step 4: "Swipe right" joins the two castle tiles
  { wait: 0.6 },
  // Mid-battle the projectiles fly and the next tile is drawn at random: the two pictures differ more there.
  { shot: 'battle', fps: true, farLimit: 0.1 },
  { wait: 2.5 },
  { tap: [70, 32] },  // skip: the tutorial ends and pays its reward
  { wait: 2 },
  { shot: 'reward' },
];

// The desktop program plays the same flow offscreen with fixed 1/60 s frames; its pictures, by name.
function desktopPictures(writable) {
  const design = ([x, y]) => `${(x * 640 / 540).toFixed(1)} ${((960 - y) * 640 / 540).toFixed(1)}`;
  const lines = flow.map((step) => {
    if (step.wait) return `wait ${step.wait}`;
    if (step.tap) return `tap ${design(step.tap)}`;
    if (step.swipe) return `swipe ${design(step.swipe[0])} ${design(step.swipe[1])}`;
    return `shot ${step.shot}`;
  });
  const script = path.join(out, 'flow.script');
  const shots = path.join(out, 'desktop');
  fs.writeFileSync(script, lines.join('\n') + '\n');
  execFileSync(path.join(root, 'build', 'brick-rampart'),
               ['--script', script, '--shots', shots, '--writable', writable, '--server', `http://127.0.0.1:${port}/`],
               { stdio: 'ignore', timeout: 300000 });
  const pictures = {};
  for (const step of flow) if (step.shot) pictures[step.shot] = fs.readFileSync(path.join(shots, step.shot + '.png'));
  return pictures;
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
  let sockets = 0;
  page.on('websocket', () => ++sockets);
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
  // Emscripten can stand in for a socket with a WebSocket to the same address; the client must not try one.
  check('the socket client reports a failed connection without trying one',
        !!outcome.socket && outcome.socket.error === 'connect failed' && sockets === 0,
        `${outcome.socket ? outcome.socket.error : 'no report'}, ${sockets} WebSocket(s) opened`);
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

// The progress file as the page's file system holds it: gold and whether the tutorial reward was paid.
async function savedProgress(page) {
  const bytes = await page.evaluate(() => {
    try {
      return Array.from(Module.FS.readFile('/save/brk.dat'));
    } catch (e) {
      return null;
    }
  });
  if (!bytes || bytes.length < 24) return null;
  const view = new DataView(Uint8Array.from(bytes).buffer);
  return { gold: view.getInt32(12, true), tutorialReward: view.getInt32(16, true) };
}

// A phone: a smaller screen that scales the canvas down, and a finger instead of the mouse. A tap on play
// must reach the play button (a fresh phone has no saves, so the tutorial question opens).
async function checkTouchOnPhone(browser, desktop) {
  const phone = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 1,
                                           hasTouch: true, isMobile: true });
  const page = await phone.newPage();
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.waitForFunction(() => window.Module && Module.firstFrameAt, null, { timeout: 60000 });
  await page.waitForTimeout(3500);
  const box = await page.locator('#canvas').boundingBox();
  const scale = box.width / 540;
  await page.touchscreen.tap(box.x + 267 * scale, box.y + 550 * scale);
  await page.waitForTimeout(1500);
  // The phone's picture, drawn back at the canvas's own size for the comparison.
  const seen = await page.evaluate(() => {
    const copy = document.createElement('canvas');
    copy.width = 540;
    copy.height = 960;
    return new Promise((resolve) => requestAnimationFrame(() => {
      copy.getContext('2d').drawImage(document.getElementById('canvas'), 0, 0);
      resolve(copy.toDataURL('image/png').split(',')[1]);
    }));
  });
  await phone.close();
  const question = await comparePictures(browser, Buffer.from(seen, 'base64'), desktop.question);
  check('a finger on a scaled canvas taps the play button', !question.error && question.farShare < 0.05,
        question.error || `${(question.farShare * 100).toFixed(2)}% of pixels far off the tutorial question`);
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
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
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

    const writable = fs.mkdtempSync(path.join(require('os').tmpdir(), 'brk-web-desktop-'));
    const desktop = desktopPictures(writable);
    fs.rmSync(writable, { recursive: true, force: true });

    await page.goto(`http://127.0.0.1:${port}/`);
    check('the page is cross-origin isolated', await page.evaluate(() => self.crossOriginIsolated));
    await page.waitForFunction(() => window.Module && Module.firstFrameAt, null, { timeout: 60000 });
    const firstFrame = await page.evaluate(() => Module.firstFrameAt);
    console.log(`figure: first frame ${(firstFrame / 1000).toFixed(2)} s after the page started loading`);

    // The first frame of the home screen: the first canvas picture close to the desktop one.
    let homeAt = null;
    while (homeAt === null) {
      const at = await page.evaluate(() => performance.now());
      const seen = await page.locator('#canvas').screenshot();
      const near = await comparePictures(browser, seen, desktop.home);
      if (!near.error && near.farShare < 0.05) homeAt = at;
      else if (at > 60000) throw new Error('no home screen within 60 s');
    }
    console.log(`figure: home screen ${(homeAt / 1000).toFixed(2)} s after the page started loading ` +
                '(its splash shows for 1.5 s)');

    // The flow's first wait counts from the first frame, as the desktop's counts from start-up.
    let waited = (await page.evaluate(() => performance.now()) - firstFrame) / 1000;
    let soundChecked = false;
    for (const step of flow) {
      if (step.wait) {
        const seconds = step.wait - waited;
        waited = 0;
        if (seconds > 0) await page.waitForTimeout(seconds * 1000);
      } else if (step.tap) {
        await page.mouse.click(step.tap[0], step.tap[1]);
        if (!soundChecked) {
          // A browser lets a page play sound only after the player's first gesture; the tap must start it.
          soundChecked = true;
          const state = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
                                                  Module.SDL2.audioContext.state);
          check('the first tap starts the sound', state === 'running', String(state));
        }
      } else if (step.swipe) {
        const [[x1, y1], [x2, y2]] = step.swipe;
        await page.mouse.move(x1, y1);
        await page.mouse.down();
        for (let i = 1; i <= 9; ++i) {
          await page.mouse.move(x1 + (x2 - x1) * i / 9, y1 + (y2 - y1) * i / 9);
          await page.waitForTimeout(16);
        }
        await page.mouse.up();
      } else {
        const seen = await canvasPicture(page, path.join(out, `browser-${step.shot}.png`));
        const difference = await comparePictures(browser, seen, desktop[step.shot]);
        const limit = step.farLimit || 0.05;
        check(`the ${step.shot} picture matches the desktop one`, !difference.error && difference.farShare < limit,
              difference.error || `mean difference ${difference.mean.toFixed(2)}/255, ` +
              `${(difference.farShare * 100).toFixed(2)}% of pixels far off`);
        if (step.fps) {
          const fps = await framesPerSecond(page, 2);
          console.log(`figure: ${fps.toFixed(1)} frames per second on the board mid-battle`);
          waited = 2;
        }
      }
    }
    const paid = await savedProgress(page);
    check('the tutorial reward is saved', !!paid && paid.tutorialReward === 1 && paid.gold > 0, JSON.stringify(paid));
    await checkHideAndShow(browser, page);

    await page.reload();
    await page.waitForFunction(() => window.Module && Module.firstFrameAt, null, { timeout: 60000 });
    const kept = await savedProgress(page);
    check('a reload keeps the progress', !!paid && !!kept && kept.gold === paid.gold && kept.tutorialReward === 1,
          JSON.stringify(kept));
    await page.waitForTimeout(3500);
    await page.mouse.click(267, 550);  // play: no tutorial question for a player who was asked
    await page.waitForTimeout(1500);
    const again = await canvasPicture(page, path.join(out, 'browser-play-again.png'));
    const asked = await comparePictures(browser, again, desktop.question);
    check('after a reload, play asks no tutorial question', !asked.error && asked.farShare > 0.2,
          `${(asked.farShare * 100).toFixed(1)}% of pixels differ from the question`);

    // The browser's back gesture is the game's back key and leaves the player on the page: on the board it
    // opens the pause popup.
    await page.waitForTimeout(2000);
    const board = await canvasPicture(page, path.join(out, 'browser-board.png'));
    const address = page.url();
    await page.goBack();
    await page.waitForTimeout(1000);
    const paused = await canvasPicture(page, path.join(out, 'browser-back.png'));
    const pause = await comparePictures(browser, board, paused);
    check('the back gesture stays on the page and reaches the game', page.url() === address && pause.farShare > 0.1,
          `${(pause.farShare * 100).toFixed(1)}% of pixels changed`);

    // Back to the home screen (the pause popup's home button), where back twice quits: the page says so.
    await page.mouse.click(418, 400);
    await page.waitForTimeout(2500);
    await page.keyboard.press('Escape');
    await page.waitForTimeout(200);
    await page.keyboard.press('Escape');
    await page.waitForTimeout(1000);
    const ended = await page.evaluate(() => !document.getElementById('status').hidden &&
                                            document.getElementById('status-text').textContent);
    check('quitting from the home screen tells the player on the page', /has ended/.test(ended || ''),
          String(ended));

    check('no errors on the page', errors.length === 0, errors.join(' | '));
    await checkTouchOnPhone(browser, desktop);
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
