// FEN in and out: the start position, castling fields of every dialect, the en-passant and
// counter fields, and the texts that must be refused without touching the position.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/position.h"
#include "tests/board/board_helpers.h"

namespace {

using board_test::fen_of;
using board_test::legal_move;
using board_test::load;
using board_test::square;

TEST(Fen, StartPositionFields) {
  Position pos;
  int32_t version = 3;
  ASSERT_EQ(read_fen(&pos, START_FEN, &version), 1);
  EXPECT_EQ(version, 3);  // standard letters leave the setting alone
  EXPECT_EQ(pos.pieces[WHITE][0], 0xffffull);
  EXPECT_EQ(pos.pieces[BLACK][0], 0xffff000000000000ull);
  EXPECT_EQ(pos.occupied, 0xffff00000000ffffull);
  EXPECT_EQ(pos.pieces[WHITE][PAWN], 0xff00ull);
  EXPECT_EQ(pos.pieces[BLACK][KNIGHT], 0x4200000000000000ull);
  EXPECT_EQ(pos.pieces[WHITE][QUEEN], 0x8ull);
  EXPECT_EQ(pos.board[square("d8")], QUEEN);
  EXPECT_EQ(pos.board[square("e4")], EMPTY);
  EXPECT_EQ(pos.king_square[WHITE], 4);
  EXPECT_EQ(pos.king_square[BLACK], 60);
  const uint8_t castle_squares[2][3] = {{7, 0, 4}, {63, 56, 60}};
  EXPECT_EQ(std::memcmp(pos.castle_squares, castle_squares, sizeof castle_squares), 0);
  EXPECT_EQ(pos.castling_info, 15);
  EXPECT_EQ(pos.ep_square, NO_SQUARE);
  EXPECT_EQ(pos.side, WHITE);
  EXPECT_EQ(pos.halfmove_count, 0);
  EXPECT_EQ(pos.movenumber, 1);
  EXPECT_EQ(pos.ply, 0);
  EXPECT_EQ(pos.in_check, 0);
  EXPECT_EQ(pos.material[WHITE], 4040);
  EXPECT_EQ(pos.material[BLACK], 4040);
  EXPECT_EQ(pos.posq[WHITE], pos.posq[BLACK]);  // mirrored armies
  EXPECT_EQ(position_is_ok(&pos), 1);
  EXPECT_EQ(pos.history[0].ep_square, NO_SQUARE);
  EXPECT_EQ(pos.history[HISTORY_SIZE - 1].ep_square, NO_SQUARE);

  Position start;
  set_start_position(&start);
  EXPECT_EQ(std::memcmp(&pos, &start, sizeof pos), 0);
}

TEST(Fen, CastlingFieldDialects) {
  struct Case {
    const char* fen;
    int rights;
    uint8_t white[3], black[3];  // rook_short, rook_long, king_home
    int version;                 // after reading with the setting at 0
  } cases[] = {
      // Chess960 layouts in both letter styles; only rook files switch the setting.
      {"rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1", 15, {7, 0, 1}, {63, 56, 57}, 0},
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", 15, {7, 0, 1}, {63, 56, 57}, 2},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w qkQK - 0 1", 15, {7, 0, 4}, {63, 56, 60}, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w AHah - 0 1", 15, {7, 0, 4}, {63, 56, 60}, 2},
      // K and Q take the outermost rook on their side; a file letter takes the rook it names.
      {"4k3/8/8/8/8/8/8/4KR1R w K - 0 1", 1, {7, 64, 4}, {64, 64, 60}, 0},
      {"4k3/8/8/8/8/8/8/RR2K3 w Q - 0 1", 2, {64, 0, 4}, {64, 64, 60}, 0},
      {"4k3/8/8/8/8/8/8/R3KR1R w FA - 0 1", 3, {5, 0, 4}, {64, 64, 60}, 2},
      {"4k3/8/8/8/8/8/8/R3K1R1 w KQ - 0 1", 3, {6, 0, 4}, {64, 64, 60}, 0},
      {"4k3/8/8/8/8/8/8/R4K1R w KQ - 0 1", 3, {7, 0, 5}, {64, 64, 60}, 0},
      // A letter on the king's own file names no rook.
      {"4k3/8/8/8/8/8/8/R3K2R w E - 0 1", 0, {64, 64, 4}, {64, 64, 60}, 2},
      // Two letters for one wing: one that names no rook gives no right, and of two rooks
      // the outermost is the one (as python-chess reads them), in either order.
      {"2r3kr/8/8/8/8/8/5p2/1R4KR w CFcf - 0 1", 8, {64, 64, 6}, {64, 58, 62}, 2},
      {"2r3kr/8/8/8/8/8/5p2/1R4KR w FCfc - 0 1", 8, {64, 64, 6}, {64, 58, 62}, 2},
      {"1r2k2r/8/8/8/8/8/8/RR2K2R w ABk - 0 1", 6, {64, 0, 4}, {63, 64, 60}, 2},
      {"1r2k2r/8/8/8/8/8/8/RR2K2R w BAk - 0 1", 6, {64, 0, 4}, {63, 64, 60}, 2},
      // Rights that cannot be used are dropped: no rook on that side, the rook's square
      // empty or holding another piece, the king off its first rank.
      {"4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1", 2, {64, 0, 4}, {64, 64, 60}, 0},
      {"4k3/8/8/8/8/8/8/R3K3 w HA - 0 1", 2, {64, 0, 4}, {64, 64, 60}, 2},
      {"4k3/8/8/8/8/8/8/R3K2N w HA - 0 1", 2, {64, 0, 4}, {64, 64, 60}, 2},
      {"r3k3/8/8/8/8/8/4K3/R6R w KQq - 0 1", 8, {64, 64, 12}, {64, 56, 60}, 0},
      {"R2nk3/8/8/8/8/8/8/4K3 w q - 0 1", 0, {64, 64, 4}, {64, 64, 60}, 0},
      {"R2nk3/8/8/8/8/8/8/4K3 w a - 0 1", 0, {64, 64, 4}, {64, 64, 60}, 2},
      {"7R/4k3/8/8/8/8/8/4K3 w K - 0 1", 0, {64, 64, 4}, {64, 64, 52}, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 0, {64, 64, 4}, {64, 64, 60}, 0},
  };
  for (const Case& c : cases) {
    Position pos;
    int32_t version = 0;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.fen, &version));
    EXPECT_EQ(pos.castling_info, c.rights) << c.fen;
    EXPECT_EQ(std::memcmp(pos.castle_squares[WHITE], c.white, 3), 0) << c.fen;
    EXPECT_EQ(std::memcmp(pos.castle_squares[BLACK], c.black, 3), 0) << c.fen;
    EXPECT_EQ(version, c.version) << c.fen;
    EXPECT_EQ(position_is_ok(&pos), 1) << c.fen;
  }
}

