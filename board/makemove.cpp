// Make and unmake: incremental updates of bitboards, keys, material and piece-square sums.
#include "board/makemove.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include "board/bitboard.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/query.h"
#include "board/pst.h"

namespace {

// Square behind a pawn's destination, seen from the side that moved it.
constexpr int behind(int side, int sq) { return side == WHITE ? sq - 8 : sq + 8; }

// The keys being brought up to date; they are stored once the move is complete.
struct Keys {
  uint64_t hash;
  uint64_t pawn;
};

inline void toggle(Position* pos, int side, int type, Bitboard squares) {
  pos->pieces[side][type] ^= squares;
  pos->pieces[side][0] ^= squares;
}

inline void toggle_ep_key(Keys* keys) {
  keys->hash ^= ep_key;
  keys->pawn ^= ep_key;
}

// A piece leaves or reaches a square: bitboards, keys and piece-square sum. The board array
// and material are the caller's.
inline void lift(Position* pos, Keys* keys, int side, int type, int sq) {
  toggle(pos, side, type, bit(sq));
  keys->hash ^= piece_keys[side][type - 1][sq];
  if (type == PAWN) keys->pawn ^= piece_keys[side][0][sq];
  pos->posq[side] -= pst(side, type, sq);
}

inline void land(Position* pos, Keys* keys, int side, int type, int sq) {
  toggle(pos, side, type, bit(sq));
  keys->hash ^= piece_keys[side][type - 1][sq];
  if (type == PAWN) keys->pawn ^= piece_keys[side][0][sq];
  pos->posq[side] += pst(side, type, sq);
}

// A rook that leaves its castling square, or is taken on it, ends that wing's right.
inline void drop_rook_right(Position* pos, int side, int sq) {
  const uint8_t* cs = pos->castle_squares[side];
  if (sq == cs[ROOK_SHORT]) pos->castling_info &= ~castle_code(side, ROOK_SHORT);
  else if (sq == cs[ROOK_LONG]) pos->castling_info &= ~castle_code(side, ROOK_LONG);
}

// The block of state an undo entry keeps: the same fields in the same places in both records.
constexpr size_t POS_BLOCK = offsetof(Position, hash_key), UNDO_AT = offsetof(UndoEntry, hash_key);
constexpr size_t UNDO_BLOCK = offsetof(Position, in_check) + sizeof(int32_t) - POS_BLOCK;
static_assert(offsetof(Position, pawn_key) - POS_BLOCK == offsetof(UndoEntry, pawn_key) - UNDO_AT);
static_assert(offsetof(Position, posq) - POS_BLOCK == offsetof(UndoEntry, posq) - UNDO_AT);
static_assert(offsetof(Position, halfmove_count) - POS_BLOCK == offsetof(UndoEntry, halfmove_count) - UNDO_AT);
static_assert(offsetof(Position, ep_square) - POS_BLOCK == offsetof(UndoEntry, ep_square) - UNDO_AT);
static_assert(offsetof(Position, castling_info) - POS_BLOCK == offsetof(UndoEntry, castling_info) - UNDO_AT);
static_assert(offsetof(Position, in_check) - POS_BLOCK == offsetof(UndoEntry, in_check) - UNDO_AT);
static_assert(sizeof(UndoEntry) - UNDO_AT == UNDO_BLOCK);

// What unmake_move cannot work out from the move alone.
inline void save_undo(Position* pos, Move m) {
  UndoEntry* e = &pos->history[pos->ply];
  e->move = m;
  std::memcpy(&e->hash_key, &pos->hash_key, UNDO_BLOCK);
}

// Both pieces leave before either lands: in Chess960 a destination may be the other's start.
inline void make_castle(Position* pos, Keys* keys, int s, int wing) {
  const int king_from = pos->castle_squares[s][KING_HOME], rook_from = pos->castle_squares[s][wing];
  const int king_to = CASTLE_KING_TO[s][wing], rook_to = CASTLE_ROOK_TO[s][wing];
  lift(pos, keys, s, KING, king_from);
  lift(pos, keys, s, ROOK, rook_from);
  pos->board[king_from] = pos->board[rook_from] = EMPTY;
  land(pos, keys, s, KING, king_to);
  land(pos, keys, s, ROOK, rook_to);
  pos->board[king_to] = KING;
  pos->board[rook_to] = ROOK;
  pos->king_square[s] = uint8_t(king_to);
  pos->castling_info &= ~castle_rights(s);
}

inline void take_piece(Position* pos, Keys* keys, int o, int captured, int sq) {
  lift(pos, keys, o, captured, sq);
  pos->material[o] -= PIECE_VALUE[captured];
  pos->halfmove_count = 0;
  if (captured == ROOK) drop_rook_right(pos, o, sq);
}

// A pawn step, double step, promotion or en-passant capture; returns the new en-passant square.
inline int make_pawn_move(Position* pos, Keys* keys, Move m) {
  const int s = pos->side, o = s ^ 1;
  const int from = move_from(m), to = move_to(m), promotion = move_promotion(m);
  lift(pos, keys, s, PAWN, from);
  pos->halfmove_count = 0;
  if (promotion) {
    land(pos, keys, s, promotion, to);
    pos->board[to] = uint8_t(promotion);
    pos->material[s] += PIECE_VALUE[promotion] - PIECE_VALUE[PAWN];
    return NO_SQUARE;
  }
  land(pos, keys, s, PAWN, to);
  if (to == pos->ep_square) {
    const int victim = behind(s, to);
    lift(pos, keys, o, PAWN, victim);
    pos->board[victim] = EMPTY;
    pos->material[o] -= PIECE_VALUE[PAWN];
    return NO_SQUARE;
  }
  // Only a double step that an enemy pawn can answer en passant carries the flag.
  if (m & EP_FLAG) {
    toggle_ep_key(keys);
    return behind(s, to);
  }
  return NO_SQUARE;
}

inline void make_piece_move(Position* pos, Keys* keys, int piece, int from, int to) {
  const int s = pos->side;
  toggle(pos, s, piece, bit(from) | bit(to));
  keys->hash ^= piece_keys[s][piece - 1][from] ^ piece_keys[s][piece - 1][to];
  pos->posq[s] += pst(s, piece, to) - pst(s, piece, from);
  if (piece == KING) {
    pos->king_square[s] = uint8_t(to);
    pos->castling_info &= ~castle_rights(s);
  } else if (piece == ROOK) {
    drop_rook_right(pos, s, from);
  }
}

// Undoing, the mirror of the above. Keys, piece-square sums, clocks and rights come back
// from the undo entry, so the pieces only move on the bitboards and the board array, and
// material is put right. s is the side that made the move, o the other.

// What save_undo kept; returns the move to take back.
inline Move restore_undo(Position* pos) {
  const UndoEntry* e = &pos->history[--pos->ply];
  std::memcpy(&pos->hash_key, &e->hash_key, UNDO_BLOCK);
  return e->move;
}

// Both pieces leave their destinations before either goes home, as in make_castle.
inline void unmake_castle(Position* pos, int s, int wing) {
  const int king_from = pos->castle_squares[s][KING_HOME], rook_from = pos->castle_squares[s][wing];
  const int king_to = CASTLE_KING_TO[s][wing], rook_to = CASTLE_ROOK_TO[s][wing];
  toggle(pos, s, KING, bit(king_to));
  toggle(pos, s, ROOK, bit(rook_to));
  pos->board[king_to] = pos->board[rook_to] = EMPTY;
  toggle(pos, s, KING, bit(king_from));
  toggle(pos, s, ROOK, bit(rook_from));
  pos->board[king_from] = KING;
  pos->board[rook_from] = ROOK;
  pos->king_square[s] = uint8_t(king_from);
}

inline void put_back_piece(Position* pos, int o, int captured, int sq) {
  toggle(pos, o, captured, bit(sq));
  pos->material[o] += PIECE_VALUE[captured];
}

// The pawn goes back; a promoted piece leaves the target, a pawn taken en passant returns
// behind it (the restored en-passant square tells).
inline void unmake_pawn_move(Position* pos, int s, int o, Move m) {
  const int from = move_from(m), to = move_to(m), promotion = move_promotion(m);
  toggle(pos, s, PAWN, bit(from));
  if (promotion) {
    toggle(pos, s, promotion, bit(to));
    pos->material[s] -= PIECE_VALUE[promotion] - PIECE_VALUE[PAWN];
    return;
  }
  toggle(pos, s, PAWN, bit(to));
  if (to == pos->ep_square) {
    const int victim = behind(s, to);
    toggle(pos, o, PAWN, bit(victim));
    pos->board[victim] = PAWN;
    pos->material[o] += PIECE_VALUE[PAWN];
  }
}

inline void unmake_piece_move(Position* pos, int s, int piece, int from, int to) {
  toggle(pos, s, piece, bit(from) | bit(to));
  if (piece == KING) pos->king_square[s] = uint8_t(from);
}

}  // namespace

