// The page's modules without page access, under node: the engine client (info lines, the
// handshake, options, best moves of searches given up), the game tree (PGN in and out with
// comments, NAGs, clocks and variations; promote and delete), the game record (clocks,
// take-back, tags, storage) and the review's marks in the PGN.
//   node --test web/test/modules_test.mjs     (after bash web/build.sh: it loads web/dist)
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import test from 'node:test';
import * as games from '../dist/game.js';
import { annotated, reviewMark } from '../dist/review.js';
import * as rules from '../dist/rules.js';
import * as tree from '../dist/tree.js';
import { EngineClient, parseInfo, parseOption } from '../dist/uci.js';
import labels from '../dist/levels.js';

test('info lines as plain objects', () => {
  const cases = [
    ['info depth 12 seldepth 18 multipv 2 score cp -35 wdl 120 650 230 nodes 9000 nps 450000 time 20 pv e2e4 e7e5',
      { multipv: 2, depth: 12, seldepth: 18, score: { mate: false, value: -35 }, wdl: { win: 120, draw: 650, loss: 230 }, nodes: 9000, nps: 450000, time: 20, pv: ['e2e4', 'e7e5'] }],
    ['info depth 9 score mate -3 lowerbound nodes 5 pv h7h8q', { multipv: 1, depth: 9, score: { mate: true, value: -3, bound: 'lower' }, nodes: 5, pv: ['h7h8q'] }],
    ['info depth 3 score cp 10', { multipv: 1, depth: 3, score: { mate: false, value: 10 }, pv: [] }],  // no wdl: none given
    ['info string hello world', { multipv: 1, pv: [], string: 'hello world' }],
    ['info depth x score cp', { multipv: 1, pv: [] }],  // garbage: fields left out
    ['bestmove e2e4', null],
  ];
  for (const [line, want] of cases) assert.deepEqual(parseInfo(line), want, line);
  assert.deepEqual(parseOption('option name Move Overhead type spin default 0 min 0 max 5000'), { name: 'Move Overhead', type: 'spin', default: '0', min: 0, max: 5000, vars: [] });
  assert.deepEqual(parseOption('option name FEN_Version type combo var Standard var X-FEN default Standard').vars, ['Standard', 'X-FEN']);
});

test('the engine client: handshake, options sent once, best moves of searches given up dropped', () => {
  const sent = [], got = [];
  const client = new EngineClient((line) => sent.push(line), {
    ready: () => got.push('ready'),
    info: (search, info) => got.push(`info ${search.name} ${info.depth}`),
    bestmove: (search, move) => got.push(`best ${search.name} ${move}`),
  });
  client.start();
  client.receive('option name MultiPV type spin default 1 min 1 max 10');
  client.receive('uciok');
  client.receive('readyok');
  client.receive('readyok');  // an isready of the page's own later: ready once
  assert.deepEqual(sent, ['uci', 'isready']);
  client.setOption('MultiPV', 3);
  client.setOption('MultiPV', 3);
  client.setOption('UCI_ShowWDL', true);  // not offered: not sent
  assert.deepEqual(sent.slice(2), ['setoption name MultiPV value 3']);

  client.go({ name: 'a' }, ['go infinite']);
  client.receive('info depth 5');
  let ran = 0;
  client.whenIdle(() => ran++);  // stops a; runs once a's best move is in
  client.whenIdle(() => ran++);
  assert.deepEqual(sent.slice(-2), ['go infinite', 'stop']);
  client.receive('info depth 6');  // a's, after the stop: dropped
  assert.equal(ran, 0);
  client.receive('bestmove e2e4');
  assert.equal(ran, 2);
  client.go({ name: 'b' }, ['go movetime 10']);
  client.receive('bestmove d2d4 ponder d7d5');
  assert.deepEqual(got, ['ready', 'info a 5', 'best b d2d4']);
});

const ANNOTATED = `[Event "Casual"]
[Site "?"]
[Date "2024.05.01"]
[Round "1"]
[White "Anna"]
[Black "Ben"]
[Result "1-0"]
[TimeControl "300+2"]

{ A game. } 1. e4 { [%clk 0:05:00] } e5 { [%clk 0:04:58] } 2. Nf3 $1
{ The best. [%clk 0:04:55] } ( 2. f4 $5 { Gambit! } 2... exf4 ( 2... d5 ) ) 2...
Nc6 $6 3. Bb5 a6 $2 4. Ba4 1-0
`;

