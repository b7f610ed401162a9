// The page: games against Mavo on a Fischer clock or a time per move, and an analysis board.
// Its parts: rules.js (rules and notation, on chessops), tree.js (the game's tree of moves,
// PGN in and out), game.js (the game record, its clocks and storage), uci.js (the engine
// client), review.js, editor.js, views.js (drawing). This file holds the one state object
// and wires them to the board (cm-chessboard), the buttons and the engine's worker.
import { Chessboard, COLOR, INPUT_EVENT_TYPE, BORDER_TYPE } from './lib/cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from './lib/cm-chessboard/src/extensions/markers/Markers.js';
import { Arrows, ARROW_TYPE } from './lib/cm-chessboard/src/extensions/arrows/Arrows.js';
import { PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE } from './lib/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Engine } from './engine.js';
import { createEditor } from './editor.js';
import * as games from './game.js';
import { MEASURED_LEVELS } from './levels.js';
import { MARK_NAMES, REVIEW_MS, annotated, reviewMark, reviewSummary, whiteCp, MATE_CP } from './review.js';
import * as rules from './rules.js';
import { playSound } from './sound.js';
import * as tree from './tree.js';
import { EngineClient } from './uci.js';
import * as views from './views.js';

const $ = views.$;
const LOG_LINES = 300;
const STORAGE_KEY = 'mavo.game';
const SETTINGS_KEY = 'mavo.settings';
const HINT_MS = 1000;

// The engine takes a draw offered after move 30 when its score is within this many
// centipawns of 0: a level position it does not expect to win.
const DRAW_MARGIN_CP = 25;
const DRAW_AFTER_MOVE = 30;

// Everything the page knows. The record looked at is state.analysis in analysis (the game's
// own tree when the game is over, a copy while it goes on), else state.game; state.line is a
// line of its tree and state.ply how many of its moves the board shows.
const state = {
  ready: false,
  levelsOffered: false,
  game: null,
  analysis: null,
  line: [],
  ply: 0,
  turnStartedAt: 0,      // performance.now() when the side to move started its turn
  lastEngineScore: null, // centipawns from the engine's side, its last search in play
  analysisLines: [],
  hintArrow: null,
  review: null,          // { key, scores (per ply, White's side), next, running, stopped }
  premove: null,         // { from, to } made while the engine thinks
  sounds: 0,             // sounds played, for the browser test
  settings: { sounds: true, showThinking: false },
  inputMode: '',         // what the board's move input is set up for
  orientation: 'w',      // the side at the bottom of the board
  analysedKey: null,
};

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

function log(text) {
  const pre = $('log');
  const lines = (pre.textContent ? pre.textContent.split('\n') : []).concat(text);
  pre.textContent = lines.slice(-LOG_LINES).join('\n');
}

const engine = new Engine({ onLine: (line) => client.receive(line), onError: (text) => console.error('Mavo: ' + text) });
const client = new EngineClient((line) => engine.send(line), { log, option: readOption, ready: start, info: readInfo, bestmove: bestMove });

// For the browser test and for curious users: window.mavo.send('isready').
self.mavo = {
  send: (line) => client.send(line),
  state: () => ({ game: state.game && { start: state.game.start, chess960: state.game.chess960, moves: games.moves(state.game).map((n) => n.data.uci) }, viewPly: state.ply, analysis: !!state.analysis, premove: state.premove, sounds: state.sounds }),
  pgn: () => pgnOf(),
};

client.start();

// Levels are offered only by an engine that has them, and only those it can be set to.
function readOption(option) {
  if (option.name === 'UCI_Elo' && option.type === 'spin') {
    const select = $('strength');
    for (const level of MEASURED_LEVELS.filter((l) => l.elo >= option.min && l.elo <= option.max)) {
      select.add(new Option(`Elo ${level.measured} (measured at level ${level.elo})`, String(level.elo)));
    }
    select.add(new Option('Full strength', 'full', true, true));
    state.levelsOffered = true;
    $('strength-label').hidden = false;
  }
}

// ---- Settings the player keeps ----

