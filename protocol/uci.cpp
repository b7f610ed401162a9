// The UCI front end. Commands and option names are matched by their beginning, in table order.
//
// Command        may arrive during a search
// isready        yes: answered at once
// ponderhit      yes
// stop           yes
// setoption      ignored while searching
// ucinewgame     ignored while searching
// position ...   ignored while searching
// go ...         no
// debug          yes
// quit           yes: ends at once
// anything else  a console diagnostic, carried out only while idle
#include "protocol/uci.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "platform/platform.h"
#include "protocol/console.h"
#include "protocol/text.h"
#include "protocol/input.h"
#include "protocol/report.h"
#include "protocol/uci_search.h"
#include "search/search.h"
#include "search/tables.h"
#include "engine/engine.h"

namespace {

constexpr const char* VERSION = "0.9.2";

// The legal move that the text names, or NO_MOVE.
Move legal_move_from_text(Engine* engine, const char* text, ScoredMove* buffer) {
  const Move m = parse_move(text, &engine->pos);
  return m != NO_MOVE && is_legal_move(&engine->pos, m, buffer) ? m : NO_MOVE;
}

// "fen": the next six words joined, each followed by one blank.
int read_fen_words(Engine* engine, WordReader* words) {
  char text[MAX_FEN_TEXT + 1];
  return join_fen_words(words, text) && read_fen(&engine->pos, text, &engine->fen_version);
}

// "moves": each word is made at once; the first word that is not a legal move ends the list.
void make_move_words(Engine* engine, WordReader* words) {
  while (const char* word = next_word(words)) {
    history_make_room(&engine->pos);
    const Move m = legal_move_from_text(engine, word, engine->state.move_stack);
    if (m == NO_MOVE) return;
    make_move(&engine->pos, m);
  }
}

// "searchmoves": the named legal moves become the root list, in the order given.
void set_search_moves(Engine* engine, WordReader* words) {
  MoveList* root = &engine->state.plies[0].moves;
  ScoredMove* legal_buffer = engine->state.move_stack + MOVE_STACK_SIZE / 2;
  init_move_list(root, &engine->pos, engine->state.move_stack);
  const char* word;
  while ((word = next_word(words)) && root->end - root->begin < MOVE_STACK_SIZE / 4) {
    const Move m = legal_move_from_text(engine, word, legal_buffer);
    bool repeated = false;
    for (const ScoredMove* s = root->begin; s != root->end; ++s) repeated |= s->move == m;
    if (m == NO_MOVE || repeated) continue;
    root->end->move = m;
    root->end->score = 0;
    ++root->end;
  }
  root->count = root->sort_limit = int32_t(root->end - root->begin);
  engine->limits.searchmoves = 1;
}

// Resizes a table; with debug output on, says so when less memory than asked was had.
int set_table_size(Engine* engine, int table, int megabytes) {
  static constexpr const char* NAMES[3] = {"Transposition table", "Evaluation cache", "Pawn cache"};
  const int wanted = table_size_wanted(megabytes);
  const int got = resize_table(engine, table, megabytes);
  if (got != wanted) {
    char text[128];
    std::snprintf(text, sizeof text, "%s: %d MB not available, using %d MB", NAMES[table], wanted, got);
    debug_line(engine, text);
  }
  return got != 0;
}

enum OptionResult : int { OPTION_FAILED = 0, OPTION_DONE = 1 };

// "setoption name <Name> value <V>", read from the option's name on: "value" is skipped
// unchecked. Options that take no value leave the following words to the dispatcher.
int set_option(Engine* engine, WordReader* words) {
  const char* name = next_word(words);
  if (!name) return OPTION_FAILED;
  WordReader ahead = *words;
  const char* value = next_word(&ahead) ? next_word(&ahead) : nullptr;
  auto take_value = [&] {
    *words = ahead;
    return value;
  };
  auto table_option = [&](int table) {
    if (!take_value() || parse_int(value) == 0) return OPTION_FAILED;
    return set_table_size(engine, table, parse_int(value)) ? OPTION_DONE : OPTION_FAILED;
  };
  if (begins_with(name, "Hash")) return table_option(TABLE_TT);
  if (begins_with(name, "Eval_Cache_MB")) return table_option(TABLE_EVAL_CACHE);
  if (begins_with(name, "Pawn_Info_Cache_MB")) return table_option(TABLE_PAWN_CACHE);
  if (begins_with(name, "Clear_Hash")) {
    clear_tables(engine);
    return OPTION_DONE;
  }
  if (begins_with(name, "Ponder")) return OPTION_DONE;
  if (begins_with(name, "MultiPV")) {
    if (!take_value() || parse_int(value) == 0) return OPTION_FAILED;
    const int n = parse_int(value);
    engine->multipv = n < 1 ? 1 : n > MAX_PV_LINES ? MAX_PV_LINES : n;
    return OPTION_DONE;
  }
  if (begins_with(name, "FEN_Version")) {
    if (!take_value()) return OPTION_FAILED;
    engine->fen_version = begins_with(value, "Standard") ? FEN_STANDARD
                        : begins_with(value, "X-FEN")    ? FEN_XFEN
                        : begins_with(value, "Chess960") ? FEN_CHESS960
                                                         : FEN_ARENA;
    return OPTION_DONE;
  }
  if (begins_with(name, "UCI_ShowCurrLine")) return OPTION_FAILED;
  if (begins_with(name, "UCI_Chess960")) {
    // An interface in Chess960 mode reads castling only as king takes rook, and in standard
    // mode only as the king's two-square step. The value is looked at but not consumed,
    // like the other options that take none.
    if (value && begins_with(value, "true")) engine->fen_version = FEN_CHESS960;
    if (value && begins_with(value, "false")) engine->fen_version = FEN_STANDARD;
    return OPTION_DONE;
  }
  if (begins_with(name, "Info_Depth")) {
    if (!take_value()) return OPTION_FAILED;
    engine->info_depth = parse_int(value);
    return OPTION_DONE;
  }
  if (begins_with(name, "UCI_LimitStrength")) {
    if (!take_value()) return OPTION_FAILED;
    engine->strength.limit = begins_with(value, "true");
    return OPTION_DONE;
  }
  if (begins_with(name, "UCI_Elo")) {
    if (!take_value()) return OPTION_FAILED;
    engine->strength.elo = std::clamp(parse_int(value), MIN_ELO, MAX_ELO);
    return OPTION_DONE;
  }
  return OPTION_FAILED;
}

// The limit a "go" word sets, or null.
int32_t* limit_field(Engine* engine, const char* word) {
  SearchLimits* l = &engine->limits;
  if (begins_with(word, "movestogo")) return &l->movestogo;
  if (begins_with(word, "wtime")) return &l->wtime;
  if (begins_with(word, "btime")) return &l->btime;
  if (begins_with(word, "winc")) return &l->winc;
  if (begins_with(word, "binc")) return &l->binc;
  if (begins_with(word, "depth")) return &l->depth;
  if (begins_with(word, "nodes")) return &l->nodes;
  if (begins_with(word, "mate")) return &l->mate;
  if (begins_with(word, "movetime")) return &l->movetime;
  return nullptr;
}

}  // namespace

