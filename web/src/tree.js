// The game as a tree of moves on chessops' PGN module: the main line is every node's first
// child, the other children are variations. Each node's data is what chessops reads and
// writes ({ san, comments, nags, startingComments }) and the move in UCI (castling as king
// takes rook); each node knows its parent and has an id for the page. No page access.
import { ChildNode, Node, makeComment, makePgn, parseComment, parsePgn } from './lib/chessops/pgn.js';
import { makeSanAndPlay, parseSan } from './lib/chessops/san.js';
import { makeUci } from './lib/chessops/util.js';
import * as rules from './rules.js';

let lastId = 0;

export function newRoot() {
  const root = new Node();
  root.id = ++lastId;
  root.parent = null;
  return root;
}

function attach(parent, data) {
  const child = new ChildNode(data);
  child.id = ++lastId;
  child.parent = parent;
  parent.children.push(child);
  return child;
}

// The child of parent for move in pos: the one there, or a new one after the others (a
// variation when the parent has a child already).
export function play(parent, pos, move) {
  const uci = makeUci(move);
  const found = parent.children.find((child) => child.data.uci === uci);
  if (found) return found;
  return attach(parent, { san: rules.sanOf(pos, move), uci, comments: [], nags: [] });
}

// The nodes from the root's first move down to node.
export function pathTo(node) {
  const path = [];
  for (let at = node; at && at.parent; at = at.parent) path.push(at);
  return path.reverse();
}

// The line through node: its path, then its first children to the end.
export const lineThrough = (node) => pathTo(node).concat([...node.mainlineNodes()]);

export const mainline = (root) => [...root.mainlineNodes()];

// Whether node lies on the main line.
export const onMainline = (node) => pathTo(node).every((n) => n.parent.children[0] === n);

// Moves the variation that holds node one step towards the main line: it changes place with
// the line it branches from. False when node is on the main line.
export function promote(node) {
  for (let at = node; at.parent; at = at.parent) {
    const siblings = at.parent.children;
    const i = siblings.indexOf(at);
    if (i > 0) {
      siblings.splice(i, 1);
      siblings.unshift(at);
      return true;
    }
  }
  return false;
}

// Takes node and all that follows it out of the tree; returns its parent.
export function remove(node) {
  const parent = node.parent;
  parent.children.splice(parent.children.indexOf(node), 1);
  return parent;
}

// A copy of the tree under root, each node's data through change(data, node) (a copy).
export function copy(root, change = (data) => data) {
  const out = newRoot();
  const stack = [[root, out]];
  while (stack.length) {
    const [from, to] = stack.pop();
    for (const child of from.children) {
      const data = change({ ...child.data, comments: [...(child.data.comments || [])], nags: [...(child.data.nags || [])] }, child);
      stack.push([child, attach(to, data)]);
    }
  }
  return out;
}

// The clock of the mover after node, in seconds, from its [%clk], or undefined.
export function clockOf(node) {
  for (const comment of node.data.comments || []) {
    const { clock } = parseComment(comment);
    if (clock !== undefined) return clock;
  }
  return undefined;
}

export function setClock(node, seconds) {
  const comments = node.data.comments || [];
  const i = comments.findIndex((c) => parseComment(c).clock !== undefined);
  const parsed = i >= 0 ? parseComment(comments[i]) : { shapes: [] };
  const written = makeComment({ ...parsed, text: parsed.text || undefined, clock: Math.round(seconds * 10) / 10 });
  if (i >= 0) comments[i] = written;
  else comments.push(written);
  node.data.comments = comments;
}

// The words of a node's comments, without their [%clk], [%eval] and the like.
export const commentText = (comments) => (comments || []).map((c) => parseComment(c).text).filter(Boolean);

// The signs of the common NAGs, as they are shown beside a move.
export const NAG_SIGNS = { 1: '!', 2: '?', 3: '!!', 4: '??', 5: '!?', 6: '?!', 7: '□', 10: '=', 13: '∞', 14: '+=', 15: '=+', 16: '±', 17: '∓', 18: '+−', 19: '−+', 22: '⊙', 32: '↻', 36: '→', 40: '↑', 132: '⇆', 146: 'N' };
export const nagSign = (nag) => NAG_SIGNS[nag] || `$${nag}`;

const VARIANTS = { standard: false, chess: false, fromposition: false, chess960: true, fischerandom: true, fischerrandom: true };

// The first game of a PGN text as { tags (a Map, as read), comments (the game's own), root,
// start (FEN), chess960, dropped (variations with an illegal move, left out) } or { error }.
export function readPgn(text) {
  const games = parsePgn(text, () => new Map());
  if (games.length === 0 || (games[0].headers.size === 0 && games[0].moves.children.length === 0)) return { error: 'no game in the text' };
  const game = games[0];
  const variantTag = game.headers.get('Variant');
  const variant = (variantTag || 'standard').toLowerCase().replace(/[^a-z0-9]/g, '');
  if (!(variant in VARIANTS)) return { error: `variant ${variantTag} is not played here` };
  const fen = game.headers.get('FEN');
  const given = fen ? fen.trim() : rules.INITIAL_FEN;
  const pos = rules.positionFromFen(given);
  if (!pos) return { error: `not a legal start position: ${given}` };
  const root = newRoot();
  let dropped = 0;
  let error = null;
  // Each node of chessops' tree with the position before it, copied while its moves are legal.
  const stack = [[game.moves, root, pos, true, 0]];
  while (stack.length && !error) {
    const [from, to, before, main, ply] = stack.pop();
    from.children.forEach((child, i) => {
      if (error) return;
      const move = parseSan(before, child.data.san);
      if (!move) {
        if (main && i === 0) error = `illegal move ${child.data.san} after ${ply} plies`;
        else dropped++;
        return;
      }
      const after = before.clone();
      const san = makeSanAndPlay(after, move);
      const data = { ...child.data, san, uci: makeUci(move), comments: child.data.comments || [], nags: child.data.nags || [] };
      stack.push([child, attach(to, data), after, main && i === 0, ply + 1]);
    });
  }
  if (error) return { error };
  return { tags: game.headers, comments: game.comments || [], root, start: rules.fenOf(pos), chess960: VARIANTS[variant] || (!!fen && rules.chess960Rights(given)), dropped };
}

// Splits movetext into its words, a comment in braces being one word.
function words(text) {
  const out = [];
  let i = 0;
  while (i < text.length) {
    if (text[i] === ' ') {
      i++;
      continue;
    }
    const end = text[i] === '{' ? text.indexOf('}', i) + 1 : text.indexOf(' ', i);
    const stop = end <= 0 ? text.length : end;
    out.push(text.slice(i, stop));
    i = stop;
  }
  return out;
}

// The PGN of a tree: the tags in their order, the game's comments, the moves with their
// comments, NAGs and variations, the result; movetext wrapped at 80 between words.
export function writePgn(tags, root, comments = []) {
  const text = makePgn({ headers: tags, comments, moves: root });
  // The tag lines are single lines: the first blank line ends them.
  const split = tags.size ? text.indexOf('\n\n') + 2 : 0;
  const lines = [''];
  const tokens = words(text.slice(split).trim());
  for (const word of tokens) {
    const last = lines.length - 1;
    if (lines[last] && lines[last].length + 1 + word.length > 80) lines.push(word);
    else lines[last] = lines[last] ? `${lines[last]} ${word}` : word;
  }
  return text.slice(0, split) + lines.join('\n') + '\n';
}

export { parseComment, makeComment };
