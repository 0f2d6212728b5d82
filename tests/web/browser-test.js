// Plays the browser build in headless Chromium: serves build-web/ through the development server (on a free
// port, behind a byte-counting relay on another), checks the engine's HTTP outcomes in the page, then plays the
// whole tutorial game at pixel ratios 1 and 2 (a 540 x 960 page, the mouse) and 3 (a 390 x 844 phone, a finger),
// comparing each picture with the desktop program's offscreen one at the canvas's own size. On the first page
// it also checks the sound's start on the first tap, hiding and showing, what a reload moves over the network
// and that it keeps the progress, the back gesture, quitting, and, with the server stopped, the leaderboard's
// state and a reload that still starts the game with its progress. A replay link plays a short game's record
// to the same final board as the desktop program's replay (the picture tests' metric, build/picture-compare),
// leaves the player's saves alone and copies its own link from the game-over popup; damaged and foreign links
// are told on the page over a normal game. Prints the page's figures.
// Usage: node tests/web/browser-test.js ROOT   (scripts/web --test builds first). Pictures go to ROOT/out/web/:
// NAME-browser.png from the page, NAME-desktop.png from the desktop program, per run.
'use strict';

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const root = path.resolve(process.argv[2] || path.join(__dirname, '..', '..'));
const site = path.join(root, 'build-web');
const out = path.join(root, 'out', 'web');
const results = [];

function check(name, ok, detail) {
  results.push({ name, ok });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits for `test` (given `arg`) in the page, polling; false when `seconds` pass first.
async function waitInPage(page, test, seconds, arg) {
  try {
    await page.waitForFunction(test, arg, { timeout: seconds * 1000, polling: 100 });
    return true;
  } catch (error) {
    return false;
  }
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn(path.join(root, 'build', 'devserver'), ['--port', '0', '--site', site],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const listening = /^listening 127\.0\.0\.1:(\d+)$/m.exec(text);
      if (listening) resolve({ process: server, port: Number(listening[1]) });
    });
    server.on('exit', (code) => reject(new Error(`devserver exited (${code}) before listening`)));
  });
}

// The page's origin: a relay to the development server that counts the bytes it hands the browser, and can
// stop as a server that went away does (connections cut, nothing listening).
function startRelay(target) {
  return new Promise((resolve) => {
    const sockets = new Set();
    const relay = { received: 0, stopped: false };
    const server = net.createServer((client) => {
      const upstream = net.connect(target, '127.0.0.1');
      sockets.add(client);
      sockets.add(upstream);
      upstream.on('data', (chunk) => { relay.received += chunk.length; });
      client.pipe(upstream);
      upstream.pipe(client);
      for (const socket of [client, upstream]) {
        socket.on('error', () => { client.destroy(); upstream.destroy(); });
        socket.on('close', () => { sockets.delete(socket); client.destroy(); upstream.destroy(); });
      }
    });
    relay.stop = () => new Promise((done) => {
      relay.stopped = true;
      server.close(() => done());
      for (const socket of sockets) socket.destroy();
    });
    server.listen(0, '127.0.0.1', () => {
      relay.port = server.address().port;
      resolve(relay);
    });
  });
}

// Points of the flow in design units (640 across), placed as the game places them: from the top of the screen
// (the board and the bar above it), its middle (the home screen's buttons and popups) or its bottom (the skills).
const at = {
  top: (x, y) => ({ x, y, from: 'top' }),
  middle: (x, y) => ({ x, y, from: 'middle' }),
  bottom: (x, y) => ({ x, y, from: 'bottom' }),
};
// The screen's height in design units for a width and height in any one unit.
const designHeight = (width, height) => 640 * height / width;
// Distance from the top of the screen, in design units.
function fromTop(point, height) {
  if (point.from === 'top') return point.y;
  if (point.from === 'middle') return height / 2 + point.y;
  return height - point.y;
}

