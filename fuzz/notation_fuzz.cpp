// Move text on random legal positions, standard and Chess960. The input picks a start
// position, a few legal moves to play from it, and then a text to read. Every legal move of
// each position reached must read back from its text in every notation, and a text that reads
// as a legal move must read back the same from each of its notations.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/seed_positions.h"

namespace {

constexpr int MODES[] = {FEN_STANDARD, FEN_XFEN, FEN_CHESS960, FEN_ARENA};
constexpr int MAX_PLAYOUT = 24;

void fail(const char* what, Move m, const char* text, const Position* pos) {
  char fen[FEN_TEXT_SIZE];
  write_fen(pos, fen);
  std::fprintf(stderr, "notation_fuzz: %s: move %#x text \"%s\" in %s\n", what, m, text, fen);
  std::abort();
}

struct Legal {
  ScoredMove buffer[MAX_MOVES + 1];
  int count = 0;
  void fill(Position* pos) {
    MoveList list;
    init_move_list(&list, pos, buffer);
    gen_legal_moves(&list);
    count = int(list.end - list.begin);
  }
  bool has(Move m) const {
    for (int i = 0; i < count; ++i)
      if (buffer[i].move == m) return true;
    return false;
  }
};

void check_round_trip(Move m, const Position* pos, const char* origin) {
  for (int mode : MODES) {
    char text[8] = {0};
    format_move(text, m, pos, mode);
    if (std::strlen(text) > 5) fail("format_move wrote more than five characters", m, text, pos);
    const Move back = parse_move(text, pos);
    if (back != m) fail(origin, m, text, pos);
  }
}

void check_any_text(const char* text, const Position* pos, const Legal& legal) {
  const Move m = parse_move(text, pos);
  // Only the first five characters count.
  if (std::strlen(text) >= 6) {
    std::string shorter(text, 5);
    shorter += 'z';
    if (parse_move(shorter.c_str(), pos) != m) fail("characters after the fifth changed the move", m, text, pos);
  }
  if (m == NO_MOVE) return;
  const int us = pos->side;
  if (!move_is_castle(m)) {
    const int from = move_from(m), to = move_to(m);
    if (!(pos->pieces[us][0] & bit(from))) fail("move from a square without an own piece", m, text, pos);
    if (pos->pieces[us][0] & bit(to)) fail("move onto an own piece", m, text, pos);
    if (move_piece(m) != pos->board[from]) fail("moving type differs from the board", m, text, pos);
    if (move_captured(m) != pos->board[to]) fail("captured type differs from the board", m, text, pos);
    const int promotion = move_promotion(m);
    if (promotion && (promotion < KNIGHT || promotion > QUEEN)) fail("impossible promotion", m, text, pos);
  } else if ((us == WHITE) != (m <= CASTLE_WQ)) {
    fail("castle of the side not to move", m, text, pos);
  }
  if (legal.has(m)) check_round_trip(m, pos, "a legal move read from text does not read back");
}

Position pos;
Legal legal;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start_engine_tables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int32_t version = 0;
  if (!read_fen(&pos, fuzz::SEED_FENS[data[0] % fuzz::SEED_FEN_COUNT], &version)) std::abort();
  const int plies = data[1] % (MAX_PLAYOUT + 1);
  size_t at = 2;
  for (int ply = 0; ply <= plies; ++ply) {
    legal.fill(&pos);
    for (int i = 0; i < legal.count; ++i) check_round_trip(legal.buffer[i].move, &pos, "a legal move does not read back");
    if (ply == plies || legal.count == 0 || at >= size) break;
    make_move(&pos, legal.buffer[data[at++] % legal.count].move);
    if (!position_is_ok(&pos)) fail("position inconsistent after a legal move", 0, "", &pos);
  }
  legal.fill(&pos);
  const std::string text(reinterpret_cast<const char*>(data + at), size - at);
  check_any_text(text.c_str(), &pos, legal);
  return 0;
}
