// Make and unmake: incremental updates of bitboards, keys, material and piece-square sums.
#include "board/makemove.h"

#include <cassert>

#include "board/bitboard.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/query.h"
#include "board/pst.h"

namespace {

// Square behind a pawn's destination, seen from the side that moved it.
constexpr int behind(int side, int sq) { return side == WHITE ? sq - 8 : sq + 8; }

inline void toggle(Position* pos, int side, int type, Bitboard squares) {
  pos->pieces[side][type] ^= squares;
  pos->pieces[side][0] ^= squares;
}

}  // namespace

void make_move(Position* pos, Move m) {
  const int s = pos->side, o = s ^ 1;
  UndoEntry* e = &pos->history[pos->ply];
  e->move = m;
  e->hash_key = pos->hash_key;
  e->pawn_key = pos->pawn_key;
  e->posq[0] = pos->posq[0];
  e->posq[1] = pos->posq[1];
  e->halfmove_count = pos->halfmove_count;
  e->ep_square = pos->ep_square;
  e->castling_info = pos->castling_info;
  e->in_check = pos->in_check;
  ++pos->ply;
  ++pos->halfmove_count;
  pos->movenumber += s;

  uint64_t key = pos->hash_key ^ castle_keys[pos->castling_info];
  uint64_t pawn_key = pos->pawn_key;
  if (pos->ep_square != NO_SQUARE) {
    key ^= ep_key;
    pawn_key ^= ep_key;
  }
  int new_ep = NO_SQUARE;

  if (m == NULL_MOVE) {
    // The side to move passes.
  } else if (m <= CASTLE_BQ) {
    // Both pieces leave before either lands: in Chess960 a destination may be the other's start.
    const int wing = castle_wing(m);
    const int king_from = pos->castle_squares[s][KING_HOME], rook_from = pos->castle_squares[s][wing];
    const int king_to = CASTLE_KING_TO[s][wing], rook_to = CASTLE_ROOK_TO[s][wing];
    toggle(pos, s, KING, bit(king_from));
    toggle(pos, s, ROOK, bit(rook_from));
    pos->board[king_from] = pos->board[rook_from] = EMPTY;
    toggle(pos, s, KING, bit(king_to));
    toggle(pos, s, ROOK, bit(rook_to));
    pos->board[king_to] = KING;
    pos->board[rook_to] = ROOK;
    key ^= piece_keys[s][KING - 1][king_from] ^ piece_keys[s][KING - 1][king_to] ^
           piece_keys[s][ROOK - 1][rook_from] ^ piece_keys[s][ROOK - 1][rook_to];
    pos->posq[s] += pst(s, KING, king_to) - pst(s, KING, king_from) + pst(s, ROOK, rook_to) - pst(s, ROOK, rook_from);
    pos->king_square[s] = uint8_t(king_to);
    pos->castling_info &= ~castle_rights(s);
  } else {
    const int from = move_from(m), to = move_to(m), piece = move_piece(m);
    const int captured = move_captured(m), promotion = move_promotion(m);
    pos->board[from] = EMPTY;
    pos->board[to] = uint8_t(piece);

    if (captured) {
      toggle(pos, o, captured, bit(to));
      key ^= piece_keys[o][captured - 1][to];
      if (captured == PAWN) pawn_key ^= piece_keys[o][0][to];
      pos->posq[o] -= pst(o, captured, to);
      pos->material[o] -= PIECE_VALUE[captured];
      pos->halfmove_count = 0;
      if (captured == ROOK) {
        if (to == pos->castle_squares[o][ROOK_SHORT]) pos->castling_info &= ~castle_code(o, ROOK_SHORT);
        else if (to == pos->castle_squares[o][ROOK_LONG]) pos->castling_info &= ~castle_code(o, ROOK_LONG);
      }
    }

    if (piece == PAWN) {
      toggle(pos, s, PAWN, bit(from));
      key ^= piece_keys[s][0][from];
      pawn_key ^= piece_keys[s][0][from];
      pos->posq[s] -= pst(s, PAWN, from);
      pos->halfmove_count = 0;
      if (promotion) {
        toggle(pos, s, promotion, bit(to));
        pos->board[to] = uint8_t(promotion);
        key ^= piece_keys[s][promotion - 1][to];
        pos->posq[s] += pst(s, promotion, to);
        pos->material[s] += PIECE_VALUE[promotion] - PIECE_VALUE[PAWN];
      } else {
        toggle(pos, s, PAWN, bit(to));
        key ^= piece_keys[s][0][to];
        pawn_key ^= piece_keys[s][0][to];
        pos->posq[s] += pst(s, PAWN, to);
        if (to == pos->ep_square) {
          const int victim = behind(s, to);
          toggle(pos, o, PAWN, bit(victim));
          pos->board[victim] = EMPTY;
          key ^= piece_keys[o][0][victim];
          pawn_key ^= piece_keys[o][0][victim];
          pos->posq[o] -= pst(o, PAWN, victim);
          pos->material[o] -= PIECE_VALUE[PAWN];
        } else if (m & EP_FLAG) {
          new_ep = behind(s, to);
          key ^= ep_key;
          pawn_key ^= ep_key;
        }
      }
    } else {
      toggle(pos, s, piece, bit(from) | bit(to));
      key ^= piece_keys[s][piece - 1][from] ^ piece_keys[s][piece - 1][to];
      pos->posq[s] += pst(s, piece, to) - pst(s, piece, from);
      if (piece == KING) {
        pos->king_square[s] = uint8_t(to);
        pos->castling_info &= ~castle_rights(s);
      } else if (piece == ROOK) {
        if (from == pos->castle_squares[s][ROOK_SHORT]) pos->castling_info &= ~castle_code(s, ROOK_SHORT);
        else if (from == pos->castle_squares[s][ROOK_LONG]) pos->castling_info &= ~castle_code(s, ROOK_LONG);
      }
    }
  }

  pos->ep_square = new_ep;
  pos->occupied = pos->pieces[WHITE][0] | pos->pieces[BLACK][0];
  pos->side = o;
  pos->hash_key = key ^ side_key ^ castle_keys[pos->castling_info];
  pos->pawn_key = pawn_key;
  pos->in_check = is_attacked(pos, s, pos->king_square[o], pos->occupied);
  assert(position_is_ok(pos));
}

