// Searches driven through the UCI protocol: what "go" prints, how each limit ends the search,
// and the commands that arrive while it runs. Limits are depths and node counts, never wall
// time; a line that must reach a running search follows "go infinite" or "go ponder".
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/protocol/uci_search_helpers.h"

namespace {

using namespace uci_test;

const char* const START_MOVES[] = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                   "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                   "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};

// The first iteration takes the root moves in generation order; a one-move line has no
// ponder move.
TEST(UciSearch, DepthOneReportsEachRootMoveOneScoreLineAndTheBestMove) {
  Uci uci;
  const std::vector<std::string> out = uci.search({"position startpos", "go depth 1"});
  ASSERT_EQ(out.size(), 22u) << join_lines(out);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(out[size_t(i)], "info currmovenumber " + std::to_string(i + 1) + " currmove " + START_MOVES[i]);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(out[20], m, std::regex(R"(info score cp -?\d+ depth 1 nodes 20 time \d+ pv (\S+) )")))
      << out[20];
  EXPECT_EQ(out[21], "bestmove " + std::string(m[1]));
  uci.end();
}

// Each completed iteration prints one score line; the best move and the ponder move are the
// first two moves of the last one.
TEST(UciSearch, BestMoveAndPonderComeFromTheLastIteration) {
  Uci uci;
  struct Case {
    const char* position;
    int depth;
  } cases[] = {
      {"position startpos", 5},
      {"position startpos moves e2e4 e7e5 g1f3", 5},  // black to move
      {"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q2/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    const std::vector<std::string> out = uci.search({"ucinewgame", c.position, "go depth " + std::to_string(c.depth)});
    const std::vector<ScoreLine> lines = score_lines(out);
    ASSERT_EQ(int(lines.size()), c.depth) << join_lines(out);
    for (int d = 1; d <= c.depth; ++d) {
      EXPECT_EQ(lines[size_t(d - 1)].depth, d);
      EXPECT_EQ(lines[size_t(d - 1)].kind, "cp");
      EXPECT_EQ(lines[size_t(d - 1)].multipv, 0);
      EXPECT_FALSE(lines[size_t(d - 1)].pv.empty());
      if (d > 1) { EXPECT_GE(lines[size_t(d - 1)].nodes, lines[size_t(d - 2)].nodes); }
    }
    const ScoreLine& last = lines.back();
    ASSERT_GE(last.pv.size(), 2u) << join_lines(out);
    const BestMove best = best_move(out);
    EXPECT_EQ(best.move, last.pv[0]);
    EXPECT_EQ(best.ponder, last.pv[1]);
  }
  uci.end();
}

// Mates for the side to move as positive move counts, being mated as negative ones; every
// mate line shows the moves to the mate, no more and no fewer, and ends in the mate (in the
// fifth position the table once cut the line short or continued it with a move that did
// not mate).
TEST(UciSearch, KnownMatesAreScoredInMoves) {
  struct Case {
    const char* fen;
    int mate;
    const char* best;  // null when several moves mate as fast
    const char* pv;    // the whole line when it is forced, else null
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, "d1d8", "d1d8"},
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 2, "c6b6", "c6b6 a8b8 h1h8"},
      {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 3, nullptr, nullptr},
      {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3, nullptr, nullptr},
      {"k7/8/1K6/8/8/8/8/7R b - - 0 1", -1, "a8b8", "a8b8 h1h8"},
      {"k7/8/2K5/8/8/8/8/7R b - - 0 1", -2, nullptr, nullptr},
      {"rnb2k1r/pp1Pbppp/2p5/q7/2B5/8/PPPQNnPP/RNB1K2R w KQ - 3 9", 3, "d7c8q", nullptr},
  };
  Uci uci;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const std::vector<std::string> out = uci.search({"ucinewgame", std::string("position fen ") + c.fen, "go depth 7"});
    const std::vector<ScoreLine> lines = score_lines(out);
    ASSERT_EQ(lines.size(), 7u) << join_lines(out);
    const ScoreLine& last = lines.back();
    EXPECT_EQ(last.kind, "mate") << join_lines(out);
    EXPECT_EQ(last.value, c.mate) << join_lines(out);
    for (const ScoreLine& s : lines) {
      if (s.kind != "mate") continue;
      // Plies to the mate: 2N - 1 for a mate in N, 2N when mated in N.
      const size_t plies = size_t(s.value > 0 ? 2 * s.value - 1 : -2 * s.value);
      EXPECT_EQ(s.pv.size(), plies) << "depth " << s.depth << "\n" << join_lines(out);
      std::string moves;
      for (const std::string& m : s.pv) moves += " " + m;
      const std::vector<std::string> end =
          uci.search({std::string("position fen ") + c.fen + " moves" + moves, "go depth 1"});
      EXPECT_EQ(end.front(), "info string Error: No legal moves") << "depth " << s.depth << ":" << moves;
    }
    std::string pv;
    for (const std::string& m : last.pv) pv += (pv.empty() ? "" : " ") + m;
    if (c.pv) { EXPECT_EQ(pv, c.pv); }
    const BestMove best = best_move(out);
    EXPECT_EQ(best.move, last.pv.at(0));
    if (c.best) { EXPECT_EQ(best.move, c.best); }
  }
  uci.end();
}

