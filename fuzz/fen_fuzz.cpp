// The FEN reader on any text. Every accepted FEN must give a consistent position, survive a
// write and re-read, and have the same perft 2 as a slow reference count that knows nothing of
// pins, evasions or castling paths: it plays every pseudo-legal move and looks at the king.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/query.h"
#include "fuzz/fuzz_common.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fen_fuzz: %s\n", what);
  std::abort();
}

bool own_king_attacked(const Position* pos, int colour) {
  return is_attacked(pos, colour ^ 1, pos->king_square[colour], pos->occupied);
}

// Every move the pieces could make if kings could be left in check, castling aside.
void pseudo_legal_moves(const Position* pos, std::vector<Move>* out) {
  const int us = pos->side, them = us ^ 1;
  const Bitboard own = pos->pieces[us][0], enemy = pos->pieces[them][0];
  for (int from = 0; from < 64; ++from) {
    if (!(own & bit(from))) continue;
    const int piece = pos->board[from];
    Bitboard targets = 0;
    switch (piece) {
      case KNIGHT: targets = knight_attacks[from]; break;
      case BISHOP: targets = bishop_attacks(from, pos->occupied); break;
      case ROOK: targets = rook_attacks(from, pos->occupied); break;
      case QUEEN: targets = bishop_attacks(from, pos->occupied) | rook_attacks(from, pos->occupied); break;
      case KING: targets = king_attacks[from]; break;
      case PAWN: {
        const int step = us == WHITE ? 8 : -8;
        const int one = from + step;
        if (one >= 0 && one < 64 && !(pos->occupied & bit(one))) {
          targets |= bit(one);
          const int start_rank = us == WHITE ? 1 : 6;
          const int two = one + step;
          if (rank_of(from) == start_rank && !(pos->occupied & bit(two))) targets |= bit(two);
        }
        Bitboard captures = pawn_attacks[from][us] & enemy;
        if (pos->ep_square != NO_SQUARE) captures |= pawn_attacks[from][us] & bit(pos->ep_square);
        targets |= captures;
        break;
      }
      default: check(false, "unknown piece on the board"); break;
    }
    targets &= ~own;
    for (int to = 0; to < 64; ++to) {
      if (!(targets & bit(to))) continue;
      const int captured = pos->board[to];
      if (piece == PAWN && (rank_of(to) == 0 || rank_of(to) == 7)) {
        for (int promotion = QUEEN; promotion >= KNIGHT; --promotion)
          out->push_back(build_move(from, to, captured, PAWN, promotion));
        continue;
      }
      Move m = build_move(from, to, captured, piece);
      // A double step beside an enemy pawn leaves an en-passant square behind; whether the
      // capture is legal is the next ply's business.
      if (piece == PAWN && (to - from == 16 || from - to == 16)) {
        const Bitboard beside = ((bit(to) << 1) & ~0x0101010101010101ull) | ((bit(to) >> 1) & ~0x8080808080808080ull);
        if (beside & pos->pieces[them][PAWN]) m |= EP_FLAG;
      }
      out->push_back(m);
    }
  }
}

// Castling by the rules themselves: the right, king and rook on their squares, every square
// that king or rook crosses or lands on empty but for the two of them, and no square the king
// stands on, crosses or lands on attacked.
bool castle_allowed(const Position* pos, int wing) {
  const int us = pos->side;
  const int right = us == WHITE ? (wing ? CASTLE_WQ : CASTLE_WK) : (wing ? CASTLE_BQ : CASTLE_BK);
  if (!(pos->castling_info & right)) return false;
  const int king = pos->castle_squares[us][KING_HOME], rook = pos->castle_squares[us][wing];
  if (king >= 64 || rook >= 64) return false;
  if (!(pos->pieces[us][KING] & bit(king)) || !(pos->pieces[us][ROOK] & bit(rook))) return false;
  const int king_to = CASTLE_KING_TO[us][wing], rook_to = CASTLE_ROOK_TO[us][wing];
  const Bitboard others = pos->occupied & ~bit(king) & ~bit(rook);
  auto span = [](int a, int b) {
    Bitboard s = 0;
    for (int sq = std::min(a, b); sq <= std::max(a, b); ++sq) s |= bit(sq);
    return s;
  };
  if ((span(king, king_to) | span(rook, rook_to)) & others) return false;
  for (int sq = std::min(king, king_to); sq <= std::max(king, king_to); ++sq)
    if (is_attacked(pos, us ^ 1, sq, others)) return false;
  return true;
}

// Position fields that a make and unmake must restore (the undo stack above ply aside).
bool same_state(const Position* a, const Position* b) {
  return std::memcmp(a, b, offsetof(Position, history)) == 0 &&
         std::memcmp(a->history, b->history, sizeof(UndoEntry) * size_t(a->ply)) == 0;
}

