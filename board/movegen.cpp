// Fully legal generation: pins, king safety, castling paths and en passant are settled here,
// so no move is ever made to test it.
#include "board/movegen.h"

#include "board/bitboard.h"
#include "board/makemove.h"
#include "board/query.h"
#include "platform/platform.h"

namespace {

constexpr int FORWARD[2] = {8, -8};
constexpr Bitboard PROMOTION_RANK[2] = {RANK_8, RANK_1};
constexpr Bitboard DOUBLE_STEP_RANK[2] = {0xffull << 24, 0xffull << 32};  // ranks 4 and 5
// The only square a pinned pawn may capture on, by the direction of its pin.
constexpr int PIN_CAPTURE_STEP[2][4] = {{1, 8, 7, 9}, {-1, -8, -7, -9}};

// Squares attacked by pawns of `colour` standing on b.
inline Bitboard pawn_attack_set(Bitboard b, int colour) {
  const Bitboard ahead = colour == WHITE ? shift_north(b) : shift_south(b);
  return shift_west(ahead) | shift_east(ahead);
}

inline void append(MoveList* list, Move m) { (list->end++)->move = m; }

inline void append_promotions(MoveList* list, int from, int to, int captured) {
  for (int promotion = QUEEN; promotion >= KNIGHT; --promotion)
    append(list, build_move(from, to, captured, PAWN, promotion));
}

inline Bitboard empty_squares(const Position* pos) { return ~pos->occupied; }
inline Bitboard enemies(const Position* pos) { return pos->pieces[pos->side ^ 1][0]; }

// Where each piece of one kind may go, before the captures and quiets are told apart. The FEN
// reader allows sixteen pieces a side, the king among them, so a kind has fifteen at most.
struct PieceTargets {
  int count;
  int from[15];
  Bitboard targets[15];
};

// Leapers: a pinned knight never moves.
void knight_targets(const MoveList* list, PieceTargets* out) {
  const Position* pos = list->position;
  out->count = 0;
  for (Bitboard knights = pos->pieces[pos->side][KNIGHT] & ~list->pinned; knights; ++out->count) {
    const int from = pop_lowest(&knights);
    out->from[out->count] = from;
    out->targets[out->count] = knight_attacks[from];
  }
}

// Sliders: a pinned piece keeps only the direction of its pin, if it can move along it.
inline Bitboard slider_targets_from(const Position* pos, Bitboard pinned, int piece, int from) {
  if (!(pinned & bit(from))) {
    return piece == BISHOP ? bishop_attacks(from, pos->occupied)
         : piece == ROOK   ? rook_attacks(from, pos->occupied)
                           : queen_attacks(from, pos->occupied);
  }
  const int d = line_dir[from][pos->king_square[pos->side]];
  const bool usable = piece == QUEEN || (piece == BISHOP ? d >= 2 : d < 2);
  return usable ? line_attack(from, d, pos->occupied) : 0;
}

void slider_targets(const MoveList* list, int piece, PieceTargets* out) {
  const Position* pos = list->position;
  out->count = 0;
  for (Bitboard sliders = pos->pieces[pos->side][piece]; sliders; ++out->count) {
    const int from = pop_lowest(&sliders);
    out->from[out->count] = from;
    out->targets[out->count] = slider_targets_from(pos, list->pinned, piece, from);
  }
}

// Captures read the victim from the board; quiets land on empty squares.
void append_captures(MoveList* list, int piece, const PieceTargets* t) {
  const Position* pos = list->position;
  const Bitboard mask = enemies(pos);
  for (int i = 0; i < t->count; ++i)
    for (Bitboard targets = t->targets[i] & mask; targets;) {
      const int to = pop_lowest(&targets);
      append(list, build_move(t->from[i], to, pos->board[to], piece));
    }
}

void append_quiets(MoveList* list, int piece, const PieceTargets* t) {
  const Bitboard mask = empty_squares(list->position);
  for (int i = 0; i < t->count; ++i)
    for (Bitboard targets = t->targets[i] & mask; targets;)
      append(list, build_move(t->from[i], pop_lowest(&targets), EMPTY, piece));
}

// One kind's moves appended as each piece's targets are found, without keeping them.
void gen_piece_moves(MoveList* list, int piece, bool captures) {
  const Position* pos = list->position;
  const Bitboard mask = captures ? enemies(pos) : empty_squares(pos);
  Bitboard pieces = pos->pieces[pos->side][piece];
  if (piece == KNIGHT) pieces &= ~list->pinned;
  while (pieces) {
    const int from = pop_lowest(&pieces);
    Bitboard targets = mask & (piece == KNIGHT ? knight_attacks[from] : slider_targets_from(pos, list->pinned, piece, from));
    while (targets) {
      const int to = pop_lowest(&targets);
      append(list, build_move(from, to, captures ? int(pos->board[to]) : int(EMPTY), piece));
    }
  }
}

// King steps to squares the opponent does not attack once the king has left its square.
void gen_king_steps(MoveList* list, Bitboard target_mask) {
  const Position* pos = list->position;
  const int us = pos->side, king = pos->king_square[us];
  const Bitboard occupied = pos->occupied ^ bit(king);
  for (Bitboard targets = king_attacks[king] & target_mask; targets;) {
    const int to = pop_lowest(&targets);
    if (!is_attacked(pos, us ^ 1, to, occupied)) append(list, build_move(king, to, pos->board[to], KING));
  }
}

void try_castle(MoveList* list, int wing) {
  const Position* pos = list->position;
  const int us = pos->side, them = us ^ 1;
  const int king = pos->king_square[us], rook = pos->castle_squares[us][wing];
  const int king_to = CASTLE_KING_TO[us][wing], rook_to = CASTLE_ROOK_TO[us][wing];
  // Rook path and king path must be empty but for the castling king and rook themselves;
  // the destinations alone refuse most blocked castles without any table lookup.
  const Bitboard others = pos->occupied & ~bit(king) & ~bit(rook);
  if ((bit(king_to) | bit(rook_to)) & others) return;
  const Bitboard king_path = segment_to(king, king_to);
  if ((segment_to(rook, rook_to) | king_path) & others) return;
  // The king's path and its destination must be safe with king and rook lifted: in Chess960
  // the rook may be what shields the destination, even when the king does not move.
  for (Bitboard squares = king_path | bit(king_to); squares;)
    if (is_attacked(pos, them, pop_lowest(&squares), others)) return;
  append(list, castle_code(us, wing));
}

}  // namespace

