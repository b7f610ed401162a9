// The page's rules module under node: Chess960 numbering, the result of a flag, the ends
// of a game, castling as the engine and the board take it, PGN out and back in.
//   node --test web/test/rules_test.mjs     (after bash web/build.sh: it loads web/dist)
import assert from 'node:assert/strict';
import test from 'node:test';
import * as rules from '../dist/rules.js';

test('Chess960 start positions by number', () => {
  const cases = [
    [0, 'bbqnnrkr', 'HFhf'],
    [518, 'rnbqkbnr', 'HAha'],  // the standard start
    [959, 'rkrnnqbb', 'CAca'],
  ];
  for (const [n, rank, castling] of cases) {
    assert.equal(rules.chess960Fen(n), `${rank}/pppppppp/8/8/8/8/PPPPPPPP/${rank.toUpperCase()} w ${castling} - 0 1`);
  }
  // Every number gives a legal position with the king between its rooks and the bishops on
  // squares of both colours, and no two numbers the same one.
  const seen = new Set();
  for (let n = 0; n < 960; n++) {
    const fen = rules.chess960Fen(n);
    const rank = fen.split('/')[7].split(' ')[0];
    assert.ok(rules.positionFromFen(fen), fen);
    assert.match(rank, /^[^R]*R[^K]*K[^R]*R[^R]*$/, fen);
    assert.equal((rank.indexOf('B') + rank.lastIndexOf('B')) % 2, 1, fen);
    seen.add(rank);
  }
  assert.equal(seen.size, 960);
});

test('a flag loses, unless the opponent cannot mate', () => {
  const cases = [
    ['4k3/8/8/8/8/8/8/4K2Q w - - 0 1', 'w', '1/2-1/2'],  // Black has a bare king
    ['4k3/8/8/8/8/8/8/4K2Q w - - 0 1', 'b', '1-0'],
    ['4k3/8/8/8/8/8/8/4KN2 b - - 0 1', 'b', '1/2-1/2'],  // a knight alone cannot mate
    ['4k3/7p/8/8/8/8/8/4KN2 b - - 0 1', 'b', '1-0'],      // it can with a black pawn to block
    ['4k3/8/8/8/8/8/8/2B1KB2 b - - 0 1', 'b', '1-0'],     // bishops on both colours can
    ['4k3/8/8/8/8/8/8/3BKB2 b - - 0 1', 'b', '1/2-1/2'],  // on one colour they cannot
  ];
  for (const [fen, colour, result] of cases) assert.equal(rules.flagResult(rules.positionFromFen(fen), colour).result, result, `${fen}, ${colour}'s flag`);
});

test('the ends of a game by the rules', () => {
  const end = (fen, moves = []) => rules.gameEnd(rules.replay(fen, moves).positions);
  assert.equal(end(rules.INITIAL_FEN, ['f2f3', 'e7e5', 'g2g4', 'd8h4']).result, '0-1');
  assert.equal(end('7k/5Q2/6K1/8/8/8/8/8 b - - 0 1').reason, 'Stalemate');
  assert.equal(end('8/8/4k3/8/8/4K3/8/8 w - - 0 1').reason, 'Insufficient material');
  assert.equal(end('4k3/8/8/8/8/8/8/R3K3 w - - 99 80', ['a1a2']).reason, 'Fifty-move rule');
  assert.equal(end('4k3/8/8/8/8/8/8/R3K3 w - - 98 80', ['a1a2']), null);
  const knights = ['g1f3', 'g8f6', 'f3g1', 'f6g8'];
  assert.equal(end(rules.INITIAL_FEN, [...knights, ...knights]).reason, 'Threefold repetition');
  assert.equal(end(rules.INITIAL_FEN, [...knights, ...knights.slice(0, 3)]), null);
});

