// The page: games against Mavo on a Fischer clock or a time per move, and an analysis mode.
// rules.js keeps the rules and the notation (on chessops), cm-chessboard draws the board,
// and the engine runs in a worker (engine.js).
import { Chessboard, COLOR, INPUT_EVENT_TYPE, BORDER_TYPE, POINTER_EVENTS } from './lib/cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from './lib/cm-chessboard/src/extensions/markers/Markers.js';
import { Arrows, ARROW_TYPE } from './lib/cm-chessboard/src/extensions/arrows/Arrows.js';
import { PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE } from './lib/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Engine } from './engine.js';
import * as rules from './rules.js';

const $ = (id) => document.getElementById(id);
const LOG_LINES = 300;
const STORAGE_KEY = 'mavo.game';
const HINT_MS = 1000;

// The strength settings whose rating was measured (README, "Playing against Mavo"): the
// UCI_Elo sent and the rating the calibration games gave it.
const MEASURED_LEVELS = [
  { elo: 1000, measured: 979 },
  { elo: 1200, measured: 1229 },
  { elo: 1400, measured: 1398 },
  { elo: 1600, measured: 1677 },
];
const FULL_STRENGTH_ELO = 1790;  // full strength on the same ladder

// The engine takes a draw offered after move 30 when its score is within this many
// centipawns of 0: a level position it does not expect to win.
const DRAW_MARGIN_CP = 25;
const DRAW_AFTER_MOVE = 30;

// The review of a game searches each of its positions this long at full strength.
const REVIEW_MS = 200;

// The game played: its start and moves (UCI, castling as king takes rook), who plays which
// side, the clock and a result that the rules alone do not give (a flag, resignation,
// agreement). Kept in localStorage after every change.
let game = null;
let viewPly = 0;               // the position shown, in plies from the start
let analysis = null;           // in analysis mode: { start, chess960, moves } being looked at
let turnStartedAt = 0;         // performance.now() when the side to move started its turn
let search = null;             // the search whose answer is wanted: { kind, turn, ... }
let staleSearches = 0;         // stopped searches whose best moves are to be dropped
let afterStale = [];           // what waits for those best moves
let sentOptions = {};          // option values the engine has been given
let levelsOffered = false;
let ready = false;
let lastEngineScore = null;    // centipawns from the engine's side, its last search in play
let analysisLines = [];
let hintArrow = null;
// The review of the analysed moves: { key, scores (per ply, White's side), next, running }.
let review = null;

const board = new Chessboard($('board'), {
  position: rules.boardFen(rules.positionFromFen(rules.INITIAL_FEN)),
  assetsUrl: 'assets/',
  style: { borderType: BORDER_TYPE.frame, pieces: { file: 'pieces/standard.svg' }, animationDuration: 150 },
  extensions: [{ class: Markers, props: { autoMarkers: MARKER_TYPE.frame } }, { class: Arrows }, { class: PromotionDialog }],
});

if (!self.crossOriginIsolated) {
  // Without isolation there is no SharedArrayBuffer and so no way to talk to a searching engine.
  $('status').textContent = 'This page needs cross-origin isolation (COOP and COEP headers): serve it with web/serve.py.';
  throw new Error('the page is not cross-origin isolated');
}

const engine = new Engine({ onLine: engineLine, onError: (text) => console.error('Mavo: ' + text) });

function send(line) {
  log('> ' + line);
  engine.send(line);
}

function log(text) {
  const pre = $('log');
  const lines = (pre.textContent ? pre.textContent.split('\n') : []).concat(text);
  pre.textContent = lines.slice(-LOG_LINES).join('\n');
}

// For the browser test and for curious users: window.mavo.send('isready').
self.mavo = { send, state: () => ({ game, viewPly, analysis: !!analysis }) };

send('uci');

function engineLine(line) {
  if (!line.startsWith('info currmove')) log(line);
  const words = line.trim().split(/\s+/);
  if (words[0] === 'option') readOption(line);
  else if (words[0] === 'uciok') send('isready');
  else if (words[0] === 'readyok' && !ready) {
    ready = true;
    start();
  } else if (words[0] === 'info' && search) readInfo(words);
  else if (words[0] === 'bestmove') bestMove(words[1]);
}

// Levels are offered only by an engine that has them, and only those it can be set to.
function readOption(line) {
  const m = line.match(/^option name UCI_Elo type spin default (-?\d+) min (-?\d+) max (-?\d+)/);
  if (!m) return;
  const [min, max] = [Number(m[2]), Number(m[3])];
  const select = $('strength');
  for (const level of MEASURED_LEVELS.filter((l) => l.elo >= min && l.elo <= max)) {
    select.add(new Option(`Elo ${level.measured} (measured at level ${level.elo})`, String(level.elo)));
  }
  select.add(new Option('Full strength', 'full', true, true));
  levelsOffered = true;
  $('strength-label').hidden = false;
}

const levelOf = (value) => MEASURED_LEVELS.find((l) => String(l.elo) === String(value));

// ---- The game record ----

function defaultTimeControl() {
  return { base: 5 * 60000, inc: 3000 };
}

function newGameRecord({ start = rules.INITIAL_FEN, chess960 = false, number = null, moves = [], player = 'w', tc = defaultTimeControl(), level = 'full' } = {}) {
  const clocks = tc.base ? { w: tc.base, b: tc.base } : null;
  const now = new Date();
  const date = `${now.getFullYear()}.${String(now.getMonth() + 1).padStart(2, '0')}.${String(now.getDate()).padStart(2, '0')}`;
  return { start, chess960, number, moves, player, tc, clocks, level, date, result: null };
}

