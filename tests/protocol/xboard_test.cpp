// The xboard front end as an interface sees it: whole transcripts for what needs no search,
// line-by-line sessions for searches, pondering and analysis.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/protocol/transcript.h"
#include "tests/protocol/xboard_session.h"

namespace {

const char* const FEATURE_BLOCK[] = {
    "feature done=0",
    "feature ping=1",
    "feature setboard=1",
    "feature san=0",
    "feature usermove=1",
    "feature time=0",
    "feature draw=1",
    "feature sigint=0",
    "feature sigterm=0",
    "feature reuse=1",
    "feature analyze=1",
    "feature myname=\"Mavo 0.9.2\"",
    "feature variants=\"normal,fischerandom\"",
    "feature colors=0",
    "feature ics=0",
    "feature pause=0",
    "feature nps=1",
    "feature debug=1",
    "feature memory=1",
    "feature smp=1",
    "feature playother=1",
#if MAVO_SYZYGY
    "feature egt=\"syzygy\"",
#endif
    "feature option=\"Transposition_Table_MB -spin 128 1 8192\"",
    "feature option=\"Eval_Cache_MB -spin 3 1 8192\"",
    "feature option=\"Pawn_Info_Cache_MB -spin 1 1 8192\"",
    "feature option=\"Debug -check 0\"",
    "feature option=\"UCI_LimitStrength -check 0\"",
    "feature option=\"UCI_Elo -spin 1750 600 1750\"",
    "feature done=1",
};

std::string feature_text() {
  std::string text;
  for (const char* line : FEATURE_BLOCK) text += std::string(line) + '\n';
  return text;
}

// Sends "xboard", "protover 2" and the lines with input then closed; returns what came after
// the feature block, checking a clean exit.
std::string xboard_run(const std::vector<std::string>& lines) {
  std::vector<std::string> all = {"xboard", "protover 2"};
  all.insert(all.end(), lines.begin(), lines.end());
  const EngineRun run = run_engine(join_lines(all));
  expect_clean_exit(run);
  const std::string features = feature_text();
  if (run.out.compare(0, features.size(), features) != 0) {
    ADD_FAILURE() << "no feature block at the start of:\n" << run.out;
    return run.out;
  }
  return run.out.substr(features.size());
}

// The FEN line of a "printposition" diagram in the output.
std::string shown_fen(const std::string& output) {
  const std::vector<std::string> lines = lines_matching(output, "#   FEN: .*");
  return lines.empty() ? "<no diagram>" : lines.back().substr(9);
}

std::string shown_fen(const std::vector<std::string>& lines) { return shown_fen(join_lines(lines)); }

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(XboardHandshake, FeatureBlockForAnyProtoverNumber) {
  for (const char* protover : {"protover 2", "protover 1", "protover"}) {
    SCOPED_TRACE(protover);
    const EngineRun run = run_engine(std::string("xboard\n") + protover + "\n");
    expect_clean_exit(run);
    EXPECT_EQ(run.out, feature_text());
  }
}

TEST(XboardHandshake, OtherFirstCommandIsTheVersionErrorAndExit) {
  for (const char* first : {"new", "ping 1", ""}) {
    SCOPED_TRACE(std::string("first command \"") + first + "\"");
    const EngineRun run = run_engine(std::string("xboard\n") + first + "\nprotover 2\nping 3\n");
    expect_clean_exit(run);
    EXPECT_EQ(run.out, "Error (Mavo requires xboard version 2)\n");
  }
}

// Commands answered without a search, one line each, with what must come back.
struct Reply {
  const char* line;
  const char* output;
};

TEST(XboardCommands, RepliesWhileWaiting) {
  const Reply replies[] = {
      // The token comes back as sent, whatever it is; control bytes escaped.
      {"ping 7", "pong 7\n"},
      {"ping 0", "pong 0\n"},
      {"ping", "pong\n"},
      {"ping 99999999999", "pong 99999999999\n"},
      {"ping abc-1", "pong abc-1\n"},
      {"ping 1\x1b[2J", "pong 1\\x1b[2J\n"},
      {"foo\x07\x7f\xff", "Error (unknown command): foo\\x07\\x7f\\xff\n"},
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
       "Error (unknown command): " "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\n"},
      {"white", "Error (unknown command): white\n"},
      {"black", "Error (unknown command): black\n"},
      {"time 6000", ""},
      {"otim 6000", ""},
      {"time", ""},
      {"time 5s", "Error (bad argument): time 5s\n"},
      {"level x y z", "Error (bad time control): level x y z\n"},
      {"foo bar", "Error (unknown command): foo\n"},
      {"", ""},
      {"   ", ""},
      // Needing a position before any "new" or "setboard".
      {"go", "Error (command not legal now): go\n"},
      {"goo", "Error (command not legal now): goo\n"},
      {"analyze", "Error (command not legal now): analyze\n"},
      {"usermove e2e4", "Error (command not legal now): usermove\n"},
      {"playother", "Error (command not legal now): playother\n"},
      {"hint", ""},
      // Essential features refused, and others.
      {"rejected setboard", "# Feature \"setboard\" is essential for Mavo 0.9.2 to work correctly.\n"},
      // Without "usermove" the interface's moves would be read as commands.
      {"rejected usermove", "# Feature \"usermove\" is essential for Mavo 0.9.2 to work correctly.\n"},
      // Features announced as 0 ask for nothing: their refusal changes nothing.
      {"rejected san", ""},
      {"rejected time", ""},
      {"rejected sigint", ""},
      {"rejected sigterm", ""},
      {"rejected ics", ""},
      {"rejected ping", ""},
      {"rejected playother", ""},
      {"rejected nosuchfeature", ""},
      {"rejected", ""},
      {"accepted usermove", ""},
      // Options.
      {"option Debug=1", "# Debug output enabled\n"},
      {"option Debug=0", ""},
      {"option Transposition_Table_MB=2", ""},
      {"option", ""},
      // Refused values and names: each said, the value kept (see ValuesRefusedKeepThePreviousOnes).
      {"option Debug", "Error (bad argument): option Debug\n"},
      {"option Debug=abc", "Error (bad argument): option Debug=abc\n"},
      {"option Debug=2", "Error (value out of range 0 to 1): option Debug=2\n"},
      {"option Foo=1", "Error (unknown option): Foo\n"},
      {"option No such=3", "Error (unknown option): No such\n"},
      {"option Transposition_Table_MB=0", "Error (value out of range 1 to 8192): option Transposition_Table_MB=0\n"},
      {"option Transposition_Table_MB=99999999999",
       "Error (value out of range 1 to 8192): option Transposition_Table_MB=99999999999\n"},
      {"option Eval_Cache_MB=-1", "Error (value out of range 1 to 8192): option Eval_Cache_MB=-1\n"},
      {"level 40", "Error (bad time control): level 40\n"},
      {"level 40 5", "Error (bad time control): level 40 5\n"},
      {"st abc", "Error (bad argument): st abc\n"},
      {"st -1", "Error (bad argument): st -1\n"},
      {"sd abc", "Error (bad argument): sd abc\n"},
      {"sd -3", "Error (bad argument): sd -3\n"},
      {"memory abc", "Error (bad argument): memory abc\n"},
      {"nps -1", "Error (bad argument): nps -1\n"},
      {"nps 1e3", "Error (bad argument): nps 1e3\n"},
      {"variant crazyhouse", "Error (unsupported variant): crazyhouse\n"},
      {"variant normal", ""},
      {"variant fischerandom", ""},
      // Arguments missing: nothing is read past the line.
      {"level", ""},
      {"st", ""},
      {"sd", ""},
      {"nps", ""},
      {"memory", ""},
      {"setboard", "tellusererror Illegal position\n"},
      {"variant", ""},
      {"usermove", ""},
      {"draw", ""},
      {"random", ""},
      {"computer", ""},
      {"name Someone", ""},
      {"rating 2000 1800", ""},
      {".", ""},
      {"bk", ""},
      {"easy", ""},
      {"hard", ""},
      {"post", ""},
      {"nopost", ""},
      {"force", ""},
      {"result 1-0 {White mates}", ""},
      {"exit", ""},
      {"undo", ""},
      {"remove", ""},
      {"?", ""},
  };
  for (const Reply& r : replies) {
    SCOPED_TRACE(std::string("line \"") + r.line + "\"");
    EXPECT_EQ(xboard_run({r.line, "ping 99"}), std::string(r.output) + "pong 99\n");
  }
}

