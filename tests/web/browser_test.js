// Drives the browser build in headless Chromium, served as a web server
// would serve it (scripts/serve-web.py):
// - the float text equals the desktop build's;
// - a first load transfers at most 2 MB; the Welcome scene fills the page;
// - sound waits for the first input and stops while the tab is hidden; a
//   hidden tab opens the pause menu;
// - a save says "Game Saved" only once it is in IndexedDB, and a reload
//   reads back the same game (by its state hash); a copy the browser
//   refuses says why; storage cleared during a game loses no later save;
//   saved data that cannot be read is never written over;
// - two tabs: the second says the game is open elsewhere and writes
//   nothing until it takes over; the first then stops;
// - the browser killed during the IndexedDB write: after a restart the slot
//   holds the old save or the new one, by hash;
// - a save stopped at each file operation of a new game's save recovers;
// - after one load the game starts and plays with the server down; a new
//   build is installed in the background and runs from the next start;
// - no console error, no page error, no request outside the page's origin.
// node browser_test.js <build folder> <desktop float_text_check line>
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const puppeteer = require('puppeteer-core');

const [buildDir, nativeLine] = process.argv.slice(2);
const shots = process.env.UNDERDIG_SHOT_DIR;
const serveScript = path.join(__dirname, '..', '..', 'scripts', 'serve-web.py');
const kFirstLoadBytes = 2 * 1024 * 1024;

function fail(message) {
  throw new Error(message);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- the server, which counts what it sends -----------------------------------
class Server {
  constructor() { this.bytes = 0; this.port = 0; this.proc = null; this.sent = []; this.dir = buildDir; }
  async start() {
    this.proc = spawn('python3', [serveScript, this.dir, String(this.port)], { stdio: ['ignore', 'pipe', 'inherit'] });
    const proc = this.proc;
    let buffer = '';
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the server did not start')), 10000);
      proc.on('exit', () => reject(new Error('the server stopped')));
      proc.stdout.on('data', (d) => {
        buffer += d;
        let nl;
        while ((nl = buffer.indexOf('\n')) >= 0) {
          const line = buffer.slice(0, nl);
          buffer = buffer.slice(nl + 1);
          const started = /^serving .* on http:\/\/127\.0\.0\.1:(\d+)\//.exec(line);
          if (started) {
            this.port = Number(started[1]);
            clearTimeout(timer);
            resolve();
          }
          const sent = /^sent (\S+) (\d+) (\d+)$/.exec(line);
          if (sent) {
            this.bytes += Number(sent[3]);
            this.sent.push(line);
          }
        }
      });
    });
    this.origin = `http://127.0.0.1:${this.port}`;
  }
  async stop() {
    if (!this.proc) return;
    const proc = this.proc;
    this.proc = null;
    await new Promise((resolve) => { proc.on('exit', resolve); proc.kill('SIGTERM'); });
  }
}
const server = new Server();

// ---- what every page must never do -------------------------------------------
const problems = [];
let allowed = [];  // console errors a step provokes on purpose
function watch(page, label) {
  const log = [];
  page.on('console', (m) => {
    const text = m.text();
    log.push(text);
    if (m.type() === 'error' && !allowed.some((re) => re.test(text))) problems.push(`${label}: console error: ${text}`);
    if (/damaged|kept aside|Aborted|exception/i.test(text)) problems.push(`${label}: ${text}`);
  });
  page.on('pageerror', (e) => problems.push(`${label}: page error: ${e.message}`));
  page.on('request', (r) => {
    const url = new URL(r.url());
    if (url.protocol === 'data:' || url.protocol === 'blob:') return;
    if (url.origin !== server.origin) problems.push(`${label}: a request outside the page's origin: ${r.url()}`);
  });
  return log;
}
function checkProblems(when) {
  if (problems.length) fail(`${when}: ` + problems.join(' | '));
}

// ---- the game's own view of itself -------------------------------------------
async function waitScene(page, name, timeout = 60000) {
  await page.waitForFunction((n) => window.Module && Module.underdigScene === n, { timeout, polling: 50 }, name)
    .catch(async () => fail(`scene ${name} never showed (now ${await page.evaluate(() => window.Module && Module.underdigScene)})`));
}

async function shownTexts(page) {
  return page.evaluate(() => ((window.Module && Module.underdigTexts) || []).map((t) => t.text));
}

