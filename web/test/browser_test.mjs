// Plays a whole game against Mavo in headless Chromium, by clicking on the page as a person
// would, with moves picked at random (seeded) from chess.js. Checks that every engine move
// shown is legal and that the board shows the game, that "Move now" (stop) and "isready"
// work during a long search, that take back restores the position, and that the game ends
// with the result chess.js finds; then a promotion by the dialog and the strength levels, on
// pages served from changed copies. Any console error of the page fails the test.
//
//   node web/test/browser_test.mjs [--chromium /usr/bin/chromium] [--out build-web/browser-test]
//                                  [--seed N] [--colour w|b] [--bench-nodes N]
// Needs the page built (bash web/build.sh). Prints the game and the load times, and after
// the game the engine's bench in the browser (its node count must be N when given).
import { spawn } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const dist = path.join(root, 'web', 'dist');
const options = { chromium: '/usr/bin/chromium', out: path.join(root, 'build-web', 'browser-test'), seed: '1', colour: 'w', 'bench-nodes': '' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];

const TEST_TIMEOUT_MS = 5 * 60 * 1000;
const MAX_PLIES = 400;  // a random mover loses long before; this only bounds a fault
const failures = [];
const fail = (text) => {
  failures.push(text);
  console.log('FAIL ' + text);
};

// A small seeded generator (mulberry32), so that a failing game can be replayed.
let seed = Number(options.seed) >>> 0;
function random() {
  seed = (seed + 0x6d2b79f5) >>> 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}

const servers = new Set();  // stopped at the end, also when a check throws
const tempDirs = new Set();

function startServer(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'web', 'serve.py'), '--port', '0', '--dir', dir], { stdio: ['ignore', 'pipe', 'inherit'] });
    servers.add(server);
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`serve.py ended (${code})`)));
    server.stdout.on('data', (data) => {
      const m = String(data).match(/http:\/\/[\d.]+:\d+\//);
      if (m) resolve({ server, url: m[0] });
    });
  });
}

function stopServer(server) {
  server.removeAllListeners('exit');
  server.kill();
  servers.delete(server);
}

// The pieces the page's board shows, as "e1:wk ..." sorted, and the same from chess.js.
const shownPieces = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('#board g[data-piece][data-square]')]
      .filter((g) => g.getAttribute('visibility') !== 'hidden')
      .map((g) => `${g.dataset.square}:${g.dataset.piece}`)
      .sort()
      .join(' '),
  );
const expectedPieces = (chess) =>
  chess
    .board()
    .flat()
    .filter(Boolean)
    .map((p) => `${p.square}:${p.color}${p.type}`)
    .sort()
    .join(' ');

async function boardMatches(page, chess, what) {
  const want = expectedPieces(chess);
  for (let i = 0; i < 40; i++) {
    if ((await shownPieces(page)) === want) return true;
    await new Promise((r) => setTimeout(r, 50));  // the board may still be animating
  }
  fail(`${what}: the board shows ${await shownPieces(page)}, the game is ${want}`);
  return false;
}

const shownMoves = (page) => page.$$eval('#moves .move', (spans) => spans.map((s) => s.textContent));
const state = (page) => page.evaluate(() => document.body.dataset.state);
async function waitState(page, states, timeout = 30000) {
  try {
    await page.waitForFunction((s) => s.includes(document.body.dataset.state), { timeout, polling: 20 }, states);
  } catch (error) {
    // What the page was doing: its state and the end of its engine log.
    const seen = await page.evaluate(() => [document.body.dataset.state, document.getElementById('log').textContent.slice(-600)]);
    throw new Error(`waiting for ${states.join(' or ')}: the page is "${seen[0]}", its log ends: ${seen[1]}`);
  }
}

async function clickSquare(page, square) {
  // The board redraws its squares when it turns (at a new game): find the square anew then.
  for (let i = 0; i < 40; i++) {
    const rect = await page.$(`#board rect[data-square="${square}"]`);
    const box = rect && (await rect.boundingBox());
    if (box) return page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`no square ${square} on the board`);
}