// "go mate N" ends, without any other limit, as soon as a root move mates in N or fewer:
// after the line that shows it, with no further iteration.
TEST(UciSearch, GoMateEndsOnAMateInAtMostThatManyMoves) {
  struct Case {
    const char* fen;
    int limit;
    int mate;
    const char* best;
  } cases[] = {
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 2, 2, "c6b6"},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3, 1, "d1d8"},
      {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 3, 3, nullptr},
  };
  Uci uci(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const std::vector<std::string> out =
        uci.search({"ucinewgame", std::string("position fen ") + c.fen, "go mate " + std::to_string(c.limit)});
    const std::vector<ScoreLine> lines = score_lines(out);
    ASSERT_FALSE(lines.empty()) << join_lines(out);
    ASSERT_GE(out.size(), 2u);
    ScoreLine last;
    ASSERT_TRUE(parse_score_line(out[out.size() - 2], &last)) << join_lines(out);
    EXPECT_EQ(last.kind, "mate");
    EXPECT_EQ(last.value, c.mate);
    for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_FALSE(lines[i].kind == "mate" && lines[i].value > 0 &&
                                                               lines[i].value <= c.limit)
        << "a mate within the limit was shown, and the search went on:\n" << join_lines(out);
    const BestMove best = best_move(out);
    EXPECT_EQ(best.move, last.pv.at(0));
    if (c.best) { EXPECT_EQ(best.move, c.best); }
  }
  uci.end();
}

// MultiPV N: N lines per iteration, numbered, best first, each with its own root move; lines
// beyond the legal moves show mate 0 at depth 0 with no moves.
TEST(UciSearch, MultiPvLines) {
  Uci uci;
  std::vector<std::string> out =
      uci.search({"setoption name MultiPV value 3", "position startpos", "go depth 4"});
  std::vector<ScoreLine> lines = score_lines(out);
  ASSERT_EQ(lines.size(), 12u) << join_lines(out);
  for (size_t i = 0; i < lines.size(); ++i) {
    const ScoreLine& s = lines[i];
    EXPECT_EQ(s.multipv, int(i % 3) + 1) << join_lines(out);
    EXPECT_EQ(s.depth, int(i / 3) + 1) << join_lines(out);
    ASSERT_FALSE(s.pv.empty()) << join_lines(out);
    if (i % 3) {
      EXPECT_LE(s.value, lines[i - 1].value) << join_lines(out);
      EXPECT_NE(s.pv[0], lines[i - 1].pv[0]) << join_lines(out);
      if (i % 3 == 2) { EXPECT_NE(s.pv[0], lines[i - 2].pv[0]) << join_lines(out); }
    }
  }
  EXPECT_EQ(best_move(out).move, lines[9].pv[0]);

  // Two legal moves (the king in check) and four lines asked for.
  out = uci.search({"setoption name MultiPV value 4", "position fen 7k/8/8/8/8/8/6PR/7K b - - 0 1", "go depth 2"});
  ASSERT_EQ(score_lines(out).size(), 8u) << join_lines(out);
  const std::vector<std::string> surplus =
      matching(out, R"(info score mate 0 depth 0 nodes \d+ time \d+ multipv [34] pv )");
  ASSERT_EQ(surplus.size(), 2u) << join_lines(out);
  EXPECT_NE(surplus[0].find("multipv 3 pv "), std::string::npos);
  EXPECT_NE(surplus[1].find("multipv 4 pv "), std::string::npos);
  lines = score_lines(out);
  const std::set<std::string> legal = {"h8g7", "h8g8"};
  for (size_t i : {0u, 1u, 4u, 5u, 6u, 7u}) EXPECT_TRUE(legal.count(lines[i].pv.at(0))) << join_lines(out);
  // After iteration 2 the spare lines hold what iteration 1 found.
  EXPECT_EQ(lines[6].depth, 1);
  EXPECT_EQ(lines[7].depth, 1);

  // A mate line first: the other lines still show their moves.
  out = uci.search({"setoption name MultiPV value 2", "position fen k7/8/2K5/8/8/8/8/7R w - - 0 1", "go depth 6"});
  lines = score_lines(out);
  ASSERT_EQ(lines.size(), 12u) << join_lines(out);
  EXPECT_EQ(lines[10].kind, "mate");
  EXPECT_EQ(lines[10].value, 2);
  EXPECT_EQ(lines[11].multipv, 2);
  EXPECT_GE(lines[11].pv.size(), 2u) << join_lines(out);

  // Back to one line: no "multipv".
  out = uci.search({"setoption name MultiPV value 1", "position startpos", "go depth 2"});
  lines = score_lines(out);
  ASSERT_EQ(lines.size(), 2u) << join_lines(out);
  EXPECT_EQ(lines[1].multipv, 0);
  uci.end();
}

// Checkmate and stalemate at the root: an error line and the null move. Under "go infinite"
// the null move too waits for "stop".
TEST(UciSearch, NoLegalMoveAtTheRoot) {
  Uci uci;
  const char* const positions[] = {
      "position fen 1k6/ppp5/8/8/8/8/6r1/K6r w - - 0 1",  // mated
      "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",      // stalemate
      "position startpos moves f2f3 e7e5 g2g4 d8h4",      // mated after moves
  };
  for (const char* position : positions) {
    SCOPED_TRACE(position);
    EXPECT_EQ(uci.search({position, "go depth 3"}),
              (std::vector<std::string>{"info string Error: No legal moves", "bestmove 0000"}));
  }
  uci.send({positions[0], "go infinite", "isready"});
  EXPECT_EQ(uci.read_until("readyok"), (std::vector<std::string>{"info string Error: No legal moves", "readyok"}));
  EXPECT_EQ(uci.search({"stop"}), std::vector<std::string>{"bestmove 0000"});
  uci.end();
}