// Positions and SAN of the game (or of what analysis looks at).
const line = () => (analysis ? analysis : game);
const replayed = () => replayOf(line());

// The clock and the page replay the game often: the last few replays are kept.
const replays = new Map();
function replayOf({ start, moves }) {
  const key = `${start}|${moves.join(' ')}`;
  let done = replays.get(key);
  if (!done) {
    done = rules.replay(start, moves);
    if (replays.size >= 4) replays.delete(replays.keys().next().value);
    replays.set(key, done);
  }
  return done;
}

// The game's result: the stored one (flag, resignation, agreement) or the rules' own.
function resultOf(positions) {
  return game.result || rules.gameEnd(positions);
}

function save() {
  if (!game) return;
  const record = { ...game, clocks: game.clocks && { w: remaining('w'), b: remaining('b') } };
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify(record));
  } catch {
    // A full or disabled storage only loses the reload.
  }
}

function restore() {
  try {
    const record = JSON.parse(localStorage.getItem(STORAGE_KEY));
    if (!record || !Array.isArray(record.moves) || !rules.positionFromFen(record.start)) return null;
    const { positions } = replayOf(record);
    record.moves = record.moves.slice(0, positions.length - 1);
    return record;
  } catch {
    return null;
  }
}

addEventListener('pagehide', save);

// ---- The clock ----

// Time left for colour in ms, counting the running turn.
function remaining(colour) {
  if (!game.clocks) return Infinity;
  const running = clockRunning() && turnOfGame() === colour;
  return game.clocks[colour] - (running ? performance.now() - turnStartedAt : 0);
}

function turnOfGame() {
  const { positions } = replayOf(game);
  return rules.turnOf(positions[positions.length - 1]);
}

// The clock runs while the game is on and the page plays it, not while it is analysed.
function clockRunning() {
  return !!game.clocks && !analysis && !editing && !game.result && !rules.gameEnd(replayOf(game).positions);
}

function formatClock(ms) {
  if (ms === Infinity) return '';
  const t = Math.max(0, ms);
  const tenths = t < 10000;
  const seconds = tenths ? Math.floor(t / 100) / 10 : Math.ceil(t / 1000);
  const minutes = Math.floor(seconds / 60);
  const rest = seconds - minutes * 60;
  return `${minutes}:${(tenths ? rest.toFixed(1) : String(rest)).padStart(tenths ? 4 : 2, '0')}`;
}

function drawClocks() {
  const shown = !!game && !!game.clocks;
  const bottom = board.getOrientation() === COLOR.white ? 'w' : 'b';
  for (const [id, colour] of [['clock-bottom', bottom], ['clock-top', bottom === 'w' ? 'b' : 'w']]) {
    const div = $(id);
    div.hidden = !shown;
    if (!shown) continue;
    div.dataset.colour = colour;
    div.querySelector('.name').textContent = playerName(colour);
    div.querySelector('.time').textContent = formatClock(remaining(colour));
    div.classList.toggle('running', clockRunning() && turnOfGame() === colour);
    div.classList.toggle('low', remaining(colour) < 10000);
  }
}

// A flag that falls ends the game, also during the engine's search.
setInterval(() => {
  if (!game || !ready) return;
  drawClocks();
  if (!clockRunning()) return;
  const turn = turnOfGame();
  if (remaining(turn) > 0) return;
  const { positions } = replayOf(game);
  game.clocks[turn] = 0;
  game.result = rules.flagResult(positions[positions.length - 1], turn);
  if (search) whenIdle(() => {});  // its move comes too late
  update();
  save();
}, 100);

function playerName(colour) {
  if (colour === game.player) return 'You';
  const level = levelOf(game.level);
  return level ? `Mavo ${level.measured}` : 'Mavo';
}

// ---- Searches ----

// Runs action once no search runs, stopping one whose move would no longer fit.
function whenIdle(action) {
  if (!search && staleSearches === 0) return action();
  afterStale.push(action);
  if (search) {
    search = null;
    staleSearches++;
    send('stop');
  }
}

function setOption(name, value) {
  if (sentOptions[name] === String(value)) return;
  sentOptions[name] = String(value);
  send(`setoption name ${name} value ${value}`);
}

// The position command for plies 0..ply of line.
function positionCommand(record, ply) {
  const { positions } = replayOf(record);
  const moves = record.moves.slice(0, ply).map((text, i) => rules.engineUci(positions[i], rules.legalMove(positions[i], text), record.chess960));
  const start = record.start === rules.INITIAL_FEN && !record.chess960 ? 'startpos' : `fen ${rules.engineFen(positions[0], record.chess960)}`;
  return `position ${start}` + (moves.length ? ' moves ' + moves.join(' ') : '');
}

