// Object pool set-up, object update passes and draw-time callbacks.
#include "game_test_kit.h"
#include "gvda/records.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t current_pointer = 0x80361160;
constexpr uint32_t reference_pointer = 0x80361158;
constexpr uint32_t update_flags = 0x8033D480;
constexpr uint32_t heads = 0x8033CBE0;
constexpr uint32_t pool = 0x8033D488;
constexpr uint32_t object_size = 0x260;

uint32_t obj(int i) { return pool + object_size * static_cast<uint32_t>(i); }

// Objects 0..n-1 linked after `head` through +0x60.
void link(Harness& h, uint32_t head, int n) {
    // The list is a ring: the last object points back to the head, which ends a walk. n must be at
    // least 1, because the head is linked to obj(0) in any case. The back links at +0x64 stay
    // unwritten.
    h.rdram.write_words(head + 0x60, {obj(0)});
    for (int i = 0; i < n; ++i) h.rdram.write_words(obj(i) + 0x60, {i + 1 < n ? obj(i + 1) : head});
}

} // namespace

TEST(Group12_123, FullPassRunsEveryObjectOfTheList) {
    std::vector<uint32_t> stepped;
    Fake<fn::func_80385C00> step([&](uint8_t* rdram, velkor_context*) {
        // The pass leaves the object to work on in the word at current_pointer, and the step finds
        // it there.
        const uint32_t o = lw(rdram, current_pointer);
        stepped.push_back(o);
        sh(rdram, o + 0x74, 0); // a step that deactivates its object
    });
    Harness h;
    const uint32_t head = heads + 0x68 * 2;
    link(h, head, 3);
    // 0x0101 must come out as 0x0121: the pass adds bit 0x20 and keeps the other bits.
    h.rdram.plant_table<uint16_t>(obj(1) + 2, {0x0101});
    h.args({head, obj(0)}).sets({reg::v0}).call(func_8029CB34, {{current_pointer, 4}, {pool, 3 * object_size}});
    EXPECT_EQ(h.v0(), 3u);
    EXPECT_EQ(stepped, (std::vector<uint32_t>{obj(0), obj(1), obj(2)}));
    EXPECT_EQ(h.rdram.half(obj(1) + 2), 0x0121u);
    // The pointer isn't reset after the pass; it stays on the last object.
    EXPECT_EQ(h.rdram.word(current_pointer), obj(2));

    // An empty list has its head as first object. The pass then returns 0 and leaves
    // current_pointer alone, which the planted value shows.
    h.rdram.write_words(current_pointer, {0x80399999});
    h.args({head, head}).sets({reg::v0}).call(func_8029CB34);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.word(current_pointer), 0x80399999u);
}

TEST(Group12_123, SelectivePassRunsTheObjectsThatPassTheTests) {
    // 0: the reference object; 1: +0x130 bit 0x4; 2: +0x74 bit 0x10; 3: +0x130 bit 0x800;
    // 4: +0x74 bit 0x20; 5: every other bit of +0x74 and +0x130.
    struct Case {
        uint32_t flags;
        std::vector<int> runs;
    };
    // With flags 0 an object runs if it is the reference or has one of the listed bits. Flag 0x8
    // lets only the +0x74 bits count, so objects 2 and 4 remain. Flag 0x10 stops all six, with or
    // without 0x8. 0xFFFFFFE7 lacks both flags and acts like 0.
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4}}, {0x8, {2, 4}}, {0x10, {}}, {0x18, {}}, {0xFFFFFFE7, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases) {
        std::vector<uint32_t> stepped;
        Fake<fn::func_80385C00> step(
            [&](uint8_t* rdram, velkor_context*) { stepped.push_back(lw(rdram, current_pointer)); });
        Harness h;
        const uint32_t head = heads;
        link(h, head, 6);
        h.rdram.write_words(update_flags, {c.flags});
        h.rdram.write_words(reference_pointer, {obj(0)});
        h.rdram.write_words(obj(1) + 0x130, {0x4});
        h.rdram.plant_table<int16_t>(obj(2) + 0x74, {0x10});
        h.rdram.write_words(obj(3) + 0x130, {0x800});
        h.rdram.plant_table<int16_t>(obj(4) + 0x74, {0x20});
        // 0xFFCF is every bit but 0x30, and 0xFFFFF7FB below is every bit but 0x804, so object 5
        // shows that no other bit lets an object run.
        h.rdram.plant_table<uint16_t>(obj(5) + 0x74, {0xFFCF});
        h.rdram.write_words(obj(5) + 0x130, {0xFFFFF7FB});
        // Bit 0x20 starts set on all six objects: the pass clears it on the skipped ones, and it
        // is still set on those it runs.
        for (int i = 0; i < 6; ++i) h.rdram.plant_table<uint16_t>(obj(i) + 2, {0x20});
        h.args({head, obj(0)}).sets({reg::v0}).call(func_8029CBC8, {{current_pointer, 4}, {pool, 6 * object_size}});
        // The count covers the objects visited, not just those that ran.
        EXPECT_EQ(h.v0(), 6u);
        std::vector<uint32_t> expected;
        for (int i : c.runs) expected.push_back(obj(i));
        EXPECT_EQ(stepped, expected) << c.flags;
        for (int i = 0; i < 6; ++i) {
            const bool ran = std::find(c.runs.begin(), c.runs.end(), i) != c.runs.end();
            EXPECT_EQ(h.rdram.half(obj(i) + 2), ran ? 0x20u : 0u) << c.flags << " " << i;
        }
    }
}