const board = (x, y) => at.top(x, y);
const swipes = {
  right: [board(170, 490), board(470, 490)],
  left: [board(470, 490), board(170, 490)],
  down: [board(320, 400), board(320, 580)],
};
// The whole tutorial game: the question, the three taps, six swipes that each join (right, down, left, right,
// down, right), the thunder skill and its "USE", and the finish panel with its reward.
const flow = [
  { wait: 3.5 },
  { shot: 'home' },
  { tap: at.middle(316, 80) },  // play
  { wait: 1.5 },
  { shot: 'question' },
  { tap: at.middle(460, 95) },  // "Play Now!"
  { wait: 4 },
  { shot: 'tutorial' },
  { tap: at.middle(320, 0) }, { wait: 1.5 }, { tap: at.middle(320, 0) }, { wait: 1.5 },
  { tap: at.middle(320, 0) }, { wait: 1.5 },
  { swipe: swipes.right },
  { wait: 0.6 },
  // Mid-battle the projectiles fly: the two pictures differ more there.
  { shot: 'battle', fps: true, farLimit: 0.1 },
  { wait: 2.4 },
  { swipe: swipes.down }, { wait: 3 },
  { swipe: swipes.left }, { wait: 3 },
  { swipe: swipes.right }, { wait: 3 },
  { swipe: swipes.down }, { wait: 3 },
  { swipe: swipes.right }, { wait: 3 },
  { shot: 'thunder' },
  { tap: at.bottom(546, 113) },  // the thunder skill
  { wait: 1.5 },
  { tap: at.bottom(397, 75) },  // its "USE"
  { wait: 5 },
  { shot: 'finish' },
];

// The desktop program plays the same flow offscreen at `width` x `height` pixels with fixed 1/60 s frames; its
// pictures, by name.
function desktopPictures(name, width, height, serverUrl) {
  const h = designHeight(width, height);
  const design = (p) => `${p.x.toFixed(1)} ${(h - fromTop(p, h)).toFixed(1)}`;
  const lines = flow.map((step) => {
    if (step.wait) return `wait ${step.wait}`;
    if (step.tap) return `tap ${design(step.tap)}`;
    if (step.swipe) return `swipe ${design(step.swipe[0])} ${design(step.swipe[1])}`;
    return `shot ${name}-${step.shot}-desktop`;
  });
  const script = path.join(out, `${name}.script`);
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const writable = fs.mkdtempSync(path.join(os.tmpdir(), 'brk-web-desktop-'));
  try {
    execFileSync(path.join(root, 'build', 'brick-rampart'),
                 ['--script', script, '--shots', out, '--size', `${width}x${height}`, '--writable', writable,
                  '--server', serverUrl],
                 { stdio: 'ignore', timeout: 300000 });
  } finally {
    fs.rmSync(writable, { recursive: true, force: true });
  }
  const pictures = {};
  for (const step of flow) {
    if (step.shot) pictures[step.shot] = fs.readFileSync(path.join(out, `${name}-${step.shot}-desktop.png`));
  }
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

// The canvas's own pixels (its backing store, whatever the page shows it at), as a PNG.
async function canvasPicture(page, file) {
  const data = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => {
    const source = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = source.width;
    copy.height = source.height;
    copy.getContext('2d').drawImage(source, 0, 0);
    resolve(copy.toDataURL('image/png').split(',')[1]);
  })));
  const picture = Buffer.from(data, 'base64');
  if (file) fs.writeFileSync(file, picture);
  return picture;
}

// Frames the page drew over `seconds` of real time.
async function framesPerSecond(page, seconds) {
  const before = await page.evaluate(() => Module.frames || 0);
  await sleep(seconds * 1000);
  const after = await page.evaluate(() => Module.frames || 0);
  return (after - before) / seconds;
}

// The engine's HTTP clients in the page, case by case: the outcomes libcurl gives on the desktop.
async function checkHttp(context, origin) {
  const page = await context.newPage();
  let sockets = 0;
  page.on('websocket', () => ++sockets);
  await page.route('**/stall/**', () => {});
  await page.goto(`${origin}/net-probe.html`);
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
  await sleep(300);
  const first = await page.locator('#canvas').screenshot();
  await sleep(1000);
  const later = await page.locator('#canvas').screenshot();
  const still = await comparePictures(browser, first, later);
  check('a hidden page stands still', still.mean === 0, `mean difference ${still.mean.toFixed(3)}/255`);
  await setPageHidden(page, false);
  await sleep(1000);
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

async function waitForFirstFrame(page) {
  await page.waitForFunction(() => window.Module && Module.firstFrameAt, null, { timeout: 60000 });
  return page.evaluate(() => Module.firstFrameAt);
}

// A finger: taps, and drags as the touch events a phone sends.
function fingerInput(page, cdp) {
  return {
    tap: (x, y) => page.touchscreen.tap(x, y),
    swipe: async (x1, y1, x2, y2) => {
      const point = (x, y) => [{ x, y, id: 1 }];
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(x1, y1) });
      for (let i = 1; i <= 9; ++i) {
        await sleep(16);
        await cdp.send('Input.dispatchTouchEvent',
                       { type: 'touchMove', touchPoints: point(x1 + (x2 - x1) * i / 9, y1 + (y2 - y1) * i / 9) });
      }
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    },
  };
}

