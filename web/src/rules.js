// The rules and the notation of the page's games, on chessops: positions from FEN (and why a
// FEN is none), moves in UCI and SAN, the end of a game, Chess960 start positions. No page
// state here, so that node can run it too (web/test/rules_test.mjs).
import { Chess, castlingSide, normalizeMove } from './lib/chessops/chess.js';
import { INITIAL_FEN, makeFen, parseFen } from './lib/chessops/fen.js';
import { makeSan, makeSanAndPlay, parseSan } from './lib/chessops/san.js';
import { makeSquare, makeUci, parseSquare, parseUci, squareFile, kingCastlesTo } from './lib/chessops/util.js';

export { INITIAL_FEN, makeSquare, parseSquare };

// The position of fen, or null when it is no legal position of standard chess or Chess960.
export function positionFromFen(fen) {
  const setup = parseFen(fen.trim());
  if (setup.isErr) return null;
  const pos = Chess.fromSetup(setup.value);
  return pos.isErr ? null : pos.value;
}

export const fenOf = (pos) => makeFen(pos.toSetup());

const SETUP_PROBLEMS = {
  ERR_EMPTY: 'the board is empty',
  ERR_KINGS: 'each side needs one king',
  ERR_OPPOSITE_CHECK: 'the side not to move is in check',
  ERR_PAWNS_ON_BACKRANK: 'a pawn stands on the first or last rank',
};

// Why fen is no position to play from, in words, or null when it is one.
export function setupProblem(fen) {
  const setup = parseFen(fen.trim());
  if (setup.isErr) return 'the FEN cannot be read';
  const pos = Chess.fromSetup(setup.value);
  return pos.isErr ? SETUP_PROBLEMS[pos.error.message] || 'it is no legal position' : null;
}

// The pieces of pos by square (0 = a1), as 'wk', 'bp' and so on, null where a square is empty.
export function piecesOf(pos) {
  const squares = Array(64).fill(null);
  for (const [square, piece] of pos.board) squares[square] = piece.color[0] + (piece.role === 'knight' ? 'n' : piece.role[0]);
  return squares;
}

// The FEN of pieces (as piecesOf gives them) with turn to move, castling rights where a king
// and a rook stand on their first squares, and no en passant square.
export function fenOfPieces(pieces, turn) {
  const rows = [];
  for (let rank = 7; rank >= 0; rank--) {
    let row = '', empty = 0;
    for (let file = 0; file < 8; file++) {
      const piece = pieces[rank * 8 + file];
      if (!piece) {
        empty++;
        continue;
      }
      row += (empty || '') + (piece[0] === 'w' ? piece[1].toUpperCase() : piece[1]);
      empty = 0;
    }
    rows.push(row + (empty || ''));
  }
  const at = (square, piece) => pieces[parseSquare(square)] === piece;
  let castling = '';
  if (at('e1', 'wk')) castling += (at('h1', 'wr') ? 'K' : '') + (at('a1', 'wr') ? 'Q' : '');
  if (at('e8', 'bk')) castling += (at('h8', 'br') ? 'k' : '') + (at('a8', 'br') ? 'q' : '');
  return `${rows.join('/')} ${turn} ${castling || '-'} - 0 1`;
}

// A game is a start position and moves in chessops' form (castling as king takes rook).
// Returns the positions after each ply, [0] the start; moves that do not fit are dropped.
export function replay(start, moves) {
  const positions = [positionFromFen(start)];
  const sans = [];
  for (const text of moves) {
    const pos = positions[positions.length - 1].clone();
    const move = parseUci(text);
    if (!move || !pos.isLegal(move)) break;
    sans.push(makeSanAndPlay(pos, move));
    positions.push(pos);
  }
  return { positions, sans };
}

// The move of UCI text in pos (either castling form), or null when it is not legal there.
export function legalMove(pos, text) {
  const parsed = text && parseUci(text);
  if (!parsed || !('from' in parsed)) return null;
  const move = normalizeMove(pos, parsed);
  return pos.isLegal(move) ? move : null;
}

export const uciOf = (move) => makeUci(move);

// The move as the engine takes it: castling as the king's two-square step in standard chess,
// as king takes rook in Chess960.
export function engineUci(pos, move, chess960) {
  const side = castlingSide(pos, move);
  if (!side || chess960) return makeUci(move);
  return makeSquare(move.from) + makeSquare(kingCastlesTo(pos.turn, side));
}

