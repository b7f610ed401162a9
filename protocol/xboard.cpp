// The xboard front end: the loop, the dispatcher, features, options and time controls.
// Commands are matched by their beginning, in table order. Every command may arrive during
// a search; those that change the game stop it first, as the table marks (they raise the
// stop request).
#include "protocol/xboard.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/makemove.h"
#include "board/notation.h"
#include "board/position.h"
#include "engine/engine.h"
#include "protocol/session.h"
#include "engine/version.h"
#include "platform/line_reader.h"
#include "platform/platform.h"
#include "protocol/console.h"
#include "protocol/input.h"
#include "protocol/options.h"
#include "protocol/report.h"
#include "protocol/text.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/syzygy.h"
#include "search/tables.h"

namespace {

constexpr int32_t MAX_TIME_MS = 100000000;  // beyond a day

struct Feature {
  const char* name;
  const char* value;
  bool essential;
};

// "variants" names normal chess too: interfaces refuse standard games to an engine that
// announces only fischerandom. Essential: the features Mavo needs the interface to grant
// (without "usermove" a move would be read as a command); one it announces as 0 asks for
// nothing, and a refusal of it changes nothing.
constexpr Feature FEATURES[] = {
    {"ping", "1", false},     {"setboard", "1", true},  {"san", "0", false},
    {"usermove", "1", true}, {"time", "0", false},     {"draw", "1", false},
    {"sigint", "0", false},   {"sigterm", "0", false},  {"reuse", "1", false},
    {"analyze", "1", false},  {"myname", ENGINE_NAME_QUOTED, false},
    {"variants", "\"normal,fischerandom\"", false},     {"colors", "0", false},
    {"ics", "0", false},      {"pause", "0", false},    {"nps", "1", false},
    {"debug", "1", false},    {"memory", "1", false},   {"smp", "1", false},
    {"playother", "1", false},
#if MAVO_SYZYGY
    {"egt", "\"syzygy\"", false},  // "egtpath syzygy" names the tables' folders
#endif
};

GameRecord* game_of(Session* session) { return session->game_area; }

bool has_position(const GameRecord* game) { return game->position.occupied != 0; }

// A legal move of the game position, in any text the move reader accepts.
bool is_game_move(GameRecord* game, const char* word) {
  if (!has_position(game)) return false;
  const Move m = parse_move(word, &game->position);
  return m != NO_MOVE && is_legal_move(&game->position, m, game->move_buffer);
}

// Move text by its form: from and to squares with an optional promotion piece, or castling.
bool is_move_text(const char* word) {
  for (const char* castling : {"O-O", "0-0", "O-O-O", "0-0-0"})
    if (std::strcmp(word, castling) == 0) return true;
  const auto square = [](const char* s) { return s[0] >= 'a' && s[0] <= 'h' && s[1] >= '1' && s[1] <= '8'; };
  const size_t n = std::strlen(word);
  return (n == 4 || (n == 5 && std::strchr("qrbnQRBN", word[4]))) && square(word) && square(word + 2);
}

int not_legal_now(const char* word) {
  std::printf("Error (command not legal now): %s\n", word);
  return 0;
}

int unknown_command(const char* word) {
  char text[64];
  printable_word(word, text, sizeof text);
  std::printf("Error (unknown command): %s\n", text);
  return 0;
}

// Times an interface may send are brought into 0 .. MAX_TIME_MS, so clock sums stay in range.
int32_t clamp_ms(double ms) { return ms <= 0 || ms != ms ? 0 : ms >= MAX_TIME_MS ? MAX_TIME_MS : int32_t(ms); }

// "m:s" as milliseconds, or a decimal number of the given unit.
int32_t text_to_ms(const char* text, double unit_ms) {
  const char* colon = std::strchr(text, ':');
  if (colon) return clamp_ms(double(parse_int(text)) * 60000.0 + double(parse_int(colon + 1)) * 1000.0);
  return clamp_ms(std::atof(text) * unit_ms);
}

// "5" (minutes), "2:30" (minutes and seconds) or "0.5" (minutes).
int32_t minutes_to_ms(const char* text) { return text_to_ms(text, 60000.0); }

// Seconds, whole or with a fraction ("0.1" is 100 ms), or "m:s".
int32_t seconds_to_ms(const char* text) { return text_to_ms(text, 1000.0); }

// An option's value, set at once or, for a row that waits for the search (table sizes,
// threads), at the end of the running search.
void set_option_row(Session* session, const OptionRow* row, int32_t value) {
  GameRecord* game = game_of(session);
  if (game->searching && row->waits_for_search) {
    game->pending_options[row - option_rows().data()] = {true, value};
    return;
  }
  row->apply(session, row, {value, nullptr});  // a failed allocation is not reported
}

void apply_pending_options(Session* session) {
  GameRecord* game = game_of(session);
  for (const OptionRow& row : option_rows()) {
    PendingOption* pending = &game->pending_options[&row - option_rows().data()];
    if (pending->waiting) set_option_row(session, &row, pending->value);
    *pending = PendingOption{};
  }
}

// An optional sign and digits, then at most blanks.
bool is_integer(const char* text) {
  text += *text == '-' || *text == '+';
  const size_t digits = std::strspn(text, "0123456789");
  return digits > 0 && text[digits + std::strspn(text + digits, " ")] == '\0';
}

bool is_count(const char* text) { return std::strspn(text, "0123456789") == std::strlen(text) && *text; }

// Text from the input made safe to print back, its blanks kept: at most `length` bytes of it,
// each word as printable_word writes it.
struct Shown {
  char text[96];
};

Shown shown(const char* input, size_t length = SIZE_MAX) {
  Shown out{};
  size_t n = 0;
  const char* end = input + std::min(length, std::strlen(input));
  while (input < end && n + 8 < sizeof out.text) {
    if (*input == ' ') {
      out.text[n++] = *input++;
      continue;
    }
    char word[sizeof out.text];
    size_t k = 0;
    while (input < end && *input != ' ' && k + 1 < sizeof word) word[k++] = *input++;
    word[k] = '\0';
    printable_word(word, out.text + n, sizeof out.text - n);
    n += std::strlen(out.text + n);
  }
  out.text[n] = '\0';
  return out;
}

int bad_argument(const char* word, const char* argument) {
  std::printf("Error (bad argument): %s %s\n", word, shown(argument).text);
  return 0;
}

// "option NAME=VALUE", the rest of the line: a name may have blanks. A name Mavo does not
// offer, or a value that is no number or lies outside the option's range, is refused and the
// value kept.
int option(Session* session, const char* word, WordReader* words) {
  const char* text = words->next;
  while (*text == ' ') ++text;
  if (!*text) return 1;
  const char* equals = std::strchr(text, '=');
  const OptionRow* entry = find_option(text, PROTOCOL_XBOARD);
  if (!entry) {
    std::printf("Error (unknown option): %s\n", shown(text, equals ? size_t(equals - text) : SIZE_MAX).text);
    return 0;
  }
  if (!equals || !is_integer(equals + 1)) return bad_argument(word, text);
  const int value = parse_int(equals + 1);
  const int32_t low = entry->type == OPTION_CHECK ? 0 : entry->min;
  const int32_t high = entry->type == OPTION_CHECK ? 1 : entry->max;
  if (value < low || value > high) {
    std::printf("Error (value out of range %d to %d): %s %s\n", low, high, word, shown(text).text);
    return 0;
  }
  set_option_row(session, entry, value);
  return 1;
}

// Both clocks at the start of their time control.
void restart_clocks(GameRecord* game) {
  for (int c = WHITE; c <= BLACK; ++c) {
    game->clock[c].time_left = game->control[c].base_time;
    game->clock[c].moves_to_go = game->control[c].moves_per_control;
  }
}

// A whole number text, such as strtod reads to its end.
bool is_number(const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(value);
}

// Minutes: "5", "0.5" or "2:30".
bool is_minutes(const char* text) {
  const char* colon = std::strchr(text, ':');
  if (!colon) return is_number(text);
  const size_t digits = std::strspn(text, "0123456789");
  return digits > 0 && text + digits == colon && colon[1] != '\0' &&
         std::strspn(colon + 1, "0123456789") == std::strlen(colon + 1);
}

// "level MPS BASE INC". A malformed one is refused and the one before kept. A clock of 0 is
// a clock: python-chess sends "level 0 0:00 0" below a second and "time" right after.
int level(Session* session, const char*, WordReader* words) {
  const char* mps = next_word(words);
  const char* base = mps ? next_word(words) : nullptr;
  const char* increment = base ? next_word(words) : nullptr;
  if (!mps) return 1;
  if (!increment) {
    std::printf("Error (bad time control): level %s%s%s\n", mps, base ? " " : "", base ? base : "");
    return 0;
  }
  const bool digits = std::strspn(mps, "0123456789") == std::strlen(mps);
  const TimeControl control{minutes_to_ms(base), seconds_to_ms(increment), parse_int(mps)};
  if (!digits || !is_minutes(base) || !is_number(increment)) {
    std::printf("Error (bad time control): level %s %s %s\n", mps, base, increment);
    return 0;
  }
  GameRecord* game = game_of(session);
  game->control[WHITE] = game->control[BLACK] = control;
  restart_clocks(game);
  game->has_clock = true;
  game->move_time = 0;
  game->has_move_time = false;
  session->engine.limits.movetime = 0;
  return 1;
}

// "time N" and "otim N", in centiseconds.
int tell_time(GameRecord* game, int which, const char* word, const char* argument) {
  if (!argument) return 1;
  if (std::strspn(argument + (*argument == '-'), "0123456789") != std::strlen(argument + (*argument == '-'))) {
    std::printf("Error (bad argument): %s %s\n", word, argument);
    return 0;
  }
  game->told_time[which] = clamp_ms(double(parse_int(argument)) * 10.0);
  game->told |= 1 << which;
  game->has_clock = true;
  return 1;
}

// "setboard": four to six words joined, each followed by one blank. A refused text leaves
// the game as it was, and the interface is told so.
int setboard(Session* session, const char*, WordReader* words) {
  char text[MAX_FEN_TEXT + 1];
  GameRecord* game = game_of(session);
  // After "variant fischerandom" castling stays "O-O": a Shredder-FEN must not switch it.
  int32_t dialect = session->fen_version;
  if (!join_fen_words(words, text) || !read_fen(&game->position, text, &dialect)) {
    std::printf("tellusererror Illegal position\n");
    return 1;
  }
  if (!game->chess960) session->fen_version = dialect;
  game->ponder_move = 0;
  game->game_changed = true;
  game->search_finished = false;
  return 1;
}

void take_back(Session* session) {
  GameRecord* game = game_of(session);
  if (game->position.ply == 0) return;  // nothing to take back
  unmake_move(&game->position);
  game->ponder_move = 0;
  game->game_changed = true;
  game->search_finished = false;
}

int new_game(Session* session, const char*, WordReader*) {
  GameRecord* game = game_of(session);
  set_start_position(&game->position);
  seed_strength(&session->engine);
  game->clock[WHITE].running = game->clock[BLACK].running = false;
  game->ponder_move = 0;
  game->force = false;
  game->mode = MODE_WAIT;
  game->game_changed = true;
  game->search_finished = false;
  clear_clocks(&session->engine);
  game->nps = 0;
  // "st" may come before or after "new"; either way it holds for the game.
  session->engine.limits.movetime = game->move_time;
  if (!game->has_move_time) restart_clocks(game);
  // A normal game after a Chess960 one writes castling as the king's two-square step again.
  if (game->chess960) {
    game->chess960 = false;
    session->fen_version = FEN_STANDARD;
  }
  return 1;
}

int rejected(Session*, const char*, WordReader* words) {
  const char* feature = next_word(words);
  if (!feature) return 1;
  for (const Feature& f : FEATURES) {
    if (!begins_with(feature, f.name)) continue;
    if (f.essential) {
      std::printf("# Feature \"%s\" is essential for ", feature);
      std::printf("%s to work correctly.\n", ENGINE_NAME);
    }
    return 1;
  }
  return 1;
}

// The game's clocks as the search's limits; movestogo is the side to move's.
void copy_clocks(Session* session) {
  GameRecord* game = game_of(session);
  SearchLimits* l = &session->engine.limits;
  l->wtime = game->clock[WHITE].time_left;
  l->btime = game->clock[BLACK].time_left;
  l->winc = game->control[WHITE].increment;
  l->binc = game->control[BLACK].increment;
  l->movestogo = game->clock[session->search.pos.side].moves_to_go;
  l->clocks_given = game->has_clock ? (1 << WHITE) | (1 << BLACK) : 0;
  l->movetime = game->move_time;
  l->movetime_given = game->has_move_time;
  // Under "nps" the seconds of "st" are paid in nodes (python-chess's node limit is
  // "nps 1" and "st N"); the clocks stay clocks.
  l->nodes = node_budget(game);
  if (l->nodes) {
    l->movetime = 0;
    l->movetime_given = false;
    // The nodes are the whole limit. The clock that "st" leaves running down below zero
    // would otherwise cut every move after the first to the first iteration.
    l->wtime = l->btime = l->winc = l->binc = l->movestogo = 0;
    l->clocks_given = 0;
  }
}

// Prepares the engine for the search the mode asks for; false when there is none to run.
bool prepare_search(Session* session) {
  GameRecord* game = game_of(session);
  if (!has_position(game)) {
    game->mode = MODE_WAIT;
    return false;
  }
  session->search.pos = game->position;
  mark_search_running(&session->engine);
  session->engine.pondering = false;
  game->ponder_miss = false;
  game->game_changed = false;
  game->stop_commanded = false;
  game->played = false;
  // Lines held from an earlier ponder search belong to a search that is over.
  release_output(game, false);
  switch (game->mode) {
    case MODE_THINK:
      session->engine.limits.infinite = false;  // a finished analysis must not leave the clock off
      copy_clocks(session);
      return true;
    case MODE_PONDER: {
      if (!is_legal_move(&session->search.pos, game->ponder_move, game->move_buffer)) {
        game->mode = MODE_WAIT;
        mark_search_over(&session->engine);
        return false;
      }
      make_move(&session->search.pos, game->ponder_move);
      session->engine.pondering = true;
      session->engine.limits.infinite = false;
      std::printf("Hint: %s\n", game->hint);
      copy_clocks(session);
      // Pondering has no node limit: the move pondered on is searched afresh under one.
      session->engine.limits.nodes = 0;
      game->holding_output = true;
      game->held_since = game->tick();
      return true;
    }
    case MODE_ANALYZE:
      // An analysis has no limit but the interface's: none left by an earlier "nps".
      session->engine.limits.infinite = true;
      session->engine.limits.nodes = 0;
      return true;
    default:
      mark_search_over(&session->engine);
      return false;
  }
}


// The commands. Each returns 0 after an error or an ignored command, as xboard_dispatch does.

int protover(Session* session, const char*, WordReader*) {
  game_of(session)->protover = 2;
  send_features();
  return 1;
}

int go(Session* session, const char* word, WordReader*) {
  GameRecord* game = game_of(session);
  if (game->mode != MODE_WAIT || !has_position(game)) return not_legal_now(word);
  take_told_times(game, game->position.side);
  game->clock[game->position.side].running = true;
  game->last_clock_event = game->tick();
  game->force = false;
  game->mode = MODE_THINK;
  session->engine.limits.infinite = false;
  game->search_finished = false;
  return 1;
}

int usermove(Session* session, const char*, WordReader* words) { return xboard_usermove(session, words); }

// Taken note of, or done by stopping the search: nothing more to do.
int nothing_to_do(Session*, const char*, WordReader*) { return 1; }

int quit(Session* session, const char*, WordReader*) { quit_engine(session); }

int ping(Session* session, const char*, WordReader* words) {
  GameRecord* game = game_of(session);
  const char* token = next_word(words);
  // The token comes back as sent (made printable): an interface matches it as text.
  printable_word(token ? token : "", game->ping, sizeof game->ping);
  game->ping_waiting = true;
  // Pondering and analysis go on until a command ends them: their ping is answered now.
  // The engine's own thinking answers after its move.
  if (game->searching && (game->mode == MODE_PONDER || game->mode == MODE_ANALYZE)) answer_ping(game);
  return 1;
}

// "result" and "exit": the game or the analysis is over.
int end_game(Session* session, const char*, WordReader*) {
  GameRecord* game = game_of(session);
  game->mode = MODE_WAIT;
  game->search_finished = false;
  return 1;
}

int variant(Session* session, const char*, WordReader* words) {
  // Interfaces send X-FEN and take "O-O" from a Chess960 engine.
  const char* name = next_word(words);
  if (!name || std::strcmp(name, "normal") == 0) return 1;
  if (!begins_with(name, "fischerandom")) {
    std::printf("Error (unsupported variant): %s\n", shown(name).text);
    return 0;
  }
  game_of(session)->chess960 = true;
  session->fen_version = FEN_ARENA;
  return 1;
}

int force(Session* session, const char*, WordReader*) {
  GameRecord* game = game_of(session);
  game->clock[WHITE].running = game->clock[BLACK].running = false;
  game->force = true;
  game->mode = MODE_WAIT;
  game->search_finished = false;
  return 1;
}

int playother(Session* session, const char* word, WordReader*) {
  GameRecord* game = game_of(session);
  if (game->mode != MODE_WAIT || !has_position(game)) return not_legal_now(word);
  game->clock[game->position.side].running = true;
  game->last_clock_event = game->tick();
  game->mode = MODE_WAIT;
  game->force = false;
  return 1;
}

// "white" and "black" belong to protocol version 1.
int unknown(Session*, const char* word, WordReader*) { return unknown_command(word); }

int st(Session* session, const char* word, WordReader* words) {
  // "st 0" is a time per move too: the first iteration's move at once.
  if (const char* seconds = next_word(words)) {
    if (*seconds == '-' || !is_minutes(seconds)) return bad_argument(word, seconds);
    GameRecord* game = game_of(session);
    game->move_time = seconds_to_ms(seconds);
    game->has_move_time = true;
    session->engine.limits.movetime = game->move_time;
  }
  return 1;
}

int sd(Session* session, const char* word, WordReader* words) {
  // "sd 0" asks for the first iteration only.
  if (const char* depth = next_word(words)) {
    if (!is_count(depth)) return bad_argument(word, depth);
    session->engine.limits.depth = std::clamp(parse_int(depth), 1, MAX_PLY);
  }
  return 1;
}

int nps(Session* session, const char* word, WordReader* words) {
  if (const char* rate = next_word(words)) {
    if (!is_count(rate)) return bad_argument(word, rate);
    game_of(session)->nps = std::clamp(parse_int(rate), 0, INT32_MAX);
  }
  return 1;
}

int time_command(Session* session, const char* word, WordReader* words) {
  return tell_time(game_of(session), 0, word, next_word(words));
}

int otim(Session* session, const char* word, WordReader* words) {
  return tell_time(game_of(session), 1, word, next_word(words));
}

int hint(Session* session, const char*, WordReader*) {
  GameRecord* game = game_of(session);
  if (game->hint[0]) std::printf("Hint: %s\n", game->hint);
  return 1;
}

int undo(Session* session, const char*, WordReader*) {
  take_back(session);
  return 1;
}

// Takes back a move pair: the person's move and the engine's answer.
int remove_command(Session* session, const char*, WordReader*) {
  take_back(session);
  take_back(session);
  return 1;
}

int hard(Session* session, const char*, WordReader*) {
  game_of(session)->ponder = true;
  return 1;
}

int easy(Session* session, const char*, WordReader*) {
  game_of(session)->ponder = false;
  return 1;
}

int post(Session* session, const char*, WordReader*) {
  game_of(session)->nopost = false;
  return 1;
}

int nopost(Session* session, const char*, WordReader*) {
  game_of(session)->nopost = true;
  return 1;
}

int analyze(Session* session, const char* word, WordReader*) {
  GameRecord* game = game_of(session);
  if (game->mode == MODE_THINK || !has_position(game)) return not_legal_now(word);
  session->engine.stop_requested = true;
  game->mode = MODE_ANALYZE;
  game->search_finished = false;
  return 1;
}

// "memory" is the budget for all tables: every thread has its own evaluation and pawn caches,
// and the transposition table takes the rest, at least 1 MB.
void fit_tables_to_memory(Session* session, int threads) {
  const int caches = threads * (DEFAULT_EVAL_CACHE_MB + DEFAULT_PAWN_CACHE_MB);
  const int tt_mb = std::max(game_of(session)->memory_mb - caches, 1);
  for (const OptionRow& row : option_rows())
    if (row.table != TABLE_COUNT) set_option_row(session, &row, row.table == TABLE_TT ? tt_mb : option_default(&row));
}

int memory(Session* session, const char* word, WordReader* words) {
  if (const char* size = next_word(words)) {
    if (!is_count(size)) return bad_argument(word, size);
    game_of(session)->memory_mb = parse_int(size);
    fit_tables_to_memory(session, session->engine.threads);
  }
  return 1;
}

// "egtpath syzygy PATH": the folders of the endgame tables, the rest of the line (a folder
// may have blanks). Not while a search may probe the tables.
int egtpath(Session* session, const char* word, WordReader* words) {
  const char* kind = next_word(words);
  if (!kind || std::strcmp(kind, "syzygy") != 0 || !syzygy_compiled()) return 1;
  if (game_of(session)->searching) return not_legal_now(word);
  load_syzygy_path(session, trimmed_rest(words));
  return 1;
}

// For a person at a console: what can be typed.
int help(Session*, const char*, WordReader*) {
  static const char* const LINES[] = {
      "new                  a new game: you have White, Mavo Black",
      "e2e4, usermove e2e4  your move (e1g1 or O-O castles, e7e8q promotes); Mavo answers",
      "go                   Mavo plays the side to move; playother: the other side",
      "force                Mavo stops playing: moves are only recorded",
      "?                    move now",
      "level 40 5 0         40 moves in 5 minutes (0 5 3: the game in 5 minutes, 3 s a move)",
      "st 2, sd 8           2 seconds a move; search 8 plies deep",
      "setboard <FEN>       set up a position",
      "undo, remove         take back one move, or two",
      "hint                 the reply Mavo expects",
      "analyze, exit        analyse the game's position until exit; moves follow the game",
      "hard, easy           think on your time, or not",
      "post, nopost         show thinking lines, or not",
      "printposition        the board; also legalmoves, printhash, perft N, eval, bench",
      "quit                 end the program",
  };
  for (const char* line : LINES) std::printf("# %s\n", line);
  return 1;
}

// "cores N": the threads to search with, within the budget of "memory" when it came first.
int cores(Session* session, const char*, WordReader* words) {
  const char* count = next_word(words);
  if (!count) return 1;
  const int threads = std::clamp(parse_int(count), 1, MAX_THREADS);
  set_option_row(session, find_option("Threads", PROTOCOL_UCI), threads);
  if (game_of(session)->memory_mb) fit_tables_to_memory(session, threads);
  return 1;
}

struct XboardCommand {
  const char* word;
  bool stops_search;  // the stop request is raised before the handler runs
  int (*run)(Session* session, const char* word, WordReader* words);
};

// Matched in this order.
constexpr XboardCommand COMMANDS[] = {
    // word       stops a search first
    {"protover",  false, protover},
    {"go",        false, go},
    {"usermove",  false, usermove},  // stops it unless the move was the one pondered on
    {"?",         true,  nothing_to_do},  // move now
    {"quit",      false, quit},
    {"ping",      false, ping},
    {"draw",      false, nothing_to_do},
    {"result",    true,  end_game},
    {"option",    false, option},
    {"new",       true,  new_game},
    {"variant",   false, variant},
    {"random",    false, nothing_to_do},
    {"force",     true,  force},
    {"playother", false, playother},
    {"white",     false, unknown},
    {"black",     false, unknown},
    {"level",     false, level},
    {"st",        false, st},
    {"sd",        false, sd},
    {"nps",       false, nps},
    {"time",      false, time_command},
    {"otim",      false, otim},
    {"setboard",  true,  setboard},
    {"hint",      false, hint},
    {"bk",        false, nothing_to_do},
    {"undo",      true,  undo},
    {"hard",      false, hard},
    {"easy",      false, easy},
    {"post",      false, post},
    {"nopost",    false, nopost},
    {"analyze",   false, analyze},  // stops it when an analysis may start
    {"computer",  false, nothing_to_do},
    {"name",      false, nothing_to_do},
    {"rating",    false, nothing_to_do},
    {"memory",    false, memory},
    {"cores",     false, cores},
    {"exit",      true,  end_game},
    {"accepted",  false, nothing_to_do},
    {"rejected",  false, rejected},
    {".",         false, nothing_to_do},
    {"remove",    true,  remove_command},
    {"egtpath",   false, egtpath},
    {"help",      false, help},
};

const XboardCommand* find_command(const char* word) {
  for (const XboardCommand& c : COMMANDS)
    if (begins_with(word, c.word)) return &c;
  return nullptr;
}

}  // namespace