function mouseInput(page) {
  return {
    tap: (x, y) => page.mouse.click(x, y),
    swipe: async (x1, y1, x2, y2) => {
      await page.mouse.move(x1, y1);
      await page.mouse.down();
      for (let i = 1; i <= 9; ++i) {
        await page.mouse.move(x1 + (x2 - x1) * i / 9, y1 + (y2 - y1) * i / 9);
        await sleep(16);
      }
      await page.mouse.up();
    },
  };
}

// Plays the flow on a loaded page (from its first frame on) and compares every picture with the desktop's.
// `onFirstTap` runs around the first tap.
async function playFlow(browser, page, input, name, desktop, onFirstTap) {
  const box = await page.locator('#canvas').boundingBox();
  const h = designHeight(box.width, box.height);
  const css = (p) => [box.x + p.x * box.width / 640, box.y + fromTop(p, h) * box.width / 640];
  const firstFrame = await page.evaluate(() => Module.firstFrameAt);
  // The flow's first wait counts from the first frame, as the desktop's counts from start-up.
  let waited = (await page.evaluate(() => performance.now()) - firstFrame) / 1000;
  let tapped = false;
  for (const step of flow) {
    if (step.wait) {
      const seconds = step.wait - waited;
      waited = 0;
      if (seconds > 0) await sleep(seconds * 1000);
    } else if (step.tap) {
      const [x, y] = css(step.tap);
      if (!tapped && onFirstTap) {
        tapped = true;
        await onFirstTap(() => input.tap(x, y));
      } else {
        await input.tap(x, y);
      }
    } else if (step.swipe) {
      const [x1, y1] = css(step.swipe[0]);
      const [x2, y2] = css(step.swipe[1]);
      await input.swipe(x1, y1, x2, y2);
    } else {
      const seen = await canvasPicture(page, path.join(out, `${name}-${step.shot}-browser.png`));
      const difference = await comparePictures(browser, seen, desktop[step.shot]);
      const limit = step.farLimit || 0.05;
      check(`${name}: the ${step.shot} picture matches the desktop one`,
            !difference.error && difference.farShare < limit,
            difference.error || `mean difference ${difference.mean.toFixed(2)}/255, ` +
            `${(difference.farShare * 100).toFixed(2)}% of pixels far off`);
      if (step.fps) {
        const fps = await framesPerSecond(page, 2);
        console.log(`figure: ${name}: ${fps.toFixed(1)} frames per second on the board mid-battle`);
        waited = 2;
      }
    }
  }
}

// Headless Chromium lets a page play sound at once, whatever its autoplay policy flag says; a browser keeps a
// page's audio context suspended until the player's first gesture. This stands in for that rule in every page.
function suspendAudioUntilGesture() {
  const Real = window.AudioContext;
  if (!Real) return;
  const resume = Real.prototype.resume;
  class GestureAudioContext extends Real {
    constructor(...args) {
      super(...args);
      this.suspend();
    }
    resume() {
      return navigator.userActivation.hasBeenActive ? resume.call(this) : Promise.resolve();
    }
  }
  window.AudioContext = GestureAudioContext;
  window.webkitAudioContext = GestureAudioContext;
}

// `pixelBudget`, when given, replaces the page's own (to draw a high-density screen at its full ratio).
async function newContext(browser, origin, { pixelBudget, ...options }) {
  const context = await browser.newContext(options);
  await context.addInitScript(suspendAudioUntilGesture);
  if (pixelBudget) {
    await context.route(`${origin}/`, async (route) => {
      const page = await route.fetch();
      const body = (await page.text()).replace(/pixelBudget: \d+/, `pixelBudget: ${pixelBudget}`);
      await route.fulfill({ response: page, body });
    });
  }
  return context;
}

