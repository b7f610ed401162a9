// Analysis: the engine on the position shown without limit (its lines, the bar, the arrow),
// the review of the main line move by move, variations promoted and deleted.
import { ARROW_TYPE } from './lib/cm-chessboard/src/extensions/arrows/Arrows.js';
import { MATE_CP, whiteCp } from './review.js';
import * as games from './game.js';
import * as rules from './rules.js';
import * as tree from './tree.js';
import * as views from './views.js';
import { board, client, clockRunning, gameLine, gamePositions, record, remaining, replayOf, replayed, save, showLine, state } from './page.js';
import { engineToMove, startSearch } from './play.js';
import { update } from './screen.js';

const $ = views.$;

// The lines, the bar and the arrow of the analysis.
export function drawAnalysis() {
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

// ---- Analysis ----

export function analyse() {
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
export function followAnalysis() {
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
export function reviewKey() {
  return `${state.analysis.start}|${tree.mainline(state.analysis.root).map((n) => n.data.uci).join(' ')}`;
}
export function reviewShown() {
  return state.analysis && state.review && state.review.key === reviewKey() ? state.review : null;
}

export function startReview() {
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

export function stopReview() {
  const review = state.review;
  if (!review || !review.running) return;
  review.running = false;
  review.stopped = true;
  client.whenIdle(() => {});  // drops the running search's answer
  update();
}

// Scores the positions the rules end without a search, searches the next other one.
export function reviewNext() {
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

export function reviewed(finished) {
  const review = state.review;
  if (!review || !review.running || review.key !== reviewKey()) return;
  const score = finished.score || { mate: false, value: 0 };
  const turn = rules.turnOf(finished.pos);
  review.scores[finished.ply] = { cp: whiteCp(score, turn), text: views.scoreText(score, turn) };
  review.next = finished.ply + 1;
  reviewNext();
}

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

