// Setting up positions: the start position, FEN in and out, the from-scratch validator and
// room on the undo stack for long games.
#include <cstdio>
#include <cstring>

#include "board/bitboard.h"
#include "board/keys.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/query.h"
#include "board/pst.h"

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

namespace {

void empty_history(Position* pos) {
  for (UndoEntry& e : pos->history) e = UndoEntry{0, 0, 0, {0, 0}, 0, NO_SQUARE, 0, 0};
}

int material_from_scratch(const Position* pos, int side) {
  int sum = 0;
  for (int t = PAWN; t <= QUEEN; ++t) sum += PIECE_VALUE[t] * popcount(pos->pieces[side][t]);
  return sum;
}

int posq_from_scratch(const Position* pos, int side) {
  int sum = 0;
  for (int t = PAWN; t <= KING; ++t)
    for (Bitboard b = pos->pieces[side][t]; b;) sum += pst(side, t, pop_lowest(&b));
  return sum;
}

void put_piece(Position* pos, int side, int type, int sq) {
  pos->pieces[side][type] |= bit(sq);
  pos->pieces[side][0] |= bit(sq);
  pos->board[sq] = uint8_t(type);
}

// A clock field: a plain decimal number below a billion (so it fits; leading zeros are fine),
// ending at a blank, a control character or the end. Signs, letters and larger numbers are
// refused rather than guessed at.
bool read_number(const char** p, int32_t* value) {
  const char* const start = *p;
  int32_t n = 0;
  for (; **p >= '0' && **p <= '9'; ++*p) {
    if (n > 99999999) return false;
    n = n * 10 + (**p - '0');
  }
  if (*p == start || **p > ' ') return false;
  *value = n;
  return true;
}

// A right whose king is off its first rank, or whose rook square holds no rook of that
// colour on that side of the king, cannot be used: drop it. A wing without its right keeps
// no rook square.
void drop_impossible_rights(Position* pos) {
  for (int s = 0; s < 2; ++s) {
    const int king = pos->castle_squares[s][KING_HOME];
    const int home_rank = s == WHITE ? 0 : 7;
    for (int wing = ROOK_SHORT; wing <= ROOK_LONG; ++wing) {
      const Move right = castle_code(s, wing);
      const int rook = pos->castle_squares[s][wing];
      const bool ok = (pos->castling_info & right) && rank_of(king) == home_rank && rook != NO_SQUARE &&
                      (pos->pieces[s][ROOK] & bit(rook)) && (wing == ROOK_SHORT ? rook > king : rook < king);
      if (!ok) {
        pos->castling_info &= ~right;
        pos->castle_squares[s][wing] = NO_SQUARE;
      }
    }
  }
}

// An en-passant square is kept only where a pawn of the opponent can just have passed it.
bool ep_square_possible(const Position* pos, int ep) {
  const int us = pos->side, them = us ^ 1;
  const int victim = ep + (us == WHITE ? -8 : 8), origin = ep + (us == WHITE ? 8 : -8);
  return rank_of(ep) == (us == WHITE ? 5 : 2) && !(pos->occupied & (bit(ep) | bit(origin))) &&
         (pos->pieces[them][PAWN] & bit(victim));
}

// A piece of the board field. A rook on its side's first rank may be the one a K or Q letter
// names, which is the outermost on its wing: the outermost two are kept.
void add_piece(Position* pos, int side, int type, int sq) {
  put_piece(pos, side, type, sq);
  pos->material[side] += type == KING ? 0 : PIECE_VALUE[type];
  if (type == KING) {
    pos->king_square[side] = uint8_t(sq);
    pos->castle_squares[side][KING_HOME] = uint8_t(sq);
  }
  if (type == ROOK && rank_of(sq) == (side == WHITE ? 0 : 7)) {
    uint8_t* cs = pos->castle_squares[side];
    if (cs[ROOK_SHORT] == NO_SQUARE || cs[ROOK_SHORT] < sq) cs[ROOK_SHORT] = uint8_t(sq);
    if (cs[ROOK_LONG] == NO_SQUARE || cs[ROOK_LONG] > sq) cs[ROOK_LONG] = uint8_t(sq);
  }
}

// Each field reader starts at its field and leaves *text at the start of the next one; false
// when the text ends early or the field is refused.

// The board field, from a8 rank by rank. A rank that runs past its eighth square, or a field
// past the first rank, is refused; other unknown characters are skipped.
bool read_board(Position* pos, const char** text) {
  const char* p = *text;
  int sq = 56, rank_start = 56;
  for (; *p != ' '; ++p) {
    const char c = *p;
    if (c == '\0') return false;
    if (c == '/') {
      rank_start -= 8;
      if (rank_start < 0) return false;
      sq = rank_start;
    } else if (c >= '1' && c <= '8') {
      sq += c - '0';
      if (sq > rank_start + 8) return false;
    } else if (const char* letter = std::strchr(PIECE_LETTERS, c)) {
      if (sq >= rank_start + 8) return false;
      const int index = int(letter - PIECE_LETTERS);
      add_piece(pos, index >= 7 ? BLACK : WHITE, index % 7, sq);
      ++sq;
    }
  }
  *text = p + 1;
  return true;
}

// One king a side, no pawn on the first or last rank, and at most sixteen pieces a side: no
// game gets more, and move lists have room (MAX_MOVES) for no more.
bool board_is_possible(const Position* pos) {
  for (int s = 0; s < 2; ++s)
    if (popcount(pos->pieces[s][KING]) != 1 || popcount(pos->pieces[s][0]) > 16) return false;
  return !((pos->pieces[WHITE][PAWN] | pos->pieces[BLACK][PAWN]) & (RANK_1 | RANK_8));
}

// "w" or "b", and nothing else.
bool read_side(Position* pos, const char** text) {
  const char* p = *text;
  if ((p[0] != 'w' && p[0] != 'b') || p[1] != ' ') return false;
  pos->side = p[0] == 'w' ? WHITE : BLACK;
  *text = p + 2;
  return true;
}

// K, Q, k and q name the outermost rook of a wing, as found on the board. A file letter names
// the rook itself (Chess960 and X-FEN) and switches move output to Chess960; the king's own
// file names no wing, and a file without a rook of that side no right. Of two letters for
// one wing the outermost rook counts, whatever their order. Other characters, such as '-',
// are skipped.
void read_castling_letter(Position* pos, char c, int* version) {
  if (c == 'K') pos->castling_info |= CASTLE_WK;
  if (c == 'Q') pos->castling_info |= CASTLE_WQ;
  if (c == 'k') pos->castling_info |= CASTLE_BK;
  if (c == 'q') pos->castling_info |= CASTLE_BQ;
  const bool white_file = c >= 'A' && c <= 'H', black_file = c >= 'a' && c <= 'h';
  if (!white_file && !black_file) return;
  *version = FEN_CHESS960;
  const int side = white_file ? WHITE : BLACK;
  const int rook = (white_file ? c - 'A' : c - 'a') + (side == WHITE ? 0 : 56);
  uint8_t* cs = pos->castle_squares[side];
  if (rook == cs[KING_HOME] || !(pos->pieces[side][ROOK] & bit(rook))) return;
  const int wing = rook > cs[KING_HOME] ? ROOK_SHORT : ROOK_LONG;
  const Move right = castle_code(side, wing);
  const bool outer = wing == ROOK_SHORT ? rook > cs[wing] : rook < cs[wing];
  if (!(pos->castling_info & right) || cs[wing] == NO_SQUARE || outer) cs[wing] = uint8_t(rook);
  pos->castling_info |= right;
}

bool read_castling(Position* pos, const char** text, int* version) {
  const char* p = *text;
  for (; *p != ' '; ++p) {
    if (*p == '\0') return false;
    read_castling_letter(pos, *p, version);
  }
  *text = p + 1;
  return true;
}

// A square, or '-' (or any other character) for none. Whether a pawn can really be taken
// there is settled once the whole position is known.
bool read_ep_field(Position* pos, const char** text) {
  const char* p = *text;
  if (*p == '\0') return false;
  if (*p >= 'a' && *p <= 'h') {
    if (p[1] == '\0') return false;
    if (p[1] >= '1' && p[1] <= '8') pos->ep_square = make_square(p[0] - 'a', p[1] - '1');
    p += p[2] == '\0' ? 2 : 3;
  } else {
    p += p[1] == '\0' ? 1 : 2;
  }
  *text = p;
  return true;
}

// The end of the text, or a last blank before it (the protocols join words with a blank
// after each).
bool at_text_end(const char* p) { return *p == '\0' || (*p == ' ' && p[1] == '\0'); }

// The halfmove clock and the move number. EPD-style texts stop before them, or before the
// move number: the clock is then 0 and the move number 1.
bool read_clocks(Position* pos, const char* p) {
  pos->halfmove_count = 0;
  pos->movenumber = 1;
  if (*p == '\0') return true;
  if (!read_number(&p, &pos->halfmove_count)) return false;
  if (at_text_end(p)) return true;
  ++p;
  return read_number(&p, &pos->movenumber);
}

// What the fields imply: check, the rights and en-passant square that can really be used, an
// empty undo stack, and keys and piece-square sums from scratch.
void derive_fields(Position* pos) {
  pos->in_check = attackers_of(pos, pos->side ^ 1, pos->king_square[pos->side]) != 0;
  drop_impossible_rights(pos);
  if (pos->ep_square != NO_SQUARE && !ep_square_possible(pos, pos->ep_square)) pos->ep_square = NO_SQUARE;
  empty_history(pos);
  pos->hash_key = hash_key_from_scratch(pos);
  pos->pawn_key = pawn_key_from_scratch(pos);
  for (int s = 0; s < 2; ++s) pos->posq[s] = posq_from_scratch(pos, s);
}

}  // namespace

