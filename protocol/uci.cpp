// The UCI front end. Commands and option names are matched by their beginning, in table
// order; the command table also says what becomes of each during a search.
#include "protocol/uci.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "platform/line_reader.h"
#include "platform/platform.h"
#include "protocol/console.h"
#include "protocol/text.h"
#include "protocol/input.h"
#include "protocol/options.h"
#include "protocol/report.h"
#include "protocol/uci_search.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/tables.h"
#include "engine/engine.h"
#include "protocol/session.h"
#include "engine/version.h"

namespace {

constexpr int CONSOLE_INFO_DEPTH = 16;

// The legal move that the text names, or NO_MOVE.
Move legal_move_from_text(Session* session, const char* text, ScoredMove* buffer) {
  const Move m = parse_move(text, &session->search.pos);
  return m != NO_MOVE && is_legal_move(&session->search.pos, m, buffer) ? m : NO_MOVE;
}

// UCI has no error reply; interfaces show or log these lines.
void refused(const char* what, const char* text) { std::printf("info string %s: %s\n", what, text); }

int ignored_while_searching(const char* command) {
  char shown[32];
  printable_word(command, shown, sizeof shown);
  refused("Ignored during a search", shown);
  return 0;
}

enum OptionResult : int { OPTION_FAILED = 0, OPTION_DONE = 1 };

// A spin value outside the option's range is brought into it, and the interface is told.
int clamp_option(const char* name, const char* text, int low, int high) {
  const int value = parse_int(text);
  const int clamped = std::clamp(value, low, high);
  if (clamped != value || std::strspn(text + (*text == '-'), "0123456789") > 10) {
    char shown[32];
    printable_word(text, shown, sizeof shown);
    std::printf("info string %s value %s clamped to %d\n", name, shown, clamped);
  }
  return clamped;
}

// A check option's value: 1 for "true", 0 for "false", -1 for anything else.
int check_value(const char* text) {
  return !strncasecmp(text, "true", 4) ? 1 : !strncasecmp(text, "false", 5) ? 0 : -1;
}

// The word after "value" (which is skipped unchecked), or null; `ahead` is left past it.
const char* look_at_value(const WordReader* words, WordReader* ahead) {
  *ahead = *words;
  return next_word(ahead) ? next_word(ahead) : nullptr;
}

int applied(Session* session, const OptionRow* row, OptionInput input) {
  return row->apply(session, row, input) ? OPTION_DONE : OPTION_FAILED;
}

// The parsers, one per option type, each read from "value" on. Options that take no value
// leave the following words to the dispatcher.
int set_spin(Session* session, const OptionRow* row, WordReader* words) {
  WordReader ahead;
  const char* value = look_at_value(words, &ahead);
  if (!value) return OPTION_FAILED;
  *words = ahead;
  if (row->zero_refused && parse_int(value) == 0) return OPTION_FAILED;
  return applied(session, row, {clamp_option(row->name, value, row->min, row->max), nullptr});
}

// A check that keeps nothing (Ponder, UCI_Chess960) takes no value: it is looked at, not
// consumed.
int set_check(Session* session, const OptionRow* row, WordReader* words) {
  WordReader ahead;
  const char* value = look_at_value(words, &ahead);
  const int on = value ? check_value(value) : -1;
  if (value && on < 0) return OPTION_FAILED;
  if (!option_kept(row)) return value ? applied(session, row, {on, nullptr}) : OPTION_DONE;
  if (!value) return OPTION_FAILED;
  *words = ahead;
  return applied(session, row, {on, nullptr});
}

// A combo's var that the value begins with.
int set_combo(Session* session, const OptionRow* row, WordReader* words) {
  WordReader ahead;
  const char* value = look_at_value(words, &ahead);
  for (int k = 0; value && row->vars[k]; ++k)
    if (begins_with(value, row->vars[k])) {
      *words = ahead;
      return applied(session, row, {k, nullptr});
    }
  return OPTION_FAILED;
}

int set_button(Session* session, const OptionRow* row, WordReader*) { return applied(session, row, {0, nullptr}); }

// A string (a folder list) may hold blanks: the value is the rest of the line; none is "".
int set_string(Session* session, const OptionRow* row, WordReader* words) {
  WordReader ahead = *words;
  const char* text = next_word(&ahead) ? trimmed_rest(&ahead) : "";  // past "value"
  *words = WordReader{words->end, words->end};
  return applied(session, row, {0, text});
}

// "setoption name <Name> value <V>", read from the option's name on.
int set_option_value(Session* session, const OptionRow* row, WordReader* words) {
  if (!row->apply) return OPTION_FAILED;
  switch (row->type) {
    case OPTION_SPIN: return set_spin(session, row, words);
    case OPTION_CHECK: return set_check(session, row, words);
    case OPTION_COMBO: return set_combo(session, row, words);
    case OPTION_BUTTON: return set_button(session, row, words);
    case OPTION_STRING: return set_string(session, row, words);
  }
  return OPTION_FAILED;
}

// A name of two words ("Move Overhead") is read as one when both words are the option's.
const char* joined_option_name(const char* name, WordReader* words) {
  WordReader ahead = *words;
  const char* second = next_word(&ahead);
  if (!second) return name;
  for (const OptionRow& o : option_rows()) {
    const char* blank = o.name ? std::strchr(o.name, ' ') : nullptr;
    const size_t n = blank ? size_t(blank - o.name) : 0;
    if (blank && std::strlen(name) == n && !std::strncmp(name, o.name, n) && !std::strcmp(second, blank + 1)) {
      *words = ahead;
      return o.name;
    }
  }
  return name;
}

// A refused value or name is said; UCI_ShowCurrLine fails by design and silently.
int set_option(Session* session, WordReader* words) {
  const char* name = next_word(words);
  if (!name) {
    refused("Refused option", "no name (setoption name <Name> value <V>)");
    return OPTION_FAILED;
  }
  name = joined_option_name(name, words);
  const WordReader value_words = *words;
  const OptionRow* row = find_option(name, PROTOCOL_UCI);
  if (row && set_option_value(session, row, words)) return OPTION_DONE;
  if (row && !row->apply) return OPTION_FAILED;
  WordReader ahead;
  const char* value = look_at_value(&value_words, &ahead);
  char text[160];
  std::snprintf(text, sizeof text, "%.60s value %.60s", name, value ? value : "(none)");
  refused("Refused option", text);
  return OPTION_FAILED;
}

// A limit named is a limit, also at 0: a depth or a node count of 0 asks for the first
// iteration only (it always completes), a clock or a time per move of 0 for its move at once.
void set_limit(Session* session, int32_t SearchLimits::*field, int value) {
  SearchLimits* l = &session->engine.limits;
  if (field == &SearchLimits::depth || field == &SearchLimits::nodes) value = std::max(value, 1);
  if (field == &SearchLimits::depth) value = std::min(value, MAX_PLY);
  if (field == &SearchLimits::movetime) l->movetime_given = true;
  if (field == &SearchLimits::wtime) l->clocks_given |= 1 << WHITE;
  if (field == &SearchLimits::btime) l->clocks_given |= 1 << BLACK;
  l->*field = value;
}

enum NumberRead : int { NUMBER_READ, NUMBER_CLAMPED, NOT_A_NUMBER };

// A limit's number: a whole decimal number, or one with a fraction or an exponent ("1e30"),
// brought into the 32-bit range. Anything else is no number, and *value the number of its
// leading digits (0 without any).
NumberRead read_limit_number(const char* text, int* value) {
  static constexpr const char* DIGITS = "0123456789";
  const char* p = text + (*text == '-' || *text == '+');
  const size_t whole = std::strspn(p, DIGITS);
  const char* rest = p + whole;
  size_t fraction = 0;
  if (*rest == '.') {
    fraction = std::strspn(rest + 1, DIGITS);
    rest += 1 + fraction;
  }
  if (whole + fraction > 0 && (*rest == 'e' || *rest == 'E')) {
    const char* exponent = rest + 1 + (rest[1] == '-' || rest[1] == '+');
    const size_t digits = std::strspn(exponent, DIGITS);
    if (digits > 0) rest = exponent + digits;
  }
  if (whole + fraction == 0 || *rest) {
    *value = parse_int(text);
    return NOT_A_NUMBER;
  }
  const double number = std::strtod(text, nullptr);
  *value = int(std::clamp(number, -double(INT32_MAX), double(INT32_MAX)));
  return number > INT32_MAX || number < -INT32_MAX ? NUMBER_CLAMPED : NUMBER_READ;
}

// The limit's word, for the lines that name it.
const char* limit_word(int32_t SearchLimits::*field) {
  static const struct {
    int32_t SearchLimits::*field;
    const char* word;
  } WORDS[] = {{&SearchLimits::wtime, "wtime"}, {&SearchLimits::btime, "btime"},       {&SearchLimits::winc, "winc"},
               {&SearchLimits::binc, "binc"},   {&SearchLimits::movestogo, "movestogo"}, {&SearchLimits::depth, "depth"},
               {&SearchLimits::nodes, "nodes"}, {&SearchLimits::mate, "mate"},         {&SearchLimits::movetime, "movetime"}};
  for (const auto& w : WORDS)
    if (w.field == field) return w.word;
  return "limit";
}

// What a command leaves of its line: it failed (the rest is dropped), it ended the line, or
// the next word is the next command.
enum Step : int { STEP_FAILED = 0, STEP_ENDS_LINE = 1, STEP_NEXT = 2 };

// A command that comes while a search runs is carried out, or refused (a console line says
// so), or passed over in silence: the line ends there.
enum DuringSearch : int { RUNS, REFUSED, PASSED_OVER };

struct UciCommand {
  const char* word;
  DuringSearch during_search;
  // searching: a search ran when the line came.
  Step (*run)(Session* session, WordReader* words, bool searching);
};

Step isready(Session*, WordReader*, bool) {
  std::printf("readyok\n");
  return STEP_ENDS_LINE;
}

Step ponderhit(Session* session, WordReader*, bool searching) {
  // The budget counts from the line's arrival, not from when the search read it.
  if (searching && session->engine.pondering) ponder_hit_at(&session->engine, input_line_tick());
  session->engine.pondering = false;
  return STEP_ENDS_LINE;
}

// On a line that came with no search running, it takes back a "go" before it.
Step stop(Session* session, WordReader*, bool searching) {
  if (searching)
    session->engine.stop_requested = true;
  else
    session->engine.search_running = false;
  return STEP_ENDS_LINE;
}

// Refused during a search: a table must not change under it.
Step setoption(Session* session, WordReader* words, bool) {
  next_word(words);  // "name", unchecked
  return set_option(session, words) ? STEP_NEXT : STEP_FAILED;
}

Step ucinewgame(Session* session, WordReader*, bool) {
  clear_tables(&session->search);
  clear_search(session);
  // A Shredder-FEN of the last game chose king-takes-rook castling for that game only.
  session->fen_version = session->engine.fen_version_option;
  seed_strength(&session->engine);
  return STEP_ENDS_LINE;
}

// A "searchmoves" list belongs to the position it was given in.
void forget_search_moves(Engine* engine) {
  engine->limits.search_moves_given = false;
  engine->limits.search_move_count = 0;
}

// "startpos", "fen" and "moves" that follow are commands of their own.
Step position(Session* session, WordReader*, bool) {
  forget_search_moves(&session->engine);
  return STEP_NEXT;
}

Step startpos(Session* session, WordReader*, bool) {
  forget_search_moves(&session->engine);
  set_start_position(&session->search.pos);
  return STEP_NEXT;
}

// "fen": the next four to six words joined, each followed by one blank; "moves" ends them.
Step fen(Session* session, WordReader* words, bool) {
  forget_search_moves(&session->engine);
  char text[MAX_FEN_TEXT + 1];
  if (join_fen_words(words, text, "moves") && read_fen(&session->search.pos, text, &session->fen_version)) return STEP_NEXT;
  const size_t n = std::strlen(text);
  if (n > 0) text[n - 1] = '\0';  // the blank after the last word
  refused("Illegal position, kept the previous one", n > 0 ? text : "(none)");
  return STEP_FAILED;
}

// "moves": each word is made at once; the first word that is not a legal move ends the list.
Step moves(Session* session, WordReader* words, bool) {
  forget_search_moves(&session->engine);
  while (const char* word = next_word(words)) {
    history_make_room(&session->search.pos);
    const Move m = legal_move_from_text(session, word, session->search.state.move_stack);
    if (m == NO_MOVE) {
      refused("Illegal move, it and the moves after it were not made", word);
      return STEP_ENDS_LINE;
    }
    make_move(&session->search.pos, m);
  }
  return STEP_ENDS_LINE;
}

// Refused during a search: its limits must not reach the running one.
Step go(Session* session, WordReader*, bool) {
  mark_search_running(&session->engine);
  return STEP_NEXT;
}

Step ponder(Session* session, WordReader*, bool) {
  session->engine.pondering = true;
  return STEP_NEXT;
}

// A limit that is no number is named and read as far as its digits go; one out of range is
// clamped, and said; a mate in fewer than one move is no mate limit.
template <int32_t SearchLimits::*field>
Step limit(Session* session, WordReader* words, bool) {
  const char* number = next_word(words);
  if (!number) return STEP_FAILED;
  const char* word = limit_word(field);
  char shown[32], text[96];
  printable_word(number, shown, sizeof shown);
  int value = 0;
  const NumberRead read = read_limit_number(number, &value);
  if (read == NOT_A_NUMBER) {
    std::snprintf(text, sizeof text, "%s %s, read as %d", word, shown, value);
    refused("Refused value", text);
  } else if (read == NUMBER_CLAMPED) {
    std::printf("info string %s value %s clamped to %d\n", word, shown, value);
  }
  if (field == &SearchLimits::mate && value < 1) {
    std::snprintf(text, sizeof text, "mate %s, no mate limit", shown);
    if (read != NOT_A_NUMBER) refused("Refused value", text);
    value = 0;
  }
  set_limit(session, field, value);
  return STEP_NEXT;
}

Step infinite(Session* session, WordReader*, bool) {
  session->engine.limits.infinite = true;
  return STEP_NEXT;
}

// "searchmoves": the named legal moves, in the order given, are the only ones the root
// searches. The words that are none are named; without a legal one every move is searched.
Step searchmoves(Session* session, WordReader* words, bool) {
  SearchLimits* l = &session->engine.limits;
  ScoredMove legal_buffer[MAX_MOVES];
  char refused_words[256] = "";
  size_t refused_length = 0;
  l->search_move_count = 0;
  while (const char* word = next_word(words)) {
    const Move m = legal_move_from_text(session, word, legal_buffer);
    if (m == NO_MOVE) {
      char shown[32];
      printable_word(word, shown, sizeof shown);
      const int n = std::snprintf(refused_words + refused_length, sizeof refused_words - refused_length, "%s%s",
                                  refused_length ? " " : "", shown);
      if (n > 0) refused_length = std::min(refused_length + size_t(n), sizeof refused_words - 1);
      continue;
    }
    bool repeated = false;
    for (int k = 0; k < l->search_move_count; ++k) repeated |= l->search_moves[k] == m;
    if (!repeated && l->search_move_count < MAX_MOVES) l->search_moves[l->search_move_count++] = m;
  }
  if (refused_length) refused("Refused searchmoves", refused_words);
  l->search_moves_given = l->search_move_count > 0;
  if (!l->search_moves_given) std::printf("info string No legal move in searchmoves: all moves are searched\n");
  return STEP_ENDS_LINE;
}

Step debug(Session* session, WordReader* words, bool) {
  const char* state = next_word(words);
  session->engine.debug_output = state && begins_with(state, "on");
  return STEP_NEXT;
}

Step register_command(Session*, WordReader*, bool) { return STEP_NEXT; }

Step quit(Session* session, WordReader*, bool) { quit_engine(session); }

// Matched in this order; any other word is a console diagnostic, carried out only while no search runs.
constexpr UciCommand COMMANDS[] = {
    {"isready", RUNS, isready},  // answered at once
    {"ponderhit", RUNS, ponderhit},
    {"stop", RUNS, stop},
    {"setoption", REFUSED, setoption},
    {"ucinewgame", REFUSED, ucinewgame},
    {"position", REFUSED, position},
    {"startpos", REFUSED, startpos},
    {"fen", REFUSED, fen},
    {"movestogo", RUNS, limit<&SearchLimits::movestogo>},  // before "moves", which it begins with
    {"moves", PASSED_OVER, moves},
    {"go", REFUSED, go},
    {"ponder", RUNS, ponder},
    {"wtime", RUNS, limit<&SearchLimits::wtime>},
    {"btime", RUNS, limit<&SearchLimits::btime>},
    {"winc", RUNS, limit<&SearchLimits::winc>},
    {"binc", RUNS, limit<&SearchLimits::binc>},
    {"depth", RUNS, limit<&SearchLimits::depth>},
    {"nodes", RUNS, limit<&SearchLimits::nodes>},
    {"mate", RUNS, limit<&SearchLimits::mate>},
    {"movetime", RUNS, limit<&SearchLimits::movetime>},
    {"infinite", RUNS, infinite},
    {"searchmoves", PASSED_OVER, searchmoves},
    {"debug", RUNS, debug},
    {"register", RUNS, register_command},
    {"quit", RUNS, quit},  // ends at once
};

const UciCommand* find_command(const char* word) {
  for (const UciCommand& c : COMMANDS)
    if (begins_with(word, c.word)) return &c;
  return nullptr;
}

}  // namespace

