// One allocator for the transposition table and both evaluation caches.
#include "engine/table_memory.h"

#include <bit>
#include <cstring>

#include "platform/platform.h"

namespace {
constexpr uint64_t MAX_TABLE_ENTRIES = uint64_t(1) << 31;
}  // namespace

uint64_t table_entries(uint64_t megabytes, uint64_t entry_size) {
  const uint64_t bytes = megabytes << 20;
  return std::bit_ceil((bytes + entry_size - 1) / entry_size);  // bit_ceil(0) is 1
}

int table_allocate(TableHandle* table, int megabytes, size_t entry_size) {
  table_free(table);
  table->size_mb = megabytes;
  if (megabytes < 1) return 0;
  const uint64_t entries = table_entries(uint64_t(megabytes), entry_size);
  // The count must fit the 32-bit handle and the byte size the address space (32-bit builds).
  if (entries > MAX_TABLE_ENTRIES || entries > SIZE_MAX / entry_size) return 0;
  void* memory = allocate_table_memory(size_t(entries) * entry_size);  // zeroed
  if (!memory) return 0;
  table->memory = memory;
  table->count = uint32_t(entries);
  table->mask = uint32_t(entries) - 1;
  table->entry_size = uint32_t(entry_size);
  return 1;
}

void table_clear(TableHandle* table) {
  if (table->memory && table->written) std::memset(table->memory, 0, size_t(table->count) * table->entry_size);
  table->used = 0;
  table->written = false;
}

void table_free(TableHandle* table) {
  free_table_memory(table->memory, size_t(table->count) * table->entry_size);
  table->memory = nullptr;
  table->count = table->mask = 0;
  // A released table holds nothing.
  table->used = 0;
  table->written = false;
}
