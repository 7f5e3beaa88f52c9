// Display-list records and command emitters.
#include "menu_test_support.h"

#include "game_dl_kit.h"
#include "qeld/dl/draw_call_record.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using menu_test::FatalTrap;

namespace {

constexpr uint32_t current_record = 0x801A888C;
constexpr uint32_t next_index = 0x801A8890;
constexpr uint32_t record_table = 0x801BD970;
constexpr uint32_t buffer_index = 0x801A8840;
constexpr uint32_t working = 0x801BD940;
constexpr uint32_t main_records = 0x801BD950;
// Two words per view kind, one for each buffer index: kind 2 with buffer 1 is at + 8 x 2 + 4.
constexpr uint32_t by_view_kind = 0x801BD958;
constexpr uint32_t kind7_parent = 0x801BD938;
constexpr uint32_t saved_record = 0x801BD948;
constexpr uint32_t current_view = 0x801A8868;
constexpr uint32_t target = 0x801A8858;
constexpr uint32_t colour = 0x801BB310;
constexpr uint32_t batch_vertices = 0x801BB24C;
constexpr uint32_t batch_triangles = 0x801BB254;
constexpr uint32_t batch_first = 0x801BB25C;
// One row of 16 bytes per triangle, starting with three halfword vertex indices.
constexpr uint32_t tri_table = 0x801BB0C0;
constexpr uint32_t image_requested = 0x801BB1A8;
constexpr uint32_t image_emitted = 0x801BB1AC;
constexpr uint32_t rec = 0x80300000;
constexpr uint32_t parent = 0x80300100;
constexpr uint32_t space = 0x80310000;
constexpr uint32_t view = 0x80290000;
constexpr uint32_t owner = 0x80291000;

using Command = std::pair<uint32_t, uint32_t>;

// Record fields: count, capacity, base for each array.
struct Arr {
    uint32_t count, capacity, base;
};
// Offsets of the five arrays in a record, in the order vertices, matrices, lights, commands and a
// second 16-byte array; the tests index them by this order. The gap before 0x34 is the separate
// word at 0x30.
constexpr uint32_t at_of[5] = {0x00, 0x0C, 0x18, 0x24, 0x34};

// Guest memory with a fatal trap and fakes for the slot takers that work on that memory. The
// emitters under test therefore write real commands and vertices into it, and the tests read them
// back with list and arr.
struct Kit {
    Harness h;
    FatalTrap trap;
    // The slot takers as their service entries say: base + count x size of the current record, counted,
    // fatal when the count has reached the capacity.
    static void take(uint8_t* rdram, velkor_context* ctx, uint32_t at, uint32_t size, uint32_t format) {
        const uint32_t r = lw(rdram, current_record);
        const uint32_t count = lw(rdram, r + at);
        // The check comes before the count changes, so a full array traps and keeps its count.
        // With a count of 1, a base of space + 0x2000 and a size of 64, the slot is space + 0x2040
        // and the count becomes 2. A record of capacity 0 traps at its first slot.
        if (count == lw(rdram, r + at + 4)) {
            set_gpr(ctx, reg::a0, format);
            GVDA_CALL(func_8018D298);
        }
        set_gpr(ctx, reg::v0, lw(rdram, r + at + 8) + count * size);
        sw(rdram, r + at, count + 1);
    }
    Fake<fn::func_8019B158> commands{[](uint8_t* r, velkor_context* c) { take(r, c, 0x24, 8, 0x801B8E64); }};
    Fake<fn::func_8019B278> matrices{[](uint8_t* r, velkor_context* c) { take(r, c, 0x0C, 64, 0x801B8E8C); }};
    Fake<fn::func_8019B304> vertices{[](uint8_t* r, velkor_context* c) { take(r, c, 0x00, 16, 0x801B8EA0); }};
    // Drops the top three address bits, as KSEG0 addresses map to physical memory: 0x80310000
    // becomes 0x00310000.
    Fake<fn::osVirtualToPhysical_velkor> physical{
        [](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, gpr(c, reg::a0) & 0x1FFFFFFF); }};

    void plant_record(uint32_t r, std::array<Arr, 5> a, uint32_t parent_record = 0) {
        for (int i = 0; i < 5; ++i) {
            h.rdram.write_words(r + at_of[i], {a[i].count, a[i].capacity, a[i].base});
        }
        h.rdram.write_words(r + 0x4C, {parent_record});
    }
    Arr arr(uint32_t r, int i) {
        return {h.rdram.word(r + at_of[i]), h.rdram.word(r + at_of[i] + 4), h.rdram.word(r + at_of[i] + 8)};
    }
    // A record whose command list starts at `space`, with room for 32 of everything.
    void plant_current(uint32_t command_count = 0) {
        plant_record(rec, {Arr{0, 32, space + 0x1000}, Arr{0, 32, space + 0x2000}, Arr{0, 32, space + 0x3000},
                           Arr{command_count, 32, space}, Arr{0, 32, space + 0x4000}});
        h.rdram.write_words(current_record, {rec});
    }
    // Reads commands up to the count in `rec`, whichever record is current, and assumes that its
    // command array starts at `space`. Tests with a parent place the parent's base so that this
    // holds.
    std::vector<Command> list(uint32_t from = space) {
        std::vector<Command> out;
        const uint32_t end = space + 8 * h.rdram.word(rec + 0x24);
        for (uint32_t a = from; a < end; a += 8) {
            out.emplace_back(h.rdram.word(a), h.rdram.word(a + 4));
        }
        return out;
    }
};

bool operator==(const Arr& x, const Arr& y) {
    return x.count == y.count && x.capacity == y.capacity && x.base == y.base;
}
std::ostream& operator<<(std::ostream& o, const Arr& a) {
    return o << std::hex << "{" << a.count << "," << a.capacity << ",0x" << a.base << "}";
}

constexpr uint32_t sizes[5] = {16, 64, 72, 8, 16};

} // namespace

// The five allocations must come in record order, vertices first, although the arguments start
// with the commands. The fake allocator hands out adjoining blocks, so a base shows the sizes
// before it: 16, then 192, 144 and 80. The zero vertex count still asks for one entry of 16 bytes
// and is stored as capacity 1.
TEST(Group11_163, CreatingARecordAllocatesEachArrayInOrderAndAZeroCountGetsOne) {
    Kit k;
    uint32_t next = space;
    std::vector<uint32_t> asked;
    Fake<fn::func_8019CF44> shell{[&](uint8_t*, velkor_context* c) {
        k.h.rdram.write_words(rec + 0x40, {gpr(c, reg::a0), 7});
        set_gpr(c, reg::v0, rec);
    }};
    Fake<fn::func_8019BD58> alloc{[&](uint8_t*, velkor_context* c) {
        asked.push_back(gpr(c, reg::a0));
        set_gpr(c, reg::v0, next);
        next += gpr(c, reg::a0);
    }};
    // A stale word at 0x30 makes the clearing visible; zeroed memory would pass even if the field
    // were left alone.
    k.h.rdram.write_words(rec + 0x30, {0xDEAD});
    // a1 commands 10, a2 vertices 0, a3 matrices 3, stack lights 2, second array 5
    k.h.args({0x55, 10, 0, 3}).stack_args({2, 5}).sets({reg::v0}).call(func_8019D168, {{rec, 0x80}});
    EXPECT_EQ(k.h.v0(), rec);
    EXPECT_EQ(shell.calls().at(0).a[0], 0x55u);
    EXPECT_EQ(asked, (std::vector<uint32_t>{16, 3 * 64, 2 * 72, 10 * 8, 5 * 16}));
    EXPECT_EQ(k.arr(rec, 0), (Arr{0, 1, space}));
    EXPECT_EQ(k.arr(rec, 1), (Arr{0, 3, space + 16}));
    EXPECT_EQ(k.arr(rec, 2), (Arr{0, 2, space + 16 + 192}));
    EXPECT_EQ(k.arr(rec, 3), (Arr{0, 10, space + 16 + 192 + 144}));
    EXPECT_EQ(k.arr(rec, 4), (Arr{0, 5, space + 16 + 192 + 144 + 80}));
    EXPECT_EQ(k.h.rdram.word(rec + 0x30), 0u);
    EXPECT_EQ(k.h.rdram.word(rec + 0x4C), 0u);
}

