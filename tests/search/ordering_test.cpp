// Move ordering: the score of each kind of move, the sort limit, the two-stage picker, the
// killer slots and the principal-variation update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/pst.h"
#include "board/query.h"
#include "engine/engine.h"
#include "search/context.h"
#include "search/ordering.h"
#include "tests/board/board_helpers.h"

namespace {

using board_test::legal_move;
using board_test::LIST_ROOM;
using board_test::load;

constexpr int32_t HASH = 0x7FFFFFFF;
constexpr int32_t MATE_KILLER = 0x7FFFFFFD;

// One node: a position, its generated list and the ply's killer slots.
struct Node {
  Position pos;
  ScoredMove buffer[LIST_ROOM];
  PlyState ply;

  void set(const std::string& fen) {
    load(&pos, fen);
    ply = PlyState{};
    init_move_list(&ply.moves, &pos, buffer);
    gen_legal_moves(&ply.moves);
  }
  Move move(const char* text) {
    const Move m = legal_move(&pos, text);
    EXPECT_NE(m, NO_MOVE) << text;
    return m;
  }
  int32_t score_of(Move m) const {
    for (const ScoredMove* e = ply.moves.begin; e != ply.moves.end; ++e)
      if (e->move == m) return e->score;
    ADD_FAILURE() << "move not in the list";
    return 0;
  }
};

Node node;

// White: castling, a pawn on the seventh with a rook to take, en passant on d6, captures of
// every kind. The black pawn on c6 defends d5; nothing defends a8, c4, f2 or f4.
const char* const MIXED = "r5k1/1P6/2p5/3pP3/2n2b2/1P6/3Q1nN1/R3K2R w KQ d6 0 1";

int pst_delta(const Position* pos, Move m) {
  return pst(pos->side, move_piece(m), move_to(m)) - pst(pos->side, move_piece(m), move_from(m));
}

TEST(Ordering, EachKindOfMoveGetsItsScore) {
  node.set(MIXED);
  const Move quiet_killer = node.move("g2e3"), mate_killer = node.move("h1g1"), castle = node.move("e1g1");
  const Move hash = node.move("d2d5");
  node.ply.moves.hash_move = hash;
  node.ply.killers[0] = quiet_killer;
  node.ply.killers[1] = node.move("b7b8q");  // the promotion row comes first
  node.ply.mate_killers[0] = 0x12345;        // no such move here: matches nothing
  node.ply.mate_killers[1] = mate_killer;
  score_moves(&node.ply);

  struct Case {
    const char* move;
    int32_t score;
  } cases[] = {
      {"d2d5", HASH},            // a losing capture, but the hash move
      {"h1g1", MATE_KILLER},     // a quiet move that mated before
      {"e1g1", 30},              // castling
      {"b7b8q", 32767},          // queen promotion, also a killer
      {"b7a8q", 32767},          // capturing queen promotion
      {"b7b8n", 2 - 32768},      // underpromotions sort below everything else
      {"b7b8b", 3 - 32768},
      {"b7b8r", 4 - 32768},
      {"b7a8r", 4 - 32768},
      {"e1f2", 310},             // the king takes a knight: its value, no exchange test
      {"b3c4", 310 - 100},       // the pawn takes a knight
      {"g2f4", 315 - 310},       // the knight takes a bishop
      {"a1a8", 520},             // rook takes rook: by exchange, undefended here
      {"g2e3", 50},              // killer
  };
  for (const Case& c : cases) EXPECT_EQ(node.score_of(node.move(c.move)), c.score) << c.move;

  // By exchange: the queen takes a defended pawn and loses itself.
  node.ply.moves.hash_move = 0;
  score_moves(&node.ply);
  EXPECT_EQ(node.score_of(hash), see(&node.pos, hash));
  EXPECT_EQ(node.score_of(hash), 100 - 950);

  // Quiet moves by the square tables, en passant included (its captured field is empty).
  for (const char* text : {"e5d6", "a1b1", "e1e2", "g2h4", "d2d3", "e5e6"}) {
    const Move m = node.move(text);
    EXPECT_EQ(node.score_of(m), pst_delta(&node.pos, m)) << text;
  }

  // Castling that mated before scores as a mate killer.
  node.ply.mate_killers[0] = castle;
  score_moves(&node.ply);
  EXPECT_EQ(node.score_of(castle), MATE_KILLER);
}

// A hash move that is not in the list, or none, and empty killer slots change nothing.
TEST(Ordering, AbsentHashMoveAndEmptySlotsMatchNothing) {
  node.set(MIXED);
  score_moves(&node.ply);
  std::vector<int32_t> plain;
  for (const ScoredMove* e = node.ply.moves.begin; e != node.ply.moves.end; ++e) plain.push_back(e->score);
  node.ply.moves.hash_move = build_move(0, 63, 0, QUEEN);  // a1h8 by a queen: a colliding key
  score_moves(&node.ply);
  size_t i = 0;
  for (const ScoredMove* e = node.ply.moves.begin; e != node.ply.moves.end; ++e) EXPECT_EQ(e->score, plain[i++]);
}

// sort_limit = good + (others >> 3); good: hash move, mate killers, castling, queen
// promotions, king captures, captures that win or hold by exchange, killers.
TEST(Ordering, SortLimitCountsGoodMovesAndAnEighthOfTheRest) {
  struct Case {
    const char* fen;
    int killers;  // how many of the quiet moves to make killers
  } cases[] = {
      {MIXED, 0},
      {MIXED, 2},
      {"k7/8/8/8/8/8/8/K7 w - - 0 1", 0},                             // three quiet moves: limit 0
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},  // 20 quiet: 2
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q2/PPPBBPPP/R3K2R w KQkq - 0 1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    node.set(c.fen);
    int good = 0, quiet_killers = 0;
    for (ScoredMove* e = node.ply.moves.begin; e != node.ply.moves.end; ++e) {
      const Move m = e->move;
      if (move_captured(m) || move_promotion(m) || m <= CASTLE_BQ) continue;
      if (quiet_killers < c.killers) node.ply.killers[quiet_killers++] = m;
    }
    score_moves(&node.ply);
    for (const ScoredMove* e = node.ply.moves.begin; e != node.ply.moves.end; ++e) {
      const Move m = e->move;
      const bool killer = m == node.ply.killers[0] || m == node.ply.killers[1];
      if (m <= CASTLE_BQ || move_promotion(m) == QUEEN) {
        ++good;
      } else if (move_promotion(m)) {
        continue;
      } else if (move_captured(m)) {
        good += e->score >= 0;
      } else {
        good += killer;
      }
    }
    const int n = node.ply.moves.count;
    EXPECT_EQ(node.ply.moves.sort_limit, good + ((n - good) >> 3)) << "good " << good << " of " << n;
  }
  node.set("k7/8/8/8/8/8/8/K7 w - - 0 1");
  score_moves(&node.ply);
  EXPECT_EQ(node.ply.moves.sort_limit, 0);
}

