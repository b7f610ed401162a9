// The bench: a fixed search over built-in positions whose node count is the signature of
// the search.
#pragma once

struct Engine;

// Prints "# bench: <nodes> nodes <ms> ms <nps> nps". Leaves the position, the options and
// the run's hash keys as they were; the hash tables are cleared.
void bench_command(Engine* engine);
