#include "velkor/heap.h"

#include "velkor/overlays.h"
#include "velkor/runtime.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace velkor {

namespace {

constexpr uint64_t rdram_size = 0x20000000;
constexpr uint32_t kseg0_base = 0x80000000u;

HeapHeader* runtime_heap = nullptr;

uint8_t* bytes(HeapHeader* heap) { return reinterpret_cast<uint8_t*>(heap); }

HeapFragment* fragment(HeapHeader* heap, uint32_t offset) {
    return reinterpret_cast<HeapFragment*>(bytes(heap) + offset);
}

uint32_t bin_of(uint32_t size) { return static_cast<uint32_t>(std::bit_width(size / 32) - 1); }

void push_free(HeapHeader* heap, uint32_t offset) {
    HeapFragment* f = fragment(heap, offset);
    const uint32_t bin = bin_of(f->size);
    f->next_free = heap->bins[bin];
    f->prev_free = 0;
    if (heap->bins[bin] != 0) {
        fragment(heap, heap->bins[bin])->prev_free = offset;
    }
    heap->bins[bin] = offset;
    heap->nonempty_mask |= 1u << bin;
}

void unlink_free(HeapHeader* heap, uint32_t offset) {
    HeapFragment* f = fragment(heap, offset);
    const uint32_t bin = bin_of(f->size);
    if (f->prev_free != 0) {
        fragment(heap, f->prev_free)->next_free = f->next_free;
    } else {
        heap->bins[bin] = f->next_free;
    }
    if (f->next_free != 0) {
        fragment(heap, f->next_free)->prev_free = f->prev_free;
    }
    if (heap->bins[bin] == 0) {
        heap->nonempty_mask &= ~(1u << bin);
    }
}

// True when `offset` is the header of a used fragment, consistent with its neighbours.
bool is_allocated_block(HeapHeader* heap, uint64_t offset) {
    const uint64_t end = static_cast<uint64_t>(heap_first_fragment) + heap->capacity;
    if (offset < heap_first_fragment || offset % 32 != 0 || offset + heap_fragment_header_size > end) {
        return false;
    }
    const HeapFragment* f = fragment(heap, static_cast<uint32_t>(offset));
    if (f->used != 1 || f->size < 32 || !std::has_single_bit(f->size) || offset + f->size > end) {
        return false;
    }
    const uint64_t after = offset + f->size;
    if (f->next != (after == end ? 0 : after)) {
        return false;
    }
    if (f->next != 0 && fragment(heap, f->next)->prev != offset) {
        return false;
    }
    if (offset == heap_first_fragment) {
        return f->prev == 0;
    }
    if (f->prev < heap_first_fragment || f->prev >= offset || f->prev % 32 != 0) {
        return false;
    }
    return fragment(heap, f->prev)->next == offset;
}

} // namespace

HeapHeader* heap_init(void* base, size_t size) {
    if (base == nullptr || reinterpret_cast<uintptr_t>(base) % 16 != 0 || size < heap_min_size) {
        return nullptr;
    }
    auto* heap = static_cast<HeapHeader*>(base);
    *heap = HeapHeader{};
    const uint64_t usable = (static_cast<uint64_t>(size) - heap_first_fragment) & ~uint64_t{31};
    // Links are 32-bit offsets: keep the heap addressable by them.
    heap->capacity = static_cast<uint32_t>(std::min<uint64_t>(usable, 0x80000000u));
    HeapFragment* first = fragment(heap, heap_first_fragment);
    *first = HeapFragment{};
    first->size = heap->capacity;
    push_free(heap, heap_first_fragment);
    return heap;
}

void* heap_allocate(HeapHeader* heap, uint32_t amount) {
    heap->peak_request = std::max(heap->peak_request, amount);
    if (amount == 0) {
        return nullptr;
    }
    if (static_cast<uint64_t>(amount) + heap_fragment_header_size > heap->capacity) {
        ++heap->oom_count;
        return nullptr;
    }
    const uint64_t wanted = std::max<uint64_t>(std::bit_ceil(static_cast<uint64_t>(amount) + heap_fragment_header_size), 32);
    const uint32_t size = static_cast<uint32_t>(wanted);
    const uint32_t optimal_bin = bin_of(size);
    const uint32_t candidates = heap->nonempty_mask & ~((1u << optimal_bin) - 1);
    if (candidates == 0) {
        ++heap->oom_count;
        return nullptr;
    }
    const uint32_t bin = static_cast<uint32_t>(std::countr_zero(candidates));
    const uint32_t offset = heap->bins[bin];
    HeapFragment* f = fragment(heap, offset);
    unlink_free(heap, offset);

    if (f->size - size >= 32) {
        const uint32_t rest_offset = offset + size;
        HeapFragment* rest = fragment(heap, rest_offset);
        *rest = HeapFragment{};
        rest->size = f->size - size;
        rest->next = f->next;
        rest->prev = offset;
        if (f->next != 0) {
            fragment(heap, f->next)->prev = rest_offset;
        }
        f->next = rest_offset;
        f->size = size;
        push_free(heap, rest_offset);
    }
    f->used = 1;
    heap->allocated += f->size;
    heap->peak_allocated = std::max(heap->peak_allocated, heap->allocated);
    return bytes(heap) + offset + heap_fragment_header_size;
}

