// Syzygy endgame tables through Fathom. Mavo's pieces[side][type] with a1 = 0 is Fathom's
// square order; its en passant "none" (NO_SQUARE) is Fathom's 0.
#include "search/syzygy.h"

#include <cstring>

#include "engine/engine.h"

#if MAVO_SYZYGY

#include <tbprobe.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "board/bitboard.h"
#include "board/movegen.h"
#include "platform/platform.h"
#include "search/tt.h"

namespace {

// Fathom's ranks of root moves (tb_probe_root_dtz): a win that the fifty-move rule cannot
// spoil ranks from this on when the rule counts; below it down to 1 a cursed win.
constexpr int RANK_SURE_WIN = 900;

struct TableBoards {
  uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
  unsigned ep;
  bool white_to_move;
};

TableBoards table_boards(const Position* pos) {
  const Bitboard(*p)[7] = pos->pieces;
  return TableBoards{p[WHITE][0],
                     p[BLACK][0],
                     p[WHITE][KING] | p[BLACK][KING],
                     p[WHITE][QUEEN] | p[BLACK][QUEEN],
                     p[WHITE][ROOK] | p[BLACK][ROOK],
                     p[WHITE][BISHOP] | p[BLACK][BISHOP],
                     p[WHITE][KNIGHT] | p[BLACK][KNIGHT],
                     p[WHITE][PAWN] | p[BLACK][PAWN],
                     pos->ep_square == NO_SQUARE ? 0u : unsigned(pos->ep_square),
                     pos->side == WHITE};
}

// A table file's name without its extension: "K", pieces, "v", "K", pieces, the pieces
// among QRBNP. Returns the number of pieces, or 0 for any other name.
int table_name_pieces(const std::string& name) {
  const size_t v = name.find('v');
  if (v == std::string::npos || name.size() < 3 || name[0] != 'K' || v + 1 >= name.size() || name[v + 1] != 'K') return 0;
  for (size_t k = 1; k < name.size(); ++k)
    if (k != v && k != v + 1 && !std::strchr("QRBNP", name[k])) return 0;
  return int(name.size()) - 1;  // every letter but the 'v'
}

void add_note(SyzygyLoad* load, const char* format, const std::string& folder) {
  const size_t used = std::strlen(load->notes);
  std::snprintf(load->notes + used, sizeof load->notes - used, format, folder.c_str());
}

// Counts the WDL tables of each folder Fathom will read (the first of a name counts, as
// Fathom takes the first it finds), noting the folders that do not exist or hold none.
int count_tables(const char* path, int largest, SyzygyLoad* load) {
  std::set<std::string> names;
  const std::string all = path;
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find(PATH_LIST_SEPARATOR, start);
    if (end == std::string::npos) end = all.size();
    const std::string folder = all.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
      add_note(load, "SyzygyPath folder not found: %s\n", folder);
      continue;
    }
    int here = 0;
    for (std::filesystem::directory_iterator it(folder, error), end_it; !error && it != end_it; it.increment(error)) {
      const std::filesystem::path file = it->path();
      if (file.extension() != ".rtbw") continue;
      const std::string name = file.stem().string();
      const int pieces = table_name_pieces(name);
      if (pieces < 3 || pieces > largest) continue;
      ++here;
      names.insert(name);
    }
    if (here == 0) add_note(load, "No Syzygy tables in %s\n", folder);
  }
  return int(names.size());
}

// Fathom prints on standard error when it unmaps a table (even one unmapped correctly):
// those lines stay off the engine's output.
void init_tables(void* path) { tb_init(static_cast<const char*>(path)); }

// Whether a position has recurred since the last capture or pawn move: Fathom then ranks
// every win by its distance, so that the engine does not shuffle into a repetition.
bool has_repeated(const Position* pos) {
  const int window = std::min(int(pos->halfmove_count), int(pos->ply));
  for (int i = 0; i < window; ++i) {
    const uint64_t key = i == 0 ? pos->hash_key : pos->history[pos->ply - i].hash_key;
    for (int j = i + 2; j <= window; j += 2)
      if (pos->history[pos->ply - j].hash_key == key) return true;
  }
  return false;
}

// Fathom's promotion numbers to Mavo's piece types.
int promotion_type(unsigned promotes) {
  static constexpr int TYPES[] = {0, QUEEN, ROOK, BISHOP, KNIGHT};
  return promotes < 5 ? TYPES[promotes] : 0;
}

// The tables' result of the root, from the rank of its best move.
int rank_wdl(int rank, bool rule50) {
  const int bound = rule50 ? RANK_SURE_WIN : 1;
  if (rank >= bound) return TABLE_WIN;
  if (rank > 0) return TABLE_CURSED_WIN;
  if (rank == 0) return TABLE_DRAW;
  if (rank > -bound) return TABLE_BLESSED_LOSS;
  return TABLE_LOSS;
}

// The pieces a position may have to be probed: the largest table, or less by the option.
int probe_pieces(const Engine* engine) {
  return std::min(int(engine->syzygy.largest), int(engine->syzygy.probe_limit));
}

}  // namespace

bool syzygy_compiled() { return true; }

