// Region allocator: best fit, splitting, release, the spare list and the report.
#include "menu_test_support.h"

#include <map>
#include <random>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;

namespace {

// The three list heads are consecutive words, so a range of 12 bytes from here covers them all.
// Records on each list link forward at +0x0C and back at +0x10, with 0 at either end.
constexpr uint32_t free_head = 0x801B9CA0;
constexpr uint32_t in_use_head = 0x801B9CA4;
constexpr uint32_t spare_head = 0x801B9CA8;
// Memory the allocator's own 20-byte records come from. The regions the tests manage lie at other
// addresses and are mere numbers to them: nothing is planted there, and the ranges allowed to
// change leave them out.
constexpr uint32_t heap = 0x80300000;
constexpr uint32_t heap_capacity = 0x20000;

// The unlink-and-retire routine of the neighbouring stretch, as its service entry says:
// unlink from the list of its kind byte, fix that head, push on the spare list.
void retire_record(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t record = gpr(ctx, reg::a0);
    // Both links are read before anything is stored, because the same two words are reused below
    // for the spare list.
    const uint32_t next = lw(rdram, record + 0x0C);
    const uint32_t previous = lw(rdram, record + 0x10);
    // The kind byte picks the head to fix: 1 means the free list, and other values are taken as
    // the in-use list. It must therefore still name the list the record is on when this runs.
    const uint32_t head = lbu(rdram, record + 0x08) == 1 ? free_head : in_use_head;
    // A back link of 0 marks the first record, in which case the head itself has to move on to the
    // next one.
    if (previous != 0) {
        sw(rdram, previous + 0x0C, next);
    } else {
        sw(rdram, head, next);
    }
    if (next != 0) {
        sw(rdram, next + 0x10, previous);
    }
    // Push at the front of the spare list: the old first record becomes the next one and gets a
    // back link, unless the list was empty. The kind and tag bytes are left as they were.
    const uint32_t spare = lw(rdram, spare_head);
    sw(rdram, record + 0x0C, spare);
    sw(rdram, record + 0x10, 0);
    if (spare != 0) {
        sw(rdram, spare + 0x10, record);
    }
    sw(rdram, spare_head, record);
    sw(rdram, record + 0x00, 0); // start and size are cleared on release
    sw(rdram, record + 0x04, 0);
}

// One record as the tests compare it. The tag is a set of bits: a region serves a request when its
// tag and the request's mask share at least one bit. Links and the kind byte are checked by
// Allocator::list instead of being stored here.
struct Region {
    uint32_t start;
    uint32_t size;
    uint8_t tag;
    bool operator==(const Region&) const = default;
};

// The allocator's lists as a test fixture sees them.
class Allocator {
public:
    Allocator() : retire_(retire_record) { menu_test::plant_heap(h.rdram, heap, heap_capacity); }

    // Takes the size before the start and gives the address of the record, not of the region. Size
    // and start are adjusted on the way in, so callers that want exactly N bytes at S pass N + 8
    // and S - 8.
    uint32_t add(uint32_t size, uint32_t start, uint8_t tag) { return run(func_80177E7C, {size, start, tag}); }
    // Gives the start of the region handed out, or 0 when no free region matches both mask and
    // size.
    uint32_t allocate(uint32_t size, uint8_t mask) { return run(func_80177C58, {size, mask}); }
    // Takes the start that allocate gave and returns the size of the region released.
    uint32_t release(uint32_t start) { return run(func_80177BB8, {start}); }

    /// Long sequences call the functions without the harness's memory comparison.
    bool direct = false;