export const sanOf = (pos, move) => makeSan(pos, move);

// SAN of a line of UCI moves from pos, as far as they are legal there.
export function sanLine(pos, texts) {
  const line = pos.clone();
  const sans = [];
  for (const text of texts) {
    const move = legalMove(line, text);
    if (!move) break;
    sans.push(makeSanAndPlay(line, move));
  }
  return sans;
}

// The squares a piece on from may go to, as the board takes them: castling both as king
// takes rook and, in standard chess, as the king's step to its castled square.
export function targets(pos, from, chess960) {
  const square = parseSquare(from);
  const out = [];
  for (const to of pos.dests(square)) {
    const move = { from: square, to };
    out.push(makeSquare(to));
    const side = castlingSide(pos, move);
    if (side && !chess960) out.push(makeSquare(kingCastlesTo(pos.turn, side)));
  }
  return [...new Set(out)];
}

// The legal move from, to on the board (promotion role when it is a promotion), or null.
export function boardMove(pos, from, to, promotion) {
  const move = { from: parseSquare(from), to: parseSquare(to) };
  if (move.from === undefined || move.to === undefined) return null;
  const piece = pos.board.get(move.from);
  if (!piece) return null;
  if (piece.role === 'pawn' && (to[1] === '8' || to[1] === '1')) move.promotion = promotion || 'queen';
  const normal = normalizeMove(pos, move);
  return pos.isLegal(normal) ? normal : null;
}

export function isPromotion(pos, from, to) {
  const piece = pos.board.get(parseSquare(from));
  return !!piece && piece.role === 'pawn' && (to[1] === '8' || to[1] === '1') && !!boardMove(pos, from, to, 'queen');
}

// The key under which a position repeats: pieces, side to move, castling rights and a
// capturable en passant square.
const repetitionKey = (pos) => makeFen(pos.toSetup()).split(' ').slice(0, 4).join(' ');

// The end of the game after positions (as from replay), as { result, reason }, or null.
export function gameEnd(positions) {
  const pos = positions[positions.length - 1];
  if (pos.isCheckmate()) return { result: pos.turn === 'white' ? '0-1' : '1-0', reason: pos.turn === 'white' ? 'Black mates' : 'White mates' };
  if (pos.isStalemate()) return { result: '1/2-1/2', reason: 'Stalemate' };
  if (pos.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'Insufficient material' };
  const key = repetitionKey(pos);
  let seen = 0;
  // Only positions since the last capture or pawn move can repeat.
  for (let i = positions.length - 1; i >= 0 && i >= positions.length - 1 - pos.halfmoves; i -= 2) if (repetitionKey(positions[i]) === key) seen++;
  if (seen >= 3) return { result: '1/2-1/2', reason: 'Threefold repetition' };
  if (pos.halfmoves >= 100) return { result: '1/2-1/2', reason: 'Fifty-move rule' };
  return null;
}

// The result when colour's flag falls in pos: a loss, but a draw when the opponent cannot
// mate by any series of legal moves (a bare king, or king and a minor piece alone).
export function flagResult(pos, colour) {
  const opponent = colour === 'w' ? 'black' : 'white';
  if (pos.hasInsufficientMaterial(opponent)) return { result: '1/2-1/2', reason: `${colour === 'w' ? 'White' : 'Black'}'s flag fell; the opponent cannot mate` };
  return { result: colour === 'w' ? '0-1' : '1-0', reason: `${colour === 'w' ? 'White' : 'Black'} lost on time` };
}

export const turnOf = (pos) => (pos.turn === 'white' ? 'w' : 'b');

// The board as cm-chessboard takes it (the first field of a FEN).
export const boardFen = (pos) => makeFen(pos.toSetup()).split(' ')[0];

// Chess960 start position number n (0-959) by the usual numbering (518 is the standard
// start), with both sides' castling rights named by rook file.
export function chess960Fen(n) {
  const rank = Array(8).fill(null);
  const free = () => rank.flatMap((piece, file) => (piece ? [] : [file]));
  rank[2 * (n % 4) + 1] = 'B';
  n = Math.floor(n / 4);
  rank[2 * (n % 4)] = 'B';
  n = Math.floor(n / 4);
  rank[free()[n % 6]] = 'Q';
  n = Math.floor(n / 6);
  const knights = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]][n];
  const empty = free();
  for (const i of knights) rank[empty[i]] = 'N';
  const [a, k, h] = free();
  rank[a] = 'R';
  rank[k] = 'K';
  rank[h] = 'R';
  const files = 'abcdefgh';
  const castling = files[h].toUpperCase() + files[a].toUpperCase() + files[h] + files[a];
  const white = rank.join('');
  return `${white.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${white} w ${castling} - 0 1`;
}