// Plays move on the page by two clicks (and the promotion dialog when it opens).
async function playMove(page, move) {
  await clickSquare(page, move.from);
  await clickSquare(page, move.to);
  if (move.promotion) {
    const button = await page.waitForSelector(`.promotion-dialog-button-group[data-piece="${move.color}${move.promotion}"]`, { timeout: 5000 });
    await button.click();
  }
}

// Brings the test's game up to the page's move list: every move the page shows must be
// legal in the game so far.
async function takeEngineMoves(page, chess) {
  const moves = await shownMoves(page);
  if (moves.length < chess.history().length) fail(`the move list lost moves: ${moves.join(' ')}`);
  for (const san of moves.slice(chess.history().length)) {
    let move = null;
    try {
      move = chess.move(san);
    } catch {
      fail(`illegal move shown: ${san} after ${chess.history().join(' ')}`);
      return false;
    }
  }
  return boardMatches(page, chess, `after ${chess.history().length} plies`);
}

const VALUE = { p: 1, n: 3, b: 3, r: 5, q: 9 };

// A random move, though the biggest capture first and no move allowing mate in one when
// another is there: the game then lasts long enough to show the engine at work.
function pickMove(chess) {
  const moves = chess.moves({ verbose: true });
  const mateAllowed = (move) => {
    chess.move(move);
    const mate = chess.moves({ verbose: true }).some((reply) => {
      chess.move(reply);
      const mated = chess.isCheckmate();
      chess.undo();
      return mated;
    });
    chess.undo();
    return mate;
  };
  const scored = moves.map((move) => ({ move, score: (move.captured ? VALUE[move.captured] : 0) + random() }));
  scored.sort((a, b) => b.score - a.score);
  const safe = scored.find((s) => !mateAllowed(s.move));
  return (safe || scored[0]).move;
}

const countReadyok = (page) => page.$eval('#log', (pre) => pre.textContent.split('\n').filter((l) => l === 'readyok').length);

// During a 30-second search: "isready" is answered, and "Move now" plays a move at once.
async function checkStopMidSearch(page, chess) {
  await page.select('#movetime', '30000');
  const move = chess.moves({ verbose: true })[0];
  const before = await countReadyok(page);
  await playMove(page, move);
  // At a set strength the engine shows its lines only with its move, so the test waits for
  // the search to be under way, not for a depth.
  await page.waitForFunction(() => document.body.dataset.state === 'engine', { timeout: 10000 });
  await new Promise((r) => setTimeout(r, 500));
  let start = Date.now();
  await page.evaluate(() => self.mavo.send('isready'));
  await page.waitForFunction((n) => document.getElementById('log').textContent.split('\n').filter((l) => l === 'readyok').length > n, { timeout: 5000, polling: 5 }, before);
  const readyMs = Date.now() - start;
  if ((await state(page)) !== 'engine') fail('isready ended the search');
  start = Date.now();
  await page.click('#move-now');
  await waitState(page, ['player', 'over'], 5000);
  const stopMs = Date.now() - start;
  console.log(`mid-search: readyok after ${readyMs} ms; Move now (stop) to the engine's move on the board: ${stopMs} ms`);
  if (stopMs > 1000) fail(`stop took ${stopMs} ms`);
  await page.select('#movetime', '100');
  return takeEngineMoves(page, chess);
}

async function checkTakeBack(page, chess) {
  const plies = chess.history().length;
  await page.click('#take-back');
  await page.waitForFunction((n) => document.querySelectorAll('#moves .move').length === n, { timeout: 5000 }, plies - 2);
  const copy = new Chess();
  for (const san of chess.history().slice(0, plies - 2)) copy.move(san);
  await boardMatches(page, copy, 'after take back');
  chess.undo();
  chess.undo();
}

