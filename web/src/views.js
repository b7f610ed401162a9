// The views: the move tree, the engine's lines, the evaluation bar with its win/draw/loss
// figures, the clocks and the text of scores and times. They draw what they are given and
// keep no state of the game.
import * as rules from './rules.js';
import { commentText, nagSign } from './tree.js';

export const $ = (id) => document.getElementById(id);

const el = (tag, className, text) => {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
};

// A score from the searching side as text from White's side.
export function scoreText(score, turn) {
  const value = turn === 'w' ? score.value : -score.value;
  if (score.mate) return value > 0 ? `#${value}` : `#-${-value}`;
  return (value >= 0 ? '+' : '') + (value / 100).toFixed(2);
}

export function formatClock(ms) {
  if (ms === Infinity || ms === null || ms === undefined) return '–';
  const t = Math.max(0, ms);
  const tenths = t < 10000;
  const seconds = tenths ? Math.floor(t / 100) / 10 : Math.ceil(t / 1000);
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor(seconds / 60) % (hours ? 60 : Infinity);
  const rest = seconds - Math.floor(seconds / 60) * 60;
  const text = `${minutes}:${(tenths ? rest.toFixed(1) : String(rest)).padStart(tenths ? 4 : 2, '0')}`;
  return hours ? `${hours}:${text.padStart(5, '0')}` : text;
}

// The move tree into list: the main line in rows of a move number and two moves, and after a
// move its comments and the variations that branch off it, in parentheses, each move with its
// NAGs and its clock. Main line moves carry data-ply (their ply in the main line) and every
// move data-node (its node's id); the game's own comments first. current: the node shown;
// marks(ply) the review's
// { mark, text, name } beside a main line move.
export function drawMoveTree(list, { root, comments = [], start, current, marks, clocks }) {
  list.replaceChildren();
  const first = rules.positionFromFen(start);
  const firstPly = (first.fullmoves - 1) * 2 + (first.turn === 'white' ? 0 : 1);
  const moveNumber = (ply) => Math.floor(ply / 2) + 1;
  const moveSpan = (node, className, ply) => {
    const span = el('span', className, node.data.san);
    span.dataset.node = String(node.id);
    if (node === current) span.classList.add('current');
    return span;
  };
  const extras = (node, into) => {
    for (const nag of node.data.nags || []) into.append(el('span', 'nag', nagSign(nag)));
  };
  // A side line (the node and its first children to the end) inline, its own variations nested.
  const sideLine = (node, ply, into) => {
    let forceNumber = true;
    for (let at = node, p = ply; at; at = at.children[0], p++) {
      for (const text of commentText(at.data.startingComments)) {
        into.append(el('span', 'comment', text));
        forceNumber = true;
      }
      if (p % 2 === 0) into.append(el('span', 'number', `${moveNumber(p)}.`));
      else if (forceNumber) into.append(el('span', 'number', `${moveNumber(p)}…`));
      forceNumber = false;
      into.append(moveSpan(at, 'vmove', p));
      extras(at, into);
      for (const text of commentText(at.data.comments)) {
        into.append(el('span', 'comment', text));
        forceNumber = true;
      }
      const rest = at.parent.children.slice(1);
      if (at !== node && at.parent.children[0] === at && rest.length) {
        for (const variation of rest) {
          const nested = el('span', 'variation');
          nested.append('(');
          sideLine(variation, p, nested);
          nested.append(')');
          into.append(nested);
        }
        forceNumber = true;
      }
    }
  };
  let row = null;
  let ply = firstPly;
  let mainIndex = 0;
  const opening = commentText(comments);
  if (opening.length) {
    const aside = el('div', 'aside');
    for (const text of opening) aside.append(el('span', 'comment', text));
    list.append(aside);
  }
  for (let node = root.children[0]; node; node = node.children[0], ply++, mainIndex++) {
    const white = ply % 2 === 0;
    if (!row || white) {
      row = el('div', 'row');
      row.append(el('span', 'number', `${moveNumber(ply)}.`));
      if (!white) row.append(el('span', 'ellipsis', '…'));
      list.append(row);
    }
    const cell = el('span', 'cell');
    const span = moveSpan(node, 'move', ply);
    span.dataset.ply = String(mainIndex + 1);
    const mark = marks && marks(mainIndex + 1, white ? 'w' : 'b');
    if (mark) {
      // Beside the move, not in its text: the list still reads as the game's moves.
      span.dataset.review = mark.text;
      if (mark.name) span.dataset.mark = mark.name;
    }
    cell.append(span);
    extras(node, cell);
    const clock = clocks ? clocks(node) : undefined;
    if (clock !== undefined) cell.append(el('span', 'clk', formatClock(clock * 1000)));
    row.append(cell);
    const comments = commentText(node.data.comments);
    const variations = node.parent.children.slice(1);
    if (comments.length || variations.length) {
      const aside = el('div', 'aside');
      for (const text of comments) aside.append(el('span', 'comment', text));
      for (const variation of variations) {
        const block = el('div', 'variation');
        sideLine(variation, ply, block);
        aside.append(block);
      }
      list.append(aside);
      row = null;
      if (white && node.children.length) {
        row = el('div', 'row');
        row.append(el('span', 'number', `${moveNumber(ply)}.`), el('span', 'ellipsis', '…'));
        list.append(row);
      }
    }
  }
  // The move shown kept in sight inside the list, without scrolling the page.
  const shown = list.querySelector('.current');
  if (shown) {
    const [at, box] = [shown.getBoundingClientRect(), list.getBoundingClientRect()];
    if (at.top < box.top || at.bottom > box.bottom) list.scrollTop += at.top - box.top - box.height / 2;
  }
}

