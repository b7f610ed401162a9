// Whole sessions with the engine: protocol selection, the UCI line loop and the console
// diagnostics, each a transcript of what is sent and what must come back.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/protocol/transcript.h"

namespace {

struct Case {
  const char* name;
  const char* transcript;
};

const Case CASES[] = {
    // Protocol selection by the first line.
    {"uci_answers_without_a_second_uci", R"(
> uci
@handshake
)"},
    {"ucinewgame_selects_uci", R"(
> ucinewgame
> isready
@handshake
< readyok
)"},
    {"cuci_selects_uci", R"(
> cuci
> isready
@console
< readyok
)"},
    // Only nine characters take part; the rest is the front end's first line.
    {"rest_of_long_first_line_is_a_command", R"(
> uci      isready
@handshake
< readyok
)"},
    {"rest_of_long_first_line_is_looked_up_as_a_word", R"(
> ucinewgame isready
> isready
@handshake
< readyok
)"},

    // The line loop.
    {"isready_empty_lines_and_blanks", R"(
> uci
>
> isready
>    isready
> isready and more words
> isreadyx
@handshake
< readyok
< readyok
< readyok
< readyok
)"},
    {"unknown_word_stops_the_line", R"(
> uci
> foo isready
> uci
> stop
> ponderhit
> isready
@handshake
< readyok
)"},
    {"quit_ends_at_once", R"(
> uci
> quit
> isready
@handshake
)"},
    {"quit_later_on_a_line", R"(
> uci
> register quit isready
> isready
@handshake
)"},
    {"no_legal_moves_for_go", R"(
> uci
> position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1
> go depth 1
> position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1
> go
> isready
@handshake
< info string Error: No legal moves
< bestmove 0000
< info string Error: No legal moves
< bestmove 0000
< readyok
)"},

    // Console diagnostics.
    {"printposition_start", R"(
> uci
> printposition
@handshake
<
< #   FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1
< #
< #     *------------------------*
< #   8 |[r][n][b][q][k][b][n][r]|  Move #1 (white)
< #   7 |[p][p][p][p][p][p][p][p]|
< #   6 |   :::   :::   :::   :::|  En passant: -
< #   5 |:::   :::   :::   :::   |  Castling  : KQkq
< #   4 |   :::   :::   :::   :::|  HM Clock  : 0
< #   3 |:::   :::   :::   :::   |  Kings     : e1 e8
< #   2 |<P><P><P><P><P><P><P><P>|  Material  : 4040 : 4040 (white : black, pawns and pieces in centipawns, kings not counted)
~ #   1 \|<R><N><B><Q><K><B><N><R>\|  PoSq      : -?\d+ : -?\d+ \(white : black, piece-square bonus in centipawns for where they stand\)
< #     *------------------------*
< #       a  b  c  d  e  f  g  h $
<
)"},
    {"printposition_after_moves", R"(
> uci
> position fen r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 12 40
> printpositions
@handshake
<
< #   FEN: r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 12 40
< #
< #     *------------------------*
< #   8 |[r]:::   :::[k]:::   [r]|  Move #40 (white)
< #   7 |:::   :::   :::   :::   |
< #   6 |   :::   :::   :::   :::|  En passant: d6
< #   5 |:::   :::[p]<P>   :::   |  Castling  : Kq
< #   4 |   :::   :::   :::   :::|  HM Clock  : 12
< #   3 |:::   :::   :::   :::   |  Kings     : e1 e8
< #   2 |   :::   :::   :::   :::|  Material  : 1140 : 1140 (white : black, pawns and pieces in centipawns, kings not counted)
~ #   1 \|<R>   :::   <K>   :::<R>\|  PoSq      : -?\d+ : -?\d+ \(white : black, .*\)
< #     *------------------------*
< #       a  b  c  d  e  f  g  h $
<
)"},
    {"legalmoves_start", R"(
> uci
> legalmoves
@handshake
< # ------------
< # a2a3
< # a2a4
< # b2b3
< # b2b4
< # c2c3
< # c2c4
< # d2d3
< # d2d4
< # e2e3
< # e2e4
< # f2f3
< # f2f4
< # g2g3
< # g2g4
< # h2h3
< # h2h4
< # b1a3
< # b1c3
< # g1f3
< # g1h3
< # ------------
)"},
    {"legalmoves_none", R"(
> uci
> position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1
> legalmove
@handshake
< # ------------
< # ------------
)"},
    {"printhash_after_ucinewgame", R"(
> uci
> ucinewgame
> printhash
> print
@handshake
< # Transposition table:
< # Transposition table:
)"},
    {"perft_3_start", R"(
> uci
> perft 3
@handshake
< # a2a3: 380
< # a2a4: 420
< # b2b3: 420
< # b2b4: 421
< # c2c3: 420
< # c2c4: 441
< # d2d3: 539
< # d2d4: 560
< # e2e3: 599
< # e2e4: 600
< # f2f3: 380
< # f2f4: 401
< # g2g3: 420
< # g2g4: 421
< # h2h3: 380
< # h2h4: 420
< # b1a3: 400
< # b1c3: 440
< # g1f3: 440
< # g1h3: 400
~ # perft 3: 8902 nodes \d+ ms \d+ nps
)"},
    {"eval_prints_one_line", R"(
> uci
> eval
@handshake
~ # eval: -?\d+
)"},
};

// Test names in listings, instead of the bytes of the record.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ProtocolTranscript : public testing::TestWithParam<Case> {};

TEST_P(ProtocolTranscript, Matches) { expect_transcript(GetParam().transcript); }

INSTANTIATE_TEST_SUITE_P(Protocol, ProtocolTranscript, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

// A first line that names no protocol ends the program silently, and nothing after it is read.
TEST(ProtocolStartup, OtherFirstLinesEndSilently) {
  const char* const first_lines[] = {"UCI", "Uci", "CUCI", " uci", "\tuci", "", "uc", "u ci", "hello",
                                     "isready", "quit", "xuci", "ucx"};
  for (const char* first : first_lines) {
    SCOPED_TRACE(std::string("first line \"") + first + "\"");
    const EngineRun run = run_engine(std::string(first) + "\nuci\nisready\n");
    expect_clean_exit(run);
    EXPECT_EQ(run.out, "");
  }
  for (const char* input : {"", "uc", "ucx"}) {  // end of input, with or without a partial line
    SCOPED_TRACE(std::string("whole input \"") + input + "\"");
    const EngineRun run = run_engine(input);
    expect_clean_exit(run);
    EXPECT_EQ(run.out, "");
  }
}

// End of input acts as "quit", also right after a last line that has no newline.
TEST(ProtocolUci, LastLineWithoutNewlineIsReadThenInputEndActsAsQuit) {
  EngineRun run = run_engine("uci\nisready");
  expect_clean_exit(run);
  EXPECT_EQ(run.out, uci_handshake_text() + "readyok\n");

  run = run_engine("uci");
  expect_clean_exit(run);
  EXPECT_EQ(run.out, uci_handshake_text());
}

// A line of up to a megabyte is read whole, and a longer one is dropped: it is never cut
// into pieces that would each be read as a line ("xxisready" stays one unknown word).
TEST(ProtocolUci, LinesAreReadWholeUpToAMegabyte) {
  const size_t limit = (1 << 20) + 1;  // characters of the longest line read
  EXPECT_EQ(uci_session({std::string(limit - 7, ' ') + "isready"}), "readyok\n");
  EXPECT_EQ(uci_session({std::string(limit - 6, ' ') + "isready", "isready"}), "readyok\n");
  EXPECT_EQ(uci_session({std::string(5000, ' ') + "xxisready"}), "");
  // A carriage return before the newline is dropped.
  EXPECT_EQ(uci_session({"isready\r"}), "readyok\n");
}

// A "#" word and what follows it are a note for a person, as in the README's first sessions:
// the line is read up to it. The words of a free text keep theirs: an option's string value
// under UCI, the texts of xboard's name, result and ping.
TEST(ProtocolInput, HashWordStartsANote) {
  const std::string out = uci_session({"position startpos moves e2e4 e7e5     # the game so far",
                                       "printposition # the board", "go depth 1 searchmoves d2d4 # a note"});
  EXPECT_TRUE(lines_matching(out, "info string.*").empty()) << out;  // no move word refused
  EXPECT_EQ(lines_matching(out, "bestmove .*"), (std::vector<std::string>{"bestmove d2d4"})) << out;
  EXPECT_EQ(lines_matching(out, "#   FEN: .*"),
            (std::vector<std::string>{"#   FEN: rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"}))
      << out;
  const EngineRun uci = run_engine("cuci                 # UCI, typed by hand\nisready # answered\n");
  EXPECT_EQ(uci.out.substr(uci.out.size() - 8), "readyok\n") << uci.out;
  const EngineRun xboard = run_engine(
      "cxboard                               # xboard, typed by hand\n"
      "protover 2                            # required second line\n"
      "new                                   # a new game\n"
      "level 40 5 0                          # 40 moves in 5 minutes\n"
      "name Someone # of us\n"
      "ping # 7\n"
      "force                                 # moves are only recorded\n"
      "e2e4                                  # your move\n"
      "printposition # the board\n");
  expect_clean_exit(xboard);
  EXPECT_TRUE(lines_matching(xboard.out, "Error.*").empty()) << xboard.out;
  EXPECT_EQ(lines_matching(xboard.out, "pong .*"), (std::vector<std::string>{"pong #"})) << xboard.out;
  EXPECT_EQ(lines_matching(xboard.out, "#   FEN: .*"),
            (std::vector<std::string>{"#   FEN: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"}))
      << xboard.out;
}

// Words that take arguments consume them, and a failing command drops the rest of its line:
// "isready" at the end of each line shows whether the line went on. A refused option value
// or position is said in one "info string" line.
TEST(ProtocolUci, ArgumentsAreConsumedAndFailuresStopTheLine) {
  struct Line {
    const char* text;
    bool goes_on;
    const char* said = "";
  };
  const char* const kept = "info string Illegal position, kept the previous one: ";
  const Line lines[] = {
      {"debug on isready", true},
      {"debug off isready", true},
      {"debug isready", false},  // "isready" is the word debug reads
      {"register isready", true},
      {"position startpos isready", true},
      {"wtime 100 btime 100 winc 1 binc 1 movestogo 3 isready", true},
      {"movestogo isready", false, "info string Refused value: movestogo isready, read as 0"},
      {"nodes 5 mate 2 movetime 30 depth 99 infinite isready", true},
      {"depth", false},
      {"setoption name Hash value 16 isready", true},
      {"setoption name Hash value 0 isready", false, "info string Refused option: Hash value 0"},
      {"setoption name Hash value abc isready", false, "info string Refused option: Hash value abc"},
      {"setoption name Hash isready", false, "info string Refused option: Hash value (none)"},
      {"setoption name Eval_Cache_MB value 2 isready", true},
      {"setoption name Eval_Cache_MB value 0 isready", false, "info string Refused option: Eval_Cache_MB value 0"},
      {"setoption name Pawn_Info_Cache_MB value 2 isready", true},
      {"setoption name Pawn_Info_Cache_MB value 0 isready", false,
       "info string Refused option: Pawn_Info_Cache_MB value 0"},
      {"setoption name Clear_Hash isready", true},
      {"setoption name Ponder isready", true},
      {"setoption name MultiPV value 3 isready", true},
      {"setoption name MultiPV value 0 isready", false, "info string Refused option: MultiPV value 0"},
      {"setoption name FEN_Version value Arena isready", true},
      {"setoption name FEN_Version isready", false, "info string Refused option: FEN_Version value (none)"},
      {"setoption name UCI_ShowCurrLine isready", false},
      {"setoption name UCI_Chess960 isready", true},
      {"setoption name Info_Depth value 5 isready", true},
      {"setoption name Info_Depth isready", false, "info string Refused option: Info_Depth value (none)"},
      {"setoption name NoSuchOption value 1 isready", false, "info string Refused option: NoSuchOption value 1"},
      // A value beyond the range is clamped, and the value used is said.
      {"setoption name Hash value 99999999999 isready", true, "info string Hash value 99999999999 clamped to 8192"},
      {"setoption name Hash value -5 isready", true, "info string Hash value -5 clamped to 1"},
      {"setoption name MultiPV value 11 isready", true, "info string MultiPV value 11 clamped to 10"},
      {"setoption name UCI_Elo value 3000 isready", true, "info string UCI_Elo value 3000 clamped to 1750"},
      {"setoption name Info_Depth value 0 isready", true, "info string Info_Depth value 0 clamped to 1"},
      {"setoption name Move Overhead value 100 isready", true},
      {"setoption name Move Overhead value 5001 isready", true, "info string Move Overhead value 5001 clamped to 5000"},
      {"setoption name Move Overhead isready", false, "info string Refused option: Move Overhead value (none)"},
      {"setoption name Threads value 1 isready", true},
      {"setoption name Threads value 4 isready", true},
      {"setoption name Threads value 257 isready", true, "info string Threads value 257 clamped to 256"},
      {"setoption name Threads value 1 isready", true},
      {"setoption name", false, "info string Refused option: no name (setoption name <Name> value <V>)"},
      {"setoption", false, "info string Refused option: no name (setoption name <Name> value <V>)"},
      {"setoption name UCI_LimitStrength value maybe isready", false,
       "info string Refused option: UCI_LimitStrength value maybe"},
      {"setoption name Ponder value yes isready", false, "info string Refused option: Ponder value yes"},
      {"setoption name FEN_Version value Bogus isready", false, "info string Refused option: FEN_Version value Bogus"},
      {"position fen 8/8/8/8/8/8/8/K6k w - - 0 1 isready", true},
      {"position fen 8/8/8/8/8/8/8/K6k w - - 0 isready", false},  // "isready" is the sixth FEN word
      {"position fen 8/8/8/8/8/8/8/K6k w - - isready", false},    // and here the fifth
      {"position fen 8/8/8/8/8/8/8/K6k w - isready", false},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.text);
    std::string said = line.said;
    const std::string text = line.text;
    if (text.rfind("position fen", 0) == 0 && !line.goes_on) said = kept + text.substr(13);
    if (!said.empty()) said += '\n';
    EXPECT_EQ(uci_session({line.text, "printhash"}),
              said + (line.goes_on ? "readyok\n" : "") + "# Transposition table:\n");
  }
  // An illegal move word: the moves before it stay made, it and the rest are dropped.
  EXPECT_EQ(uci_session({"position startpos moves e2e4 e2e4 e7e5 isready"}),
            "info string Illegal move, it and the moves after it were not made: e2e4\n");
}

}  // namespace