TEST(XboardCommands, PrefixesSelectCommands) {
  // "newgame" is "new", "forced" is "force", "setboardx" is "setboard".
  const std::string out = xboard_run({"newgame", "forced", "usermove e2e4", "printposition", "setboardx 8/8/8/8/8/8/8/K6k b - - 0 1",
                                      "printposition"});
  const std::vector<std::string> fens = lines_matching(out, "#   FEN: .*");
  ASSERT_EQ(fens.size(), 2u) << out;
  EXPECT_EQ(fens[0], "#   FEN: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(fens[1], "#   FEN: 8/8/8/8/8/8/8/K6k b - - 0 1");
}

TEST(XboardCommands, ForceModeMovesUndoRemoveAndIllegalMoves) {
  struct Case {
    std::vector<std::string> lines;
    std::string output;  // before the diagram
    std::string fen;
  };
  const Case cases[] = {
      {{"new", "force", "usermove e2e4", "usermove e7e5"}, "", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
      {{"new", "force", "usermove e2e5"}, "Illegal move: e2e5\n", START_FEN},
      {{"new", "force", "usermove e2e4", "usermove e2e4"}, "Illegal move: e2e4\n",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {{"new", "force", "usermove xyz"}, "Illegal move: xyz\n", START_FEN},
      {{"new", "undo"}, "", START_FEN},
      {{"new", "force", "usermove e2e4", "usermove e7e5", "undo"}, "",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {{"new", "force", "usermove e2e4", "usermove e7e5", "remove"}, "", START_FEN},
      {{"new", "force", "usermove e2e4", "remove"}, "", START_FEN},
      // Castling as the interface may write it.
      {{"setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "force", "usermove O-O+", "usermove O-O-O"}, "",
       "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2"},
      {{"setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "force", "usermove e1g1", "usermove e8a8"}, "",
       "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2"},
      // A refused setboard leaves the game as it was: a bad FEN, three words, a text too long.
      {{"new", "setboard 8/8/8/8/8/8/8/8 w - - 0 1"}, "tellusererror Illegal position\n", START_FEN},
      {{"new", "setboard 8/8/8/8/8/8/8/K6k w -"}, "tellusererror Illegal position\n", START_FEN},
      // EPD style, without the counters: 0 and 1.
      {{"new", "setboard 8/8/8/8/8/8/8/K6k w - -"}, "", "8/8/8/8/8/8/8/K6k w - - 0 1"},
      {{"new", "setboard 8/8/8/8/8/8/8/K6k w - - " + std::string(90, '0') + " 1"}, "tellusererror Illegal position\n",
       START_FEN},
      {{"new", "setboard 8/8/8/8/8/8/8/K6k w - - " + std::string(80, '0') + "5 1"}, "", "8/8/8/8/8/8/8/K6k w - - 5 1"},
      // The diagram is the game position, not the one of the last search.
      {{"setboard 8/8/8/8/8/8/8/K6k b - - 0 1", "new"}, "", START_FEN},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& l : c.lines) trace += l + " / ";
    SCOPED_TRACE(trace);
    std::vector<std::string> lines = c.lines;
    lines.push_back("printposition");
    const std::string out = xboard_run(lines);
    EXPECT_EQ(out.substr(0, out.find("\n#   FEN")), c.output);
    EXPECT_EQ(shown_fen(out), c.fen);
  }
}

// At a console ("cxboard") a bare move is taken as "usermove" (an illegal one is said to be);
// under an interface ("xboard") it stays an unknown command, and so does a word that is no
// move (at a console with a hint on how moves are typed).
TEST(XboardCommands, ConsoleTakesABareMoveAsUsermove) {
  const std::string MOVE_HINT = "# Moves are typed from square to square: e2e4, e1g1 to castle, e7e8q to promote\n";
  struct Case {
    const char* first;
    std::vector<std::string> lines;
    std::string output, fen;
  } cases[] = {
      {"cxboard", {"new", "force", "e2e4", "e7e5", "g1f3"}, "", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
      {"cxboard", {"new", "force", "e2e5"}, "Illegal move: e2e5\n", START_FEN},
      {"cxboard", {"new", "force", "O-O"}, "Illegal move: O-O\n", START_FEN},
      {"cxboard", {"new", "e4"}, "Error (unknown command): e4\n" + MOVE_HINT, START_FEN},
      {"cxboard", {"force", "e2e4"}, "Error (unknown command): e2e4\n" + MOVE_HINT, ""},  // no game position yet
      {"xboard", {"new", "force", "e2e4"}, "Error (unknown command): e2e4\n", START_FEN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.lines.back());
    std::vector<std::string> all = {c.first, "protover 2"};
    all.insert(all.end(), c.lines.begin(), c.lines.end());
    all.push_back("printposition");
    const EngineRun run = run_engine(join_lines(all));
    expect_clean_exit(run);
    const std::string out = run.out.substr(std::min(run.out.size(), feature_text().size()));
    EXPECT_EQ(out.substr(0, out.find("\n#   FEN")), c.output);
    if (!c.fen.empty()) {
      EXPECT_EQ(shown_fen(out), c.fen);
    }
  }
}

// Claims come after the opponent's move, and the engine then does not move.
TEST(XboardDraws, ClaimsAfterTheOpponentsMove) {
  const Reply claims[] = {
      {"new\nforce\nusermove g1f3\nusermove g8f6\nusermove f3g1\nusermove f6g8\nusermove g1f3\nusermove g8f6\n"
       "usermove f3g1\nplayother\nusermove f6g8",
       "1/2-1/2 {Draw by repetition}\n"},
      {"setboard 7k/8/8/8/8/8/8/K5R1 b - - 99 80\nplayother\nusermove h8h7", "1/2-1/2 {Draw by 50 move rule}\n"},
  };
  for (const Reply& c : claims) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(xboard_run({c.line, "ping 5"}), std::string(c.output) + "pong 5\n");
  }
}

// Moves fed in force mode or during an analysis draw no claim, however often a position repeats.
TEST(XboardDraws, NoClaimWhileTheInterfaceFeedsMoves) {
  const std::string shuffle = "usermove g1f3\nusermove g8f6\nusermove f3g1\nusermove f6g8\n";
  const char* const modes[] = {"force", "analyze"};
  for (const char* mode : modes) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(xboard_run({"new", "post", "nopost", mode, shuffle + shuffle + shuffle, "exit", "ping 5"}), "pong 5\n");
  }
  EXPECT_EQ(xboard_run({"setboard 7k/8/8/8/8/8/8/K5R1 b - - 99 80", "force", "usermove h8h7", "ping 5"}), "pong 5\n");
}

// A move that mates on the hundredth half-move wins: there is no fifty-move draw to claim,
// and the mated engine gives the result.
TEST(XboardDraws, NoFiftyMoveClaimWhenTheMoveMates) {
  EXPECT_EQ(xboard_run({"setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", "playother", "usermove a1a8", "ping 5"}),
            "1-0 {White mates}\npong 5\n");
}

// With time left and the game going on the engine answers the second occurrence, and plays a
// legal move of the position after it.
TEST(XboardDraws, NoClaimBeforeTheThirdOccurrence) {
  XboardSession s;
  s.send("new");
  s.send("sd 2");
  s.send("force");
  for (const char* m : {"g1f3", "g8f6", "f3g1"}) s.send(std::string("usermove ") + m);
  s.send("playother");
  s.send("usermove f6g8");  // the start position for the second time
  const std::vector<std::string> lines = s.wait_for("move .*|1/2-1/2.*");
  EXPECT_EQ(lines.back().substr(0, 5), "move ");
}

TEST(XboardCommands, MemoryResizesWithinTheLimitsOfTheMachine) {
  // Asking for more than the process may have must not end the engine: it plays on.
  if (!ADDRESS_LIMIT_WORKS) GTEST_SKIP() << "address-space limits do not combine with the sanitizer";
  const EngineRun run = run_engine(join_lines({"xboard", "protover 2", "memory 6000", "new", "force", "usermove e2e4",
                                               "printposition", "ping 4"}),
                                   60, 1500);
  expect_clean_exit(run);
  EXPECT_NE(run.out.find("pong 4\n"), std::string::npos) << run.out;
  EXPECT_EQ(shown_fen(run.out), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
}

// ---- Searches, driven line by line.

TEST(XboardSearch, PingWhileThinkingIsAnsweredAfterTheMove) {
  XboardSession s;
  s.send("new");
  s.send("sd 4");
  s.send("go");
  s.send("ping 9");
  const std::vector<std::string> lines = s.wait_for("pong 9");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].substr(0, 5), "move ");
  EXPECT_EQ(s.finish(), 0);
}

// Pondering and analysis end only on a command: a ping during them is answered at once and
// the search goes on (a deeper thinking line follows the pong).
TEST(XboardSearch, PingWhilePonderingOrAnalysingIsAnsweredAtOnce) {
  for (const bool analyse : {false, true}) {
    XboardSession s(20);
    s.send("new");
    if (analyse) {
      s.send("analyze");
    } else {
      s.send("level 0 0:10 0.1");
      s.send("hard");
      s.send("go");
      s.wait_for("move .*");
      s.wait_for("Hint: .*");
    }
    const std::vector<std::string> before = s.wait_for(THINKING_LINE);
    ASSERT_FALSE(before.empty());
    s.send("ping 8");
    s.wait_for("pong 8");
    const std::vector<std::string> after = s.wait_for(THINKING_LINE);
    ASSERT_FALSE(after.empty());
    EXPECT_GT(thinking_depth(after.back()), thinking_depth(before.back())) << after.back();
    EXPECT_EQ(s.finish(), 0);
  }
}

TEST(XboardSearch, GooIsGoAndPostPrintsThinkingLines) {
  XboardSession s;
  s.send("new");
  s.send("sd 4");
  s.send("post");
  s.send("goo");
  const std::vector<std::string> lines = s.wait_for("move .*");
  const std::vector<std::string> thinking = thinking_lines(lines);
  ASSERT_EQ(thinking.size(), 4u) << "lines: " << lines.size();
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(thinking_depth(thinking[size_t(d - 1)]), d) << thinking[size_t(d - 1)];
  // The engine's move is the first move of the last line.
  EXPECT_EQ(thinking.back().substr(33, moved(lines).size() + 1), moved(lines) + " ");
  EXPECT_EQ(lines.size(), thinking.size() + 1);
}

TEST(XboardSearch, NopostPrintsNoThinkingLines) {
  XboardSession s;
  s.send("nopost");
  s.send("new");
  s.send("sd 4");
  s.send("go");
  const std::vector<std::string> lines = s.wait_for("move .*");
  EXPECT_EQ(lines.size(), 1u) << lines.front();
}

// A mate in N moves scores 100000 + N, being mated in N -100000 - N, and the line shows only
// the moves to the mate.
TEST(XboardSearch, MateScoresAndLinesStopAtTheMate) {
  const struct {
    const char* fen;
    const char* move;
    const char* last_line;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", R"(  3 100001 +\d+ +\d+ a1a8 )"},
      {"k7/8/1K6/8/8/8/8/7R b - - 0 1", "a8b8", R"(  3 -100001 +\d+ +\d+ a8b8 h1h8 )"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    XboardSession s;
    s.send(std::string("setboard ") + c.fen);
    s.send("sd 3");
    s.send("go");
    const std::vector<std::string> lines = s.wait_for("move .*");
    EXPECT_EQ(moved(lines), c.move);
    const std::vector<std::string> thinking = thinking_lines(lines);
    ASSERT_FALSE(thinking.empty());
    EXPECT_TRUE(std::regex_match(thinking.back(), std::regex(c.last_line))) << thinking.back();
  }
}

// The time control reaches the search: the debug lines of the time allocation.
TEST(XboardSearch, LevelAndStSetTheBudget) {
  struct Case {
    const char* commands;  // before "go"
    const char* budget;
    const char* white;
  };
  const Case cases[] = {
      {"level 40 5 0", "# Budget: 7291 Reserve: 1822 (40 moves to go)", "# White : 300000 / 0"},
      {"level 0 2:30 3", "# Budget: 6498 Reserve: 2374 (0 moves to go)", "# White : 150000 / 3000"},
      {"level 0 0:10 0.1", "# Budget: 381 Reserve: 120 (0 moves to go)", "# White : 10000 / 100"},
      {"level 0 0.5 0", "# Budget: 973 Reserve: 243 (0 moves to go)", "# White : 30000 / 0"},
      {"level 0 1 0\nst 10", "# Budget: 9980 Reserve: 493 (0 moves to go)", "# White : 60000 / 0"},
      // "new" keeps the time of "st"; "level" ends it.
      {"st 2\nnew\nlevel 0 1 0", "# Budget: 1973 Reserve: 493 (0 moves to go)", "# White : 60000 / 0"},
      // The interface's clock replaces the engine's own; below a few hundred ms, depth 1's move.
      {"level 0 1 0\ntime 4000\notim 100", "# Budget: 1306 Reserve: 326 (0 moves to go)", "# White : 40000 / 0"},
      {"level 0 1 0\ntime 15\notim 6000", "# Budget: 0 Reserve: 0 (0 moves to go)", "# White : 150 / 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    XboardSession s;
    s.send("option Debug=1");
    s.send("new");
    s.send(c.commands);
    s.send("sd 1");
    s.send("go");
    const std::vector<std::string> lines = s.wait_for("move .*");
    const std::vector<std::string> budget = lines_matching(join_lines(lines), "# (Budget:|White :) .*");
    ASSERT_EQ(budget.size(), 2u);
    EXPECT_EQ(budget[0], c.budget);
    EXPECT_EQ(budget[1], c.white);
  }
}

// A time per move, a depth or a clock of 0 asks for the first iteration's move at once; so
// does one node (python-chess's node limit: "nps 1" and "st 1").
TEST(XboardSearch, ZeroLimitsPlayTheFirstIterationsMove) {
  const char* const limits[] = {"st 0", "sd 0", "level 0 1 0\ntime 0", "level 9 0:00 0", "nps 1\nst 1"};
  for (const char* limit : limits) {
    SCOPED_TRACE(limit);
    XboardSession s;
    s.send("new");
    s.send(limit);
    s.send("go");
    const std::vector<std::string> lines = s.wait_for("move .*");
    ASSERT_EQ(lines.size(), 2u) << join_lines(lines);
    EXPECT_EQ(lines[0].substr(0, 4), "  1 ") << lines[0];
  }
}

// "nps 1" and "st 20000" are 20000 nodes for every move: the engine's second move of a game
// (its clock charged by the first) and the first after "new" search as deep as the first.
TEST(XboardSearch, NpsNodeLimitHoldsForEveryMove) {
  XboardSession s;
  s.send("new");
  s.send("nps 1");
  s.send("st 20000");
  const char* const next[] = {"go", "usermove a7a6", "new\nnps 1\nst 20000\ngo"};
  for (const char* commands : next) {
    SCOPED_TRACE(commands);
    s.send(commands);
    const std::vector<std::string> lines = s.wait_for("move .*");
    ASSERT_GE(lines.size(), 2u) << join_lines(lines);
    const std::string& last = lines[lines.size() - 2];
    ASSERT_TRUE(is_thinking(last)) << last;
    EXPECT_GE(thinking_depth(last), 5) << last;
  }
}

// Each side's clock is charged by its moves: after a move each, both are below the start and
// White has one move less to go.
TEST(XboardSearch, ClocksAreChargedByBothSidesMoves) {
  XboardSession s;
  s.send("option Debug=1");
  s.send("new");
  s.send("level 40 5 0");
  s.send("sd 1");
  s.send("go");
  s.wait_for("move .*");
  s.send("usermove a7a6");
  const std::vector<std::string> lines = s.wait_for("move .*");
  const std::string text = join_lines(lines);
  EXPECT_EQ(lines_matching(text, R"(# Budget: \d+ Reserve: \d+ \(39 moves to go\))").size(), 1u) << text;
  // A fast search may take less than a millisecond: the unit test of the clocks shows more.
  EXPECT_EQ(lines_matching(text, R"(# White : (29\d{4}|300000) / 0)").size(), 1u) << text;
  EXPECT_EQ(lines_matching(text, R"(# Black : (29\d{4}|300000) / 0)").size(), 1u) << text;
}

// "hard": the next line after the move is the hint; the hinted reply keeps the ponder search
// going (no new hint, no restart from depth 1) and it plays.
TEST(XboardPonder, HitContinuesTheRunningSearch) {
  XboardSession s;
  s.send("new");
  s.send("level 0 0:03 0");
  s.send("hard");
  s.send("go");
  std::vector<std::string> lines = s.wait_for("move .*");
  lines = s.wait_for(".*");
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].substr(0, 6), "Hint: ") << lines[0];
  const std::string hint = lines[0].substr(6);
  // Pondering deep enough that a restart would show.
  for (;;) {
    lines = s.wait_for(THINKING_LINE);
    if (lines.empty() || thinking_depth(lines.back()) >= 4) break;
  }
  s.send("usermove " + hint);
  lines = s.wait_for("move .*");
  for (const std::string& l : lines) {
    EXPECT_NE(l.substr(0, 5), "Hint:") << l;
    if (is_thinking(l)) {
      EXPECT_GE(thinking_depth(l), 4) << l;
    }
  }
  EXPECT_FALSE(moved(lines).empty());
}

// Another reply stops the ponder search, which must not play; the engine answers the real
// move from a fresh search.
TEST(XboardPonder, MissStartsAFreshSearch) {
  XboardSession s;
  s.send("new");
  s.send("level 0 0:03 0");
  s.send("hard");
  s.send("go");
  const std::string first = moved(s.wait_for("move .*"));
  const std::vector<std::string> hinted = s.wait_for("Hint: .*");
  ASSERT_FALSE(hinted.empty());
  const std::string hint = hinted.back().substr(6);
  const std::string other = hint == "a7a6" ? "h7h6" : "a7a6";
  s.send("usermove " + other);
  std::vector<std::string> lines = s.wait_for("move .*");
  EXPECT_EQ(lines_matching(join_lines(lines), "move .*").size(), 1u);
  const std::string answer = moved(lines);
  s.send("force");
  s.send("printposition");
  const std::string fen = shown_fen(s.sync());
  EXPECT_NE(fen.find(" b "), std::string::npos) << fen;  // three plies: Black to move in move 2
  EXPECT_EQ(fen.substr(fen.size() - 2), " 2") << fen;
  // The three moves in order are legal: the answer belongs to the position after the miss.
  s.send("new");
  s.send("force");
  for (const std::string& m : {first, other, answer}) s.send("usermove " + m);
  s.send("printposition");
  EXPECT_EQ(shown_fen(s.sync()), fen);
}

// A search that ends by itself (here at the "sd" depth) still ponders after its move.
TEST(XboardPonder, HardPondersAfterADepthLimitedMove) {
  XboardSession s;
  s.send("new");
  s.send("hard");
  s.send("sd 3");
  s.send("go");
  s.wait_for("move .*");
  const std::vector<std::string> lines = s.wait_for(".*");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 6), "Hint: ");
}

TEST(XboardPonder, EasyGivesNoHintAndHintRepeatsTheExpectedReply) {
  XboardSession s;
  s.send("new");
  s.send("easy");
  // A depth, not a clock, ends each search: a move found by a search cut at depth 1 on a
  // loaded machine has no reply to hint.
  s.send("st 30");
  s.send("sd 3");
  s.send("go");
  s.wait_for("move .*");
  s.send("hint");
  std::vector<std::string> lines = s.sync();
  ASSERT_EQ(lines.size(), 0u) << lines[0];

  s.send("hard");
  s.send("usermove a7a6");
  s.wait_for("move .*");
  lines = s.wait_for(".*");
  ASSERT_EQ(lines.size(), 1u);
  const std::string hint = lines[0];
  ASSERT_EQ(hint.substr(0, 6), "Hint: ");
  s.send("force");  // ends the ponder search
  s.send("hint");
  lines = s.sync();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), hint);
}

