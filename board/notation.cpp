// Reading and writing moves: e2e4, e7e8q, and castling as O-O, 0-0, e1g1 or king-takes-rook.
#include "board/notation.h"

#include <cstring>

#include "board/query.h"

namespace {

constexpr const char* PROMOTION_LETTERS = " pnbrqk";

// The square named by two characters, or -1.
int square_of(const char* t) {
  if (t[0] < 'a' || t[0] > 'h' || t[1] < '1' || t[1] > '8') return -1;
  return make_square(t[0] - 'a', t[1] - '1');
}

void write_square(char* out, int sq) {
  out[0] = char('a' + file_of(sq));
  out[1] = char('1' + rank_of(sq));
}

}  // namespace

Move parse_move(const char* text, const Position* pos) {
  const int us = pos->side;
  const size_t n = strnlen(text, 6);
  const Move short_code = castle_code(us, ROOK_SHORT), long_code = castle_code(us, ROOK_LONG);
  if (n == 3) return (!std::strcmp(text, "O-O") || !std::strcmp(text, "0-0")) ? short_code : NO_MOVE;
  if (n == 5 && (!std::strncmp(text, "O-O-O", 5) || !std::strncmp(text, "0-0-0", 5))) return long_code;
  if (n < 4) return NO_MOVE;

  const int from = square_of(text), to = square_of(text + 2);
  if (from < 0 || to < 0 || !(pos->pieces[us][0] & bit(from))) return NO_MOVE;
  const int piece = pos->board[from];

  if (piece == KING) {
    const uint8_t* cs = pos->castle_squares[us];
    // King takes own rook (Chess960, also e1h1), then the king's two-square step.
    if ((pos->castling_info & short_code) && from == cs[KING_HOME] && to == cs[ROOK_SHORT]) return short_code;
    if ((pos->castling_info & long_code) && from == cs[KING_HOME] && to == cs[ROOK_LONG]) return long_code;
    const int e = us == WHITE ? 4 : 60;
    if (from == e && to == e + 2) return short_code;
    if (from == e && to == e - 2) return long_code;
  }
  if (pos->pieces[us][0] & bit(to)) return NO_MOVE;

  int promotion = 0;
  if (n > 4) {
    const char* letter = text[4] ? std::strchr("nbrq", text[4]) : nullptr;
    if (!letter) return NO_MOVE;
    promotion = int(letter - "nbrq") + KNIGHT;
  }
  Move m = build_move(from, to, pos->board[to], piece, promotion);
  // Only a step forward is a double step: a text may name any two squares.
  const int forward = us == WHITE ? 16 : -16;
  if (piece == PAWN && to - from == forward) {
    const int passed = from + forward / 2;
    if (ep_capturers(pos, passed)) m |= EP_FLAG;
  }
  return m;
}

void format_move(char* buffer, Move m, const Position* pos, int mode) {
  if (move_is_castle(m)) {
    const int side = castle_side(m), wing = castle_wing(m);
    if (mode == FEN_ARENA) {
      std::strcpy(buffer, wing ? "O-O-O" : "O-O");
      return;
    }
    // The two-square form names the king's move only from e1 or e8; from any other square
    // it would be an illegal move to the reader, so such a castle is written king-takes-rook.
    const int king = pos->castle_squares[side][KING_HOME], e_square = side == WHITE ? 4 : 60;
    const bool two_square = mode != FEN_CHESS960 && king == e_square;
    const int from = two_square ? e_square : king;
    const int to = two_square ? from + (wing ? -2 : 2) : pos->castle_squares[side][wing];
    write_square(buffer, from);
    write_square(buffer + 2, to);
    buffer[4] = '\0';
    return;
  }
  write_square(buffer, move_from(m));
  write_square(buffer + 2, move_to(m));
  buffer[4] = move_promotion(m) ? PROMOTION_LETTERS[move_promotion(m)] : '\0';
  buffer[5] = '\0';
}

void print_move(FILE* stream, Move m, const Position* pos, int mode) {
  char buffer[8];
  format_move(buffer, m, pos, mode);
  std::fprintf(stream, "%s", buffer);
}