bool heap_free(HeapHeader* heap, void* payload) {
    if (payload == nullptr) {
        return true;
    }
    const auto address = reinterpret_cast<uintptr_t>(payload);
    const auto base = reinterpret_cast<uintptr_t>(heap);
    if (address < base + heap_first_fragment + heap_fragment_header_size ||
        !is_allocated_block(heap, address - base - heap_fragment_header_size)) {
        std::fprintf(stderr, "[WARN] Ignored a free of %p: not an allocated block of the heap\n", payload);
        return false;
    }
    uint32_t offset = static_cast<uint32_t>(address - base - heap_fragment_header_size);
    HeapFragment* f = fragment(heap, offset);
    f->used = 0;
    heap->allocated -= f->size;

    if (f->next != 0 && fragment(heap, f->next)->used == 0) {
        HeapFragment* next = fragment(heap, f->next);
        unlink_free(heap, f->next);
        f->size += next->size;
        f->next = next->next;
        if (f->next != 0) {
            fragment(heap, f->next)->prev = offset;
        }
    }
    if (f->prev != 0 && fragment(heap, f->prev)->used == 0) {
        const uint32_t prev_offset = f->prev;
        HeapFragment* prev = fragment(heap, prev_offset);
        unlink_free(heap, prev_offset);
        prev->size += f->size;
        prev->next = f->next;
        if (prev->next != 0) {
            fragment(heap, prev->next)->prev = prev_offset;
        }
        offset = prev_offset;
    }
    push_free(heap, offset);
    return true;
}

bool init_heap(uint8_t* rdram, uint32_t start_vram) {
    const uint64_t offset = ((static_cast<uint64_t>(start_vram) + 15) & ~uint64_t{15}) - kseg0_base;
    if (start_vram < kseg0_base || offset + heap_min_size > rdram_size) {
        std::fprintf(stderr,
                     "The mods use RDRAM up to 0x%08X, which leaves no room for the mod heap. Disable some mods and "
                     "start again.\n",
                     start_vram);
        runtime_heap = nullptr;
        return false;
    }
    const uint64_t size = rdram_size - offset;
    std::printf("Initializing velkor heap at offset 0x%08X with size 0x%08X\n", static_cast<uint32_t>(offset),
                static_cast<uint32_t>(size));
    runtime_heap = heap_init(rdram + offset, size);
    return runtime_heap != nullptr;
}

HeapHeader* get_heap() { return runtime_heap; }

void* alloc(uint8_t*, uint32_t amount) {
    return runtime_heap != nullptr ? heap_allocate(runtime_heap, amount) : nullptr;
}

void free(uint8_t*, void* block) {
    if (block == nullptr) {
        return;
    }
    if (runtime_heap == nullptr) {
        std::fprintf(stderr, "[WARN] Ignored a free of %p: there is no heap\n", block);
        return;
    }
    heap_free(runtime_heap, block);
}

void register_heap_exports() {
    overlays::register_base_export("velkor_alloc", velkor_alloc);
    overlays::register_base_export("velkor_free", velkor_free);
}

} // namespace velkor

extern "C" {

void velkor_alloc(uint8_t* rdram, velkor_context* ctx) {
    void* block = velkor::alloc(rdram, static_cast<uint32_t>(ctx->gpr[velkor::reg::a0]));
    if (block == nullptr) {
        ctx->gpr[velkor::reg::v0] = 0;
        return;
    }
    const auto physical = static_cast<uint32_t>(static_cast<uint8_t*>(block) - rdram);
    ctx->gpr[velkor::reg::v0] = velkor::sign_extend(physical + velkor::kseg0_base);
}

void velkor_free(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t vram = static_cast<uint32_t>(ctx->gpr[velkor::reg::a0]);
    if (vram == 0) {
        return;
    }
    velkor::HeapHeader* heap = velkor::get_heap();
    const uint64_t heap_offset = heap != nullptr ? reinterpret_cast<uint8_t*>(heap) - rdram : 0;
    const uint64_t physical = static_cast<uint32_t>(vram - velkor::kseg0_base);
    // Only addresses inside the heap are turned into host pointers.
    if (heap == nullptr || vram < velkor::kseg0_base || physical < heap_offset ||
        physical >= heap_offset + velkor::heap_first_fragment + heap->capacity) {
        std::fprintf(stderr, "[WARN] velkor_free: 0x%08X is not an allocated block of the heap; ignored\n", vram);
        return;
    }
    velkor::heap_free(heap, rdram + physical);
}

} // extern "C"