TEST(Fen, EnPassantField) {
  struct Case {
    const char* fen;
    int ep_square;
  } cases[] = {
      // Kept where a pawn can just have passed it, even when no capture is possible.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 20},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", 43},
      {"4k3/8/8/8/Pp6/8/8/4K3 b - a3 0 1", 16},
      // Dropped: wrong rank for the side to move, occupied, no pawn in front of it, the
      // double step's origin occupied.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", 64},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 2", 64},
      {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 2", 64},
      {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 2", 64},
      {"4k3/8/8/3PP3/8/8/8/4K3 w - d6 0 2", 64},
      {"4k3/3q4/8/3pP3/8/8/8/4K3 w - d6 0 2", 64},
      {"4k3/8/8/8/4P3/8/4N3/4K3 b - e3 0 1", 64},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 64},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.fen));
    EXPECT_EQ(pos.ep_square, c.ep_square) << c.fen;
    EXPECT_EQ(position_is_ok(&pos), 1) << c.fen;
  }
}

TEST(Fen, Counters) {
  struct Case {
    const char* fen;
    int halfmove, movenumber;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 100 123", 100, 123},
      {"4k3/8/8/8/8/8/4P3/4K3 b - - 150 1", 150, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 300", 0, 300},
      // The protocol joins the six words with a blank after each.
      {"4k3/8/8/8/8/8/8/4K3 w - - 7 9 ", 7, 9},
      // EPD style: without the counters, or without the move number.
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - ", 0, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12", 12, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12 ", 12, 1},
      // Move number 0 is kept as given; leading zeros are plain decimals.
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", 0, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 007 010", 7, 10},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.fen));
    EXPECT_EQ(pos.halfmove_count, c.halfmove) << c.fen;
    EXPECT_EQ(pos.movenumber, c.movenumber) << c.fen;
  }
}