// With a count of 1 for every array, the size 64 picks out the matrices alone. The failed base, at
// 0x0C + 8 = 0x14, is stored before the fatal call: the stale 0x1234 must be gone. Two allocator
// calls, vertices and matrices, show that nothing more is asked for after the failure.
TEST(Group11_163, AFailedAllocationStoresZeroAndIsFatal) {
    Kit k;
    Fake<fn::func_8019CF44> shell{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, rec); }};
    Fake<fn::func_8019BD58> alloc{[](uint8_t*, velkor_context* c) {
        set_gpr(c, reg::v0, gpr(c, reg::a0) == 64 ? 0 : space); // the matrices fail
    }};
    Fake<fn::func_8019CF18> failed{[](uint8_t*, velkor_context*) { throw 1; }};
    k.h.rdram.write_words(rec + 0x14, {0x1234});
    EXPECT_THROW(k.h.args({1, 1, 1, 1}).stack_args({1, 1}).call(func_8019D168, {{rec, 0x80}}), int);
    EXPECT_EQ(k.h.rdram.word(rec + 0x14), 0u);
    EXPECT_EQ(alloc.calls().size(), 2u);
}

// A child gets what lies behind the used part of each parent array: base + count x entry size,
// capacity - count, and a count of 0. For the vertices, 0x80400000 + 3 x 16 = 0x80400030 and 10 -
// 3 = 7. The full command array gives capacity 0, so the child exists but has no room for a
// command.
TEST(Group11_163, AChildTakesTheUnusedSpaceOfItsParent) {
    struct Case {
        std::array<Arr, 5> parent;
        std::array<Arr, 5> child;
    };
    const Case cases[] = {
        {{Arr{3, 10, 0x80400000}, Arr{1, 4, 0x80410000}, Arr{0, 2, 0x80420000}, Arr{5, 5, 0x80430000},
          Arr{2, 8, 0x80440000}},
         {Arr{0, 7, 0x80400030}, Arr{0, 3, 0x80410040}, Arr{0, 2, 0x80420000}, Arr{0, 0, 0x80430028},
          Arr{0, 6, 0x80440020}}},
    };
    for (const Case& c : cases) {
        Kit k;
        k.plant_record(parent, c.parent);
        Fake<fn::func_8019CF44> shell{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, rec); }};
        k.h.args({0x77, parent}).sets({reg::v0}).call(func_8019D110, {{rec, 0x80}});
        EXPECT_EQ(k.h.v0(), rec);
        EXPECT_EQ(shell.calls().at(0).a[0], 0x77u);
        EXPECT_EQ(k.h.rdram.word(rec + 0x4C), parent);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(k.arr(rec, i), c.child[i]) << i;
        }
        // the commands of the full parent are used up: the child's first command slot is fatal
        k.h.rdram.write_words(current_record, {rec});
        EXPECT_FATAL(k.h.call(func_8019EB44, {{0x80430000, 0x100}}), 0x801B8E64);
    }
}

TEST(Group11_163, BeginningAndClosingListsOfBothKinds) {
    // kind 7: a child of the kind-7 parent; closing adds its counts to the parent once
    {
        // The parent has 4 commands of 8 bytes used from space - 32, so the child's first command
        // lands at `space`, where list looks.
        Kit k;
        k.plant_record(parent, {Arr{1, 8, space + 0x1000}, Arr{0, 8, space + 0x2000}, Arr{2, 8, space + 0x3000},
                                Arr{4, 32, space - 32}, Arr{0, 8, space + 0x4000}});
        k.h.rdram.write_words(kind7_parent, {parent});
        k.h.rdram.write_words(image_requested, {9, 0});
        Fake<fn::func_8019CF44> shell{[&](uint8_t*, velkor_context* c) {
            k.h.rdram.write_words(rec + 0x44, {12});
            set_gpr(c, reg::v0, rec);
        }};
        k.h.args({7}).sets({reg::v0}).call(func_8019E9F4, {{rec, 0x80}, {space, 0x100}, {0x801A8880, 0x10}, {image_requested, 8}});
        EXPECT_EQ(k.h.v0(), 12u);
        EXPECT_EQ(k.h.rdram.word(current_record), rec);
        EXPECT_EQ(k.h.rdram.word(image_requested), 0u);
        EXPECT_EQ(k.h.rdram.word(image_emitted), 1u);
        EXPECT_EQ(k.list(), (std::vector<Command>{{0xE7000000, 0}}));
        // Two vertices are counted by hand so that closing has something other than commands to
        // add: 1 + 2 = 3 in the parent. Commands give 4 + 3 = 7, for the two syncs and the end of
        // list; the parent's capacity stays.
        k.h.rdram.write_words(rec, {2}); // two vertices written
        k.h.call(func_8019EBAC, {{rec, 0x80}, {parent, 0x80}, {space, 0x100}});
        EXPECT_EQ(k.list(), (std::vector<Command>{{0xE7000000, 0}, {0xE7000000, 0}, {0xB8000000, 0}}));
        EXPECT_EQ(k.arr(parent, 0).count, 3u);
        EXPECT_EQ(k.arr(parent, 2).count, 2u);
        EXPECT_EQ(k.arr(parent, 3).count, 7u);
        EXPECT_EQ(k.arr(parent, 3).capacity, 32u);
    }
    // kind 8: the record of the view kind and buffer continues after its parent's used space
    {
        // Kind 8 reuses a record chosen by view kind and buffer index, so no shell fake is
        // planted. Its stale fives must be replaced from the parent: base space - 16 + 2 x 8 =
        // space and capacity 10 - 2 = 8. The count is 1 after the opening sync.
        Kit k;
        k.h.rdram.write_words(current_view, {view});
        k.h.rdram.write_words(view + 0x20, {2});
        k.h.rdram.write_words(buffer_index, {1});
        k.h.rdram.write_words(by_view_kind + 8 * 2 + 4, {rec});
        k.plant_record(parent, {Arr{0, 1, 0}, Arr{0, 1, 0}, Arr{0, 1, 0}, Arr{2, 10, space - 16}, Arr{0, 1, 0}});
        k.plant_record(rec, {Arr{5, 5, 5}, Arr{5, 5, 5}, Arr{5, 5, 5}, Arr{5, 5, 5}, Arr{5, 5, 5}}, parent);
        k.h.rdram.write_words(rec + 0x44, {3});
        k.h.args({8}).sets({reg::v0}).call(func_8019E9F4, {{rec, 0x80}, {space, 0x100}, {0x801A8880, 0x10}, {image_requested, 8}});
        EXPECT_EQ(k.h.v0(), 3u);
        EXPECT_EQ(k.arr(rec, 3), (Arr{1, 8, space}));
        EXPECT_EQ(k.list(), (std::vector<Command>{{0xE7000000, 0}}));
    }
    // a view kind past 2 and a list kind other than 7 and 8 are fatal
    for (const auto& [kind, view_kind, format] : {std::tuple{8u, 3u, 0x801B9320u}, std::tuple{6u, 0u, 0x801B9350u}}) {
        Kit k;
        k.h.rdram.write_words(current_view, {view});
        k.h.rdram.write_words(view + 0x20, {view_kind});
        EXPECT_FATAL(k.h.args({kind}).call(func_8019E9F4, {{image_requested, 8}}), format);
    }
}

