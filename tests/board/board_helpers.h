// Small helpers shared by the board tests: set up a position, list its moves as text, find
// a legal move by its text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/types.h"

namespace board_test {

// Room for the legal moves of any position the FEN reader accepts, and the terminating entry.
constexpr int LIST_ROOM = MAX_MOVES;

// A position that came from a FEN that read_fen accepted; a failed read fails the test.
inline void load(Position* pos, const std::string& fen, int32_t* fen_version = nullptr) {
  int32_t version = 0;
  ASSERT_EQ(read_fen(pos, fen.c_str(), fen_version ? fen_version : &version), 1) << fen;
}

inline std::vector<Move> legal_moves(Position* pos) {
  ScoredMove buffer[LIST_ROOM];
  MoveList list;
  init_move_list(&list, pos, buffer);
  gen_legal_moves(&list);
  std::vector<Move> moves;
  for (const ScoredMove* m = list.begin; m != list.end; ++m) moves.push_back(m->move);
  return moves;
}

inline std::string move_text(Move m, const Position* pos, int mode = FEN_STANDARD) {
  char buffer[8] = {0};
  format_move(buffer, m, pos, mode);
  return buffer;
}

// The legal moves in generation order, as text joined by blanks.
inline std::string legal_texts(Position* pos, int mode = FEN_STANDARD) {
  std::string out;
  for (Move m : legal_moves(pos)) {
    if (!out.empty()) out += ' ';
    out += move_text(m, pos, mode);
  }
  return out;
}

// The generated move that the text names, or NO_MOVE when the text names no legal move.
inline Move legal_move(Position* pos, const char* text) {
  const Move m = parse_move(text, pos);
  for (Move legal : legal_moves(pos))
    if (legal == m) return m;
  return NO_MOVE;
}

inline std::string fen_of(const Position* pos) {
  char buffer[128];
  write_fen(pos, buffer);
  return buffer;
}

inline Bitboard squares(std::initializer_list<const char*> names) {
  Bitboard b = 0;
  for (const char* n : names) b |= Bitboard(1) << (n[0] - 'a' + 8 * (n[1] - '1'));
  return b;
}

inline int square(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

// A fixed-seed generator (splitmix64), so that every run plays the same games.
inline uint64_t next_random(uint64_t* state) {
  uint64_t z = (*state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace board_test
