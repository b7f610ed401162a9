// The review of a game's main line, as far as it goes without the page: the score after each
// move (from White's side), the mark of a move that threw away winning chances, the counts of
// marks for each side, and the marks and scores as NAGs and [%eval] comments for the PGN.
import { makeComment, parseComment } from './tree.js';

export const REVIEW_MS = 200;  // each position searched this long at full strength
export const MATE_CP = 100000;

// Winning chances from White's side, -1 to 1, on the curve of the evaluation bar.
export const chances = (cp) => 2 / (1 + Math.exp(-cp / 250)) - 1;

// A score from the searching side ({ mate, value }, turn 'w' or 'b') as centipawns from
// White's side, a mate counted as MATE_CP less its distance.
export function whiteCp(score, turn) {
  const own = score.mate ? Math.sign(score.value || -1) * (MATE_CP - Math.abs(score.value)) : score.value;
  return turn === 'w' ? own : -own;
}

// The mark of the move to ply: what its side lost in winning chances by it.
export function reviewMark(scores, ply, mover) {
  const [before, after] = [scores[ply - 1], scores[ply]];
  if (!before || !after) return '';
  const lost = (chances(before.cp) - chances(after.cp)) * (mover === 'w' ? 1 : -1);
  return lost >= 0.3 ? '??' : lost >= 0.2 ? '?' : lost >= 0.1 ? '?!' : '';
}

export const MARK_NAMES = { '??': ['blunder', 'blunders'], '?': ['mistake', 'mistakes'], '?!': ['inaccuracy', 'inaccuracies'] };
export const MARK_NAGS = { '??': 4, '?': 2, '?!': 6 };

// marks: [{ colour, mark }] of the moves reviewed.
export function reviewSummary(marks) {
  const side = (colour) => {
    const counts = Object.entries(MARK_NAMES).map(([mark, names]) => {
      const n = marks.filter((m) => m.colour === colour && m.mark === mark).length;
      return `${n} ${names[n === 1 ? 0 : 1]}`;
    });
    return `${colour === 'w' ? 'White' : 'Black'} ${counts.join(', ')}`;
  };
  return `${side('w')}; ${side('b')}.`;
}

// The data of the main line's node at ply with the review's mark as a NAG (unless it has one
// of a move's quality already) and its score as [%eval] (pawns or a mate, White's side).
export function annotated(data, ply, scores, mover) {
  const score = scores[ply];
  if (!score) return data;
  const mark = reviewMark(scores, ply, mover);
  const nags = [...(data.nags || [])];
  if (mark && !nags.some((n) => n >= 1 && n <= 6)) nags.push(MARK_NAGS[mark]);
  const evaluation = Math.abs(score.cp) >= MATE_CP / 2
    ? { mate: Math.sign(score.cp) * (MATE_CP - Math.abs(score.cp)) }
    : { pawns: score.cp / 100 };
  const comments = [...(data.comments || [])];
  if (score.end) return { ...data, nags, comments };  // a position the rules ended: no score to give
  const i = comments.findIndex((c) => parseComment(c).evaluation !== undefined);
  const first = i >= 0 ? i : comments.length ? 0 : -1;
  const parsed = first >= 0 ? parseComment(comments[first]) : { shapes: [] };
  const written = makeComment({ ...parsed, text: parsed.text || undefined, evaluation });
  if (first >= 0) comments[first] = written;
  else comments.push(written);
  return { ...data, nags, comments };
}