    // The regions of a list from its head, checking the links and kind bytes.
    std::vector<Region> list(uint32_t head, uint8_t kind) {
        std::vector<Region> out;
        uint32_t previous = 0;
        // The limit of 1000 records turns a list linked into a ring into a failed comparison
        // rather than an endless loop.
        for (uint32_t r = h.rdram.word(head); r != 0 && out.size() < 1000; r = h.rdram.word(r + 0x0C)) {
            EXPECT_EQ(h.rdram.word(r + 0x10), previous) << "back link of the record at 0x" << std::hex << r;
            EXPECT_EQ(h.rdram.byte(r + 0x08), kind);
            out.push_back({h.rdram.word(r), h.rdram.word(r + 4), h.rdram.byte(r + 9)});
            previous = r;
        }
        return out;
    }
    size_t spare_count() {
        size_t n = 0;
        for (uint32_t r = h.rdram.word(spare_head); r != 0 && n < 1000; r = h.rdram.word(r + 0x0C)) {
            ++n;
        }
        return n;
    }

    Harness h;

private:
    uint32_t run(velkor_func_t* func, std::initializer_list<uint32_t> args) {
        // The direct path loads the arguments into consecutive registers from a0 and calls the
        // function as it is. Stray writes go unnoticed on this path, so a test that uses it has to
        // check the lists itself.
        if (direct) {
            int r = reg::a0;
            for (const uint32_t value : args) {
                set_gpr(h.ctx.get(), r++, value);
            }
            func(h.rdram.data(), h.ctx.get());
        } else {
            h.args(args).sets({reg::v0}).call(func, writable());
        }
        return h.v0();
    }
    static std::initializer_list<Range> writable() {
        // Must be static: an initializer_list only refers to its array, and a local one would be
        // gone by the time the caller reads the ranges. They cover the three heads, the record
        // heap and the word counting the heap bytes used.
        static const std::initializer_list<Range> ranges = {
            {free_head, 12}, {heap, heap_capacity}, {0x801A882C, 4}};
        return ranges;
    }
    Fake<fn::func_80177820> retire_;
};

} // namespace

TEST(Group11_101, AddedRegionsAreAlignedToEightBytes) {
    Allocator a;
    // The start becomes (0x80100003 + 8) rounded down to 8, which is 0x80100008. The size becomes
    // (0x1007 - 8) = 0xFFF, rounded down to 0xFF8.
    const uint32_t record = a.add(0x1007, 0x80100003, 0x35);
    EXPECT_EQ(record, heap); // the first record from the heap
    EXPECT_EQ(a.list(free_head, 1), (std::vector<Region>{{0x80100008, 0x0FF8, 0x35}}));
    EXPECT_EQ(a.h.rdram.word(0x801A882C), 24u); // 20 bytes rounded up to 8
}

TEST(Group11_101, AlignmentAddsEightThenRoundsDown) {
    struct Case {
        uint32_t size, start, aligned_size, aligned_start;
    };
    const Case cases[] = {
        {0x1008, 0x80100000, 0x1000, 0x80100008}, // aligned input still moves by 8
        {0x100F, 0x80100007, 0x1000, 0x80100008}, // 7 past a multiple of 8 rounds back to it
        {0x1010, 0x80100001, 0x1008, 0x80100008},
    };
    // Each case gets a fresh allocator, so the free list holds just the one region being compared.
    for (const Case& c : cases) {
        Allocator a;
        a.add(c.size, c.start, 1);
        EXPECT_EQ(a.list(free_head, 1), (std::vector<Region>{{c.aligned_start, c.aligned_size, 1}}))
            << std::hex << c.size << " at " << c.start;
    }
}

TEST(Group11_101, ARecordTakenFromUnclearedHeapMemoryHasNoLinks) {
    Allocator a;
    // The bump allocator does not clear what it hands out: the record's words hold an old address.
    a.h.rdram.plant_table<uint32_t>(heap, std::vector<uint32_t>(8, heap + 0x100));
    a.add(0x1008, 0x80100000, 1);
    // Had the stale next word been followed as a spare link, this head would now hold 0x80300100.
    EXPECT_EQ(a.h.rdram.word(spare_head), 0u);
    EXPECT_EQ(a.list(free_head, 1), (std::vector<Region>{{0x80100008, 0x1000, 1}}));
    EXPECT_EQ(a.h.rdram.word(heap + 0x0C), 0u);
}

