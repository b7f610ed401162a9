// Board vocabulary: squares, colours, pieces, the 32-bit move code and the position record.
#pragma once

#include <cstdint>

using Bitboard = uint64_t;
using Move = uint32_t;

// Squares: a1 = 0, h1 = 7, a8 = 56, h8 = 63.
constexpr int NO_SQUARE = 64;
constexpr int WHITE = 0;
constexpr int BLACK = 1;

enum PieceType : int { EMPTY = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };

constexpr int PIECE_VALUE[7] = {0, 100, 310, 315, 520, 950, 30000};
// Indexed by type + 7 * colour.
constexpr char PIECE_LETTERS[] = " PNBRQK pnbrqk";

constexpr int file_of(int sq) { return sq & 7; }
constexpr int rank_of(int sq) { return sq >> 3; }
constexpr int make_square(int file, int rank) { return file + 8 * rank; }
constexpr Bitboard bit(int sq) { return Bitboard(1) << sq; }

// Move layout: to 0-5, from 6-11, captured 12-14, piece 15-17, promotion 18-20, EP_FLAG 21.
constexpr Move NULL_MOVE = 0;
constexpr Move CASTLE_WK = 1;
constexpr Move CASTLE_WQ = 2;
constexpr Move CASTLE_BK = 4;
constexpr Move CASTLE_BQ = 8;
constexpr Move NO_MOVE = 0x80000000u;
constexpr Move EP_FLAG = 0x200000u;

constexpr int move_to(Move m) { return int(m & 63); }
constexpr int move_from(Move m) { return int((m >> 6) & 63); }
constexpr int move_captured(Move m) { return int((m >> 12) & 7); }
constexpr int move_piece(Move m) { return int((m >> 15) & 7); }
constexpr int move_promotion(Move m) { return int((m >> 18) & 7); }
constexpr bool move_is_castle(Move m) { return m != 0 && m <= CASTLE_BQ && (m & (m - 1)) == 0; }
constexpr Move build_move(int from, int to, int captured, int piece, int promotion = 0) {
  return Move(to) | Move(from) << 6 | Move(captured) << 12 | Move(piece) << 15 | Move(promotion) << 18;
}

// castle_squares members, per side. The two rook members double as the wing of a castle.
enum CastleSquare : int { ROOK_SHORT = 0, ROOK_LONG = 1, KING_HOME = 2 };

// A castle's move code is also its right in castling_info: one bit per side and wing.
constexpr Move castle_code(int side, int wing) { return Move(1) << (2 * side + wing); }
constexpr int castle_side(Move code) { return code >= CASTLE_BK ? BLACK : WHITE; }
constexpr int castle_wing(Move code) { return (code & (CASTLE_WQ | CASTLE_BQ)) ? ROOK_LONG : ROOK_SHORT; }
// Both rights of one side.
constexpr Move castle_rights(int side) { return castle_code(side, ROOK_SHORT) | castle_code(side, ROOK_LONG); }

constexpr int HISTORY_SIZE = 1024;

struct UndoEntry {
  uint32_t move;
  // The position's state from hash_key to in_check, in the Position's own order: saved and
  // restored as one block.
  uint64_t hash_key;
  uint64_t pawn_key;
  int32_t posq[2];
  int32_t halfmove_count;
  int32_t ep_square;
  int32_t castling_info;
  int32_t in_check;
};

struct Position {
  Bitboard pieces[2][7];  // [side][0] = all of that side
  Bitboard occupied;
  // What an undo entry keeps, laid out as in UndoEntry.
  uint64_t hash_key;
  uint64_t pawn_key;
  int32_t posq[2];
  int32_t halfmove_count;
  int32_t ep_square;
  int32_t castling_info;
  int32_t in_check;
  uint8_t board[64];  // piece type per square, 0 = empty
  uint8_t king_square[2];
  uint8_t castle_squares[2][3];  // rook_short, rook_long, king_home; 64 = none
  int32_t material[2];
  int32_t side;
  int32_t ply;
  int32_t movenumber;
  UndoEntry history[HISTORY_SIZE];
};

inline int colour_on(const Position* pos, int sq) { return (pos->pieces[BLACK][0] >> sq) & 1; }
