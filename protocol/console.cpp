// Console diagnostics. Lines start with '#', which an xboard interface takes as comments.
#include "protocol/console.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "board/position.h"
#include "engine/engine.h"
#include "protocol/session.h"
#include "eval/eval.h"
#include "platform/platform.h"
#include "protocol/bench.h"
#include "protocol/text.h"
#include "protocol/xboard.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

// Answers typed diagnostic words by printing to stdout. console_command picks the handler and
// refuses while the engine is busy, since the move list and perft use the engine's move stack as
// scratch space. print_position draws the board row by row and lets print_rank_note finish each
// row. perft_command clears idle while it counts, so that lines polled through input_interrupts
// are handled as during a search; idle becoming set again ends the count. Square numbers 0 to 63
// read a1 to h8, and values outside that read "-".
const char* square_name(int sq) {
  static constexpr char NAMES[65][3] = {
      "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
      "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3", "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
      "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5", "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
      "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7", "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8", "-"};
  return NAMES[sq < 0 || sq > 64 ? 64 : sq];
}

// The position a person looks at: under xboard the game position, once there is one.
Position* shown_position(Session* session) {
  GameRecord* game = session->game_area;
  return game && game->position.occupied ? &game->position : &session->search.pos;
}

// by_file: castling rights by their rooks' files, as Chess960 notation has them.
void print_rank_note(const Position* pos, int rank, bool by_file) {
  switch (rank) {
    case 7:
      std::printf("  Move #%d (%s)", pos->movenumber, pos->side == WHITE ? "white" : "black");
      break;
    case 5:
      std::printf("  En passant: %s", square_name(pos->ep_square));
      break;
    case 4: {
      char field[8];
      write_castling_field(pos, by_file, field);
      std::printf("  Castling  : %s", field);
      break;
    }
    case 3:
      std::printf("  HM Clock  : %d", pos->halfmove_count);
      break;
    case 2:
      std::printf("  Kings     : %s %s", square_name(pos->king_square[WHITE]), square_name(pos->king_square[BLACK]));
      break;
    case 1:
      std::printf("  Material  : %d : %d (white : black, pawns and pieces in centipawns, kings not counted)", pos->material[WHITE],
                  pos->material[BLACK]);
      break;
    case 0:
      std::printf("  PoSq      : %d : %d (white : black, piece-square bonus in centipawns for where they stand)", pos->posq[WHITE],
                  pos->posq[BLACK]);
      break;
    default:
      break;
  }
}

void print_position(const Position* pos, bool castling_by_file) {
  char fen[FEN_TEXT_SIZE];
  write_fen(pos, fen, castling_by_file);
  std::printf("\n#   FEN: %s\n#\n#     *------------------------*\n", fen);
  for (int rank = 7; rank >= 0; --rank) {
    char cells[8 * 3 + 1];
    for (int file = 0; file < 8; ++file) {
      const int sq = make_square(file, rank);
      char* cell = cells + 3 * file;
      if (pos->board[sq]) {
        const bool white = colour_on(pos, sq) == WHITE;
        cell[0] = white ? '<' : '[';
        cell[1] = PIECE_LETTERS[pos->board[sq] + (white ? 0 : 7)];
        cell[2] = white ? '>' : ']';
      } else {
        const char c = (file + rank) % 2 ? ' ' : ':';
        cell[0] = cell[1] = cell[2] = c;
      }
    }
    cells[24] = '\0';
    std::printf("#   %d |%s|", rank + 1, cells);
    print_rank_note(pos, rank, castling_by_file);
    std::printf("\n");
  }
  std::printf("#     *------------------------*\n#       a  b  c  d  e  f  g  h \n\n");
}

void print_legal_moves(Session* session, WordReader*) {
  MoveList list;
  init_move_list(&list, &session->search.pos, session->search.state.move_stack);
  gen_legal_moves(&list);
  std::printf("# ------------\n# ");
  for (ScoredMove* m = list.begin; m != list.end; ++m) {
    char text[8];
    format_move(text, m->move, &session->search.pos, session->fen_version);  // as perft and bestmove
    std::printf("%s\n# ", text);
  }
  std::printf("------------\n");
}