int read_fen(Position* out, const char* text, int32_t* fen_version) {
  Position scratch;  // a rejected FEN must leave *out as it was
  Position* pos = &scratch;
  std::memset(pos, 0, sizeof(Position));
  pos->ep_square = NO_SQUARE;
  std::memset(pos->castle_squares, NO_SQUARE, sizeof pos->castle_squares);
  int version = *fen_version;

  const char* p = text;
  if (!read_board(pos, &p) || !board_is_possible(pos) || !read_side(pos, &p) || !read_castling(pos, &p, &version) ||
      !read_ep_field(pos, &p) || !read_clocks(pos, p))
    return 0;
  pos->occupied = pos->pieces[WHITE][0] | pos->pieces[BLACK][0];
  // The side that has just moved may not be left in check.
  if (attackers_of(pos, pos->side, pos->king_square[pos->side ^ 1])) return 0;
  derive_fields(pos);

  std::memcpy(out, pos, sizeof(Position));
  *fen_version = version;
  return 1;
}

void set_start_position(Position* pos) {
  int32_t version = FEN_STANDARD;
  read_fen(pos, START_FEN, &version);
}

int write_castling_field(const Position* pos, bool by_file, char* out) {
  char* p = out;
  for (int side = WHITE; side <= BLACK; ++side) {
    for (int wing = ROOK_SHORT; wing <= ROOK_LONG; ++wing) {
      if (!(pos->castling_info & castle_code(side, wing))) continue;
      const int rook = pos->castle_squares[side][wing];
      // Rooks of the side beyond this one, towards the board's edge on this wing.
      const Bitboard home_rank = side == WHITE ? RANK_1 : RANK_8;
      const Bitboard beyond = wing == ROOK_SHORT ? ~(bit(rook) | (bit(rook) - 1)) : bit(rook) - 1;
      const bool outermost = !(pos->pieces[side][ROOK] & home_rank & beyond);
      const char letter = by_file || !outermost ? char('a' + file_of(rook)) : wing == ROOK_SHORT ? 'k' : 'q';
      *p++ = side == WHITE ? char(letter - 'a' + 'A') : letter;
    }
  }
  if (p == out) *p++ = '-';
  *p = '\0';
  return int(p - out);
}

