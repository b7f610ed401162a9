// Syzygy endgame tables, probed through the Fathom library: loading the folders SyzygyPath
// names, the root's moves cut to those that keep the tables' result, and the win, draw or
// loss of positions inside the tree. A build without Fathom has none of it: every function
// below then does nothing, and syzygy_compiled() says so.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "search/context.h"

struct MoveList;
struct Position;

// The tables' result for the side to move, as Fathom numbers it. A cursed win is a win that
// the fifty-move rule turns into a draw, a blessed loss its other side.
enum TableWdl : int { TABLE_LOSS = 0, TABLE_BLESSED_LOSS = 1, TABLE_DRAW = 2, TABLE_CURSED_WIN = 3, TABLE_WIN = 4 };

// A table's win in the tree, less the ply it is found at: below every mate score, so that a
// mate the search sees is preferred, and above every evaluation.
constexpr int TB_WIN_SCORE = 20000;

// Whether this build can read the tables (and offers their options).
bool syzygy_compiled();

// What loading a path found: the tables, and one line for each folder that gave none.
struct SyzygyLoad {
  int found;    // WDL tables found
  int largest;  // pieces of the largest; 0 when none
  char notes[1024];  // lines ending in '\n', without a protocol prefix
};

// Loads the tables of the folders of path (':' between them, ';' on Windows; "" or
// "<empty>" for none), replacing those loaded before, and keeps path in the engine's
// settings. The engine plays on without tables when none are found. Returns 0 when the path
// does not fit the settings (nothing changes then).
int syzygy_load(Engine* engine, const char* path, SyzygyLoad* load);

// The tables' result for the position, or -1 when it is not in them (too many pieces,
// castling rights, a missing table) or the probe fails.
int syzygy_probe_wdl(const Engine* engine, const Position* pos);

// At the start of a search: when the root is in the tables, cuts the root list to the moves
// that keep the best result by distance to zeroing (with the fifty-move rule as the option
// says), and sets the search state's tree probe limit and root result. Main thread only:
// Fathom's root probe is not thread-safe.
void syzygy_root(SearchContext* ctx, MoveList* root);

// Inside the tree (ply > 0, after the transposition table): when the position is within the
// probe limit, the fifty-move counter is 0 and the depth is at least SyzygyProbeDepth, probes
// the win, draw or loss, counts a table hit and returns the score it gives with its kind
// (TT_EXACT for a draw, TT_LOWER for a win, TT_UPPER for a loss) in *flag; 0 when there was
// no probe. A result that settles the node within (alpha, beta) is stored in the
// transposition table.
int syzygy_probe_node(SearchContext* ctx, int ply, int depth, int alpha, int beta, int* score);
// Inline: without tables every node pays only this test.
inline int syzygy_probe(SearchContext* ctx, int ply, int depth, int alpha, int beta, int* score) {
  return ctx->state.tb_pieces ? syzygy_probe_node(ctx, ply, depth, alpha, beta, score) : 0;
}
// Whether a probe's result settles the node: a draw, a win at or above beta, a loss at or
// below alpha.
inline bool syzygy_settles(int flag, int score, int alpha, int beta) {
  return flag == 1 || (flag == 4 && score >= beta) || (flag == 2 && score <= alpha);
}