// With one legal move the search still deepens to its limit.
TEST(UciSearch, OneLegalMoveStillIterates) {
  Uci uci;
  const std::vector<std::string> out = uci.search({"position fen k7/8/1K6/8/8/8/8/7R b - - 0 1", "go depth 4"});
  EXPECT_EQ(matching(out, "info currmovenumber 1 currmove a8b8").size(), 4u) << join_lines(out);
  EXPECT_EQ(matching(out, "info currmovenumber [2-9].*").size(), 0u) << join_lines(out);
  EXPECT_EQ(score_lines(out).size(), 4u) << join_lines(out);
  EXPECT_EQ(best_move(out).move, "a8b8");
  uci.end();
}

// White is a queen down but holds the draw by perpetual check: the search scores it 0.
// After the checks have been played once, repeating them scores 0 at once.
TEST(UciSearch, RepetitionScoresZero) {
  Uci uci;
  const std::string fen = "position fen 6k1/1q4p1/8/7Q/8/2rr4/6PP/7K w - - 0 1";
  std::vector<std::string> out = uci.search({fen, "go depth 8"});
  std::vector<ScoreLine> lines = score_lines(out);
  ASSERT_EQ(lines.size(), 8u) << join_lines(out);
  EXPECT_EQ(lines.back().kind, "cp");
  EXPECT_EQ(lines.back().value, 0) << join_lines(out);

  out = uci.search({"ucinewgame", fen, "go depth 1"});
  lines = score_lines(out);
  ASSERT_EQ(lines.size(), 1u) << join_lines(out);
  EXPECT_LT(lines[0].value, -500) << "without a repetition in sight, depth 1 sees the material\n" << join_lines(out);

  out = uci.search({"ucinewgame", fen + " moves h5e8 g8h7 e8h5 h7g8", "go depth 1"});
  lines = score_lines(out);
  ASSERT_EQ(lines.size(), 1u) << join_lines(out);
  EXPECT_EQ(lines[0].kind, "cp");
  EXPECT_EQ(lines[0].value, 0) << join_lines(out);
  EXPECT_EQ(best_move(out).move, "h5e8");
  uci.end();
}