// func_8019E89C works on the two records for the buffer index, here the second of each pair: the
// working record becomes current and loses all five counts, while the main record loses its
// command count and keeps its vertex count. Capacities stay, so the storage is used again. The
// planted numbers differ from field to field to catch a write to the wrong one.
TEST(Group11_163, ResettingSavingAndPlacingRecords) {
    Kit k;
    k.plant_record(parent, {Arr{1, 2, 3}, Arr{4, 5, 6}, Arr{7, 8, 9}, Arr{10, 11, 12}, Arr{13, 14, 15}});
    k.plant_record(rec, {Arr{1, 2, 3}, Arr{4, 5, 6}, Arr{7, 8, 9}, Arr{10, 11, 12}, Arr{13, 14, 15}});
    k.h.rdram.write_words(buffer_index, {1});
    k.h.rdram.write_words(working + 4, {rec});
    k.h.rdram.write_words(main_records + 4, {parent});
    k.h.call(func_8019E89C, {{rec, 0x80}, {parent, 0x80}, {current_record, 4}});
    EXPECT_EQ(k.h.rdram.word(current_record), rec);
    EXPECT_EQ(k.arr(parent, 3), (Arr{0, 11, 12}));
    EXPECT_EQ(k.arr(parent, 0), (Arr{1, 2, 3}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(k.arr(rec, i).count, 0u);
        EXPECT_EQ(k.arr(rec, i).capacity, 3u * i + 2);
    }
    k.h.rdram.write_words(record_table + 4 * 9, {parent});
    k.h.args({9}).call(func_8019E93C, {{parent, 0x80}, {current_record, 4}});
    EXPECT_EQ(k.h.rdram.word(current_record), parent);
    EXPECT_EQ(k.arr(parent, 4), (Arr{0, 14, 15}));
    k.h.call(func_8019E9B4, {{saved_record, 4}});
    EXPECT_EQ(k.h.rdram.word(saved_record), parent);
    k.h.rdram.write_words(0x801BB0B8, {0x80500000});
    // Only the low 24 bits of the segmented address are added to the base: 0x80500000 + 0x001230 =
    // 0x80501230, without the 06.
    k.h.args({9, 0x06001230}).call(func_8019ED0C, {{parent, 0x80}});
    EXPECT_EQ(k.h.rdram.word(parent + 0x2C), 0x80501230u);
}

// In the first word 0x01 is the matrix command and 0x40 the size of 64 bytes; the byte between
// holds flags, 1 for projection, 2 for load and 4 for push, so 0x03 loads the projection. The
// target word supplies the projection bit. Rows with 0x001BB290 point at a fixed matrix and take
// no slot; 0xBD is the pop.
TEST(Group11_163, MatrixCommandsCarryTheTargetFlagAndThePhysicalAddress) {
    struct Case {
        velkor_func_t* func;
        uint32_t target;
        uint32_t word0, word1;
        bool takes_slot;
    };
    const uint32_t slot = space + 0x2000 + 64; // one matrix already used
    const Case cases[] = {
        {func_8019EFAC, 0, 0x01000040, slot & 0x1FFFFFFF, true},
        {func_8019EFAC, 1, 0x01010040, slot & 0x1FFFFFFF, true},
        {func_8019F054, 0, 0x01020040, slot & 0x1FFFFFFF, true},
        {func_8019F054, 1, 0x01030040, slot & 0x1FFFFFFF, true},
        {func_8019F224, 0, 0x01000040, slot & 0x1FFFFFFF, true},
        {func_8019F224, 1, 0x01010040, slot & 0x1FFFFFFF, true},
        {func_8019F2DC, 0, 0x01020040, slot & 0x1FFFFFFF, true},
        {func_8019F2DC, 1, 0x01030040, slot & 0x1FFFFFFF, true},
        {func_8019F100, 1, 0x01030040, 0x001BB290, false},
        {func_8019F16C, 0, 0x01040040, 0x001BB290, false},
        {func_8019F16C, 1, 0x01050040, 0x001BB290, false},
        {func_8019F1D8, 1, 0xBD000000, 1, false},
    };
    for (const Case& c : cases) {
        Kit k;
        k.plant_current();
        k.h.rdram.write_words(rec + 0x0C, {1});
        k.h.rdram.write_words(target, {c.target});
        Fake<fn::func_8019EE34> convert;
        Fake<fn::func_80325688> translation;
        const bool translates = c.func == func_8019F224 || c.func == func_8019F2DC;
        // Two leading floats go in f12 and f14, and the third then travels as bits in a2. a0 is
        // the source matrix for the converting routines; the translating ones take only the three
        // floats.
        k.h.args({0x80280000, 0, f32_to_bits(30.0f)}).float_args(10.0f, 20.0f).call(c.func, {{rec, 0x80}, {space, 0x100}});
        EXPECT_EQ(k.list(), (std::vector<Command>{{c.word0, c.word1}}));
        EXPECT_EQ(k.arr(rec, 1).count, c.takes_slot ? 2u : 1u);
        ASSERT_EQ(convert.calls().size(), c.takes_slot && !translates ? 1u : 0u);
        ASSERT_EQ(translation.calls().size(), translates ? 1u : 0u);
        if (translates) {
            const auto& a = translation.calls()[0].a;
            EXPECT_EQ(a, (std::array<uint32_t, 4>{slot, f32_to_bits(10.0f), f32_to_bits(20.0f), f32_to_bits(30.0f)}));
        } else if (c.takes_slot) {
            EXPECT_EQ(convert.calls()[0].a[0], 0x80280000u);
            EXPECT_EQ(convert.calls()[0].a[1], slot);
        }
    }
}

// 5 selects 1 and 6 selects 0 for the word that supplies the projection bit; other values, tried
// with 7 and 0, leave it as it was.
TEST(Group11_163, TheMatrixTargetFollowsFiveAndSix) {
    const std::tuple<uint32_t, uint32_t, uint32_t> cases[] = {{5, 0, 1}, {6, 1, 0}, {7, 1, 1}, {0, 0, 0}};
    for (const auto& [a0, before, after] : cases) {
        Harness h;
        h.rdram.write_words(target, {before});
        h.args({a0}).call(func_801A18F0, {{target, 4}});
        EXPECT_EQ(h.rdram.word(target), after) << a0;
    }
}

// Both routines start from an identity matrix, apply one change and multiply it in through
// func_8019EFAC. The angle is negated on the way, 30 to -30, and the letters x, y and z become
// axes 0, 1 and 2.
TEST(Group11_163, ScaleAndRotationBuildOnTheIdentity) {
    Kit k;
    std::vector<std::array<float, 3>> scaled;
    std::vector<std::pair<uint32_t, float>> rotated;
    Fake<fn::func_801963C0> identity;
    Fake<fn::func_8019429C> scale{[&](uint8_t* rdram, velkor_context* c) {
        const uint32_t v = gpr(c, reg::a1);
        scaled.push_back({lwc1(rdram, v), lwc1(rdram, v + 4), lwc1(rdram, v + 8)});
    }};
    Fake<fn::func_80194B94> rotate{[&](uint8_t*, velkor_context* c) {
        rotated.emplace_back(gpr(c, reg::a1), bits_to_f32(gpr(c, reg::a2)));
    }};
    Fake<fn::func_8019EFAC> multiply;
    k.h.float_args(2.0f, -3.0f).args({0, 0, f32_to_bits(0.5f)}).call(func_8019F398);
    EXPECT_EQ(scaled, (std::vector<std::array<float, 3>>{{2.0f, -3.0f, 0.5f}}));
    for (const auto& [letter, axis] : {std::pair{'x', 0u}, std::pair{'y', 1u}, std::pair{'z', 2u}}) {
        k.h.float_args(30.0f).args({0, static_cast<uint32_t>(letter)}).call(func_8019F404);
        EXPECT_EQ(rotated.back(), (std::pair<uint32_t, float>{axis, -30.0f}));
    }
    // each builds on an identity matrix and hands the same matrix on
    ASSERT_EQ(identity.calls().size(), 4u);
    ASSERT_EQ(multiply.calls().size(), 4u);
    // Equal addresses show that the steps share one matrix. The scale made the first identity
    // call, so the first rotation pairs with the second.
    EXPECT_EQ(scale.calls()[0].a[0], identity.calls()[0].a[0]);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(multiply.calls()[i].a[0], identity.calls()[i].a[0]);
    }
    EXPECT_EQ(rotate.calls()[0].a[0], identity.calls()[1].a[0]);
}

