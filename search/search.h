// The root search entry point.
#pragma once

struct Engine;

// Searches the engine's position within its limits and reports the best move.
// Returns 0 when the position has no legal move.
int search_root(Engine* engine);