// The bench in the page's engine, once the game is over and the engine idle.
async function benchInBrowser(page) {
  await page.evaluate(() => self.mavo.send('bench'));
  const line = await page.waitForFunction(() => document.getElementById('log').textContent.match(/^# bench:.*$/m)?.[0], { timeout: 120000, polling: 100 });
  const text = await line.jsonValue();
  console.log(`bench in Chromium: ${text}`);
  const nodes = text.match(/(\d+) nodes/)[1];
  if (options['bench-nodes'] && nodes !== options['bench-nodes']) fail(`bench: ${nodes} nodes in the browser, ${options['bench-nodes']} native`);
}

// The result chess.js finds for the final position, as the page writes it.
function expectedResult(chess) {
  if (chess.isCheckmate()) return chess.turn() === 'w' ? '0-1' : '1-0';
  if (chess.isDraw() || chess.isStalemate()) return '1/2-1/2';
  return null;
}

// Flip board turns the board over and back.
async function checkFlip(page) {
  const a1Above = () =>
    page.evaluate(() => {
      const y = (square) => document.querySelector(`#board rect[data-square="${square}"]`).getBoundingClientRect().y;
      return y('a1') < y('a8');
    });
  for (const want of [true, false]) {
    await page.click('#flip');
    await page.waitForFunction((w) => {
      const y = (square) => document.querySelector(`#board rect[data-square="${square}"]`)?.getBoundingClientRect().y;
      return (y('a1') < y('a8')) === w;
    }, { timeout: 5000 }, want).catch(() => {});
    if ((await a1Above()) !== want) fail(`flip board: a1 ${want ? 'not turned to the top' : 'not back at the bottom'}`);
    await new Promise((r) => setTimeout(r, 400));  // the board takes one turn at a time
  }
}

// A new game started during a search: that search's move must not land in the new one.
async function checkNewGameMidSearch(page) {
  await page.select('#colour', 'w');
  await page.click('#new-game');
  await waitState(page, ['player']);
  await page.select('#movetime', '30000');
  await playMove(page, { from: 'e2', to: 'e4' });
  // At a set strength the engine shows its lines only with its move, so the test waits for
  // the search to be under way, not for a depth.
  await page.waitForFunction(() => document.body.dataset.state === 'engine', { timeout: 10000 });
  await page.click('#new-game');
  await waitState(page, ['player'], 5000);
  await new Promise((r) => setTimeout(r, 500));
  const after = await shownMoves(page);
  if (after.length !== 0 || (await state(page)) !== 'player') fail(`new game during a search shows moves "${after.join(' ')}"`);
  await boardMatches(page, new Chess(), 'after new game');
  console.log('new game during a search: its move dropped, the board at the start');
}

// A page served from a changed copy of the built one: each patch replaces a line of a file.
async function patchedPage(browser, patches) {
  const dir = mkdtempSync(path.join(tmpdir(), 'mavo-page-'));
  tempDirs.add(dir);
  cpSync(dist, dir, { recursive: true });
  for (const { file, from, to } of patches) {
    const source = readFileSync(path.join(dir, file), 'utf8');
    if (!source.includes(from)) throw new Error(`${file} has changed: no "${from}" to patch`);
    writeFileSync(path.join(dir, file), source.replace(from, to));
  }
  const { server, url } = await startServer(dir);
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 700 });
  watchConsole(page);
  await page.goto(url, { waitUntil: 'load' });
  await waitState(page, ['player']);
  const close = async () => {
    await page.close();
    stopServer(server);
    rmSync(dir, { recursive: true });
    tempDirs.delete(dir);
  };
  return { page, close };
}

