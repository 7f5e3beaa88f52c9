/*
 * Tests the heap on plain aligned buffers and then, through the functions that mods call, inside a
 * block of game memory. Tests that change a heap pass it to check_heap, which walks the fragments
 * in address order and then the free lists, and compares both with the counters in the header.
 * Fragments link to each other by byte offsets from the header, so offset 0, the header itself,
 * can serve as the end mark.
 */
#include "velkor/heap.h"

#include "velkor/platform/virtual_memory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

namespace {

uint8_t* base_of(velkor::HeapHeader* heap) { return reinterpret_cast<uint8_t*>(heap); }
velkor::HeapFragment* fragment_at(velkor::HeapHeader* heap, uint32_t offset) {
    return reinterpret_cast<velkor::HeapFragment*>(base_of(heap) + offset);
}

// What check_heap counted on its way through the fragments. used_bytes adds up whole fragments,
// header and rounding included, to match the heap's own allocated counter.
struct Walk {
    uint32_t fragments = 0;
    uint32_t free_fragments = 0;
    uint64_t used_bytes = 0;
};

// Checks every structural promise of the heap; returns what it saw.
Walk check_heap(velkor::HeapHeader* heap) {
    Walk walk;
    // Offset just behind the last fragment. The capacity leaves out the bytes before the first
    // fragment, so both parts are added.
    const uint32_t end = velkor::heap_first_fragment + heap->capacity;
    uint32_t offset = velkor::heap_first_fragment;
    uint32_t prev = 0;
    bool prev_free = false;
    while (offset != 0) {
        velkor::HeapFragment* f = fragment_at(heap, offset);
        EXPECT_EQ(offset % 32, 0u);
        EXPECT_EQ(f->prev, prev) << "at " << offset;
        EXPECT_GE(f->size, 32u);
        EXPECT_LE(uint64_t{offset} + f->size, end);
        // Fragments tile the heap: no gap, no overlap.
        EXPECT_EQ(f->next, offset + f->size == end ? 0u : offset + f->size) << "at " << offset;
        // Used fragments have a power of two as their size, while free ones need only be a
        // multiple of 32, since they hold whatever splitting and merging left over.
        if (f->used) {
            EXPECT_TRUE(std::has_single_bit(f->size));
            walk.used_bytes += f->size;
            prev_free = false;
        } else {
            EXPECT_EQ(f->size % 32, 0u);
            // Freeing has to merge with free neighbours on either side, so two free fragments in a
            // row mean that a merge was missed.
            EXPECT_FALSE(prev_free) << "two free neighbours at " << offset;
            ++walk.free_fragments;
            prev_free = true;
        }
        ++walk.fragments;
        prev = offset;
        offset = f->next;
        // Stops at the first damage, because a wrong next offset could lead the walk out of the
        // heap or round in a circle.
        if (::testing::Test::HasFailure()) {
            return walk;
        }
    }
    EXPECT_EQ(heap->allocated, walk.used_bytes);

    uint32_t listed = 0;
    for (uint32_t bin = 0; bin < 32; ++bin) {
        // A bit of the mask is set exactly when the bin of that number has a list.
        EXPECT_EQ((heap->nonempty_mask >> bin) & 1, heap->bins[bin] != 0 ? 1u : 0u) << "bin " << bin;
        uint32_t prev_free_offset = 0;
        for (uint32_t at = heap->bins[bin]; at != 0; at = fragment_at(heap, at)->next_free) {
            velkor::HeapFragment* f = fragment_at(heap, at);
            EXPECT_EQ(f->used, 0);
            // The bin is the rounded-down base-2 logarithm of the size in units of 32 bytes: 32
            // bytes give bin 0, 96 bytes are 3 units and give bin 1, 832 bytes are 26 units and
            // give bin 4.
            EXPECT_EQ(static_cast<uint32_t>(std::bit_width(f->size / 32) - 1), bin);
            EXPECT_EQ(f->prev_free, prev_free_offset);
            prev_free_offset = at;
            ++listed;
            // A list that loops would never end, so the number of free fragments found by the walk
            // bounds the search.
            if (listed > walk.free_fragments) {
                ADD_FAILURE() << "bin lists hold more fragments than the heap";
                return walk;
            }
        }
    }
    // Catches a free fragment that is in no list and so could never be handed out again.
    EXPECT_EQ(listed, walk.free_fragments);
    return walk;
}

// Owns a block aligned to 64 bytes. The allocated length is rounded up to a multiple of the
// alignment, as aligned_alloc asks, while size keeps the requested value: 2208 bytes are allocated
// as 2240.
struct AlignedBuffer {
    explicit AlignedBuffer(size_t size)
        : data(static_cast<uint8_t*>(std::aligned_alloc(64, (size + 63) & ~size_t{63}))), size(size) {}
    ~AlignedBuffer() { std::free(data); }
    uint8_t* data;
    size_t size;
};

} // namespace