// The first drawn text that matches, with its rectangle in CSS pixels, once
// it stands still (menus slide in). `not` skips a text at that rectangle.
async function waitText(page, pattern, timeout = 20000, not = null) {
  const find = (source, skip) => {
    const re = new RegExp(source);
    return ((window.Module && Module.underdigTexts) || []).find((t) => re.test(t.text)
      && !(skip && t.x === skip.x && t.y === skip.y)) || false;
  };
  let t = await (await page.waitForFunction(find, { timeout, polling: 50 }, pattern.source, not)
    .catch(async () => fail(`no text ${pattern} (shown: ${JSON.stringify(await shownTexts(page))})`))).jsonValue();
  for (;;) {
    const frames = await page.evaluate(() => Module.underdigFrames);
    await page.waitForFunction((f) => Module.underdigFrames >= f + 8, { timeout: 10000, polling: 20 }, frames);
    const now = await page.evaluate(find, pattern.source, not);
    if (!now) fail(`text "${t.text}" went away`);
    if (now.x === t.x && now.y === t.y) return now;
    t = now;
  }
}

async function frames(page, n) {
  const f = await page.evaluate(() => Module.underdigFrames);
  await page.waitForFunction((g) => Module.underdigFrames >= g, { timeout: 20000, polling: 20 }, f + n);
}

async function clickText(page, t) {
  await page.mouse.click(t.x + t.w / 2, t.y + t.h / 2);
}

async function shot(page, name) {
  if (shots) await page.screenshot({ path: path.join(shots, name + '.png') });
}

async function openWelcome(page, reload) {
  if (reload) await page.reload(); else await page.goto(server.origin + '/underdig.html');
  await waitScene(page, 'Welcome');
  await page.evaluate(() => { Module.underdigWatch = true; });
}

// What a save keeps: profile, hold and every game file, as one hash.
async function saveHash(page) {
  return page.evaluate(() => { Module._underdig_publish_save_hash(); return Module.underdigSave; });
}

async function copiesIdle(page) {
  await page.waitForFunction(() => {
    const c = Module.underdigCopy;
    return !c.writing && (c.stored >= c.wanted || c.failed >= c.wanted);
  }, { timeout: 30000, polling: 20 }).catch(() => fail('the copies to IndexedDB never settled'));
}

// A new game's four tutorial messages, each taken away with OK.
async function passTutorial(page) {
  for (let i = 0; i < 8; ++i) {
    await frames(page, 30);
    if (!(await shownTexts(page)).includes('OK')) return;
    await clickText(page, await waitText(page, /^OK$/));
  }
  fail('the tutorial did not end: ' + JSON.stringify(await shownTexts(page)));
}

// The robot's cell from the HUD's "x,y" (row 1 is the surface, row 0 the
// first row below it), or null.
async function robotCell(page) {
  const m = (await shownTexts(page)).map((t) => /^(-?\d+),(-?\d+)$/.exec(t)).find((c) => c);
  return m ? { x: Number(m[1]), y: Number(m[2]) } : null;
}

// Holds a key a frame at a time until the robot's cell passes done (or 600
// frames): on a loaded machine a frame can last a third of a second, so a
// fixed count of frames drives or digs several times as far.
async function holdUntil(page, key, done) {
  await page.keyboard.down(key);
  try {
    for (let f = 0; f < 600; ++f) {
      await frames(page, 1);
      const c = await robotCell(page);
      if (c && done(c)) return;
    }
  } finally {
    await page.keyboard.up(key);
  }
}

// Drives to the home building until the action button names it (cells 8
// and 9 lie inside it).
async function driveHome(page) {
  const atHome = () => page.evaluate(() => (Module.underdigTexts || []).some((t) => t.text === 'Save'));
  // A tab that was behind another comes back paused.
  await frames(page, 5);
  if ((await shownTexts(page)).includes('Resume')) await clickText(page, await waitText(page, /^Resume$/));
  for (let i = 0; i < 10 && !(await atHome()); ++i) {
    const c = (await robotCell(page)) || { x: 0, y: 1 };
    if (c.y < 1) await holdUntil(page, 'ArrowUp', (n) => n.y >= 1);
    else if (c.x < 8 || c.x > 9) await holdUntil(page, c.x < 8 ? 'ArrowRight' : 'ArrowLeft', (n) => n.x >= 8 && n.x <= 9);
    await frames(page, 10);
  }
  if (!(await atHome())) fail('never reached the home building: ' + JSON.stringify(await shownTexts(page)));
}