void init_move_list(MoveList* list, Position* pos, ScoredMove* buffer) {
  list->begin = list->end = list->cursor = buffer;
  buffer->move = 0;
  buffer->score = SKIP_SCORE;
  list->count = list->picked = list->sort_limit = 0;
  list->hash_move = 0;
  list->pinned = 0;
  list->position = pos;
}

void gen_pawn_captures(MoveList* list) {
  const Position* pos = list->position;
  const int us = pos->side, king = pos->king_square[us];
  const Bitboard ep = pos->ep_square != NO_SQUARE ? bit(pos->ep_square) : 0;
  // Only pawns that attack an enemy or the en-passant square need a look.
  for (Bitboard pawns = pos->pieces[us][PAWN] & pawn_attack_set(enemies(pos) | ep, us ^ 1); pawns;) {
    const int from = pop_lowest(&pawns);
    Bitboard targets = pawn_attacks[from][us] & enemies(pos);
    if ((pawn_attacks[from][us] & ep) && ep_capture_is_legal(pos, from)) targets |= ep;
    if (list->pinned & bit(from)) targets &= bit(from + PIN_CAPTURE_STEP[us][line_dir[from][king]]);
    while (targets) {
      const int to = pop_lowest(&targets);
      if (bit(to) & PROMOTION_RANK[us]) append_promotions(list, from, to, pos->board[to]);
      else append(list, build_move(from, to, pos->board[to], PAWN));
    }
  }
}

void gen_knight_captures(MoveList* list) { gen_piece_moves(list, KNIGHT, true); }
void gen_bishop_captures(MoveList* list) { gen_piece_moves(list, BISHOP, true); }
void gen_rook_captures(MoveList* list) { gen_piece_moves(list, ROOK, true); }
void gen_queen_captures(MoveList* list) { gen_piece_moves(list, QUEEN, true); }
void gen_king_captures(MoveList* list) { gen_king_steps(list, enemies(list->position)); }

namespace {

// The pawns that can step forward, and those of them that can step twice.
struct PawnPushOrigins {
  Bitboard singles;
  Bitboard doubles;
};

PawnPushOrigins pawn_push_origins(const MoveList* list) {
  const Position* pos = list->position;
  const int us = pos->side, king = pos->king_square[us];
  const Bitboard empty = empty_squares(pos);
  Bitboard pawns = pos->pieces[us][PAWN] & (us == WHITE ? empty >> 8 : empty << 8);
  // A pinned pawn may push only along a file pin.
  for (Bitboard pinned = pawns & list->pinned; pinned;) {
    const int from = pop_lowest(&pinned);
    if (line_dir[from][king] != 1) pawns &= ~bit(from);
  }
  const Bitboard doubles = pawns & (us == WHITE ? (empty >> 16) & (RANK_1 << 8) : (empty << 16) & (RANK_8 >> 8));
  return {pawns, doubles};
}

}  // namespace