test('castling as the engine and the board take it', () => {
  const pos = rules.positionFromFen('r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1');
  // Both castling forms are the same move; the engine gets e1g1 in standard chess.
  for (const text of ['e1g1', 'e1h1']) assert.equal(rules.engineUci(pos, rules.legalMove(pos, text), false), 'e1g1');
  assert.deepEqual(rules.targets(pos, 'e1', false).sort(), ['c1', 'd1', 'd2', 'e2', 'f1', 'f2', 'g1', 'a1', 'h1'].sort());
  // In Chess960 the king takes its rook: f1 with rooks on b1 and g1 (GBgb).
  const fen = '1r3kr1/pppppppp/8/8/8/8/PPPPPPPP/1R3KR1 w GBgb - 0 1';
  const chess960 = rules.positionFromFen(fen);
  assert.equal(rules.engineFen(chess960, true), fen);
  assert.deepEqual(rules.sanLine(chess960, ['f1g1', 'f8b8']), ['O-O', 'O-O-O']);
  assert.equal(rules.engineUci(chess960, rules.legalMove(chess960, 'f1b1'), true), 'f1b1');
});

test('a position set up on the board', () => {
  const start = rules.positionFromFen(rules.INITIAL_FEN);
  assert.equal(rules.fenOfPieces(rules.piecesOf(start), 'w'), rules.INITIAL_FEN);
  const pieces = Array(64).fill(null);
  const put = (square, piece) => (pieces[rules.parseSquare(square)] = piece);
  put('e1', 'wk');
  put('a1', 'wr');
  put('h1', 'wn');  // no rook on h1: no short castling
  put('d8', 'bk');  // king off e8: no castling for Black
  put('h8', 'br');
  assert.equal(rules.fenOfPieces(pieces, 'b'), '3k3r/8/8/8/8/8/8/R3K2N b Q - 0 1');
  for (const [fen, problem] of [
    ['3k3r/8/8/8/8/8/8/R3K2N b Q - 0 1', null],
    ['8/8/8/8/8/8/8/8 w - - 0 1', /empty/],
    ['8/8/8/8/8/8/8/R3K3 w - - 0 1', /one king/],
    ['3k4/8/8/8/8/8/8/R2RK3 w - - 0 1', /not to move is in check/],
    ['3k4/8/8/8/8/8/8/P3K3 w - - 0 1', /first or last rank/],
  ]) {
    const found = rules.setupProblem(fen);
    if (problem) assert.match(found, problem, fen);
    else assert.equal(found, null, fen);
  }
});

test('PGN out and back in', async () => {
  const start = rules.chess960Fen(3);
  const moves = ['c1b3', 'c8b6', 'd1c3', 'd8c6', 'f1g1', 'f8e8'];
  const { sans } = rules.replay(start, moves);
  const tags = [['Event', 'e'], ['Site', 's'], ['Date', '2026.01.02'], ['Round', '-'], ['White', 'W "x"'], ['Black', 'B'], ['Result', '*'], ['Variant', 'Chess960']];
  const pgn = rules.makeGamePgn(tags, start, sans, true);
  assert.match(pgn, /^\[Event "e"\]\n\[Site "s"\]\n\[Date "2026.01.02"\]\n\[Round "-"\]\n\[White "W \\"x\\""\]\n\[Black "B"\]\n\[Result "\*"\]\n/);
  assert.ok(pgn.includes(`[SetUp "1"]\n[FEN "${start}"]`));
  assert.ok(pgn.endsWith('1. Nb3 Nb6 2. Nc3 Nc6 3. O-O O-O-O *\n'));
  const read = await rules.readPgn(pgn);
  assert.deepEqual([read.moves, read.chess960, read.tags.White], [moves, true, 'W "x"']);

  // A game from a position with Black to move numbers from there; long movetext wraps.
  const black = rules.makeGamePgn([['Result', '*']], '4k3/8/8/8/8/8/8/R3K3 b - - 0 12', ['Kd7', 'Ra7+']);
  assert.ok(black.endsWith('12... Kd7 13. Ra7+ *\n'));
  const long = rules.makeGamePgn([['Result', '1/2-1/2']], rules.INITIAL_FEN, rules.replay(rules.INITIAL_FEN, Array(10).fill(['g1f3', 'g8f6', 'f3g1', 'f6g8']).flat()).sans);
  assert.ok(long.split('\n').every((line) => line.length <= 80));

  for (const [text, error] of [
    ['', /no game/],
    ['[Variant "Atomic"]\n\n1. e4 *', /not played here/],
    ['1. e4 e5 2. Ke3 *', /illegal move Ke3 after 2 plies/],
  ]) assert.match((await rules.readPgn(text)).error, error);
});