// kind: 'move' (the engine's move in the game), 'hint' (the best move for the player),
// 'analysis' (the shown position, until stopped), 'review' (the review's next position).
function startSearch(kind) {
  const record = kind === 'analysis' || kind === 'review' ? analysis : game;
  const ply = kind === 'analysis' ? viewPly : kind === 'review' ? review.next : game.moves.length;
  const { positions } = replayOf(record);
  const pos = positions[ply];
  const limited = kind === 'move' && levelsOffered && game.level !== 'full';
  if (levelsOffered) {
    setOption('UCI_LimitStrength', limited);
    if (limited) setOption('UCI_Elo', game.level);
  }
  setOption('MultiPV', kind === 'analysis' ? $('multipv').value : 1);
  setOption('UCI_Chess960', record.chess960);
  send(positionCommand(record, ply));
  if (kind === 'analysis') send('go infinite');
  else if (kind === 'hint') send(`go movetime ${HINT_MS}`);
  else if (kind === 'review') send(`go movetime ${REVIEW_MS}`);
  else if (game.clocks) send(`go wtime ${Math.max(1, Math.round(remaining('w')))} btime ${Math.max(1, Math.round(remaining('b')))} winc ${game.tc.inc} binc ${game.tc.inc}`);
  else send(`go movetime ${game.tc.movetime}`);
  search = { kind, pos, ply, started: performance.now(), pv: [] };
  if (kind === 'move') clearInfo();
  if (kind === 'analysis') {
    analysisLines = [];
    drawAnalysis();
  }
}

// An info line: { multipv, depth, score: { mate, value } from the searching side, nodes, time, pv }.
function parseInfo(words) {
  const info = { multipv: 1, pv: [] };
  for (let i = 1; i < words.length; i++) {
    const word = words[i];
    if (word === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    }
    if (word === 'score') {
      info.score = { mate: words[i + 1] === 'mate', value: Number(words[i + 2]) };
      i += 2;
    } else if (['multipv', 'depth', 'nodes', 'time', 'nps'].includes(word)) info[word] = Number(words[++i]);
  }
  return info;
}

// A score from the searching side as text from White's side.
function scoreText(score, turn) {
  const value = turn === 'w' ? score.value : -score.value;
  if (score.mate) return value > 0 ? `#${value}` : `#-${-value}`;
  return (value >= 0 ? '+' : '') + (value / 100).toFixed(2);
}

function readInfo(words) {
  const info = parseInfo(words);
  const turn = rules.turnOf(search.pos);
  if (search.kind === 'analysis') {
    if (!info.score || info.pv.length === 0) {
      if (info.nodes) search.nodes = info.nodes;
      return;
    }
    analysisLines[info.multipv - 1] = info;
    search.nodes = info.nodes;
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
    $('score').textContent = scoreText(info.score, turn);
    lastEngineScore = info.score.mate ? (info.score.value > 0 ? 100000 : -100000) : info.score.value;
  }
  if (info.pv.length) {
    search.pv = info.pv;
    $('pv').textContent = rules.sanLine(search.pos, info.pv).join(' ');
  }
}