void send_features() {
  std::printf("feature done=0\n");
  for (const Feature& f : FEATURES) std::printf("feature %s=%s\n", f.name, f.value);
  for (const OptionRow& o : option_rows()) {
    if (!o.xboard_name) continue;
    // A check option's value is 0 or 1 in this protocol; xboard drops "false".
    if (o.type == OPTION_CHECK) std::printf("feature option=\"%s -check %d\"\n", o.xboard_name, option_default(&o));
    if (o.type == OPTION_SPIN)
      std::printf("feature option=\"%s -spin %d %d %d\"\n", o.xboard_name, option_default(&o), o.min, o.max);
  }
  std::printf("feature done=1\n");
}

void answer_ping(GameRecord* game) {
  if (!game->ping_waiting) return;
  std::printf(game->ping[0] ? "pong %s\n" : "pong\n", game->ping);
  game->ping_waiting = false;
}

int32_t node_budget(const GameRecord* game) {
  if (game->nps <= 0 || !game->has_move_time) return 0;
  return int32_t(std::clamp(int64_t(game->nps) * game->move_time / 1000, int64_t(1), int64_t(INT32_MAX)));
}

namespace {

int dispatch_line(Session* session) {
  // Free texts keep their "#" words: names, a result's comment, a ping's token, string
  // options and folder paths.
  static constexpr const char* FREE_TEXT[] = {"name", "result", "ping", "rating", "computer", "ics", "option", "egtpath"};
  bool free_text = false;
  for (const char* command : FREE_TEXT) free_text |= line_begins_with_word(session->line_buffer, command);
  if (!free_text) cut_note(session->line_buffer);
  WordReader words = read_words(session->line_buffer);
  char* word = next_word(&words);
  if (!word) return 1;  // an empty line
  if (const XboardCommand* command = find_command(word)) {
    if (command->stops_search) session->engine.stop_requested = true;
    return command->run(session, word, &words);
  }
  if (console_command(session, word, &words)) return 1;
  // A person at a console may type a move without "usermove", and is told when it is not
  // a legal one.
  GameRecord* game = game_of(session);
  if (!gui_mode && (is_game_move(game, word) || (has_position(game) && is_move_text(word)))) {
    WordReader move = read_words(word);
    return xboard_usermove(session, &move);
  }
  unknown_command(word);
  if (!gui_mode) std::printf("# Moves are typed from square to square: e2e4, e1g1 to castle, e7e8q to promote\n");
  return 0;
}

// The game over in the position: the result line an interface expects instead of a move.
void print_result(const Position* pos) {
  if (!pos->in_check)
    std::printf("1/2-1/2 {Stalemate}\n");
  else
    std::printf(pos->side == WHITE ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
}

// After a search begun in `mode`; `searched` is 0 when the position had no legal move.
void end_search(Session* session, int mode, int searched) {
  GameRecord* game = game_of(session);
  apply_pending_options(session);
  if (!searched) {
    // No legal move: the game is over. Asked to move, the engine says how it ended; an
    // analysis waits for the position to change.
    if (mode == MODE_THINK && game->mode == MODE_THINK && !game->game_changed) print_result(&session->search.pos);
    if (mode == MODE_ANALYZE && game->mode == MODE_ANALYZE && !game->game_changed)
      game->search_finished = true;
    else
      game->mode = MODE_WAIT;
  } else if (!game->stop_commanded && !game->played && (mode == MODE_PONDER || mode == MODE_ANALYZE) &&
             game->mode == mode) {
    // A ponder search or analysis that reached its own limit ends once; one a command
    // stopped starts again on what the command left, and one that played (after a ponder
    // hit) ponders on its own move.
    game->search_finished = true;
  }
  mark_search_over(&session->engine);
}

// A ponder search that ended by itself before the interface's first line: its output waits
// out the rest of the hold, or that line, before the loop waits for input.
void wait_out_hold(GameRecord* game) {
  while (game->holding_output && !input_available() && game->tick() - game->held_since < HOLD_OUTPUT_MS) sleep_ms(1);
  if (!input_available()) release_output(game, true);
}

}  // namespace

int xboard_dispatch(Session* session) {
  GameRecord* game = game_of(session);
  const bool stop_before = session->engine.stop_requested;
  const int handled = dispatch_line(session);
  // A running search stopped by this line, not by its own limit: see xboard_loop.
  if (game->searching && !stop_before && session->engine.stop_requested) game->stop_commanded = true;
  return handled;
}

void xboard_bind_session(Session* session, GameRecord* game) {
  session->protocol = PROTOCOL_XBOARD;
  session->game_area = game;
  session->dispatch = xboard_dispatch;
  session->engine.hooks = xboard_search_hooks();
  session->engine.hook_context = session;
}

void xboard_loop() {
  static Session session;  // large, and lives for the whole run
  static GameRecord game;  // the game, zero at the start
  if (gui_mode) ignore_interrupt_signal();  // the interface may send it
  session_reset(&session);
  allocate_tables(&session.search);
  game.tick = tick_count;
  game.last_clock_event = tick_count();
  xboard_bind_session(&session, &game);

  // The first command; a line that is a note alone (the rest of a first line "cxboard # ...")
  // does not count.
  for (bool note = true; note;) {
    read_command_line(&session);
    const bool words = session.line_buffer[std::strspn(session.line_buffer, " ")];
    cut_note(session.line_buffer);
    note = words && !session.line_buffer[std::strspn(session.line_buffer, " ")];
  }
  xboard_dispatch(&session);
  if (game.protover != 2) {
    std::printf("Error (Mavo requires xboard version 2)\n");
    quit_engine(&session);
  }
  for (;;) {
    answer_ping(&game);
    // After the end of input only a search for a move of its own is still run.
    if (input_ended() && game.mode != MODE_THINK) quit_engine(&session);
    // Waiting, or a ponder search or analysis that has already ended by itself.
    if (game.mode == MODE_WAIT || game.search_finished || !prepare_search(&session)) {
      if (game.holding_output) wait_out_hold(&game);
      read_command_line(&session);
      xboard_dispatch(&session);
      // The line is answered: the finished ponder search's lines follow while it is still
      // the one pondering on the game.
      if (game.holding_output) {
        answer_ping(&game);
        release_output(&game, game.mode == MODE_PONDER && game.search_finished);
      }
      continue;
    }
    const int mode = game.mode;
    game.searching = true;
    game.quiet_since = game.tick();
    const int searched = run_search(&session.search);
    game.searching = false;
    end_search(&session, mode, searched);
  }
}