TEST(Group11_101, BestFitTakesTheSmallestLargerRegionAndTheFirstOfEqualOnes) {
    struct Case {
        const char* what;
        uint32_t request;
        uint32_t expected;
    };
    // The third and fourth cases expect 0, the sign of failure. 0x1001 is one byte more than the
    // largest region, and 0x80000000 would be negative in a signed comparison, making every region
    // look large enough.
    const Case cases[] = {
        {"smallest of the larger regions", 0x100, 0x80230000},
        {"exact size is taken at once", 0x800, 0x80220000},
        {"no region large enough", 0x1001, 0},
        {"a size compared unsigned", 0x80000000, 0},
    };
    // Allocation changes the free list, so the four regions are planted anew for each request.
    // Adding pushes at the head, hence the search meets them in the reverse of this order.
    for (const Case& c : cases) {
        Allocator a;
        a.add(0x1008, 0x80210000 - 8, 0xF0); // 0x1000
        a.add(0x808, 0x80220000 - 8, 0xF0);  // 0x800
        a.add(0x608, 0x80230000 - 8, 0x20);  // 0x600, the smallest larger than 0x100; one bit of the mask
        a.add(0x208, 0x80240000 - 8, 0x0F);  // 0x200 of another tag, never chosen for 0xF0
        EXPECT_EQ(a.allocate(c.request, 0xF0), c.expected) << c.what;
    }
}

TEST(Group11_101, EqualSizesPreferTheRegionNearestTheHead) {
    Allocator a;
    a.add(0x108, 0x80210000 - 8, 0x10);
    a.add(0x108, 0x80220000 - 8, 0x10); // at the head
    // Only a strictly smaller region replaces the best one so far, so the first of two equals
    // wins. The request is cut from its front: 0x80220000 + 0x80 leaves 0x80 bytes, and the
    // shortened record keeps its place in the list and its tag.
    EXPECT_EQ(a.allocate(0x80, 0x10), 0x80220000u);
    EXPECT_EQ(a.list(free_head, 1), (std::vector<Region>{{0x80220080, 0x80, 0x10}, {0x80210000, 0x100, 0x10}}));
}

TEST(Group11_101, ExactFitRetiresTheRegionAndOneByteLessLeavesOneByte) {
    {
        Allocator a;
        a.add(0x108, 0x80210000 - 8, 0xF0);
        // An exact fit leaves nothing to keep free, so the free record moves to the spare list
        // while another record describes the region in use.
        EXPECT_EQ(a.allocate(0x100, 0xF0), 0x80210000u);
        EXPECT_TRUE(a.list(free_head, 1).empty());
        EXPECT_EQ(a.list(in_use_head, 2), (std::vector<Region>{{0x80210000, 0x100, 0xF0}}));
        EXPECT_EQ(a.spare_count(), 1u);
        // The next record is the spare one: no new record is taken from the heap.
        const uint32_t used = a.h.rdram.word(0x801A882C);
        a.add(0x108, 0x80220000 - 8, 0xF0);
        EXPECT_EQ(a.spare_count(), 0u);
        EXPECT_EQ(a.h.rdram.word(0x801A882C), used);
    }
    {
        Allocator a;
        a.add(0x108, 0x80210000 - 8, 0xF0);
        // There is no minimum remainder and no rounding of the request: 0x100 - 0xFF leaves a free
        // region of a single byte at 0x802100FF.
        EXPECT_EQ(a.allocate(0xFF, 0xF0), 0x80210000u);
        EXPECT_EQ(a.list(free_head, 1), (std::vector<Region>{{0x802100FF, 1, 0xF0}}));
        EXPECT_EQ(a.list(in_use_head, 2), (std::vector<Region>{{0x80210000, 0xFF, 0xF0}}));
    }
}