function bestMove(text) {
  if (staleSearches > 0) {
    if (--staleSearches === 0) {
      const actions = afterStale;
      afterStale = [];
      // One may start a search: the next then stops it first.
      for (const action of actions) whenIdle(action);
    }
    return;
  }
  const finished = search;
  search = null;
  if (!finished) return;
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

function clearInfo() {
  for (const id of ['depth', 'score', 'pv']) $(id).textContent = '–';
}

// ---- Moves ----

// Plays move at the end of the game (or at the shown ply in analysis), then lets the engine
// answer when it is its turn. A move made on the board is there already: only the engine's
// is animated (a click during an animation would be lost).
function playMove(move, animated = false) {
  hintArrow = null;
  if (analysis) {
    const text = rules.uciOf(move);
    if (analysis.moves[viewPly] !== text) analysis.moves = analysis.moves.slice(0, viewPly).concat(text);
    viewPly++;
    if (review && review.running && review.key !== reviewKey()) stopReview();
    update(animated);
    return;
  }
  const mover = turnOfGame();
  if (game.clocks) {
    const left = remaining(mover);
    game.clocks[mover] = left + game.tc.inc;
  }
  turnStartedAt = performance.now();
  game.moves.push(rules.uciOf(move));
  viewPly = game.moves.length;
  save();
  update(animated);
  engineToMove();
}

// Starts the engine's search when the game waits for its move.
function engineToMove() {
  if (analysis || search || game.result) return;
  const { positions } = replayOf(game);
  if (rules.gameEnd(positions)) return;
  if (rules.turnOf(positions[positions.length - 1]) !== game.player) {
    startSearch('move');
    update();
  }
}

function showHint(pos, move) {
  const to = rules.engineUci(pos, move, false).slice(2, 4);
  hintArrow = { from: rules.makeSquare(move.from), to: game.chess960 ? rules.makeSquare(move.to) : to };
}

// ---- Drawing ----

let shownBoard = '';
function update(animated = false) {
  if (!game) return;
  if (editing) return drawEditor();
  const { positions, sans } = replayed();
  viewPly = Math.min(viewPly, positions.length - 1);
  const pos = positions[viewPly];
  const fen = rules.boardFen(pos);
  if (fen !== shownBoard) {
    shownBoard = fen;
    board.setPosition(fen, animated);
  }
  board.removeMarkers(MARKER_TYPE.square);
  board.removeMarkers(MARKER_TYPE.circleDanger);
  const record = line();
  if (viewPly > 0) {
    const last = rules.legalMove(positions[viewPly - 1], record.moves[viewPly - 1]);
    const shownMove = rules.engineUci(positions[viewPly - 1], last, record.chess960);
    board.addMarker(MARKER_TYPE.square, shownMove.slice(0, 2));
    board.addMarker(MARKER_TYPE.square, shownMove.slice(2, 4));
  }
  if (pos.isCheck()) board.addMarker(MARKER_TYPE.circleDanger, rules.makeSquare(pos.board.kingOf(pos.turn)));

  const list = $('moves');
  list.replaceChildren();
  const shownReview = reviewShown();
  const marks = [];
  list.classList.toggle('reviewed', !!shownReview);
  const first = positions[0];
  let number = first.fullmoves;
  let item = null;
  sans.forEach((san, i) => {
    const white = rules.turnOf(positions[i]) === 'w';
    if (!item || white) {
      item = document.createElement('li');
      item.append(Object.assign(document.createElement('span'), { className: 'number', textContent: `${number}.` }));
      if (!white) item.append(Object.assign(document.createElement('span'), { className: 'ellipsis', textContent: '…' }));
      list.append(item);
    }
    const span = document.createElement('span');
    span.className = 'move';
    span.textContent = san;
    span.dataset.ply = String(i + 1);
    if (i + 1 === viewPly) span.classList.add('current');
    const score = shownReview && shownReview.scores[i + 1];
    if (score) {
      // Beside the move, not in its text: the list still reads as the game's moves.
      const mark = reviewMark(shownReview.scores, i + 1, white ? 'w' : 'b');
      span.dataset.review = `${mark} ${score.text}`.trim();
      if (mark) {
        span.dataset.mark = MARK_NAMES[mark][0];
        marks.push({ colour: white ? 'w' : 'b', mark });
      }
    }
    item.append(span);
    if (!white) number++;
  });
  // The move shown kept in sight inside the list, without scrolling the page.
  const current = list.querySelector('.current');
  if (current) {
    const [at, box] = [current.getBoundingClientRect(), list.getBoundingClientRect()];
    if (at.top < box.top || at.bottom > box.bottom) list.scrollTop += at.top - box.top - box.height / 2;
  }

  const result = analysis ? null : resultOf(replayOf(game).positions);
  $('result').hidden = !result;
  $('result').textContent = result ? `${result.result.replaceAll('1/2', '½')} ${result.reason}` : '';
  $('result').dataset.result = result ? result.result : '';
  const atEnd = viewPly === positions.length - 1;
  const engineTurn = !analysis && rules.turnOf(positions[positions.length - 1]) !== game.player;
  const state = !ready ? 'loading' : analysis ? 'analysis' : result ? 'over' : engineTurn ? 'engine' : 'player';
  document.body.dataset.state = state;
  document.body.dataset.mode = analysis ? 'analysis' : 'play';
  $('status').textContent = {
    loading: 'Loading the engine…',
    over: 'Game over',
    engine: 'Mavo is thinking…',
    player: atEnd ? 'Your move' : 'Your move (you are looking at an earlier position)',
    analysis: 'Analysis: moves for both sides',
  }[state];
  $('move-now').disabled = !(search && search.kind === 'move');
  // A game ended on the board may be taken back; a flag, resignation or agreement stands.
  $('take-back').disabled = !(state === 'player' || (state === 'over' && !game.result)) || game.moves.length === 0 || !atEnd;
  $('hint').disabled = state !== 'player' || !atEnd || !!search;
  $('offer-draw').disabled = state !== 'player' || !atEnd;
  $('resign').disabled = state !== 'player' && state !== 'engine';
  $('analyse').textContent = analysis ? 'Back to the game' : result ? 'Analyse the game' : 'Analyse';
  $('nav-first').disabled = $('nav-back').disabled = viewPly === 0;
  $('nav-forward').disabled = $('nav-last').disabled = atEnd;
  $('evalbar').hidden = !analysis;
  $('review').disabled = !analysis || analysis.moves.length === 0;
  $('review').textContent = review && review.running ? 'Stop the review' : 'Review the game';
  $('review-summary').hidden = !shownReview;
  if (shownReview) {
    const done = `${shownReview.next} of ${positions.length}`;
    $('review-summary').textContent = shownReview.running
      ? `Reviewing, ${REVIEW_MS / 1000} s a position: ${done} done…`
      : shownReview.stopped
        ? `Review stopped after ${done} positions: ${reviewSummary(marks)}`
        : `Reviewed: ${reviewSummary(marks)}`;
  }

  board.removeArrows();
  if (hintArrow && state === 'player' && atEnd) board.addArrow(ARROW_TYPE.success, hintArrow.from, hintArrow.to);
  if (analysis) drawAnalysis();
  drawClocks();

  board.disableMoveInput();
  const canMove = analysis ? !rules.gameEnd(positions.slice(0, viewPly + 1)) : state === 'player' && atEnd;
  if (canMove) board.enableMoveInput(moveInput, analysis ? undefined : game.player === 'w' ? COLOR.white : COLOR.black);
  followAnalysis();
}

// The lines, the bar and the arrow of the analysis.
function drawAnalysis() {
  if (!analysis || !search || search.kind !== 'analysis') return;
  const turn = rules.turnOf(search.pos);
  const list = $('lines');
  list.replaceChildren();
  for (const info of analysisLines) {
    if (!info) continue;
    const item = document.createElement('li');
    const score = Object.assign(document.createElement('span'), { className: 'line-score', textContent: scoreText(info.score, turn) });
    const moves = Object.assign(document.createElement('span'), { className: 'line-moves', textContent: rules.numberedMoves(search.pos, rules.sanLine(search.pos, info.pv), '…').join(' ') });
    item.append(score, ' ', moves);
    list.append(item);
  }
  const elapsed = Math.max(1, search.time || 0);
  const nodes = search.nodes || 0;
  $('analysis-stats').textContent = search.depth
    ? `depth ${search.depth}, ${nodes.toLocaleString('en')} nodes, ${Math.round(nodes / elapsed).toLocaleString('en')} kN/s`
    : 'searching…';
  const best = analysisLines[0];
  board.removeArrows(ARROW_TYPE.info);
  if (best && best.pv[0]) {
    const move = rules.legalMove(search.pos, best.pv[0]);
    if (move) {
      const text = analysis.chess960 ? rules.uciOf(move) : rules.engineUci(search.pos, move, false);
      board.addArrow(ARROW_TYPE.info, text.slice(0, 2), text.slice(2, 4));
    }
  }
  drawBar(best ? best.score : null, turn);
}

// The bar for score from turn's side, or for the result of a game over on the board.
function drawBar(score, turn, result = null) {
  let white = 50, text = '';
  if (result) {
    white = result === '1-0' ? 100 : result === '0-1' ? 0 : 50;
    text = result.replace('1/2-1/2', '½');
  } else if (score) {
    const value = turn === 'w' ? score.value : -score.value;
    if (score.mate) {
      white = value > 0 ? 100 : 0;
      text = value > 0 ? `#${value}` : `#-${-value}`;
    } else {
      white = 100 / (1 + Math.exp(-value / 250));
      text = Math.abs(value) < 5 ? '0.0' : (value > 0 ? '+' : '') + (value / 100).toFixed(1);
    }
  }
  $('evalbar-white').style.height = `${white}%`;
  $('evalbar-text').textContent = text;
  $('evalbar').dataset.score = text;
  $('evalbar').dataset.side = white >= 50 ? 'w' : 'b';
}

function moveInput(event) {
  const { positions } = replayed();
  const pos = positions[viewPly];
  const chess960 = line().chess960;
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted: {
      const targets = rules.targets(pos, event.squareFrom, chess960);
      board.removeLegalMovesMarkers();
      board.addLegalMovesMarkers(targets.map((to) => ({ to })));
      return targets.length > 0;
    }
    case INPUT_EVENT_TYPE.validateMoveInput: {
      board.removeLegalMovesMarkers();
      const move = rules.boardMove(pos, event.squareFrom, event.squareTo);
      if (!move) return false;
      if (rules.isPromotion(pos, event.squareFrom, event.squareTo)) {
        const colour = pos.turn === 'white' ? COLOR.white : COLOR.black;
        board.showPromotionDialog(event.squareTo, colour, (choice) => {
          if (choice.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
            const role = { q: 'queen', r: 'rook', b: 'bishop', n: 'knight' }[choice.piece.charAt(1)];
            playMove(rules.boardMove(pos, event.squareFrom, event.squareTo, role));
          } else {
            shownBoard = '';
            update();
          }
        });
        return true;
      }
      // The board shows the piece moved; castling, en passant and the like need the whole position.
      event.chessboard.state.moveInputProcess.then(() => {
        shownBoard = '';
        playMove(move);
      });
      return true;
    }
    case INPUT_EVENT_TYPE.moveInputCanceled:
      board.removeLegalMovesMarkers();
      return true;
    default:
      return true;
  }
}

