// The playing half of the xboard front end: the opponent's moves, the clocks the engine
// keeps itself, draw claims, and the search's reports under xboard.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/draw.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "engine/engine.h"
#include "eval/eval.h"
#include "protocol/session.h"
#include "platform/line_reader.h"
#include "protocol/input.h"
#include "protocol/report.h"
#include "protocol/text.h"
#include "protocol/xboard.h"
#include "search/search.h"

namespace {

GameRecord* game_of(Session* session) { return session->game_area; }

bool is_legal(GameRecord* game, Move m) { return is_legal_move(&game->position, m, game->move_buffer); }

bool has_legal_move(GameRecord* game) {
  MoveList list;
  init_move_list(&list, &game->position, game->move_buffer);
  gen_legal_moves(&list);
  return list.count > 0;
}

Session* session_of(void* context) { return static_cast<Session*>(context); }

// Thinking output shows a mate as 100000 + N (mate in N moves) and being mated as
// -100000 - N, as interfaces read it; other scores are centipawns.
constexpr int XBOARD_MATE = 100000;

int xboard_score(int score) {
  if (!is_mate_score(score)) return score;
  const int moves = mate_in_moves(score);
  return moves > 0 ? XBOARD_MATE + moves : -XBOARD_MATE + moves;
}

bool hold_expired(const GameRecord* game) { return game->tick() - game->held_since >= HOLD_OUTPUT_MS; }

// Fits any thinking line: four numbers and MAX_PLY moves of at most five characters.
constexpr int THINKING_LINE_SIZE = 40 + MAX_PLY * 6 + 2;

// "depth score centiseconds nodes moves", each move followed by a blank; a mate line stops
// at the mate.
int format_thinking(const Session* session, const SearchReport* report, char* out) {
  const GameRecord* game = session->game_area;
  const PVLine* line = &report->lines[0];
  int n = std::snprintf(out, THINKING_LINE_SIZE, "%3d %6d %10d %10d ", line->depth, xboard_score(line->score),
                        report->elapsed / 10, int(report->nodes));
  const int limit = is_mate_score(line->score) ? plies_to_mate(line->score) : MAX_PLY;
  for (int k = 0; k < limit && k < MAX_PLY && line->moves[k]; ++k) {
    char text[8];
    format_move(text, line->moves[k], &game->position, session->fen_version);
    n += std::snprintf(out + n, size_t(THINKING_LINE_SIZE - n), "%s ", text);
  }
  n += std::snprintf(out + n, size_t(THINKING_LINE_SIZE - n), "\n");
  return n;
}

void hold_line(GameRecord* game, const char* text, int length) {
  // When lines would overflow the room, the later ones matter more.
  if (game->held_length + length >= HELD_OUTPUT_SIZE) game->held_length = 0;
  std::memcpy(game->held_output + game->held_length, text, size_t(length));
  game->held_length += length;
}

void xboard_report_iteration(void* context, const SearchReport* report) {
  Session* session = session_of(context);
  GameRecord* game = game_of(session);
  const PVLine* line = &report->lines[0];
  if (!game->nopost) {
    char text[THINKING_LINE_SIZE];
    const int length = format_thinking(session, report, text);
    // A line waiting unread may be the interface's ping: the hold lasts until it is answered.
    if (game->holding_output && (input_available() || !hold_expired(game))) {
      hold_line(game, text, length);
    } else {
      release_output(game, true);
      std::fwrite(text, 1, size_t(length), stdout);
    }
  }
  // "hint" during an analysis offers its current best move.
  if (game->mode == MODE_ANALYZE && line->moves[0])
    format_move(game->hint, line->moves[0], &game->position, session->fen_version);
}

void xboard_report_move(void* context, const Position*, Move best, Move ponder) {
  Session* session = session_of(context);
  GameRecord* game = game_of(session);
  // An analysis, a ponder search that missed, a search stopped by "new" or "force", or one
  // whose position the game has left: nothing to play.
  if (game->mode != MODE_THINK || game->ponder_miss || game->force || game->game_changed) return;
  if (!is_legal(game, best)) return;
  std::printf("move ");
  print_move(stdout, best, &game->position, session->fen_version);
  std::printf("\n");
  charge_clock(session, game->position.side);
  history_make_room(&game->position);
  make_move(&game->position, best);
  game->played = true;
  game->mode = MODE_WAIT;
  if (game->ponder && ponder && is_legal(game, ponder)) {
    format_move(game->hint, ponder, &game->position, session->fen_version);
    game->ponder_move = ponder;
    game->mode = MODE_PONDER;
  }
}

void xboard_report_stats(void* context, const SearchStats* stats) {
  if (session_of(context)->engine.debug_output) print_search_stats(stats, "# ");
}

void xboard_report_allocation(void* context, const SearchLimits* limits) {
  if (session_of(context)->engine.debug_output) print_allocation(limits, "#");
}

// A line found by a poll arrived after the last poll that found none: that earlier tick is
// when the opponent's move is taken to have come, so that the engine's clock never runs
// behind the interface's.
void poll_game_input(void* context) {
  Session* session = session_of(context);
  GameRecord* game = game_of(session);
  if (!input_available()) {
    game->quiet_since = game->tick();
    if (game->holding_output && hold_expired(game)) release_output(game, true);
    return;
  }
  poll_input(session);
  // The interface's line has been answered: the ponder search's lines may follow, unless the
  // line stopped that search.
  if (game->holding_output) release_output(game, !session->engine.stop_requested);
}

constexpr SearchHooks XBOARD_HOOKS = {nullptr,         xboard_report_iteration, nullptr,
                                      xboard_report_move, xboard_report_stats, xboard_report_allocation,
                                      poll_game_input};

void charge_clock_at(Session* session, int colour, uint32_t now) {
  GameRecord* game = game_of(session);
  Clock* clock = &game->clock[colour];
  const TimeControl* control = &game->control[colour];
  int64_t time_left = clock->time_left;
  if (control->moves_per_control) {
    if (--clock->moves_to_go <= 0) {
      clock->moves_to_go = control->moves_per_control;
      time_left += control->base_time;  // a new period begins
    }
  }
  // From the last clock event, not from the search's start: a search started a little after
  // the opponent's move (a ponder miss stops first) must not leave that time uncharged.
  if (clock->running) time_left += control->increment - int32_t(now - game->last_clock_event);
  clock->time_left = int32_t(std::clamp<int64_t>(time_left, -INT32_MAX, INT32_MAX));
  clock->running = false;
  // In force mode neither clock runs: an interface replaying or editing a game is not thinking.
  if (!game->force) game->clock[colour ^ 1].running = true;
  game->last_clock_event = now;
  // A running search keeps its start: a ponder hit extends its budget instead, so that its
  // thinking lines count time and nodes over the same span, from the start of pondering.
  if (!game->searching) session->engine.limits.start_time = now;
}

// Drops a check or mate sign some interfaces append to castling ("O-O+").
void strip_check_sign(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == '+' || text[n - 1] == '#')) text[--n] = '\0';
}

