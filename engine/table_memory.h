// The three hash tables' storage: one handle, the size rule they share and one set of
// functions to allocate, clear and free a table.
#pragma once

#include <cstddef>
#include <cstdint>

// The three tables, as the options that size them name them.
enum HashTable : int { TABLE_TT = 0, TABLE_EVAL_CACHE = 1, TABLE_PAWN_CACHE = 2, TABLE_COUNT = 3 };

// One hash table: a power-of-two array of entries indexed by the low bits of a key.
struct TableHandle {
  void* memory;         // 64-byte aligned entries; null when there are none
  uint32_t count;       // entries, a power of two; 0 without memory
  uint32_t mask;        // count - 1: a key's slot is key & mask
  int32_t size_mb;      // the size asked for, kept when the memory could not be had
  int32_t used;         // slots filled since the last clearing
  uint32_t entry_size;  // bytes of one entry, so that clearing needs no type
  bool written;         // an entry was written since the last clearing
};

// Smallest power of two >= megabytes * 2^20 / entry_size, and at least 1.
uint64_t table_entries(uint64_t megabytes, uint64_t entry_size);

// Releases the old array, records the size asked for and takes a zeroed array of
// table_entries(megabytes, entry_size) entries. 1 on success; 0, with no array, when that much
// memory cannot be had or the count does not fit the 32-bit handle.
int table_allocate(TableHandle* table, int megabytes, size_t entry_size);
// Every slot empty, and none used. A table not written since it was allocated or last
// cleared is left untouched: it is all zero.
void table_clear(TableHandle* table);
// Releases the array and forgets it; harmless when there is none.
void table_free(TableHandle* table);

// The entry (for the transposition table, the bucket) that a key's low bits select.
template <typename Entry>
inline Entry* table_slot(const TableHandle& table, uint64_t key) {
  return static_cast<Entry*>(table.memory) + (key & table.mask);
}