// One page size and pixel ratio: the canvas's size in pixels is the page's to choose, so a first look at the
// page tells the size the desktop pictures are made at; then a fresh page plays the flow.
async function openRun(browser, origin, name, options) {
  const probe = await newContext(browser, origin, options);
  const probePage = await probe.newPage();
  await probePage.goto(`${origin}/`);
  await waitForFirstFrame(probePage);
  const shape = await probePage.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    return { width: canvas.width, height: canvas.height, cssWidth: box.width, cssHeight: box.height,
             ratio: devicePixelRatio };
  });
  await probe.close();
  console.log(`figure: ${name}: canvas ${shape.width} x ${shape.height} pixels shown at ` +
              `${shape.cssWidth} x ${shape.cssHeight} (screen ratio ${shape.ratio}, ` +
              `${(shape.width / shape.cssWidth).toFixed(2)} used)`);
  const desktop = desktopPictures(name, shape.width, shape.height, `${origin}/`);
  const context = await newContext(browser, origin, options);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    // SDL's audio runs on a ScriptProcessorNode, which Chromium calls deprecated; nothing else may warn.
    const deprecatedAudio = /ScriptProcessorNode is deprecated/.test(message.text());
    if (['error', 'warning'].includes(message.type()) && !deprecatedAudio) errors.push(message.text());
  });
  page.on('response', (response) => {
    if (response.status() >= 400) errors.push(`${response.status()} for ${response.url()}`);
  });
  return { context, page, desktop, shape, errors };
}

