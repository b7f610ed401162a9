// The bench: a fixed search over built-in positions whose node count is the signature of
// the search.
#pragma once

struct Engine;

// Prints "# bench: <nodes> nodes <ms> ms <nps> nps". Searches in a record and tables of its
// own, so the session's position, options, tables and hash keys stay as they were.
void bench_command(Engine* engine);