// Presses Save at home and waits for the outcome dialog; returns its text.
async function saveAtHome(page, onCopyStart = null) {
  await driveHome(page);
  const action = await waitText(page, /^Save$/);
  await clickText(page, action);
  await waitText(page, /^Save the game\?$/);
  const ok = await waitText(page, /^Save$/, 5000, action);
  if (onCopyStart) await onCopyStart();
  await clickText(page, ok);
  const outcome = await waitText(page, /^Game Saved$|could not be saved/, 30000);
  return outcome;
}

async function closeDialog(page) {
  await clickText(page, await waitText(page, /^OK$/));
  await page.waitForFunction(() => !(Module.underdigTexts || []).some((t) => t.text === 'OK'), { timeout: 5000 });
}

async function newContext(browser) {
  return browser.createBrowserContext ? browser.createBrowserContext() : browser.createIncognitoBrowserContext();
}

function launch(profile) {
  // Sound as a player's browser allows it: only after a click, tap or key.
  // No host but the local server resolves, so nothing can leave the machine.
  const args = ['--enable-unsafe-swiftshader', '--window-size=1280,720', '--autoplay-policy=user-gesture-required',
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args,
    defaultViewport: { width: 1280, height: 720 },
  });
}

// A copy of the build that differs in its page (a marker), with the service
// worker's hash list to match, as a new build would come.
function newBuild() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'underdig-build-'));
  for (const name of fs.readdirSync(buildDir)) {
    const from = path.join(buildDir, name);
    if (fs.statSync(from).isFile()) fs.copyFileSync(from, path.join(dir, name));
  }
  const page = path.join(dir, 'underdig.html');
  const html = fs.readFileSync(page, 'utf8').replace('<head>', '<head>\n<meta name="underdig-test-build" content="b">');
  fs.writeFileSync(page, html);
  const worker = path.join(dir, 'service-worker.js');
  const sum = require('crypto').createHash('sha256').update(html).digest('hex');
  const text = fs.readFileSync(worker, 'utf8')
    .replace(/("underdig\.html": ")[0-9a-f]+"/, `$1${sum}"`)
    .replace(/var BUILD = '[0-9a-f]+'/, `var BUILD = '${sum.slice(0, 16)}'`);
  if (!text.includes(sum)) fail('the service worker has no hash list to change');
  fs.writeFileSync(worker, text);
  for (const stale of ['underdig.html.gz', 'underdig.html.br', 'service-worker.js.gz', 'service-worker.js.br'])
    fs.rmSync(path.join(dir, stale), { force: true });
  return dir;
}

// ---- the steps -----------------------------------------------------------------
async function floatText(browser) {
  const check = await browser.newPage();
  watch(check, 'float text');
  const line = new Promise((resolve) => check.on('console', (m) => {
    if (m.text().startsWith('float-text ')) resolve(m.text().trim());
  }));
  await check.goto(server.origin + '/float_text_check.html');
  const webLine = await Promise.race([line, sleep(180000).then(() => fail('no float text line'))]);
  if (webLine !== nativeLine.trim()) fail(`float text differs: web "${webLine}", desktop "${nativeLine}"`);
  console.log('browser test: float text as on the desktop: ' + webLine);
  await check.close();
}