void uci_print_identification() {
  std::printf("id name Mavo %s\n", VERSION);
  std::printf("id author Pendrel\n");
  std::printf("option name %s type spin default %d min 1 max %d\n", "Hash", DEFAULT_TT_MB, MAX_TABLE_MB);
  std::printf("option name %s type spin default %d min 1 max %d\n", "Eval_Cache_MB", DEFAULT_EVAL_CACHE_MB, MAX_TABLE_MB);
  std::printf("option name %s type spin default %d min 1 max %d\n", "Pawn_Info_Cache_MB", DEFAULT_PAWN_CACHE_MB,
              MAX_TABLE_MB);
  std::printf("option name %s type button\n", "Clear_Hash");
  std::printf("option name %s type check default true\n", "Ponder");
  std::printf("option name %s type spin default %d min 1 max %d\n", "MultiPV", DEFAULT_MULTIPV, MAX_PV_LINES);
  std::printf("option name %s type combo ", "FEN_Version");
  std::printf("var Standard var X-FEN var Chess960 var Arena default Standard\n");
  std::printf("option name %s type check default false\n", "UCI_ShowCurrLine");
  std::printf("option name %s type check default false\n", "UCI_Chess960");
  std::printf("option name %s type spin default %d min 1 max %d\n", "Info_Depth", DEFAULT_INFO_DEPTH, MAX_PLY);
  std::printf("option name %s type check default false\n", "UCI_LimitStrength");
  std::printf("option name %s type spin default %d min %d max %d\n", "UCI_Elo", DEFAULT_ELO, MIN_ELO, MAX_ELO);
  std::printf("uciok\n");
}