// Halves round to the even number: 1.5 and 2.5 both give 2 and -0.5 gives 0. The other row shows
// ordinary rounding for both signs, -7.6 to -8 and 100.2 to 100.
TEST(Group11_163, AVertexTakesRoundedPositionTextureAndColour) {
    struct Case {
        float x, y, z;
        int16_t rx, ry, rz;
    };
    const Case cases[] = {{1.5f, 2.5f, -0.5f, 2, 2, 0}, {-7.6f, 100.2f, 3.0f, -8, 100, 3}};
    for (const Case& c : cases) {
        Kit k;
        k.plant_current();
        k.h.rdram.write_words(rec, {2});
        k.h.rdram.write_words(0x801BB230, {0x00300040}); // t 0x0030, s 0x0040
        k.h.rdram.write(colour, {0x11, 0x22, 0x33, 0x44, 0x55}); // the byte past the colour is not copied
        k.h.float_args(c.x, c.y).args({0, 0, f32_to_bits(c.z)}).sets({reg::v0}).call(func_8019FBA0, {{rec, 0x80}, {space + 0x1000, 0x100}});
        const uint32_t v = space + 0x1000 + 32;
        EXPECT_EQ(k.h.v0(), v);
        // The casts to uint16_t keep a negative coordinate's sign bits inside its own half: -8
        // becomes 0xFFF8. z takes the upper half of the next word and the lower half stays 0.
        EXPECT_EQ(k.h.rdram.word(v), (static_cast<uint32_t>(static_cast<uint16_t>(c.rx)) << 16) | static_cast<uint16_t>(c.ry));
        EXPECT_EQ(k.h.rdram.word(v + 4), static_cast<uint32_t>(static_cast<uint16_t>(c.rz)) << 16);
        EXPECT_EQ(k.h.rdram.word(v + 8), 0x00400030u);
        EXPECT_EQ(k.h.rdram.word(v + 12), 0x11223344u);
        EXPECT_EQ(k.h.rdram.byte(v + 16), 0u);
        EXPECT_EQ(k.arr(rec, 0).count, 3u);
    }
}

// One vertex is already in the record, so the three new ones begin 16 bytes in. 0x04200030 loads 3
// vertices, stored as 3 - 1 = 2 in the upper half of its second byte, with a length of 0x30 = 48
// bytes. The triangle word holds the indices 0, 1 and 2 multiplied by 10: 0x00, 0x0A, 0x14.
TEST(Group11_163, AThreePointTriangleLoadsItsVerticesAndDrawsThem) {
    Kit k;
    k.plant_current();
    k.h.rdram.write_words(rec, {1});
    for (uint32_t i = 0; i < 9; ++i) {
        k.h.rdram.write_f32(0x80280000 + 4 * i, static_cast<float>(i + 1));
    }
    k.h.args({0x80280000}).call(func_801A0094, {{rec, 0x80}, {space, 0x2000}});
    const uint32_t first = space + 0x1000 + 16;
    EXPECT_EQ(k.list(), (std::vector<Command>{{0x04200030, first & 0x1FFFFFFF}, {0xBF000000, 0x00000A14}}));
    EXPECT_EQ(k.h.rdram.word(first), 0x00010002u);
    EXPECT_EQ(k.h.rdram.word(first + 32), 0x00070008u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(k.h.rdram.half(first + 16 * i + 4), 3 * i + 3) << "z of point " << i;
    }
}

// Table indices count from the start of the record, while the commands want them relative to the
// vertices just loaded. With 30 as the first vertex, 33, 30, 32 become 3, 0, 2, then times ten
// 0x1E, 0x00, 0x14. The load takes 4 vertices: 3 in the count field and 4 x 16 = 0x40 bytes, from
// base + 16 x 30.
TEST(Group11_163, TheTriangleBatchLoadsItsVerticesAndPacksIndicesRelativeToTheFirst) {
    Kit k;
    k.plant_current();
    k.h.rdram.write_words(rec, {40});
    k.h.rdram.write_words(batch_vertices, {4});
    k.h.rdram.write_words(batch_triangles, {2});
    k.h.rdram.write_words(batch_first, {30});
    k.h.rdram.write(tri_table, {0, 30, 0, 31, 0, 32});
    k.h.rdram.write(tri_table + 16, {0, 33, 0, 30, 0, 32});
    Fake<fn::func_801A0178> start;
    k.h.call(func_801A01B0, {{rec, 0x80}, {space, 0x100}});
    EXPECT_EQ(k.list(), (std::vector<Command>{{0x04000000 + (0x30 << 16) + 0x40, (space + 0x1000 + 16 * 30) & 0x1FFFFFFF},
                                              {0xBF000000, 0x00000A14},
                                              {0xBF000000, 0x001E0014}}));
    EXPECT_EQ(start.calls().size(), 1u);
    // an empty batch emits nothing but still starts a new one
    k.h.rdram.write_words(batch_vertices, {0});
    k.h.call(func_801A01B0);
    EXPECT_EQ(k.list().size(), 3u);
    EXPECT_EQ(start.calls().size(), 2u);
    // starting a batch
    k.h.call(func_801A0178, {{batch_vertices, 0x14}});
    EXPECT_EQ(k.h.rdram.word(batch_vertices), 0u);
    EXPECT_EQ(k.h.rdram.word(batch_triangles), 0u);
    // The new batch starts at the record's current vertex count, 40, and not at the old first
    // vertex plus the batch's own count.
    EXPECT_EQ(k.h.rdram.word(batch_first), 40u);
}

