// The three hash tables as one set: sizing with a fallback, clearing and freeing.
#pragma once

struct Engine;
struct TableHandle;

enum HashTable : int { TABLE_TT = 0, TABLE_EVAL_CACHE = 1, TABLE_PAWN_CACHE = 2, TABLE_COUNT = 3 };

// The engine's handle of one table.
TableHandle* table_handle(Engine* engine, int table);
// The size a request gives: megabytes brought into 1..MAX_TABLE_MB.
int table_size_wanted(int megabytes);
// Sets a table to a size clamped to 1..MAX_TABLE_MB. When that much memory cannot be had,
// takes the largest size it can get, halving down to 1 MB. Returns the megabytes allocated,
// 0 when none could be.
int resize_table(Engine* engine, int table, int megabytes);
// Allocates all three tables with their current sizes.
void allocate_tables(Engine* engine);
void clear_tables(Engine* engine);
void free_tables(Engine* engine);
