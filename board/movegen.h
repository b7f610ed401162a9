// Legal move generation: twelve per-piece generators, evasions, and the full legal list.
#pragma once

#include <cstdint>

#include "board/query.h"
#include "board/types.h"

constexpr int32_t SKIP_SCORE = INT32_MIN;
// Room a move list needs, its sentinel included: with at most sixteen pieces a side (the
// FEN reader refuses more), no position has more legal moves.
constexpr int MAX_MOVES = 512;

struct ScoredMove {
  Move move;
  int32_t score;
};

struct MoveList {
  ScoredMove* begin;
  ScoredMove* end;
  ScoredMove* cursor;
  int32_t count;
  int32_t picked;
  int32_t sort_limit;
  Move hash_move;
  Bitboard pinned;
  Position* position;
};

// Empty list starting at buffer; buffer needs room for every legal move plus one.
void init_move_list(MoveList* list, Position* pos, ScoredMove* buffer);
// Once the list is filled: the entries from first to its end are counted, and every one of
// them is picked in score order until scoring sets a shorter sorted part.
inline void count_moves(MoveList* list, const ScoredMove* first) {
  list->count = list->sort_limit = int32_t(list->end - first);
}

// Captures, in piece order; pinned must be set first.
void gen_pawn_captures(MoveList* list);
void gen_knight_captures(MoveList* list);
void gen_bishop_captures(MoveList* list);
void gen_rook_captures(MoveList* list);
void gen_queen_captures(MoveList* list);
void gen_king_captures(MoveList* list);
// Non-captures, in piece order.
void gen_pawn_pushes(MoveList* list);
void gen_knight_quiets(MoveList* list);
void gen_bishop_quiets(MoveList* list);
void gen_rook_quiets(MoveList* list);
void gen_queen_quiets(MoveList* list);
void gen_castling_and_king_quiets(MoveList* list);

// Whether a pawn of the side to move stands one step from promotion.
bool pawn_can_promote(const MoveList* list);
// How many moves gen_pawn_pushes appends where no pawn can promote; pinned must be set.
int count_pawn_pushes(const MoveList* list);

void gen_captures(MoveList* list);
void gen_quiets(MoveList* list);
// gen_captures then gen_quiets in one pass, each piece's targets found once; pinned must be set.
void gen_captures_and_quiets(MoveList* list);
// All legal moves of a side in check.
void gen_evasions(MoveList* list);
// The complete legal list: computes pinned, then evasions or captures and quiets. Inline:
// the search's nodes run it, and it is their only generation.
inline void gen_legal_moves(MoveList* list) {
  const Position* pos = list->position;
  const ScoredMove* start = list->end;
  list->pinned = pinned_pieces(pos, pos->side, pos->king_square[pos->side]);
  if (pos->in_check) gen_evasions(list);
  else gen_captures_and_quiets(list);
  count_moves(list, start);
}
// The number of moves gen_legal_moves would list, most of them counted without being written:
// only evasions and castling go into the list's buffer. Computes pinned.
int count_legal_moves(MoveList* list);
// Whether m is a legal move of the position; buffer needs room for MAX_MOVES entries.
bool is_legal_move(Position* pos, Move m, ScoredMove* buffer);