// ---- Analysis ----

function analyse() {
  if (analysis) {
    if (review && review.running) Object.assign(review, { running: false, stopped: true });
    whenIdle(() => {
      analysis = null;
      viewPly = game.moves.length;
      turnStartedAt = performance.now();
      update();
      engineToMove();
    });
    return;
  }
  whenIdle(() => {
    if (game.clocks) game.clocks = { w: remaining('w'), b: remaining('b') };
    analysis = { start: game.start, chess960: game.chess960, moves: [...game.moves] };
    hintArrow = null;
    update();
  });
}

// The analysis follows the shown position: each change of it starts a new search. A review
// running has the engine to itself.
let analysedKey = null;
function followAnalysis() {
  if (!analysis || !ready || (review && review.running)) {
    analysedKey = null;
    return;
  }
  const key = `${analysis.moves.slice(0, viewPly).join(' ')}|${$('multipv').value}`;
  if (key === analysedKey) return;
  analysedKey = key;
  whenIdle(() => {
    if (!analysis) return;
    const { positions } = replayOf(analysis);
    const end = rules.gameEnd(positions.slice(0, viewPly + 1));
    if (end) {
      analysisLines = [];
      $('lines').replaceChildren();
      $('analysis-stats').textContent = 'the game is over in this position';
      board.removeArrows(ARROW_TYPE.info);
      drawBar(null, 'w', end.result);
      return;
    }
    startSearch('analysis');
  });
}

// ---- Reviewing a game ----

// The review of the analysed moves, move by move: each position searched REVIEW_MS, the
// score after each move shown beside it, and a move that throws away winning chances marked.
const reviewKey = () => `${analysis.start}|${analysis.moves.join(' ')}`;
const reviewShown = () => (analysis && review && review.key === reviewKey() ? review : null);

function startReview() {
  if (!analysis || analysis.moves.length === 0) return;
  review = { key: reviewKey(), scores: [], next: 0, running: true };
  analysisLines = [];
  $('lines').replaceChildren();
  board.removeArrows(ARROW_TYPE.info);
  drawBar(null, 'w');
  $('analysis-stats').textContent = '–';
  whenIdle(reviewNext);
  update();
}