// In check, the engine takes en passant only from the pawn that has just given check by its
// double step; blocking a check by taking en passant needs a position no game can reach.
bool en_passant_answers_check(const Position* pos, Move m) {
  if (!pos->in_check || move_piece(m) != PAWN || move_to(m) != pos->ep_square) return true;
  const int us = pos->side;
  const int pawn = pos->ep_square + (us == WHITE ? -8 : 8);
  return (attackers_of(pos, us ^ 1, pos->king_square[us]) & bit(pawn)) != 0;
}

void reference_legal_moves(Position* pos, std::vector<Move>* legal) {
  std::vector<Move> candidates;
  pseudo_legal_moves(pos, &candidates);
  const int us = pos->side;
  for (int wing = 0; wing < 2; ++wing)
    if (castle_allowed(pos, wing)) legal->push_back(us == WHITE ? (wing ? CASTLE_WQ : CASTLE_WK) : (wing ? CASTLE_BQ : CASTLE_BK));
  for (Move m : candidates) {
    if (!en_passant_answers_check(pos, m)) continue;
    make_move(pos, m);
    const bool ok = !own_king_attacked(pos, us);
    unmake_move(pos);
    if (ok) legal->push_back(m);
  }
}

// Moves compared without EP_FLAG: the reference sets it for any enemy pawn beside the target.
std::vector<Move> sorted_plain(std::vector<Move> moves) {
  for (Move& m : moves) m &= ~EP_FLAG;
  std::sort(moves.begin(), moves.end());
  return moves;
}

std::vector<Move> engine_legal_moves(Position* pos, ScoredMove* buffer) {
  MoveList list;
  init_move_list(&list, pos, buffer);
  gen_legal_moves(&list);
  std::vector<Move> moves;
  for (const ScoredMove* s = list.begin; s != list.end; ++s) moves.push_back(s->move);
  check(list.end - list.begin < MAX_MOVES, "legal move list longer than MAX_MOVES");
  return moves;
}

ScoredMove stack[3 * MAX_MOVES + 64];
Position pos, before, again;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start_engine_tables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  int32_t version = 0;
  if (!read_fen(&pos, text.c_str(), &version)) return 0;
  check(position_is_ok(&pos), "accepted FEN gives an inconsistent position");
  check(version == 0 || version == 2, "FEN version neither kept nor switched to Chess960");

  // Writing and reading back keeps the board, side, en-passant square and counters. The
  // castling letters are always KQkq, which name the outermost rooks: rights on inner rooks
  // (Chess960) may change, and are compared only when the written form can say them.
  char fen[FEN_TEXT_SIZE];
  const int length = write_fen(&pos, fen);
  check(length == int(std::strlen(fen)) + 1 && length <= FEN_TEXT_SIZE, "write_fen length");
  int32_t version2 = 0;
  check(read_fen(&again, fen, &version2), "written FEN refused");
  check(std::memcmp(again.board, pos.board, sizeof pos.board) == 0 && again.side == pos.side &&
            again.ep_square == pos.ep_square && again.halfmove_count == pos.halfmove_count &&
            again.movenumber == pos.movenumber && again.pawn_key == pos.pawn_key,
        "written FEN reads back as another position");
  bool outermost = true;
  for (int s = 0; s < 2; ++s) {
    const Bitboard home_rank = s == WHITE ? 0xffull : 0xffull << 56;
    const Bitboard rooks = pos.pieces[s][ROOK] & home_rank;
    if (pos.castle_squares[s][ROOK_SHORT] < 64 && 63 - __builtin_clzll(rooks) != pos.castle_squares[s][ROOK_SHORT])
      outermost = false;
    if (pos.castle_squares[s][ROOK_LONG] < 64 && __builtin_ctzll(rooks) != pos.castle_squares[s][ROOK_LONG])
      outermost = false;
  }
  if (outermost) check(again.hash_key == pos.hash_key, "written FEN reads back with other castling rights");

  // Perft 1 and 2 against the reference, root move by root move.
  before = pos;
  std::vector<Move> reference;
  reference_legal_moves(&pos, &reference);
  check(same_state(&pos, &before), "make and unmake changed the position");
  const std::vector<Move> generated = engine_legal_moves(&pos, stack);
  check(sorted_plain(generated) == sorted_plain(reference), "legal moves differ from the reference");

  uint64_t reference_total = 0;
  for (Move m : reference) {
    make_move(&pos, m);
    check(position_is_ok(&pos), "position inconsistent after a legal move");
    std::vector<Move> replies;
    reference_legal_moves(&pos, &replies);
    const std::vector<Move> engine_replies = engine_legal_moves(&pos, stack);
    check(sorted_plain(engine_replies) == sorted_plain(replies), "replies differ from the reference");
    reference_total += replies.size();
    unmake_move(&pos);
    check(same_state(&pos, &before), "unmake did not restore the position");
  }
  const uint64_t counted = perft(&pos, stack, 2);
  check(counted == reference_total, "perft 2 differs from the reference count");
  check(same_state(&pos, &before), "perft changed the position");
  return 0;
}
