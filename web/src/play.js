// The game on the page: its start (new, restored, from a FEN or a PGN), the engine's
// searches and their answers, the moves played (premoves, sounds), the clocks and the flag,
// hint, draw offers, resignation and take-back.
import { COLOR } from './lib/cm-chessboard/src/Chessboard.js';
import * as games from './game.js';
import { MATE_CP, REVIEW_MS } from './review.js';
import * as rules from './rules.js';
import { playSound } from './sound.js';
import * as tree from './tree.js';
import * as views from './views.js';
import { drawAnalysis, reviewKey, reviewed, stopReview } from './analysis.js';
import { STORAGE_KEY, board, client, clockRunning, editor, gameLine, gamePositions, notice, remaining, replayOf, replayed, save, showLine, state, turnOfGame } from './page.js';
import { update } from './screen.js';

const $ = views.$;
const HINT_MS = 1000;

// The engine takes a draw offered after move 30 when its score is within this many
// centipawns of 0: a level position it does not expect to win.
const DRAW_MARGIN_CP = 25;
const DRAW_AFTER_MOVE = 30;

export function drawClocks() {
  const game = state.game;
  if (!game) return;
  const bottom = state.orientation;
  const names = { w: games.playerName(game, 'w'), b: games.playerName(game, 'b') };
  if (state.analysis || editor.isOpen()) {
    // The clocks as they were at the position shown, from the moves' [%clk].
    const { positions } = replayed();
    const at = games.clocksAt(game, state.line, state.ply, (i) => rules.turnOf(positions[i]));
    views.drawClocks({ shown: games.hasClocks(game), bottom, names, times: { w: at.w === null ? null : at.w * 1000, b: at.b === null ? null : at.b * 1000 }, running: null });
    return;
  }
  const running = clockRunning() ? turnOfGame() : null;
  const times = { w: remaining('w'), b: remaining('b') };
  views.drawClocks({ shown: !!game.clocks, bottom, names, times, running, low: { w: times.w < 10000, b: times.b < 10000 } });
}

// A flag that falls ends the game, also during the engine's search.
setInterval(() => {
  if (!state.game || !state.ready) return;
  drawClocks();
  if (!clockRunning()) return;
  const turn = turnOfGame();
  if (remaining(turn) > 0) return;
  const positions = gamePositions();
  state.game.clocks[turn] = 0;
  state.game.result = rules.flagResult(positions[positions.length - 1], turn);
  if (client.search) client.whenIdle(() => {});  // its move comes too late
  update();
  save();
}, 100);

// ---- Searches ----

export function positionCommand(start, chess960, line, ply) {
  const { positions } = replayOf(start, line);
  const moves = line.slice(0, ply).map((node, i) => rules.engineUci(positions[i], rules.legalMove(positions[i], node.data.uci), chess960));
  const from = start === rules.INITIAL_FEN && !chess960 ? 'startpos' : `fen ${rules.engineFen(positions[0], chess960)}`;
  return `position ${from}` + (moves.length ? ' moves ' + moves.join(' ') : '');
}

// kind: 'move' (the engine's move in the game), 'hint' (the best move for the player),
// 'analysis' (the shown position, until stopped), 'review' (the review's next position).
export function startSearch(kind) {
  const game = state.game;
  const rec = kind === 'analysis' || kind === 'review' ? state.analysis : game;
  const line = kind === 'analysis' ? state.line : tree.mainline(rec.root);
  const ply = kind === 'analysis' ? state.ply : kind === 'review' ? state.review.next : line.length;
  const pos = replayOf(rec.start, line).positions[ply];
  const limited = kind === 'move' && state.levelsOffered && game.level !== 'full';
  if (state.levelsOffered) {
    client.setOption('UCI_LimitStrength', limited);
    if (limited) client.setOption('UCI_Elo', game.level);
  }
  client.setOption('MultiPV', kind === 'analysis' ? $('multipv').value : 1);
  client.setOption('UCI_Chess960', rec.chess960);
  const commands = [positionCommand(rec.start, rec.chess960, line, ply)];
  if (kind === 'analysis') commands.push('go infinite');
  else if (kind === 'hint') commands.push(`go movetime ${HINT_MS}`);
  else if (kind === 'review') commands.push(`go movetime ${REVIEW_MS}`);
  else if (game.clocks) commands.push(`go wtime ${Math.max(1, Math.round(remaining('w')))} btime ${Math.max(1, Math.round(remaining('b')))} winc ${game.tc.inc} binc ${game.tc.inc}`);
  else commands.push(`go movetime ${game.tc.movetime}`);
  client.go({ kind, pos, ply, started: performance.now(), pv: [] }, commands);
  if (kind === 'move') clearInfo();
  if (kind === 'analysis') {
    state.analysisLines = [];
    drawAnalysis();
  }
}