// A first visit: what it costs, the page, sound, a first save, a hidden tab,
// storage cleared, a refused copy, and playing offline afterwards.
async function firstVisit(browser) {
  const context = await newContext(browser);
  const page = await context.newPage();
  watch(page, 'first visit');
  const before = server.bytes;
  await openWelcome(page, false);
  const firstFrame = await page.evaluate(() => Module.underdigFirstFrame);
  // The service worker's copy of the build is part of a first visit's cost.
  await page.evaluate(() => navigator.serviceWorker.ready.then((r) => new Promise((resolve) => {
    const w = r.active;
    if (w.state === 'activated') resolve(); else w.addEventListener('statechange', () => w.state === 'activated' && resolve());
  })));
  const transferred = server.bytes - before;
  console.log(`browser test: first load ${transferred} bytes transferred (${(transferred / 1048576).toFixed(2)} MB), `
    + `first frame ${Math.round(firstFrame)} ms after navigation`);
  if (transferred > kFirstLoadBytes) fail(`a first load transferred ${transferred} bytes:\n` + server.sent.join('\n'));
  for (const f of ['/favicon.ico', '/manifest.webmanifest', '/icon-192.png', '/icon-512.png']) {
    const status = await page.evaluate((u) => fetch(u).then((r) => r.status), f);
    if (status !== 200) fail(`${f}: ${status}`);
  }

  const size = await page.evaluate(() => [Module.canvas.clientWidth, Module.canvas.clientHeight, innerWidth, innerHeight]);
  if (size[0] !== size[2] || size[1] !== size[3]) fail(`the game does not fill the page: ${size}`);
  const empty = await waitText(page, /^Slot 1 - /);
  if (empty.text !== 'Slot 1 - Empty') fail(`a new browser shows "${empty.text}"`);
  await shot(page, 'welcome');
  await page.setViewport({ width: 960, height: 600 });
  await page.waitForFunction(() => Module.canvas.width === 960 && Module.canvas.height === 600, { timeout: 10000 })
    .catch(async () => fail(`the canvas did not follow the page: ${await page.evaluate(
      () => [Module.canvas.width, Module.canvas.height])}`));
  await page.setViewport({ width: 1280, height: 720 });
  await page.waitForFunction(() => Module.canvas.width === 1280, { timeout: 10000 });

  // Sound: held until the first input, whatever the browser would allow.
  const sound = () => page.evaluate(() => ({
    state: Module.underdigSound.state, contexts: Module.underdigSound.contexts.map((c) => c.state),
  }));
  const quiet = await sound();
  if (quiet.state !== 'waiting' || !quiet.contexts.length || quiet.contexts.some((s) => s === 'running'))
    fail('sound before any input: ' + JSON.stringify(quiet));
  await clickText(page, await waitText(page, /^Slot 1 - Empty$/));
  await waitScene(page, 'Mine');
  await page.waitForFunction(() => Module.underdigSound.state === 'playing'
    && Module.underdigSound.contexts.every((c) => c.state === 'running'), { timeout: 10000 })
    .catch(async () => fail('no sound after the first click: ' + JSON.stringify(await sound())));
  console.log('browser test: sound waits for the first input: ' + JSON.stringify(quiet) + ', then playing');

  await passTutorial(page);
  const first = await saveAtHome(page);
  if (first.text !== 'Game Saved') fail(`the first save said "${first.text}"`);
  const saved = await saveHash(page);
  const stored = await page.evaluate(() => Module.underdigCopy.stored);
  if (!stored) fail('"Game Saved" before any copy reached IndexedDB');
  await shot(page, 'saved');
  await closeDialog(page);

  // Hidden while driving: the pause menu is up when the player comes back,
  // and sound stops meanwhile.
  await page.keyboard.down('ArrowLeft');
  await frames(page, 5);
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  const hidden = await sound();
  if (hidden.state !== 'hidden') fail('sound while hidden: ' + JSON.stringify(hidden));
  await page.waitForFunction(() => Module.underdigSound.contexts.every((c) => c.state === 'suspended'), { timeout: 5000 })
    .catch(async () => fail('sound plays on while hidden: ' + JSON.stringify(await sound())));
  await page.evaluate(() => {
    delete document.hidden;
    delete document.visibilityState;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.keyboard.up('ArrowLeft');
  const resume = await waitText(page, /^Resume$/, 5000);
  const back = await sound();
  if (back.state !== 'playing') fail('sound after the tab came back: ' + JSON.stringify(back));
  await shot(page, 'paused');
  await clickText(page, resume);
  console.log('browser test: a hidden tab paused the game and its sound');

  // The save read back after a reload is the save made.
  await openWelcome(page, true);
  const loaded = await waitText(page, /^Slot 1 - /);
  if (loaded.text !== 'Slot 1 - Load') fail(`after a reload slot 1 shows "${loaded.text}"`);
  await clickText(page, loaded);
  await waitScene(page, 'Mine');
  await frames(page, 10);
  const read = await saveHash(page);
  if (read.save !== saved.save) fail(`the save read back differs: saved ${saved.parts}, read ${read.parts}`);
  console.log('browser test: the save survived a reload, same hash ' + read.save);

  // The site's storage cleared in the middle of a game: the next save lands
  // in the new database whole, or says it did not.
  const cdp = await page.target().createCDPSession();
  await cdp.send('Storage.clearDataForOrigin', { origin: server.origin, storageTypes: 'indexeddb' });
  const afterClear = await saveAtHome(page);
  const clearedHash = await saveHash(page);
  await closeDialog(page);
  await openWelcome(page, true);
  const again = await waitText(page, /^Slot 1 - /);
  if (afterClear.text === 'Game Saved') {
    if (again.text !== 'Slot 1 - Load') fail(`"Game Saved" after storage was cleared, then slot 1 shows "${again.text}"`);
    await clickText(page, again);
    await waitScene(page, 'Mine');
    await frames(page, 10);
    const h = await saveHash(page);
    if (h.save !== clearedHash.save) fail(`after storage was cleared the save read back differs: ${clearedHash.parts} / ${h.parts}`);
  } else {
    await clickText(page, again);
    await waitScene(page, 'Mine');
  }
  console.log(`browser test: storage cleared during a game: the next save said "${afterClear.text}", `
    + `then slot 1 "${again.text}"`);

  // A copy the browser refuses (its storage full): the player reads why.
  await page.evaluate(() => {
    IDBObjectStore.prototype.put = function () { throw new DOMException('no room', 'QuotaExceededError'); };
  });
  await saveAtHome(page);
  const said = (await shownTexts(page)).join(' ');
  if (!said.includes('The game could not be saved: the disk is full. Your last save is kept.'))
    fail(`a refused copy said "${said}"`);
  await closeDialog(page);
  console.log('browser test: a refused copy says "The game could not be saved: the disk is full. Your last save is kept."');

  // Offline: with the server down the game starts from the service
  // worker's copy and plays.
  await server.stop();
  allowed = [/Failed to load resource|ERR_CONNECTION_REFUSED|service worker|ServiceWorker/i];
  await openWelcome(page, true);
  const offline = await waitText(page, /^Slot 1 - Load$/);
  await clickText(page, offline);
  await waitScene(page, 'Mine');
  await page.keyboard.down('ArrowLeft');
  await frames(page, 30);
  await page.keyboard.up('ArrowLeft');
  await shot(page, 'offline');
  await server.start();
  allowed = [];
  console.log('browser test: with the server down the game started from its offline copy and played');

  // A new build served: the page that finds it plays on; its next start
  // hands over to the new build whole.
  const variant = newBuild();
  try {
    await server.stop();
    server.dir = variant;
    await server.start();
    const isNew = () => page.evaluate(() => !!document.querySelector('meta[name="underdig-test-build"]'));
    await openWelcome(page, true);
    if (await isNew()) fail('a new build showed before its worker was installed');
    // The browser looks for a new worker on navigation, but not after every
    // one (it had just failed to reach the server): asked here at once.
    const updated = await page.evaluate(() => navigator.serviceWorker.getRegistration()
      .then((r) => r.update()).then(() => 'ok', (e) => String(e)));
    if (updated !== 'ok') fail('the new build\'s worker did not install: ' + updated);
    await page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting)),
      { timeout: 30000, polling: 100 }).catch(() => fail('the new build\'s worker was never installed'));
    await page.reload();
    await page.waitForFunction(() => !!document.querySelector('meta[name="underdig-test-build"]')
      && window.Module && Module.underdigScene === 'Welcome', { timeout: 60000, polling: 50 })
      .catch(() => fail('the next start did not run the new build'));
    await page.evaluate(() => { Module.underdigWatch = true; });
    if ((await waitText(page, /^Slot 1 - /)).text !== 'Slot 1 - Load') fail('the new build lost slot 1');
    console.log('browser test: a new build served: installed in the background, run from the next start');
  } finally {
    await server.stop();
    server.dir = buildDir;
    await server.start();
    fs.rmSync(variant, { recursive: true, force: true });
  }
  checkProblems('first visit');
  await context.close();
}