// The move a "usermove" names, legal in the game's position; else NO_MOVE, said unless the
// line named none.
Move read_user_move(GameRecord* game, WordReader* words) {
  char* text = next_word(words);
  if (!text) return NO_MOVE;
  if (!game->position.occupied) {
    std::printf("Error (command not legal now): usermove\n");
    return NO_MOVE;
  }
  strip_check_sign(text);
  const Move m = parse_move(text, &game->position);
  if (m == NO_MOVE || !is_legal(game, m)) {
    std::printf("Illegal move: %s\n", text);
    return NO_MOVE;
  }
  return m;
}

// The opponent's move and the search that may be running: the move pondered on is a ponder
// hit; any other stops it, and a ponder search that missed plays nothing.
void answer_pondering(Session* session, Move m, uint32_t arrival) {
  GameRecord* game = game_of(session);
  // Under a node limit the move is searched afresh: the limit counts the move's own nodes.
  if (m == game->ponder_move && !node_budget(game)) {
    // The running search goes on with its full budget, counted from the move's arrival.
    ponder_hit_at(&session->engine, arrival);
  } else {
    session->engine.stop_requested = true;
    game->game_changed = true;
    if (game->mode == MODE_PONDER) game->ponder_miss = true;
  }
  game->ponder_move = 0;
}

// A draw the opponent's move allows the engine to claim: claimed, and the game waits.
void claim_draw(Session* session) {
  GameRecord* game = game_of(session);
  // A mate on the hundredth half-move wins: the fifty-move rule does not take it away.
  int draw = claim_draw_test(&game->position);
  if (draw == DRAW_FIFTY && game->position.in_check && !has_legal_move(game)) draw = NO_DRAW;
  // Claimed only in a game the engine plays: not while the interface feeds moves in force
  // mode or analysis.
  if (draw && !game->force && game->mode != MODE_ANALYZE) {
    std::printf("1/2-1/2 {%s}\n", draw == DRAW_FIFTY ? "Draw by 50 move rule" : "Draw by repetition");
    session->engine.stop_requested = true;
    game->mode = MODE_WAIT;
  }
}

}  // namespace

const SearchHooks* xboard_search_hooks() { return &XBOARD_HOOKS; }

void release_output(GameRecord* game, bool keep) {
  if (keep) std::fwrite(game->held_output, 1, size_t(game->held_length), stdout);
  game->held_length = 0;
  game->holding_output = false;
}

void charge_clock(Session* session, int colour) { charge_clock_at(session, colour, game_of(session)->tick()); }

void take_told_times(GameRecord* game, int colour) {
  if (game->told & 1) game->clock[colour].time_left = game->told_time[0];
  if (game->told & 2) game->clock[colour ^ 1].time_left = game->told_time[1];
  game->told = 0;
}

int xboard_usermove(Session* session, WordReader* words) {
  GameRecord* game = game_of(session);
  const Move m = read_user_move(game, words);
  if (m == NO_MOVE) return 0;
  // During a search the move is charged from when it came, as near as the polls tell.
  const uint32_t arrival = game->searching ? game->quiet_since : game->tick();
  charge_clock_at(session, game->position.side, arrival);
  answer_pondering(session, m, arrival);
  game->search_finished = false;
  if (game->mode != MODE_ANALYZE && !game->force) game->mode = MODE_THINK;
  history_make_room(&game->position);
  make_move(&game->position, m);
  if (!game->force) take_told_times(game, game->position.side);
  claim_draw(session);
  return 1;
}