export function readInfo(search, info) {
  const turn = rules.turnOf(search.pos);
  if (search.kind === 'analysis') {
    if (info.nodes) search.nodes = info.nodes;
    if (!info.score || info.pv.length === 0) return;
    state.analysisLines[info.multipv - 1] = info;
    search.time = info.time;
    search.depth = info.depth;
    drawAnalysis();
    return;
  }
  if (search.kind === 'review') {
    if (info.score && info.multipv === 1) search.score = info.score;
    return;
  }
  if (search.kind !== 'move') return;
  if (info.depth) $('depth').textContent = info.depth;
  if (info.score) {
    $('score').textContent = views.scoreText(info.score, turn);
    state.lastEngineScore = info.score.mate ? (info.score.value > 0 ? MATE_CP : -MATE_CP) : info.score.value;
  }
  if (info.pv.length) {
    search.pv = info.score && info.score.mate ? rules.mateLine(search.pos, info.pv, info.score.value) : info.pv;
    $('pv').textContent = rules.sanLine(search.pos, search.pv).join(' ');
  }
}

export function bestMove(finished, text) {
  const move = rules.legalMove(finished.pos, text);
  if (finished.kind === 'hint') {
    if (move) showHint(finished.pos, move);
    update();
    return;
  }
  if (finished.kind === 'review') return reviewed(finished);
  if (finished.kind !== 'move') return;
  if (!move) {
    console.error(`Mavo played a move that is not legal here: ${text}`);
    update();
    return;
  }
  // What follows the move played is the line the engine expects from here.
  const rest = finished.pv[0] === text ? finished.pv.slice(1) : [];
  const after = finished.pos.clone();
  after.play(move);
  $('pv').textContent = rest.length ? rules.sanLine(after, rest).join(' ') : '–';
  playMove(move, true);
}

export function clearInfo() {
  for (const id of ['depth', 'score', 'pv']) $(id).textContent = '–';
}

// ---- Moves ----

export function isCapture(pos, move) {
  const target = pos.board.get(move.to);
  const piece = pos.board.get(move.from);
  if (target) return target.color !== piece.color;
  return piece.role === 'pawn' && (move.from - move.to) % 8 !== 0;
}

// Plays move at the end of the game, or in analysis at the shown position (where the game goes
// on it starts a variation), then lets the engine answer when it is its turn.
export function playMove(move, byEngine = false) {
  state.hintArrow = null;
  if (state.analysis) {
    const { positions } = replayed();
    const pos = positions[state.ply];
    if (state.settings.sounds) sound(pos, move);
    const parent = state.ply ? state.line[state.ply - 1] : state.analysis.root;
    const node = tree.play(parent, pos, move);
    showLine(tree.lineThrough(node), state.ply + 1);
    if (state.review && state.review.running && state.review.key !== reviewKey()) stopReview();
    update();
    return;
  }
  const game = state.game;
  const line = gameLine();
  const positions = gamePositions();
  const pos = positions[positions.length - 1];
  if (state.settings.sounds) sound(pos, move);
  const mover = rules.turnOf(pos);
  if (game.clocks) {
    const left = games.clockStarted(game) ? remaining(mover) : game.clocks[mover];
    game.clocks[mover] = left + game.tc.inc;
  }
  state.turnStartedAt = performance.now();
  const node = tree.play(line.length ? line[line.length - 1] : game.root, pos, move);
  if (game.clocks) tree.setClock(node, game.clocks[mover] / 1000);
  const now = gameLine();
  showLine(now, now.length);
  save();
  update(byEngine);
  if (byEngine && state.premove) {
    const { from, to } = state.premove;
    state.premove = null;
    const after = gamePositions().slice(-1)[0];
    const premoved = !rules.gameEnd(gamePositions()) && rules.boardMove(after, from, to, 'queen');
    if (premoved) return playMove(premoved);
    update();
  }
  engineToMove();
}