// Saved data that cannot be read at start (IndexedDB refuses to open once):
// the game plays, but no copy goes over the saves it could not read, and a
// save says so; the next start finds the old save as it was.
async function unreadable(browser) {
  const context = await newContext(browser);
  const page = await context.newPage();
  watch(page, 'unreadable');
  await page.evaluateOnNewDocument(() => {
    if (sessionStorage.getItem('underdig-test-unread') !== '1') return;
    const open = IDBFactory.prototype.open;
    let first = true;
    IDBFactory.prototype.open = function (...args) {
      if (!first) return open.apply(this, args);
      first = false;
      throw new DOMException('refused', 'UnknownError');
    };
  });
  await openWelcome(page, false);
  await clickText(page, await waitText(page, /^Slot 1 - Empty$/));
  await waitScene(page, 'Mine');
  await passTutorial(page);
  if ((await saveAtHome(page)).text !== 'Game Saved') fail('the first save failed');
  const saved = await saveHash(page);
  await closeDialog(page);

  await page.evaluate(() => sessionStorage.setItem('underdig-test-unread', '1'));
  await openWelcome(page, true);
  const slot = await waitText(page, /^Slot 1 - /);  // Empty: nothing was read
  await clickText(page, slot);
  await waitScene(page, 'Mine');
  if (slot.text === 'Slot 1 - Empty') await passTutorial(page);
  await saveAtHome(page);
  const said = (await shownTexts(page)).join(' ');
  if (!said.includes('The game could not be saved: the browser\'s storage did not keep it. Your last save is kept.'))
    fail(`a save over unreadable data said "${said}"`);
  const copy = await page.evaluate(() => ({ done: Module.underdigCopy.done, failures: Module.underdigCopy.failures }));
  if (copy.done || !copy.failures) fail('copies over unreadable data: ' + JSON.stringify(copy));

  await page.evaluate(() => sessionStorage.removeItem('underdig-test-unread'));
  await openWelcome(page, true);
  const again = await waitText(page, /^Slot 1 - /);
  if (again.text !== 'Slot 1 - Load') fail(`after a start that could not read, slot 1 shows "${again.text}"`);
  await clickText(page, again);
  await waitScene(page, 'Mine');
  await frames(page, 10);
  const read = await saveHash(page);
  if (read.save !== saved.save) fail(`the save under unreadable data changed: ${saved.parts} / ${read.parts}`);
  console.log('browser test: a start that could not read the saves wrote nothing over them, and its save said so');
  checkProblems('unreadable');
  await context.close();
}