bool pawn_can_promote(const MoveList* list) {
  const Position* pos = list->position;
  const int us = pos->side;
  return (pos->pieces[us][PAWN] & (us == WHITE ? RANK_8 >> 8 : RANK_1 << 8)) != 0;
}

int count_pawn_pushes(const MoveList* list) {
  const PawnPushOrigins origins = pawn_push_origins(list);
  return popcount(origins.singles) + popcount(origins.doubles);
}

void gen_pawn_pushes(MoveList* list) {
  const Position* pos = list->position;
  const int us = pos->side, step = FORWARD[us];
  const PawnPushOrigins pushers = pawn_push_origins(list);
  const Bitboard pawns = pushers.singles, doubles = pushers.doubles;
  // Double steps that land beside an enemy pawn are the only ones that may allow en passant.
  const Bitboard their_pawns = pos->pieces[us ^ 1][PAWN];
  const Bitboard beside = shift_west(their_pawns) | shift_east(their_pawns);
  const Bitboard promoting = pawns & (us == WHITE ? RANK_8 >> 8 : RANK_1 << 8);

  auto push = [&](Bitboard origins) {
    while (origins) {
      const int from = pop_lowest(&origins), to = from + step;
      append(list, build_move(from, to, EMPTY, PAWN));
      if (!(doubles & bit(from))) continue;
      const Move m = build_move(from, to + step, EMPTY, PAWN);
      append(list, (beside & bit(to + step)) && ep_capturers(pos, to) ? m | EP_FLAG : m);
    }
  };
  auto promote = [&](Bitboard origins) {
    while (origins) {
      const int from = pop_lowest(&origins);
      append_promotions(list, from, from + step, EMPTY);
    }
  };
  // Origins in ascending order: White promotes from its highest rank, Black from its lowest.
  if (us == WHITE) {
    push(pawns & ~promoting);
    promote(promoting);
  } else {
    promote(promoting);
    push(pawns & ~promoting);
  }
}

void gen_knight_quiets(MoveList* list) { gen_piece_moves(list, KNIGHT, false); }
void gen_bishop_quiets(MoveList* list) { gen_piece_moves(list, BISHOP, false); }
void gen_rook_quiets(MoveList* list) { gen_piece_moves(list, ROOK, false); }
void gen_queen_quiets(MoveList* list) { gen_piece_moves(list, QUEEN, false); }

void gen_castling_and_king_quiets(MoveList* list) {
  const Position* pos = list->position;
  const int us = pos->side;
  if (!pos->in_check && pos->king_square[us] == pos->castle_squares[us][KING_HOME]) {
    if (pos->castling_info & castle_code(us, ROOK_SHORT)) try_castle(list, ROOK_SHORT);
    if (pos->castling_info & castle_code(us, ROOK_LONG)) try_castle(list, ROOK_LONG);
  }
  gen_king_steps(list, empty_squares(pos));
}

void gen_captures(MoveList* list) {
  gen_pawn_captures(list);
  gen_knight_captures(list);
  gen_bishop_captures(list);
  gen_rook_captures(list);
  gen_queen_captures(list);
  gen_king_captures(list);
}

void gen_quiets(MoveList* list) {
  gen_pawn_pushes(list);
  gen_knight_quiets(list);
  gen_bishop_quiets(list);
  gen_rook_quiets(list);
  gen_queen_quiets(list);
  gen_castling_and_king_quiets(list);
}

void gen_captures_and_quiets(MoveList* list) {
  // The same order as gen_captures then gen_quiets, with each piece's targets found once.
  PieceTargets targets[4];
  knight_targets(list, &targets[0]);
  for (int piece = BISHOP; piece <= QUEEN; ++piece) slider_targets(list, piece, &targets[piece - KNIGHT]);
  gen_pawn_captures(list);
  for (int piece = KNIGHT; piece <= QUEEN; ++piece) append_captures(list, piece, &targets[piece - KNIGHT]);
  gen_king_captures(list);
  gen_pawn_pushes(list);
  for (int piece = KNIGHT; piece <= QUEEN; ++piece) append_quiets(list, piece, &targets[piece - KNIGHT]);
  gen_castling_and_king_quiets(list);
}