int write_fen(const Position* pos, char* out, bool castling_by_file) {
  char* p = out;
  for (int rank = 7; rank >= 0; --rank) {
    int run = 0;
    for (int file = 0; file < 8; ++file) {
      const int sq = make_square(file, rank);
      if (!pos->board[sq]) {
        ++run;
        continue;
      }
      if (run) *p++ = char('0' + run);
      run = 0;
      *p++ = PIECE_LETTERS[pos->board[sq] + 7 * colour_on(pos, sq)];
    }
    if (run) *p++ = char('0' + run);
    if (rank) *p++ = '/';
  }
  *p++ = ' ';
  *p++ = pos->side == WHITE ? 'w' : 'b';
  *p++ = ' ';
  p += write_castling_field(pos, castling_by_file, p);
  *p++ = ' ';
  if (pos->ep_square == NO_SQUARE) {
    *p++ = '-';
  } else {
    *p++ = char('a' + file_of(pos->ep_square));
    *p++ = char('1' + rank_of(pos->ep_square));
  }
  p += std::snprintf(p, 32, " %d %d", pos->halfmove_count, pos->movenumber);
  return int(p - out) + 1;
}

int position_is_ok(const Position* pos) {
  for (int s = 0; s < 2; ++s) {
    Bitboard all = 0;
    for (int t = PAWN; t <= KING; ++t) {
      if (pos->pieces[s][t] & all) return 0;
      all |= pos->pieces[s][t];
    }
    if (all != pos->pieces[s][0]) return 0;
    if (popcount(pos->pieces[s][KING]) != 1 || lowest_bit(pos->pieces[s][KING]) != pos->king_square[s]) return 0;
    if (pos->material[s] != material_from_scratch(pos, s)) return 0;
    if (pos->posq[s] != posq_from_scratch(pos, s)) return 0;
  }
  if (pos->pieces[WHITE][0] & pos->pieces[BLACK][0]) return 0;
  if (pos->occupied != (pos->pieces[WHITE][0] | pos->pieces[BLACK][0])) return 0;
  for (int sq = 0; sq < 64; ++sq) {
    const int type = pos->board[sq];
    if (type > KING) return 0;
    if (!type && (pos->occupied & bit(sq))) return 0;
    if (type && !(pos->pieces[colour_on(pos, sq)][type] & bit(sq))) return 0;
  }
  if (pos->hash_key != hash_key_from_scratch(pos) || pos->pawn_key != pawn_key_from_scratch(pos)) return 0;
  if (pos->in_check != (attackers_of(pos, pos->side ^ 1, pos->king_square[pos->side]) != 0)) return 0;
  if (attackers_of(pos, pos->side, pos->king_square[pos->side ^ 1])) return 0;
  if (pos->ep_square != NO_SQUARE && !ep_square_possible(pos, pos->ep_square)) return 0;
  for (int s = 0; s < 2; ++s)
    for (int wing = ROOK_SHORT; wing <= ROOK_LONG; ++wing) {
      const Move right = castle_code(s, wing);
      const int rook = pos->castle_squares[s][wing];
      if ((pos->castling_info & right) &&
          (rook >= 64 || !(pos->pieces[s][ROOK] & bit(rook)) || pos->castle_squares[s][KING_HOME] != pos->king_square[s]))
        return 0;
    }
  return pos->ply >= 0 && pos->ply < HISTORY_SIZE;
}

void history_make_room(Position* pos) {
  if (pos->ply < HISTORY_GAME_LIMIT) return;
  std::memmove(pos->history, pos->history + pos->ply - HISTORY_KEEP, HISTORY_KEEP * sizeof(UndoEntry));
  pos->ply = HISTORY_KEEP;
}
