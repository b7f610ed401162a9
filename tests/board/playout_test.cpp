// Random games from the standard start and from Chess960 starts, with every invariant of the
// board checked at every node: consistency after each make and unmake, exact restoration, the
// same list from the legal generator and from the search's generator calls, generation order,
// move fields, EP_FLAG against a brute-force en-passant test, and move text round trips.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/query.h"
#include "tests/board/board_helpers.h"

namespace {

using board_test::LIST_ROOM;
using board_test::move_text;
using board_test::next_random;

// The part of the record that make and unmake must leave as it was: everything up to the undo
// stack, and the stack entries below ply.
size_t live_bytes(const Position* pos) { return offsetof(Position, history) + size_t(pos->ply) * sizeof(UndoEntry); }

std::string describe(const Position* pos, Move m) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", m);
  return board_test::fen_of(pos) + " move " + move_text(m, pos, FEN_CHESS960) + " (0x" + hex + ")";
}

constexpr uint64_t INVALID = ~uint64_t(0);

// Where a move belongs in the generation order outside check: pawn, knight, bishop, rook,
// queen and king captures, then pawn pushes, knight, bishop, rook and queen quiets, castling
// (king side first) and king quiets; by origin, then target (a pawn's single step before its
// double step), promotions queen to knight.
uint64_t order_key(const Position* pos, Move m) {
  if (move_is_castle(m)) return uint64_t(11) << 40 | castle_wing(m);
  const int piece = move_piece(m), from = move_from(m), to = move_to(m), promotion = move_promotion(m);
  const bool capture = move_captured(m) || (piece == PAWN && to == pos->ep_square);
  const uint64_t group = capture ? piece - 1 : piece == KING ? 12 : 5 + piece;
  const uint64_t target = piece == PAWN && !capture ? (from - to == 16 || to - from == 16) : uint64_t(to);
  return group << 40 | uint64_t(from) << 20 | target << 8 | uint64_t(promotion ? 6 - promotion : 0);
}

// In check: king captures, captures of a single checker by origin, en passant of a checking
// pawn, interpositions by square and then origin, king quiets.
uint64_t evasion_key(const Position* pos, Move m) {
  const int us = pos->side, king = pos->king_square[us];
  const Bitboard checkers = attackers_of(pos, us ^ 1, king);
  if (move_is_castle(m)) return INVALID;
  const int piece = move_piece(m), from = move_from(m), to = move_to(m), promotion = move_promotion(m);
  const uint64_t promo = promotion ? 6 - promotion : 0;
  if (piece == KING) return uint64_t(move_captured(m) ? 0 : 4) << 40 | uint64_t(to) << 20;
  if (popcount(checkers) != 1) return INVALID;
  const int x = lowest_bit(checkers);
  if (to == x && move_captured(m)) return uint64_t(1) << 40 | uint64_t(from) << 20 | promo;
  if (piece == PAWN && to == pos->ep_square && !move_captured(m)) return uint64_t(2) << 40 | uint64_t(from) << 20;
  if ((squares_between(x, king) & bit(to)) && !move_captured(m))
    return uint64_t(3) << 40 | uint64_t(to) << 20 | uint64_t(from) << 8 | promo;
  return INVALID;
}

// Legal en-passant captures of the pawn that m moves two squares, found by playing each one
// on a copy of the bitboards (make_move takes legal moves only) and looking at the king.
int brute_force_ep_captures(Position* pos, Move m) {
  make_move(pos, m | EP_FLAG);
  const int ep = pos->ep_square, us = pos->side, them = us ^ 1;
  int legal = 0;
  for (Bitboard pawns = pawn_attacks[ep][them] & pos->pieces[us][PAWN]; pawns; pawns &= pawns - 1) {
    Position after;
    std::memcpy(&after, pos, offsetof(Position, history));
    const Bitboard capturer = bit(lowest_bit(pawns)) | bit(ep), victim = bit(move_to(m));
    after.pieces[us][PAWN] ^= capturer;
    after.pieces[us][0] ^= capturer;
    after.pieces[them][PAWN] ^= victim;
    after.pieces[them][0] ^= victim;
    after.occupied = after.pieces[WHITE][0] | after.pieces[BLACK][0];
    legal += attackers_of(&after, them, pos->king_square[us]) == 0;
  }
  // The generator, in that position, must list exactly those captures.
  int generated = 0;
  for (Move reply : board_test::legal_moves(pos)) generated += move_piece(reply) == PAWN && move_to(reply) == ep;
  unmake_move(pos);
  EXPECT_EQ(generated, legal) << describe(pos, m);
  return legal;
}

struct Stats {
  long nodes = 0, checked_moves = 0, castles = 0, en_passant = 0, ep_flags = 0, promotions = 0, evasions = 0;
};

