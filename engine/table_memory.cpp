// One allocator for the transposition table and both evaluation caches.
#include "engine/table_memory.h"

#include <bit>

#include "platform/platform.h"

namespace {
constexpr uint64_t MAX_TABLE_ENTRIES = uint64_t(1) << 31;
}  // namespace

uint64_t table_entries(uint64_t megabytes, uint64_t entry_size) {
  const uint64_t bytes = megabytes << 20;
  return std::bit_ceil((bytes + entry_size - 1) / entry_size);  // bit_ceil(0) is 1
}

void* table_allocate(int megabytes, size_t entry_size, uint32_t* count) {
  if (megabytes < 1) return nullptr;
  const uint64_t entries = table_entries(uint64_t(megabytes), entry_size);
  // The count must fit the 32-bit handle and the byte size the address space (32-bit builds).
  if (entries > MAX_TABLE_ENTRIES || entries > SIZE_MAX / entry_size) return nullptr;
  void* table = allocate_table_memory(size_t(entries) * entry_size);
  if (!table) return nullptr;
  *count = uint32_t(entries);
  return table;
}

void table_release(void* table) { free_table_memory(table); }