void gen_evasions(MoveList* list) {
  const Position* pos = list->position;
  const int us = pos->side, them = us ^ 1, king = pos->king_square[us], step = FORWARD[us];
  const Bitboard* own = pos->pieces[us];
  gen_king_captures(list);

  const Bitboard checkers = attackers_of(pos, them, king);
  if (checkers && !clear_lowest(checkers)) {
    const int x = lowest_bit(checkers);
    // Take the checker.
    for (Bitboard movers = attackers_of(pos, us, x) & ~own[KING] & ~list->pinned; movers;) {
      const int from = pop_lowest(&movers);
      if (pos->board[from] == PAWN && (bit(x) & PROMOTION_RANK[us])) append_promotions(list, from, x, pos->board[x]);
      else append(list, build_move(from, x, pos->board[x], pos->board[from]));
    }
    // Take the checking pawn en passant, when it has just made its double step.
    const int ep = pos->ep_square;
    if (ep != NO_SQUARE && pos->board[x] == PAWN && x == ep - step) {
      for (Bitboard pawns = pawn_attacks[ep][them] & own[PAWN] & ~list->pinned; pawns;) {
        const int from = pop_lowest(&pawns);
        if (ep_capture_is_legal(pos, from)) append(list, build_move(from, ep, EMPTY, PAWN));
      }
    }
    // Block the line between checker and king.
    for (Bitboard blocks = squares_between(x, king); blocks;) {
      const int b = pop_lowest(&blocks);
      Bitboard movers = (bishop_attacks(b, pos->occupied) & (own[BISHOP] | own[QUEEN])) |
                        (rook_attacks(b, pos->occupied) & (own[ROOK] | own[QUEEN])) |
                        (knight_attacks[b] & own[KNIGHT]);
      const int single = b - step, twice = b - 2 * step;
      if (single >= 0 && single < 64) {
        if (own[PAWN] & bit(single)) movers |= bit(single);
        else if (!(pos->occupied & bit(single)) && (bit(b) & DOUBLE_STEP_RANK[us]) && (own[PAWN] & bit(twice)))
          movers |= bit(twice);
      }
      for (movers &= ~list->pinned; movers;) {
        const int from = pop_lowest(&movers);
        if (pos->board[from] != PAWN) append(list, build_move(from, b, EMPTY, pos->board[from]));
        else if (bit(b) & PROMOTION_RANK[us]) append_promotions(list, from, b, EMPTY);
        else if (from == twice) append(list, build_move(from, b, EMPTY, PAWN) | (ep_capturers(pos, single) ? EP_FLAG : 0));
        else append(list, build_move(from, b, EMPTY, PAWN));
      }
    }
  }
  gen_castling_and_king_quiets(list);
}

bool is_legal_move(Position* pos, Move m, ScoredMove* buffer) {
  MoveList list;
  init_move_list(&list, pos, buffer);
  gen_legal_moves(&list);
  for (const ScoredMove* s = list.begin; s != list.end; ++s)
    if (s->move == m) return true;
  return false;
}

