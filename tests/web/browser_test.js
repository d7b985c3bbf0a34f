// Drives the browser build in headless Chromium: the float text equals the
// desktop build's, the Welcome scene shows and fills the page, a slot starts
// the game, its save survives a reload, and a reload while that save is
// still being copied leaves a slot that is empty or loads whole.
// node browser_test.js <base address> <desktop float_text_check line>
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [base, nativeLine] = process.argv.slice(2);
const shots = process.env.UNDERDIG_SHOT_DIR;

function fail(message) {
  throw new Error(message);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitScene(page, name, timeout = 60000) {
  await page.waitForFunction((n) => window.Module && Module.underdigScene === n, { timeout, polling: 50 }, name)
    .catch(async () => fail(`scene ${name} never showed (now ${await page.evaluate(() => window.Module && Module.underdigScene)})`));
}

// The first drawn text that matches, with its rectangle in CSS pixels.
async function waitText(page, pattern, timeout = 20000) {
  const handle = await page.waitForFunction(
    (source) => {
      const re = new RegExp(source);
      const texts = (window.Module && Module.underdigTexts) || [];
      return texts.find((t) => re.test(t.text)) || false;
    }, { timeout, polling: 50 }, pattern.source)
    .catch(async () => fail(`no text ${pattern} (shown: ${JSON.stringify(await page.evaluate(
      () => ((window.Module && Module.underdigTexts) || []).map((t) => t.text)))})`));
  let t = await handle.jsonValue();
  // Menus slide in: wait until the text stands still before clicking it.
  for (;;) {
    await sleep(250);
    const now = await page.evaluate((text) => (Module.underdigTexts || []).find((u) => u.text === text) || null, t.text);
    if (!now) fail(`text "${t.text}" went away`);
    if (now.x === t.x && now.y === t.y) return now;
    t = now;
  }
}

async function openWelcome(page, reload) {
  if (reload) await page.reload(); else await page.goto(base + '/underdig.html');
  await waitScene(page, 'Welcome');
  await page.evaluate(() => { Module.underdigWatch = true; });
}

async function clickText(page, t) {
  await page.mouse.click(t.x + t.w / 2, t.y + t.h / 2);
}

async function shot(page, name) {
  if (shots) await page.screenshot({ path: path.join(shots, name + '.png') });
}

// A new game's first save, stopped at its n-th file operation with the data
// directory copied as it stood (PageKillFiles), then the page reloaded: the
// start finishes or drops what the journal holds and the slot plays, never
// broken, whatever n. n = 0 counts the operations.
async function killedSaves(browser) {
  const outcomes = [];
  let total = 0;
  const run = async (n) => {
    const context = await (browser.createBrowserContext ? browser.createBrowserContext()
      : browser.createIncognitoBrowserContext());
    const page = await context.newPage();
    let logs = [];
    page.on('console', (m) => logs.push(m.text()));
    page.on('pageerror', (e) => logs.push('page error: ' + e.message));
    await openWelcome(page, false);
    const slot = await waitText(page, /^Slot 1 - Empty$/);
    const before = await page.evaluate((k) => { Module.underdigKillAt = k; return Module.underdigFileOps || 0; }, n);
    await clickText(page, slot);
    if (n === 0) {
      await waitScene(page, 'Mine');
      await page.waitForFunction(() => Module.underdigCopy.done > 0 && !Module.underdigCopy.writing, { timeout: 30000 });
      await sleep(500);
      total = (await page.evaluate(() => Module.underdigFileOps)) - before;
    } else {
      await page.waitForFunction(() => Module.underdigKilled && !Module.underdigCopy.writing, { timeout: 30000 })
        .catch(() => fail(`the save was never stopped at operation ${n}`));
    }
    logs = [];
    await openWelcome(page, true);
    const after = await waitText(page, /^Slot 1 - /);
    if (!/^Slot 1 - (Empty|Load)$/.test(after.text)) fail(`stopped at ${n}: slot 1 shows "${after.text}"`);
    const recovery = logs.some((l) => /finishing an interrupted save/.test(l)) ? 'finished'
      : logs.some((l) => /dropping an incomplete save/.test(l)) ? 'dropped' : 'clean';
    await clickText(page, after);
    await waitScene(page, 'Mine');
    await sleep(800);
    const bad = logs.filter((l) => /page error|damaged|kept aside|Aborted|exception/i.test(l));
    if (bad.length) fail(`stopped at ${n}, then: ` + bad.join(' | '));
    outcomes.push({ n, recovery });
    await context.close();
  };
  await run(0);
  if (total < 8) fail(`a new game made only ${total} file operations`);
  // The save's own steps are the last ones: every one of those, and a few before.
  const points = [1, Math.round(total / 3), Math.round(total * 2 / 3)];
  for (let n = Math.max(1, total - 10); n <= total; ++n) points.push(n);
  for (const n of [...new Set(points)]) await run(n);
  const killed = outcomes.slice(1);
  const summary = killed.map((o) => `${o.n}:${o.recovery}`).join(' ');
  if (!killed.some((o) => o.recovery === 'finished')) fail('no stop fell inside the journal: ' + summary);
  console.log(`browser test: a new game's save stopped at file operation n of ${total}, reloaded, played: ${summary}`);
}

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'underdig-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    // Sound as a player's browser allows it: only after a click, tap or key.
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--window-size=1280,720',
      '--autoplay-policy=user-gesture-required'],
    defaultViewport: { width: 1280, height: 720 },
  });
  try {
    // The parcel format's float text, written and read back by the wasm build.
    const check = await browser.newPage();
    const line = new Promise((resolve) => check.on('console', (m) => {
      if (m.text().startsWith('float-text ')) resolve(m.text().trim());
    }));
    await check.goto(base + '/float_text_check.html');
    const webLine = await Promise.race([line, sleep(180000).then(() => fail('no float text line'))]);
    if (webLine !== nativeLine.trim()) fail(`float text differs: web "${webLine}", desktop "${nativeLine}"`);
    console.log('browser test: float text as on the desktop: ' + webLine);
    await check.close();

    const page = await browser.newPage();
    const logs = [];
    page.on('console', (m) => logs.push(m.text()));
    page.on('pageerror', (e) => logs.push('page error: ' + e.message));

    await openWelcome(page, false);
    const firstFrame = await page.evaluate(() => Module.underdigFirstFrame);
    const size = await page.evaluate(() => [Module.canvas.clientWidth, Module.canvas.clientHeight, innerWidth, innerHeight]);
    if (size[0] !== size[2] || size[1] !== size[3]) fail(`the game does not fill the page: ${size}`);
    const empty = await waitText(page, /^Slot 1 - /);
    if (empty.text !== 'Slot 1 - Empty') fail(`a new browser shows "${empty.text}"`);
    await shot(page, 'welcome');
    const audioState = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext
      ? Module.SDL2.audioContext.state : 'none'));
    // Headless Chromium may let sound start at once; a player's browser waits for input.
    const audioBefore = await audioState();

    // The game follows the page's size.
    await page.setViewport({ width: 960, height: 600 });
    await page.waitForFunction(() => Module.canvas.width === 960 && Module.canvas.height === 600, { timeout: 10000 })
      .catch(async () => fail(`the canvas did not follow the page: ${await page.evaluate(
        () => [Module.canvas.width, Module.canvas.height])}`));
    await page.setViewport({ width: 1280, height: 720 });
    await page.waitForFunction(() => Module.canvas.width === 1280, { timeout: 10000 });
    console.log(`browser test: Welcome shown, first frame at ${Math.round(firstFrame)} ms after navigation`);

    await clickText(page, await waitText(page, /^Slot 1 - Empty$/));
    await waitScene(page, 'Mine');
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', { timeout: 10000 })
      .catch(async () => fail(`no sound after the first click: ${await audioState()}`));
    console.log(`browser test: sound ${audioBefore} before the first click, running after it`);
    await page.keyboard.down('ArrowRight');
    await sleep(600);
    await page.keyboard.up('ArrowRight');
    await shot(page, 'mine');
    // The new game's save, copied to IndexedDB.
    await page.waitForFunction(() => Module.underdigCopy.done > 0 && !Module.underdigCopy.writing, { timeout: 30000 })
      .catch(() => fail('the data directory was never copied to IndexedDB'));
    console.log('browser test: slot 1 started the game; copies written: ' + await page.evaluate(() => Module.underdigCopy.done));

    await openWelcome(page, true);
    const loaded = await waitText(page, /^Slot 1 - /);
    if (loaded.text !== 'Slot 1 - Load') fail(`after a reload slot 1 shows "${loaded.text}"`);
    await clickText(page, loaded);
    await waitScene(page, 'Mine');
    console.log('browser test: the save survived a reload and loads');

    // Slot 2, reloaded as soon as its game shows: its save is being copied.
    await openWelcome(page, true);
    await clickText(page, await waitText(page, /^Slot 2 - Empty$/));
    await waitScene(page, 'Mine');
    const inFlight = await page.evaluate(() => Module.underdigCopy.writing);
    await openWelcome(page, true);
    const second = await waitText(page, /^Slot 2 - /);
    if (!/^Slot 2 - (Empty|Load)$/.test(second.text)) fail(`slot 2 shows "${second.text}"`);
    if ((await waitText(page, /^Slot 1 - /)).text !== 'Slot 1 - Load') fail('slot 1 was lost');
    await clickText(page, second);
    await waitScene(page, 'Mine');
    await sleep(500);
    console.log(`browser test: reload during a copy (${inFlight ? 'in flight' : 'already done'}): slot 2 "${second.text}" plays`);

    const bad = logs.filter((l) => /page error|damaged|kept aside|Aborted|exception/i.test(l));
    if (bad.length) fail('the page reported: ' + bad.join(' | '));

    await killedSaves(browser);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().then(() => process.exit(0), (e) => {
  console.error('browser test: ' + e.message);
  process.exit(1);
});