TEST(Group11_101, AFailedAllocationLeavesNoRecordInUse) {
    Allocator a;
    a.add(0x108, 0x80210000 - 8, 0x0F);
    EXPECT_EQ(a.allocate(0x10, 0xF0), 0u); // the only region has no tag bit of the mask
    EXPECT_TRUE(a.list(in_use_head, 2).empty());
    // The heap gave one record for the region and one during the failed call. The second ends up
    // on the spare list, where a later call can reuse it.
    EXPECT_EQ(a.spare_count(), 1u);
    EXPECT_EQ(a.list(free_head, 1), (std::vector<Region>{{0x80210000, 0x100, 0x0F}}));
}

TEST(Group11_101, ReleaseMakesANewFreeRegionAtTheHeadWithoutMerging) {
    Allocator a;
    a.add(0x308, 0x80210000 - 8, 0xF0);
    // Mask 0x30 shares bits with tag 0xF0, so both requests are cut from the one region of 0x300
    // bytes, one after the other.
    const uint32_t first = a.allocate(0x100, 0x30);
    const uint32_t second = a.allocate(0x100, 0x30);
    EXPECT_EQ(first, 0x80210000u);
    EXPECT_EQ(second, 0x80210100u);
    EXPECT_EQ(a.release(first), 0x100u);
    EXPECT_EQ(a.release(second), 0x100u);
    // The released records carry the mask they were allocated with as their tag.
    EXPECT_EQ(a.list(free_head, 1), (std::vector<Region>{
                                        {0x80210100, 0x100, 0x30}, {0x80210000, 0x100, 0x30}, {0x80210200, 0x100, 0xF0}}));
    EXPECT_TRUE(a.list(in_use_head, 2).empty());
}