// Every check at one node. Returns the legal moves for the playout to choose from.
std::vector<Move> check_node(Position* pos, bool chess960, Stats* stats) {
  ++stats->nodes;
  ScoredMove legal_buffer[LIST_ROOM], staged_buffer[LIST_ROOM];
  MoveList legal, staged;
  init_move_list(&legal, pos, legal_buffer);
  gen_legal_moves(&legal);
  // The searches' own sequence of calls.
  init_move_list(&staged, pos, staged_buffer);
  staged.pinned = pinned_pieces(pos, pos->side, pos->king_square[pos->side]);
  if (pos->in_check) {
    gen_evasions(&staged);
  } else {
    gen_captures(&staged);
    gen_quiets(&staged);
  }
  const int n = int(legal.end - legal.begin);
  EXPECT_EQ(legal.count, n);
  EXPECT_EQ(legal.sort_limit, n);
  EXPECT_EQ(legal.begin, legal_buffer);
  EXPECT_EQ(int(staged.end - staged.begin), n) << board_test::fen_of(pos);
  std::vector<Move> moves;
  for (int i = 0; i < n && i < int(staged.end - staged.begin); ++i) {
    EXPECT_EQ(legal_buffer[i].move, staged_buffer[i].move) << board_test::fen_of(pos) << " entry " << i;
    moves.push_back(legal_buffer[i].move);
  }
  if (pos->in_check) ++stats->evasions;

  const int us = pos->side;
  const size_t live = live_bytes(pos);
  std::vector<unsigned char> before(live);
  std::memcpy(before.data(), pos, live);
  uint64_t previous_key = 0;
  for (size_t i = 0; i < moves.size(); ++i) {
    const Move m = moves[i];
    // Generation order.
    const uint64_t key = pos->in_check ? evasion_key(pos, m) : order_key(pos, m);
    EXPECT_NE(key, INVALID) << describe(pos, m);
    EXPECT_TRUE(i == 0 || key > previous_key) << "out of order: " << describe(pos, m);
    previous_key = key;

    // Fields as the generator promises them.
    if (move_is_castle(m)) {
      ++stats->castles;
      EXPECT_EQ(castle_side(m), us) << describe(pos, m);
    } else {
      const int from = move_from(m), to = move_to(m), piece = move_piece(m);
      EXPECT_EQ(m >> 22, 0u) << describe(pos, m);
      EXPECT_TRUE(pos->pieces[us][0] & bit(from)) << describe(pos, m);
      EXPECT_EQ(piece, pos->board[from]) << describe(pos, m);
      EXPECT_EQ(move_captured(m), (pos->pieces[us ^ 1][0] & bit(to)) ? pos->board[to] : 0) << describe(pos, m);
      EXPECT_FALSE(pos->pieces[us][0] & bit(to)) << describe(pos, m);
      const bool last_rank = rank_of(to) == (us == WHITE ? 7 : 0);
      EXPECT_EQ(move_promotion(m) != 0, piece == PAWN && last_rank) << describe(pos, m);
      if (move_promotion(m)) ++stats->promotions;
      if (piece == PAWN && to == pos->ep_square) ++stats->en_passant;
      const bool double_step = piece == PAWN && (to - from == 16 || from - to == 16);
      if (m & EP_FLAG) ++stats->ep_flags;
      if (!double_step) {
        EXPECT_FALSE(m & EP_FLAG) << describe(pos, m);
      } else {
        EXPECT_EQ((m & EP_FLAG) != 0, brute_force_ep_captures(pos, m) > 0) << describe(pos, m);
        EXPECT_EQ(std::memcmp(before.data(), pos, live), 0) << describe(pos, m);
      }
    }

    // Text round trips: coordinates, and castling in every mode.
    if (!move_is_castle(m)) {
      EXPECT_EQ(parse_move(move_text(m, pos).c_str(), pos), m) << describe(pos, m);
    } else {
      for (int mode = FEN_STANDARD; mode <= FEN_ARENA; ++mode)
        EXPECT_EQ(parse_move(move_text(m, pos, mode).c_str(), pos), m) << describe(pos, m) << " mode " << mode;
    }

    // Make and unmake.
    make_move(pos, m);
    ++stats->checked_moves;
    EXPECT_EQ(position_is_ok(pos), 1) << "after " << describe(pos, m);
    unmake_move(pos);
    EXPECT_EQ(position_is_ok(pos), 1) << "after unmaking " << describe(pos, m);
    // Per move, the fixed fields and the top entry below ply; the whole stack once per node.
    EXPECT_EQ(std::memcmp(before.data(), pos, offsetof(Position, history)), 0) << "unmaking " << describe(pos, m);
    if (pos->ply) {
      const size_t top = live - sizeof(UndoEntry);
      EXPECT_EQ(std::memcmp(before.data() + top, reinterpret_cast<unsigned char*>(pos) + top, sizeof(UndoEntry)), 0)
          << "unmaking " << describe(pos, m);
    }
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(std::memcmp(before.data(), pos, live), 0) << board_test::fen_of(pos);

  // The null move, as the search plays it outside check.
  if (!pos->in_check) {
    make_move(pos, NULL_MOVE);
    EXPECT_EQ(position_is_ok(pos), 1) << "null move in " << board_test::fen_of(pos);
    EXPECT_EQ(pos->ep_square, NO_SQUARE);
    unmake_move(pos);
    EXPECT_EQ(std::memcmp(before.data(), pos, live), 0) << "null move in " << board_test::fen_of(pos);
  }

  // A standard game survives the trip through its own FEN.
  if (!chess960) {
    Position copy;
    int32_t version = 0;
    const std::string fen = board_test::fen_of(pos);
    EXPECT_EQ(read_fen(&copy, fen.c_str(), &version), 1) << fen;
    EXPECT_EQ(copy.hash_key, pos->hash_key) << fen;
    EXPECT_EQ(copy.pawn_key, pos->pawn_key) << fen;
    EXPECT_EQ(copy.in_check, pos->in_check) << fen;
    EXPECT_EQ(copy.ep_square, pos->ep_square) << fen;
    EXPECT_EQ(std::memcmp(copy.material, pos->material, sizeof copy.material), 0) << fen;
    EXPECT_EQ(std::memcmp(copy.posq, pos->posq, sizeof copy.posq), 0) << fen;
  }
  return moves;
}

// Plays one game of random moves, checking every node; unwinds it to the start, checking every
// unmake against the position it must restore.
void play_game(Position* pos, uint64_t* seed, bool chess960, int max_plies, Stats* stats) {
  std::vector<std::vector<unsigned char>> snapshots;
  for (int ply = 0; ply < max_plies; ++ply) {
    const std::vector<Move> moves = check_node(pos, chess960, stats);
    if (::testing::Test::HasFailure() || moves.empty()) break;
    snapshots.emplace_back(live_bytes(pos));
    std::memcpy(snapshots.back().data(), pos, snapshots.back().size());
    const Move m = moves[next_random(seed) % moves.size()];
    make_move(pos, m);
    ASSERT_EQ(position_is_ok(pos), 1) << "after " << describe(pos, m);
  }
  while (!snapshots.empty()) {
    unmake_move(pos);
    ASSERT_EQ(position_is_ok(pos), 1);
    ASSERT_EQ(snapshots.back().size(), live_bytes(pos));
    ASSERT_EQ(std::memcmp(snapshots.back().data(), pos, snapshots.back().size()), 0) << board_test::fen_of(pos);
    snapshots.pop_back();
  }
}

constexpr int MAX_PLIES = 300;
constexpr long NODES = 60000;  // per case; both together play 120,000 moves

void record(const Stats& s) {
  ::testing::Test::RecordProperty("nodes", int(s.nodes));
  ::testing::Test::RecordProperty("moves", int(s.checked_moves));
  ::testing::Test::RecordProperty("castles", int(s.castles));
  ::testing::Test::RecordProperty("en_passant", int(s.en_passant));
  ::testing::Test::RecordProperty("ep_flags", int(s.ep_flags));
  ::testing::Test::RecordProperty("promotions", int(s.promotions));
  ::testing::Test::RecordProperty("evasions", int(s.evasions));
}

// The rare moves each kind of game must reach, or its games prove little.
struct PlayoutCase {
  const char* name;
  const char* starts;  // EPD file of start positions below tests/data; null: the standard start
  uint64_t seed;
  int min_castles;
};

const PlayoutCase PLAYOUTS[] = {
    {"StandardGames", nullptr, 20240601, 400},
    {"Chess960Games", "/openings/chess960.epd", 960, 1200},
};

void PrintTo(const PlayoutCase& c, std::ostream* os) { *os << c.name; }

class Playout : public ::testing::TestWithParam<PlayoutCase> {};

TEST_P(Playout, InvariantsHoldAtEveryNode) {
  const PlayoutCase& c = GetParam();
  std::vector<std::string> starts;
  if (c.starts) {
    std::ifstream in(std::string(MAVO_TEST_DATA_DIR) + c.starts);
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') starts.push_back(line);
    ASSERT_GE(starts.size(), 100u) << c.starts;
  }
  const bool chess960 = c.starts != nullptr;
  uint64_t seed = c.seed;
  Stats stats;
  Position pos;
  for (size_t game = 0; stats.nodes < NODES && !HasFailure(); ++game) {
    if (chess960) {
      const std::string& fen = starts[game % starts.size()];
      int32_t version = 0;
      ASSERT_EQ(read_fen(&pos, fen.c_str(), &version), 1) << fen;
      ASSERT_EQ(version, FEN_CHESS960) << fen;
    } else {
      set_start_position(&pos);
    }
    ASSERT_NO_FATAL_FAILURE(play_game(&pos, &seed, chess960, MAX_PLIES, &stats));
  }
  EXPECT_GT(stats.castles, c.min_castles);
  EXPECT_GT(stats.en_passant, 50);
  EXPECT_GT(stats.ep_flags, 1000);
  EXPECT_GT(stats.promotions, 5000);
  EXPECT_GT(stats.evasions, 2000);
  record(stats);
}

INSTANTIATE_TEST_SUITE_P(Board, Playout, ::testing::ValuesIn(PLAYOUTS),
                         [](const ::testing::TestParamInfo<PlayoutCase>& c) { return std::string(c.param.name); });

}  // namespace