// "?" makes the engine move at once; straight after "go" it still completes its first
// iteration and plays that iteration's move.
TEST(XboardSearch, QuestionMarkMovesAtOnce) {
  XboardSession s;
  s.send("new");
  s.send("level 0 60 0");
  s.send("go\n?");
  const std::vector<std::string> lines = s.wait_for("move .*");
  const std::string m = moved(lines);
  ASSERT_GE(lines.size(), 2u);
  std::smatch first;
  ASSERT_TRUE(std::regex_match(lines[0], first, std::regex(R"(  1 +-?\d+ +\d+ +\d+ (\S+) .*)"))) << lines[0];
  EXPECT_EQ(lines[lines.size() - 2].substr(0, 3), lines[0].substr(0, 3)) << "a deeper iteration came after \"?\"";
  EXPECT_EQ(first[1], m);
  s.send("force");
  s.send("usermove " + m);  // now Black's move: the engine's move was White's and legal
  const std::vector<std::string> after = s.sync();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0], "Illegal move: " + m);
}

TEST(XboardAnalysis, FollowsTheGameAndNeverMoves) {
  XboardSession s;
  s.send("new");
  s.send("post");
  s.send("analyze");
  std::vector<std::string> lines = s.wait_for(THINKING_LINE);
  s.send("usermove e2e4");  // the analysis starts again on the new position
  for (;;) {
    lines = s.wait_for(THINKING_LINE);
    if (lines.empty() || thinking_depth(lines.back()) == 1) break;
  }
  // Black's moves now: the first move of the line is one of Black's.
  ASSERT_FALSE(lines.empty());
  const std::string first = lines.back().substr(33, 4);
  EXPECT_TRUE(first[1] == '7' || first[1] == '8') << lines.back();
  s.send("printposition");  // refused during a search
  s.wait_for("Error \\(unknown command\\): printposition");
  s.send("hint");
  lines = s.wait_for("Hint: .*");
  s.send("exit");
  lines = s.sync();
  for (const std::string& l : lines) EXPECT_NE(l.substr(0, 5), "move ") << l;
  s.send("printposition");
  EXPECT_EQ(shown_fen(s.sync()), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
}

// "hint" during an analysis offers its current best move, also with "nopost".
TEST(XboardAnalysis, HintWithNopost) {
  XboardSession s;
  s.send("new");
  s.send("nopost");
  s.send("analyze");
  std::vector<std::string> lines;
  for (int tries = 0; tries < 2000; ++tries) {  // each try waits for the engine's answer
    s.send("hint\nlegalmoves");                  // "legalmoves" is refused during a search
    lines = s.wait_for("Error \\(unknown command\\): legalmoves");
    if (lines.size() > 1) break;
  }
  ASSERT_GT(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("Hint: [a-h][12][a-h][34]"))) << lines[0];
  s.send("exit");
}

