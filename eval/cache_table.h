// Storage shared by the evaluation cache and the pawn cache.
#pragma once

#include <cstddef>
#include <cstdint>

// A zeroed array of table_entries(megabytes, entry_size) entries, or null when that much
// memory cannot be had or the count does not fit 32 bits; *count receives the entry count.
void* allocate_cache_table(int megabytes, size_t entry_size, uint32_t* count);
