// The page drawn from the state: the board with its marks and arrows, the move tree, the
// status, the buttons, the clocks; the board's move input (moves, premoves, promotions);
// stepping through the game by the buttons, the move list and the keys.
import { COLOR, INPUT_EVENT_TYPE } from './lib/cm-chessboard/src/Chessboard.js';
import { MARKER_TYPE } from './lib/cm-chessboard/src/extensions/markers/Markers.js';
import { ARROW_TYPE } from './lib/cm-chessboard/src/extensions/arrows/Arrows.js';
import { PROMOTION_DIALOG_RESULT_TYPE } from './lib/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import * as games from './game.js';
import { openingOf } from './openings.js';
import { MARK_NAMES, REVIEW_MS, reviewMark, reviewSummary } from './review.js';
import * as rules from './rules.js';
import * as tree from './tree.js';
import * as views from './views.js';
import { drawAnalysis, followAnalysis, reviewShown } from './analysis.js';
import { board, client, editor, gameLine, gamePositions, record, replayOf, replayed, showLine, state, turnOfGame } from './page.js';
import { drawClocks, playMove } from './play.js';

const $ = views.$;

// ---- Drawing ----

// animated: the board's pieces glide to the new position (steps through the game, the
// engine's moves); a position set up or a move made on the board is shown at once.
export function update(animated = false) {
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
  // The list is asked for once a move is shown; Chess960 has no opening names.
  const opening = state.ply > 0 && !rec.chess960 ? openingOf(positions.slice(0, state.ply + 1), () => update()) : null;
  $('opening').textContent = opening ? `${opening.eco} ${opening.name}` : '';
  $('opening').title = $('opening').textContent;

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
export function drawGameInfo(rec) {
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

export function moveInput(event) {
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

$('multipv').addEventListener('change', () => update());
$('flip').addEventListener('click', () => {
  // The board turns once its animations end; the bar and the clocks turn with it at once.
  state.orientation = state.orientation === 'w' ? 'b' : 'w';
  board.setOrientation(state.orientation === 'w' ? COLOR.white : COLOR.black, true);
  update();
});
export function step(ply) {
  if (editor.isOpen()) return;
  showLine(state.line, ply);
  update(true);
}

// To the previous or the next of the shown move's variations (its siblings).
export function stepVariation(direction) {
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
