// Storage of the three hash tables: the size rule they share and one allocator.
#pragma once

#include <cstddef>
#include <cstdint>

// Smallest power of two >= megabytes * 2^20 / entry_size, and at least 1.
uint64_t table_entries(uint64_t megabytes, uint64_t entry_size);

// A zeroed, 64-byte aligned array of table_entries(megabytes, entry_size) entries, or null
// when that much memory cannot be had or the count does not fit the 32-bit handles.
// *count receives the entry count only on success.
void* table_allocate(int megabytes, size_t entry_size, uint32_t* count);
void table_release(void* table);
