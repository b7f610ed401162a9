// The page's rules module under node: Chess960 numbering, the result of a flag, the ends
// of a game, castling as the engine and the board take it, FEN told from PGN and its faults.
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

test('a FEN told from a PGN, and why a FEN is no position', () => {
  for (const [text, kind] of [
    ['', 'empty'],
    [rules.INITIAL_FEN, 'fen'],
    ['8/8/8/8/8/8/8/8', 'fen'],
    ['1. e4 e5 *', 'pgn'],
    ['[Event "x"]\n\n1. e4 *', 'pgn'],
    ['e4 e5', 'pgn'],
  ]) assert.equal(rules.textKind(text), kind, JSON.stringify(text));
  for (const [fen, problem] of [
    [rules.INITIAL_FEN, null],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1', /the board: 7 ranks/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1', /"X" in rank 1 is no piece/],
    ['rnbqkbnr/pppppppp/36/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', /rank 6 has 9 squares/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR', /side to move is missing/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', /side to move: "x"/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQxq - 0 1', /castling rights: "KQxq"/],
    ['rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', /"k" but no black rook on the king's right/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e4 0 1', /en passant square: "e4", expected - or a square on rank 6/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1', /halfmove clock/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQQBNR w kq - 0 1', /White has 0 kings/],
    ['4k3/8/8/8/8/8/8/4K2p w - - 0 1', /pawn on the first or the last rank/],
    ['4k3/8/8/8/8/8/8/4R1K1 w - - 0 1', /not to move is in check/],
  ]) {
    const found = rules.fenProblem(fen);
    if (problem) assert.match(found || '', problem, fen);
    else assert.equal(found, null, fen);
  }
});

test('castling rights that need Chess960', () => {
  for (const [fen, chess960] of [
    [rules.INITIAL_FEN, false],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1', false],  // the same rights by file
    [rules.chess960Fen(0), true],  // bbqnnrkr, HFhf
    ['4k3/8/8/8/8/8/8/4K1R1 w G - 0 1', true],  // a rook off its corner
    ['8/8/8/8/8/8/8/R4K1k w Q - 0 1', true],   // a king off the e-file
  ]) assert.equal(rules.chess960Rights(fen), chess960, fen);
});

test('a mate line cut short carried on to the mate', () => {
  const pos = rules.positionFromFen('k7/8/2K5/8/8/8/8/7R w - - 0 1');  // 1. Kb6 Kb8 2. Rh8#
  for (const [pv, mate, want] of [
    [['c6b6'], 2, ['c6b6', 'a8b8', 'h1h8']],
    [['c6b6', 'a8b8', 'h1h8'], 2, ['c6b6', 'a8b8', 'h1h8']],  // whole already
    [['c6b6'], 5, ['c6b6']],  // too far to carry on: as the engine gave it
  ]) assert.deepEqual(rules.mateLine(pos, pv, mate), want);
  // From the side mated: 1... Kb8 2. Rh8#.
  const black = rules.positionFromFen('k7/8/1K6/8/8/8/8/7R b - - 0 1');
  assert.deepEqual(rules.mateLine(black, [], -1), ['a8b8', 'h1h8']);
});