void make_move(Position* pos, Move m) {
  const int s = pos->side, o = s ^ 1;
  save_undo(pos, m);
  ++pos->ply;
  ++pos->halfmove_count;
  pos->movenumber += s;

  // The old rights and en-passant square leave the keys; the new ones join at the end.
  Keys keys{pos->hash_key ^ castle_keys[pos->castling_info], pos->pawn_key};
  if (pos->ep_square != NO_SQUARE) toggle_ep_key(&keys);
  int new_ep = NO_SQUARE;
  if (m == NULL_MOVE) {
    // The side to move passes.
  } else if (m <= CASTLE_BQ) {
    make_castle(pos, &keys, s, castle_wing(m));
  } else {
    // The victim leaves the target first; a promotion then overwrites the pawn on the board.
    const int from = move_from(m), to = move_to(m), piece = move_piece(m), captured = move_captured(m);
    pos->board[from] = EMPTY;
    pos->board[to] = uint8_t(piece);
    if (captured) take_piece(pos, &keys, o, captured, to);
    if (piece == PAWN) new_ep = make_pawn_move(pos, &keys, m);
    else make_piece_move(pos, &keys, piece, from, to);
  }

  pos->ep_square = new_ep;
  pos->occupied = pos->pieces[WHITE][0] | pos->pieces[BLACK][0];
  pos->side = o;
  pos->hash_key = keys.hash ^ side_key ^ castle_keys[pos->castling_info];
  pos->pawn_key = keys.pawn;
  pos->in_check = is_attacked(pos, s, pos->king_square[o], pos->occupied);
  assert(position_is_ok(pos));
}

void unmake_move(Position* pos) {
  const int s = pos->side ^ 1, o = pos->side;
  const Move m = restore_undo(pos);
  pos->movenumber -= s;

  if (m == NULL_MOVE) {
    // Nothing moved.
  } else if (m <= CASTLE_BQ) {
    unmake_castle(pos, s, castle_wing(m));
  } else {
    // The board array: the mover back on from, the victim (or nothing) back on to.
    const int from = move_from(m), to = move_to(m), piece = move_piece(m), captured = move_captured(m);
    pos->board[from] = uint8_t(piece);
    pos->board[to] = uint8_t(captured);
    if (captured) put_back_piece(pos, o, captured, to);
    if (piece == PAWN) unmake_pawn_move(pos, s, o, m);
    else unmake_piece_move(pos, s, piece, from, to);
  }

  pos->side = s;
  pos->occupied = pos->pieces[WHITE][0] | pos->pieces[BLACK][0];
  assert(position_is_ok(pos));
}