// The triangle is counted and the image request cleared in both cases; the batch goes out only at
// 12 vertices, not at 11. The emitter is a fake, so the triangle count stays at 4 instead of being
// reset by a new batch.
TEST(Group11_163, CountingATriangleEmitsTheBatchOnlyBeyondElevenVertices) {
    for (const auto& [vertices, emits] : {std::pair{11u, false}, std::pair{12u, true}}) {
        Harness h;
        Fake<fn::func_801A01B0> emit;
        h.rdram.write_words(batch_vertices, {vertices});
        h.rdram.write_words(batch_triangles, {3});
        h.rdram.write_words(image_requested, {5});
        h.call(func_801A0030, {{batch_triangles, 4}, {image_requested, 4}});
        EXPECT_EQ(h.rdram.word(batch_triangles), 4u);
        EXPECT_EQ(emit.calls().size(), emits ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(image_requested), 0u);
    }
}

// func_8019FB18 stores the record's vertex count, 6, as the polygon's start and clears the word at
// 0x801BB244. Counts of 4 and 5 trap: the first checks the format, the second that the report
// carries the count.
TEST(Group11_163, APolygonBeginsAtTheCurrentVertexAndMustHaveThree) {
    Kit k;
    k.plant_current();
    k.h.rdram.write_words(rec, {6});
    k.h.rdram.write_words(0x801BB244, {9});
    k.h.args({3}).call(func_8019FB18, {{0x801A8850, 4}, {0x801BB244, 4}});
    EXPECT_EQ(k.h.rdram.word(0x801A8850), 6u);
    EXPECT_EQ(k.h.rdram.word(0x801BB244), 0u);
    EXPECT_FATAL(k.h.args({4}).call(func_8019FB18, {{0x801A8850, 4}, {0x801BB244, 4}}), 0x801B9378);
    const auto report = menu_test::fatal_of([&] { k.h.args({5}).call(func_8019FB18, {{0x801A8850, 4}, {0x801BB244, 4}}); });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->a1, 5u); // the report names the count it was handed
}

TEST(Group11_163, SmallSettersAndListCalls) {
    Kit k;
    k.plant_current();
    k.h.args({0x12}).call(func_801A0464, {{0x801BB360, 4}});
    k.h.args({0x34}).call(func_801A047C, {{0x801BB318, 4}});
    EXPECT_EQ(k.h.rdram.word(0x801BB360), 0x12u);
    EXPECT_EQ(k.h.rdram.word(0x801BB318), 0x34u);
    Fake<fn::func_8019BF08> call_record;
    k.h.args({17}).call(func_801A0588);
    EXPECT_EQ(call_record.calls().at(0).a[0], 17u);
    Fake<fn::func_801A1B40> render_mode;
    k.h.float_args(0.5f).call(func_801A03F8);
    EXPECT_EQ(render_mode.calls().at(0).a[0], 128u); // 127.5 rounds to even
    k.h.rdram.write(colour, {0, 0, 0, 0x44});
    for (uint32_t i = 0; i < 3; ++i) {
        k.h.rdram.write_f32(0x80280000 + 4 * i, i == 0 ? 1.0f : i == 1 ? -0.5f : 0.999f);
    }
    // Components are scaled by 127 and cut towards zero, unlike the rounding just above: -0.5
    // gives -63, byte 0xC1, and 0.999 gives 126, byte 0x7E. The fourth byte, 0x44, has to survive.
    k.h.args({0x80280000}).call(func_801A1728, {{colour, 3}});
    EXPECT_EQ(k.h.rdram.word(colour), 0x7FC17E44u); // 127, -63, 126 truncated
    k.h.call(func_8019D3B8, {{rec, 0x80}, {space, 0x100}});
    k.h.call(func_8019EB44, {{rec, 0x80}, {space, 0x100}});
    EXPECT_EQ(k.list(), (std::vector<Command>{{0x06000000, 0x001B5300}, {0xE7000000, 0}, {0xE7000000, 0}, {0xB8000000, 0}}));
}

// 0xFF is the colour image command, with the 16-bit format in 0x10 and the width less one: 320 - 1
// = 0x13F. The buffer index picks one of the two addresses at owner + 0x90, the owner being
// reached through the view. The address goes out physical, 0x80225800 as 0x225800.
TEST(Group11_163, TheColourImageIsTheOwnersBufferOfTheCurrentIndex) {
    for (uint32_t b : {0u, 1u}) {
        Kit k;
        k.plant_current();
        k.h.rdram.write_words(current_view, {view});
        k.h.rdram.write_words(view + 0x88, {owner});
        k.h.rdram.write_f32(owner + 0x54, 320.0f);
        k.h.rdram.write_words(owner + 0x90, {0x80100000, 0x80225800});
        k.h.rdram.write_words(buffer_index, {b});
        k.h.call(func_8019E780, {{rec, 0x80}, {space, 0x100}});
        EXPECT_EQ(k.list(), (std::vector<Command>{{0xFF10013F, b == 0 ? 0x100000u : 0x225800u}}));
    }
}

