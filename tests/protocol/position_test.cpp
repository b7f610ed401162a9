// The "position" command, move words, rejected FENs, long lines, and the options whose
// effect shows in the diagnostics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/protocol/transcript.h"

namespace {

// The FEN lines that "printposition" prints, in order.
std::vector<std::string> fens_in(const std::string& output) {
  std::vector<std::string> fens;
  for (const std::string& line : lines_matching(output, "#   FEN: .*")) fens.push_back(line.substr(9));
  return fens;
}

// The position after the commands, as "printposition" writes it.
std::string fen_after(const std::vector<std::string>& commands) {
  std::vector<std::string> lines = commands;
  lines.push_back("printposition");
  const std::vector<std::string> fens = fens_in(uci_session(lines));
  return fens.size() == 1 ? fens[0] : "<" + std::to_string(fens.size()) + " FEN lines>";
}

// "position startpos moves" and the first plies of Nf3 Nf6 Ng1 Ng8 repeated.
std::string knight_shuffle(int plies) {
  static const char* const CYCLE[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::string line = "position startpos moves";
  for (int i = 0; i < plies; ++i) line += std::string(" ") + CYCLE[i % 4];
  return line;
}

TEST(ProtocolPosition, MovesAreMadeUntilTheFirstWordThatIsNotALegalMove) {
  const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  const char* const AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
  struct Case {
    std::vector<std::string> commands;
    std::string fen;
  };
  const Case cases[] = {
      {{"position startpos moves e2e4 e7e5"}, AFTER_E4_E5},
      {{"position startpos moves e2e4 e2e4 e7e5"}, AFTER_E4},  // e2e4 again, with black to move
      {{"position startpos moves e2e4 xyz e7e5"}, AFTER_E4},
      {{"position startpos moves e2e4 e7e5 e1g1 g1f3"}, AFTER_E4_E5},
      {{"position startpos moves e2e4 e7e4"}, AFTER_E4},  // not a pawn move
      {{"position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3"}, "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1"},  // pinned
      {{"position startpos moves e2e4", "ucinewgame"}, AFTER_E4},
      {{"position startpos moves e2e4", "perft 2", "legalmoves"}, AFTER_E4},  // diagnostics leave it alone
      {{"position startpos moves e2e4 e7e5", "position startpos"},
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      // En passant, promotions, and the counters of a FEN.
      {{"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6"}, "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
      {{"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8q"}, "Q7/7k/8/8/8/8/8/K7 b - - 0 1"},
      {{"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8n"}, "N7/7k/8/8/8/8/8/K7 b - - 0 1"},
      {{"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8"}, "8/P6k/8/8/8/8/8/K7 w - - 0 1"},
      {{"position fen 4k3/8/8/8/8/8/8/4K3 w - - 12 40 moves e1e2"}, "4k3/8/8/8/8/8/4K3/8 b - - 13 40"},
      {{"position fen 4k3/8/8/8/8/8/8/4K3 w - - 12 40 extra moves e1e2"},  // an unknown word ends the line
       "4k3/8/8/8/8/8/8/4K3 w - - 12 40"},
      // EPD style: "moves" ends a FEN of four or five fields; the counters default to 0 and 1.
      {{"position fen 4k3/8/8/8/8/8/8/4K3 w - - moves e1e2"}, "4k3/8/8/8/8/8/4K3/8 b - - 1 1"},
      {{"position fen 4k3/8/8/8/8/8/8/4K3 b - - 7 moves e8e7"}, "8/4k3/8/8/8/8/8/4K3 w - - 8 2"},
      {{"position fen 4k3/8/8/8/8/8/8/4K3 b - -"}, "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands.back());
    EXPECT_EQ(fen_after(c.commands), c.fen);
  }
}

TEST(ProtocolPosition, CastlingInEveryForm) {
  struct Case {
    const char* fen;
    std::vector<const char*> words;
    const char* after;
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1", "e1h1", "O-O", "0-0"}, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1c1", "e1a1", "O-O-O", "0-0-0"}, "r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {"e8g8", "e8h8", "O-O", "0-0"}, "r4rk1/8/8/8/8/8/8/R3K2R w KQ - 1 2"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {"e8c8", "e8a8", "O-O-O", "0-0-0"}, "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 1 2"},
      // Chess960: the king on b1 castles by taking its own rook, or by the O-O forms.
      // Its FEN, shown in Chess960 notation, names the rights by their rooks' files.
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", {"b1h1", "O-O"}, "rk5r/8/8/8/8/8/8/R4RK1 b ha - 1 1"},
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", {"b1a1", "O-O-O"}, "rk5r/8/8/8/8/8/8/2KR3R b ha - 1 1"},
      // Without the right, none of the forms is a move.
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", {"e1g1", "e1h1", "O-O"}, "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1"},
  };
  for (const Case& c : cases)
    for (const char* word : c.words) {
      SCOPED_TRACE(std::string(c.fen) + " moves " + word);
      EXPECT_EQ(fen_after({std::string("position fen ") + c.fen + " moves " + word}), c.after);
    }
}

// A FEN that is refused leaves the previous position as it was, and the rest of its line
// (here a move that is legal in the previous position) is not carried out.
TEST(ProtocolPosition, RejectedFenKeepsThePreviousPosition) {
  const std::string long_word(3000, '8');
  const char* const rejected[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",  // nine ranks
      "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   // nine squares in a rank
      "rnbqkbnr/pppppppp/81/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",                              // two white kings
      "8/8/8/8/8/8/8/4K3 w - - 0 1",                                 // no black king
      "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                              // pawn on rank 8
      "4k3/8/8/8/8/8/8/p3K3 b - - 0 1",                              // pawn on rank 1
      "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",                             // the side not to move is in check
      "4k3/8/8/8/8/8/8/4K3 w -",                                     // three words
      "",
      "rk5r/8/8/8/8/8/8/RKK4R w HAha - 0 1",                         // Chess960 field, two kings
  };
  const std::string before = uci_session({"position startpos moves e2e4 e7e5 g1f3", "printposition", "legalmoves"});
  for (const char* fen : rejected) {
    SCOPED_TRACE(fen);
    const std::string command = std::string("position fen ") + fen + " moves b8c6";
    const std::string said = std::string("info string Illegal position, kept the previous one: ") +
                             (*fen ? fen : "(none)") + "\n";
    EXPECT_EQ(uci_session({"position startpos moves e2e4 e7e5 g1f3", command, "printposition", "legalmoves"}),
              said + before);
  }
  // One word far longer than a FEN can be.
  EXPECT_EQ(uci_session({"position startpos moves e2e4 e7e5 g1f3", "position fen " + long_word + " w - - 0 1",
                         "printposition", "legalmoves"}),
            "info string Illegal position, kept the previous one: (none)\n" + before);
}

// The six FEN words, each with a blank after it, may take up to 111 characters.
TEST(ProtocolPosition, FenTextOfAtMost111Characters) {
  // Zeros fill the halfmove field up to the wanted length of the joined text.
  auto fen_of_length = [](size_t total) {
    const std::string head = "4k3/8/8/8/8/8/8/4K3 w - - ", tail = " 1";
    return head + std::string(total - head.size() - tail.size() - 1, '0') + tail;
  };
  const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  EXPECT_EQ(fen_after({"position fen " + fen_of_length(111)}), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(fen_after({"position fen " + fen_of_length(112)}), START);
}

// A long game's move list arrives as one line of many kilobytes and is read whole; a line
// over a megabyte is dropped whole, never run in pieces.
TEST(ProtocolPosition, LongMoveListsAndOverlongLines) {
  const std::string after_3200 = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 3200 1601";
  const std::string after_3201 = "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 3201 1601";
  const std::string overlong = knight_shuffle(3201) + std::string(1 << 20, ' ');
  const std::string output = uci_session({knight_shuffle(3200), "printposition", knight_shuffle(3201), "printposition",
                                          overlong, "printposition", "isready"});
  EXPECT_EQ(fens_in(output), (std::vector<std::string>{after_3200, after_3201, after_3201}));
  EXPECT_EQ(lines_matching(output, "readyok").size(), 1u);
  EXPECT_EQ(lines_matching(output, "[^#].*").size(), 1u) << output;  // nothing but diagrams and readyok
}

// FEN_Version (and UCI_Chess960) decides how perft and "legalmoves" write castling moves, as
// it does for "bestmove".
TEST(ProtocolOptions, FenVersionSelectsTheCastlingText) {
  const std::string castling_fen = "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  struct Case {
    std::vector<std::string> commands;
    const char* short_text;
    const char* long_text;
  };
  const Case cases[] = {
      {{}, "e1g1", "e1c1"},
      {{"setoption name FEN_Version value Standard"}, "e1g1", "e1c1"},
      {{"setoption name FEN_Version value X-FEN"}, "e1g1", "e1c1"},
      {{"setoption name FEN_Version value Chess960"}, "e1h1", "e1a1"},
      {{"setoption name FEN_Version value Arena"}, "O-O", "O-O-O"},
      // A value that is none of the four is refused: the setting before stays.
      {{"setoption name FEN_Version value Arena", "setoption name FEN_Version value Fischer"}, "O-O", "O-O-O"},
      {{"setoption name FEN_Version value Chess"}, "e1g1", "e1c1"},  // shorter than "Chess960"
      {{"setoption name FEN_Version value Chess960", "setoption name FEN_Version"}, "e1h1", "e1a1"},
      {{"setoption name FEN_Version value Chess960", "setoption name MultiPV value 3"}, "e1h1", "e1a1"},
      {{"setoption name MultiPV value 3"}, "e1g1", "e1c1"},
      // An interface in Chess960 mode reads castling only as king takes rook.
      {{"setoption name UCI_Chess960 value true"}, "e1h1", "e1a1"},
      {{"setoption name UCI_Chess960 value false"}, "e1g1", "e1c1"},
      // A castling field of rook files switches to the Chess960 form, and it stays.
      {{"position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1"}, "e1h1", "e1a1"},
      {{"position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "position startpos"}, "e1h1", "e1a1"},
      {{"position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "setoption name FEN_Version value Standard"},
       "e1g1", "e1c1"},
      // A refused FEN switches nothing.
      {{"position fen rk5r/8/8/8/8/8/8/RKK4R w HAha - 0 1"}, "e1g1", "e1c1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = c.commands;
    SCOPED_TRACE(lines.empty() ? "defaults" : lines.back());
    lines.insert(lines.end(), {castling_fen, "perft 1", "legalmoves"});
    const std::string output = uci_session(lines);
    EXPECT_EQ(lines_matching(output, "# (e1[gcha]1|O-O|O-O-O): 1"),
              (std::vector<std::string>{std::string("# ") + c.short_text + ": 1", std::string("# ") + c.long_text + ": 1"}))
        << "castling lines of the perft divide";
    EXPECT_EQ(lines_matching(output, "# (e1[gcha]1|O-O|O-O-O)"),
              (std::vector<std::string>{std::string("# ") + c.short_text, std::string("# ") + c.long_text}))
        << "castling lines of legalmoves\n"
        << output;
  }
}

// The two-square form exists only for a king on e1 or e8: any other castle is written king
// takes rook, whatever the setting, so that the text stays a legal move for the reader.
TEST(ProtocolOptions, CastlingFromOtherKingSquaresIsKingTakesRook) {
  for (const char* version : {"Standard", "X-FEN"}) {
    SCOPED_TRACE(version);
    const std::string output = uci_session({std::string("setoption name FEN_Version value ") + version,
                                            "position fen 4k3/8/8/8/8/8/8/RK5R w KQ - 0 1", "perft 1",
                                            "position fen 4k3/8/8/8/8/8/8/RK5R w KQ - 0 1 moves b1h1", "printposition"});
    EXPECT_EQ(lines_matching(output, "# b1[ha]1: 1"), (std::vector<std::string>{"# b1h1: 1", "# b1a1: 1"}));
    EXPECT_NE(output.find("FEN: 4k3/8/8/8/8/8/8/R4RK1 b - - 1 1"), std::string::npos) << output;
  }
}

// A failed "Hash" keeps the table; a new size, "Clear_Hash" and "ucinewgame" empty it.
TEST(ProtocolOptions, HashTableKeptOrEmptied) {
  // The search reads its input while it runs: the commands follow only its answer. The root
  // itself is never stored; the position after the best move is.
  auto entries_after = [](const std::vector<std::string>& commands) {
    EngineSession engine;
    engine.send("uci\ngo depth 3\n");
    const std::vector<std::string> answer = engine.read_until("bestmove .*");
    const std::string best = answer.empty() ? "" : answer.back().substr(9, 4);
    engine.send(join_lines(commands) + "position startpos moves " + best + "\nprinthash\nisready\n");
    std::vector<std::string> entries;
    for (const std::string& line : engine.read_until("readyok"))
      if (line.rfind("# Flag = ", 0) == 0) entries.push_back(line);
    engine.send("quit\n");
    return entries;
  };
  EXPECT_FALSE(entries_after({}).empty());
  EXPECT_FALSE(entries_after({"setoption name Hash value 0"}).empty());
  EXPECT_FALSE(entries_after({"setoption name Hash"}).empty());
  EXPECT_FALSE(entries_after({"setoption name Eval_Cache_MB value 1"}).empty());
  EXPECT_TRUE(entries_after({"setoption name Hash value 1"}).empty());
  EXPECT_TRUE(entries_after({"setoption name Clear_Hash"}).empty());
  EXPECT_TRUE(entries_after({"ucinewgame"}).empty());
}

}  // namespace
