// The page's shared part: the one state object, the board, the engine and its client, the
// editor, and what every part asks of them: the record looked at, its positions, the clock
// left, the notice, saving the game. The other parts register the engine's and the
// editor's calls in hooks (app.js wires them), so that this module needs none of them.
import { Chessboard, BORDER_TYPE } from './lib/cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from './lib/cm-chessboard/src/extensions/markers/Markers.js';
import { Arrows } from './lib/cm-chessboard/src/extensions/arrows/Arrows.js';
import { PromotionDialog } from './lib/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Engine } from './engine.js';
import { createEditor } from './editor.js';
import * as games from './game.js';
import * as rules from './rules.js';
import { EngineClient } from './uci.js';
import { $ } from './views.js';

const LOG_LINES = 300;
export const STORAGE_KEY = 'mavo.game';

// Everything the page knows. The record looked at is state.analysis in analysis (the game's
// own tree when the game is over, a copy while it goes on), else state.game; state.line is a
// line of its tree and state.ply how many of its moves the board shows.
export const state = {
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

// What the engine's client and the editor call, set by app.js.
export const hooks = {};

export const board = new Chessboard($('board'), {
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

export function log(text) {
  const pre = $('log');
  const lines = (pre.textContent ? pre.textContent.split('\n') : []).concat(text);
  pre.textContent = lines.slice(-LOG_LINES).join('\n');
}

const engine = new Engine({ onLine: (line) => client.receive(line), onError: (text) => console.error('Mavo: ' + text) });
export const client = new EngineClient((line) => engine.send(line), {
  log,
  option: (option) => hooks.option(option),
  ready: () => hooks.ready(),
  info: (search, info) => hooks.info(search, info),
  bestmove: (search, move) => hooks.bestmove(search, move),
});

export const editor = createEditor({
  board,
  shownPosition: () => replayed().positions[state.ply],
  drawn: () => {
    state.inputMode = '';
    hooks.drawClocks();
  },
  leave: () => hooks.leaveEditor(),
  playFrom: (fen, toAnalyse) => hooks.playFrom(fen, toAnalyse),
});

// ---- The record looked at ----

export function record() {
  return state.analysis || state.game;
}

// Positions and SAN of a start and line; the last few replays are kept.
const replays = new Map();
export function replayOf(start, line) {
  const key = `${start}|${line.map((n) => n.data.uci).join(' ')}`;
  let done = replays.get(key);
  if (!done) {
    done = rules.replay(start, line.map((n) => n.data.uci));
    if (replays.size >= 6) replays.delete(replays.keys().next().value);
    replays.set(key, done);
  }
  return done;
}
export function replayed() {
  return replayOf(record().start, state.line);
}
export function gameLine() {
  return games.moves(state.game);
}
export function gamePositions() {
  return replayOf(state.game.start, gameLine()).positions;
}

export function showLine(line, ply) {
  state.line = line;
  state.ply = Math.max(0, Math.min(line.length, ply));
}

export function save() {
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

export function turnOfGame() {
  const positions = gamePositions();
  return rules.turnOf(positions[positions.length - 1]);
}

// The clock runs from the game's first move while the page plays it, not while it is analysed.
export function clockRunning() {
  const game = state.game;
  return games.clockStarted(game) && !state.analysis && !editor.isOpen() && !game.result && !rules.gameEnd(gamePositions());
}

export function remaining(colour) {
  return games.remaining(state.game, colour, { running: clockRunning(), turn: turnOfGame(), now: performance.now(), startedAt: state.turnStartedAt });
}

export function notice(text) {
  $('notice').textContent = text;
}