// Two tabs of one browser: one plays, the other waits; taking over stops the first.
async function twoTabs(browser) {
  const context = await newContext(browser);
  const a = await context.newPage();
  watch(a, 'tab A');
  await openWelcome(a, false);
  await clickText(a, await waitText(a, /^Slot 1 - Empty$/));
  await waitScene(a, 'Mine');
  await passTutorial(a);
  const b = await context.newPage();
  watch(b, 'tab B');
  await b.goto(server.origin + '/underdig.html');
  await b.waitForFunction(() => window.Module && Module.underdigElsewhereShown === 'open', { timeout: 30000 })
    .catch(() => fail('a second tab did not say the game is open elsewhere'));
  await a.bringToFront();
  const saved = await saveAtHome(a);
  if (saved.text !== 'Game Saved') fail(`tab A's save said "${saved.text}"`);
  const hashA = await saveHash(a);
  await closeDialog(a);
  const idle = await b.evaluate(() => ({ scene: Module.underdigScene, copies: Module.underdigCopy.done + Module.underdigCopy.failures }));
  if (idle.scene || idle.copies) fail('the waiting tab ran or wrote: ' + JSON.stringify(idle));
  // B takes over: it reads A's save, A stops and writes nothing more.
  await b.bringToFront();
  await b.click('#elsewhere-play');
  await waitScene(b, 'Welcome');
  await b.evaluate(() => { Module.underdigWatch = true; });
  await a.waitForFunction(() => Module.underdigElsewhereShown === 'taken' && !Module.underdigCopy.owner, { timeout: 10000 })
    .catch(() => fail('the tab taken over did not stop'));
  const aFrames = await a.evaluate(() => Module.underdigFrames);
  const slot1 = await waitText(b, /^Slot 1 - /);
  if (slot1.text !== 'Slot 1 - Load') fail(`the tab that took over shows "${slot1.text}"`);
  await clickText(b, await waitText(b, /^Slot 2 - Empty$/));
  await waitScene(b, 'Mine');
  await passTutorial(b);
  const savedB = await saveAtHome(b);
  if (savedB.text !== 'Game Saved') fail(`tab B's save said "${savedB.text}"`);
  if (await a.evaluate(() => Module.underdigFrames) !== aFrames) fail('the tab taken over played on');
  await a.close();
  await b.close();
  // A third tab sees both saves, slot 1 as tab A saved it.
  const c = await context.newPage();
  watch(c, 'tab C');
  await openWelcome(c, false);
  const s1 = await waitText(c, /^Slot 1 - /);
  const s2 = await waitText(c, /^Slot 2 - /);
  if (s1.text !== 'Slot 1 - Load' || s2.text !== 'Slot 2 - Load') fail(`after two tabs: "${s1.text}", "${s2.text}"`);
  await clickText(c, s1);
  await waitScene(c, 'Mine');
  await frames(c, 10);
  // Slot 2's game changed the profile's slot list, so the whole hash moves
  // on; every game file of tab A's save must still be there as it was.
  const h = await saveHash(c);
  const files = (record) => record.split(' ').filter((w) => /parcel_game_.*=/.test(w));
  const now = new Set(files(h.record));
  const lost = files(hashA.record).filter((f) => !now.has(f));
  if (!files(hashA.record).length || lost.length) fail(`after two tabs tab A's save lost ${lost.length} files: ${lost.slice(0, 3)}`);
  console.log('browser test: two tabs: the second waited, took over, and neither erased the other\'s save');
  checkProblems('two tabs');
  await context.close();
}