// "go infinite" and "go ponder": a search that ends by itself keeps its best move back until
// "stop" or "ponderhit"; other commands are answered meanwhile.
TEST(UciSearch, InfiniteAndPonderHoldTheBestMove) {
  Uci uci;
  struct Case {
    const char* go;
    const char* release;
  } cases[] = {
      {"go infinite depth 3", "stop"},
      {"go ponder depth 3", "ponderhit"},
      {"go ponder depth 3", "stop"},
      {"go infinite mate 1", "stop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.go) + " / " + c.release);
    const bool mate = std::string(c.go).find("mate") != std::string::npos;
    uci.send({mate ? "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1" : "position startpos", c.go});
    std::vector<std::string> out = uci.read_until(mate ? "info score mate 1 .*" : "info score .* depth 3 .*");
    uci.send({"isready"});
    out = uci.read_until("readyok");
    EXPECT_EQ(out, std::vector<std::string>{"readyok"}) << "the search went on or answered before \"" << c.release
                                                        << "\"";
    out = uci.search({c.release});
    EXPECT_EQ(out.size(), 1u) << join_lines(out);
    EXPECT_NE(best_move(out).move, "");
  }
  uci.end();
}

// "stop" in the middle of an iteration plays the line of the last completed one.
TEST(UciSearch, StopPlaysTheLastCompletedIteration) {
  Uci uci;
  const char* const searches[] = {"go infinite", "go ponder wtime 60000 btime 60000", "go wtime 600000 btime 600000",
                                  "go"};
  for (const char* go : searches) {
    SCOPED_TRACE(go);
    uci.send({"ucinewgame", "position startpos moves d2d4 g8f6 c2c4", go});
    std::vector<std::string> out = uci.read_until("info score .* depth 6 .*");
    std::vector<std::string> rest = uci.search({"stop"});
    out.insert(out.end(), rest.begin(), rest.end());
    const std::vector<ScoreLine> lines = score_lines(out);
    ASSERT_GE(lines.size(), 6u) << join_lines(out);
    const ScoreLine& last = lines.back();
    ASSERT_GE(last.pv.size(), 2u) << join_lines(out);
    const BestMove best = best_move(out);
    EXPECT_EQ(best.move, last.pv[0]) << join_lines(out);
    EXPECT_EQ(best.ponder, last.pv[1]) << join_lines(out);
  }
  // The same when the clock ends the search, whenever that is.
  const std::vector<std::string> out = uci.search({"ucinewgame", "go wtime 3000 btime 3000"});
  const std::vector<ScoreLine> lines = score_lines(out);
  ASSERT_FALSE(lines.empty()) << join_lines(out);
  EXPECT_EQ(best_move(out).move, lines.back().pv.at(0)) << join_lines(out);
  uci.end();
}

// "isready" and "stop" in one burst during a search: both are read, in order.
TEST(UciSearch, BurstDuringASearchIsReadLineByLine) {
  Uci uci;
  uci.send({"position startpos", "go infinite"});
  uci.read_until("info score .* depth 3 .*");
  uci.send({"isready", "stop"});
  std::vector<std::string> out = uci.read_until("bestmove .*");
  out = matching(out, "readyok|bestmove .*");
  ASSERT_EQ(out.size(), 2u) << join_lines(out);
  EXPECT_EQ(out[0], "readyok");
  // A line not yet ended does not hold the search up; once ended it is read.
  uci.send({"position startpos", "go infinite"});
  uci.read_until("info score .* depth 2 .*");
  uci.session().send("isre");
  uci.read_until("info score .* depth 5 .*");
  uci.session().send("ady\nstop\n");
  out = matching(uci.read_until("bestmove .*"), "readyok|bestmove .*");
  ASSERT_EQ(out.size(), 2u) << join_lines(out);
  EXPECT_EQ(out[0], "readyok");
  // Lines after the burst's "stop" wait for the next idle read.
  uci.send({"position startpos moves e2e4", "go infinite", "isready", "isready", "stop", "go depth 1"});
  out = uci.read_until("bestmove .*");
  EXPECT_EQ(matching(out, "readyok").size(), 2u) << join_lines(out);
  out = uci.read_until("bestmove .*");
  const std::vector<ScoreLine> lines = score_lines(out);
  ASSERT_EQ(lines.size(), 1u) << join_lines(out);
  EXPECT_EQ(lines[0].depth, 1);
  uci.end();
}

// Whatever ends the search early (a node limit, "stop" at once, also while pondering or at a
// set strength), the first iteration completes and its move is played: never an unsearched one.
TEST(UciSearch, EarlyStopsPlayTheFirstIterationsMove) {
  struct Case {
    std::vector<std::string> lines;
    const char* first_move;  // the one root move searched first, or null
  } cases[] = {
      {{"go nodes 1"}, nullptr},
      {{"go nodes 20"}, nullptr},
      {{"go infinite", "stop"}, nullptr},
      {{"go ponder wtime 60000 btime 60000", "stop"}, nullptr},
      {{"go infinite searchmoves h2h4 a2a3", "stop"}, "h2h4"},
      {{"setoption name UCI_LimitStrength value true", "go nodes 1"}, nullptr},
      {{"setoption name UCI_LimitStrength value true", "go infinite", "stop"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(join_lines(c.lines));
    Uci uci;
    uci.send({"setoption name Info_Depth value 64", "position startpos"});
    uci.session().send(join_lines(c.lines));
    const std::vector<std::string> out = uci.read_until("bestmove .*");
    EXPECT_TRUE(matching(out, "info string.*").empty()) << join_lines(out);
    const std::vector<ScoreLine> lines = score_lines(out);
    ASSERT_FALSE(lines.empty()) << join_lines(out);
    EXPECT_EQ(lines[0].depth, 1) << join_lines(out);
    EXPECT_EQ(best_move(out).move, lines.back().pv.at(0)) << join_lines(out);
    if (c.first_move) {
      EXPECT_EQ(lines[0].pv.at(0), c.first_move);
    }
    uci.end();
  }
}

// A limit of 0 is a limit: the first iteration, and its move at once.
TEST(UciSearch, ZeroLimitsPlayTheFirstIterationsMove) {
  Uci uci;
  const char* const searches[] = {"go wtime 0 btime 0", "go wtime 0 winc 2000", "go movetime 0",
                                  "go nodes 0",         "go depth 0",           "go depth -3"};
  for (const char* go : searches) {
    SCOPED_TRACE(go);
    const std::vector<std::string> out = uci.search({"ucinewgame", "position startpos", go});
    const std::vector<ScoreLine> lines = score_lines(out);
    ASSERT_EQ(lines.size(), 1u) << join_lines(out);
    EXPECT_EQ(lines[0].depth, 1);
    EXPECT_EQ(best_move(out).move, lines[0].pv.at(0));
  }
  uci.end();
}

// A first iteration that grows wild (2.6 million nodes here, nearly all of them in the
// quiescence of captures on every file) is cut by its limit once its first root move has a
// score, and the move played is the best of the moves it searched.
TEST(UciSearch, AWildFirstIterationIsCutByItsLimit) {
  Uci uci;
  for (const char* go : {"go nodes 50000", "go wtime 100 btime 100", "go infinite"}) {
    SCOPED_TRACE(go);
    uci.send({"ucinewgame", "position fen nrbqkrnb/pppppppp/PPPPPPPP/NRBQKRNB w - - 0 1", go});
    if (std::string(go) == "go infinite") uci.send({"stop"});
    const std::vector<std::string> out = uci.read_until("bestmove .*");
    const std::vector<ScoreLine> lines = score_lines(out);
    ASSERT_EQ(lines.size(), 1u) << join_lines(out);
    EXPECT_EQ(lines[0].depth, 1);
    EXPECT_LT(lines[0].nodes, 100000) << join_lines(out);
    EXPECT_EQ(best_move(out).move, lines[0].pv.at(0));
  }
  uci.end();
}

// The clock never ends the search before its first iteration has a move.
TEST(UciSearch, TinyClockStillCompletesTheFirstIteration) {
  Uci uci;
  const char* const searches[] = {"go wtime 1 btime 1", "go movetime 1", "go wtime 1 btime 1 movestogo 1"};
  for (const char* go : searches) {
    SCOPED_TRACE(go);
    const std::vector<std::string> out = uci.search(
        {"ucinewgame", "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q2/PPPBBPPP/R3K2R w KQkq - 0 1", go});
    EXPECT_TRUE(matching(out, "info string ERROR.*").empty()) << join_lines(out);
    ASSERT_FALSE(score_lines(out).empty()) << join_lines(out);
    EXPECT_EQ(best_move(out).move, score_lines(out).back().pv.at(0));
  }
  uci.end();
}

// Debug output: four time-allocation lines before a search that has a clock, none before an
// infinite one, and seven statistics lines before the best move. The node limit ends the
// search at or just past the limit, which the statistics' percentages reveal.
TEST(UciSearch, NodeLimitAndDebugStatistics) {
  Uci uci;
  constexpr long long LIMIT = 30000;
  std::vector<std::string> out =
      uci.search({"debug on", "position startpos", "go nodes " + std::to_string(LIMIT)});
  ASSERT_GE(out.size(), 12u) << join_lines(out);
  EXPECT_EQ(out[0], "info string Time allocation:");
  EXPECT_TRUE(std::regex_match(out[1], std::regex(R"(info string Budget: \d+ Reserve: \d+ \(0 moves to go\))")))
      << out[1];
  EXPECT_EQ(out[2], "info string White : 0 / 0");
  EXPECT_EQ(out[3], "info string Black : 0 / 0");
  const char* const stats[] = {
      R"(info string Transposition Table: \[Hits (\d+) \((\d+\.\d\d)%\) \| Moves (\d+) \((\d+\.\d\d)%\) \| IID calls: (\d+) \((\d+\.\d\d)%\)\])",
      R"(info string Evaluation:          \[Calls \d+ \| Cache hits \d+ \(\d+\.\d\d%\)\])",
      R"(info string Pawn evaluation:     \[Calls \d+ \| Cache hits \d+ \(\d+\.\d\d%\)\])",
      R"(info string Null move:           \[Tries \d+ \| Cutoffs \d+ \(\d+\.\d\d%\)\])",
      R"(info string Reductions:          \[LMR (\d+) \((\d+\.\d\d)%\) \| Futility (\d+) \((\d+\.\d\d)%\) \| Razoring (\d+) \((\d+\.\d\d)%\)\])",
      R"(info string Fail High:           \[PV \d+ \(\d+\.\d\d%\) \| LMR \d+ \(\d+\.\d\d%\)\])",
      R"(info string Quiescence Nodes:    \[(\d+) \((\d+\.\d\d)%\)\])",
  };
  const size_t first = out.size() - 8;
  // The node count lies where every count and its percentage of the nodes agree.
  double low = 0, high = 1e18;
  for (size_t i = 0; i < 7; ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(out[first + i], m, std::regex(stats[i]))) << out[first + i];
    if (i != 0 && i != 4 && i != 6) continue;
    for (size_t g = 1; g + 1 < m.size(); g += 2) {
      const double count = std::stod(m[g]), percent = std::stod(m[g + 1]);
      if (count < 100 || percent < 0.1) continue;  // too coarse to tell
      low = std::max(low, count * 100 / (percent + 0.005));
      high = std::min(high, count * 100 / (percent - 0.005));
    }
  }
  EXPECT_GE(high, double(LIMIT)) << join_lines(out);
  EXPECT_LE(low, double(LIMIT) * 1.02) << join_lines(out);
  for (const ScoreLine& s : score_lines(out)) EXPECT_LT(s.nodes, LIMIT);
  EXPECT_NE(best_move(out).move, "");

  // Infinite: no allocation lines; the statistics still come.
  out = uci.search({"go infinite nodes 20000"});
  EXPECT_TRUE(matching(out, "info string Time allocation:|info string Budget.*").empty()) << join_lines(out);
  EXPECT_EQ(matching(out, "info string (Transposition Table|Evaluation|Pawn evaluation|Null move|Reductions|"
                          "Fail High|Quiescence Nodes): .*")
                .size(),
            7u)
      << join_lines(out);

  // Without debug output, none of it.
  out = uci.search({"debug off", "go wtime 60000 btime 60000 depth 3"});
  EXPECT_TRUE(matching(out, "info string.*").empty()) << join_lines(out);
  uci.end();
}

// The time-allocation line shows the budget: the side to move's time, less what each move to
// go costs beyond its budget (25 ms a move that the increment does not pay for, and 50 ms),
// over the moves to go (30 when not given) plus half its increment; a fixed time less a
// little; never the whole clock.
TEST(UciSearch, BudgetFromTheClock) {
  struct Case {
    const char* position;
    const char* go;
    int low, high;  // the budget lies in [low, high]
  } cases[] = {
      {"position startpos", "wtime 60000 btime 1000", 1973, 1973},
      {"position startpos moves e2e4", "wtime 1000 btime 30000", 973, 973},
      {"position startpos", "wtime 60000 btime 60000 winc 1000 binc 0", 2498, 2498},
      {"position startpos", "wtime 60000 btime 60000 movestogo 1", 29962, 29962},
      {"position startpos", "wtime 60000 btime 60000 movestogo 9", 5972, 5972},
      {"position startpos", "wtime 500 btime 500 movestogo 1", 212, 212},
      {"position startpos", "wtime 300 btime 300 movestogo 1 winc 1000", 210, 210},
      // A clock named is a clock, even at 0; below a few hundred ms, the first iteration's move.
      {"position startpos", "wtime 100 btime 100 winc 5000", 0, 0},
      {"position startpos", "wtime 0 btime 0", 0, 0},
      {"position startpos", "wtime 0 winc 2000", 0, 0},
      {"position startpos", "wtime -50 btime 1000", 0, 0},
      {"position startpos", "movetime 0", 0, 0},
      {"position startpos", "wtime 2000 btime 2000 movestogo 1 winc 4000", 1, 1999},
      {"position startpos", "movetime 1000", 900, 1000},
      {"position startpos", "movetime 1000 wtime 60000 btime 60000", 900, 1000},
      // "Move Overhead" is kept back from every move.
      {"setoption name Move Overhead value 100\nposition startpos", "movetime 1000", 880, 880},
      {"setoption name Move Overhead value 100\nposition startpos", "wtime 60000 btime 60000", 1873, 1873},
      {"setoption name Move Overhead value 100\nposition startpos", "wtime 290 btime 290", 0, 0},
  };
  Uci uci;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    const std::vector<std::string> out =
        uci.search({"debug on", c.position, std::string("go depth 1 ") + c.go});
    const std::vector<std::string> budget = matching(out, R"(info string Budget: \d+ Reserve: -?\d+ \(\d+ moves to go\))");
    ASSERT_EQ(budget.size(), 1u) << join_lines(out);
    const int value = std::stoi(budget[0].substr(std::string("info string Budget: ").size()));
    EXPECT_GE(value, c.low) << budget[0];
    EXPECT_LE(value, c.high) << budget[0];
  }
  uci.end();
}

// Searches without a clock have no time limit: depth and node limits are reached.
TEST(UciSearch, NoClockMeansNoTimeLimit) {
  Uci uci;
  std::vector<std::string> out = uci.search({"position startpos", "go depth 8"});
  EXPECT_EQ(score_lines(out).size(), 8u) << join_lines(out);
  out = uci.search({"position startpos", "go btime 5 depth 8"});  // white's clock not given
  EXPECT_EQ(score_lines(out).size(), 8u) << join_lines(out);
  uci.end();
}

// "searchmoves": only the listed moves are searched, reported and played; words that are no
// legal move are left out.
TEST(UciSearch, SearchmovesRestrictTheRoot) {
  Uci uci;
  std::vector<std::string> out = uci.search({"position startpos", "go depth 3 searchmoves a2a3 e2e5 h2h4"});
  const std::set<std::string> allowed = {"a2a3", "h2h4"};
  const std::vector<std::string> current = matching(out, "info currmovenumber .*");
  EXPECT_EQ(current.size(), 6u) << join_lines(out);
  for (const std::string& line : current) EXPECT_TRUE(allowed.count(line.substr(line.rfind(' ') + 1))) << line;
  for (const ScoreLine& s : score_lines(out)) EXPECT_TRUE(allowed.count(s.pv.at(0))) << join_lines(out);
  EXPECT_TRUE(allowed.count(best_move(out).move));

  // The mate is left out, so it is neither found nor played.
  out = uci.search({"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 4 searchmoves g1f1 h2h3"});
  for (const ScoreLine& s : score_lines(out)) EXPECT_NE(s.kind, "mate") << join_lines(out);
  const std::string best = best_move(out).move;
  EXPECT_TRUE(best == "g1f1" || best == "h2h3") << best;

  // The next search has all moves again.
  out = uci.search({"go depth 2"});
  EXPECT_EQ(best_move(out).move, "d1d8");

  // Words that are no legal move are named; when none is left, every move is searched.
  out = uci.search({"position startpos", "go depth 1 searchmoves e2e4 e2e5"});
  EXPECT_EQ(matching(out, "info string.*"), (std::vector<std::string>{"info string Refused searchmoves: e2e5"}));
  EXPECT_EQ(best_move(out).move, "e2e4");
  out = uci.search({"position startpos", "go depth 1 searchmoves e2e5 e1e2"});
  EXPECT_EQ(matching(out, "info string.*"),
            (std::vector<std::string>{"info string Refused searchmoves: e2e5 e1e2",
                                      "info string No legal move in searchmoves: all moves are searched"}));
  EXPECT_EQ(matching(out, "info currmovenumber .*").size(), 20u) << join_lines(out);
  EXPECT_NE(best_move(out).move, "0000");

  // A list given before the position changes is forgotten (it named a knight's move where a
  // bishop now stands).
  out = uci.search({"position startpos", "searchmoves g1f3", "position fen 4k3/8/8/8/8/8/8/4K1B1 w - - 0 1",
                    "go depth 2"});
  EXPECT_EQ(matching(out, "info currmovenumber .*").size(), 2u * 12u) << join_lines(out);
  EXPECT_NE(best_move(out).move, "g1f3");
  out = uci.search({"position startpos", "searchmoves g1f3", "position startpos moves e2e4 e7e5", "go depth 1"});
  EXPECT_EQ(matching(out, "info currmovenumber .*").size(), 29u) << join_lines(out);
  uci.end();
}

// Values that cannot be taken as given are named in an "info string" line, and the value
// before stays. A limit that is no number counts as 0; a count past the largest is the largest.
TEST(UciSearch, RefusedValuesAreNamed) {
  Uci uci;
  const std::string castling = "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  std::vector<std::string> out = uci.search(
      {"setoption name FEN_Version value Chess960", "setoption name FEN_Version value Bogus",
       "setoption name UCI_Chess960 value maybe", "setoption", "setoption name", castling,
       "go depth 1 searchmoves e1g1"});
  EXPECT_EQ(matching(out, "info string.*"),
            (std::vector<std::string>{"info string Refused option: FEN_Version value Bogus",
                                      "info string Refused option: UCI_Chess960 value maybe",
                                      "info string Refused option: no name (setoption name <Name> value <V>)",
                                      "info string Refused option: no name (setoption name <Name> value <V>)"}));
  EXPECT_EQ(best_move(out).move, "e1h1");  // still Chess960's castling text

  const struct {
    const char* go;
    const char* said;
    size_t score_lines;  // iterations reported
  } cases[] = {
      {"go movetime abc", "info string Refused value: movetime abc, read as 0", 1},
      {"go wtime abc btime abc", "info string Refused value: wtime abc, read as 0", 1},
      {"go mate -1 depth 3", "info string Refused value: mate -1, no mate limit", 3},
      {"go mate 0 depth 3", "info string Refused value: mate 0, no mate limit", 3},
      {"go nodes 1e30 depth 4", "info string nodes value 1e30 clamped to 2147483647", 4},
      {"go nodes 99999999999 depth 4", "info string nodes value 99999999999 clamped to 2147483647", 4},
      {"go nodes 2e4", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.go);
    out = uci.search({"position startpos", c.go});
    const std::vector<std::string> said = matching(out, "info string.*");
    if (c.said) {
      ASSERT_FALSE(said.empty()) << join_lines(out);
      EXPECT_EQ(said[0], c.said);
    } else {
      EXPECT_TRUE(said.empty()) << join_lines(out);
    }
    if (c.score_lines) {
      EXPECT_EQ(score_lines(out).size(), c.score_lines) << join_lines(out);
    }
    EXPECT_NE(best_move(out).move, "0000");
  }
  // "nodes 2e4" is 20000 nodes: more than the first iteration.
  EXPECT_GT(score_lines(out).size(), 1u) << join_lines(out);
  uci.end();
}

