#pragma once
// Replaces the global operator new and delete with ones that count every allocation. Include
// it in one file of a program.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// The replaced operators below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

inline std::atomic<std::size_t> counted_allocations{0};

void* operator new(std::size_t size) {
    counted_allocations++;
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
