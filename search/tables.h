// The three hash tables as one set: sizing with a fallback, clearing and freeing. The
// transposition table is the engine's; the two caches are the search context's own.
#pragma once

#include <cstdint>

#include "engine/table_memory.h"

struct Engine;
struct SearchContext;

// The handle of one table: the engine's for the transposition table, the context's for a cache.
TableHandle* table_handle(SearchContext* ctx, int table);
// Where the engine keeps the size of one table: its option's field.
int32_t* table_size_field(Engine* engine, int table);
// The size a request gives: megabytes brought into 1..MAX_TABLE_MB.
int table_size_wanted(int megabytes);
// Sets a table to a size clamped to 1..MAX_TABLE_MB. When that much memory cannot be had,
// takes the largest size it can get, halving down to 1 MB. Returns the megabytes allocated,
// 0 when none could be. The size tried last is the one the engine keeps.
int resize_table(SearchContext* ctx, int table, int megabytes);
// Allocates all three tables with the engine's sizes.
void allocate_tables(SearchContext* ctx);
void clear_tables(SearchContext* ctx);
void free_tables(SearchContext* ctx);