TEST(Heap, InitLimits) {
    AlignedBuffer buffer(4096);
    // 192 bytes is the smallest region accepted: 160 before the first fragment and one fragment of
    // 32. One byte less is refused, as are a null region and one that starts 8 bytes off the
    // alignment.
    EXPECT_EQ(velkor::heap_init(buffer.data, 191), nullptr);
    EXPECT_EQ(velkor::heap_init(nullptr, 4096), nullptr);
    EXPECT_EQ(velkor::heap_init(buffer.data + 8, 1024), nullptr);
    velkor::HeapHeader* heap = velkor::heap_init(buffer.data, 192);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->capacity, 32u);
    heap = velkor::heap_init(buffer.data, 1000);
    EXPECT_EQ(heap->capacity, 832u); // (1000 - 160) rounded down to 32
    check_heap(heap);
}

TEST(Heap, FragmentSizesAndAlignment) {
    AlignedBuffer buffer(4096);
    velkor::HeapHeader* heap = velkor::heap_init(buffer.data, 4096);
    // A request grows by the 16 bytes of the fragment header and is then rounded up to a power of
    // two: 16 becomes 32, but 17 becomes 33 and so takes 64.
    void* a = velkor::heap_allocate(heap, 16);
    EXPECT_EQ(heap->allocated, 32u);
    void* b = velkor::heap_allocate(heap, 17);
    EXPECT_EQ(heap->allocated, 32u + 64u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    // A request for nothing gets null but does not count as running out of memory.
    EXPECT_EQ(velkor::heap_allocate(heap, 0), nullptr);
    EXPECT_EQ(heap->oom_count, 0u);
    // The peak holds the size as requested, not the 64 bytes that its fragment takes.
    EXPECT_EQ(heap->peak_request, 17u);
    check_heap(heap);
}

TEST(Heap, WholeCapacityRequest) {
    AlignedBuffer buffer(160 + 2048);
    velkor::HeapHeader* heap = velkor::heap_init(buffer.data, buffer.size);
    ASSERT_EQ(heap->capacity, 2048u);
    // Not on a used heap...
    void* small = velkor::heap_allocate(heap, 1);
    EXPECT_EQ(velkor::heap_allocate(heap, heap->capacity - 16), nullptr);
    EXPECT_EQ(heap->oom_count, 1u);
    velkor::heap_free(heap, small);
    // ...on the empty one it takes everything, and one byte more never fits.
    EXPECT_EQ(velkor::heap_allocate(heap, heap->capacity - 15), nullptr);
    // 2032 and the header make exactly 2048, the whole capacity. The request before it comes to
    // 2049, which rounds up to 4096.
    void* all = velkor::heap_allocate(heap, heap->capacity - 16);
    EXPECT_NE(all, nullptr);
    EXPECT_EQ(heap->allocated, 2048u);
    check_heap(heap);

    // With a capacity that is no power of two the same request fails: 2064 and 16 make 2080, which
    // rounds up to 4096, more than the heap has.
    AlignedBuffer odd(160 + 2080);
    velkor::HeapHeader* odd_heap = velkor::heap_init(odd.data, odd.size);
    ASSERT_EQ(odd_heap->capacity, 2080u);
    EXPECT_EQ(velkor::heap_allocate(odd_heap, odd_heap->capacity - 16), nullptr);
    EXPECT_EQ(odd_heap->oom_count, 1u);
}

TEST(Heap, FreeingMiddleThenFirstLeavesOneFragment) {
    AlignedBuffer buffer(4096);
    velkor::HeapHeader* heap = velkor::heap_init(buffer.data, 160 + 1024);
    void* first = velkor::heap_allocate(heap, 48);
    void* middle = velkor::heap_allocate(heap, 48);
    void* last = velkor::heap_allocate(heap, 48);
    // At this point both neighbours are in use, so nothing merges. Freeing first then has to merge
    // forward: two fragments of 64 (48 and 16) become one of 128.
    velkor::heap_free(heap, middle);
    velkor::heap_free(heap, first);
    Walk walk = check_heap(heap);
    EXPECT_EQ(walk.free_fragments, 2u); // the merged pair and the tail after `last`
    velkor::HeapFragment* merged = fragment_at(heap, velkor::heap_first_fragment);
    EXPECT_EQ(merged->used, 0);
    EXPECT_EQ(merged->size, 128u);
    // This fragment has free neighbours on both sides, and all three must become one.
    velkor::heap_free(heap, last);
    walk = check_heap(heap);
    EXPECT_EQ(walk.fragments, 1u);
    EXPECT_EQ(fragment_at(heap, velkor::heap_first_fragment)->size, heap->capacity);
}

TEST(Heap, InvalidFreesAreIgnoredWithAWarning) {
    AlignedBuffer buffer(8192);
    velkor::HeapHeader* heap = velkor::heap_init(buffer.data, 8192);
    auto* big = static_cast<uint8_t*>(velkor::heap_allocate(heap, 1000));
    void* freed = velkor::heap_allocate(heap, 40);
    velkor::heap_free(heap, freed);
    // A header forged inside a live block, at a fragment-aligned place.
    const uintptr_t forged_header = (reinterpret_cast<uintptr_t>(big) + 64) & ~uintptr_t{31};
    // The forged header claims to be in use, has a valid size and lies at an aligned offset, so
    // these fields alone cannot expose it. It lies within the payload of big, so writing it harms
    // no real header.
    auto* forged = reinterpret_cast<velkor::HeapFragment*>(forged_header);
    *forged = {};
    forged->size = 32;
    forged->used = 1;
    int outside = 0;

    const uint32_t allocated = heap->allocated;
    const std::pair<const char*, void*> cases[] = {
        {"outside", &outside},
        {"before the first fragment", base_of(heap) + 8},
        {"past the end", base_of(heap) + 8000},
        {"misaligned", big + 8},
        {"not in use", freed},
        {"forged header", reinterpret_cast<uint8_t*>(forged_header) + 16},
    };
    for (const auto& [name, pointer] : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(velkor::heap_free(heap, pointer)) << name;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("[WARN]"), std::string::npos) << name;
        // Comparing the counter after each refusal shows a free that warns but releases something
        // all the same.
        EXPECT_EQ(heap->allocated, allocated) << name;
    }
    check_heap(heap);
    EXPECT_TRUE(velkor::heap_free(heap, big));
    EXPECT_EQ(check_heap(heap).fragments, 1u);
}