function stopReview() {
  if (!review || !review.running) return;
  review.running = false;
  review.stopped = true;
  whenIdle(() => {});  // drops the running search's answer
  update();
}

// Scores the positions the rules end without a search, searches the next other one.
function reviewNext() {
  if (!review || !review.running || review.key !== reviewKey()) return;
  const { positions } = replayOf(analysis);
  while (review.next < positions.length) {
    const end = rules.gameEnd(positions.slice(0, review.next + 1));
    if (!end) break;
    const cp = end.result === '1-0' ? MATE_CP : end.result === '0-1' ? -MATE_CP : 0;
    review.scores[review.next++] = { cp, text: end.result.replace('1/2-1/2', '½-½') };
  }
  if (review.next >= positions.length) {
    review.running = false;
    update();
    return;
  }
  startSearch('review');
  update();
}

const MATE_CP = 100000;

function reviewed(finished) {
  if (!review || !review.running || review.key !== reviewKey()) return;
  const score = finished.score || { mate: false, value: 0 };
  const turn = rules.turnOf(finished.pos);
  const own = score.mate ? Math.sign(score.value || -1) * (MATE_CP - Math.abs(score.value)) : score.value;
  review.scores[finished.ply] = { cp: turn === 'w' ? own : -own, text: scoreText(score, turn) };
  review.next = finished.ply + 1;
  reviewNext();
}

// Winning chances from White's side, -1 to 1, on the curve of the evaluation bar.
const chances = (cp) => 2 / (1 + Math.exp(-cp / 250)) - 1;

// The mark of the move to ply: what its side lost in winning chances by it.
function reviewMark(scores, ply, mover) {
  const [before, after] = [scores[ply - 1], scores[ply]];
  if (!before || !after) return '';
  const lost = (chances(before.cp) - chances(after.cp)) * (mover === 'w' ? 1 : -1);
  return lost >= 0.3 ? '??' : lost >= 0.2 ? '?' : lost >= 0.1 ? '?!' : '';
}

const MARK_NAMES = { '??': ['blunder', 'blunders'], '?': ['mistake', 'mistakes'], '?!': ['inaccuracy', 'inaccuracies'] };

// marks: [{ colour, mark }] of the moves reviewed.
function reviewSummary(marks) {
  const side = (colour) => {
    const counts = Object.entries(MARK_NAMES).map(([mark, names]) => {
      const n = marks.filter((m) => m.colour === colour && m.mark === mark).length;
      return `${n} ${names[n === 1 ? 0 : 1]}`;
    });
    return `${colour === 'w' ? 'White' : 'Black'} ${counts.join(', ')}`;
  };
  return `${side('w')}; ${side('b')}.`;
}

// ---- Board editor ----

// The position being set up: its pieces by square (0 = a1, as rules.piecesOf gives them) and
// the piece the clicks put down ('' takes pieces off). The game waits meanwhile, its clock
// and its analysis stopped.
let editing = null;

const PALETTE = ['wk', 'wq', 'wr', 'wb', 'wn', 'wp', '', 'bk', 'bq', 'br', 'bb', 'bn', 'bp'];
const ROLE_NAMES = { k: 'king', q: 'queen', r: 'rook', b: 'bishop', n: 'knight', p: 'pawn' };
for (const piece of PALETTE) {
  const button = document.createElement('button');
  button.dataset.piece = piece;
  button.title = piece ? `${piece[0] === 'w' ? 'White' : 'Black'} ${ROLE_NAMES[piece[1]]}` : 'Take pieces off';
  if (piece) button.innerHTML = `<svg viewBox="0 0 40 40"><use href="assets/pieces/standard.svg#${piece}"></use></svg>`;
  else button.textContent = '✕';
  button.addEventListener('click', () => {
    editing.picked = piece;
    drawEditor();
  });
  $('palette').append(button);
}

function editBoard() {
  if (!game || editing) return;
  if (review && review.running) Object.assign(review, { running: false, stopped: true });
  whenIdle(() => {
    const pos = replayed().positions[viewPly];
    if (game.clocks && clockRunning()) game.clocks = { w: remaining('w'), b: remaining('b') };
    editing = { pieces: rules.piecesOf(pos), picked: 'wk' };
    notice('');
    $('editor-turn').value = rules.turnOf(pos);
    hintArrow = null;
    board.disableMoveInput();
    board.removeArrows();
    board.removeMarkers();
    board.enableSquareSelect(POINTER_EVENTS.pointerdown, editSquare);
    drawEditor();
  });
}

function editSquare(event) {
  const square = rules.parseSquare(event.square || '');
  if (square === undefined) return;
  const piece = editing.picked;
  editing.pieces[square] = piece && editing.pieces[square] !== piece ? piece : null;
  drawEditor();
}

const editorFen = () => rules.fenOfPieces(editing.pieces, $('editor-turn').value);

function drawEditor() {
  const fen = editorFen();
  shownBoard = fen.split(' ')[0];
  board.setPosition(shownBoard, false);
  const problem = rules.setupProblem(fen);
  $('editor-fen').textContent = problem ? `Not yet a position to play: ${problem}.` : fen;
  $('editor-fen').classList.toggle('problem', !!problem);
  $('editor-play').disabled = $('editor-analyse').disabled = !!problem;
  for (const button of $('palette').children) button.classList.toggle('picked', button.dataset.piece === editing.picked);
  document.body.dataset.state = 'edit';
  document.body.dataset.mode = 'edit';
  $('status').textContent = 'Board editor';
  $('result').hidden = true;
  $('evalbar').hidden = true;
  drawClocks();
}