// A hand-made list for the picker: entries with the given scores, moves 1, 2, 3, ...
struct Picker {
  ScoredMove entries[16];
  MoveList list;

  Picker(std::vector<int32_t> scores, int sort_limit) {
    init_move_list(&list, nullptr, entries);
    for (size_t i = 0; i < scores.size(); ++i) entries[i] = {Move(100 + i), scores[i]};
    list.end = entries + scores.size();
    list.count = int32_t(scores.size());
    list.sort_limit = sort_limit;
  }
  // The moves handed out, as entry numbers, until 0.
  std::vector<int> order() {
    std::vector<int> out;
    for (Move m; (m = next_move(&list)) && out.size() < 20;) out.push_back(int(m) - 100);
    return out;
  }
};

TEST(Ordering, PickerChoosesByScoreThenTakesTheRestInListOrder) {
  const int32_t SKIP = SKIP_SCORE;
  struct Case {
    std::vector<int32_t> scores;
    int sort_limit;
    std::vector<int> order;
  } cases[] = {
      {{5, 9, 9, 1}, 4, {1, 2, 0, 3}},          // equal scores: the one nearer the cursor first
      {{1, 7, 3, 9}, 0, {3, 1, 2, 0}},          // one by score; the swapped-out first entry comes last
      {{1, 7, 3, 9}, 1, {3, 1, 2, 0}},          // two by score
      {{1, 7, 3, 9, 8}, 1, {3, 4, 2, 0, 1}},    // two by score, then list order after the swaps
      {{SKIP, 4, SKIP, 2}, 0, {1, 3}},          // excluded entries in the list stage
      {{SKIP, 4, SKIP, 2}, 9, {1, 3}},          // and in the selection stage
      {{SKIP, SKIP, SKIP}, 9, {}},              // all excluded: 0 at once
      {{SKIP, SKIP, SKIP}, 0, {}},
      {{9, SKIP, SKIP}, 0, {0}},                // the list stage finds nothing left
      {{}, 0, {}},
      {{-5, SKIP + 1, -32766}, 9, {0, 2, 1}},   // the lowest real score still comes
  };
  for (const Case& c : cases) {
    Picker p(c.scores, c.sort_limit);
    EXPECT_EQ(p.order(), c.order) << "sort_limit " << c.sort_limit;
    EXPECT_EQ(next_move(&p.list), 0u);
    EXPECT_EQ(p.list.picked, int(c.order.size()));
  }
}