// Info_Depth: current-move lines (and progress lines) only from that iteration on; score
// lines from the first. The progress line comes every 2^21 nodes.
TEST(UciSearch, InfoDepthAndProgressLines) {
  Uci uci;
  std::vector<std::string> out =
      uci.search({"setoption name Info_Depth value 3", "position startpos", "go depth 4"});
  size_t seen = 0;  // score lines before this one
  for (const std::string& line : out) {
    if (line.rfind("info score", 0) == 0) ++seen;
    if (line.rfind("info currmovenumber", 0) == 0) { EXPECT_GE(seen, 2u) << join_lines(out); }
  }
  EXPECT_EQ(seen, 4u);
  EXPECT_FALSE(matching(out, "info currmovenumber 1 currmove .*").empty());

  out = uci.search({"setoption name Info_Depth value 64", "go nodes 2200000"});
  EXPECT_TRUE(matching(out, "info (depth|currmovenumber) .*").empty()) << join_lines(out);

  out = uci.search({"setoption name Info_Depth value 1", "go nodes 2200000"});
  const std::vector<std::string> progress = matching(out, "info depth .*");
  ASSERT_FALSE(progress.empty()) << join_lines(out);
  // One line after 2097152 nodes: at that count, or at the first check past it.
  ASSERT_EQ(progress.size(), 1u) << join_lines(out);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(progress[0], m, std::regex(R"(info depth \d+ time \d+ nodes (\d+) nps \d+ hashfull \d+)")))
      << progress[0];
  EXPECT_GE(std::stol(m[1]), 2097152);
  EXPECT_LT(std::stol(m[1]), 2200000);
  uci.end();
}

