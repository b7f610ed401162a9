// The page: a game against Mavo. chess.js keeps the rules and the notation, cm-chessboard
// draws the board, and the engine runs in a worker (engine.js).
import { Chess, DEFAULT_POSITION } from './lib/chess.js';
import { Chessboard, COLOR, INPUT_EVENT_TYPE, BORDER_TYPE } from './lib/cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from './lib/cm-chessboard/src/extensions/markers/Markers.js';
import { PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE } from './lib/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Engine } from './engine.js';

const $ = (id) => document.getElementById(id);
const LOG_LINES = 300;
const STRENGTH_LEVELS = 8;

// Every game starts here; the engine is told the same start.
const START = DEFAULT_POSITION;

const game = new Chess(START);
let playerColour = 'w';
let thinking = false;       // a search for the engine's move runs
let staleSearches = 0;      // stopped searches whose best moves are to be dropped
let afterStale = [];        // what waits for those best moves
let strengthCommands = [];  // option lines to send before the next search
let ready = false;

const board = new Chessboard($('board'), {
  position: game.fen(),
  assetsUrl: 'assets/',
  style: { borderType: BORDER_TYPE.frame, pieces: { file: 'pieces/standard.svg' }, animationDuration: 150 },
  extensions: [{ class: Markers, props: { autoMarkers: MARKER_TYPE.frame } }, { class: PromotionDialog }],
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
self.mavo = { send };

send('uci');

function engineLine(line) {
  if (!line.startsWith('info currmove')) log(line);
  const words = line.trim().split(/\s+/);
  if (words[0] === 'option') readOption(line);
  else if (words[0] === 'uciok') send('isready');
  else if (words[0] === 'readyok' && !ready) {
    ready = true;
    newGame();
  } else if (words[0] === 'info' && thinking) showInfo(words);
  else if (words[0] === 'bestmove') bestMove(words[1]);
}

// Levels are offered only by an engine that has them.
function readOption(line) {
  const m = line.match(/^option name UCI_Elo type spin default (-?\d+) min (-?\d+) max (-?\d+)/);
  if (!m) return;
  const [min, max] = [Number(m[2]), Number(m[3])];
  const select = $('strength');
  select.add(new Option('Full strength', 'full', true, true));
  for (let i = 0; i < STRENGTH_LEVELS; i++) {
    const even = Math.round((min + ((max - min) * i) / (STRENGTH_LEVELS - 1)) / 10) * 10;
    const elo = Math.min(max, Math.max(min, even));
    select.add(new Option(`Level ${i + 1} (Elo ${elo})`, String(elo)));
  }
  $('strength-label').hidden = false;
}

$('strength').addEventListener('change', (event) => {
  const value = event.target.value;
  strengthCommands =
    value === 'full'
      ? ['setoption name UCI_LimitStrength value false']
      : ['setoption name UCI_LimitStrength value true', `setoption name UCI_Elo value ${value}`];
});

// Runs action once no search runs, stopping one whose move would no longer fit.
function whenIdle(action) {
  if (!thinking && staleSearches === 0) return action();
  afterStale.push(action);
  if (thinking) {
    thinking = false;
    staleSearches++;
    send('stop');
  }
}

function uciMoves() {
  return game.history({ verbose: true }).map((m) => m.from + m.to + (m.promotion || ''));
}

function startSearch() {
  for (const line of strengthCommands) send(line);
  strengthCommands = [];
  const moves = uciMoves();
  const start = START === DEFAULT_POSITION ? 'startpos' : `fen ${START}`;
  send(`position ${start}` + (moves.length ? ' moves ' + moves.join(' ') : ''));
  send('go movetime ' + $('movetime').value);
  thinking = true;
  clearInfo();
  update();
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
  thinking = false;
  const move = playUci(game, text);
  if (!move) {
    console.error(`Mavo played a move that is not legal here: ${text}`);
    update();
    return;
  }
  moveMade(move);
}

// The move of UCI text on chess, or null when it is not legal there.
function playUci(chess, text) {
  if (!text || text.length < 4) return null;
  try {
    return chess.move({ from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4] });
  } catch {
    return null;
  }
}

function showInfo(words) {
  const at = (key) => words.indexOf(key);
  if (at('depth') > 0) $('depth').textContent = words[at('depth') + 1];
  const score = at('score');
  if (score > 0) {
    const engineSide = game.turn() === 'w' ? 1 : -1;  // the engine's scores are the mover's
    const kind = words[score + 1];
    const value = Number(words[score + 2]) * engineSide;
    $('score').textContent =
      kind === 'mate' ? (value > 0 ? `White mates in ${value}` : `Black mates in ${-value}`) : (value >= 0 ? '+' : '') + (value / 100).toFixed(2);
  }
  const pv = at('pv');
  if (pv > 0) {
    const line = new Chess(game.fen());
    const sans = [];
    for (const text of words.slice(pv + 1)) {
      const move = playUci(line, text);
      if (!move) break;
      sans.push(move.san);
    }
    $('pv').textContent = sans.join(' ');
  }
}

function clearInfo() {
  for (const id of ['depth', 'score', 'pv']) $(id).textContent = '–';
}

function moveMade(move) {
  board.setPosition(game.fen(), true);
  update(move);
  if (!game.isGameOver() && game.turn() !== playerColour) startSearch();
}

// The game's end, as [result, reason], or null while it goes on.
function gameResult() {
  if (game.isCheckmate()) return game.turn() === 'w' ? ['0-1', 'Black mates'] : ['1-0', 'White mates'];
  if (game.isStalemate()) return ['1/2-1/2', 'Stalemate'];
  if (game.isInsufficientMaterial()) return ['1/2-1/2', 'Insufficient material'];
  if (game.isThreefoldRepetition()) return ['1/2-1/2', 'Draw by repetition'];
  if (game.isDrawByFiftyMoves()) return ['1/2-1/2', 'Fifty-move rule'];
  return null;
}

function update(lastMove) {
  const history = game.history({ verbose: true });
  lastMove = lastMove || history[history.length - 1];
  board.removeMarkers(MARKER_TYPE.square);
  board.removeMarkers(MARKER_TYPE.circleDanger);
  if (lastMove) {
    board.addMarker(MARKER_TYPE.square, lastMove.from);
    board.addMarker(MARKER_TYPE.square, lastMove.to);
  }
  if (game.isCheck()) {
    const king = game.findPiece({ type: 'k', color: game.turn() })[0];
    if (king) board.addMarker(MARKER_TYPE.circleDanger, king);
  }

  const list = $('moves');
  list.replaceChildren();
  for (let i = 0; i < history.length; i += 2) {
    const item = document.createElement('li');
    for (const move of history.slice(i, i + 2)) {
      const span = document.createElement('span');
      span.className = 'move';
      span.textContent = move.san;
      item.append(span);
    }
    list.append(item);
  }
  list.scrollTop = list.scrollHeight;

  const result = gameResult();
  $('result').hidden = !result;
  $('result').textContent = result ? `${result[0].replaceAll('1/2', '½')} ${result[1]}` : '';
  $('result').dataset.result = result ? result[0] : '';
  const state = !ready ? 'loading' : result ? 'over' : thinking ? 'engine' : game.turn() === playerColour ? 'player' : 'engine';
  document.body.dataset.state = state;
  $('status').textContent = { loading: 'Loading the engine…', over: 'Game over', engine: 'Mavo is thinking…', player: 'Your move' }[state];
  $('move-now').disabled = !thinking;
  $('take-back').disabled = history.length === 0;

  board.disableMoveInput();
  if (state === 'player') board.enableMoveInput(moveInput, playerColour === 'w' ? COLOR.white : COLOR.black);
}

function moveInput(event) {
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted: {
      const moves = game.moves({ square: event.squareFrom, verbose: true });
      board.removeLegalMovesMarkers();
      board.addLegalMovesMarkers(moves);
      return moves.length > 0;
    }
    case INPUT_EVENT_TYPE.validateMoveInput: {
      board.removeLegalMovesMarkers();
      const moves = game.moves({ square: event.squareFrom, verbose: true }).filter((m) => m.to === event.squareTo);
      if (moves.length === 0) return false;
      if (moves[0].promotion) {
        board.showPromotionDialog(event.squareTo, playerColour === 'w' ? COLOR.white : COLOR.black, (choice) => {
          if (choice.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
            moveMade(game.move({ from: event.squareFrom, to: event.squareTo, promotion: choice.piece.charAt(1) }));
          } else {
            board.setPosition(game.fen(), true);
            update();
          }
        });
        return true;
      }
      const move = game.move({ from: event.squareFrom, to: event.squareTo });
      // The board shows the piece moved; castling, en passant and the like need the whole position.
      event.chessboard.state.moveInputProcess.then(() => moveMade(move));
      return true;
    }
    case INPUT_EVENT_TYPE.moveInputCanceled:
      board.removeLegalMovesMarkers();
      return true;
    default:
      return true;
  }
}

function newGame() {
  whenIdle(() => {
    game.load(START);
    playerColour = $('colour').value;
    send('ucinewgame');
    board.setPosition(game.fen(), false);
    const orientation = playerColour === 'w' ? COLOR.white : COLOR.black;
    if (board.getOrientation() !== orientation) board.setOrientation(orientation);  // a turn redraws the board
    clearInfo();
    if (game.turn() !== playerColour) startSearch();
    else update();
  });
}

$('new-game').addEventListener('click', newGame);
$('colour').addEventListener('change', newGame);
$('flip').addEventListener('click', () => board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white, true));
$('move-now').addEventListener('click', () => {
  if (thinking) send('stop');
});
$('take-back').addEventListener('click', () =>
  whenIdle(() => {
    // Back to the last position where the player was to move.
    if (game.undo() && game.turn() !== playerColour) game.undo();
    board.setPosition(game.fen(), true);
    clearInfo();
    if (game.turn() !== playerColour) startSearch();
    else update();
  }),
);
