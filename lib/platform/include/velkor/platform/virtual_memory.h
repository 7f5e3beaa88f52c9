#pragma once
#include <cstddef>

namespace velkor::platform {

enum class MemoryAccess { none, read, read_write, read_execute, read_write_execute };

/// Reserves `size` bytes of address space with no access and no backing; null on failure.
void* reserve_memory(size_t size);
/// Makes [address, address + size) of a reservation usable with `access`; false on failure.
bool commit_memory(void* address, size_t size, MemoryAccess access = MemoryAccess::read_write);
/// Changes the access of committed pages; false on failure.
bool protect_memory(void* address, size_t size, MemoryAccess access);
/// Gives back a whole reservation; false on failure.
bool release_memory(void* address, size_t size);
/// The host's page size in bytes.
size_t page_size();

} // namespace velkor::platform