TEST(Group12_123, SetUpLeavesEveryRecordInactiveOnTheFreeList) {
    Fake<fn::func_802C99B8> chain([](uint8_t* rdram, velkor_context*) {
        // The free list ends in 0, unlike the object lists, which return to their head.
        for (int n = 0; n < 240; ++n) sw(rdram, obj(n) + 0x60, n + 1 < 240 ? obj(n + 1) : 0);
        sw(rdram, 0x80361150, obj(0));
    });
    Fake<fn::func_80385BF0> empty1;
    Fake<fn::func_8029D1D8> empty2;
    std::vector<uint32_t> nodes;
    Fake<fn::func_8037C3D0> node_init([&](uint8_t* rdram, velkor_context* ctx) {
        EXPECT_EQ(lh(rdram, gpr(ctx, reg::a0) + 0x74), 0); // cleared before
        nodes.push_back(gpr(ctx, reg::a0));
    });
    Fake<fn::func_80278120> take([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80200010); });
    Fake<fn::func_803835A4> surfaces;
    Harness h;
    // Each record starts with bits set at +0x74, so the zeros checked later have to come from the
    // set-up.
    for (int n = 0; n < 240; ++n) h.rdram.plant_table<int16_t>(obj(n) + 0x74, {0x30});
    h.rdram.write_words(update_flags, {0xFF});
    h.rdram.write_words(reference_pointer, {obj(3)});
    h.rdram.plant_table<int16_t>(0x80361250, {5, 0, 0, 7});
    h.rdram.write(0x803611D8, std::vector<uint8_t>(120, 0xAA));
    h.call(func_8029D1E8, {{0x80330E90, 1},
                           {0x8033D260, 0x20},
                           {update_flags, 4},
                           {reference_pointer, 4},
                           {0x80361150, 4},
                           {0x8036117C, 4},
                           {0x803610E8, 4},
                           {0x80361250, 8},
                           {0x803611D8, 120},
                           {heads, 13 * 0x68},
                           {pool, 240 * object_size},
                           {0x80200000, 0x1000}});
    EXPECT_EQ(h.rdram.word(update_flags), 0u);
    EXPECT_EQ(h.rdram.word(reference_pointer), 0u);
    EXPECT_EQ(h.rdram.half(0x80361250), 0u);
    EXPECT_EQ(h.rdram.half(0x80361256), 0u);
    for (uint32_t k = 0; k < 120; ++k) EXPECT_EQ(h.rdram.byte(0x803611D8 + k), 0u);
    EXPECT_EQ(h.rdram.byte(0x80330E90), 1u); // the debug flags were set up
    // Both links of an empty head point to itself, the same state in which the full pass returns
    // 0.
    for (uint32_t i = 0; i < 13; ++i) {
        EXPECT_EQ(h.rdram.word(heads + 0x68 * i + 0x60), heads + 0x68 * i);
        EXPECT_EQ(h.rdram.word(heads + 0x68 * i + 0x64), heads + 0x68 * i);
    }
    ASSERT_EQ(nodes.size(), 240u);
    uint32_t free_count = 0;
    // The limit stops the walk at 241 if the list should loop, so a broken list fails the count
    // instead of hanging the test.
    for (uint32_t o = h.rdram.word(0x80361150); o != 0 && free_count <= 240; o = h.rdram.word(o + 0x60)) {
        EXPECT_EQ(h.rdram.half(o + 0x74), 0u);
        ++free_count;
    }
    EXPECT_EQ(free_count, 240u);
    ASSERT_EQ(take.calls().size(), 1u);
    EXPECT_EQ(take.calls()[0].a[0], 2048u + 16);
    EXPECT_EQ(take.calls()[0].a[1], 0u);
    EXPECT_EQ(h.rdram.word(0x8036117C), 0x80200010u);
    EXPECT_EQ(h.rdram.word(0x803610E8), heads);
    EXPECT_EQ(surfaces.calls().size(), 1u);
    const auto& log = gvda::testing::call_log();
    // The order is checked at its two ends: the records are chained before any other faked call,
    // and func_803835A4 comes last.
    EXPECT_EQ(log.front().callee, fn::func_802C99B8);
    EXPECT_EQ(log.back().callee, fn::func_803835A4);
}