namespace {

// Targets of the side's sliders of one kind on squares it does not occupy, counted.
int count_slider_moves(const MoveList* list, int piece, Bitboard not_own) {
  const Position* pos = list->position;
  const int king = pos->king_square[pos->side];
  int count = 0;
  for (Bitboard sliders = pos->pieces[pos->side][piece] & ~list->pinned; sliders;) {
    const int from = pop_lowest(&sliders);
    const Bitboard targets = piece == BISHOP ? bishop_attacks(from, pos->occupied)
                           : piece == ROOK   ? rook_attacks(from, pos->occupied)
                                             : queen_attacks(from, pos->occupied);
    count += popcount(targets & not_own);
  }
  for (Bitboard sliders = pos->pieces[pos->side][piece] & list->pinned; sliders;) {
    const int from = pop_lowest(&sliders);
    const int d = line_dir[from][king];
    if (piece == QUEEN || (piece == BISHOP ? d >= 2 : d < 2)) count += popcount(line_attack(from, d, pos->occupied) & not_own);
  }
  return count;
}

// A capture onto the last rank is four moves, one per promotion.
inline int pawn_move_count(Bitboard targets, int us) {
  return popcount(targets) + 3 * popcount(targets & PROMOTION_RANK[us]);
}

// The free pawns' captures by shifting them all at once; en passant and the pinned pawns one
// by one, as gen_pawn_captures takes them.
int count_pawn_captures(const MoveList* list) {
  const Position* pos = list->position;
  const int us = pos->side, king = pos->king_square[us];
  const Bitboard them = enemies(pos), pawns = pos->pieces[us][PAWN];
  const Bitboard free_pawns = pawns & ~list->pinned;
  const Bitboard ahead = us == WHITE ? shift_north(free_pawns) : shift_south(free_pawns);
  int count = pawn_move_count(shift_west(ahead) & them, us) + pawn_move_count(shift_east(ahead) & them, us);
  const Bitboard ep = pos->ep_square != NO_SQUARE ? bit(pos->ep_square) : 0;
  const Bitboard ep_takers = ep ? pawn_attacks[pos->ep_square][us ^ 1] & pawns : 0;
  for (Bitboard rest = (pawns & list->pinned) | ep_takers; rest;) {
    const int from = pop_lowest(&rest);
    const bool pinned = list->pinned & bit(from);
    Bitboard targets = pinned ? pawn_attacks[from][us] & them : 0;
    if ((pawn_attacks[from][us] & ep) && ep_capture_is_legal(pos, from)) targets |= ep;
    if (pinned) targets &= bit(from + PIN_CAPTURE_STEP[us][line_dir[from][king]]);
    count += pawn_move_count(targets, us);
  }
  return count;
}

// King steps onto squares no enemy piece attacks once the king has left its own: the leapers'
// attacks taken off at once, the sliders' looked up only for the squares left.
int count_king_steps(const MoveList* list, Bitboard not_own) {
  const Position* pos = list->position;
  const int us = pos->side, them = us ^ 1, king = pos->king_square[us];
  const Bitboard* p = pos->pieces[them];
  Bitboard targets = king_attacks[king] & not_own & ~pawn_attack_set(p[PAWN], them) & ~king_attacks[pos->king_square[them]];
  for (Bitboard knights = p[KNIGHT]; knights && targets;) targets &= ~knight_attacks[pop_lowest(&knights)];
  const Bitboard diagonal = p[BISHOP] | p[QUEEN], straight = p[ROOK] | p[QUEEN];
  if (!(diagonal | straight)) return popcount(targets);
  const Bitboard occupied = pos->occupied ^ bit(king);
  int count = 0;
  while (targets) {
    const int to = pop_lowest(&targets);
    if ((bishop_rays[to] & diagonal) && (bishop_attacks(to, occupied) & diagonal)) continue;
    if ((rook_rays[to] & straight) && (rook_attacks(to, occupied) & straight)) continue;
    ++count;
  }
  return count;
}

inline int count_moves(MoveList* list) {
  const Position* pos = list->position;
  const int us = pos->side;
  list->pinned = pinned_pieces(pos, us, pos->king_square[us]);
  ScoredMove* const start = list->end;
  if (pos->in_check) {
    gen_evasions(list);
    return int(list->end - start);
  }
  const Bitboard not_own = ~pos->pieces[us][0];
  int count = 0;
  for (Bitboard knights = pos->pieces[us][KNIGHT] & ~list->pinned; knights;)
    count += popcount(knight_attacks[pop_lowest(&knights)] & not_own);
  for (int piece = BISHOP; piece <= QUEEN; ++piece) count += count_slider_moves(list, piece, not_own);
  const PawnPushOrigins pushes = pawn_push_origins(list);
  const Bitboard single_steps = us == WHITE ? shift_north(pushes.singles) : shift_south(pushes.singles);
  count += pawn_move_count(single_steps, us) + popcount(pushes.doubles);
  count += count_pawn_captures(list) + count_king_steps(list, not_own);
  // Castling alone is listed as usual.
  if (pos->king_square[us] == pos->castle_squares[us][KING_HOME]) {
    if (pos->castling_info & castle_code(us, ROOK_SHORT)) try_castle(list, ROOK_SHORT);
    if (pos->castling_info & castle_code(us, ROOK_LONG)) try_castle(list, ROOK_LONG);
  }
  return count + int(list->end - start);
}

// The count compiled twice, everything inlined into each: once for any processor, once with
// the popcnt instruction doing the counting.
[[gnu::flatten]] int count_moves_generic(MoveList* list) { return count_moves(list); }
[[gnu::flatten]] POPCOUNT_CODE int count_moves_popcount(MoveList* list) { return count_moves(list); }

}  // namespace

int count_legal_moves(MoveList* list) {
  return hardware_popcount ? count_moves_popcount(list) : count_moves_generic(list);
}