// Slot 0 holds the latest cutoff move, slot 1 the last that cut off twice in a row.
TEST(Ordering, KillerSlots) {
  PlyState ply{};
  const Move a = build_move(12, 28, 0, PAWN), b = build_move(6, 21, 0, KNIGHT), m = build_move(1, 18, 0, KNIGHT);
  const Move x = build_move(5, 26, 0, BISHOP), capture = build_move(3, 59, QUEEN, QUEEN);
  ply.killers[0] = a;
  ply.killers[1] = b;
  update_killers(m, false, &ply);
  EXPECT_EQ(ply.killers[0], m);
  EXPECT_EQ(ply.killers[1], b);
  update_killers(m, false, &ply);
  EXPECT_EQ(ply.killers[0], m);
  EXPECT_EQ(ply.killers[1], m);
  update_killers(x, false, &ply);
  EXPECT_EQ(ply.killers[0], x);
  EXPECT_EQ(ply.killers[1], m);
  update_killers(capture, false, &ply);  // captures are found by their own scores
  EXPECT_EQ(ply.killers[0], x);
  EXPECT_EQ(ply.killers[1], m);
  EXPECT_EQ(ply.mate_killers[0], 0u);

  // A mating cutoff goes to the mate slots, capture or not, and leaves the killers alone.
  update_killers(capture, true, &ply);
  EXPECT_EQ(ply.mate_killers[0], capture);
  EXPECT_EQ(ply.mate_killers[1], 0u);
  update_killers(capture, true, &ply);
  EXPECT_EQ(ply.mate_killers[1], capture);
  update_killers(a, true, &ply);
  EXPECT_EQ(ply.mate_killers[0], a);
  EXPECT_EQ(ply.mate_killers[1], capture);
  EXPECT_EQ(ply.killers[0], x);
  EXPECT_EQ(ply.killers[1], m);
}

// The line at ply p: the move, then ply p + 1's line up to and including its first 0.
TEST(Ordering, PvUpdateCopiesTheChildLineUpToItsEnd) {
  static SearchState state;
  const Move SENTINEL = 0xDEAD;
  for (PlyState& p : state.plies)
    for (Move& e : p.pv) e = SENTINEL;
  Move* child = state.plies[4].pv;
  child[4] = 11;
  child[5] = 12;
  child[6] = 0;
  child[7] = 13;  // past the end: not copied
  update_pv(10, 3, &state);
  const Move* line = state.plies[3].pv;
  EXPECT_EQ(line[2], SENTINEL);
  EXPECT_EQ(line[3], 10u);
  EXPECT_EQ(line[4], 11u);
  EXPECT_EQ(line[5], 12u);
  EXPECT_EQ(line[6], 0u);
  EXPECT_EQ(line[7], SENTINEL);

  // A child line without a 0 runs to the last entry; at the last ply only the move is set.
  for (int i = 1; i < MAX_PLY; ++i) state.plies[1].pv[i] = Move(1000 + i);
  update_pv(7, 0, &state);
  EXPECT_EQ(state.plies[0].pv[0], 7u);
  for (int i = 1; i < MAX_PLY; ++i) EXPECT_EQ(state.plies[0].pv[i], Move(1000 + i));
  update_pv(9, MAX_PLY - 1, &state);
  EXPECT_EQ(state.plies[MAX_PLY - 1].pv[MAX_PLY - 1], 9u);
  EXPECT_EQ(state.plies[MAX_PLY - 1].pv[MAX_PLY - 2], SENTINEL);
}

}  // namespace