TEST(Heap, RandomisedRunKeepsEveryInvariant) {
    constexpr size_t heap_size = 1 << 20;
    AlignedBuffer buffer(heap_size);
    velkor::HeapHeader* heap = velkor::heap_init(buffer.data, heap_size);
    // The fixed seed gives the same sequence on each run, so the step number of a failure can be
    // reached again.
    std::mt19937 rng(12345);
    std::map<uint8_t*, uint32_t> live; // payload -> requested size
    uint64_t requested_peak = 0;
    for (int step = 0; step < 100000; ++step) {
        // An empty set forces an allocation and 200 live blocks force a free. In between 55 of 100
        // steps allocate, so the heap tends to fill up.
        const bool allocate = live.empty() || (live.size() < 200 && rng() % 100 < 55);
        if (allocate) {
            // Mostly small blocks, with about one request in twenty of up to a quarter of the
            // heap, which can fail once the space is broken up.
            uint32_t amount = rng() % 100 < 95 ? 1 + rng() % 2048 : 1 + rng() % (heap_size / 4);
            // Noted before the outcome is known, so the heap's peak_request has to count refused
            // requests too.
            requested_peak = std::max<uint64_t>(requested_peak, amount);
            auto* p = static_cast<uint8_t*>(velkor::heap_allocate(heap, amount));
            if (p != nullptr) {
                ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
                ASSERT_GE(fragment_at(heap, static_cast<uint32_t>(p - 16 - base_of(heap)))->size, amount + 16);
                live.emplace(p, amount);
            }
        } else {
            auto it = live.begin();
            std::advance(it, rng() % live.size());
            ASSERT_TRUE(velkor::heap_free(heap, it->first));
            live.erase(it);
        }
        check_heap(heap);
        // Live blocks never overlap.
        uint8_t* previous_end = nullptr;
        // The map is sorted by address, so comparing each block with the one before it is enough
        // to find an overlap.
        for (const auto& [p, amount] : live) {
            ASSERT_GE(p, previous_end);
            previous_end = p + amount;
        }
        // check_heap only records failures, so this is what ends the run at the step that caused
        // the damage.
        ASSERT_FALSE(HasFailure()) << "step " << step;
    }
    EXPECT_EQ(heap->peak_request, requested_peak);
    EXPECT_GE(heap->peak_allocated, heap->allocated);
    for (const auto& [p, amount] : live) {
        ASSERT_TRUE(velkor::heap_free(heap, p));
    }
    const Walk walk = check_heap(heap);
    EXPECT_EQ(walk.fragments, 1u);
    EXPECT_EQ(heap->allocated, 0u);
}

