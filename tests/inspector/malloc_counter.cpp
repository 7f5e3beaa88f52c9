/*
 * Counts each malloc call in a relaxed atomic, then forwards to glibc's __libc_malloc.
 */
#include "malloc_counter.h"

#include <cstddef>

std::atomic<long> mallocCount{0};

extern "C" void* __libc_malloc(size_t);
extern "C" void* malloc(size_t bytes) {
    mallocCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(bytes);
}