// The list is opened as a child, filled by the light emitter and closed, and its capacities are
// cut to its counts: 2 lights, 3 commands, 0 vertices. The parent's counts go up by the same
// amounts, so the next child can start right behind and the unused room is not lost.
TEST(Group11_163, ALightListIsAKindSevenChildTrimmedToWhatItUsed) {
    Kit k;
    k.plant_record(parent, {Arr{0, 8, space + 0x1000}, Arr{0, 8, space + 0x2000}, Arr{1, 8, space + 0x3000},
                            Arr{0, 32, space}, Arr{0, 8, space + 0x4000}});
    k.h.rdram.write_words(kind7_parent, {parent});
    Fake<fn::func_8019CF44> shell{[&](uint8_t*, velkor_context* c) {
        k.h.rdram.write_words(rec + 0x44, {21});
        set_gpr(c, reg::v0, rec);
    }};
    k.h.rdram.write_words(record_table + 4 * 21, {rec});
    std::array<float, 3> direction{};
    Fake<fn::func_801A09AC> lights{[&](uint8_t* rdram, velkor_context* c) {
        const uint32_t v = gpr(c, reg::a1);
        direction = {lwc1(rdram, v), lwc1(rdram, v + 4), lwc1(rdram, v + 8)};
        Kit::take(rdram, c, 0x18, 72, 0x801B8E78);
        Kit::take(rdram, c, 0x18, 72, 0x801B8E78);
    }};
    k.h.args({4}).sets({reg::v0}).call(func_801A0494,
        {{rec, 0x80}, {parent, 0x80}, {space, 0x100}, {0x801A8880, 0x10}, {image_requested, 8}});
    EXPECT_EQ(k.h.v0(), 21u);
    EXPECT_EQ(lights.calls().at(0).a[0], 21u);
    EXPECT_EQ(lights.calls().at(0).a[2], 32u);
    EXPECT_EQ(direction, (std::array<float, 3>{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(k.arr(rec, 2), (Arr{2, 2, space + 0x3000 + 72}));
    EXPECT_EQ(k.arr(rec, 3), (Arr{3, 3, space})); // pipe sync; pipe sync and end of list
    EXPECT_EQ(k.arr(rec, 0), (Arr{0, 0, space + 0x1000}));
    EXPECT_EQ(k.arr(parent, 2).count, 3u);
    EXPECT_EQ(k.arr(parent, 3).count, 3u);
}

// Zero for every size reaches func_8019D168, which turns a zero count into one entry, so the
// record wraps an existing list with little storage of its own. The command base is then pointed
// at that list: func_8019ED48 resolves a segmented address against 0x80500000, func_8019EDC8
// stores the address as given.
TEST(Group11_163, RecordsOverExistingListsHaveTheSmallestSizes) {
    struct Case {
        velkor_func_t* func;
        uint32_t a0;
        uint32_t start;
    };
    const Case cases[] = {{func_8019ED48, 0x06001230, 0x80501230}, {func_8019EDC8, 0x80123450, 0x80123450}};
    for (const Case& c : cases) {
        Kit k;
        k.h.rdram.write_words(0x801BB0B8, {0x80500000});
        Fake<fn::func_8019D168> create{[](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, rec + 0x44, 33);
            set_gpr(ctx, reg::v0, rec);
        }};
        k.h.args({c.a0, 0x66}).sets({reg::v0}).call(c.func, {{rec, 0x80}});
        EXPECT_EQ(k.h.v0(), 33u);
        EXPECT_EQ(k.h.rdram.word(rec + 0x2C), c.start);
        const auto& call = create.calls().at(0);
        EXPECT_EQ(call.a, (std::array<uint32_t, 4>{0x66, 0, 0, 0}));
        EXPECT_EQ(call.stack[0], 0u);
        EXPECT_EQ(call.stack[1], 0u);
    }
}

namespace {

constexpr uint32_t ambient = 0x801BB320;
// Two slots of three words each: 0x801BB330 + 2 x 12 is light_directions, and light_directions + 2
// x 12 is light_index, so an index of 2 would run into the next variable.
constexpr uint32_t light_colours = 0x801BB330;
constexpr uint32_t light_directions = 0x801BB348;
constexpr uint32_t light_records = 0x801BB368;
constexpr uint32_t light_index = 0x801BB360;

// The current view: origin, size, owner; the clamp of the corners to it as its service entry says.
struct ViewKit : Kit {
    Fake<fn::func_8019CE3C> clamp{[](uint8_t* rdram, velkor_context* c) {
        const uint32_t v = lw(rdram, current_view);
        const float limits[2] = {lwc1(rdram, v + 0x54), lwc1(rdram, v + 0x58)};
        for (int i = 0; i < 2; ++i) {
            const uint32_t at = gpr(c, i == 0 ? reg::a0 : reg::a1);
            const float value = lwc1(rdram, at);
            // The corner is clamped in place, x against the width and y against the height, both
            // from 0 up. With a size of 100 x 50, (200, 80) becomes (100, 50).
            swc1(rdram, at, value < 0.0f ? 0.0f : value > limits[i] ? limits[i] : value);
        }
    }};
    ViewKit(float x, float y, float width, float height) {
        plant_current();
        h.rdram.write_words(current_view, {view});
        h.rdram.write_f32(view + 0x3C, x);
        h.rdram.write_f32(view + 0x40, y);
        h.rdram.write_f32(view + 0x54, width);
        h.rdram.write_f32(view + 0x58, height);
    }
    void rectangle(velkor_func_t* func, float x0, float y0, float x1, float y1) {
        // The two floats in f12 and f14 use up the places of a0 and a1, so the second corner
        // follows as bits in a2 and a3.
        h.float_args(x0, y0).args({0, 0, f32_to_bits(x1), f32_to_bits(y1)}).call(func, {{rec, 0x80}, {space, 0x200}});
    }
};

// The six commands of one fill rectangle with pixel corners (ulx, uly)-(lrx, lry).
std::vector<Command> fill_commands(uint32_t ulx, uint32_t uly, uint32_t lrx, uint32_t lry) {
    // Rectangle corners are quarter pixels in 12-bit fields, so x is shifted by 2 + 12 = 14 and y
    // by 2: 40 and 60 give 0xA0000 | 0xF0. The lower right corner goes in the first word, the
    // upper left in the second. The mode is set to fill before it and back to one cycle after the
    // closing sync.
    return {{0xE7000000, 0},
            {0xBA001402, 0x00300000},
            {0xB900031D, 0x0F0A4000},
            {0xF6000000 | lrx << 14 | lry << 2, ulx << 14 | uly << 2},
            {0xE7000000, 0},
            {0xBA001402, 0}};
}

// The current record's commands, ended, run through the renderer's interpreter.
std::unique_ptr<QELD::test::Rig> interpret(Kit& k) {
    return gvda::testing::interpret(k.h.rdram, space, space + 8 * k.h.rdram.word(rec + 0x24));
}

std::vector<QELD::DrawCallRecord> draw_calls(QELD::test::Rig& rig) {
    std::vector<QELD::DrawCallRecord> out;
    for (const auto& bytes : rig.state->workload().drawData.drawCalls) {
        out.push_back(QELD::readRecord<QELD::DrawCallRecord>(bytes));
    }
    return out;
}

constexpr uint32_t cycle_type_bits = 0x00300000;

} // namespace

TEST(Group11_163, AFillRectangleIsClampedToTheViewPlacedAtItsOriginAndRoundedWithTheMode) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        std::vector<Command> commands;
    };
    // view origin (10, 20), 100 x 50; the mode rounds to nearest even
    const Case cases[] = {
        {"inside", 5, 5, 30, 40, fill_commands(15, 25, 40, 60)},
        {"halves round to even", 4.5f, 5.5f, 30, 40, fill_commands(14, 26, 40, 60)},
        {"negative corners clamp to zero", -5, -7, 30, 40, fill_commands(10, 20, 40, 60)},
        {"far corner clamps to the size", 5, 5, 200, 80, fill_commands(15, 25, 110, 70)},
        {"x1 = x0 is empty", 30, 5, 30, 40, {}},
        {"x1 < x0 is empty", 30, 5, 20, 40, {}},
        {"y1 = y0 after the clamp is empty", 5, 60, 30, 70, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewKit k(10, 20, 100, 50);
        k.rectangle(func_8019D4A0, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(k.list(), c.commands);
        // both corners pass through the clamp, by address
        ASSERT_EQ(k.clamp.calls().size(), 2u);
        // The first x, y pair is clamped, then the second, 8 bytes on. Empty rectangles are
        // checked here too: the clamp also runs for them, and the row with y 60 and 70 is empty
        // only because both become 50.
        EXPECT_EQ(k.clamp.calls()[0].a[1], k.clamp.calls()[0].a[0] + 4);
        EXPECT_EQ(k.clamp.calls()[1].a[0], k.clamp.calls()[0].a[0] + 8);
    }
}

// The bars come in the order top, bottom, left, right and overlap in the corners; the bottom one
// starts at 239 - 5 = 234 and the right one at 319 - 5 = 314.
TEST(Group11_163, AFrameIsFourFiveWideBarsInsideTheRectangle) {
    {
        ViewKit k(0, 0, 320, 240);
        k.rectangle(func_8019D848, 0, 0, 319, 239);
        std::vector<Command> expected;
        for (const auto& bar : {fill_commands(0, 0, 319, 5), fill_commands(0, 234, 319, 239),
                                fill_commands(0, 0, 5, 239), fill_commands(314, 0, 319, 239)}) {
            expected.insert(expected.end(), bar.begin(), bar.end());
        }
        EXPECT_EQ(k.list(), expected);
    }
    // a bottom edge below the view: the bars are clamped, the bottom one has no height left
    {
        // The bottom bar would run from 295 to 300, both of which clamp to 240, so it is dropped;
        // the side bars end at 240.
        ViewKit k(0, 0, 320, 240);
        k.rectangle(func_8019D848, 0, 0, 100, 300);
        std::vector<Command> expected;
        for (const auto& bar :
             {fill_commands(0, 0, 100, 5), fill_commands(0, 0, 5, 240), fill_commands(95, 0, 100, 240)}) {
            expected.insert(expected.end(), bar.begin(), bar.end());
        }
        EXPECT_EQ(k.list(), expected);
    }
}

// Five bits per component and one for alpha: 31 << 11 | 15 << 6 | 0 | 1 = 0xFBC1. The pixel is
// written twice because the fill register is 32 bits wide and holds two 16-bit pixels. The sync
// comes first since the mode must not change while earlier primitives are still being drawn.
TEST(Group11_163, TheFillStateSyncsFirstAndPacksTruncatedComponentsWithAlpha) {
    struct Case {
        float r, g, b;
        uint32_t pixel;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 0.0f, 0xFBC1},   // 255 -> 31, 127 -> 15, 0, alpha 1
        {0.971f, 0.0f, 0.971f, 0xF03D}, // 247.6 truncates to 247 -> 30 (rounding would give 31)
        {0.0f, 0.0f, 0.0f, 0x0001},
    };
    for (const Case& c : cases) {
        Kit k;
        k.plant_current();
        menu_test::plant_vec3(k.h.rdram, 0x80280000, c.r, c.g, c.b);
        k.h.args({0x80280000}).call(func_8019E438, {{rec, 0x80}, {space, 0x100}});
        EXPECT_EQ(k.list(), (std::vector<Command>{{0xE7000000, 0},
                                                  {0xBA001402, 0x00300000},
                                                  {0xB900031D, 0x0F0A4000},
                                                  {0xF7000000, c.pixel << 16 | c.pixel}}));
    }
}

TEST(Group11_163, TheInterpreterDrawsTheRectangleAsAFillAndEndsInOneCycle) {
    ViewKit k(10, 20, 100, 50);
    menu_test::plant_vec3(k.h.rdram, 0x80280000, 1.0f, 0.5f, 0.0f);
    // The fill colour has to be set before the rectangle, which brings its own mode commands but
    // no colour.
    k.h.args({0x80280000}).call(func_8019E438, {{rec, 0x80}, {space, 0x100}});
    k.rectangle(func_8019D4A0, 5, 5, 30, 40);
    auto rig = interpret(k);
    const auto calls = draw_calls(*rig);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].head.otherModeHigh & cycle_type_bits, 0x00300000u);
    EXPECT_EQ(calls[0].fillColor, 0xFBC1FBC1u);
    // fill mode covers whole pixels 15..40 and 25..60, in quarter pixels (the last quarter inclusive)
    EXPECT_EQ(calls[0].rectangle.rect, QELD::FixedRect(15 * 4, 25 * 4, 40 * 4 + 3, 60 * 4 + 3));
    // The rectangle must have put the cycle type back, or later geometry would be drawn in fill
    // mode.
    EXPECT_EQ(rig->state->rdp.otherModeH & cycle_type_bits, 0u);
}