TEST(Group11_101, FailuresReportTheirMessages) {
    FatalTrap trap;
    {
        Allocator a;
        // Nothing was ever allocated here, so no record in use has this start.
        EXPECT_FATAL(a.release(0x80210000), 0x801B553C);
    }
    {
        Allocator a;
        EXPECT_FATAL(a.h.args({3, 0}).call(func_801779DC, {{free_head, 12}, {heap, 64}, {0x801A882C, 4}}),
                     0x801B5524);
    }
    {
        Allocator a;
        // The heap call is made to return 0, which add must report instead of writing a record at
        // address 0. The request is for 20 bytes, the five words that end with the back link at
        // +0x10.
        Fake<fn::func_8019BB90> no_memory([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
        EXPECT_FATAL(a.add(0x108, 0x80210000, 1), 0x801B5500);
        EXPECT_EQ(no_memory.calls().at(0).a[0], 20u);
    }
}

TEST(Group11_101, EmptyingClearsTheThreeHeads) {
    Harness h;
    h.rdram.write_words(free_head, {0x80300000, 0x80300020, 0x80300040});
    // Only the heads may change, so the records they pointed to are dropped without being cleared.
    h.call(func_80177F0C, {{free_head, 12}});
    EXPECT_EQ(h.rdram.word(free_head), 0u);
    EXPECT_EQ(h.rdram.word(in_use_head), 0u);
    EXPECT_EQ(h.rdram.word(spare_head), 0u);
}

// Random operation sequences against a model kept as the free list in list order and a
// map of the regions in use.
TEST(Group11_101, RandomSequencesMatchAModelOfFreeAndUsedRanges) {
    // A fixed seed makes each sequence repeatable, and the failure messages name seed and step so
    // that one can be found again.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        Allocator a;
        a.direct = true;
        std::mt19937 random(seed);
        std::vector<Region> free_model; // head first
        std::map<uint32_t, Region> used_model;
        uint32_t total = 0;
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t start = 0x80200000 + 0x10000 * i;
            const uint32_t size = 0x800 + 0x400 * (random() % 8);
            const uint8_t tag = (i % 2) ? 0xF0 : 0x0F;
            // The 8 added to the size and taken from the start cancel the alignment, so the model
            // can hold the plain values. Regions are 0x10000 apart and at most 0x2400 long, so
            // they never touch.
            a.add(size + 8, start - 8, tag);
            free_model.insert(free_model.begin(), Region{start, size, tag});
            total += size;
        }
        for (int step = 0; step < 200; ++step) {
            // With nothing in use there is nothing to release, so the step allocates. Otherwise
            // about two steps in three allocate, which gradually breaks the free regions up.
            if (used_model.empty() || random() % 3 != 0) {
                const uint32_t request = 8 * (1 + random() % 96);
                const uint8_t mask = (random() % 2) ? 0xF0 : 0x0F;
                int best = -1;
                for (size_t k = 0; k < free_model.size(); ++k) {
                    const Region& r = free_model[k];
                    if ((r.tag & mask) == 0) {
                        continue;
                    }
                    // An exact size ends the search at once; otherwise the smallest larger region
                    // is kept, and the earlier one among equals.
                    if (r.size == request) {
                        best = static_cast<int>(k);
                        break;
                    }
                    if (r.size > request && (best < 0 || r.size < free_model[best].size)) {
                        best = static_cast<int>(k);
                    }
                }
                uint32_t expected = 0;
                if (best >= 0) {
                    Region& r = free_model[best];
                    expected = r.start;
                    // Recorded before the free region is cut or erased, since r refers into the
                    // vector and its start is about to change. The region in use takes the
                    // request's mask as its tag, not the tag of the region it came from.
                    used_model[r.start] = Region{r.start, request, mask};
                    if (r.size == request) {
                        free_model.erase(free_model.begin() + best);
                    } else {
                        r.start += request;
                        r.size -= request;
                    }
                }
                ASSERT_EQ(a.allocate(request, mask), expected) << "seed " << seed << " step " << step;
            } else {
                auto it = used_model.begin();
                std::advance(it, random() % used_model.size());
                const Region r = it->second;
                used_model.erase(it);
                // A released region goes to the front with the mask as its tag, and no neighbours
                // are joined.
                free_model.insert(free_model.begin(), r);
                ASSERT_EQ(a.release(r.start), r.size) << "seed " << seed << " step " << step;
            }
            // The free list must match in order as well, because order decides between equal sizes
            // later. The list in use is compared by size and membership only.
            ASSERT_EQ(a.list(free_head, 1), free_model) << "seed " << seed << " step " << step;
            const std::vector<Region> used = a.list(in_use_head, 2);
            ASSERT_EQ(used.size(), used_model.size());
            // The invariants: every region is in the model, no two regions overlap, no byte is lost.
            std::map<uint32_t, uint32_t> all;
            uint32_t sum = 0;
            for (const Region& r : used) {
                ASSERT_TRUE(used_model.count(r.start) && used_model[r.start] == r);
                all[r.start] = r.size;
                sum += r.size;
            }
            for (const Region& r : free_model) {
                all[r.start] = r.size;
                sum += r.size;
            }
            EXPECT_EQ(sum, total);
            uint32_t end = 0;
            // The map is sorted by start, so comparing each region with the end of the one before
            // it is enough to find an overlap. Touching regions, where start equals end, are
            // allowed.
            for (const auto& [start, size] : all) {
                ASSERT_GE(start, end) << "overlapping regions";
                end = start + size;
            }
        }
    }
}