test('PGN through the tree: comments, NAGs, clocks and variations kept; promote and delete', () => {
  const read = tree.readPgn(ANNOTATED);
  assert.equal(read.error, undefined);
  assert.equal(tree.writePgn(read.tags, read.root, read.comments), ANNOTATED);
  const main = tree.mainline(read.root);
  assert.deepEqual(main.map((n) => n.data.san), ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6', 'Ba4']);
  assert.deepEqual([tree.clockOf(main[1]), tree.clockOf(main[2]), tree.clockOf(main[3])], [298, 295, undefined]);
  assert.deepEqual(tree.commentText(main[2].data.comments), ['The best.']);

  // A move where the game goes on makes a variation; the same move again goes to it.
  const pos = rules.replay(read.start, ['e2e4', 'e7e5']).positions[2];
  const bc4 = tree.play(main[1], pos, rules.legalMove(pos, 'f1c4'));
  assert.equal(tree.play(main[1], pos, rules.legalMove(pos, 'f1c4')), bc4);
  assert.deepEqual(main[1].children.map((n) => n.data.san), ['Nf3', 'f4', 'Bc4']);
  assert.equal(tree.onMainline(bc4), false);
  assert.ok(tree.promote(bc4));  // first among its siblings: the line it branched from
  assert.deepEqual(main[1].children.map((n) => n.data.san), ['Bc4', 'Nf3', 'f4']);
  assert.ok(tree.onMainline(bc4) && !tree.promote(bc4));
  assert.equal(tree.remove(bc4), main[1]);
  assert.equal(tree.writePgn(read.tags, read.root, read.comments), ANNOTATED);

  // A clock set on a move keeps its comment's words.
  tree.setClock(main[2], 290.5);
  assert.deepEqual([tree.clockOf(main[2]), tree.commentText(main[2].data.comments)[0]], [290.5, 'The best.']);

  for (const [text, error] of [
    ['', /no game/],
    ['[Variant "Atomic"]\n\n1. e4 *', /not played here/],
    ['1. e4 e5 2. Ke3 *', /illegal move Ke3 after 2 plies/],
    ['[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n\n*', /not a legal start position/],
  ]) assert.match(tree.readPgn(text).error, error);
  // An illegal move in a variation leaves that variation out only.
  const side = tree.readPgn('1. e4 (1. Ke2) e5 *');
  assert.deepEqual([tree.mainline(side.root).length, side.dropped], [2, 1]);
});

test('the game record: clocks from the first move, [%clk] at a ply, take-back, tags, storage', () => {
  const game = games.newGame({ tc: { base: 60000, inc: 1000 } });
  assert.equal(games.clockStarted(game), false);
  const line = [];
  let parent = game.root;
  const { positions } = rules.replay(rules.INITIAL_FEN, ['e2e4', 'e7e5', 'g1f3']);
  ['e2e4', 'e7e5', 'g1f3'].forEach((uci, i) => {
    parent = tree.play(parent, positions[i], rules.legalMove(positions[i], uci));
    tree.setClock(parent, 60 - i);
    line.push(parent);
  });
  assert.equal(games.clockStarted(game), true);
  const turnAt = (i) => rules.turnOf(positions[i]);
  assert.deepEqual(games.clocksAt(game, line, 0, turnAt), { w: 60, b: 60 });
  assert.deepEqual(games.clocksAt(game, line, 3, turnAt), { w: 58, b: 59 });
  assert.equal(games.remaining(game, 'b', { running: true, turn: 'b', now: 5000, startedAt: 2000 }), 57000);
  // Take back to the last position with White (the player) to move.
  assert.equal(games.takeBackPly(game, positions), 2);
  const tags = games.pgnTags(game, { site: 's', result: null });
  assert.deepEqual([...tags.keys()].slice(0, 7), ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result']);
  assert.equal(tags.get('TimeControl'), '60+1');
  // Storage: the same tree and settings back.
  const back = games.deserialise(games.serialise(game, { w: 1000, b: 2000 }));
  assert.equal(tree.writePgn(new Map(), back.root), tree.writePgn(new Map(), game.root));
  assert.deepEqual([back.clocks, back.tc, back.player], [{ w: 1000, b: 2000 }, game.tc, 'w']);
  assert.equal(games.deserialise('{"pgn": 3}'), null);
  assert.equal(games.deserialise('not json'), null);
  // A game read keeps its tags, its Result as the game gives it.
  const read = tree.readPgn(ANNOTATED);
  const imported = games.newGame({ root: read.root, tags: read.tags });
  assert.equal(games.pgnTags(imported, { site: 's', result: { result: '0-1' } }).get('White'), 'Anna');
  assert.equal(games.playerName(imported, 'b'), 'Ben');
});

test("the review's marks as NAGs and its scores as [%eval]", () => {
  const scores = [{ cp: 20 }, { cp: 30 }, { cp: 400 }, { cp: MATE(3) }];
  assert.equal(reviewMark(scores, 2, 'b'), '??');
  const data = annotated({ san: 'e5', comments: ['Hm. [%clk 0:01:00]'], nags: [] }, 2, scores, 'b');
  assert.deepEqual(data.nags, [4]);
  assert.deepEqual(tree.parseComment(data.comments[0]), { text: 'Hm.', shapes: [], emt: undefined, clock: 60, evaluation: { pawns: 4, depth: undefined } });
  // A move that has a NAG of its quality already keeps it; a mate is written as one.
  const kept = annotated({ san: 'Qh5', comments: [], nags: [1] }, 3, scores, 'w');
  assert.deepEqual([kept.nags, kept.comments], [[1], ['[%eval #3]']]);
});

function MATE(n) {
  return 100000 - n;
}

test('the level labels: JSON as the ladder tool reads and writes them, the levels the page offers', () => {
  const text = readFileSync(new URL('../src/levels.js', import.meta.url), 'utf8');
  assert.deepEqual(JSON.parse(text.slice(text.indexOf('{'), text.lastIndexOf('}') + 1)), labels);
  assert.deepEqual(games.MEASURED_LEVELS.map((l) => l.elo), labels.levels.map((l) => l.elo));
  const game = games.newGame({ level: String(labels.levels[0].elo), player: 'b' });
  assert.equal(games.pgnTags(game, { site: 's', result: null }).get('WhiteElo'), String(labels.levels[0].measured));
});