// Until the engine has strength levels of its own: a page whose engine is made to offer
// UCI_Elo shows the levels and sends the one chosen before its next search.
async function checkLevelsOffered(browser) {
  const { page, close } = await patchedPage(browser, [
    {
      file: 'worker.js',
      from: 'print: (line) => postMessage({ line }),',
      to: "print: (line) => { if (line === 'uciok') postMessage({ line: 'option name UCI_Elo type spin default 2800 min 1200 max 2800' }); postMessage({ line }); },",
    },
  ]);
  const levels = await page.$$eval('#strength option', (options) => options.map((o) => o.value));
  const shown = await page.$eval('#strength-label', (label) => label.checkVisibility());
  if (!shown || levels.length !== 9 || levels[0] !== 'full' || levels[1] !== '1200' || levels[8] !== '2800') fail(`levels offered: shown ${shown}, ${levels.join(' ')}`);
  await page.select('#strength', '1200');
  await playMove(page, { from: 'e2', to: 'e4' });
  await page.waitForFunction(() => document.getElementById('log').textContent.includes('> go'), { timeout: 10000 });
  const sent = await page.$eval('#log', (pre) => pre.textContent.split('\n').filter((l) => l.startsWith('> ')));
  const at = (text) => sent.findIndex((l) => l.startsWith(text));
  const elo = at('> setoption name UCI_Elo value 1200'), limit = at('> setoption name UCI_LimitStrength value true');
  if (elo < 0 || limit < 0 || elo > at('> position') || limit > at('> position')) fail(`the level was not sent before the search: ${sent.join(' | ')}`);
  console.log(`strength levels (engine made to offer UCI_Elo 1200..2800): ${levels.slice(1).join(' ')}; Elo 1200 sent before the search`);

  await close();
}

// A game started where White promotes at once: the legal moves are marked, the dialog offers
// the pieces, a knight leaves king and knight against king, and the page calls the draw.
async function checkPromotion(browser) {
  const fen = '8/P5k1/8/8/8/8/6K1/8 w - - 0 1';
  const { page, close } = await patchedPage(browser, [{ file: 'app.js', from: 'const START = DEFAULT_POSITION;', to: `const START = '${fen}';` }]);
  const chess = new Chess(fen);
  await clickSquare(page, 'a7');
  const marked = await page.$$eval('#board g[data-square] use.marker-dot', (uses) => uses.map((u) => u.parentNode.dataset.square));
  if (marked.join(' ') !== 'a8') fail(`legal moves of a7 marked: ${marked.join(' ')}`);
  await clickSquare(page, 'a8');
  const button = await page.waitForSelector('.promotion-dialog-button-group[data-piece="wn"]', { timeout: 5000 });
  await button.click();
  await waitState(page, ['over'], 5000);
  chess.move('a8=N');
  await boardMatches(page, chess, 'after a8=N');
  const moves = await shownMoves(page);
  const result = await page.$eval('#result', (p) => [p.dataset.result, p.textContent]);
  if (moves.join(' ') !== 'a8=N' || result[0] !== '1/2-1/2' || !/insufficient material/i.test(result[1])) fail(`after a8=N the page shows moves "${moves.join(' ')}", result "${result[1]}"`);
  console.log(`promotion: a7 marks ${marked.join(' ')}; the dialog's knight gives ${moves.join(' ')}, result "${result[1]}"`);
  await close();
}