TEST(Group11_163, TheInterpretedFrameLightsItsBarsAndNotItsInterior) {
    ViewKit k(0, 0, 320, 240);
    k.rectangle(func_8019D848, 0, 0, 319, 239);
    auto rig = interpret(k);
    const auto calls = draw_calls(*rig);
    ASSERT_EQ(calls.size(), 4u);
    auto covers = [&](int32_t x, int32_t y) {
        for (const auto& c : calls) {
            const QELD::FixedRect& r = c.rectangle.rect;
            // Edges are in quarter pixels, and the right and bottom ones are outside. Bars end 3
            // quarters into their last pixel, so pixel 5, at 20, is inside a bar ending at 23 and
            // pixel 6, at 24, is not.
            if (x * 4 >= r.left && x * 4 < r.right && y * 4 >= r.top && y * 4 < r.bottom) {
                return true;
            }
        }
        return false;
    };
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{319, 239}, std::pair{160, 5}, std::pair{160, 234},
                               std::pair{5, 120}, std::pair{314, 120}}) {
        EXPECT_TRUE(covers(x, y)) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{6, 6}, std::pair{160, 120}, std::pair{313, 233}}) {
        EXPECT_FALSE(covers(x, y)) << x << "," << y;
    }
    for (const auto& c : calls) {
        EXPECT_EQ(c.head.otherModeHigh & cycle_type_bits, 0x00300000u);
    }
}