try {
  Object.assign(state.settings, JSON.parse(localStorage.getItem(SETTINGS_KEY)) || {});
} catch {
  // Defaults.
}
$('sounds').checked = state.settings.sounds;
$('show-thinking').checked = state.settings.showThinking;
for (const [id, key] of [['sounds', 'sounds'], ['show-thinking', 'showThinking']]) {
  $(id).addEventListener('change', () => {
    state.settings[key] = $(id).checked;
    try {
      localStorage.setItem(SETTINGS_KEY, JSON.stringify(state.settings));
    } catch {
      // Kept for this visit only.
    }
    update();
  });
}

// ---- The record looked at ----

const record = () => state.analysis || state.game;

// Positions and SAN of a start and line; the last few replays are kept.
const replays = new Map();
function replayOf(start, line) {
  const key = `${start}|${line.map((n) => n.data.uci).join(' ')}`;
  let done = replays.get(key);
  if (!done) {
    done = rules.replay(start, line.map((n) => n.data.uci));
    if (replays.size >= 6) replays.delete(replays.keys().next().value);
    replays.set(key, done);
  }
  return done;
}
const replayed = () => replayOf(record().start, state.line);
const gameLine = () => games.moves(state.game);
const gamePositions = () => replayOf(state.game.start, gameLine()).positions;

function showLine(line, ply) {
  state.line = line;
  state.ply = Math.max(0, Math.min(line.length, ply));
}

function save() {
  if (!state.game) return;
  const clocks = state.game.clocks && { w: remaining('w'), b: remaining('b') };
  try {
    localStorage.setItem(STORAGE_KEY, games.serialise(state.game, clocks));
  } catch {
    // A full or disabled storage only loses the reload.
  }
}
addEventListener('pagehide', save);

// ---- The clock ----

function turnOfGame() {
  const positions = gamePositions();
  return rules.turnOf(positions[positions.length - 1]);
}

// The clock runs from the game's first move while the page plays it, not while it is analysed.
function clockRunning() {
  const game = state.game;
  return games.clockStarted(game) && !state.analysis && !editor.isOpen() && !game.result && !rules.gameEnd(gamePositions());
}

const remaining = (colour) => games.remaining(state.game, colour, { running: clockRunning(), turn: turnOfGame(), now: performance.now(), startedAt: state.turnStartedAt });

