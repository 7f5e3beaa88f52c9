/*
 * Manages address space in two steps: a range is reserved without access, then parts of it are
 * opened by changing their protection. Addresses passed for a protection change must be
 * page-aligned.
 */
#include "velkor/platform/virtual_memory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace velkor::platform {

namespace {

int to_prot(MemoryAccess access) {
    switch (access) {
    case MemoryAccess::none: return PROT_NONE;
    case MemoryAccess::read: return PROT_READ;
    case MemoryAccess::read_write: return PROT_READ | PROT_WRITE;
    case MemoryAccess::read_execute: return PROT_READ | PROT_EXEC;
    case MemoryAccess::read_write_execute: return PROT_READ | PROT_WRITE | PROT_EXEC;
    }
    return PROT_NONE;
}

} // namespace

void* reserve_memory(size_t size) {
    // Without access or swap reservation, a large range costs address space only; pages get memory
    // when first touched after a commit.
    void* address = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return address == MAP_FAILED ? nullptr : address;
}

bool commit_memory(void* address, size_t size, MemoryAccess access) {
    // Committing is just a protection change, as the anonymous mapping already exists; fresh pages
    // read as zero.
    return mprotect(address, size, to_prot(access)) == 0;
}

bool protect_memory(void* address, size_t size, MemoryAccess access) {
    return mprotect(address, size, to_prot(access)) == 0;
}

bool release_memory(void* address, size_t size) { return munmap(address, size) == 0; }

size_t page_size() { return size_t(sysconf(_SC_PAGESIZE)); }

} // namespace velkor::platform