int uci_handle_line(Engine* engine) {
  WordReader words = read_words(engine->line_buffer);
  const bool searching = !engine->idle;

  while (const char* w = next_word(&words)) {
    if (begins_with(w, "isready")) {
      std::printf("readyok\n");
      return 1;
    }
    if (begins_with(w, "ponderhit")) {
      if (searching && engine->pondering) ponder_hit(engine);
      engine->pondering = 0;
      return 1;
    }
    if (begins_with(w, "stop")) {
      engine->idle = 1;
      return 1;
    }
    if (begins_with(w, "setoption")) {
      if (searching) return 0;  // a table must not change under a running search
      if (!next_word(&words) || !set_option(engine, &words)) return 0;  // skips "name"
      continue;
    }
    if (begins_with(w, "ucinewgame")) {
      if (searching) return 0;
      clear_tables(engine);
      clear_search(engine);
      seed_strength(engine);
      return 1;
    }
    if (begins_with(w, "position")) {
      if (searching) return 0;
      continue;
    }
    if (begins_with(w, "startpos")) {
      if (searching) return 0;
      set_start_position(&engine->pos);
      continue;
    }
    if (begins_with(w, "fen")) {
      if (searching || !read_fen_words(engine, &words)) return 0;
      continue;
    }
    if (!begins_with(w, "movestogo") && begins_with(w, "moves")) {
      if (!searching) make_move_words(engine, &words);
      return 1;
    }
    if (begins_with(w, "go")) {
      engine->idle = 0;
      continue;
    }
    if (begins_with(w, "ponder")) {
      engine->pondering = 1;
      continue;
    }
    if (int32_t* field = limit_field(engine, w)) {
      const char* number = next_word(&words);
      if (!number) return 0;
      *field = parse_int(number);
      if (field == &engine->limits.depth && *field > MAX_PLY) *field = MAX_PLY;
      continue;
    }
    if (begins_with(w, "infinite")) {
      engine->limits.infinite = 1;
      continue;
    }
    if (begins_with(w, "searchmoves")) {
      if (!searching) set_search_moves(engine, &words);
      return 1;
    }
    if (begins_with(w, "debug")) {
      const char* state = next_word(&words);
      engine->debug_output = state && begins_with(state, "on");
      continue;
    }
    if (begins_with(w, "register")) continue;
    if (begins_with(w, "quit")) quit_engine(engine);
    console_command(engine, w, &words);
    return 1;
  }
  return 1;
}

void uci_loop() {
  static Engine engine;  // large, and lives for the whole run
  uci_print_identification();
  engine_reset(&engine);
  allocate_tables(&engine);
  engine.protocol = PROTOCOL_UCI;
  engine.hooks = uci_search_hooks();

  for (;;) {
    read_command_line(&engine);
    uci_handle_line(&engine);
    if (engine.idle) continue;
    if (!search_root(&engine)) {
      // An interface waits for "bestmove" whatever happens: the null move says there is none.
      std::printf("info string Error: No legal moves\n");
      uci_wait_for_stop(&engine);
      std::printf("bestmove 0000\n");
    }
    clear_search(&engine);
  }
}