// The first page: the flow at ratio 1 and the page's own life around it.
async function checkFirstPage(browser, relay, origin) {
  const run = await openRun(browser, origin, 'ratio1', { viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
  const { page, desktop, errors } = run;
  await checkHttp(run.context, origin);

  const raw = ['brick-rampart.js', 'brick-rampart.worker.js', 'brick-rampart.wasm', 'brick-rampart.data',
               'index.html']
    .reduce((sum, file) => sum + fs.statSync(path.join(site, file)).size, 0);
  relay.received = 0;
  await page.goto(`${origin}/`);
  check('the page is cross-origin isolated', await page.evaluate(() => self.crossOriginIsolated));
  const firstFrame = await waitForFirstFrame(page);
  console.log(`figure: first frame ${(firstFrame / 1000).toFixed(2)} s after the page started loading`);
  console.log(`figure: first visit moved ${(relay.received / 1048576).toFixed(2)} MiB over the network ` +
              `(page files ${(raw / 1048576).toFixed(2)} MiB raw)`);
  check('the first visit moves the page compressed', relay.received < raw * 0.8,
        `${relay.received} bytes for ${raw} raw`);
  console.log(`figure: the data package is ${(fs.statSync(path.join(site, 'brick-rampart.data')).size / 1048576)
    .toFixed(2)} MiB`);

  await playFlow(browser, page, mouseInput(page), 'ratio1', desktop, async (tap) => {
    const state = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
                                            Module.SDL2.audioContext.state);
    const before = await state();
    await tap();
    const resumed = await waitInPage(page, () => Module.SDL2.audioContext.state === 'running', 3);
    check('the sound waits for the first tap and starts with it', before === 'suspended' && resumed,
          `${before} before, ${await state()} after`);
  });
  const paid = await savedProgress(page);
  check('the tutorial reward is saved', !!paid && paid.tutorialReward === 1 && paid.gold > 0, JSON.stringify(paid));
  await checkHideAndShow(browser, page);

  relay.received = 0;
  await page.reload();
  await waitForFirstFrame(page);
  await sleep(3500);
  console.log(`figure: a reload moved ${(relay.received / 1024).toFixed(1)} KiB over the network`);
  check('a reload moves under 100 KB', relay.received < 100000, `${relay.received} bytes`);
  const kept = await savedProgress(page);
  check('a reload keeps the progress', !!paid && !!kept && kept.gold === paid.gold && kept.tutorialReward === 1,
        JSON.stringify(kept));
  await page.mouse.click(267, 550);  // play: no tutorial question for a player who was asked
  await sleep(1500);
  const again = await canvasPicture(page, path.join(out, 'ratio1-play-again-browser.png'));
  const asked = await comparePictures(browser, again, desktop.question);
  check('after a reload, play asks no tutorial question', !asked.error && asked.farShare > 0.2,
        `${(asked.farShare * 100).toFixed(1)}% of pixels differ from the question`);

  // The browser's back gesture is the game's back key and leaves the player on the page: on the board it
  // opens the pause popup.
  await sleep(2000);
  const boardPicture = await canvasPicture(page, path.join(out, 'ratio1-board-browser.png'));
  const address = page.url();
  await page.goBack();
  await sleep(1000);
  const paused = await canvasPicture(page, path.join(out, 'ratio1-back-browser.png'));
  const pause = await comparePictures(browser, boardPicture, paused);
  check('the back gesture stays on the page and reaches the game', page.url() === address && pause.farShare > 0.1,
        `${(pause.farShare * 100).toFixed(1)}% of pixels changed`);

  check('no errors or warnings on the page', errors.length === 0, errors.join(' | '));

  // The server goes away while playing (the browser logs the failed requests from here on): the leaderboard
  // says so.
  check('the leaderboard is connected while the server answers',
        await waitInPage(page, () => Module.leaderboardConnected === true, 10));
  await relay.stop();
  check('the leaderboard is offline once the server has gone',
        await waitInPage(page, () => Module.leaderboardConnected === false, 10));

  // A reload without the server starts the game from the page's offline copy, its progress intact.
  await page.reload();
  const started = await waitForFirstFrame(page).then(() => true, () => false);
  const offline = started ? await savedProgress(page) : null;
  check('a reload with the server stopped starts the game with its progress',
        started && !!offline && !!paid && offline.gold === paid.gold && offline.tutorialReward === 1,
        JSON.stringify(offline));
  await sleep(3500);
  const home = await comparePictures(browser, await canvasPicture(page, path.join(out, 'ratio1-offline-browser.png')),
                                     desktop.home);
  check('without the server the home screen shows', !home.error && home.farShare < 0.1,
        home.error || `${(home.farShare * 100).toFixed(2)}% of pixels far off`);

  // Back twice on the home screen quits: the page says so.
  await page.keyboard.press('Escape');
  await sleep(200);
  await page.keyboard.press('Escape');
  await sleep(1000);
  const ended = await page.evaluate(() => !document.getElementById('status').hidden &&
                                          document.getElementById('status-text').textContent);
  check('quitting from the home screen tells the player on the page', /has ended/.test(ended || ''), String(ended));
  await run.context.close();
}

// The same flow at another size and ratio; on a phone with a finger, and the canvas filling its screen.
async function checkRun(browser, origin, name, options) {
  const run = await openRun(browser, origin, name, options);
  const { page, desktop, shape, errors } = run;
  await page.goto(`${origin}/`);
  await waitForFirstFrame(page);
  const budget = options.pixelBudget || await page.evaluate(() => Module.pixelBudget);
  const viewport = options.viewport;
  check(`${name}: the canvas fills the page's height in its own shape, within the pixel budget`,
        shape.cssHeight === viewport.height && shape.cssWidth === Math.min(viewport.width, viewport.height * 3 / 4) &&
        shape.width * shape.height <= budget * 1.01,
        `${shape.cssWidth} x ${shape.cssHeight} shown, ${shape.width} x ${shape.height} pixels`);
  const input = options.hasTouch ? fingerInput(page, await run.context.newCDPSession(page)) : mouseInput(page);
  await playFlow(browser, page, input, name, desktop);
  const paid = await savedProgress(page);
  check(`${name}: the tutorial reward is saved`, !!paid && paid.tutorialReward === 1, JSON.stringify(paid));
  // Turned sideways and back: the canvas takes each shape again, its pixels following what is shown.
  for (const turned of [{ width: viewport.height, height: viewport.width }, viewport]) {
    await page.setViewportSize(turned);
    await sleep(500);
    const now = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      return { width: canvas.width, height: canvas.height, cssWidth: box.width, cssHeight: box.height };
    });
    const cssWidth = Math.min(turned.width, turned.height * 3 / 4);
    const scale = now.width / now.cssWidth;
    check(`${name}: at ${turned.width} x ${turned.height} the canvas is laid out again`,
          now.cssWidth === cssWidth && now.cssHeight === turned.height &&
          Math.abs(now.height - now.cssHeight * scale) <= 2 && now.width * now.height <= budget * 1.01,
          `${now.cssWidth} x ${now.cssHeight} shown, ${now.width} x ${now.height} pixels`);
  }
  check(`${name}: no errors or warnings on the page`, errors.length === 0, errors.join(' | '));
  await run.context.close();
}