function watchConsole(page) {
  page.on('console', (message) => {
    if (message.type() === 'error') fail(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => fail(`page error: ${error.message}`));
  page.on('requestfailed', (request) => fail(`request failed: ${request.url()}`));
}

async function main() {
  const { url } = await startServer(dist);
  const browser = await puppeteer.launch({
    executablePath: options.chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
  const watchdog = setTimeout(() => {
    console.log('FAIL the test ran out of time');
    for (const running of servers) running.kill();
    process.exit(1);
  }, TEST_TIMEOUT_MS);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1100, height: 700 });
    watchConsole(page);

    const start = Date.now();
    await page.goto(url, { waitUntil: 'load' });
    const loaded = Date.now() - start;
    await waitState(page, ['player', 'engine']);
    const ready = Date.now() - start;
    const isolated = await page.evaluate(() => self.crossOriginIsolated);
    const levels = await page.$eval('#strength-label', (label) => !label.hidden);
    const eloOffered = await page.$eval('#log', (pre) => /option name UCI_Elo type spin/.test(pre.textContent));
    console.log(`page: load event ${loaded} ms, engine ready (uciok, readyok) ${ready} ms; cross-origin isolated: ${isolated}; strength levels shown: ${levels}`);
    if (levels !== eloOffered) fail(`strength levels shown ${levels}, engine offers UCI_Elo ${eloOffered}`);

    await checkFlip(page);
    await page.select('#movetime', '100');
    if (levels) {
      // The weakest level: its options go out before the next search.
      const weakest = await page.$eval('#strength', (select) => select.options[1].value);
      await page.select('#strength', weakest);
    }
    if (options.colour === 'b') {
      await page.select('#colour', 'b');
      await waitState(page, ['player']);
    }

    const chess = new Chess();
    mkdirSync(options.out, { recursive: true });
    let stopChecked = false, takeBackChecked = false;
    while (chess.history().length < MAX_PLIES) {
      await waitState(page, ['player', 'over']);
      if (!(await takeEngineMoves(page, chess))) break;
      if ((await state(page)) === 'over' || chess.isGameOver()) break;
      const plies = chess.history().length;
      if (!takeBackChecked && plies >= 6) {
        takeBackChecked = true;
        await checkTakeBack(page, chess);
        continue;
      }
      if (!stopChecked && plies >= 2) {
        stopChecked = true;
        if (!(await checkStopMidSearch(page, chess))) break;
        continue;
      }
      if (plies >= 10 && plies <= 21) await page.screenshot({ path: path.join(options.out, 'mid-game.png') });
      await playMove(page, pickMove(chess));
      await page.waitForFunction((n) => document.querySelectorAll('#moves .move').length > n, { timeout: 10000 }, plies);
    }
    await page.screenshot({ path: path.join(options.out, 'game-end.png') });

    const shown = await page.$eval('#result', (p) => ({ hidden: p.hidden, result: p.dataset.result, text: p.textContent }));
    const want = expectedResult(chess);
    const pgn = chess.history().reduce((text, san, i) => text + (i % 2 === 0 ? `${i / 2 + 1}. ` : '') + san + ' ', '');
    console.log(`game (test plays ${options.colour === 'w' ? 'White' : 'Black'}, seed ${options.seed}): ${pgn}`);
    console.log(`result shown: ${shown.hidden ? '(none)' : shown.text}`);
    if (!want) fail(`the game did not end within ${MAX_PLIES} plies`);
    else if (shown.hidden || shown.result !== want) fail(`the page shows result "${shown.result}", the game's is ${want}`);
    if (!stopChecked || !takeBackChecked) fail('the game ended before the stop and take back checks');
    if (levels && !(await page.$eval('#log', (pre) => /> setoption name UCI_Elo value/.test(pre.textContent)))) fail('the level chosen was not sent');
    await benchInBrowser(page);
    await checkNewGameMidSearch(page);
    if (!eloOffered) await checkLevelsOffered(browser);
    await checkPromotion(browser);
    console.log(`screenshots: ${path.join(options.out, 'mid-game.png')}, ${path.join(options.out, 'game-end.png')}`);
  } catch (error) {
    fail(String(error && error.stack ? error.stack : error));
  } finally {
    clearTimeout(watchdog);
    await browser.close();
    for (const running of servers) stopServer(running);
    for (const dir of tempDirs) rmSync(dir, { recursive: true, force: true });
  }
  console.log(failures.length === 0 ? 'browser test: 1 passed, 0 failed' : `browser test: 0 passed, 1 failed (${failures.length} faults)`);
  process.exit(failures.length === 0 ? 0 : 1);
}

main();