// The vector from scene to light is divided by its length and stored in the slot given by
// light_index: 3, 4, 12 has the squared length 169, so the divisor is 13. At length 0 the root is
// still taken, but zeros are stored.
TEST(Group11_163, TheLightDirectionIsTheUnitVectorFromTheSceneAndItsColourTheClampedBytes) {
    struct Case {
        uint32_t k;
        std::array<float, 3> light, scene;
        float root_of;
        std::array<float, 3> stored;
    };
    const Case cases[] = {
        {0, {0, 10, 0}, {0, 0, 0}, 100.0f, {0, 1, 0}},
        {1, {3, 4, 12}, {0, 0, 0}, 169.0f, {3.0f / 13, 4.0f / 13, 12.0f / 13}},
        {0, {2, 2, 2}, {2, 2, 2}, 0.0f, {0, 0, 0}}, // zero length: no division
        // (x x + y y) + z z in that order: 7248.44 (x x + (y y + z z) is 7248.4395).
        {0, {42.2f, 40.6f, -61.8f}, {0, 0, 0}, 7248.43994140625f,
         {bits_to_f32(0x3EFDC817), bits_to_f32(0x3EF428D8), bits_to_f32(0xBF39D36C)}},
    };
    for (const Case& c : cases) {
        Kit k;
        k.plant_current();
        FatalTrap trap;
        Fake<fn::func_80323A50> root{[](uint8_t*, velkor_context* ctx) {
            set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12)));
        }};
        k.h.rdram.write_words(light_index, {c.k});
        menu_test::plant_vec3(k.h.rdram, 0x80280000, c.light[0], c.light[1], c.light[2]);
        menu_test::plant_vec3(k.h.rdram, 0x80280010, c.scene[0], c.scene[1], c.scene[2]);
        menu_test::plant_vec3(k.h.rdram, 0x80280020, 1.0f, 2.0f, -0.5f);
        menu_test::plant_vec3(k.h.rdram, 0x80280030, 0.5f, 0.25f, 0.0f);
        for (uint32_t colour : {0x80280020u, 0x80280030u}) {
            // Clearing the command count makes the second colour write its command at `space`
            // again, so list shows one command per run.
            k.h.rdram.write_words(rec + 0x24, {0});
            k.h.args({0x80290000, 0x80291000, 0x80280000, 0x80280010})
                .stack_args({0x801B9E90, colour})
                .call(func_801A05B8, {{rec, 0x80}, {space, 0x100}, {light_records, 24}});
            // Components are scaled by 255, cut and held to a byte: 2.0 gives 0xFF, -0.5 gives 0,
            // 0.5 gives 0x7F and 0.25 gives 0x3F. The last byte is 0xFF for both colours.
            const uint32_t bytes = colour == 0x80280020u ? 0xFFFF00FFu : 0x7F3F00FFu;
            EXPECT_EQ(k.list(), (std::vector<Command>{{0xFA000000, bytes}}));
        }
        ASSERT_EQ(root.calls().size(), 2u);
        EXPECT_EQ(root.calls()[0].f12, c.root_of);
        EXPECT_EQ(menu_test::vec3_at(k.h.rdram, light_records + 12 * c.k), c.stored);
        EXPECT_EQ(menu_test::vec3_at(k.h.rdram, light_records + 12 * (1 - c.k)), (std::array<float, 3>{0, 0, 0}));
    }
}

// Index 2 is the first past the end. The check has to come before any output: the list stays
// empty, and the report carries the index.
TEST(Group11_163, ALightIndexPastTheTwoSlotsIsFatalInBothLightEmitters) {
    for (const auto& [func, format] : {std::pair<velkor_func_t*, uint32_t>{func_801A05B8, 0x801B9390u}, std::pair<velkor_func_t*, uint32_t>{func_801A09AC, 0x801B93A4u}}) {
        Kit k;
        k.plant_current();
        FatalTrap trap;
        k.h.rdram.write_words(light_index, {2});
        const auto report = menu_test::fatal_of([&] {
            k.h.args({0, 0x80280000, 0x80280000, 0x80280000}).stack_args({0, 0x80280000}).call(func);
        });
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->format, format);
        EXPECT_EQ(report->a1, 2u);
        EXPECT_TRUE(k.list().empty());
    }
}

// A block holds the ambient colour twice in its first 16 bytes, then the light's colour twice and
// its direction, with the rest cleared up to 72. Colours are multiplied by the one passed in,
// scaled by 255 and held to a byte: 0.25 gives 63 and 4.0 gives 255. Slot 0 has other values, so
// use of the wrong slot would show.
TEST(Group11_163, ALightBlockHoldsTheScaledAmbientAndCurrentLightAndLoadsBoth) {
    Kit k;
    k.plant_current();
    Fake<fn::func_8019B1E4> blocks{[](uint8_t* r, velkor_context* c) { Kit::take(r, c, 0x18, 72, 0x801B8E78); }};
    const uint32_t block = space + 0x3000 + 72; // one block already used
    k.h.rdram.write_words(rec + 0x18, {1});
    // Filled with a pattern so that the zero words are shown to be written rather than left over.
    for (uint32_t at = 0; at < 72; at += 4) {
        k.h.rdram.write_words(block + at, {0xA5A5A5A5});
    }
    menu_test::plant_vec3(k.h.rdram, ambient, 0.5f, 0.5f, 0.25f);
    menu_test::plant_vec3(k.h.rdram, light_colours, 0.1f, 0.1f, 0.1f);     // slot 0
    menu_test::plant_vec3(k.h.rdram, light_colours + 12, 1.0f, 0.5f, 4.0f); // slot 1
    k.h.rdram.write_words(light_directions, {1, 2, 3});
    k.h.rdram.write_words(light_directions + 12, {0, 120, static_cast<uint32_t>(-60)});
    k.h.rdram.write_words(light_index, {1});
    menu_test::plant_vec3(k.h.rdram, 0x80280000, 1.0f, 1.0f, 1.0f);
    k.h.args({5, 0x80280000, 32}).call(func_801A09AC, {{rec, 0x80}, {space, 0x4000}});
    const uint32_t phys = block & 0x1FFFFFFF;
    // The light count is sent as (1 + 1) x 32 = 0x40 with the top bit set. The light at + 0x10
    // goes to the first light slot and the ambient at the block's start to the one after it,
    // because the ambient follows the last light.
    EXPECT_EQ(k.list(), (std::vector<Command>{{0xBC000002, 0x80000040}, {0x03860010, phys + 0x10}, {0x03880010, phys}}));
    EXPECT_EQ(k.arr(rec, 2).count, 2u);
    // ambient 127, 127, 63 (and its copy); the light 255, 127, 255 clamped; direction bytes 0, 0x78, 0xC4
    const std::vector<uint32_t> expected = {0x7F7F3F00, 0x7F7F3F00, 0, 0, 0xFF7FFF00, 0xFF7FFF00, 0x0078C400, 0};
    for (uint32_t i = 0; i < 18; ++i) {
        EXPECT_EQ(k.h.rdram.word(block + 4 * i), i < expected.size() ? expected[i] : 0u) << i;
    }
    // the renderer reads one light and the ambient after it
    auto rig = interpret(k);
    const QELD::RSP& rsp = rig->state->rsp;
    EXPECT_EQ(rsp.lightCount, 1u);
    EXPECT_EQ(std::memcmp(rsp.lights[0], rig->rdram.data() + phys + 0x10, 16), 0);
    EXPECT_EQ(std::memcmp(rsp.lights[1], rig->rdram.data() + phys, 16), 0);
}

// With white ambient and light, the stored colours are just the scale: 0, 0.5 and 1 give 0x00,
// 0x7F and 0xFF, for the ambient at the block's start and the light at + 0x10. A factor applied to
// only one of them would fail.
TEST(Group11_163, ALightBlockScalesByTheColourItIsGiven) {
    Kit k;
    k.plant_current();
    Fake<fn::func_8019B1E4> blocks{[](uint8_t* r, velkor_context* c) { Kit::take(r, c, 0x18, 72, 0x801B8E78); }};
    menu_test::plant_vec3(k.h.rdram, ambient, 1.0f, 1.0f, 1.0f);
    menu_test::plant_vec3(k.h.rdram, light_colours, 1.0f, 1.0f, 1.0f);
    k.h.rdram.write_words(light_index, {0});
    menu_test::plant_vec3(k.h.rdram, 0x80280000, 0.0f, 0.5f, 1.0f);
    k.h.args({static_cast<uint32_t>(-1), 0x80280000, 64}).call(func_801A09AC, {{rec, 0x80}, {space, 0x4000}});
    const uint32_t block = space + 0x3000;
    EXPECT_EQ(k.h.rdram.word(block), 0x007FFF00u);
    EXPECT_EQ(k.h.rdram.word(block + 0x10), 0x007FFF00u);
}