// The browser killed while a save's copy is being written to IndexedDB: a
// restart finds the old save or the new one, compared by hash; killed once
// "Game Saved" shows, the new one.
async function killedDuringCopy() {
  const outcomes = [];
  for (let round = 0; round < 3; ++round) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'underdig-kill-'));
    try {
      let browser = await launch(profile);
      let page = await browser.newPage();
      watch(page, `kill ${round}`);
      await openWelcome(page, false);
      await clickText(page, await waitText(page, /^Slot 1 - Empty$/));
      await waitScene(page, 'Mine');
      await passTutorial(page);
      const old = await saveAtHome(page);
      if (old.text !== 'Game Saved') fail(`the first save said "${old.text}"`);
      const oldHash = (await saveHash(page)).save;
      await closeDialog(page);
      // Something to tell the saves apart: a cell dug below home.
      await holdUntil(page, 'ArrowDown', (n) => n.y <= 0);
      await holdUntil(page, 'ArrowUp', (n) => n.y >= 1);
      await copiesIdle(page);
      await shot(page, `kill-${round}-dug`);
      // The kill comes as soon as the copy of the new save has started.
      let newHash = null;
      let killed = false;
      const started = new Promise((resolve) => page.on('console', (m) => {
        const hit = /^storage: copy \d+ started, save (\w+)$/.exec(m.text());
        if (!hit || killed) return;
        newHash = hit[1];
        if (round === 2) return resolve();  // killed once the copy has landed
        killed = true;
        browser.process().kill('SIGKILL');
        resolve();
      }));
      const saving = saveAtHome(page, () => page.evaluate(() => {
        Module.underdigOnCopy = () => {
          Module._underdig_publish_save_hash();
          console.log(`storage: copy ${Module.underdigCopy.wanted} started, save ${Module.underdigSave.save}`);
        };
      })).catch((e) => { if (!killed) throw e; });  // the page dies under it
      await Promise.race([started, saving]);
      await Promise.race([started, sleep(10000).then(() => fail('the new save\'s copy never started'))]);
      if (round === 2) {
        const said = await saving;
        if (!said || said.text !== 'Game Saved') fail(`the second save said "${said && said.text}"`);
        killed = true;
        browser.process().kill('SIGKILL');
      }
      await new Promise((resolve) => (browser.process().exitCode !== null || browser.process().signalCode
        ? resolve() : browser.process().once('exit', resolve)));
      await browser.disconnect().catch(() => {});
      browser = await launch(profile);
      page = await browser.newPage();
      watch(page, `kill ${round}, restarted`);
      await openWelcome(page, false);
      const slot = await waitText(page, /^Slot 1 - /);
      if (slot.text !== 'Slot 1 - Load') fail(`after the kill slot 1 shows "${slot.text}"`);
      await clickText(page, slot);
      await waitScene(page, 'Mine');
      await frames(page, 10);
      const h = (await saveHash(page)).save;
      const which = h === newHash ? 'new' : h === oldHash ? 'old' : null;
      if (!which) fail(`after the kill the save is neither the old (${oldHash}) nor the new (${newHash}): ${h}`);
      if (oldHash === newHash) fail('the two saves did not differ');
      if (round === 2 && which !== 'new') fail('a save that said "Game Saved" was lost to a kill');
      outcomes.push(which);
      checkProblems(`kill ${round}`);
      await browser.close();
    } finally {
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
  console.log('browser test: killed during the IndexedDB write (twice) and after it (once), a restart read: '
    + outcomes.join(' '));
}

