#pragma once
#include "velkor/recomp.h"

#include <cstddef>
#include <cstdint>

// The mod heap: a constant-time allocator over 32 power-of-two bins, laid out in RDRAM
// with 32-bit links that are offsets from the heap's start (0 = none). Game threads
// use it one at a time, host code while they wait: no lock.
namespace velkor {

struct HeapHeader {
    uint32_t bins[32]; // first free fragment of each bin
    uint32_t nonempty_mask;
    uint32_t padding;
    uint32_t capacity;       // bytes usable for fragments
    uint32_t allocated;      // bytes in used fragments, headers included
    uint32_t peak_allocated;
    uint32_t peak_request;
    uint64_t oom_count;
};
static_assert(offsetof(HeapHeader, bins) == 0);
static_assert(offsetof(HeapHeader, nonempty_mask) == 128);
static_assert(offsetof(HeapHeader, capacity) == 136);
static_assert(offsetof(HeapHeader, allocated) == 140);
static_assert(offsetof(HeapHeader, peak_allocated) == 144);
static_assert(offsetof(HeapHeader, peak_request) == 148);
static_assert(offsetof(HeapHeader, oom_count) == 152);
static_assert(sizeof(HeapHeader) == 160);

/// At a 32-aligned offset >= 160; the payload starts 16 bytes after it.
struct HeapFragment {
    uint32_t next; // next fragment in address order
    uint32_t prev; // previous fragment in address order
    uint32_t size; // header included; a power of two while used, a multiple of 32 when free
    uint8_t used;
    uint8_t padding[3];
    uint32_t next_free; // the bin's list; in the payload of a free fragment
    uint32_t prev_free;
};
static_assert(offsetof(HeapFragment, size) == 8);
static_assert(offsetof(HeapFragment, used) == 12);
static_assert(offsetof(HeapFragment, next_free) == 16);
static_assert(offsetof(HeapFragment, prev_free) == 20);

constexpr uint32_t heap_first_fragment = sizeof(HeapHeader);
constexpr uint32_t heap_fragment_header_size = 16;
constexpr uint32_t heap_min_size = 192;

/// Makes a heap of `size` bytes at `base`; null when base is null or not 16-aligned
/// or size < 192.
HeapHeader* heap_init(void* base, size_t size);
/// A 16-aligned block of at least `amount` bytes; null for 0 or when nothing fits
/// (counted in `oom_count`).
void* heap_allocate(HeapHeader* heap, uint32_t amount);
/// Returns a block; null is ignored. A pointer that is not an allocated block of the
/// heap is refused with a warning and false.
bool heap_free(HeapHeader* heap, void* payload);

/// Places the runtime's heap from `start_vram` (rounded up to 16) to the end of the
/// 512 MiB of RDRAM. False, with a message, when too little RDRAM is left.
bool init_heap(uint8_t* rdram, uint32_t start_vram);
/// The runtime's heap, or null before `init_heap`.
HeapHeader* get_heap();

/// Host code's view of the runtime's heap; pointers lie inside RDRAM.
void* alloc(uint8_t* rdram, uint32_t amount);
void free(uint8_t* rdram, void* block);

/// Registers `velkor_alloc` and `velkor_free` as base exports.
void register_heap_exports();

} // namespace velkor

extern "C" {
/// v0 = vram of a block of a0 bytes, 0 when none is free.
velkor_func_t velkor_alloc;
/// Frees the block at vram a0; 0 does nothing.
velkor_func_t velkor_free;
}