export function sound(pos, move) {
  state.sounds++;
  playSound(isCapture(pos, move) ? 'capture' : 'move');
}

// Starts the engine's search when the game waits for its move.
export function engineToMove() {
  const game = state.game;
  if (state.analysis || client.search || game.result || editor.isOpen()) return;
  const positions = gamePositions();
  if (rules.gameEnd(positions)) return;
  if (rules.turnOf(positions[positions.length - 1]) !== game.player) {
    startSearch('move');
    update();
  }
}

export function showHint(pos, move) {
  const to = rules.engineUci(pos, move, false).slice(2, 4);
  state.hintArrow = { from: rules.makeSquare(move.from), to: state.game.chess960 ? rules.makeSquare(move.to) : to };
}

// ---- Starting, ending, loading games ----

export function inProgress() {
  const game = state.game;
  return game && game.root.children.length > 0 && !games.resultOf(game, gamePositions());
}

// Asks before a game in progress is thrown away.
export function mayDiscard() {
  return !inProgress() || confirm('Abandon the game in progress?');
}

export function timeControlChosen() {
  const value = $('time-control').value;
  if (value.startsWith('move:')) return { movetime: Number(value.slice(5)) };
  if (value === 'custom') {
    const minutes = Math.min(180, Math.max(0.1, Number($('custom-minutes').value) || 5));
    const seconds = Math.min(60, Math.max(0, Number($('custom-increment').value) || 0));
    return { base: Math.round(minutes * 60000), inc: Math.round(seconds * 1000) };
  }
  const [minutes, seconds] = value.split('+').map(Number);
  return { base: minutes * 60000, inc: seconds * 1000 };
}

// The Clock selector set to a game's time control (a custom one in the boxes).
export function showTimeControl(tc) {
  const value = tc.movetime ? `move:${tc.movetime}` : `${tc.base / 60000}+${tc.inc / 1000}`;
  if ([...$('time-control').options].some((o) => o.value === value)) $('time-control').value = value;
  else if (!tc.movetime) {
    $('time-control').value = 'custom';
    $('custom-minutes').value = String(tc.base / 60000);
    $('custom-increment').value = String(tc.inc / 1000);
  }
  $('custom-clock').hidden = $('time-control').value !== 'custom';
}

export function chess960Chosen() {
  const text = $('chess960-number').value.trim();
  const n = text === '' ? Math.floor(Math.random() * 960) : Math.trunc(Number(text));
  return Number.isInteger(n) && n >= 0 && n <= 959 ? n : null;
}

// Starts a game from the page's settings (and from what is given: a FEN, a PGN's tree).
export function beginGame(from = {}) {
  const chess960 = from.chess960 ?? $('variant').value === 'chess960';
  let number = null, start = from.start;
  if (!start && chess960) {
    number = chess960Chosen();
    if (number === null) return notice('The Chess960 position is a number from 0 to 959.');
    start = rules.chess960Fen(number);
  }
  client.whenIdle(() => {
    editor.close();
    state.analysis = null;
    state.review = null;
    state.premove = null;
    const game = games.newGame({ start: start || rules.INITIAL_FEN, chess960, number, root: from.root, player: from.player || $('colour').value, tc: timeControlChosen(), level: $('strength').value || 'full', tags: from.tags || null, comments: from.comments || [] });
    game.result = from.result || null;
    state.game = game;
    showLine(gameLine(), gameLine().length);
    state.turnStartedAt = performance.now();
    state.hintArrow = null;
    state.lastEngineScore = null;
    state.inputMode = '';
    client.send('ucinewgame');
    orient(game.player);
    clearInfo();
    notice(from.notice || (number !== null ? `Chess960 position ${number}` : ''));
    save();
    update();
    engineToMove();
  });
}

export function orient(colour) {
  const orientation = colour === 'w' ? COLOR.white : COLOR.black;
  state.orientation = colour;
  if (board.getOrientation() !== orientation) board.setOrientation(orientation);  // a turn redraws the board
}