// The replay page's pictures and records go here, per run.
function replayFolder() {
  const folder = path.join(out, 'replay');
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  return folder;
}

// base64url (RFC 4648) without padding, as the game writes links.
const base64Url = (bytes) => Buffer.from(bytes).toString('base64url');

// The shortest of a few quick games on the rules alone, as its bytes, with what --verify says of it.
function shortRecord(folder) {
  const game = path.join(root, 'build', 'brick-rampart');
  const records = path.join(folder, 'records');
  execFileSync(game, ['--autoplay', '40', '--seed', '1', '--policy', 'random', '--rules-only', '--record', records],
               { stdio: 'ignore', timeout: 120000 });
  let best = null;
  for (const name of fs.readdirSync(records)) {
    const file = path.join(records, name);
    const verdict = JSON.parse(execFileSync(game, ['--verify', file, '--json'], { timeout: 60000 }).toString());
    if (verdict.valid && (!best || verdict.turns < best.verdict.turns)) best = { file, verdict };
  }
  return { file: best.file, bytes: fs.readFileSync(best.file), verdict: best.verdict };
}

// The game-over popup's copy link button on a page `box` (CSS pixels): design (0, 805) in its content group,
// which sits (height - 920) / 3 above the bottom at full scale.
function copyLinkButton(box) {
  const h = designHeight(box.width, box.height);
  const fromBottom = Math.max(0, (h - 920) / 3) + 805 * Math.min(1, h / 960);
  return [box.x + box.width / 2, box.y + (h - fromBottom) * box.width / 640];
}