// Provides 512 MiB of committed memory as the game's RDRAM, enough for the addresses from
// 0x80000000 up to 0xA0000000.
class RdramHeap : public testing::Test {
protected:
    void SetUp() override {
        rdram_ = static_cast<uint8_t*>(velkor::platform::reserve_memory(size_));
        ASSERT_NE(rdram_, nullptr);
        ASSERT_TRUE(velkor::platform::commit_memory(rdram_, size_));
    }
    void TearDown() override { velkor::platform::release_memory(rdram_, size_); }

    // Calls a mod export as game code would: the argument goes into a0 of a fresh context and the
    // full 64-bit v0 comes back, so that the tests can see the sign extension.
    uint64_t call(velkor_func_t* fn, uint64_t a0) {
        velkor_context ctx;
        velkor::init_context(&ctx);
        ctx.gpr[velkor::reg::a0] = a0;
        fn(rdram_, &ctx);
        return ctx.gpr[velkor::reg::v0];
    }

    static constexpr size_t size_ = 0x20000000;
    uint8_t* rdram_ = nullptr;
};

TEST_F(RdramHeap, ModExportsHandOutGameAddresses) {
    testing::internal::CaptureStdout();
    // The start is rounded up to 16 bytes: offset 0x01000004 becomes 0x01000010, and the size is
    // what remains up to 0x20000000.
    ASSERT_TRUE(velkor::init_heap(rdram_, 0x81000004));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Initializing velkor heap at offset 0x01000010 with size 0x1EFFFFF0\n");
    const uint64_t vram = call(velkor_alloc, 100);
    EXPECT_EQ(vram >> 32, 0xFFFFFFFFu); // sign-extended
    EXPECT_GE(static_cast<uint32_t>(vram), 0x81000010u + 160u);
    EXPECT_EQ(vram % 16, 0u);
    // 100 bytes and the 16 of the header round up to 128.
    EXPECT_EQ(velkor::get_heap()->allocated, 128u);

    testing::internal::CaptureStderr();
    call(velkor_free, velkor::sign_extend(0x80400000)); // below the heap
    call(velkor_free, vram + 8);                         // inside a block
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[WARN]"), std::string::npos);
    EXPECT_EQ(velkor::get_heap()->allocated, 128u);

    // Address 0 must leave the heap as it is, and the real block must still be freeable after the
    // refused calls above.
    call(velkor_free, 0);
    call(velkor_free, vram);
    EXPECT_EQ(velkor::get_heap()->allocated, 0u);
    // The request exceeds the whole memory, and the answer has to be a plain 0, not a converted
    // address.
    EXPECT_EQ(call(velkor_alloc, 0x40000000), 0u);

    void* host = velkor::alloc(rdram_, 64);
    EXPECT_GT(static_cast<uint8_t*>(host), rdram_ + 0x01000010);
    velkor::free(rdram_, host);
    EXPECT_EQ(velkor::get_heap()->allocated, 0u);
}

TEST_F(RdramHeap, NoRoomLeftRefusesTheHeap) {
    testing::internal::CaptureStderr();
    // Only 64 bytes are left behind this address, fewer than the 192 a heap needs. The second
    // address below lies beyond the memory altogether.
    EXPECT_FALSE(velkor::init_heap(rdram_, 0x9FFFFFC0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no room for the mod heap"), std::string::npos);
    EXPECT_EQ(velkor::get_heap(), nullptr);
    EXPECT_FALSE(velkor::init_heap(rdram_, 0xA0000010));
}