function drawClocks() {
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

function positionCommand(start, chess960, line, ply) {
  const { positions } = replayOf(start, line);
  const moves = line.slice(0, ply).map((node, i) => rules.engineUci(positions[i], rules.legalMove(positions[i], node.data.uci), chess960));
  const from = start === rules.INITIAL_FEN && !chess960 ? 'startpos' : `fen ${rules.engineFen(positions[0], chess960)}`;
  return `position ${from}` + (moves.length ? ' moves ' + moves.join(' ') : '');
}

// kind: 'move' (the engine's move in the game), 'hint' (the best move for the player),
// 'analysis' (the shown position, until stopped), 'review' (the review's next position).
function startSearch(kind) {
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

function readInfo(search, info) {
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

function bestMove(finished, text) {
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

function isCapture(pos, move) {
  const target = pos.board.get(move.to);
  const piece = pos.board.get(move.from);
  if (target) return target.color !== piece.color;
  return piece.role === 'pawn' && (move.from - move.to) % 8 !== 0;
}

// Plays move at the end of the game, or in analysis at the shown position (where the game goes
// on it starts a variation), then lets the engine answer when it is its turn.
function playMove(move, byEngine = false) {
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

function sound(pos, move) {
  state.sounds++;
  playSound(isCapture(pos, move) ? 'capture' : 'move');
}

// Starts the engine's search when the game waits for its move.
function engineToMove() {
  const game = state.game;
  if (state.analysis || client.search || game.result || editor.isOpen()) return;
  const positions = gamePositions();
  if (rules.gameEnd(positions)) return;
  if (rules.turnOf(positions[positions.length - 1]) !== game.player) {
    startSearch('move');
    update();
  }
}

function showHint(pos, move) {
  const to = rules.engineUci(pos, move, false).slice(2, 4);
  state.hintArrow = { from: rules.makeSquare(move.from), to: state.game.chess960 ? rules.makeSquare(move.to) : to };
}

// ---- Drawing ----

// animated: the board's pieces glide to the new position (steps through the game, the
// engine's moves); a position set up or a move made on the board is shown at once.
function update(animated = false) {
  const game = state.game;
  if (!game) return;
  if (editor.isOpen()) return editor.draw();
  const { positions } = replayed();
  state.ply = Math.min(state.ply, positions.length - 1);
  const pos = positions[state.ply];
  const rec = record();
  const fen = rules.boardFen(pos);
  // Only a board that differs is set: a move made on the board is there already, and a new
  // position would cut the board's own animation of it short.
  if (fen !== board.getPosition()) board.setPosition(fen, animated);
  board.removeMarkers(MARKER_TYPE.square);
  board.removeMarkers(MARKER_TYPE.circleDanger);
  if (state.ply > 0) {
    const last = rules.legalMove(positions[state.ply - 1], state.line[state.ply - 1].data.uci);
    const shownMove = rules.engineUci(positions[state.ply - 1], last, rec.chess960);
    board.addMarker(MARKER_TYPE.square, shownMove.slice(0, 2));
    board.addMarker(MARKER_TYPE.square, shownMove.slice(2, 4));
  }
  if (pos.isCheck()) board.addMarker(MARKER_TYPE.circleDanger, rules.makeSquare(pos.board.kingOf(pos.turn)));
  board.removeMarkers(MARKER_TYPE.framePrimary);
  if (state.premove) for (const square of [state.premove.from, state.premove.to]) board.addMarker(MARKER_TYPE.framePrimary, square);

  const shownReview = reviewShown();
  const marks = [];
  const mainPositions = replayOf(rec.start, tree.mainline(rec.root)).positions;
  $('moves').classList.toggle('reviewed', !!shownReview);
  views.drawMoveTree($('moves'), {
    root: rec.root,
    comments: game.comments,
    start: rec.start,
    current: state.ply > 0 ? state.line[state.ply - 1] : null,
    clocks: (node) => tree.clockOf(node),
    marks: shownReview
      ? (ply, mover) => {
          const score = shownReview.scores[ply];
          if (!score) return null;
          const mark = reviewMark(shownReview.scores, ply, mover);
          if (mark) marks.push({ colour: mover, mark });
          return { text: `${mark} ${score.text}`.trim(), name: mark ? MARK_NAMES[mark][0] : '' };
        }
      : null,
  });
  drawGameInfo(rec);

  const result = state.analysis ? null : games.resultOf(game, gamePositions());
  $('result').hidden = !result;
  $('result').textContent = result ? `${result.result.replaceAll('1/2', '½')} ${result.reason}` : '';
  $('result').dataset.result = result ? result.result : '';
  const atEnd = state.ply === positions.length - 1 && (state.analysis || state.ply === gameLine().length);
  const engineTurn = !state.analysis && turnOfGame() !== game.player;
  const mode = !state.ready ? 'loading' : state.analysis ? 'analysis' : result ? 'over' : engineTurn ? 'engine' : 'player';
  document.body.dataset.state = mode;
  document.body.dataset.mode = state.analysis ? 'analysis' : 'play';
  $('status').textContent = {
    loading: 'Loading the engine…',
    over: 'Game over',
    engine: 'Mavo is thinking…',
    player: atEnd ? 'Your move' : 'Your move (you are looking at an earlier position)',
    analysis: 'Analysis: moves for both sides',
  }[mode];
  const search = client.search;
  $('move-now').disabled = !(search && search.kind === 'move');
  // A game ended on the board may be taken back; a flag, resignation or agreement stands.
  $('take-back').disabled = !(mode === 'player' || (mode === 'over' && !game.result)) || gameLine().length === 0 || !atEnd;
  $('hint').disabled = mode !== 'player' || !atEnd || !!search;
  $('offer-draw').disabled = mode !== 'player' || !atEnd;
  $('resign').disabled = mode !== 'player' && mode !== 'engine';
  $('analyse').textContent = state.analysis ? 'Back to the game' : result ? 'Analyse the game' : 'Analyse';
  $('nav-first').disabled = $('nav-back').disabled = state.ply === 0;
  $('nav-forward').disabled = $('nav-last').disabled = state.ply >= state.line.length;
  $('evalbar').hidden = !state.analysis;
  $('evalbar').dataset.flipped = String(state.orientation === 'b');
  $('info').hidden = !state.settings.showThinking;
  const current = state.ply > 0 ? state.line[state.ply - 1] : null;
  $('promote').disabled = !current || tree.onMainline(current);
  $('delete-move').disabled = !current;
  $('review').disabled = !state.analysis || mainPositions.length < 2;
  $('review').textContent = state.review && state.review.running ? 'Stop the review' : 'Review the game';
  $('review-summary').textContent = '';
  if (shownReview) {
    const done = `${shownReview.next} of ${mainPositions.length}`;
    $('review-summary').textContent = shownReview.running
      ? `Reviewing, ${REVIEW_MS / 1000} s a position: ${done} done…`
      : shownReview.stopped
        ? `Review stopped after ${done} positions: ${reviewSummary(marks)}`
        : `Reviewed: ${reviewSummary(marks)}`;
  }

  board.removeArrows(ARROW_TYPE.success);
  if (state.hintArrow && mode === 'player' && atEnd) board.addArrow(ARROW_TYPE.success, state.hintArrow.from, state.hintArrow.to);
  if (state.analysis) drawAnalysis();
  else board.removeArrows(ARROW_TYPE.info);
  drawClocks();

  // One move input for the game, kept across the engine's move: a click made while the
  // engine's move comes in is not lost, and one made before it is a premove.
  const inputMode = state.analysis ? (rules.gameEnd(positions.slice(0, state.ply + 1)) ? 'none' : 'analysis') : !result && atEnd ? `play-${game.player}` : 'none';
  if (inputMode !== state.inputMode) {
    state.inputMode = inputMode;
    board.disableMoveInput();
    if (inputMode === 'analysis') board.enableMoveInput(moveInput);
    else if (inputMode !== 'none') board.enableMoveInput(moveInput, game.player === 'w' ? COLOR.white : COLOR.black);
  }
  followAnalysis();
}

// The players, the event and the date, and the result of a game read from a PGN.
function drawGameInfo(rec) {
  const game = state.game;
  const tags = game.tags;
  if (!tags) {
    $('game-info').textContent = '';
    return;
  }
  const part = (name) => tags.get(name) && !/^\?+(\.\?+)*$/.test(tags.get(name)) ? tags.get(name) : '';
  const elo = (side) => (part(`${side}Elo`) ? ` (${part(`${side}Elo`)})` : '');
  const players = `${part('White') || 'White'}${elo('White')} – ${part('Black') || 'Black'}${elo('Black')}`;
  const rest = [part('Event'), part('Site'), part('Date'), part('Result')].filter(Boolean).join(', ');
  $('game-info').textContent = rest ? `${players}: ${rest}` : players;
}

// The lines, the bar and the arrow of the analysis.
function drawAnalysis() {
  const search = client.search;
  if (!state.analysis || !search || search.kind !== 'analysis') return;
  const turn = rules.turnOf(search.pos);
  views.drawLines($('lines'), search.pos, state.analysisLines, turn);
  const elapsed = Math.max(1, search.time || 0);
  const nodes = search.nodes || 0;
  $('analysis-stats').textContent = search.depth
    ? `depth ${search.depth}, ${nodes.toLocaleString('en')} nodes, ${Math.round(nodes / elapsed).toLocaleString('en')} kN/s`
    : 'searching…';
  const best = state.analysisLines[0];
  board.removeArrows(ARROW_TYPE.info);
  if (best && best.pv[0]) {
    const move = rules.legalMove(search.pos, best.pv[0]);
    if (move) {
      const text = state.analysis.chess960 ? rules.uciOf(move) : rules.engineUci(search.pos, move, false);
      board.addArrow(ARROW_TYPE.info, text.slice(0, 2), text.slice(2, 4));
    }
  }
  views.drawBar({ score: best ? best.score : null, turn, wdl: best && best.wdl, flipped: state.orientation === 'b' });
}

function moveInput(event) {
  const { positions } = replayed();
  const pos = positions[state.ply];
  const chess960 = record().chess960;
  // While the engine thinks, the player's move is a premove, tried once the engine has moved.
  const premoving = !state.analysis && rules.turnOf(pos) !== state.game.player;
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted: {
      if (premoving) return true;
      const targets = rules.targets(pos, event.squareFrom, chess960);
      board.removeLegalMovesMarkers();
      board.addLegalMovesMarkers(targets.map((to) => ({ to })));
      return targets.length > 0;
    }
    case INPUT_EVENT_TYPE.validateMoveInput: {
      board.removeLegalMovesMarkers();
      if (premoving) {
        state.premove = { from: event.squareFrom, to: event.squareTo };
        update();
        return false;
      }
      const move = rules.boardMove(pos, event.squareFrom, event.squareTo);
      if (!move) return false;
      // The page, not the board's input, puts the move on the board: the input is then free at
      // once for the next click (a premove the moment after, or a move the moment the engine's
      // has come), where its own animation of the move would hold it until that ends.
      if (rules.isPromotion(pos, event.squareFrom, event.squareTo)) {
        const colour = pos.turn === 'white' ? COLOR.white : COLOR.black;
        board.showPromotionDialog(event.squareTo, colour, (choice) => {
          if (choice.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
            const role = { q: 'queen', r: 'rook', b: 'bishop', n: 'knight' }[choice.piece.charAt(1)];
            playMove(rules.boardMove(pos, event.squareFrom, event.squareTo, role));
          } else {
            update();
          }
        });
        return false;
      }
      queueMicrotask(() => playMove(move));
      return false;
    }
    case INPUT_EVENT_TYPE.moveInputCanceled:
      board.removeLegalMovesMarkers();
      return true;
    default:
      return true;
  }
}

// A click on the board away from the player's own pieces cancels a premove.
$('board').addEventListener('pointerdown', (event) => {
  if (!state.premove) return;
  const square = event.target.closest('[data-square]')?.dataset.square;
  const pos = replayed().positions[state.ply];
  const piece = square && pos.board.get(rules.parseSquare(square));
  if (!piece || rules.turnOf({ turn: piece.color }) !== state.game.player) {
    state.premove = null;
    update();
  }
});

// ---- Analysis ----

function analyse() {
  const game = state.game;
  if (state.analysis) {
    if (state.review && state.review.running) Object.assign(state.review, { running: false, stopped: true });
    client.whenIdle(() => {
      state.analysis = null;
      showLine(gameLine(), gameLine().length);
      state.turnStartedAt = performance.now();
      save();
      update();
      engineToMove();
    });
    return;
  }
  client.whenIdle(() => {
    if (game.clocks && clockRunning()) game.clocks = { w: remaining('w'), b: remaining('b') };
    // A game over is analysed in its own tree, whose variations it keeps; one that goes on in
    // a copy, so that the game stays as it was played.
    const over = !!games.resultOf(game, gamePositions());
    const root = over ? game.root : tree.copy(game.root);
    state.analysis = { root, start: game.start, chess960: game.chess960 };
    state.premove = null;
    const line = tree.mainline(root);
    showLine(line, Math.min(state.ply, line.length));
    state.hintArrow = null;
    update();
  });
}

// The analysis follows the shown position: each change of it starts a new search. A review
// running has the engine to itself.
function followAnalysis() {
  if (!state.analysis || !state.ready || (state.review && state.review.running)) {
    state.analysedKey = null;
    return;
  }
  const key = `${state.line.slice(0, state.ply).map((n) => n.id).join(' ')}|${$('multipv').value}`;
  if (key === state.analysedKey) return;
  state.analysedKey = key;
  $('lines').style.setProperty('--lines', $('multipv').value);
  client.whenIdle(() => {
    if (!state.analysis) return;
    const { positions } = replayed();
    const end = rules.gameEnd(positions.slice(0, state.ply + 1));
    if (end) {
      state.analysisLines = [];
      $('lines').replaceChildren();
      $('analysis-stats').textContent = 'the game is over in this position';
      board.removeArrows(ARROW_TYPE.info);
      views.drawBar({ result: end.result, flipped: state.orientation === 'b' });
      return;
    }
    startSearch('analysis');
  });
}

// ---- Reviewing a game ----

// The review of the analysed main line, move by move: each position searched REVIEW_MS, the
// score after each move shown beside it, and a move that throws away winning chances marked.
const reviewKey = () => `${state.analysis.start}|${tree.mainline(state.analysis.root).map((n) => n.data.uci).join(' ')}`;
const reviewShown = () => (state.analysis && state.review && state.review.key === reviewKey() ? state.review : null);

function startReview() {
  if (!state.analysis || state.analysis.root.children.length === 0) return;
  state.review = { key: reviewKey(), scores: [], next: 0, running: true };
  state.analysisLines = [];
  $('lines').replaceChildren();
  board.removeArrows(ARROW_TYPE.info);
  views.drawBar({ flipped: state.orientation === 'b' });
  $('analysis-stats').textContent = '–';
  client.whenIdle(reviewNext);
  update();
}

function stopReview() {
  const review = state.review;
  if (!review || !review.running) return;
  review.running = false;
  review.stopped = true;
  client.whenIdle(() => {});  // drops the running search's answer
  update();
}

// Scores the positions the rules end without a search, searches the next other one.
function reviewNext() {
  const review = state.review;
  if (!review || !review.running || review.key !== reviewKey()) return;
  const { positions } = replayOf(state.analysis.start, tree.mainline(state.analysis.root));
  while (review.next < positions.length) {
    const end = rules.gameEnd(positions.slice(0, review.next + 1));
    if (!end) break;
    const cp = end.result === '1-0' ? MATE_CP : end.result === '0-1' ? -MATE_CP : 0;
    review.scores[review.next++] = { cp, text: end.result.replace('1/2-1/2', '½-½'), end: true };
  }
  if (review.next >= positions.length) {
    review.running = false;
    update();
    return;
  }
  startSearch('review');
  update();
}

function reviewed(finished) {
  const review = state.review;
  if (!review || !review.running || review.key !== reviewKey()) return;
  const score = finished.score || { mate: false, value: 0 };
  const turn = rules.turnOf(finished.pos);
  review.scores[finished.ply] = { cp: whiteCp(score, turn), text: views.scoreText(score, turn) };
  review.next = finished.ply + 1;
  reviewNext();
}

// ---- The board editor ----

const editor = createEditor({
  board,
  shownPosition: () => replayed().positions[state.ply],
  drawn: () => {
    state.inputMode = '';
    drawClocks();
  },
  leave: () => {
    state.turnStartedAt = performance.now();
    state.analysedKey = null;
    update();
    engineToMove();
  },
  playFrom: (fen, toAnalyse) => {
    if (!mayDiscard()) return;
    beginGame({ start: fen, chess960: false });
    if (toAnalyse) client.whenIdle(analyse);
  },
});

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

// ---- Starting, ending, loading games ----

function inProgress() {
  const game = state.game;
  return game && game.root.children.length > 0 && !games.resultOf(game, gamePositions());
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

// The Clock selector set to a game's time control (a custom one in the boxes).
function showTimeControl(tc) {
  const value = tc.movetime ? `move:${tc.movetime}` : `${tc.base / 60000}+${tc.inc / 1000}`;
  if ([...$('time-control').options].some((o) => o.value === value)) $('time-control').value = value;
  else if (!tc.movetime) {
    $('time-control').value = 'custom';
    $('custom-minutes').value = String(tc.base / 60000);
    $('custom-increment').value = String(tc.inc / 1000);
  }
  $('custom-clock').hidden = $('time-control').value !== 'custom';
}

function chess960Chosen() {
  const text = $('chess960-number').value.trim();
  const n = text === '' ? Math.floor(Math.random() * 960) : Math.trunc(Number(text));
  return Number.isInteger(n) && n >= 0 && n <= 959 ? n : null;
}

// Starts a game from the page's settings (and from what is given: a FEN, a PGN's tree).
function beginGame(from = {}) {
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

function orient(colour) {
  const orientation = colour === 'w' ? COLOR.white : COLOR.black;
  state.orientation = colour;
  if (board.getOrientation() !== orientation) board.setOrientation(orientation);  // a turn redraws the board
}

function notice(text) {
  $('notice').textContent = text;
}

function start() {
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

function endGame(result, reason) {
  client.whenIdle(() => {
    state.game.result = { result, reason };
    state.hintArrow = null;
    state.premove = null;
    save();
    update();
  });
}

// ---- PGN and FEN ----

// The PGN of the record looked at: the game's tags, its tree with its comments, NAGs,
// clocks and variations, and a review's marks and scores on the main line.
function pgnOf() {
  const game = state.game;
  const rec = record();
  const line = tree.mainline(rec.root);
  const positions = replayOf(rec.start, line).positions;
  const result = games.resultOf(game, positions);
  const tags = games.pgnTags(game, { site: location.origin, result });
  let root = rec.root;
  const review = reviewShown();
  if (review) {
    const plies = new Map(line.map((node, i) => [node, i + 1]));
    root = tree.copy(rec.root, (data, node) => {
      const ply = plies.get(node);
      return ply ? annotated(data, ply, review.scores, rules.turnOf(positions[ply - 1])) : data;
    });
  }
  return tree.writePgn(tags, root, game.comments);
}

$('copy-pgn').addEventListener('click', () => copy(pgnOf(), 'PGN'));
$('copy-fen').addEventListener('click', () => copy(rules.engineFen(replayed().positions[state.ply], record().chess960), 'FEN'));

async function copy(text, what) {
  try {
    await navigator.clipboard.writeText(text);
    notice(`${what} copied.`);
  } catch {
    $('import-text').value = text;
    notice(`The clipboard is not open to this page: the ${what} is in the text box.`);
  }
}

$('download-pgn').addEventListener('click', () => {
  const url = URL.createObjectURL(new Blob([pgnOf()], { type: 'application/x-chess-pgn' }));
  const a = Object.assign(document.createElement('a'), { href: url, download: `mavo-${state.game.date.replaceAll('.', '-')}.pgn` });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
});

function boxProblem(text) {
  $('import-problem').textContent = text;
  $('import-problem').hidden = !text;
}

// A FEN of the box, or why it is none (beside the box). The variant is Chess960 when the
// selector says so or its castling rights need it (and then the page says so).
function fenOfBox() {
  const text = $('import-text').value.trim();
  const problem = rules.fenProblem(text);
  if (problem) {
    boxProblem(`Not a FEN of a legal position: ${problem}.`);
    return null;
  }
  const pos = rules.positionFromFen(text);
  const needs960 = rules.chess960Rights(text);
  const chess960 = needs960 || $('variant').value === 'chess960';
  const said = needs960 && $('variant').value !== 'chess960' ? `Castling rights ${text.split(/\s+/)[2]} need Chess960's castling: set up as a Chess960 game.` : '';
  return { start: rules.fenOf(pos), chess960, pos, said };
}

// The box's text, a PGN or a FEN told by its content: to play on from its last position (you
// with the side to move, the engine with the other), or to analyse from its first, from the
// side to move there, with the result it gives.
function loadBox(toAnalyse) {
  const text = $('import-text').value;
  const kind = rules.textKind(text);
  boxProblem('');
  if (kind === 'empty') return boxProblem('Paste a PGN or a FEN into the box first.');
  if (kind === 'fen') {
    const fen = fenOfBox();
    if (!fen || !mayDiscard()) return;
    beginGame({ start: fen.start, chess960: fen.chess960, player: rules.turnOf(fen.pos), notice: fen.said || 'FEN loaded.' });
    if (toAnalyse) client.whenIdle(analyse);
    return;
  }
  const read = tree.readPgn(text);
  if (read.error) return boxProblem(`PGN not loaded: ${read.error}.`);
  if (!mayDiscard()) return;
  const { positions } = rules.replay(read.start, tree.mainline(read.root).map((n) => n.data.uci));
  const last = positions[positions.length - 1];
  const tagResult = read.tags.get('Result');
  const given = ['1-0', '0-1', '1/2-1/2'].includes(tagResult) && !rules.gameEnd(positions);
  const result = toAnalyse && given ? { result: tagResult, reason: 'as the PGN gives it' } : null;
  const dropped = read.dropped ? ` (${read.dropped} variations with an illegal move left out)` : '';
  beginGame({
    start: read.start, root: read.root, chess960: read.chess960, tags: read.tags, comments: read.comments, result,
    player: rules.turnOf(toAnalyse ? positions[0] : last),
    notice: `PGN loaded: ${positions.length - 1} plies${dropped}.`,
  });
  if (toAnalyse) {
    client.whenIdle(() => {
      analyse();
      client.whenIdle(() => step(0));
    });
  }
}
$('load-pgn').addEventListener('click', () => loadBox(false));
$('analyse-pgn').addEventListener('click', () => loadBox(true));
$('set-up-fen').addEventListener('click', () => {
  boxProblem('');
  if (rules.textKind($('import-text').value) === 'pgn') return boxProblem('This is a PGN, not a FEN: Load or Analyse it.');
  const fen = fenOfBox();
  if (!fen || !mayDiscard()) return;
  beginGame({ start: fen.start, chess960: fen.chess960, notice: fen.said });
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
$('multipv').addEventListener('change', () => update());
$('flip').addEventListener('click', () => {
  // The board turns once its animations end; the bar and the clocks turn with it at once.
  state.orientation = state.orientation === 'w' ? 'b' : 'w';
  board.setOrientation(state.orientation === 'w' ? COLOR.white : COLOR.black, true);
  update();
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
$('analyse').addEventListener('click', analyse);
$('review').addEventListener('click', () => (state.review && state.review.running ? stopReview() : startReview()));
$('promote').addEventListener('click', () => {
  const node = state.ply > 0 && state.line[state.ply - 1];
  if (node && tree.promote(node)) update();
});
$('delete-move').addEventListener('click', () => {
  const node = state.ply > 0 && state.line[state.ply - 1];
  if (!node) return;
  const parent = tree.remove(node);
  const line = parent.parent ? tree.lineThrough(parent) : tree.mainline(record().root);
  showLine(line, state.ply - 1);
  if (!state.analysis) save();
  update();
});

function step(ply) {
  if (editor.isOpen()) return;
  showLine(state.line, ply);
  update(true);
}

// To the previous or the next of the shown move's variations (its siblings).
function stepVariation(direction) {
  const node = state.ply > 0 && state.line[state.ply - 1];
  if (!node) return;
  const siblings = node.parent.children;
  const other = siblings[siblings.indexOf(node) + direction];
  if (other) showLine(tree.lineThrough(other), state.ply);
  update();
}

$('nav-first').addEventListener('click', () => step(0));
$('nav-back').addEventListener('click', () => step(state.ply - 1));
$('nav-forward').addEventListener('click', () => step(state.ply + 1));
$('nav-last').addEventListener('click', () => step(Infinity));
$('moves').addEventListener('click', (event) => {
  const id = event.target.closest('[data-node]')?.dataset.node;
  if (!id || editor.isOpen()) return;
  const find = (node) => (String(node.id) === id ? node : node.children.reduce((found, child) => found || find(child), null));
  const node = find(record().root);
  if (!node) return;
  const path = tree.pathTo(node);
  showLine(state.analysis ? tree.lineThrough(node) : state.line, path.length);
  update();
});
addEventListener('keydown', (event) => {
  if (event.target.closest('input, textarea, select') || event.altKey || event.ctrlKey || event.metaKey) return;
  const keys = {
    ArrowLeft: () => step(state.ply - 1),
    ArrowRight: () => step(state.ply + 1),
    Home: () => step(0),
    End: () => step(Infinity),
    ArrowUp: () => stepVariation(-1),
    ArrowDown: () => stepVariation(1),
  };
  if (!keys[event.key]) return;
  event.preventDefault();
  keys[event.key]();
});