// The lines of the analysis: each its score and its moves, numbered, on one line of its own.
export function drawLines(list, pos, infos, turn) {
  list.replaceChildren();
  for (const info of infos) {
    if (!info) continue;
    const item = el('li');
    const score = el('span', 'line-score', scoreText(info.score, turn));
    const pv = info.score.mate ? rules.mateLine(pos, info.pv, info.score.value) : info.pv;
    const moves = el('span', 'line-moves', rules.numberedMoves(pos, rules.sanLine(pos, pv), '…').join(' '));
    item.append(score, ' ', moves);
    list.append(item);
  }
}

// The bar for score from turn's side (or a result), White's share from White's side of the
// board; the label on the leading side's end, and the win/draw/loss figures under the board.
export function drawBar({ score, turn, result, wdl, flipped }) {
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
      text = Math.abs(value) < 5 ? '0.0' : Math.abs(value) >= 1000 ? (value > 0 ? '+' : '') + Math.round(value / 100) : (value > 0 ? '+' : '') + (value / 100).toFixed(1);
    }
  }
  const bar = $('evalbar');
  $('evalbar-white').style.height = `${white}%`;
  $('evalbar-text').textContent = text;
  bar.dataset.score = text;
  bar.dataset.side = white >= 50 ? 'w' : 'b';
  bar.dataset.flipped = String(!!flipped);
  const figures = $('wdl');
  if (wdl && turn) {
    const [win, loss] = turn === 'w' ? [wdl.win, wdl.loss] : [wdl.loss, wdl.win];
    const total = Math.max(1, wdl.win + wdl.draw + wdl.loss);
    const pct = (n) => `${Math.round((n * 100) / total)}%`;
    figures.textContent = `White wins ${pct(win)} · draw ${pct(wdl.draw)} · Black wins ${pct(loss)}`;
    figures.dataset.wdl = `${win} ${wdl.draw} ${loss}`;
  } else {
    figures.textContent = '';
    delete figures.dataset.wdl;
  }
}

// The clocks above and below the board: names, times (ms), the running one lit.
export function drawClocks({ shown, bottom, names, times, running, low = {} }) {
  for (const [id, colour] of [['clock-bottom', bottom], ['clock-top', bottom === 'w' ? 'b' : 'w']]) {
    const div = $(id);
    div.hidden = !shown;
    if (!shown) continue;
    div.dataset.colour = colour;
    div.querySelector('.name').textContent = names[colour];
    div.querySelector('.time').textContent = formatClock(times[colour]);
    div.classList.toggle('running', running === colour);
    div.classList.toggle('low', !!low[colour]);
  }
}