export function start() {
  state.ready = true;
  client.setOption('UCI_ShowWDL', true);
  // Once the engine runs, the page's files are kept for offline use (a service worker needs
  // a page served over https or from this machine).
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`Mavo works online only here: ${error.message}`));
  let saved = null;
  try {
    saved = games.deserialise(localStorage.getItem(STORAGE_KEY));
  } catch {
    saved = null;
  }
  if (saved) {
    state.game = saved;
    showLine(gameLine(), gameLine().length);
    state.turnStartedAt = performance.now();
    $('colour').value = saved.player;
    showTimeControl(saved.tc);
    if (state.levelsOffered && [...$('strength').options].some((o) => o.value === saved.level)) $('strength').value = saved.level;
    client.send('ucinewgame');
    orient(saved.player);
    notice('The game goes on from where it was left.');
    update();
    engineToMove();
    return;
  }
  beginGame();
}

export function endGame(result, reason) {
  client.whenIdle(() => {
    state.game.result = { result, reason };
    state.hintArrow = null;
    state.premove = null;
    save();
    update();
  });
}

$('edit-board').addEventListener('click', () => {
  if (!state.game || editor.isOpen()) return;
  if (state.review && state.review.running) Object.assign(state.review, { running: false, stopped: true });
  client.whenIdle(() => {
    if (state.game.clocks && clockRunning()) state.game.clocks = { w: remaining('w'), b: remaining('b') };
    notice('');
    state.hintArrow = null;
    state.premove = null;
    editor.open();
  });
});

// ---- Buttons ----

$('new-game').addEventListener('click', () => {
  if (mayDiscard()) beginGame();
});
$('time-control').addEventListener('change', () => {
  $('custom-clock').hidden = $('time-control').value !== 'custom';
  // A time per move may change during a game, from the engine's next move on; a clock only
  // with a new game.
  const tc = timeControlChosen();
  if (state.game && !state.game.clocks && tc.movetime) {
    state.game.tc = tc;
    save();
  }
});
$('variant').addEventListener('change', () => ($('chess960-number-box').hidden = $('variant').value !== 'chess960'));
$('strength').addEventListener('change', () => {
  // Takes effect at the engine's next move.
  if (state.game) {
    state.game.level = $('strength').value;
    save();
    drawClocks();
  }
});
$('move-now').addEventListener('click', () => {
  if (client.search && client.search.kind === 'move') client.finishNow();
});
$('hint').addEventListener('click', () => {
  if (!client.search && document.body.dataset.state === 'player') {
    startSearch('hint');
    update();
  }
});
$('resign').addEventListener('click', () => {
  if (!confirm('Resign the game?')) return;
  const player = state.game.player;
  endGame(player === 'w' ? '0-1' : '1-0', `${player === 'w' ? 'White' : 'Black'} resigns`);
});
$('offer-draw').addEventListener('click', () => {
  const positions = gamePositions();
  const moveNumber = positions[positions.length - 1].fullmoves;
  const score = state.lastEngineScore;
  const accepts = moveNumber > DRAW_AFTER_MOVE && score !== null && Math.abs(score) <= DRAW_MARGIN_CP;
  const margin = (DRAW_MARGIN_CP / 100).toFixed(2);
  if (accepts) endGame('1/2-1/2', 'Draw agreed');
  else if (moveNumber <= DRAW_AFTER_MOVE) notice(`Mavo declines: it takes no draw before move ${DRAW_AFTER_MOVE + 1}.`);
  else {
    const own = score === null ? '' : Math.abs(score) >= MATE_CP ? ' (it sees a mate)' : ` (it has ${(score >= 0 ? '+' : '') + (score / 100).toFixed(2)})`;
    notice(`Mavo declines the draw: it takes one only when its own score is within ${margin} of 0${own}.`);
  }
});
$('take-back').addEventListener('click', () =>
  client.whenIdle(() => {
    const n = games.takeBackPly(state.game, gamePositions());
    if (n === null) return;
    games.truncate(state.game, n);
    state.game.result = null;
    state.premove = null;
    showLine(gameLine(), n);
    state.turnStartedAt = performance.now();
    state.hintArrow = null;
    clearInfo();
    save();
    update();
  }),
);