// A replay link on a fresh player: the final board matches the desktop program's replay of the same record, the
// player's saves are left alone, and the game-over popup copies the page's own link (to the clipboard, or to a
// prompt when the browser refuses it).
async function checkReplayLink(browser, origin) {
  const folder = replayFolder();
  const record = shortRecord(folder);
  const link = `${origin}/#replay=${base64Url(record.bytes)}`;
  console.log(`figure: replay link of a ${record.verdict.turns}-turn game: ${link.length} characters ` +
              `(${record.bytes.length}-byte record)`);
  // At ratio 2 (1080 x 1920 pixels): the two renderers place edges up to a pixel apart, which a picture scaled down
  // from 540 wide still shows.
  const context = await newContext(browser, origin, { viewport: { width: 540, height: 960 }, deviceScaleFactor: 2,
                                                      pixelBudget: 1080 * 1920 });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(link);
  await waitForFirstFrame(page);
  const canvas = await page.evaluate(() => ({ width: Module.canvas.width, height: Module.canvas.height }));
  const shots = path.join(folder, 'desktop');
  execFileSync(path.join(root, 'build', 'brick-rampart'),
               ['--replay', record.file, '--shots', shots, '--size', `${canvas.width}x${canvas.height}`],
               { stdio: 'ignore', timeout: 300000 });

  // The final board once the loss has played out, as the desktop's final picture (ReplayPlayer's
  // kFinalBoardSeconds): the loss picture no longer blinks and the popup is not up yet.
  const finalSeconds = 3.4;
  const ended = await waitInPage(page, (seconds) => Module.replay && Module.replay.done &&
                                 Module.replay.secondsDone >= seconds, 60 + record.verdict.turns * 5, finalSeconds);
  const state = await page.evaluate(() => Module.replay);
  check('a replay link plays the record out to its end', ended && state.problem === '' &&
        state.turn === record.verdict.turns, JSON.stringify(state));
  const seen = path.join(folder, 'final-browser.png');
  await canvasPicture(page, seen);
  let compared = '';
  let same = false;
  try {
    compared = execFileSync(path.join(root, 'build', 'picture-compare'), [seen, path.join(shots, 'final.png')])
      .toString().trim();
    same = true;
  } catch (error) {
    compared = (error.stdout || '').toString().trim() + (error.stderr || '').toString().trim();
  }
  console.log(`figure: replay's final board, browser against desktop: ${compared}`);
  check('the replay link shows the same final board as the desktop replay', same, compared);
  const saves = await page.evaluate(() => Module.FS.readdir('/save').filter((name) => name[0] !== '.'));
  check('a replay leaves the player\'s saves alone', saves.length === 0, saves.join(', '));

  // The game-over popup is up from 4 s after the loss; its button copies this page's link.
  await waitInPage(page, () => Module.replay.secondsDone >= 6, 20);
  const [x, y] = copyLinkButton(await page.locator('#canvas').boundingBox());
  await page.mouse.click(x, y);
  let copied = '';
  for (let waited = 0; copied !== link && waited < 5000; waited += 100) {
    await sleep(100);
    copied = await page.evaluate(() => navigator.clipboard.readText());
  }
  check('the game-over popup copies the replay link of the game', copied === link, copied.slice(0, 80));
  await page.evaluate(() => {
    navigator.clipboard.writeText = () => Promise.reject(new Error('refused'));
  });
  const prompted = page.waitForEvent('dialog', { timeout: 5000 }).then(async (dialog) => {
    const offered = dialog.defaultValue();
    await dialog.dismiss();
    return offered;
  }, () => '');
  await sleep(1000);  // past the popup's click gap
  await page.mouse.click(x, y);
  const offered = await prompted;
  check('a refused clipboard shows the link to copy by hand', offered === link, offered.slice(0, 80));
  check('no errors on the replay page', errors.length === 0, errors.join(' | '));
  await context.close();

  // Links that hold no record: told on the page, and the game starts as usual.
  const bytes = record.bytes;
  const bad = [
    ['bad characters', `#replay=${base64Url(bytes).slice(0, 10)}*+/${base64Url(bytes).slice(13)}`, /not base64url/],
    ['truncated', `#replay=${base64Url(bytes.subarray(0, bytes.length - 6))}`, /check word/],
    ['foreign', `#replay=${base64Url(fs.readFileSync(path.join(shots, 'final.png')).subarray(0, 600))}`,
     /not a game record/],
  ];
  for (const [what, fragment, reason] of bad) {
    const other = await newContext(browser, origin, { viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
    const badPage = await other.newPage();
    const badErrors = [];
    badPage.on('pageerror', (error) => badErrors.push(error.message));
    await badPage.goto(`${origin}/${fragment}`);
    await waitForFirstFrame(badPage);
    await sleep(1000);
    const told = await badPage.evaluate(() => !document.getElementById('notice').hidden &&
                                              document.getElementById('notice').textContent);
    const running = await badPage.evaluate(() => ({ replay: Module.replay, frames: Module.frames,
                                                    status: document.getElementById('status').hidden }));
    check(`a ${what} replay link is told on the page and the game starts as usual`,
          reason.test(told || '') && running.replay === undefined && running.frames > 10 && running.status &&
          badErrors.length === 0, `${told} ${JSON.stringify(running)} ${badErrors.join(' | ')}`);
    await other.close();
  }
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  for (const name of ['index.html', 'brick-rampart.js', 'brick-rampart.wasm', 'brick-rampart.data']) {
    if (!fs.existsSync(path.join(site, name))) throw new Error(`${name} is missing: run scripts/web first`);
  }
  const server = await startServer();
  const relay = await startRelay(server.port);
  const origin = `http://127.0.0.1:${relay.port}`;
  const browser = await chromium.launch({
    executablePath: process.env.BRK_CHROMIUM || '/usr/bin/chromium',
    // Headless Chromium draws WebGL on its software fallback, and lets sound start only after a gesture.
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=user-gesture-required'],
  });
  try {
    const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
    // The runs at other sizes first: the first page's last checks stop the server. At ratio 2 the page draws
    // every pixel of the screen (1080 x 1920), past the budget that keeps software WebGL at 60 frames a second.
    await checkRun(browser, origin, 'ratio2',
                   { viewport: { width: 540, height: 960 }, deviceScaleFactor: 2, pixelBudget: 1080 * 1920 });
    await checkRun(browser, origin, 'phone-ratio3', phone);
    await checkReplayLink(browser, origin);
    await checkFirstPage(browser, relay, origin);
  } finally {
    await browser.close();
    await relay.stop();
    server.process.kill('SIGTERM');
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
