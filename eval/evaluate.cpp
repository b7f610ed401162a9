// The evaluation driver: lazy exit, cache, bare-king rules, then the sum of all terms.
#include "board/bitboard.h"
#include "eval/eval.h"
#include "board/pst.h"
#include "eval/terms.h"
#include "engine/engine.h"
#include "platform/platform.h"

namespace {

// A bishop's worth: the positional terms seldom add up to more, so beyond it material decides.
constexpr int LAZY_MARGIN = 315;
constexpr Bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAull;
constexpr int BARE_KING_CENTRE = 16;
constexpr int KBN_CENTRE = 4;
constexpr int KBN_CORNER = 16;

// A lone king (of `defender`) against pieces without pawns, from White's point of view;
// s is the material balance. Drives the king to the edge, or for bishop and knight to a
// corner of the bishop's colour; material that cannot mate scores 0.
int bare_king_score(const Position* pos, int defender, int s) {
  const Bitboard* strong = pos->pieces[defender ^ 1];
  const int k = pos->king_square[defender];
  const int sign = defender == WHITE ? -1 : 1;  // towards the stronger side
  if (popcount(strong[BISHOP]) == 2 || strong[ROOK] || strong[QUEEN])
    return s + sign * BARE_KING_CENTRE * (6 - KingCentre[k]);
  if (!strong[BISHOP] || !strong[KNIGHT]) return 0;
  const int corner = (strong[BISHOP] & LIGHT_SQUARES) ? CornerLight[k] : CornerDark[k];
  return s + sign * (KBN_CENTRE * (6 - KingCentre[k]) + KBN_CORNER * corner);
}

// Material, piece-square sums, pawn structure and piece terms, from White's point of view.
int full_evaluation(const Position* pos, EvalCaches* caches, SearchStats* stats, int s) {
  const PieceCounts counts = {
      {popcount(pos->pieces[WHITE][ROOK]), popcount(pos->pieces[BLACK][ROOK])},
      {popcount(pos->pieces[WHITE][BISHOP]), popcount(pos->pieces[BLACK][BISHOP])},
      {popcount(pos->pieces[WHITE][KNIGHT]), popcount(pos->pieces[BLACK][KNIGHT])},
  };
  s += pos->posq[WHITE] - pos->posq[BLACK];

  // Without a pawn cache the masks are built afresh every time.
  PawnEntry spare;
  const PawnEntry* pe = pawn_probe(pos, caches, stats);
  if (!pe) {
    pawn_entry_build(pos->pieces[WHITE][PAWN], pos->pieces[BLACK][PAWN], &spare);
    pe = &spare;
  }

  // Each term is written once for a colour; these take White's share less Black's.
  return s + pawn_terms(pos, pe) + piece_terms(pos, pe, counts);
}

// The same evaluation compiled twice, every term inlined into each: once for any processor,
// once with the popcnt instruction doing the counts.
[[gnu::flatten]] int full_evaluation_generic(const Position* pos, EvalCaches* caches, SearchStats* stats, int s) {
  return full_evaluation(pos, caches, stats, s);
}
[[gnu::flatten]] POPCOUNT_CODE int full_evaluation_popcount(const Position* pos, EvalCaches* caches,
                                                            SearchStats* stats, int s) {
  return full_evaluation(pos, caches, stats, s);
}

}  // namespace

int evaluate(const Position* pos, EvalCaches* caches, SearchStats* stats, int alpha, int beta) {
  ++stats->eval_calls;
  const int material = pos->material[WHITE] - pos->material[BLACK];

  // Lazy exit: far outside a window that is not fully open, the material is answer enough.
  // It is only a bound, so it is not stored.
  if (alpha > -MATE_BOUND || beta < MATE_BOUND) {
    const int m = pos->side == WHITE ? material : -material;
    if (m + LAZY_MARGIN < alpha || m - LAZY_MARGIN > beta) return m;
  }

  if (caches->eval_cache.memory) {
    const EvalCacheEntry* slot = table_slot<EvalCacheEntry>(caches->eval_cache, pos->hash_key);
    if (slot->key == pos->hash_key) {
      ++stats->eval_hits;
      return pos->side == WHITE ? slot->score : -slot->score;
    }
  }

  int s;
  if (pos->material[WHITE] == 0 && !pos->pieces[BLACK][PAWN])
    s = bare_king_score(pos, WHITE, material);
  else if (pos->material[BLACK] == 0 && !pos->pieces[WHITE][PAWN])
    s = bare_king_score(pos, BLACK, material);
  else
    s = hardware_popcount ? full_evaluation_popcount(pos, caches, stats, material)
                          : full_evaluation_generic(pos, caches, stats, material);

  eval_cache_store(pos, caches, s);
  return pos->side == WHITE ? s : -s;
}