function endEditing() {
  if (!editing) return;
  editing = null;
  board.disableSquareSelect(POINTER_EVENTS.pointerdown);
  shownBoard = '';
}

function startFromEditor(toAnalyse) {
  const fen = editorFen();
  if (rules.setupProblem(fen) || !mayDiscard()) return;
  beginGame({ start: rules.fenOf(rules.positionFromFen(fen)), chess960: false, moves: [] });
  if (toAnalyse) whenIdle(analyse);
}

$('edit-board').addEventListener('click', editBoard);
$('editor-turn').addEventListener('change', drawEditor);
$('editor-initial').addEventListener('click', () => {
  editing.pieces = rules.piecesOf(rules.positionFromFen(rules.INITIAL_FEN));
  $('editor-turn').value = 'w';
  drawEditor();
});
$('editor-empty').addEventListener('click', () => {
  editing.pieces = Array(64).fill(null);
  drawEditor();
});
$('editor-play').addEventListener('click', () => startFromEditor(false));
$('editor-analyse').addEventListener('click', () => startFromEditor(true));
$('editor-cancel').addEventListener('click', () => {
  endEditing();
  turnStartedAt = performance.now();
  analysedKey = null;
  update();
  engineToMove();
});

// ---- Starting, ending, loading games ----

function inProgress() {
  return game && game.moves.length > 0 && !resultOf(replayOf(game).positions);
}

// Asks before a game in progress is thrown away.
function mayDiscard() {
  return !inProgress() || confirm('Abandon the game in progress?');
}

function timeControlChosen() {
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

function chess960Chosen() {
  const text = $('chess960-number').value.trim();
  const n = text === '' ? Math.floor(Math.random() * 960) : Math.trunc(Number(text));
  return Number.isInteger(n) && n >= 0 && n <= 959 ? n : null;
}

// Starts a game from the page's settings (and start, moves when given: a FEN or a PGN).
function beginGame(from = {}) {
  const chess960 = from.chess960 ?? $('variant').value === 'chess960';
  let number = null, start = from.start;
  if (!start && chess960) {
    number = chess960Chosen();
    if (number === null) return notice('The Chess960 position is a number from 0 to 959.');
    start = rules.chess960Fen(number);
  }
  whenIdle(() => {
    endEditing();
    analysis = null;
    review = null;
    game = newGameRecord({ start: start || rules.INITIAL_FEN, chess960, number, moves: from.moves || [], player: from.player || $('colour').value, tc: timeControlChosen(), level: $('strength').value || 'full' });
    game.result = from.result || null;
    viewPly = game.moves.length;
    turnStartedAt = performance.now();
    hintArrow = null;
    lastEngineScore = null;
    send('ucinewgame');
    orient();
    clearInfo();
    notice(from.notice || (number !== null ? `Chess960 position ${number}` : ''));
    save();
    update();
    engineToMove();
  });
}

function orient() {
  const orientation = game.player === 'w' ? COLOR.white : COLOR.black;
  if (board.getOrientation() !== orientation) board.setOrientation(orientation);  // a turn redraws the board
}

function notice(text) {
  $('notice').hidden = !text;
  $('notice').textContent = text;
}

function start() {
  // Once the engine runs, the page's files are kept for offline use (a service worker needs
  // a page served over https or from this machine).
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`Mavo works online only here: ${error.message}`));
  const saved = restore();
  if (saved) {
    game = saved;
    viewPly = game.moves.length;
    turnStartedAt = performance.now();
    $('colour').value = game.player;
    if (levelsOffered && [...$('strength').options].some((o) => o.value === game.level)) $('strength').value = game.level;
    send('ucinewgame');
    orient();
    notice('The game goes on from where it was left.');
    update();
    engineToMove();
    return;
  }
  beginGame();
}

function endGame(result, reason) {
  whenIdle(() => {
    game.result = { result, reason };
    hintArrow = null;
    save();
    update();
  });
}

// ---- PGN ----

function pgnOf() {
  const { positions, sans } = replayOf(game);
  const result = resultOf(positions);
  const level = levelOf(game.level);
  const engineName = level ? `Mavo (level ${level.elo})` : 'Mavo';
  const engineElo = level ? level.measured : FULL_STRENGTH_ELO;
  const names = { w: game.player === 'w' ? 'You' : engineName, b: game.player === 'b' ? 'You' : engineName };
  const tc = game.clocks ? `${game.tc.base / 1000}+${game.tc.inc / 1000}` : '-';
  const tags = [
    ['Event', 'Game against Mavo'],
    ['Site', location.origin],
    ['Date', game.date],
    ['Round', '-'],
    ['White', names.w],
    ['Black', names.b],
    ['Result', result ? result.result : '*'],
    [game.player === 'w' ? 'BlackElo' : 'WhiteElo', String(engineElo)],
    ['TimeControl', tc],
  ];
  if (game.chess960) tags.push(['Variant', 'Chess960']);
  if (result && game.result && /time/.test(result.reason)) tags.push(['Termination', 'time forfeit']);
  return rules.makeGamePgn(tags, game.start, sans, game.chess960);
}

$('copy-pgn').addEventListener('click', async () => {
  const text = pgnOf();
  try {
    await navigator.clipboard.writeText(text);
    notice('PGN copied.');
  } catch {
    $('import-text').value = text;
    notice('The clipboard is not open to this page: the PGN is in the text box.');
  }
});

