#pragma once
// Replaces the global allocator with one that counts the allocations of the thread that asks for
// it (while `countingAllocations` is set). Include it in one file of a test program only.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

thread_local bool countingAllocations = false;
thread_local size_t allocationCount = 0;

void* allocate(size_t size) {
    if (countingAllocations) allocationCount++;
    if (void* memory = malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { free(memory); }
void operator delete[](void* memory) noexcept { free(memory); }
void operator delete(void* memory, size_t) noexcept { free(memory); }
void operator delete[](void* memory, size_t) noexcept { free(memory); }
