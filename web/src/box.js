// PGN and FEN: the game's PGN copied and downloaded, Copy FEN, and the one box that tells a
// FEN from a PGN, loads either to play on or to analyse, and says beside itself what is
// wrong with a FEN.
import * as games from './game.js';
import { annotated } from './review.js';
import * as rules from './rules.js';
import * as tree from './tree.js';
import * as views from './views.js';
import { analyse, reviewShown } from './analysis.js';
import { client, notice, record, replayOf, replayed, state } from './page.js';
import { beginGame, mayDiscard } from './play.js';
import { step } from './screen.js';

const $ = views.$;


// The PGN of the record looked at: the game's tags, its tree with its comments, NAGs,
// clocks and variations, and a review's marks and scores on the main line.
export function pgnOf() {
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

export async function copy(text, what) {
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

export function boxProblem(text) {
  $('import-problem').textContent = text;
  $('import-problem').hidden = !text;
}

// A FEN of the box, or why it is none (beside the box). The variant is Chess960 when the
// selector says so or its castling rights need it (and then the page says so).
export function fenOfBox() {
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
export function loadBox(toAnalyse) {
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