$('download-pgn').addEventListener('click', () => {
  const url = URL.createObjectURL(new Blob([pgnOf()], { type: 'application/x-chess-pgn' }));
  const a = Object.assign(document.createElement('a'), { href: url, download: `mavo-${game.date.replaceAll('.', '-')}.pgn` });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
});

// A PGN loaded to play on from its last position (you with the side to move, the engine with
// the other), or to analyse from its first, with the result it gives.
async function loadPgn(toAnalyse) {
  const read = await rules.readPgn($('import-text').value);
  if (read.error) return notice(`PGN not loaded: ${read.error}`);
  if (!mayDiscard()) return;
  const { positions } = rules.replay(read.start, read.moves);
  const last = positions[positions.length - 1];
  const given = ['1-0', '0-1', '1/2-1/2'].includes(read.tags.Result) && !rules.gameEnd(positions);
  const result = toAnalyse && given ? { result: read.tags.Result, reason: 'as the PGN gives it' } : null;
  beginGame({ start: read.start, moves: read.moves, chess960: read.chess960, player: rules.turnOf(last), result, notice: `PGN loaded: ${read.moves.length} plies.` });
  if (toAnalyse) {
    whenIdle(() => {
      analyse();
      whenIdle(() => step(0));
    });
  }
}
$('load-pgn').addEventListener('click', () => loadPgn(false));
$('analyse-pgn').addEventListener('click', () => loadPgn(true));

$('set-up-fen').addEventListener('click', () => {
  const text = $('import-text').value.trim();
  const pos = rules.positionFromFen(text);
  if (!pos) return notice('Not a legal position in FEN.');
  if (!mayDiscard()) return;
  const chess960 = $('variant').value === 'chess960';
  beginGame({ start: rules.fenOf(pos), chess960, moves: [] });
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
  if (game && !game.clocks && tc.movetime) {
    game.tc = tc;
    save();
  }
});
$('variant').addEventListener('change', () => ($('chess960-number-box').hidden = $('variant').value !== 'chess960'));
$('strength').addEventListener('change', () => {
  // Takes effect at the engine's next move.
  if (game) {
    game.level = $('strength').value;
    save();
    drawClocks();
  }
});
$('multipv').addEventListener('change', () => update());
$('flip').addEventListener('click', () => {
  board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white, true);
  drawClocks();
});
$('move-now').addEventListener('click', () => {
  if (search && search.kind === 'move') send('stop');
});
$('hint').addEventListener('click', () => {
  if (!search && document.body.dataset.state === 'player') {
    startSearch('hint');
    update();
  }
});
$('resign').addEventListener('click', () => {
  if (!confirm('Resign the game?')) return;
  endGame(game.player === 'w' ? '0-1' : '1-0', `${game.player === 'w' ? 'White' : 'Black'} resigns`);
});
$('offer-draw').addEventListener('click', () => {
  const { positions } = replayOf(game);
  const moveNumber = positions[positions.length - 1].fullmoves;
  const accepts = moveNumber > DRAW_AFTER_MOVE && lastEngineScore !== null && Math.abs(lastEngineScore) <= DRAW_MARGIN_CP;
  const margin = (DRAW_MARGIN_CP / 100).toFixed(2);
  if (accepts) endGame('1/2-1/2', 'Draw agreed');
  else if (moveNumber <= DRAW_AFTER_MOVE) notice(`Mavo declines: it takes no draw before move ${DRAW_AFTER_MOVE + 1}.`);
  else {
    const own = lastEngineScore === null ? '' : Math.abs(lastEngineScore) >= 100000 ? ' (it sees a mate)' : ` (it has ${(lastEngineScore >= 0 ? '+' : '') + (lastEngineScore / 100).toFixed(2)})`;
    notice(`Mavo declines the draw: it takes one only when its own score is within ${margin} of 0${own}.`);
  }
});
$('take-back').addEventListener('click', () =>
  whenIdle(() => {
    // Back to the last position where the player was to move.
    const { positions } = replayOf(game);
    let n = game.moves.length - 1;
    while (n > 0 && rules.turnOf(positions[n]) !== game.player) n--;
    if (rules.turnOf(positions[n]) !== game.player) return;
    game.moves = game.moves.slice(0, n);
    game.result = null;
    viewPly = n;
    turnStartedAt = performance.now();
    hintArrow = null;
    clearInfo();
    save();
    update();
  }),
);
$('analyse').addEventListener('click', analyse);
$('review').addEventListener('click', () => (review && review.running ? stopReview() : startReview()));

function step(ply) {
  if (editing) return;
  const { positions } = replayed();
  viewPly = Math.max(0, Math.min(positions.length - 1, ply));
  update(true);
}
$('nav-first').addEventListener('click', () => step(0));
$('nav-back').addEventListener('click', () => step(viewPly - 1));
$('nav-forward').addEventListener('click', () => step(viewPly + 1));
$('nav-last').addEventListener('click', () => step(Infinity));
$('moves').addEventListener('click', (event) => {
  const ply = event.target.closest('[data-ply]')?.dataset.ply;
  if (ply) step(Number(ply));
});
addEventListener('keydown', (event) => {
  if (event.target.closest('input, textarea, select')) return;
  if (event.key === 'ArrowLeft') step(viewPly - 1);
  else if (event.key === 'ArrowRight') step(viewPly + 1);
});
