// Output shared by the front ends.
#include "protocol/report.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/notation.h"
#include "engine/engine.h"
#include "protocol/session.h"
#include "eval/eval.h"
#include "search/syzygy.h"

// The text is passed as an argument, not as the format, so a percent sign in it prints unchanged.
// Until a protocol is bound, PROTOCOL_NONE takes the "info string" form.
void debug_line(const Session* session, const char* text) {
  if (!session->engine.debug_output) return;
  std::printf(session->protocol == PROTOCOL_XBOARD ? "# %s\n" : "info string %s\n", text);
}

int load_syzygy_path(Session* session, const char* path) {
  Engine* engine = &session->engine;
  const char* prefix = session->protocol == PROTOCOL_XBOARD ? "# " : "info string ";
  SyzygyLoad load;
  if (!syzygy_load(engine, path, &load)) return 0;
  // Each note must end in a newline: strchr finds that end, the precision prints the line without
  // it, and the next line starts one past it. Empty notes print nothing.
  for (const char* line = load.notes; *line;) {
    const char* end = std::strchr(line, '\n');
    std::printf("%s%.*s\n", prefix, int(end - line), line);
    line = end + 1;
  }
  // The path is looked at after the load, so a call that leaves no path set prints no count and
  // still returns 1.
  if (engine->syzygy.path[0]) std::printf("%sFound %d tablebases\n", prefix, load.found);
  return 1;
}

// pos is not advanced between moves: each one is printed against the position the line starts
// from. A zero move ends the line early, and MAX_PLY bounds the index even when the mate distance
// is larger.
void print_pv_moves(const PVLine* line, const Position* pos, int fen_version) {
  const int limit = is_mate_score(line->score) ? plies_to_mate(line->score) : MAX_PLY;
  for (int k = 0; k < limit && k < MAX_PLY && line->moves[k]; ++k) {
    print_move(stdout, line->moves[k], pos, fen_version);
    std::printf(" ");
  }
}

namespace {

// A zero total gives 0.0 instead of dividing by zero, so a search that never used a feature still
// prints; 50 of 200 gives 25.0.
double percent(uint32_t count, uint32_t total) { return total ? 100.0 * double(count) / double(total) : 0.0; }

}  // namespace

void print_allocation(const SearchLimits* l, const char* prefix) {
  std::printf("%s Time allocation:\n", prefix);
  std::printf("%s Budget: %d Reserve: %d (%d moves to go)\n", prefix, l->budget, l->reserve, l->movestogo);
  std::printf("%s White : %d / %d\n", prefix, l->wtime, l->winc);
  std::printf("%s Black : %d / %d\n", prefix, l->btime, l->binc);
}

// The shares have different bases: table, reduction and quiescence counts are taken against all
// nodes, cache hits and null-move cutoffs against their own calls or tries.
void print_search_stats(const SearchStats* s, const char* prefix) {
  const uint32_t nodes = s->node_count;
  std::printf("%sTransposition Table: [Hits %u (%.2f%%) | Moves %u (%.2f%%) | IID calls: %u (%.2f%%)]\n", prefix,
              s->tt_hits, percent(s->tt_hits, nodes), s->tt_moves, percent(s->tt_moves, nodes), s->iid_calls,
              percent(s->iid_calls, nodes));
  std::printf("%sEvaluation:          [Calls %u | Cache hits %u (%.2f%%)]\n", prefix, s->eval_calls, s->eval_hits,
              percent(s->eval_hits, s->eval_calls));
  std::printf("%sPawn evaluation:     [Calls %u | Cache hits %u (%.2f%%)]\n", prefix, s->pawn_calls, s->pawn_hits,
              percent(s->pawn_hits, s->pawn_calls));
  std::printf("%sNull move:           [Tries %u | Cutoffs %u (%.2f%%)]\n", prefix, s->null_tries, s->null_cutoffs,
              percent(s->null_cutoffs, s->null_tries));
  std::printf("%sReductions:          [LMR %u (%.2f%%) | Futility %u (%.2f%%) | Razoring %u (%.2f%%)]\n", prefix,
              s->lmr_reductions, percent(s->lmr_reductions, nodes), s->futility_drops, percent(s->futility_drops, nodes),
              s->razor_drops, percent(s->razor_drops, nodes));
  // LMR here is the share of reductions searched again: 30 re-searches after 120 reductions print
  // 25.00%.
  std::printf("%sFail High:           [PV %u (%.2f%%) | LMR %u (%.2f%%)]\n", prefix, s->pv_researches,
              percent(s->pv_researches, s->zw_tries), s->lmr_researches, percent(s->lmr_researches, s->lmr_reductions));
  std::printf("%sQuiescence Nodes:    [%u (%.2f%%)]\n", prefix, s->qnodes, percent(s->qnodes, nodes));
}