TEST(Group11_101, CountPrintsEachRecordAndTheSumInKilobytes) {
    Fake<fn::func_8019B53C> print;
    Harness h;
    constexpr uint32_t r1 = 0x80300000, r2 = 0x80300020, r3 = 0x80300040;
    // The third word packs the kind in its top byte and the tag in the next: 0x01F00000 is kind 1,
    // tag 0xF0.
    h.rdram.write_words(r1, {0x80200000, 0x800, 0x01F00000, r2, 0});
    h.rdram.write_words(r2, {0x80210000, 0x80000000, 0x010F0000, r3, r1}); // tag 0x0F: skipped
    h.rdram.write_words(r3, {0x80220000, 0x400, 0x01300000, 0, r2});
    // The second argument of 1 asks for a line per record, and the third is the mask. The skipped
    // record counts neither in the result nor in the sum: 0x800 + 0x400 = 0xC00, or 3.0 kilobytes.
    h.args({r1, 1, 0xF0}).sets({reg::v0}).call(func_80177F34);
    EXPECT_EQ(h.v0(), 2u);
    struct Line {
        uint32_t format;
        double kilobytes;
        uint32_t word0;
        uint32_t word1;
    };
    const Line lines[] = {{0x801B555C, 2.0, 0x800, 0}, {0x801B555C, 1.0, 0x400, 0}, {0x801B5574, 3.0, 0xC00, 2}};
    ASSERT_EQ(print.calls().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& call = print.calls()[i];
        EXPECT_EQ(call.a[0], lines[i].format);
        // The format takes a0, and the double after it is passed in the pair a2 and a3, high word
        // first, so a1 holds no argument. Further arguments are on the stack.
        const uint64_t bits = (static_cast<uint64_t>(call.a[2]) << 32) | call.a[3];
        double kb;
        std::memcpy(&kb, &bits, sizeof(kb));
        EXPECT_EQ(kb, lines[i].kilobytes);
        EXPECT_EQ(call.stack[0], lines[i].word0);
        // The sum line alone has a second stack argument, the number of records counted.
        if (i == 2) {
            EXPECT_EQ(call.stack[1], lines[i].word1);
        }
    }
}

TEST(Group11_101, KilobytesOfASizeWithTheTopBitSetAreUnsigned) {
    Fake<fn::func_8019B53C> print;
    Harness h;
    h.rdram.write_words(0x80300000, {0x80200000, 0x80000000, 0x01F00000, 0, 0});
    // With a second argument of 0 the record gets no line of its own, leaving the sum as the
    // single print. 0x80000000 / 1024 is 2097152, where a signed conversion would give the
    // negative of it.
    h.args({0x80300000, 0, 0xFF}).sets({reg::v0}).call(func_80177F34);
    ASSERT_EQ(print.calls().size(), 1u);
    const uint64_t bits = (static_cast<uint64_t>(print.calls()[0].a[2]) << 32) | print.calls()[0].a[3];
    double kb;
    std::memcpy(&kb, &bits, sizeof(kb));
    EXPECT_EQ(kb, 2097152.0);
}

TEST(Group11_101, TheReportCountsEachListWithItsMaskInOrder) {
    Fake<fn::func_8019B53C> print;
    Harness h;
    // One record on each list: in use with tag 0x10, free with tag 0x01, spare with tag 0x80.
    h.rdram.write_words(free_head, {0x80300020, 0x80300000, 0x80300040});
    h.rdram.write_words(0x80300000, {0x80200000, 0x400, 0x02100000, 0, 0});
    h.rdram.write_words(0x80300020, {0x80210000, 0x800, 0x01010000, 0, 0});
    h.rdram.write_words(0x80300040, {0, 0, 0x00800000, 0, 0});
    h.call(func_801780B0);
    std::vector<uint32_t> formats;
    std::vector<uint32_t> counts;
    for (const auto& call : print.calls()) {
        formats.push_back(call.a[0]);
        // The sum line closes each count, and its second stack word is the number of records that
        // matched.
        if (call.a[0] == 0x801B5574) {
            counts.push_back(call.stack[1]);
        }
    }
    constexpr uint32_t sum = 0x801B5574;
    // No per-record format appears among these, so the report counts the lists without printing
    // their records.
    EXPECT_EQ(formats, (std::vector<uint32_t>{0x801B559C, sum, 0x801B55B0, 0x801B55B4, sum, 0x801B55C8, 0x801B55CC,
                                              sum, 0x801B55E0, 0x801B55E4, sum, 0x801B55F8, 0x801B55FC, sum}));
    // In use 0xF0, free 0xF0, in use 0x0F, free 0x0F, spare 0xFF.
    EXPECT_EQ(counts, (std::vector<uint32_t>{1, 0, 0, 1, 1}));
}