// A refused text leaves the position and the FEN_Version setting exactly as they were.
TEST(Fen, RefusedTextsChangeNothing) {
  const char* const refused[] = {
      // The board field runs past the board.
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1",
      "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/45/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1",
      "4k3/8/8/8/8/8/8/4K3p w - - 0 1",
      "4k3/8/8/8/8/8/8/4K31 w - - 0 1",
      "4k4/8/8/8/8/8/8/4K3 w - - 0 1",
      "8/4k3/8/8/8/8/8/8/8/4K3 w - - 0 1",
      // Not exactly one king per side.
      "4k3/8/8/8/8/8/8/8 w HAha - 0 1",
      "8/8/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",
      "3kk3/8/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/4k3 w - - 0 1",
      // Pawns on the first or last rank.
      "4k2P/8/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/P3K3 w - - 0 1",
      "p3k3/8/8/8/8/8/8/4K3 b - - 0 1",
      // More than sixteen pieces of one side.
      "rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/p7/8/8/8/PPPPPPPP/RNBQKBNR b HAha - 0 1",
      "4k3/8/8/8/8/NNNNNNNN/NNNNNNNN/4K3 w - - 0 1",
      // The side that has just moved is in check.
      "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
      "4k3/8/8/8/8/8/3p4/4K3 b - - 0 1",
      "8/8/8/8/8/8/8/3Kk3 w - - 0 1",
      // A side to move other than "w" or "b".
      "4k3/8/8/8/8/8/8/4K3 x - - 0 1",
      "4k3/8/8/8/8/8/8/4K3 W - - 0 1",
      "4k3/8/8/8/8/8/8/4K3 white - - 0 1",
      "4k3/8/8/8/8/8/8/4K3 bw - - 0 1",
      // Fields missing: the en-passant field and those before it are needed.
      "4k3/8/8/8/8/8/8/4K3 w -",
      "",
      // A clock that is not a plain decimal number below a billion, or is empty.
      "4k3/8/8/8/8/8/8/4K3 w - - 1x2 1",
      "4k3/8/8/8/8/8/8/4K3 w - - -3 1",
      "4k3/8/8/8/8/8/8/4K3 w - - +3 1",
      "4k3/8/8/8/8/8/8/4K3 w - - x 1",
      "4k3/8/8/8/8/8/8/4K3 w - - 1234567890 1",
      "4k3/8/8/8/8/8/8/4K3 w - -  0 1",
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1x2",
      "4k3/8/8/8/8/8/8/4K3 w - - 0 -3",
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1.",
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1234567890",
      "4k3/8/8/8/8/8/8/4K3 w - - 0  1",
  };
  Position pos;
  int32_t version = FEN_ARENA;
  set_start_position(&pos);
  for (const char* move : {"e2e4", "c7c5", "g1f3"}) make_move(&pos, legal_move(&pos, move));
  Position before;
  std::memcpy(&before, &pos, sizeof pos);
  for (const char* fen : refused) {
    EXPECT_EQ(read_fen(&pos, fen, &version), 0) << fen;
    EXPECT_EQ(std::memcmp(&pos, &before, sizeof pos), 0) << fen;
    EXPECT_EQ(version, FEN_ARENA) << fen;
  }
}

// A text cut off inside its first four fields is refused; from the end of the en-passant
// field on it is read, the missing counters as 0 and 1.
TEST(Fen, EveryTruncationInsideTheFirstFourFieldsIsRefused) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "rk5r/8/8/8/8/8/8/RK5R w HAha - 12 40",
  };
  for (const char* full : fens) {
    const std::string text = full;
    size_t ep_end = text.size();
    for (int blanks = 0; blanks < 2; ++blanks) ep_end = text.rfind(' ', ep_end - 1);
    Position pos;
    set_start_position(&pos);
    int32_t version = 0;
    for (size_t n = 0; n < ep_end; ++n) {
      const std::string cut = text.substr(0, n);
      EXPECT_EQ(read_fen(&pos, cut.c_str(), &version), 0) << '"' << cut << '"';
    }
    EXPECT_EQ(version, 0);
    for (size_t n = ep_end; n <= text.size(); ++n) {
      const std::string cut = text.substr(0, n);
      EXPECT_EQ(read_fen(&pos, cut.c_str(), &version), 1) << '"' << cut << '"';
    }
  }
}