int syzygy_load(Engine* engine, const char* path, SyzygyLoad* load) {
  std::memset(load, 0, sizeof *load);
  const bool none = !*path || !std::strcmp(path, "<empty>");
  if (std::strlen(path) >= sizeof engine->syzygy.path) return 0;
  std::snprintf(engine->syzygy.path, sizeof engine->syzygy.path, "%s", none ? "" : path);
  // tb_init("") frees the old tables but leaves Fathom's largest size as it was: the engine
  // keeps its own count, and probes nothing at 0.
  call_with_stderr_discarded(init_tables, const_cast<char*>(none ? "" : path));
  engine->syzygy.largest = none ? 0 : int(TB_LARGEST);
  if (none) return 1;
  load->largest = engine->syzygy.largest;
  load->found = count_tables(path, std::max(load->largest, 0), load);
  if (load->found == 0) engine->syzygy.largest = load->largest = 0;
  return 1;
}

int syzygy_probe_wdl(const Engine* engine, const Position* pos) {
  if (!engine->syzygy.largest || pos->castling_info || popcount(pos->occupied) > engine->syzygy.largest) return -1;
  const TableBoards b = table_boards(pos);
  // Fathom's WDL probe takes only positions right after a capture or pawn move.
  const unsigned result = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0,
                                       0, b.ep, b.white_to_move);
  return result == TB_RESULT_FAILED ? -1 : int(result);
}

void syzygy_root(SearchContext* ctx, MoveList* root) {
  const Engine* engine = ctx->engine;
  SearchState* state = &ctx->state;
  const Position* pos = &ctx->pos;
  state->root_in_tables = false;
  state->tb_pieces = probe_pieces(engine);
  if (!state->tb_pieces || pos->castling_info || popcount(pos->occupied) > state->tb_pieces) return;

  const TableBoards b = table_boards(pos);
  const bool rule50 = engine->syzygy.rule50;
  static_assert(sizeof(TbRootMoves) < 200000, "on the main thread's stack");
  TbRootMoves ranked;
  bool by_dtz = tb_probe_root_dtz(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns,
                                  unsigned(pos->halfmove_count), 0, b.ep, b.white_to_move, has_repeated(pos), rule50,
                                  &ranked);
  // Without the DTZ tables the WDL ones still tell which moves keep the result.
  if (!by_dtz && !tb_probe_root_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns,
                                    unsigned(pos->halfmove_count), 0, b.ep, b.white_to_move, rule50, &ranked))
    return;
  ++ctx->stats.tb_hits;

  // Each root move's rank (a move Fathom does not list keeps the lowest).
  auto rank_of = [&](Move m) {
    for (unsigned k = 0; k < ranked.size; ++k) {
      const TbMove t = ranked.moves[k].move;
      if (int(TB_MOVE_FROM(t)) == move_from(m) && int(TB_MOVE_TO(t)) == move_to(m) &&
          promotion_type(TB_MOVE_PROMOTES(t)) == move_promotion(m))
        return int(ranked.moves[k].tbRank);
    }
    return -1000000;
  };
  int best = -1000000;
  for (ScoredMove* e = root->begin; e != root->end; ++e) {
    e->score = rank_of(e->move);
    best = std::max(best, int(e->score));
  }
  ScoredMove* kept = root->begin;
  for (ScoredMove* e = root->begin; e != root->end; ++e)
    if (e->score == best) *kept++ = ScoredMove{e->move, 0};
  root->end = kept;
  count_moves(root, root->begin);
  state->root_in_tables = true;
  state->root_wdl = rank_wdl(best, rule50);
  // Every move kept has the root's result: the tree need not probe, unless only the WDL
  // tables ranked the moves and a win must still be found.
  if (by_dtz || state->root_wdl <= TABLE_DRAW) state->tb_pieces = 0;
}

int syzygy_probe_node(SearchContext* ctx, int ply, int depth, int alpha, int beta, int* score) {
  const Engine* engine = ctx->engine;
  const Position* pos = &ctx->pos;
  const int limit = ctx->state.tb_pieces;
  if (pos->halfmove_count != 0 || pos->castling_info) return 0;
  const int pieces = popcount(pos->occupied);
  if (pieces > limit || (pieces == limit && depth < engine->syzygy.probe_depth)) return 0;
  const TableBoards b = table_boards(pos);
  const unsigned wdl = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0, 0,
                                    b.ep, b.white_to_move);
  if (wdl == TB_RESULT_FAILED) return 0;
  ++ctx->stats.tb_hits;
  // With the fifty-move rule a cursed win is a draw, by a hair better than a real one.
  const bool rule50 = engine->syzygy.rule50;
  int flag;
  if (wdl == TB_WIN || (wdl == TB_CURSED_WIN && !rule50)) {
    *score = TB_WIN_SCORE - ply;
    flag = TT_LOWER;
  } else if (wdl == TB_LOSS || (wdl == TB_BLESSED_LOSS && !rule50)) {
    *score = ply - TB_WIN_SCORE;
    flag = TT_UPPER;
  } else {
    *score = int(wdl) - TB_DRAW;  // -1, 0 or 1
    flag = TT_EXACT;
  }
  if (syzygy_settles(flag, *score, alpha, beta)) tt_store(ctx, ply, std::min(depth + 6, MAX_PLY - 1), flag, *score, 0);
  return flag;
}

#else  // a build without Fathom

bool syzygy_compiled() { return false; }
int syzygy_load(Engine*, const char*, SyzygyLoad* load) {
  std::memset(load, 0, sizeof *load);
  return 0;
}
int syzygy_probe_wdl(const Engine*, const Position*) { return -1; }
void syzygy_root(SearchContext* ctx, MoveList*) {
  ctx->state.tb_pieces = 0;
  ctx->state.root_in_tables = false;
}
int syzygy_probe_node(SearchContext*, int, int, int, int, int*) { return 0; }

#endif
