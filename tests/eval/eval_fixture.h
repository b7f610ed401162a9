// Shared helpers of the evaluation tests: one record with both caches, FEN set-up,
// colour flipping and random playouts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/eval.h"
#include "engine/engine.h"

// What the evaluation reads and writes: a position, the two caches and their counters.
struct EvalRecord {
  Position pos;
  EvalCaches caches;
  SearchStats stats;
};

// The record is too large for the stack; tests share one and reset what they use.
inline EvalRecord* eval_engine() {
  static EvalRecord engine;
  static bool ready = false;
  if (!ready) {
    set_start_position(&engine.pos);
    ready = true;
  }
  if (!engine.caches.eval_cache.memory)
    table_allocate(&engine.caches.eval_cache, DEFAULT_EVAL_CACHE_MB, sizeof(EvalCacheEntry));
  if (!engine.caches.pawn_cache.memory)
    table_allocate(&engine.caches.pawn_cache, DEFAULT_PAWN_CACHE_MB, sizeof(PawnEntry));
  return &engine;
}

inline int evaluate(EvalRecord* e, int alpha, int beta) { return evaluate(&e->pos, &e->caches, &e->stats, alpha, beta); }
inline const PawnEntry* pawn_probe(EvalRecord* e) { return pawn_probe(&e->pos, &e->caches, &e->stats); }

// A record with empty caches and zeroed counters, set to the FEN.
inline EvalRecord* fresh_engine(const char* fen) {
  EvalRecord* e = eval_engine();
  table_clear(&e->caches.eval_cache);
  table_clear(&e->caches.pawn_cache);
  e->stats = SearchStats{};
  int32_t version = 0;
  EXPECT_EQ(read_fen(&e->pos, fen, &version), 1) << fen;
  return e;
}

inline void set_fen(EvalRecord* e, const std::string& fen) {
  int32_t version = 0;
  ASSERT_EQ(read_fen(&e->pos, fen.c_str(), &version), 1) << fen;
}

inline std::string fen_of(const Position* pos) {
  char text[128];
  write_fen(pos, text);
  return text;
}

constexpr int FULL_WINDOW = 30000;

inline int evaluate_full(EvalRecord* e) { return evaluate(e, -FULL_WINDOW, FULL_WINDOW); }

// A term of the evaluation from White's point of view: White's share less Black's.
template <typename Term>
int white_view(Term term) {
  return term(WHITE) - term(BLACK);
}

// Forgets the current position in both caches, so the next evaluation is computed afresh.
inline void forget_position(EvalRecord* e) {
  *table_slot<EvalCacheEntry>(e->caches.eval_cache, e->pos.hash_key) = EvalCacheEntry{};
  *table_slot<PawnEntry>(e->caches.pawn_cache, e->pos.pawn_key) = PawnEntry{};
}

// The colour-flipped FEN: ranks mirrored, colours, side to move and castling rights swapped,
// en-passant square mirrored.
inline std::string flipped_fen(const Position* pos) {
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int run = 0;
    for (int file = 0; file < 8; ++file) {
      const int from = make_square(file, 7 - rank);
      if (!pos->board[from]) {
        ++run;
        continue;
      }
      if (run) fen += char('0' + run);
      run = 0;
      fen += PIECE_LETTERS[pos->board[from] + 7 * (colour_on(pos, from) ^ 1)];
    }
    if (run) fen += char('0' + run);
    if (rank) fen += '/';
  }
  fen += pos->side == WHITE ? " b " : " w ";
  const int c = pos->castling_info;
  std::string rights;
  if (c & CASTLE_BK) rights += 'K';
  if (c & CASTLE_BQ) rights += 'Q';
  if (c & CASTLE_WK) rights += 'k';
  if (c & CASTLE_WQ) rights += 'q';
  fen += rights.empty() ? "-" : rights;
  fen += ' ';
  if (pos->ep_square == NO_SQUARE) {
    fen += '-';
  } else {
    fen += char('a' + file_of(pos->ep_square));
    fen += char('1' + 7 - rank_of(pos->ep_square));
  }
  fen += " " + std::to_string(pos->halfmove_count) + " " + std::to_string(pos->movenumber);
  return fen;
}

// FENs met along random games from the start position, with a fixed seed. Long games
// drain the material, so the later plies reach bare kings and pawnless endings.
inline std::vector<std::string> playout_fens(int games, int plies, uint32_t seed) {
  static Position pos;
  static ScoredMove buffer[256];
  std::mt19937 rng(seed);
  std::vector<std::string> fens;
  for (int g = 0; g < games; ++g) {
    set_start_position(&pos);
    for (int ply = 0; ply < plies; ++ply) {
      MoveList list;
      init_move_list(&list, &pos, buffer);
      gen_legal_moves(&list);
      if (list.count == 0) break;
      make_move(&pos, list.begin[rng() % uint32_t(list.count)].move);
      fens.push_back(fen_of(&pos));
    }
  }
  return fens;
}