TEST(Fen, WritingGivesCanonicalText) {
  struct Case {
    const char* in;
    const char* out;
    const char* by_file;  // castling rights by their rooks' files
  } cases[] = {
      {START_FEN, START_FEN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 12 40", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 12 40",
       "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 12 40"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w HAha - 0 1"},
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
       "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
       "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b HAha e3 0 3"},
      // Rights are written as KQkq letters, in that order; by file on request (Chess960).
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1",
       "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b qkQ - 3 9", "r3k2r/8/8/8/8/8/8/R3K2R b Qkq - 3 9",
       "r3k2r/8/8/8/8/8/8/R3K2R b Aha - 3 9"},
      // A rook that is not the outermost of its wing is named by its file (X-FEN): K would
      // name the other one.
      {"4k3/8/8/8/8/8/8/R3KR1R w FA - 0 1", "4k3/8/8/8/8/8/8/R3KR1R w FQ - 0 1", "4k3/8/8/8/8/8/8/R3KR1R w FA - 0 1"},
      {"1r2k2r/8/8/8/8/8/8/RR2K2R w Bk - 0 1", "1r2k2r/8/8/8/8/8/8/RR2K2R w Bk - 0 1", "1r2k2r/8/8/8/8/8/8/RR2K2R w Bh - 0 1"},
      // Dropped rights and squares are not written.
      {"4k3/8/8/8/8/8/8/R3K3 w KQ e6 0 1", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "4k3/8/8/8/8/8/8/R3K3 w A - 0 1"},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.in));
    char out[128];
    const int length = write_fen(&pos, out);
    EXPECT_STREQ(out, c.out);
    EXPECT_EQ(length, int(std::strlen(out)) + 1);
    // Either text reads back as the same position.
    for (bool by_file : {false, true}) {
      write_fen(&pos, out, by_file);
      if (by_file) {
        EXPECT_STREQ(out, c.by_file);
      }
      Position again;
      ASSERT_NO_FATAL_FAILURE(load(&again, out));
      EXPECT_EQ(again.castling_info, pos.castling_info) << out;
      EXPECT_EQ(std::memcmp(again.castle_squares, pos.castle_squares, sizeof pos.castle_squares), 0) << out;
    }
  }
}

// The longest text: eight characters to every rank (a piece on every other square is as long
// as a full rank, and sixteen pieces a side fill no more), all rights, counters read at their
// largest.
TEST(Fen, LongestTextFitsTheDocumentedRoom) {
  const char* const full =
      "r1b1k1r1/1p1p1p1p/p1p1p1p1/1p1p1p1p/P1P1P1P1/1P1P1P1P/P1P1P1P1/R1B1K1R1 w KQkq - 999999999 999999999";
  Position pos;
  ASSERT_NO_FATAL_FAILURE(load(&pos, full));
  char out[160];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(write_fen(&pos, out), int(std::strlen(full)) + 1);
  EXPECT_STREQ(out, full);
  // Counters keep counting in play; the widest values still fit.
  pos.halfmove_count = pos.movenumber = -2147483647 - 1;
  EXPECT_LE(write_fen(&pos, out), FEN_TEXT_SIZE);
}

// The validator the playouts lean on must notice a fault in any derived field.
TEST(Fen, ValidatorNoticesEachCorruption) {
  Position good;
  ASSERT_NO_FATAL_FAILURE(load(&good, "r3k2r/pp3ppp/8/3pP3/8/8/PPP2PPP/R3K2R w KQkq d6 0 12"));
  ASSERT_EQ(position_is_ok(&good), 1);
  struct Corruption {
    const char* what;
    void (*apply)(Position*);
  } corruptions[] = {
      {"hash key", [](Position* p) { p->hash_key ^= 1; }},
      {"pawn key", [](Position* p) { p->pawn_key ^= 1; }},
      {"material", [](Position* p) { p->material[BLACK] += 100; }},
      {"piece-square sum", [](Position* p) { p->posq[WHITE] += 1; }},
      {"square array", [](Position* p) { p->board[20] = KNIGHT; }},
      {"square array type", [](Position* p) { p->board[0] = QUEEN; }},
      {"piece bitboard", [](Position* p) { p->pieces[WHITE][PAWN] ^= bit(8); }},
      {"side occupancy", [](Position* p) { p->pieces[BLACK][0] ^= bit(63); }},
      {"occupancy", [](Position* p) { p->occupied ^= bit(30); }},
      {"king square", [](Position* p) { p->king_square[WHITE] = 3; }},
      {"check flag", [](Position* p) { p->in_check = 1; }},
      {"en-passant square", [](Position* p) { p->ep_square = 44; }},
      {"castling rook", [](Position* p) { p->castle_squares[WHITE][ROOK_SHORT] = 6; }},
      {"castling king", [](Position* p) { p->castle_squares[BLACK][KING_HOME] = 59; }},
      {"undo stack depth", [](Position* p) { p->ply = -1; }},
  };
  for (const Corruption& c : corruptions) {
    Position pos;
    std::memcpy(&pos, &good, sizeof pos);
    c.apply(&pos);
    EXPECT_EQ(position_is_ok(&pos), 0) << c.what;
  }
}

}  // namespace