void uci_print_identification(Session* session) {
  std::printf("id name %s\n", ENGINE_NAME);
  std::printf("id author Pendrel\n");
  for (const OptionRow& o : option_rows()) {
    if (!o.name) continue;
    const int value = option_now(session, &o);
    std::printf("option name %s type ", o.name);
    switch (o.type) {
      case OPTION_SPIN:
        std::printf("spin default %d min %d max %d\n", value, o.min, o.max);
        break;
      case OPTION_CHECK:
        std::printf("check default %s\n", value ? "true" : "false");
        break;
      case OPTION_BUTTON:
        std::printf("button\n");
        break;
      case OPTION_STRING:
        std::printf("string default <empty>\n");
        break;
      case OPTION_COMBO:
        std::printf("combo ");
        for (int k = 0; o.vars[k]; ++k) std::printf("var %s ", o.vars[k]);
        std::printf("default %s\n", o.vars[value]);
        break;
    }
  }
  std::printf("uciok\n");
}

int uci_handle_line(Session* session) {
  // A string option's value (a folder path) is the rest of its line, "#" words and all.
  const char* start = session->line_buffer + std::strspn(session->line_buffer, " ");
  if (std::strncmp(start, "setoption", 9) != 0) cut_note(session->line_buffer);
  WordReader words = read_words(session->line_buffer);
  const bool searching = session->engine.search_running;
  while (const char* w = next_word(&words)) {
    const UciCommand* command = find_command(w);
    if (!command) {
      console_command(session, w, &words);
      return 1;
    }
    if (searching && command->during_search == REFUSED) return ignored_while_searching(w);
    if (searching && command->during_search == PASSED_OVER) return 1;
    const Step step = command->run(session, &words, searching);
    if (step != STEP_NEXT) return step;
  }
  return 1;
}

void uci_bind_session(Session* session) {
  session->protocol = PROTOCOL_UCI;
  session->dispatch = uci_handle_line;
  session->engine.hooks = uci_search_hooks();
  session->engine.hook_context = session;
}

void uci_loop() {
  static Session session;  // large, and lives for the whole run
  session_reset(&session);
  // A person at a console reads every line: the current-move lines start deeper, where an
  // iteration takes long enough to want them.
  session.engine.info_depth = gui_mode ? DEFAULT_INFO_DEPTH : CONSOLE_INFO_DEPTH;
  // The tables first: an interface waits for "uciok", and the first search should not pay
  // for their pages.
  allocate_tables(&session.search);
  uci_print_identification(&session);
  uci_bind_session(&session);

  for (;;) {
    read_command_line(&session);
    uci_handle_line(&session);
    if (!session.engine.search_running) continue;
    if (!run_search(&session.search)) {
      // An interface waits for "bestmove" whatever happens: the null move says there is none.
      std::printf("info string Error: No legal moves\n");
      uci_wait_for_stop(&session);
      std::printf("bestmove 0000\n");
    }
    clear_search(&session);
  }
}
