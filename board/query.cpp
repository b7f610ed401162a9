// Attackers, pins, en-passant legality and static exchange evaluation.
#include "board/query.h"

Bitboard pinned_pieces(const Position* pos, int colour, int king_sq) {
  const Bitboard* them = pos->pieces[colour ^ 1];
  // Opponent sliders that would see the king on an empty board.
  Bitboard snipers = (rook_rays[king_sq] & (them[ROOK] | them[QUEEN])) | (bishop_rays[king_sq] & (them[BISHOP] | them[QUEEN]));
  Bitboard pinned = 0;
  while (snipers) {
    const Bitboard between = between_squares[king_sq][pop_lowest(&snipers)] & pos->occupied;
    if (between && !clear_lowest(between)) pinned |= between & pos->pieces[colour][0];
  }
  return pinned;
}

namespace {

// Would the king of `colour` be attacked by a slider once the board holds `occupied`?
// (An en-passant capture removes only pawns, which never slide.)
bool king_exposed(const Position* pos, int colour, Bitboard occupied) {
  const int king = pos->king_square[colour];
  const Bitboard* them = pos->pieces[colour ^ 1];
  return ((bishop_attacks(king, occupied) & (them[BISHOP] | them[QUEEN])) |
          (rook_attacks(king, occupied) & (them[ROOK] | them[QUEEN]))) != 0;
}

}  // namespace

// Exact test: play the capture on the occupancy and look for a slider that reaches the king.
// This covers pins along any line, the rank emptied by both pawns and the diagonal that only
// the captured pawn was blocking.
int ep_capture_is_legal(const Position* pos, int from) {
  const int us = pos->side, to = pos->ep_square;
  const int victim = to + (us == WHITE ? -8 : 8);
  const Bitboard occupied = (pos->occupied & ~bit(from) & ~bit(victim)) | bit(to);
  return !king_exposed(pos, us, occupied);
}

int ep_capturers(const Position* pos, int passed) {
  const int us = pos->side, them = us ^ 1;
  const int origin = passed + (us == WHITE ? -8 : 8);
  const int target = passed + (us == WHITE ? 8 : -8);
  int count = 0;
  for (Bitboard candidates = pawn_attacks[passed][us] & pos->pieces[them][PAWN]; candidates;) {
    const int q = pop_lowest(&candidates);
    // After the double step and the capture: origin, target and q empty, passed holds q's pawn.
    const Bitboard occupied = (pos->occupied & ~bit(origin) & ~bit(q) & ~bit(target)) | bit(passed);
    if (!king_exposed(pos, them, occupied)) ++count;
  }
  return count;
}

namespace {

// The sliders of both colours, by the lines they move along.
struct Sliders {
  Bitboard straight;
  Bitboard diagonal;
};

// X-ray attackers standing behind sq as seen from `to`, of both colours, by square number.
// Only a slider on one of sq's lines of that kind, on the far side, can be one.
inline Bitboard xrays_behind(const Position* pos, const Sliders& sliders, int to, int sq) {
  const int d = line_dir[to][sq];
  if (d == NO_LINE) return 0;
  const Bitboard below = bit(sq) - 1;
  const Bitboard beyond = to > sq ? below : ~below & ~bit(sq);
  const bool straight = d < 2;
  const Bitboard candidates =
      beyond & (straight ? sliders.straight & rook_rays[sq] : sliders.diagonal & bishop_rays[sq]);
  if (!candidates) return 0;
  return candidates & (straight ? rook_attacks(sq, pos->occupied) : bishop_attacks(sq, pos->occupied));
}

// The square of the side's least valuable piece among the attackers, or -1: the one an
// exchange takes with next.
inline int least_valuable_attacker(const Position* pos, Bitboard attackers, int side) {
  const Bitboard mine = attackers & pos->pieces[side][0];
  for (int type = PAWN; type <= KING; ++type)
    if (mine & pos->pieces[side][type]) return lowest_bit(mine & pos->pieces[side][type]);
  return -1;
}

}  // namespace

int see(const Position* pos, Move m) {
  const int to = move_to(m), from = move_from(m);
  int gain[32];
  gain[0] = PIECE_VALUE[pos->board[to]];
  Bitboard used = bit(from);
  const Bitboard* w = pos->pieces[WHITE];
  const Bitboard* b = pos->pieces[BLACK];
  const Sliders sliders = {w[ROOK] | w[QUEEN] | b[ROOK] | b[QUEEN], w[BISHOP] | w[QUEEN] | b[BISHOP] | b[QUEEN]};
  Bitboard attackers = (all_attackers(pos, to, pos->occupied) | xrays_behind(pos, sliders, to, from)) & ~used;
  int current = PIECE_VALUE[pos->board[from]];
  int s = pos->side ^ 1, n = 1;
  while (attackers && n < 32) {
    const int q = least_valuable_attacker(pos, attackers, s);
    if (q < 0) break;
    used |= bit(q);
    // The occupancy never changes, so a piece already used must not come back as an x-ray.
    attackers = (attackers | xrays_behind(pos, sliders, to, q)) & ~used;
    gain[n] = current - gain[n - 1];
    current = PIECE_VALUE[pos->board[q]];
    ++n;
    s ^= 1;
  }
  for (int k = n - 1; k >= 1; --k)
    if (-gain[k] < gain[k - 1]) gain[k - 1] = -gain[k];
  return gain[0];
}

// The exchange played forward as see plays it, keeping only the balance for the side that just
// captured: as soon as that side stays ahead even if its piece is taken, or stays behind even
// if it takes again, the sign is known and the rest of the exchange is not played.
bool see_at_least_zero(const Position* pos, Move m) {
  const int to = move_to(m), from = move_from(m);
  // The balance for the side that would capture next, if it does not.
  int balance = PIECE_VALUE[pos->board[from]] - PIECE_VALUE[pos->board[to]];
  if (balance <= 0) return true;  // even losing the capturer keeps the gain
  Bitboard used = bit(from);
  const Bitboard* w = pos->pieces[WHITE];
  const Bitboard* b = pos->pieces[BLACK];
  const Sliders sliders = {w[ROOK] | w[QUEEN] | b[ROOK] | b[QUEEN], w[BISHOP] | w[QUEEN] | b[BISHOP] | b[QUEEN]};
  Bitboard attackers = (all_attackers(pos, to, pos->occupied) | xrays_behind(pos, sliders, to, from)) & ~used;
  int s = pos->side ^ 1;
  bool result = true;  // what the side to move gets if the exchange stops here
  for (int n = 1; attackers && n < 32; ++n) {
    const int q = least_valuable_attacker(pos, attackers, s);
    if (q < 0) break;
    used |= bit(q);
    attackers = (attackers | xrays_behind(pos, sliders, to, q)) & ~used;
    result = !result;
    balance = PIECE_VALUE[pos->board[q]] - balance;
    if (balance < int(result)) break;
    s ^= 1;
  }
  return result;
}