TEST(Group12_123, HolderCallbacksPlaceTheHeldObject) {
    constexpr uint32_t holder = 0x80300000, held = 0x80301000, ancestor = 0x80302000, matrix = 0x80303000;
    struct Case {
        velkor_func_t* callback;
        uint32_t kind, held, reference;
        bool placed;
    };
    // func_8029D890 places the object with no reference set, whereas func_802B1BB0 does so when
    // the reference is its holder and not when it is another object. Kind 2 or a zero at +0x6C
    // keeps func_8029D890 from making any of the three calls.
    const Case cases[] = {
        {func_8029D890, 1, held, 0, true},       {func_8029D890, 2, held, holder, false},
        {func_8029D890, 1, 0, holder, false},    {func_802B1BB0, 1, held, holder, true},
        {func_802B1BB0, 1, held, 0x80309000, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029DE80> relative;
        Fake<fn::func_8029DCD4> place;
        Fake<fn::func_8029F188> copy;
        Harness h;
        h.rdram.write_words(0x8032DF00, {holder});
        h.rdram.write_words(0x8032DEFC, {ancestor});
        h.rdram.write_words(ancestor + 0x34, {0x80304000});
        h.rdram.write_words(holder + 0x6C, {c.held});
        h.rdram.write_words(reference_pointer, {c.reference});
        h.args({c.kind, 0x80305000, matrix}).sets({reg::v0}).call(c.callback);
        EXPECT_EQ(h.v0(), 0u);
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), c.placed ? 3u : 0u);
        if (c.placed) {
            // The buffer address is the routine's own choice; it must lie below the stack top, and
            // the same address has to reach the second call.
            const uint32_t buffer = log[0].a[0];
            EXPECT_LT(buffer, gvda::testing::stack_top);
            EXPECT_EQ(log[0].a[1], matrix);
            EXPECT_EQ(log[0].a[2], 0x80304000u);
            EXPECT_EQ(log[1].callee, fn::func_8029DCD4);
            EXPECT_EQ(log[1].a[0], buffer);
            EXPECT_EQ(log[1].a[1], held);
            EXPECT_EQ(log[2].callee, fn::func_8029F188);
            EXPECT_EQ(log[2].a[0], held);
        }
    }
}

TEST(Group12_123, ZoneCallbackSelectsTheCaseOfTheFloorZone) {
    constexpr uint32_t node = 0x80300000, reference = 0x80301000, surface = 0x80302000;
    struct Case {
        uint32_t kind, reference;
        bool found;
        int8_t zone;
        uint16_t node_case, watched;
    };
    // A zone above 0 sets the case to zone - 1, so 3 gives 2 and 1 gives 0. Zones 0 and -2 leave
    // the case at 9 but still go to the watched halfword, -2 as 0xFFFE. Without a reference or
    // with kind 2 the case becomes 0, and when no surface is found both halfwords keep their
    // values.
    const Case cases[] = {
        {2, reference, true, 3, 0, 0x77},      {1, 0, true, 3, 0, 0x77},          {1, reference, false, 0, 9, 0x77},
        {1, reference, true, 0, 9, 0},         {1, reference, true, 3, 2, 3},     {1, reference, true, -2, 9, 0xFFFE},
        {1, reference, true, 1, 0, 1}, // zone 1 gives case 0: k >= 0 holds at 0
    };
    for (const Case& c : cases) {
        Fake<fn::func_80381900> floor([&](uint8_t* rdram, velkor_context* ctx) {
            // By the o32 calling convention the first two floats travel in f12 and f14, the third
            // in a2, and the result comes back in f0.
            EXPECT_EQ(get_f32(ctx, 12), 10.0f);
            EXPECT_EQ(get_f32(ctx, 14), 20.0f);
            EXPECT_EQ(gpr(ctx, reg::a2), f32_to_bits(30.0f));
            sw(rdram, gpr(ctx, reg::a3), c.found ? surface : 0);
            set_f32(ctx, 0, 5.0f);
        });
        Fake<fn::func_802CA5B8> print;
        Harness h;
        // 9 and 0x77 are old values that no row expects to be written, so a halfword left alone
        // can be told from one set to 0.
        h.rdram.plant_table<int16_t>(node + 0x1E, {9});
        h.rdram.plant_table<int16_t>(0x80361250, {0x77});
        h.rdram.write_words(reference_pointer, {c.reference});
        h.rdram.plant_table<float>(reference + 0xA0, {10.0f, 20.0f, 30.0f});
        h.rdram.write(surface + 5, {static_cast<uint8_t>(c.zone)});
        h.args({c.kind, node}).sets({reg::v0}).call(func_8029DBD4,
                                                    {{node + 0x1E, 2}, {0x80361250, 2}, {0x80361180, 4}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.half(node + 0x1E), c.node_case) << int(c.zone);
        EXPECT_EQ(h.rdram.half(0x80361250), c.watched) << int(c.zone);
        // The word at 0x80361180 becomes 1 when a search is made, even if it finds no surface; the
        // message needs a surface too.
        const bool searched = c.kind == 1 && c.reference != 0;
        EXPECT_EQ(h.rdram.word(0x80361180), searched ? 1u : 0u);
        ASSERT_EQ(print.calls().size(), searched && c.found ? 1u : 0u);
        if (!print.calls().empty()) {
            EXPECT_EQ(print.calls()[0].a[0], 0x803377B0u);
            // The zone byte is sign-extended before printing: -2 arrives as 0xFFFFFFFE.
            EXPECT_EQ(print.calls()[0].a[1], static_cast<uint32_t>(static_cast<int32_t>(c.zone)));
        }
    }
}