void print_hash_entries(Session* session, WordReader*) {
  const Position* pos = &session->search.pos;
  std::printf("# Transposition table:\n");
  if (!session->engine.tt.memory) return;
  const TTBucket* bucket = table_slot<TTBucket>(session->engine.tt, pos->hash_key);
  for (const TTEntry& e : bucket->entries) {
    if (e.key != pos->hash_key) continue;
    char text[8];
    format_move(text, tt_move(e.data), pos, session->fen_version);
    std::printf("# Flag = %d Depth = %d Seq. = %d Value = %d Move = %s\n", tt_flag(e.data), tt_depth(e.data),
                tt_seq_of(e.data), tt_value(e.data), text);
  }
}

// Input is read while a count runs, as during a search: "stop" ends it, "quit" ends the run,
// "isready" is answered; at the end of input the count finishes and prints its line.
bool input_interrupts(void* context) {
  Session* session = static_cast<Session*>(context);
  call_hook(session->engine.hooks, &SearchHooks::poll_input, session);
  return session->engine.stop_requested;
}

// Prints one line per root move and the total with timing, as "# perft N: ...".
void perft_command(Session* session, Position* pos, int depth) {
  // Each ply's list needs room in the move stack (and no deeper count would ever finish).
  if (depth > MOVE_STACK_SIZE / MAX_MOVES) depth = MOVE_STACK_SIZE / MAX_MOVES;
  ScoredMove* stack = session->search.state.move_stack;
  PerftInterrupt interrupt{input_interrupts, session, 0, false};
  mark_search_running(&session->engine);  // commands now act as during a search
  session->counting = true;
  const uint32_t start = tick_count();
  uint64_t nodes = depth <= 0 ? 1 : 0;
  if (depth > 0) {
    MoveList list;
    init_move_list(&list, pos, stack);
    gen_legal_moves(&list);
    for (ScoredMove* m = list.begin; m != list.end && !interrupt.stopped; ++m) {
      make_move(pos, m->move);
      const uint64_t count = perft_until(pos, list.end, depth - 1, &interrupt);
      unmake_move(pos);
      if (interrupt.stopped) break;
      nodes += count;
      char text[8];
      format_move(text, m->move, pos, session->fen_version);
      std::printf("# %s: %" PRIu64 "\n", text, count);
    }
  }
  mark_search_over(&session->engine);
  session->counting = false;
  const uint32_t ms = tick_count() - start;
  const uint64_t nps = nodes * 1000 / (ms ? ms : 1);
  std::printf("# perft %d: %" PRIu64 " nodes %u ms %" PRIu64 " nps%s\n", depth, nodes, ms, nps,
              interrupt.stopped ? " (stopped)" : "");
}

void show_position(Session* session, WordReader*) {
  print_position(shown_position(session), session->fen_version == FEN_CHESS960);
}

void count_perft(Session* session, WordReader* rest) {
  Position copy = *shown_position(session);  // perft must not disturb the position
  const char* depth = next_word(rest);
  perft_command(session, &copy, depth ? parse_int(depth) : 1);
}

void run_bench(Session* session, WordReader*) { bench_command(session); }

void show_eval(Session* session, WordReader*) {
  // With the main search's caches, as its search would evaluate the shown position.
  SearchContext* ctx = &session->search;
  std::printf("# eval: %d\n", evaluate(shown_position(session), &ctx->caches, &ctx->stats, -MATE_SCORE, MATE_SCORE));
}

struct ConsoleCommand {
  const char* word;
  bool whole_word;  // the word must be this one; else any word that begins with it
  void (*run)(Session* session, WordReader* rest);
};

// Matched in this order: "printposition" before "prin", which begins it.
constexpr ConsoleCommand COMMANDS[] = {
    {"printposition", false, show_position},
    {"legalmove",     false, print_legal_moves},
    {"prin",          false, print_hash_entries},
    {"perft",         true,  count_perft},
    {"bench",         true,  run_bench},
    {"eval",          true,  show_eval},
};

const ConsoleCommand* find_command(const char* word) {
  for (const ConsoleCommand& c : COMMANDS)
    if (c.whole_word ? !std::strcmp(word, c.word) : begins_with(word, c.word)) return &c;
  return nullptr;
}

}  // namespace

int console_command(Session* session, const char* word, WordReader* rest) {
  if (session->engine.search_running) return 0;
  const ConsoleCommand* command = find_command(word);
  if (!command) return 0;
  command->run(session, rest);
  return 1;
}