// Castling in search output: king takes rook under UCI_Chess960, the two-square step again
// after it is switched off, "O-O" under FEN_Version Arena.
TEST(UciSearch, CastlingTextInSearchOutput) {
  Uci uci;
  const std::string position = "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  struct Case {
    const char* option;
    const char* searchmove;
    const char* shown;
  } cases[] = {
      {"setoption name UCI_Chess960 value true", "e1g1", "e1h1"},
      {"setoption name UCI_Chess960 value false", "e1h1", "e1g1"},
      {"setoption name FEN_Version value Arena", "e1c1", "O-O-O"},
      {"setoption name FEN_Version value Standard", "O-O", "e1g1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const std::vector<std::string> out =
        uci.search({"ucinewgame", c.option, position, std::string("go depth 2 searchmoves ") + c.searchmove});
    EXPECT_EQ(matching(out, std::string("info currmovenumber 1 currmove ") + c.shown).size(), 2u) << join_lines(out);
    for (const ScoreLine& s : score_lines(out)) EXPECT_EQ(s.pv.at(0), c.shown) << join_lines(out);
    EXPECT_EQ(best_move(out).move, c.shown);
  }
  // Black's reply castles too: its text follows the same rule.
  const std::vector<std::string> out =
      uci.search({"ucinewgame", "setoption name UCI_Chess960 value true",
                  "position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "go depth 1 searchmoves e8c8"});
  EXPECT_EQ(best_move(out).move, "e8a8");
  uci.end();
}

// A Shredder-FEN switches castling to king takes rook for its game; "ucinewgame" brings back
// what the options chose, so a standard game after it castles e1g1 again.
TEST(UciSearch, NewGameRestoresTheCastlingTextTheOptionsChose) {
  Uci uci;
  const std::string shredder = "position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1";
  const std::string standard = "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  struct Case {
    const char* option;
    const char* shown;  // after the Shredder-FEN game and "ucinewgame"
  } cases[] = {
      {"setoption name FEN_Version value Standard", "e1g1"},
      {"setoption name UCI_Chess960 value false", "e1g1"},
      {"setoption name UCI_Chess960 value true", "e1h1"},
      {"setoption name FEN_Version value Arena", "O-O"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::vector<std::string> out = uci.search({c.option, shredder, "go depth 1 searchmoves e1g1"});
    EXPECT_EQ(best_move(out).move, "e1h1");
    out = uci.search({"ucinewgame", standard, "go depth 1 searchmoves e1g1"});
    EXPECT_EQ(best_move(out).move, c.shown);
  }
  uci.end();
}

// Input piped in and then closed, as scripts drive engines and as a client that dies leaves
// them: a running search stops at once, whatever its limits, and prints its move; then the
// engine ends with status 0. A count (perft, bench) still finishes and prints its line.
TEST(EndOfInput, TheRunningSearchStopsAndAnswersACountFinishes) {
  const struct {
    std::vector<std::string> lines;
    const char* last;  // the pattern of the last line printed
  } cases[] = {
      {{"uci", "position startpos", "go depth 40"}, "bestmove \\S+( ponder \\S+)?"},
      {{"uci", "position startpos", "go movetime 600000"}, "bestmove \\S+( ponder \\S+)?"},
      {{"uci", "position startpos", "go wtime 600000 btime 600000 movestogo 1"}, "bestmove \\S+( ponder \\S+)?"},
      {{"uci", "position startpos", "go infinite"}, "bestmove \\S+( ponder \\S+)?"},
      {{"uci", "position startpos", "go ponder wtime 600000 btime 600000"}, "bestmove \\S+( ponder \\S+)?"},
      {{"uci", "position startpos", "go"}, "bestmove \\S+( ponder \\S+)?"},
      {{"uci", "setoption name UCI_LimitStrength value true", "position startpos", "go movetime 600000"},
       "bestmove \\S+( ponder \\S+)?"},
      {{"uci", "perft 4"}, "# perft 4: 197281 nodes \\d+ ms \\d+ nps"},
      {{"xboard", "protover 2", "new", "sd 40", "go"}, "move \\S+"},
      {{"xboard", "protover 2", "new", "st 600", "go"}, "move \\S+"},
      {{"xboard", "protover 2", "new", "hard", "go"}, "move \\S+"},  // no clock, then no pondering
      {{"xboard", "protover 2", "new", "post", "analyze"}, " *\\d+ +-?\\d+ +\\d+ +\\d+ .*"},
      {{"xboard", "protover 2", "new", "perft 3"}, "# perft 3: 8902 nodes \\d+ ms \\d+ nps"},
  };
  for (const auto& c : cases) {
    // Far less than any of these searches would take to reach its limit.
    const EngineRun run = run_engine(join_lines(c.lines), 20);
    expect_clean_exit(run);
    const std::vector<std::string> out = split_output(run.out);
    ASSERT_FALSE(out.empty()) << join_lines(c.lines);
    EXPECT_TRUE(std::regex_match(out.back(), std::regex(c.last))) << join_lines(c.lines) << "->\n" << run.out;
  }
}

// "quit" during a search ends the engine at once, without a best move.
TEST(UciSearch, QuitDuringASearchEndsTheEngine) {
  Uci uci;
  uci.send({"position startpos", "go infinite"});
  uci.read_until("info score .* depth 2 .*");
  uci.send({"quit"});
  const EngineRun run = uci.finish();
  expect_clean_exit(run);
  EXPECT_EQ(run.out.find("bestmove"), std::string::npos) << run.out;
}

// Commands that would change the position or the tables under a running search are not
// carried out; the search and the position stay as they were.
TEST(UciSearch, PositionAndOptionsAreIgnoredDuringASearch) {
  Uci uci;
  uci.send({"position startpos moves e2e4", "go infinite"});
  uci.read_until("info score .* depth 2 .*");
  uci.send({"position startpos moves d2d4 d7d5", "setoption name MultiPV value 3", "ucinewgame", "go depth 1",
            "stop"});
  std::vector<std::string> out = uci.read_until("bestmove .*");
  for (const ScoreLine& s : score_lines(out)) EXPECT_EQ(s.multipv, 0) << join_lines(out);
  EXPECT_EQ(matching(out, "info string.*"),
            (std::vector<std::string>{"info string Ignored during a search: position",
                                      "info string Ignored during a search: setoption",
                                      "info string Ignored during a search: ucinewgame",
                                      "info string Ignored during a search: go"}));
  uci.send({"printposition"});
  out = uci.read_until("#   FEN: .*");
  EXPECT_EQ(out.back(), "#   FEN: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  expect_clean_exit(uci.finish());  // the rest of the diagram follows
}

}  // namespace

// At a set strength the search still hears its input: "isready" is answered while it
// thinks, and "stop" ends it with the move it chose.
TEST(UciSearch, WeakerPlayerHearsIsreadyAndStop) {
  Uci uci;
  uci.send({"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1000",
            "position startpos", "go infinite", "isready"});
  std::vector<std::string> out = uci.read_until("readyok");
  EXPECT_TRUE(matching(out, "bestmove .*").empty()) << join_lines(out);
  uci.send({"stop"});
  out = uci.read_until("bestmove .*");
  EXPECT_NE(best_move(out).move, "0000") << join_lines(out);
  uci.end();
}