// The FEN the engine is given: in Chess960 the castling rights by rook file, which the
// engine reads as Chess960 whatever the rooks' files.
export function engineFen(pos, chess960) {
  const fields = fenOf(pos).split(' ');
  if (chess960) {
    let castling = '';
    for (const colour of ['white', 'black']) {
      const rooks = [...pos.castles.castlingRights].filter((sq) => (colour === 'white' ? sq < 8 : sq >= 56)).sort((x, y) => y - x);
      for (const sq of rooks) castling += colour === 'white' ? 'ABCDEFGH'[squareFile(sq)] : 'abcdefgh'[squareFile(sq)];
    }
    fields[2] = castling || '-';
  }
  return fields.join(' ');
}

// The words of moves played from pos, each White move after its number and a first Black
// move after its number and the ellipsis given.
export function numberedMoves(pos, sans, ellipsis) {
  let number = pos.fullmoves;
  let white = pos.turn === 'white';
  const words = [];
  sans.forEach((san, i) => {
    if (white) words.push(`${number}.`);
    else if (i === 0) words.push(`${number}${ellipsis}`);
    words.push(san);
    if (!white) number++;
    white = !white;
  });
  return words;
}

// Whether text pasted is a FEN (one line whose first word is a board with ranks split by
// slashes) rather than a PGN: 'fen', 'pgn' or 'empty'.
export function textKind(text) {
  const trimmed = text.trim();
  if (!trimmed) return 'empty';
  if (trimmed.includes('\n') || trimmed.startsWith('[')) return 'pgn';
  return /^[pnbrqkPNBRQK1-8]*\/[pnbrqkPNBRQK1-8/]*(\s|$)/.test(trimmed) ? 'fen' : 'pgn';
}

const PIECE_LETTERS = 'pnbrqkPNBRQK';

// Why text is no FEN of a legal position, naming the field and what it expected, or null.
export function fenProblem(text) {
  const fields = text.trim().split(/\s+/);
  const ranks = fields[0].split('/');
  if (ranks.length !== 8) return `the board: ${ranks.length} ranks, expected 8 split by /`;
  const squares = [];  // from a8 on, as the FEN lists them
  for (const [i, rank] of ranks.entries()) {
    let count = 0;
    for (const c of rank) {
      if (c >= '1' && c <= '8') {
        count += Number(c);
        for (let k = 0; k < Number(c); k++) squares.push(null);
      } else if (PIECE_LETTERS.includes(c)) {
        count++;
        squares.push(c);
      } else return `the board: "${c}" in rank ${8 - i} is no piece (expected one of ${PIECE_LETTERS} or a count of empty squares 1-8)`;
    }
    if (count !== 8) return `the board: rank ${8 - i} has ${count} squares, expected 8`;
  }
  if (fields.length < 2) return 'the side to move is missing: expected w or b after the board';
  if (fields[1] !== 'w' && fields[1] !== 'b') return `the side to move: "${fields[1]}", expected w or b`;
  const castling = fields[2] ?? '-';
  if (castling !== '-' && !/^[KQkqA-Ha-h]+$/.test(castling)) return `castling rights: "${castling}", expected - or letters of K, Q, k, q or the rooks' files (A-H for White, a-h for Black)`;
  const ep = fields[3] ?? '-';
  const epRank = fields[1] === 'w' ? '6' : '3';
  if (ep !== '-' && !new RegExp(`^[a-h]${epRank}$`).test(ep)) return `en passant square: "${ep}", expected - or a square on rank ${epRank}`;
  for (const [i, name] of [[4, 'halfmove clock'], [5, 'move number']]) {
    if (fields[i] !== undefined && !/^\d+$/.test(fields[i])) return `the ${name}: "${fields[i]}", expected a whole number`;
  }
  if (fields[5] === '0') return 'the move number: 0, expected 1 or more';
  if (fields.length > 6) return `${fields.length} fields, expected at most 6 (board, side to move, castling, en passant, halfmove clock, move number)`;
  for (const [king, side] of [['K', 'White'], ['k', 'Black']]) {
    const n = squares.filter((p) => p === king).length;
    if (n !== 1) return `the board: ${side} has ${n} kings, expected exactly one`;
  }
  const backRank = squares.slice(0, 8).concat(squares.slice(56)).some((p) => p === 'p' || p === 'P');
  if (backRank) return 'the board: a pawn on the first or the last rank, where no pawn can stand';
  // Each right needs its king and a rook on their first rank.
  for (const c of castling === '-' ? '' : castling) {
    const white = c === c.toUpperCase();
    const row = white ? squares.slice(56) : squares.slice(0, 8);
    const [king, rook] = white ? ['K', 'R'] : ['k', 'r'];
    const kingFile = row.indexOf(king);
    const side = white ? 'White' : 'Black';
    if (kingFile < 0) return `castling rights: "${c}" but the ${side.toLowerCase()} king is not on its first rank`;
    const upper = c.toUpperCase();
    const files = upper === 'K' ? row.slice(kingFile + 1) : upper === 'Q' ? row.slice(0, kingFile) : [row['ABCDEFGH'.indexOf(upper)]];
    if (!files.includes(rook)) return `castling rights: "${c}" but no ${side.toLowerCase()} rook ${upper === 'K' ? 'on the king\'s right' : upper === 'Q' ? 'on the king\'s left' : `on ${upper.toLowerCase()}${white ? 1 : 8}`}`;
  }
  const problem = setupProblem(fields.join(' '));
  return problem && `the position: ${problem}`;
}

