// Plays games against Mavo in headless Chromium, by clicking on the page as a person would.
// A whole game with moves picked at random (seeded) from chess.js: every engine move shown
// must be legal, the board must show the game, "Move now" (stop) and "isready" work during
// a long search, take back restores the position, the "Line" never starts with the move just
// played, and the game ends with the result chess.js finds. Then its review (a score beside
// every move, a blunder of the random mover marked); analysis of it (three lines, the bar,
// the arrow, a click in the move list); its PGN, copied and downloaded, parsed back to the
// same moves, loaded again to play on and to analyse; a game on a short clock played to a flag,
// and a flag that is a draw; a reload that resumes a game with its clocks; a FEN set up and
// played on (a promotion by the dialog); a position set up in the board editor and played
// on; a Chess960 game with both castlings; three PGNs of the kinds players paste analysed,
// shown and exported with every comment, NAG, variation, clock and tag (chessops referees);
// a variation made, promoted and deleted, the keys, Copy FEN, the opening's name (its list
// loaded once a move is shown), the review in the PGN; the
// PGN/FEN box and its reasons; premoves, moves right after the engine's, sounds, the thinking
// hidden; the layout kept still while analysis runs; the phone layout; the page reloaded
// offline. Any console error of the page fails the test.
//
//   node web/test/browser_test.mjs [--chromium /usr/bin/chromium] [--out build-web/browser-test]
//                                  [--seed N] [--colour w|b] [--bench-nodes N]
// Needs the page built (bash web/build.sh). Prints what each check saw and the load times,
// and after the first game the engine's bench in the browser (its node count must be N when
// given); saves screenshots in the --out folder.
import { spawn } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';
import { Chess as Chess960 } from 'chessops/chess';
import { parseFen } from 'chessops/fen';
import { parseComment, parsePgn } from 'chessops/pgn';
import { makeSanAndPlay, parseSan } from 'chessops/san';
import { makeSquare, parseUci } from 'chessops/util';
import puppeteer from 'puppeteer-core';
import LADDER from '../src/levels.js';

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

const dialogs = [];  // the questions the pages asked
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

// The same for a chessops position (Chess960).
const positionPieces = (pos) => [...pos.board].map(([sq, p]) => `${makeSquare(sq)}:${p.color[0]}${p.role === 'knight' ? 'n' : p.role[0]}`).sort().join(' ');
async function boardMatchesPosition(page, pos, what) {
  return boardMatches(page, { board: () => null, pieces: positionPieces(pos) }, what);
}