// A new game's first save, stopped at its n-th file operation with the data
// directory copied as it stood (PageKillFiles), then the page reloaded: the
// start finishes or drops what the journal holds and the slot plays, never
// broken, whatever n. n = 0 counts the operations.
async function killedSaves(browser) {
  const outcomes = [];
  let total = 0;
  const run = async (n) => {
    const context = await newContext(browser);
    const page = await context.newPage();
    const logs = watch(page, `stopped at ${n}`);
    await openWelcome(page, false);
    const slot = await waitText(page, /^Slot 1 - Empty$/);
    const before = await page.evaluate((k) => { Module.underdigKillAt = k; return Module.underdigFileOps || 0; }, n);
    await clickText(page, slot);
    if (n === 0) {
      await waitScene(page, 'Mine');
      await copiesIdle(page);
      await frames(page, 30);
      total = (await page.evaluate(() => Module.underdigFileOps)) - before;
    } else {
      await page.waitForFunction(() => Module.underdigKilled && !Module.underdigCopy.writing, { timeout: 30000 })
        .catch(() => fail(`the save was never stopped at operation ${n}`));
    }
    logs.length = 0;
    await openWelcome(page, true);
    const after = await waitText(page, /^Slot 1 - /);
    if (!/^Slot 1 - (Empty|Load)$/.test(after.text)) fail(`stopped at ${n}: slot 1 shows "${after.text}"`);
    const recovery = logs.some((l) => /finishing an interrupted save/.test(l)) ? 'finished'
      : logs.some((l) => /dropping an incomplete save/.test(l)) ? 'dropped' : 'clean';
    await clickText(page, after);
    await waitScene(page, 'Mine');
    await frames(page, 30);
    checkProblems(`stopped at ${n}`);
    outcomes.push({ n, recovery });
    await context.close();
  };
  await run(0);
  if (total < 8) fail(`a new game made only ${total} file operations`);
  // The save's own steps are the last ones: every one of those, and a few before.
  const points = [1, Math.round(total / 3), Math.round(total * 2 / 3)];
  for (let n = Math.max(1, total - 10); n <= total; ++n) points.push(n);
  for (const n of [...new Set(points)]) await run(n);
  const summary = outcomes.slice(1).map((o) => `${o.n}:${o.recovery}`).join(' ');
  if (!outcomes.slice(1).some((o) => o.recovery === 'finished')) fail('no stop fell inside the journal: ' + summary);
  console.log(`browser test: a new game's save stopped at file operation n of ${total}, reloaded, played: ${summary}`);
}

// UNDERDIG_WEB_STEPS=first,kill runs only those steps (while working on one).
const steps = process.env.UNDERDIG_WEB_STEPS ? process.env.UNDERDIG_WEB_STEPS.split(',') : null;
const step = (name) => !steps || steps.includes(name);

async function main() {
  await server.start();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'underdig-chromium-'));
  const browser = await launch(profile);
  try {
    if (step('float')) await floatText(browser);
    if (step('first')) await firstVisit(browser);
    if (step('unread')) await unreadable(browser);
    if (step('tabs')) await twoTabs(browser);
    if (step('stops')) await killedSaves(browser);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (step('kill')) await killedDuringCopy();
  checkProblems('the end');
}

main().then(async () => { await server.stop(); process.exit(0); }, async (e) => {
  console.error('browser test: ' + e.message);
  await server.stop().catch(() => {});
  process.exit(1);
});