void unmake_move(Position* pos) {
  const int mover = pos->side ^ 1, o = pos->side;
  const UndoEntry* e = &pos->history[--pos->ply];
  const Move m = e->move;
  pos->movenumber -= mover;
  pos->hash_key = e->hash_key;
  pos->pawn_key = e->pawn_key;
  pos->posq[0] = e->posq[0];
  pos->posq[1] = e->posq[1];
  pos->halfmove_count = e->halfmove_count;
  pos->ep_square = e->ep_square;
  pos->castling_info = e->castling_info;
  pos->in_check = e->in_check;

  if (m == NULL_MOVE) {
    // Nothing moved.
  } else if (m <= CASTLE_BQ) {
    const int wing = castle_wing(m);
    const int king_from = pos->castle_squares[mover][KING_HOME], rook_from = pos->castle_squares[mover][wing];
    const int king_to = CASTLE_KING_TO[mover][wing], rook_to = CASTLE_ROOK_TO[mover][wing];
    toggle(pos, mover, KING, bit(king_to));
    toggle(pos, mover, ROOK, bit(rook_to));
    pos->board[king_to] = pos->board[rook_to] = EMPTY;
    toggle(pos, mover, KING, bit(king_from));
    toggle(pos, mover, ROOK, bit(rook_from));
    pos->board[king_from] = KING;
    pos->board[rook_from] = ROOK;
    pos->king_square[mover] = uint8_t(king_from);
  } else {
    const int from = move_from(m), to = move_to(m), piece = move_piece(m);
    const int captured = move_captured(m), promotion = move_promotion(m);
    pos->board[from] = uint8_t(piece);
    pos->board[to] = uint8_t(captured);
    if (captured) {
      toggle(pos, o, captured, bit(to));
      pos->material[o] += PIECE_VALUE[captured];
    }
    if (piece == PAWN) {
      toggle(pos, mover, PAWN, bit(from));
      if (promotion) {
        toggle(pos, mover, promotion, bit(to));
        pos->material[mover] += PIECE_VALUE[PAWN] - PIECE_VALUE[promotion];
      } else {
        toggle(pos, mover, PAWN, bit(to));
        if (to == pos->ep_square) {
          const int victim = behind(mover, to);
          toggle(pos, o, PAWN, bit(victim));
          pos->board[victim] = PAWN;
          pos->material[o] += PIECE_VALUE[PAWN];
        }
      }
    } else {
      toggle(pos, mover, piece, bit(from) | bit(to));
      if (piece == KING) pos->king_square[mover] = uint8_t(from);
    }
  }
  pos->side = mover;
  pos->occupied = pos->pieces[WHITE][0] | pos->pieces[BLACK][0];
  assert(position_is_ok(pos));
}