async function boardMatches(page, chess, what) {
  const want = chess.pieces || expectedPieces(chess);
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
    // As a person would, back to the board when the page was scrolled down to its boxes.
    if (rect) await rect.evaluate((r) => r.scrollIntoView({ block: 'nearest' }));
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

// Whether the moves in SAN are a legal line from chess's position.
function legalLine(chess, sans) {
  const copy = new Chess(chess.fen());
  try {
    for (const san of sans) copy.move(san);
    return true;
  } catch {
    return false;
  }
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
  await page.select('#time-control', 'move:30000');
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
  await page.select('#time-control', 'move:100');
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
  await page.select('#time-control', 'move:30000');
  await page.click('#new-game');
  await waitState(page, ['player']);
  await playMove(page, { from: 'e2', to: 'e4' });
  // At a set strength the engine shows its lines only with its move, so the test waits for
  // the search to be under way, not for a depth.
  await page.waitForFunction(() => document.body.dataset.state === 'engine', { timeout: 10000 });
  await page.click('#new-game');  // the page asks first: the test's dialog handler agrees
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
  const page = await newPage(browser);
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

// The levels offered are the measured ones the engine can be set to, each with its measured
// rating, and "Full strength" once; the one chosen goes out before the engine's next search.
async function checkLevels(page, min, max) {
  const levels = await page.$$eval('#strength option', (options) => options.map((o) => [o.value, o.textContent]));
  const measured = Object.fromEntries(LADDER.levels.map((l) => [l.elo, l.measured]));
  const want = Object.keys(measured).filter((elo) => elo >= min && elo <= max).concat('full');
  const values = levels.map(([value]) => value);
  if (values.join(' ') !== want.join(' ')) fail(`levels offered for UCI_Elo ${min}..${max}: ${values.join(' ')}, not ${want.join(' ')}`);
  for (const [value, text] of levels) if (measured[value] && !text.includes(String(measured[value]))) fail(`level ${value} labelled "${text}", without its measured ${measured[value]}`);
  if (levels.filter(([, text]) => /full strength/i.test(text)).length !== 1) fail(`"Full strength" not offered once: ${levels.map(([, t]) => t).join(' | ')}`);
  console.log(`strength levels (UCI_Elo ${min}..${max}): ${levels.map(([, text]) => text).join(' | ')}`);
  return values;
}

// An engine made to offer UCI_Elo 1200..2800: the page offers only the measured levels in it.
async function checkLevelsOffered(browser) {
  const { page, close } = await patchedPage(browser, [
    {
      file: 'worker.js',
      from: 'print: (line) => postMessage({ line }),',
      to: "print: (line) => { if (line === 'uciok') postMessage({ line: 'option name UCI_Elo type spin default 2800 min 1200 max 2800' }); postMessage({ line }); },",
    },
  ]);
  await checkLevels(page, 1200, 2800);
  await close();
}

// Sets up fen by pasting it into the page, with the page's clock and variant settings.
async function setUpFen(page, fen) {
  await page.evaluate(() => (document.getElementById('game-box').open = true));
  await page.$eval('#import-text', (area, text) => (area.value = text), fen);
  await page.click('#set-up-fen');
}

const pageFen = (page) => page.evaluate(() => self.mavo.state().game.start);

// A FEN set up where White promotes at once, played on: the legal moves are marked, the
// dialog offers the pieces, a knight leaves king and knight against king, a draw.
async function checkPromotion(page) {
  const fen = '8/P5k1/8/8/8/8/6K1/8 w - - 0 1';
  await page.select('#colour', 'w');
  await page.select('#time-control', 'move:100');
  await page.select('#variant', 'standard');
  await setUpFen(page, fen);
  await waitState(page, ['player']);
  const chess = new Chess(fen);
  await boardMatches(page, chess, 'the FEN set up');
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
  const pgn = await exportedPgn(page);
  if (!pgn.includes('[SetUp "1"]') || !pgn.includes(`[FEN "${fen}"]`)) fail(`the PGN of a game from a FEN has no FEN tag:\n${pgn}`);
  console.log(`FEN set up (${fen}) and played on: a7 marks ${marked.join(' ')}; the dialog's knight gives ${moves.join(' ')}, result "${result[1]}"; its PGN has SetUp and FEN`);
}

// The board editor: pieces put on an emptied board by clicks (and one taken off again), the
// reason shown while it is no position yet, then a game from it, where White castles.
async function checkEditor(page) {
  await page.select('#colour', 'w');
  await page.select('#time-control', 'move:100');
  await page.select('#variant', 'standard');
  await page.evaluate(() => (document.getElementById('game-box').open = true));
  await page.click('#edit-board');
  await waitState(page, ['edit'], 5000);
  await page.click('#editor-empty');
  await page.select('#editor-turn', 'w');  // it starts with the side to move of the position shown
  const said = [];
  const put = async (piece, squares) => {
    await page.click(`#palette button[data-piece="${piece}"]`);
    for (const square of squares) await clickSquare(page, square);
    said.push(await page.$eval('#editor-fen', (p) => p.textContent));
  };
  await put('wk', ['e1']);
  await put('wr', ['a1', 'h1']);
  await put('wp', ['d2', 'd2']);  // on and off again
  const blocked = await page.$eval('#editor-play', (b) => b.disabled);
  await put('bk', ['e8']);
  const fen = '4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1';
  if (!/one king/.test(said[0]) || !blocked || said[said.length - 1] !== fen) fail(`board editor: said ${JSON.stringify(said)}, Play from here disabled without a black king: ${blocked}`);
  await screenshot(page, 'editor.png');
  await page.click('#editor-play');
  await waitState(page, ['player']);
  const start = await pageFen(page);
  const chess = new Chess(fen);
  await boardMatches(page, chess, 'the position from the editor');
  await playMove(page, { from: 'e1', to: 'g1' });
  await waitState(page, ['player', 'over']);
  await takeEngineMoves(page, chess);
  const moves = await shownMoves(page);
  if (start !== fen || moves[0] !== 'O-O' || moves.length !== 2) fail(`game from the editor: start ${start}, moves ${moves.join(' ')}`);
  console.log(`board editor: "${said[0]}" with a king alone; set up ${start}; played on: ${moves.join(' ')}`);
}

// The PGN the page copies to the clipboard (or, without one, writes into its text box).
async function exportedPgn(page) {
  await page.evaluate(() => (document.getElementById('game-box').open = true));
  await page.$eval('#import-text', (area) => (area.value = ''));
  await page.$eval('#notice', (p) => (p.textContent = ''));
  await page.click('#copy-pgn');
  await page.waitForFunction(() => document.getElementById('notice').textContent !== '', { timeout: 5000 });
  const copied = await page.evaluate(async () => {
    try {
      return await navigator.clipboard.readText();
    } catch {
      return '';
    }
  });
  return copied || page.$eval('#import-text', (area) => area.value);
}

// The PGN of the game just played: copied and downloaded alike, the seven tags first and
// the engine named with its level and rating, parsed back to the moves shown, and loaded
// into the page again to the same moves and result.
async function checkPgn(page, browser, chess, colour, level) {
  const pgn = await exportedPgn(page);
  const downloads = mkdtempSync(path.join(tmpdir(), 'mavo-pgn-'));
  tempDirs.add(downloads);
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#download-pgn');
  let downloaded = '';
  for (let i = 0; i < 100 && !downloaded; i++) {
    await new Promise((r) => setTimeout(r, 50));
    const file = readdirSync(downloads).find((f) => f.endsWith('.pgn'));
    if (file) downloaded = readFileSync(path.join(downloads, file), 'utf8');
  }
  if (downloaded !== pgn) fail(`the downloaded PGN differs from the copied one:\n${downloaded}\n---\n${pgn}`);

  const [game] = parsePgn(pgn);
  const tags = [...game.headers.keys()];
  const seven = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'];
  if (tags.slice(0, 7).join(' ') !== seven.join(' ')) fail(`PGN tags ${tags.join(' ')}`);
  const engineSide = colour === 'w' ? 'Black' : 'White';
  const name = game.headers.get(engineSide), elo = game.headers.get(`${engineSide}Elo`);
  const measured = LADDER.levels.find((l) => String(l.elo) === String(level))?.measured?.toString();
  if (!name.includes('Mavo') || (measured && (!name.includes(level) || elo !== measured))) fail(`the engine in the PGN: ${engineSide} "${name}", Elo ${elo}, at level ${level}`);
  const sans = [...game.moves.mainline()].map((node) => node.san);
  if (sans.join(' ') !== chess.history().join(' ')) fail(`PGN moves ${sans.join(' ')}, the game ${chess.history().join(' ')}`);
  if (game.headers.get('Result') !== expectedResult(chess)) fail(`PGN result ${game.headers.get('Result')}, the game's ${expectedResult(chess)}`);

  await page.$eval('#import-text', (area, text) => (area.value = text), pgn);
  await page.click('#new-game');  // a finished game goes without asking
  await waitState(page, ['player', 'engine']);
  await page.click('#load-pgn');
  await page.waitForFunction((n) => document.querySelectorAll('#moves .move').length === n, { timeout: 5000 }, sans.length);
  const loaded = await shownMoves(page);
  const result = await page.$eval('#result', (p) => p.dataset.result);
  if (loaded.join(' ') !== sans.join(' ') || result !== game.headers.get('Result')) fail(`PGN loaded as "${loaded.join(' ')}", result ${result}`);
  await boardMatches(page, chess, 'the PGN loaded');

  // Loaded to analyse: from the first position, the moves in the list, the engine's lines.
  await page.click('#analyse-pgn');
  await waitState(page, ['analysis']);
  await boardMatches(page, new Chess(), 'the PGN analysed, at its start');
  const analysed = await shownMoves(page);
  const first = new Chess();
  const lines = await waitAnalysis(page, first, Number(await page.$eval('#multipv', (s) => s.value)), 'of the PGN loaded, at its start');
  await page.click('#nav-forward');
  first.move(sans[0]);
  await boardMatches(page, first, 'the PGN analysed, one move on');
  if (analysed.join(' ') !== sans.join(' ')) fail(`PGN analysed as "${analysed.join(' ')}"`);
  await page.click('#analyse');
  await waitState(page, ['over', 'player']);
  console.log(`PGN: copied = downloaded, ${pgn.split('\n').length} lines, tags ${tags.join(' ')}; ${engineSide} "${name}" Elo ${elo}; parsed back to the ${sans.length} plies shown; loaded again: the same moves, result ${result}; loaded to analyse: at the start, ${lines.lines.length} lines, first ${lines.lines[0]}`);
  console.log(pgn.split('\n\n')[0].split('\n').map((l) => '  ' + l).join('\n'));
}

const analysisShown = (page) =>
  page.evaluate(() => ({
    lines: [...document.querySelectorAll('#lines li')].map((li) => li.textContent),
    arrows: [...document.querySelectorAll('#board [data-arrow]')].map((g) => g.dataset.arrow),
    bar: document.getElementById('evalbar').checkVisibility() ? document.getElementById('evalbar').dataset.score : null,
    stats: document.getElementById('analysis-stats').textContent,
  }));

// Waits for n lines of analysis whose first moves are legal in chess, with the best one as
// the arrow; returns what the page shows.
async function waitAnalysis(page, chess, n, what) {
  let shown = null;
  for (let i = 0; i < 200; i++) {
    shown = await analysisShown(page);
    if (shown.lines.length === n && shown.arrows.length === 1 && /depth ([5-9]|\d\d)/.test(shown.stats)) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  const firsts = shown.lines.map((l) => l.split(/\s+/).find((w) => /^[a-hKQRBNO]/.test(w)));
  const legal = firsts.every((san) => {
    try {
      const copy = new Chess(chess.fen());
      copy.move(san);
      return true;
    } catch {
      return false;
    }
  });
  const best = legal && firsts[0] ? new Chess(chess.fen()).move(firsts[0]) : null;
  const arrowOk = best && shown.arrows[0] === best.from + best.to;
  if (shown.lines.length !== n || !legal || !arrowOk || !shown.bar) fail(`analysis ${what}: lines ${JSON.stringify(shown.lines)}, arrows ${shown.arrows}, bar "${shown.bar}", stats ${shown.stats}`);
  return shown;
}

// Analysis of the game just played: three lines, the bar and the arrow; a click on a move
// of the list shows that position and the analysis follows it.
async function checkAnalysis(page, chess) {
  await page.click('#analyse');
  await waitState(page, ['analysis']);
  await page.select('#multipv', '3');
  let shown;
  if (chess.isGameOver()) {
    // Nothing to search in a mate or a draw: the page says so.
    await page.waitForFunction(() => /over/.test(document.getElementById('analysis-stats').textContent), { timeout: 5000 }).catch(() => {});
    shown = await analysisShown(page);
    if (shown.lines.length || shown.arrows.length || !/over/.test(shown.stats)) fail(`analysis of the final position: ${JSON.stringify(shown)}`);
    console.log(`analysis of the final position: "${shown.stats}"`);
  } else {
    shown = await waitAnalysis(page, chess, 3, 'of the final position');
    console.log(`analysis of the final position: bar "${shown.bar}", arrow ${shown.arrows[0]}, ${shown.stats}`);
    for (const line of shown.lines) console.log(`  ${line}`);
  }
  await checkReview(page, chess);
  const ply = Math.min(8, chess.history().length - 1);
  await page.click(`#moves .move[data-ply="${ply}"]`);
  const earlier = new Chess();
  for (const san of chess.history().slice(0, ply)) earlier.move(san);
  await boardMatches(page, earlier, `analysis at ply ${ply}`);
  shown = await waitAnalysis(page, earlier, 3, `at ply ${ply}`);
  await screenshot(page, 'analysis.png');
  console.log(`analysis after a click on ply ${ply} (${chess.history()[ply - 1]}): bar "${shown.bar}", arrow ${shown.arrows[0]}, first line ${shown.lines[0]}`);
  await page.click('#nav-back');
  earlier.undo();
  await boardMatches(page, earlier, `analysis one move back, at ply ${ply - 1}`);
  await page.click('#analyse');
  await waitState(page, ['over', 'player', 'engine']);
}

// The review of the game: a score beside every move, the final one the result when the game
// ended on the board, and the test's random mover caught in a mistake or a blunder at least.
async function checkReview(page, chess) {
  const started = Date.now();
  await page.click('#review');
  await page.waitForFunction(() => /^Reviewed/.test(document.getElementById('review-summary').textContent), { timeout: 90000, polling: 100 });
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  await screenshot(page, 'review.png');
  const reviewed = await page.$$eval('#moves .move', (spans) => spans.map((s) => [s.textContent, s.dataset.review || '', s.dataset.mark || '']));
  const summary = await page.$eval('#review-summary', (p) => p.textContent);
  const score = /(^|\s)([+-]\d+\.\d\d|#-?\d+|1-0|0-1|½-½)$/;
  const unscored = reviewed.filter(([, text]) => !score.test(text));
  const want = expectedResult(chess)?.replace('1/2-1/2', '½-½');
  const last = reviewed[reviewed.length - 1][1].split(' ').pop();
  const testSide = options.colour === 'w' ? 0 : 1;
  const caught = reviewed.filter(([, , mark], i) => i % 2 === testSide && (mark === 'blunder' || mark === 'mistake'));
  if (reviewed.length !== chess.history().length || unscored.length || (chess.isGameOver() && last !== want) || caught.length === 0) {
    fail(`review: ${reviewed.length} moves, unscored ${JSON.stringify(unscored)}, last "${last}", mistakes and blunders of the test ${caught.length}; ${summary}`);
  }
  console.log(`review of the ${reviewed.length} plies in ${seconds} s: "${summary}"; the last move ${reviewed[reviewed.length - 1].slice(0, 2).join(' ')}; the test's mistakes and blunders: ${caught.map(([san, text]) => `${san} ${text}`).join(', ')}`);
}

const clockText = (page) => page.evaluate(() => [...document.querySelectorAll('.clock')].map((c) => `${c.dataset.colour} ${c.querySelector('.time').textContent}`).sort());
const seconds = (text) => text.split(':').reduce((a, b) => a * 60 + Number(b), 0);

// Starts a game as White on a custom clock of minutes + increment seconds.
async function clockGame(page, minutes, increment) {
  await page.select('#colour', 'w');
  await page.select('#variant', 'standard');
  await page.select('#time-control', 'custom');
  await page.$eval('#custom-minutes', (input, v) => (input.value = v), String(minutes));
  await page.$eval('#custom-increment', (input, v) => (input.value = v), String(increment));
  await page.click('#new-game');
  await waitState(page, ['player']);
}

// Plays n random moves of the test's side against the engine; returns the game.
async function playSome(page, chess, n) {
  for (let i = 0; i < n; i++) {
    await waitState(page, ['player', 'over']);
    if (!(await takeEngineMoves(page, chess)) || (await state(page)) === 'over') break;
    const plies = chess.history().length;
    await playMove(page, pickMove(chess));
    await page.waitForFunction((k) => document.querySelectorAll('#moves .move').length > k, { timeout: 10000 }, plies);
  }
  await waitState(page, ['player', 'over']);
  await takeEngineMoves(page, chess);
  return chess;
}

// A game on a six-second clock: the engine gets its clock as wtime/btime/winc/binc, and the
// test, which stops moving, loses on time; then a flag where the opponent has only its king:
// a draw.
async function checkFlag(page) {
  await clockGame(page, 0.1, 0);
  const chess = await playSome(page, new Chess(), 3);
  const go = await page.$eval('#log', (pre) => pre.textContent.split('> ucinewgame').pop().split('\n').filter((l) => l.startsWith('> go')));
  if (!go.length || !go.every((l) => /^> go wtime \d+ btime \d+ winc 0 binc 0$/.test(l))) fail(`the engine's clock: ${go.join(' | ')}`);
  await waitState(page, ['over'], 15000);
  const result = await page.$eval('#result', (p) => [p.dataset.result, p.textContent]);
  const clocks = await clockText(page);
  if (result[0] !== '0-1' || !/time/i.test(result[1]) || !clocks.includes('w 0:00.0')) fail(`White's flag: result "${result[1]}", clocks ${clocks}`);
  const pgn = await exportedPgn(page);
  if (!pgn.includes('[TimeControl "6+0"]') || !pgn.includes('[Result "0-1"]')) fail(`PGN of the game lost on time:\n${pgn}`);
  console.log(`clock 0.1 + 0: ${chess.history().length} plies, engine told "${go[go.length - 1].slice(2)}"; White's flag falls: "${result[1]}", clocks ${clocks.join(', ')}; PGN TimeControl 6+0`);

  // The clock waits for the game's first move, as on chess sites; then White's flag falls.
  await setUpFen(page, '4k3/8/8/8/8/8/8/4K2Q w - - 0 1');
  await waitState(page, ['player']);
  await new Promise((r) => setTimeout(r, 1500));
  const idle = await clockText(page);
  if (idle.join(' ') !== 'b 0:06.0 w 0:06.0') fail(`the clock ran before the first move: ${idle}`);
  await playMove(page, { from: 'h1', to: 'h2' });
  await waitState(page, ['over'], 15000);
  const draw = await page.$eval('#result', (p) => [p.dataset.result, p.textContent]);
  if (draw[0] !== '1/2-1/2') fail(`White's flag against a bare king: "${draw[1]}"`);
  console.log(`clocks ${idle.join(', ')} 1.5 s after the set-up, before the first move; White's flag against a bare king: "${draw[1]}"`);
}

// A game on 3 + 2 reloaded mid-game: the same moves, the board and the clocks come back, and
// the game goes on.
async function checkReload(page) {
  await clockGame(page, 3, 2);
  const chess = await playSome(page, new Chess(), 4);
  await screenshot(page, 'clock.png');
  const before = { moves: await shownMoves(page), clocks: await clockText(page) };
  await page.reload({ waitUntil: 'load' });
  await waitState(page, ['player']);
  const after = { moves: await shownMoves(page), clocks: await clockText(page), selector: await page.$eval('#time-control', (s) => s.value) };
  await boardMatches(page, chess, 'after the reload');
  if (after.selector !== '3+2') fail(`after the reload of a 3 + 2 game the Clock selector shows ${after.selector}`);
  const drift = before.clocks.map((c, i) => Math.abs(seconds(c.split(' ')[1]) - seconds(after.clocks[i].split(' ')[1])));
  if (after.moves.join(' ') !== before.moves.join(' ') || drift.some((d) => d > 3)) fail(`reload: moves "${before.moves.join(' ')}" -> "${after.moves.join(' ')}", clocks ${before.clocks} -> ${after.clocks}`);
  await playSome(page, chess, 1);
  console.log(`reload of a 3 + 2 game after ${before.moves.length} plies: the same moves, clocks ${before.clocks.join(', ')} -> ${after.clocks.join(', ')}, the Clock selector ${after.selector}; played on to ${chess.history().length} plies`);
}

// Chess960 position 3 (bqnnrkrb): in analysis, both sides' moves by clicks, White castling
// short (king takes its rook g1) and Black long (king f8 takes rook e8 to c8), as the board
// and the engine, told UCI_Chess960, see them; then a game against the engine from there.
async function checkChess960(page) {
  await page.select('#colour', 'w');
  await page.select('#time-control', 'move:100');
  await page.select('#variant', 'chess960');
  await page.$eval('#chess960-number', (input) => (input.value = '3'));
  await page.click('#new-game');
  await waitState(page, ['player']);
  const start = await pageFen(page);
  if (!start.startsWith('bqnnrkrb/pppppppp/8/8/8/8/PPPPPPPP/BQNNRKRB w')) fail(`Chess960 position 3 is ${start}`);
  await page.click('#analyse');
  await waitState(page, ['analysis']);
  const pos = Chess960.fromSetup(parseFen(start).unwrap()).unwrap();
  const sans = [];
  for (const uci of ['c1b3', 'c8b6', 'd1c3', 'd8c6', 'f1g1', 'f8e8']) {
    const move = parseUci(uci);
    await clickSquare(page, makeSquare(move.from));
    await clickSquare(page, makeSquare(move.to));
    sans.push(makeSanAndPlay(pos, move));
    await page.waitForFunction((n) => document.querySelectorAll('#moves .move').length === n, { timeout: 5000 }, sans.length);
    await new Promise((r) => setTimeout(r, 250));  // at a person's pace: the board moves the piece first
  }
  const shown = await shownMoves(page);
  await boardMatchesPosition(page, pos, 'after both castlings');
  if (shown.join(' ') !== 'Nb3 Nb6 Nc3 Nc6 O-O O-O-O') fail(`Chess960 castlings: moves ${shown.join(' ')}`);
  const log = await page.$eval('#log', (pre) => pre.textContent);
  const sent = log.split('\n').filter((l) => l.startsWith('> position') && l.includes('f8e8')).pop();
  if (!/> setoption name UCI_Chess960 value true/.test(log) || !sent || !sent.includes('BQNNRKRB w GEge - 0 1 moves c1b3 c8b6 d1c3 d8c6 f1g1 f8e8')) fail(`the engine was not told the Chess960 game: ${sent}`);
  let lines = [];
  for (let i = 0; i < 200 && lines.length < 3; i++) {
    lines = await page.$$eval('#lines .line-moves', (spans) => spans.map((s) => s.textContent));
    await new Promise((r) => setTimeout(r, 50));
  }
  const legal = lines.length === 3 && lines.every((text) => {
    const copy = pos.clone();
    return text.split(' ').filter((w) => !/^\d/.test(w)).every((san) => {
      const move = parseSan(copy, san);
      if (move) copy.play(move);
      return !!move;
    });
  });
  if (!legal) fail(`Chess960 analysis lines: ${JSON.stringify(lines)}`);
  await screenshot(page, 'chess960.png');
  console.log(`Chess960 position 3 by clicks: ${shown.join(' ')} (king onto rook), board as chessops has it; engine told ${sent.slice(2)}; its 3 lines legal: ${lines[0]}`);

  // Against the engine from the start: the test castles when it can; every engine move must
  // be legal in Chess960.
  await page.click('#analyse');
  await page.click('#new-game');
  await waitState(page, ['player']);
  const game = Chess960.fromSetup(parseFen(start).unwrap()).unwrap();
  const played = [];
  let castled = [];
  for (let ply = 0; ply < 24 && !game.isEnd(); ply++) {
    await waitState(page, ['player', 'over']);
    const moves = await shownMoves(page);
    for (const san of moves.slice(played.length)) {
      const move = parseSan(game, san);
      if (!move) {
        fail(`Chess960: illegal move shown ${san} after ${played.join(' ')}`);
        return;
      }
      if (san.startsWith('O-O')) castled.push(`${game.turn} ${san}`);
      game.play(move);
      played.push(san);
    }
    if ((await state(page)) === 'over' || game.isEnd()) break;
    if (!(await boardMatchesPosition(page, game, `Chess960 game after ${played.length} plies`))) return;
    const dests = [...game.allDests()].flatMap(([from, tos]) => [...tos].map((to) => ({ from, to })));
    const castle = dests.find((m) => game.board.get(m.from).role === 'king' && game.board.get(m.to)?.role === 'rook' && game.board.get(m.to).color === game.turn);
    const plan = ['c1b3', 'd1c3'].map(parseUci).find((m) => dests.some((d) => d.from === m.from && d.to === m.to));
    const move = castle || plan || dests[Math.floor(random() * dests.length)];
    await clickSquare(page, makeSquare(move.from));
    await clickSquare(page, makeSquare(move.to));
    if (game.board.get(move.from).role === 'pawn' && (move.to >= 56 || move.to < 8)) {
      const button = await page.waitForSelector('.promotion-dialog-button-group[data-piece="wq"]', { timeout: 5000 });
      await button.click();
    }
    await page.waitForFunction((k) => document.querySelectorAll('#moves .move').length > k, { timeout: 10000 }, played.length);
  }
  if (!castled.some((c) => c.startsWith('white'))) fail(`Chess960 game: White did not castle: ${played.join(' ')}`);
  console.log(`Chess960 game against the engine, ${played.length} plies, every move legal; castlings ${castled.join(', ')}: ${played.join(' ')}`);
}

// Three PGNs of the kinds players paste: a site's export with clocks, comments, NAGs and a
// variation; a set-up position with Black to move; Chess960 with both castlings.
const PGN_KINDS = {
  annotated: `[Event "Rated blitz game"]
[Site "https://example.org/aBcD1234"]
[Date "2024.03.09"]
[Round "-"]
[White "Anna"]
[Black "Ben"]
[Result "0-1"]
[WhiteElo "1850"]
[BlackElo "1790"]
[TimeControl "180+2"]
[ECO "C50"]
[Termination "Normal"]

1. e4 { [%clk 0:03:00] } 1... e5 { [%clk 0:02:59] } 2. Nf3 { [%clk 0:02:58] } 2... Nc6 { [%clk 0:02:58] } 3. Bc4 { [%clk 0:02:55] } 3... Nd4?! { A trap. [%clk 0:02:50] } 4. Nxe5?! { [%clk 0:02:40] } ( 4. Nxd4 exd4 5. c3 $14 ) 4... Qg5! { [%clk 0:02:45] } 5. Nxf7?? { Greed. [%clk 0:02:30] } 5... Qxg2 { [%clk 0:02:40] } 6. Rf1 { [%clk 0:02:20] } 6... Qxe4+ { [%clk 0:02:35] } 7. Be2 { [%clk 0:02:10] } 7... Nf3# { [%clk 0:02:34] } 0-1
`,
  'set-up, Black to move': `[Event "Endgame study"]
[Site "?"]
[Date "2023.11.02"]
[Round "?"]
[White "Carla"]
[Black "Dan"]
[Result "*"]
[SetUp "1"]
[FEN "8/5pk1/6p1/8/5P2/6P1/5K2/3r4 b - - 0 40"]

{ Black to move holds. } 40... Rd2+ $1 { [%clk 0:10:00] } 41. Ke3 { [%clk 0:09:50] } ( 41. Kf3 Rd3+ 42. Ke4 $6 ) 41... Rg2 $5 42. g4 *
`,
  'Chess960, both castlings': `[Event "Chess960 casual"]
[Site "?"]
[Date "2024.01.05"]
[Round "1"]
[White "Erik"]
[Black "Fay"]
[Result "1/2-1/2"]
[Variant "Chess960"]
[SetUp "1"]
[FEN "bqnnrkrb/pppppppp/8/8/8/8/PPPPPPPP/BQNNRKRB w GEge - 0 1"]

1. Nb3 { [%clk 0:10:00] } 1... Nb6 { [%clk 0:10:00] } 2. Nc3 $1 Nc6 3. O-O { Short. } ( 3. e4 ) 3... O-O-O $2 { Long. } 1/2-1/2
`,
};

// What a PGN holds, by chessops as the referee: counts of tags, comments (their words),
// NAGs, variations and clocks, and the whole tree in one string to compare.
function pgnFigures(text) {
  const [game] = parsePgn(text);
  const figures = { tags: game.headers.size, comments: (game.comments || []).length, nags: 0, variations: 0, clocks: 0 };
  const tree = [[...game.headers].map(([k, v]) => `${k}=${v}`).join(';'), (game.comments || []).join('|')];
  const walk = (node, depth) => {
    node.children.forEach((child, i) => {
      if (i > 0) figures.variations++;
      const parsed = (child.data.comments || []).map(parseComment);
      figures.nags += (child.data.nags || []).length;
      figures.comments += parsed.filter((c) => c.text).length;
      figures.clocks += parsed.filter((c) => c.clock !== undefined).length;
      tree.push(`${depth}.${i} ${child.data.san} ${(child.data.nags || []).join(',')} ${parsed.map((c) => `${c.text}/${c.clock}`).join('|')}`);
      walk(child, depth + 1);
    });
  };
  walk(game.moves, 0);
  return { figures, tree: tree.join('\n') };
}

const figureText = (f) => `${f.tags} tags, ${f.comments} comments, ${f.nags} NAGs, ${f.variations} variations, ${f.clocks} clocks`;

async function pasteInto(page, text) {
  await page.evaluate(() => (document.getElementById('game-box').open = true));
  await page.$eval('#import-text', (area, t) => (area.value = t), text);
}

const treeShown = (page) =>
  page.evaluate(() => ({
    moves: [...document.querySelectorAll('#moves .move')].map((s) => s.textContent),
    comments: document.querySelectorAll('#moves .comment').length,
    nags: document.querySelectorAll('#moves .nag').length,
    variations: document.querySelectorAll('#moves .variation').length,
    clocks: document.querySelectorAll('#moves .clk').length,
    info: document.getElementById('game-info').textContent,
    names: [...document.querySelectorAll('.clock')].map((c) => `${c.dataset.colour} ${c.querySelector('.name').textContent} ${c.querySelector('.time').textContent}`).sort(),
    current: document.querySelector('#moves .current')?.textContent || '',
    opening: document.getElementById('opening').textContent,
    a1Above: document.querySelector('#board rect[data-square="a1"]').getBoundingClientRect().y < document.querySelector('#board rect[data-square="a8"]').getBoundingClientRect().y,
  }));

// Each kind loaded to analyse: shown with its comments, NAGs, variations, clocks and players,
// from the side to move at its start; exported again with all of it (chessops compares).
async function checkPgnKinds(page) {
  const figures = {};
  for (const [kind, text] of Object.entries(PGN_KINDS)) {
    await pasteInto(page, text);
    await page.click('#analyse-pgn');
    await waitState(page, ['analysis']);
    await page.waitForFunction(() => !document.querySelector('#moves .current'), { timeout: 5000 });
    await new Promise((r) => setTimeout(r, 400));  // the board turns
    const input = pgnFigures(text);
    const shown = await treeShown(page);
    const [game] = parsePgn(text);
    const blackFirst = / b /.test(game.headers.get('FEN') || '');
    const want = [...game.moves.mainline()].map((n) => n.san.replace(/[?!]+$/, ''));
    if (shown.moves.join(' ') !== want.join(' ') || shown.comments !== input.figures.comments || shown.nags !== input.figures.nags || shown.variations !== input.figures.variations || shown.clocks !== input.figures.clocks) {
      fail(`${kind}: shown ${JSON.stringify(shown)}, the PGN has ${figureText(input.figures)}`);
    }
    const players = [game.headers.get('White'), game.headers.get('Black')];
    if (!players.every((name) => shown.info.includes(name) && shown.names.some((n) => n.includes(name)))) fail(`${kind}: players ${players} not shown: ${shown.info}, clocks ${shown.names}`);
    if (shown.a1Above !== blackFirst) fail(`${kind}: the board is not from the side to move at the start (a1 above a8: ${shown.a1Above})`);
    if (kind === 'annotated') {
      await page.click('#moves .move[data-ply="9"]');
      await screenshot(page, 'annotated.png');
      // The clocks at a move are its [%clk]: after 5. Nxf7?? White has 2:30, Black 2:45.
      const at = await treeShown(page);
      if (at.names.join(' ') !== 'b Ben 2:45 w Anna 2:30') fail(`clocks after 5. Nxf7: ${at.names}`);
      await page.click('#nav-first');
    }
    const out = await exportedPgn(page);
    const output = pgnFigures(out);
    figures[kind] = `in ${figureText(input.figures)}; out ${figureText(output.figures)}`;
    if (output.tree !== input.tree) fail(`${kind}: the PGN exported differs from the one read:\n${out}\n---\n${output.tree}\n---\n${input.tree}`);
    console.log(`PGN ${kind}: ${figures[kind]}; shown: ${shown.comments} comments, ${shown.nags} NAGs, ${shown.variations} variations, ${shown.clocks} clocks, "${shown.info}", clocks ${shown.names.join(', ')}`);
  }
  return figures;
}

// A move in analysis where the game goes on starts a variation; promoted it becomes the main
// line, deleted the game is as it was. Home, End, left, right, up and down step through it.
async function checkVariations(page) {
  const text = PGN_KINDS.annotated;
  await pasteInto(page, text);
  await page.click('#analyse-pgn');
  await waitState(page, ['analysis']);
  await page.waitForFunction(() => !document.querySelector('#moves .current'), { timeout: 5000 });
  await new Promise((r) => setTimeout(r, 400));
  const plies = (await shownMoves(page)).length;
  await page.click('#moves .move[data-ply="2"]');
  await playMove(page, { from: 'd2', to: 'd4' });
  await page.waitForFunction(() => document.querySelector('#moves .current')?.textContent === 'd4', { timeout: 5000 });
  const made = await treeShown(page);
  const isVariation = await page.$eval('#moves .current', (s) => s.classList.contains('vmove'));
  if (made.moves.length !== plies || !isVariation) fail(`a move in analysis: ${made.moves.length} main line moves of ${plies}, a variation: ${isVariation}`);
  await screenshot(page, 'variation.png');
  // Up and down: from d4 to the main line's Nf3 and back.
  await page.keyboard.press('ArrowUp');
  const up = (await treeShown(page)).current;
  await page.keyboard.press('ArrowDown');
  const down = (await treeShown(page)).current;
  await page.click('#promote');
  const promoted = await shownMoves(page);
  await page.click('#delete-move');
  const back = await shownMoves(page);
  await page.keyboard.press('End');
  const { current: end, opening: endOpening } = await treeShown(page);
  await page.keyboard.press('Home');
  const { current: home, opening: homeOpening } = await treeShown(page);
  for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowLeft');
  const twoOn = (await treeShown(page)).current;
  if (up !== 'Nf3' || down !== 'd4' || promoted.join(' ') !== 'e4 e5 d4' || back.length !== plies || end !== 'Nf3#' || home !== '' || twoOn !== 'e5') {
    fail(`variations and keys: up ${up}, down ${down}, promoted ${promoted.join(' ')}, after delete ${back.length} plies, End ${end}, Home "${home}", two on ${twoOn}`);
  }
  const out = await exportedPgn(page);
  if (pgnFigures(out).tree !== pgnFigures(text).tree) fail(`after promote and delete the PGN differs:\n${out}`);
  // Copy FEN of the position shown.
  await page.$eval('#notice', (p) => (p.textContent = ''));
  await page.click('#copy-fen');
  await page.waitForFunction(() => /FEN/.test(document.getElementById('notice').textContent), { timeout: 5000 });
  const fen = await page.evaluate(() => navigator.clipboard.readText());
  const wantFen = new Chess();
  wantFen.move('e4');
  wantFen.move('e5');
  if (fen !== wantFen.fen()) fail(`Copy FEN gave ${fen}, not ${wantFen.fen()}`);
  console.log(`analysis: d4 at move 2 a variation (the main line keeps its ${plies} plies); up ${up}, down ${down}; promoted: ${promoted.join(' ')}; deleted: ${back.length} plies, PGN as read; End ${end}, Home, two on ${twoOn}; Copy FEN ${fen}`);
  // The opening's name: the deepest position of the line shown that the list names (the
  // mate at the end is named by 3... Nd4), none at the start.
  const openings = { 'the variation 2. d4': made.opening, 'the end, 7... Nf3#': endOpening, 'the start': homeOpening };
  const wantOpenings = { 'the variation 2. d4': 'C20 Center Game', 'the end, 7... Nf3#': 'C50 Italian Game: Blackburne-Kostić Gambit', 'the start': '' };
  for (const [at, name] of Object.entries(wantOpenings)) if (openings[at] !== name) fail(`the opening at ${at}: "${openings[at]}", not "${name}"`);
  console.log(`opening names: ${Object.entries(openings).map(([at, name]) => `${at} "${name}"`).join(', ')}`);

  // The review: its marks NAGs and its scores [%eval] in the PGN, the comments kept.
  await pasteInto(page, PGN_KINDS['set-up, Black to move']);
  await page.click('#analyse-pgn');
  await waitState(page, ['analysis']);
  await page.waitForFunction(() => !document.querySelector('#moves .current'), { timeout: 5000 });
  await page.click('#review');
  await page.waitForFunction(() => /^Reviewed/.test(document.getElementById('review-summary').textContent), { timeout: 30000, polling: 100 });
  const reviewed = await exportedPgn(page);
  const [game] = parsePgn(reviewed);
  const evals = [...game.moves.mainlineNodes()].map((n) => (n.data.comments || []).map(parseComment).find((c) => c.evaluation)?.evaluation);
  const words = pgnFigures(reviewed).figures;
  if (!evals.every(Boolean) || words.comments !== pgnFigures(PGN_KINDS['set-up, Black to move']).figures.comments) fail(`the reviewed PGN: evals ${JSON.stringify(evals)}:\n${reviewed}`);
  console.log(`review in the PGN: [%eval] on each of the ${evals.length} moves (${evals.map((e) => e && ('mate' in e ? `#${e.mate}` : e.pawns)).join(' ')}), the comments kept`);
}

// The one box: a FEN or a PGN told by its content; a bad FEN's reason beside the box, the
// game left alone; Chess960 castling rights by file set up Chess960 whatever the selector.
async function checkBox(page) {
  await page.select('#variant', 'standard');
  await page.select('#time-control', 'move:100');
  await page.select('#colour', 'w');
  const asked = dialogs.length;
  const before = await pageFen(page);
  await pasteInto(page, 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1');
  await page.click('#analyse-pgn');
  const problem = await page.$eval('#import-problem', (p) => (p.hidden ? '' : p.textContent));
  await (await page.$('#game-box')).screenshot({ path: path.join(options.out, 'bad-fen.png') });
  if (!/ranks/.test(problem) || dialogs.length !== asked || (await pageFen(page)) !== before) fail(`bad FEN: "${problem}", asked ${dialogs.length - asked} times`);
  const said = [problem];
  for (const [fen, want] of [
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', /side to move/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQQBNR w KQkq - 0 1', /0 kings/],
  ]) {
    await pasteInto(page, fen);
    await page.click('#load-pgn');
    const text = await page.$eval('#import-problem', (p) => (p.hidden ? '' : p.textContent));
    if (!want.test(text)) fail(`bad FEN ${fen}: "${text}"`);
    said.push(text);
  }
  // A FEN given to Load PGN: played from there, the player with the side to move.
  const fen = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3';
  await pasteInto(page, fen);
  await page.click('#load-pgn');
  await page.waitForFunction((f) => self.mavo.state().game.start === f && document.body.dataset.state === 'player', { timeout: 5000 }, fen);
  const loaded = await pageFen(page);
  if (loaded !== fen || (await page.$eval('#import-problem', (p) => !p.hidden))) fail(`a FEN loaded: ${loaded}`);
  // Chess960 by its castling rights, with Variant Standard.
  const chess960 = 'bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1';
  await pasteInto(page, chess960);
  await page.click('#set-up-fen');
  await page.waitForFunction(() => self.mavo.state().game.chess960, { timeout: 5000 }).catch(() => {});
  const state960 = await page.evaluate(() => self.mavo.state().game);
  const notice960 = await page.$eval('#notice', (p) => p.textContent);
  if (!state960.chess960 || !/Chess960/.test(notice960)) fail(`HFhf with Variant Standard: chess960 ${state960.chess960}, "${notice960}"`);
  console.log(`the box: ${said.map((t) => `"${t}"`).join('; ')} beside it, nothing asked; a FEN to Load PGN played from ${loaded}; HFhf with Variant Standard: "${notice960}"`);
}

// While analysis runs and the shown position changes, the move list and the buttons keep
// their place; the bar's label fits it at every score and the bar turns with the board; the
// win/draw/loss figures come under the board (an engine made to send them) in their slot.
async function checkSteadyLayout(browser) {
  const { page, close } = await patchedPage(browser, [
    {
      file: 'worker.js',
      from: 'print: (line) => postMessage({ line }),',
      to: "print: (line) => postMessage({ line: / score cp /.test(line) ? line.replace(' pv ', ' wdl 310 480 210 pv ') : line }),",
    },
  ]);
  await pasteInto(page, PGN_KINDS.annotated);
  await page.click('#analyse-pgn');
  await waitState(page, ['analysis']);
  await page.evaluate(() => {
    document.getElementById('game-box').open = false;
    scrollTo(0, 0);
  });
  await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 3, { timeout: 10000 });
  const sample = () =>
    page.evaluate(() => {
      const top = (id) => Math.round(document.getElementById(id).getBoundingClientRect().top * 10) / 10;
      const text = document.getElementById('evalbar-text');
      const wdl = document.getElementById('wdl');
      return { moves: top('moves'), nav: top('nav-first'), review: top('review'), fits: text.scrollWidth <= document.getElementById('evalbar').clientWidth, label: text.textContent, wdl: wdl.textContent, wdlHeight: wdl.offsetHeight };
    });
  const first = await sample();
  let jump = 0, samples = 0;
  const labels = new Set(), unfit = new Set(), wdls = new Set(), heights = new Set();
  let last = first;
  for (let ply = 0; ply <= 14; ply++) {
    for (let i = 0; i < 8; i++) {
      const now = await sample();
      jump = Math.max(jump, Math.abs(now.moves - last.moves), Math.abs(now.nav - last.nav), Math.abs(now.review - last.review), Math.abs(now.moves - first.moves));
      labels.add(now.label);
      if (!now.fits) unfit.add(now.label);
      if (now.wdl) wdls.add(now.wdl);
      heights.add(now.wdlHeight);
      last = now;
      samples++;
      await new Promise((r) => setTimeout(r, 60));
    }
    await page.click('#nav-forward').catch(() => {});
  }
  await page.click('#flip');
  await new Promise((r) => setTimeout(r, 700));
  const flipped = await page.evaluate(() => ({ flipped: document.getElementById('evalbar').dataset.flipped, top: getComputedStyle(document.getElementById('evalbar-white')).top }));
  await close();
  if (jump > 0) fail(`the move list or the buttons moved by ${jump} px during analysis`);
  if (unfit.size) fail(`the bar's label does not fit at ${[...unfit].join(', ')}`);
  if (!wdls.size || heights.size !== 1) fail(`win/draw/loss figures: ${[...wdls].join(' | ')}, slot heights ${[...heights].join(', ')}`);
  if (flipped.flipped !== 'true' || flipped.top !== '0px') fail(`the bar does not turn with the board: ${JSON.stringify(flipped)}`);
  console.log(`steady layout: ${samples} samples over 15 positions of analysis: the largest jump of the move list's top (and of the buttons') ${jump} px; bar labels ${[...labels].filter(Boolean).join(' ')} all fit; win/draw/loss "${[...wdls][0]}" in a ${[...heights][0]} px slot; the bar turned with the board`);
  return jump;
}

// Play comfort: the engine's thinking hidden by default, a premove played at once after the
// engine's move and one cancelled by a click elsewhere, moves made the moment the engine's
// move shows taken, sounds counted and switched off.
async function checkComfort(page) {
  await page.select('#variant', 'standard');
  await page.select('#colour', 'w');
  await page.select('#time-control', 'move:1000');
  await page.click('#new-game');
  await waitState(page, ['player']);
  const hidden = !(await page.$eval('#info', (t) => t.checkVisibility()));
  await page.click('#show-thinking');
  const shownThinking = await page.$eval('#info', (t) => t.checkVisibility());
  await page.click('#show-thinking');
  const sounds0 = (await page.evaluate(() => self.mavo.state())).sounds;
  // A premove cancelled by a click elsewhere, while the engine thinks for 2 s.
  await page.select('#time-control', 'move:2000');
  await playMove(page, { from: 'e2', to: 'e4' });
  await waitState(page, ['engine']);
  await playMove(page, { from: 'g1', to: 'f3' });
  const made = (await page.evaluate(() => self.mavo.state())).premove;
  await clickSquare(page, 'a5');
  const cancelled = (await page.evaluate(() => self.mavo.state())).premove;
  await waitState(page, ['player']);
  await new Promise((r) => setTimeout(r, 300));
  const afterCancel = (await shownMoves(page)).length;
  // A premove played the moment the engine has moved.
  await playMove(page, { from: 'd2', to: 'd4' });
  await waitState(page, ['engine']);
  await playMove(page, { from: 'g1', to: 'f3' });
  const premove = (await page.evaluate(() => self.mavo.state())).premove;
  await page.waitForFunction(() => document.querySelectorAll('#moves .move').length >= 5, { timeout: 10000, polling: 20 }).catch(() => {});
  const fifth = (await shownMoves(page))[4];
  await waitState(page, ['player']);
  const sounds1 = (await page.evaluate(() => self.mavo.state())).sounds;
  if (!hidden || !shownThinking || !made || cancelled || afterCancel !== 2 || !premove || fifth !== 'Nf3' || sounds1 - sounds0 < 6) {
    fail(`comfort: thinking hidden ${hidden}, shown ${shownThinking}; premove ${JSON.stringify(made)} cancelled to ${JSON.stringify(cancelled)} (${afterCancel} moves); premove ${JSON.stringify(premove)} played as ${fifth}; sounds ${sounds1 - sounds0}; moves ${(await shownMoves(page)).join(' ')}`);
  }
  // Moves made the moment the engine's move shows.
  await page.select('#time-control', 'move:100');
  await page.click('#new-game');
  await waitState(page, ['player']);
  await page.click('#sounds');  // off
  let taken = 0;
  const pairs = [['e2', 'e4'], ['d2', 'd4'], ['g1', 'f3'], ['b1', 'c3'], ['f1', 'e2']];
  for (const [i, [from, to]] of pairs.entries()) {
    await clickSquare(page, from);
    await clickSquare(page, to);
    try {
      await page.waitForFunction((k) => document.querySelectorAll('#moves .move').length >= k, { timeout: 10000, polling: 'mutation' }, 2 * i + 2);
      taken++;
    } catch {
      break;
    }
  }
  await page.waitForFunction(() => document.body.dataset.state === 'player', { timeout: 10000 });
  const quiet = (await page.evaluate(() => self.mavo.state())).sounds;
  await page.click('#sounds');  // on again, as the player had it
  if (taken !== pairs.length || quiet !== sounds1) fail(`moves right after the engine's: ${taken} of ${pairs.length} taken; sounds while off ${quiet - sounds1}`);
  console.log(`comfort: thinking hidden in play by default (shown when asked); a premove g1f3 cancelled by a click on a5; premove g1f3 played the moment the engine had moved, as ${fifth}; ${sounds1 - sounds0} sounds for 6 moves, none when off; ${taken} of ${pairs.length} moves made the moment the engine's move showed taken`);
}

// The phone: the board fills the width, nothing sticks out sideways, and a move by a tap
// is answered.
async function checkPhone(browser, url) {
  const page = await newPage(browser, { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
  await page.goto(url, { waitUntil: 'load' });
  await waitState(page, ['player', 'engine', 'over']);
  await page.select('#colour', 'w');
  await page.select('#variant', 'standard');
  await page.select('#time-control', '1+0');  // the engine then takes some two seconds a move
  await page.click('#new-game');
  await waitState(page, ['player']);
  for (const [from, to] of [['e2', 'e4'], ['d2', 'd4']]) {
    const n = (await shownMoves(page)).length;
    for (const square of [from, to]) {
      const rect = await page.$(`#board rect[data-square="${square}"]`);
      await rect.evaluate((r) => r.scrollIntoView({ block: 'nearest' }));
      const box = await rect.boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    }
    await page.waitForFunction((k) => document.querySelectorAll('#moves .move').length >= k + 2, { timeout: 20000 }, n);
    await waitState(page, ['player']);
  }
  const layout = await page.evaluate(() => ({
    scroll: document.documentElement.scrollWidth,
    board: Math.round(document.getElementById('board').getBoundingClientRect().width),
    clocks: [...document.querySelectorAll('.clock')].map((c) => c.checkVisibility()),
  }));
  const moves = await shownMoves(page);
  await screenshot(page, 'phone.png');
  if (layout.scroll > 390 || layout.board < 340 || !layout.clocks.every(Boolean) || moves.length !== 4) fail(`phone layout: ${JSON.stringify(layout)}, moves ${moves.join(' ')}`);
  // Controls a finger can hit: every button and select shown at least 40 px high.
  await page.evaluate(() => document.querySelectorAll('details').forEach((d) => (d.open = true)));
  const low = await page.evaluate(() => [...document.querySelectorAll('button, select, input[type="number"]')].filter((e) => e.checkVisibility() && e.getBoundingClientRect().height < 40).map((e) => `${e.id || e.textContent} ${e.getBoundingClientRect().height}`));
  if (low.length) fail(`phone controls under 40 px: ${low.join(', ')}`);
  await page.click('#analyse');
  await waitState(page, ['analysis']);
  await page.waitForFunction(() => document.querySelectorAll('#lines li').length >= 1, { timeout: 10000 });
  await screenshot(page, 'phone-analysis.png');
  console.log(`phone 390x844: page width ${layout.scroll} px, board ${layout.board} px, clocks shown, every control 40 px high or more; two moves by taps answered: ${moves.join(' ')}`);
  await page.close();
}

// Once loaded, the page works offline: its service worker keeps every file of the page, and
// with its server stopped the page loads again and its engine starts. The manifest names it.
async function checkOffline(browser) {
  const { server, url } = await startServer(dist);
  const page = await newPage(browser);
  await page.goto(url, { waitUntil: 'load' });
  await waitState(page, ['player', 'engine', 'over']);
  const kept = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const name = (await caches.keys()).find((key) => key.startsWith('mavo-'));
    const files = name ? (await (await caches.open(name)).keys()).length : 0;
    const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
    return { name, files, manifest: manifest.name, display: manifest.display };
  });
  const files = readdirSync(dist, { recursive: true, withFileTypes: true }).filter((entry) => entry.isFile() && entry.name !== 'sw.js').length;
  stopServer(server);
  const start = Date.now();
  await page.reload({ waitUntil: 'load' });
  await waitState(page, ['player', 'engine', 'over']);
  const ready = Date.now() - start;
  // Every file of the page and its address, "./".
  if (kept.files !== files + 1 || kept.manifest !== 'Mavo') fail(`offline: the cache ${kept.name} keeps ${kept.files} files of ${files + 1}; manifest ${JSON.stringify(kept)}`);
  console.log(`offline: the service worker's cache ${kept.name} keeps the ${kept.files} files; with its server stopped the page reloads, engine ready in ${ready} ms; manifest "${kept.manifest}", display ${kept.display}`);
  await page.close();
}

const resultShown = (page) => page.$eval('#result', (p) => [p.dataset.result, p.textContent]);

// Hint, draw offers, resignation, and the question before a game in progress goes.
async function checkPlayButtons(page) {
  await page.select('#colour', 'w');
  await page.select('#variant', 'standard');
  await page.select('#time-control', 'move:100');
  await page.click('#new-game');
  await waitState(page, ['player']);
  await page.click('#hint');
  await page.waitForFunction(() => document.querySelector('#board [data-arrow]'), { timeout: 10000 });
  const arrow = await page.$eval('#board [data-arrow]', (g) => g.dataset.arrow);
  const hinted = new Chess().moves({ verbose: true }).find((m) => m.from + m.to === arrow);
  if (!hinted) fail(`the hint's arrow ${arrow} is no legal move`);
  await playMove(page, hinted);
  await waitState(page, ['player']);
  const arrowsAfter = await page.$$eval('#board [data-arrow]', (gs) => gs.length);
  if (arrowsAfter) fail('the hint stays after the move');

  await page.click('#offer-draw');
  const early = await page.$eval('#notice', (p) => p.textContent);
  if (!/declines/.test(early) || (await resultShown(page))[0]) fail(`draw offered at move 2: "${early}"`);

  const asked = dialogs.length;
  page.refuseNextDialog = true;
  await page.click('#new-game');
  await new Promise((r) => setTimeout(r, 300));
  const kept = await shownMoves(page);
  if (dialogs.length !== asked + 1 || kept.length !== 2) fail(`New game during a game: asked ${dialogs.length - asked} times, moves left ${kept.join(' ')}`);

  await page.click('#resign');
  await waitState(page, ['over'], 5000);
  const resigned = await resultShown(page);
  if (resigned[0] !== '0-1' || !/resigns/.test(resigned[1])) fail(`resigned: "${resigned[1]}"`);
  console.log(`hint: arrow ${arrow} (${hinted.san}), gone after the move; draw offered at move 2: "${early}"; New game asked "${dialogs[asked]}" and, refused, kept ${kept.join(' ')}; resign: "${resigned[1]}"`);

  // After move 30: locked pawns, where the engine's score is near 0, and a queen up for the
  // test, where it is not.
  for (const [fen, move, agrees] of [
    ['8/8/4k3/1p1p1p2/1P1P1P2/4K3/8/8 w - - 0 40', { from: 'e3', to: 'e2' }, true],
    ['4k3/8/8/8/8/8/3Q4/4K3 w - - 0 40', { from: 'e1', to: 'f1' }, false],
  ]) {
    await setUpFen(page, fen);
    await waitState(page, ['player']);
    await playMove(page, move);
    await waitState(page, ['player']);
    const score = await page.$eval('#score', (td) => td.textContent);
    await page.click('#offer-draw');
    await new Promise((r) => setTimeout(r, 200));
    const [result, text] = await resultShown(page);
    const said = await page.$eval('#notice', (p) => p.textContent);
    if (agrees !== (result === '1/2-1/2' && /agreed/i.test(text)) || (!agrees && (result || !/declines/.test(said)))) fail(`draw offered at move 41 (${fen}), the engine's score ${score}: "${text}", "${said}"`);
    console.log(`draw offered at move 41 (${fen}), the engine's score ${score}: ${agrees ? `"${text}"` : `"${said}"`}`);
  }
}

// A screenshot of the page at the top with the boxes of settings closed, opened again after.
async function screenshot(page, name) {
  const open = await page.evaluate(() => {
    const boxes = [...document.querySelectorAll('details')];
    const was = boxes.map((box) => box.open);
    for (const box of boxes) box.open = false;
    scrollTo(0, 0);
    return was;
  });
  await page.screenshot({ path: path.join(options.out, name) });
  await page.evaluate((was) => document.querySelectorAll('details').forEach((box, i) => (box.open = was[i])), open);
}

function watchConsole(page) {
  page.on('console', (message) => {
    if (message.type() === 'error') fail(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => fail(`page error: ${error.message}`));
  page.on('requestfailed', (request) => {
    // A download is handed to the browser, not loaded.
    if (!request.url().startsWith('blob:')) fail(`request failed: ${request.url()}`);
  });
  // The page asks before it throws a game away or resigns: the test agrees, unless told to
  // say no once.
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.message());
    if (page.refuseNextDialog) {
      page.refuseNextDialog = false;
      return dialog.dismiss();
    }
    return dialog.accept();
  });
}

async function newPage(browser, viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  watchConsole(page);
  return page;
}

async function main() {
  const { url } = await startServer(dist);
  const browser = await puppeteer.launch({
    executablePath: options.chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
  await browser.defaultBrowserContext().overridePermissions(new URL(url).origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const watchdog = setTimeout(() => {
    console.log('FAIL the test ran out of time');
    for (const running of servers) running.kill();
    process.exit(1);
  }, TEST_TIMEOUT_MS);
  try {
    const page = await newPage(browser);

    const start = Date.now();
    await page.goto(url, { waitUntil: 'load' });
    const loaded = Date.now() - start;
    await waitState(page, ['player', 'engine']);
    const ready = Date.now() - start;
    const isolated = await page.evaluate(() => self.crossOriginIsolated);
    // The opening list is loaded when a move is first shown, not with the page.
    if (await page.evaluate(() => performance.getEntriesByType('resource').some((entry) => entry.name.endsWith('/openings.json')))) fail('the opening list was loaded with the page');
    const levels = await page.$eval('#strength-label', (label) => !label.hidden);
    const eloRange = await page.$eval('#log', (pre) => pre.textContent.match(/option name UCI_Elo type spin default -?\d+ min (-?\d+) max (-?\d+)/)?.slice(1).map(Number));
    console.log(`page: load event ${loaded} ms, engine ready (uciok, readyok) ${ready} ms; cross-origin isolated: ${isolated}; strength levels shown: ${levels}`);
    if (levels !== !!eloRange) fail(`strength levels shown ${levels}, engine offers UCI_Elo ${!!eloRange}`);
    let level = 'full';
    if (levels) level = (await checkLevels(page, ...eloRange))[0];

    await checkFlip(page);
    // The weakest level, a tenth of a second a move: its options go out before the next search.
    if (levels) await page.select('#strength', level);
    await page.select('#time-control', 'move:100');
    await page.select('#colour', options.colour);
    await page.click('#new-game');
    await waitState(page, ['player']);

    const chess = new Chess();
    mkdirSync(options.out, { recursive: true });
    let stopChecked = false, takeBackChecked = false, linesChecked = 0;
    while (chess.history().length < MAX_PLIES) {
      await waitState(page, ['player', 'over']);
      if (!(await takeEngineMoves(page, chess))) break;
      // The line shown after the engine's move goes on from it: it never starts with it, but
      // is legal from the position after it.
      const last = chess.history().slice(-1)[0];
      const pv = await page.$eval('#pv', (td) => td.textContent);
      if (chess.turn() === options.colour && last && pv !== '–' && !legalLine(chess, pv.split(' '))) fail(`the line after the engine's ${last} does not go on from it: ${pv}`);
      if (pv !== '–') linesChecked++;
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
      if (plies >= 10 && plies <= 21) await screenshot(page, 'mid-game.png');
      await playMove(page, pickMove(chess));
      await page.waitForFunction((n) => document.querySelectorAll('#moves .move').length > n, { timeout: 10000 }, plies);
    }
    await screenshot(page, 'game-end.png');

    const shown = await page.$eval('#result', (p) => ({ hidden: p.hidden, result: p.dataset.result, text: p.textContent }));
    const want = expectedResult(chess);
    const pgn = chess.history().reduce((text, san, i) => text + (i % 2 === 0 ? `${i / 2 + 1}. ` : '') + san + ' ', '');
    console.log(`game (test plays ${options.colour === 'w' ? 'White' : 'Black'}, seed ${options.seed}, level ${level}): ${pgn}`);
    console.log(`result shown: ${shown.hidden ? '(none)' : shown.text}; ${linesChecked} engine moves with a line after them, each legal from the position after the move`);
    if (!want) fail(`the game did not end within ${MAX_PLIES} plies`);
    else if (shown.hidden || shown.result !== want) fail(`the page shows result "${shown.result}", the game's is ${want}`);
    if (!stopChecked || !takeBackChecked) fail('the game ended before the stop and take back checks');
    if (levels && !(await page.$eval('#log', (pre) => /> setoption name UCI_Elo value/.test(pre.textContent)))) fail('the level chosen was not sent');
    await checkAnalysis(page, chess);
    await checkPgn(page, browser, chess, options.colour, level);
    await benchInBrowser(page);
    await checkNewGameMidSearch(page);
    if (!eloRange) await checkLevelsOffered(browser);
    await checkPlayButtons(page);
    await checkFlag(page);
    await checkReload(page);
    await checkPromotion(page);
    await checkEditor(page);
    await checkChess960(page);
    const figures = await checkPgnKinds(page);
    await checkVariations(page);
    await checkBox(page);
    await checkComfort(page);
    const jump = await checkSteadyLayout(browser);
    await checkPhone(browser, url);
    await checkOffline(browser);
    console.log(`screenshots in ${options.out}: mid-game.png game-end.png review.png analysis.png clock.png editor.png chess960.png annotated.png variation.png bad-fen.png phone.png phone-analysis.png`);
    for (const [kind, text] of Object.entries(figures)) console.log(`round trip, ${kind}: ${text}`);
    console.log(`largest jump of the move list during analysis: ${jump} px`);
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