TEST(XboardSearch, PlayotherWaitsForTheOpponent) {
  XboardSession s;
  s.send("new");
  s.send("sd 3");
  s.send("force");
  s.send("usermove e2e4");
  s.send("playother");  // the engine now has White, Black to move
  EXPECT_EQ(s.sync().size(), 0u);
  s.send("usermove e7e5");
  const std::string m = moved(s.wait_for("move .*"));
  ASSERT_FALSE(m.empty());
  EXPECT_TRUE(m[1] == '1' || m[1] == '2') << m;  // a White move
}

// Under "variant fischerandom" castling is written O-O-O; here it is the only mate.
// "setboard" after "variant fischerandom" (the order interfaces use) keeps the "O-O" notation
// whatever the castling field's dialect.
TEST(XboardSearch, FischerandomCastlingText) {
  for (const char* fen : {"2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1", "2rkr3/2p1p3/8/8/8/8/8/RK6 w Q - 0 1"}) {
    SCOPED_TRACE(fen);
    XboardSession s;
    s.send("variant fischerandom");
    s.send(std::string("setboard ") + fen);
    s.send("sd 3");
    s.send("go");
    EXPECT_EQ(moved(s.wait_for("move .*")), "O-O-O");
  }
}

// King-takes-rook input is castling too, and "new" goes back to the standard notation.
TEST(XboardSearch, FischerandomCastlingInputAndNew) {
  XboardSession s;
  s.send("variant fischerandom");
  s.send("setboard 2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1");
  s.send("force");
  s.send("usermove b1a1");
  s.send("printposition");
  EXPECT_EQ(shown_fen(s.sync()).substr(0, 28), "2rkr3/2p1p3/8/8/8/8/8/2KR4 b");
  s.send("new");
  s.send("setboard r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1");
  s.send("sd 3");
  s.send("go");
  // Whatever it plays, the O-O form is gone with "new".
  const std::string m = moved(s.wait_for("move .*"));
  EXPECT_FALSE(m.empty());
  EXPECT_EQ(m.find("O-O"), std::string::npos) << m;
}

}  // namespace