// Whether the castling rights of fen need Chess960's castling: a right whose king does not
// stand on the e-file or whose rook does not stand in a corner.
export function chess960Rights(fen) {
  const pos = positionFromFen(fen);
  if (!pos) return false;
  for (const rook of pos.castles.castlingRights) {
    const colour = rook < 8 ? 'white' : 'black';
    const king = pos.board.kingOf(colour);
    if (squareFile(rook) !== 0 && squareFile(rook) !== 7) return true;
    if (king === undefined || squareFile(king) !== 4) return true;
  }
  return false;
}

// A mate line the engine cut short (its PV ends before the mate it announces) carried on to
// the mate: the side that mates keeps the first move that still forces it, the other side
// any reply, for at most 3 more plies and a bounded count of positions. mate: moves to the
// mate from pos's side (negative when pos's side is mated). Returns UCI moves.
const mateLines = new Map();
export function mateLine(pos, pv, mate) {
  const line = [];
  const at = pos.clone();
  for (const text of pv) {
    const move = legalMove(at, text);
    if (!move) break;
    at.play(move);
    line.push(text);
  }
  const left = (mate > 0 ? 2 * mate - 1 : -2 * mate) - line.length;
  if (at.isCheckmate() || left <= 0 || left > 3) return line;
  const key = `${fenOf(at)}|${left}`;
  if (!mateLines.has(key)) {
    let budget = 20000;
    const moves = (p) => [...p.allDests()].flatMap(([from, tos]) => [...tos].map((to) => ({ from, to, ...(p.board.get(from).role === 'pawn' && (to >= 56 || to < 8) ? { promotion: 'queen' } : {}) })));
    // The moves that mate within n plies from p, the mating side to move; null when none does.
    const mates = (p, n) => {
      for (const move of moves(p)) {
        if (--budget < 0) return null;
        const q = p.clone();
        q.play(move);
        if (q.isCheckmate()) return [move];
        if (n < 3 || q.isStalemate()) continue;
        const replies = moves(q);
        let rest = null;
        const all = replies.every((reply) => {
          const r = q.clone();
          r.play(reply);
          const found = mates(r, n - 2);
          if (found && !rest) rest = [reply, ...found];
          return !!found;
        });
        if (all && rest) return [move, ...rest];
      }
      return null;
    };
    // With an even count left the side mated is to move: any reply of its loses, the first taken.
    let found = null;
    if (left % 2 === 1) found = mates(at, left);
    else {
      for (const reply of moves(at)) {
        const r = at.clone();
        r.play(reply);
        const rest = mates(r, left - 1);
        if (rest) {
          found = [reply, ...rest];
          break;
        }
      }
    }
    if (mateLines.size > 50) mateLines.clear();
    mateLines.set(key, found ? found.map((m) => makeUci(m)) : []);
  }
  return line.concat(mateLines.get(key));
}
