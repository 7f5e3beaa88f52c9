// Object behaviour routines 0x802FE8B4-0x803094F8.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Neighbouring slots of an array of 0x260-byte objects that starts at 0x8033D488: slot 53 is the
// object under test, slot 54 its reference object and slot 55 the first slot used for spawned
// children. Adding multiples of 0x260 to child reaches further slots.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 53;
constexpr uint32_t ref = 0x8033D488 + 0x260 * 54;
constexpr uint32_t child = 0x8033D488 + 0x260 * 55;
// A float that travels in an integer register is recorded as a raw word, so such arguments are
// compared as bit patterns.
uint32_t bits(float f) { return f32_to_bits(f); }
// Sets up the memory the tests start from: obj as the current object with the given state and
// timer, its active half and its position (1.5, 2.5, 3.5). It overwrites +0x74 and +0xA0, so a
// test that wants other values there must write them after this call.
void plant(Harness& h, uint32_t state, int32_t timer = 0) {
    plant_current(h, obj, ref, state, timer);
    // Memory is big-endian, so these two bytes read as the half 0x4001. Its 0x8 bit is clear,
    // which lets routines that check that bit run.
    h.rdram.write(obj + 0x74, {0x40, 1});
    h.rdram.plant_table<float>(obj + 0xA0, {1.5f, 2.5f, 3.5f});
}
// Segmented addresses resolve to 0x80500000 + their low 16 bits.
void segment_body(uint8_t*, velkor_context* ctx) { returns(ctx, 0x80500000 + (gpr(ctx, reg::a0) & 0xFFFF)); }
} // namespace

// Checks a routine that wraps one action per state between common calls: prepare, the action,
// scale, step, then entry. The 0x8 bit of the active half switches the whole chain off. The fakes
// for the actions change the object, which shows that the later calls read the scale and the state
// afresh.
TEST(Group13_185, ActorWithDataRecord) {
    struct Case {
        uint16_t active;
        uint32_t state;
        std::vector<fn::Id> calls;
    };
    using V = std::vector<fn::Id>;
    // 0x4009 and 0x0008 both carry the 0x8 bit and call nothing, whatever the state. 0x4007 sets
    // the three bits below it and still runs. State 2 has no action, but the common calls go on.
    const Case cases[] = {
        {0x4001, 0, V{fn::func_802A2320, fn::func_802FE450, fn::func_8029F430, fn::func_802A2348, fn::func_802FB938}},
        {0x4001, 1, V{fn::func_802A2320, fn::func_802FE520, fn::func_8029F430, fn::func_802A2348, fn::func_802FB938}},
        {0x4001, 2, V{fn::func_802A2320, fn::func_8029F430, fn::func_802A2348, fn::func_802FB938}},
        {0x4009, 0, V{}},
        {0x0008, 1, V{}},
        {0x4007, 0, V{fn::func_802A2320, fn::func_802FE450, fn::func_8029F430, fn::func_802A2348, fn::func_802FB938}},
    };
    for (const Case& c : cases) {
        // Fakes are built anew for each case, so their recordings start empty and calls()[0]
        // belongs to this case.
        Fake<fn::func_802A2320> prepare;
        // State 0 grows the object and takes off; state 1 lands it back home at scale 0.
        Fake<fn::func_802FE450> a([](uint8_t* rdram, velkor_context*) {
            // The object is found through the current object pointer that plant set up, not
            // through the obj constant.
            const uint32_t o = lw(rdram, current_object);
            swc1(rdram, o + 0x2C, 2.25f);
            sw(rdram, o + 0x14C, 1);
        });
        Fake<fn::func_802FE520> b([](uint8_t* rdram, velkor_context*) {
            const uint32_t o = lw(rdram, current_object);
            swc1(rdram, o + 0x2C, 0.0f);
            sw(rdram, o + 0x14C, 0);
        });
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A2348> step;
        Fake<fn::func_802FB938> entry;
        Harness h;
        plant(h, c.state);
        // Replaces the 0x4001 that plant wrote, so it has to follow it.
        write_s16(h, obj + 0x74, static_cast<int16_t>(c.active));
        h.rdram.write_f32(obj + 0x2C, 1.75f);
        // Cleared beforehand, so that the word written by a running object can be told from one
        // that was never touched.
        h.rdram.write_words(obj + 0x1C4, {0});
        // The pairs are address and size of the fields the routine may change. A case that leaves
        // a field alone lists it too.
        h.call(func_802FE8B4, {{obj + 0x1C4, 4}, {obj + 0x2C, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(callees(), c.calls) << c.active << " " << c.state;
        const bool runs = (c.active & 8) == 0;
        // The word at +0x1C4 is set for a running object even when its state has no action; a
        // switched off object keeps its 0.
        EXPECT_EQ(h.rdram.word(obj + 0x1C4), runs ? 0x5062B081u : 0u);
        if (runs) {
            // The scale and the state after the action routine.
            EXPECT_EQ(scale.calls()[0].f12, c.state == 0 ? 2.25f : c.state == 1 ? 0.0f : 1.75f);
            EXPECT_EQ(step.calls()[0].a[0], 78u);
            EXPECT_EQ(entry.calls()[0].a[0], 0x80332898u);
            // State 0 arrives here as 1 and state 1 as 0, because the fakes above stored the new
            // state first. State 2 passes through unchanged.
            EXPECT_EQ(entry.calls()[0].a[1], c.state == 0 ? 1u : c.state == 1 ? 0u : c.state);
        }
    }
}

// Checks a set-up routine that allocates four 20-byte trail entries, fills them from the object's
// position and angles, then spawns three children and moves to state 1. A failed allocation ends
// it at once with the object unchanged; a failed spawn only skips that child.
TEST(Group13_185, TrailAndChildren) {
    struct Case {
        // Result of the allocation; 0 means that it failed.
        uint32_t block;
        std::array<uint32_t, 3> children; // what each spawn returns
    };
    constexpr uint32_t block = 0x80480000;
    // The first case loses the middle child, to show that the third one is still set up. The
    // second case has no block, so its children must never be asked for.
    for (const Case& c : {Case{block, {child, 0, ref}}, Case{0, {child, child, child}}}) {
        Fake<fn::func_80278C58> alloc([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.block); });
        Fake<fn::func_802A2ED4> clear;
        // Counts the spawn calls across the lambda's runs, so it lives outside and is captured by
        // reference.
        size_t n = 0;
        Fake<fn::func_8029EF64> spawn([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.children[n++]); });
        Fake<fn::func_8029F59C> animate;
        Fake<fn::func_8029F694> show;
        Harness h;
        plant(h, 0);
        // The pool handed to the allocator is the value stored at this address, not the address
        // itself.
        h.rdram.write_words(0x8036117C, {0x80470000});
        // The upper halves differ from the lower ones, so that storing the wrong half of an angle
        // word would show up as 0x1234 or 0xFEDC.
        h.rdram.write_words(obj + 0xD0, {0x12345678, 0xFEDCBA98});
        // All three frame halves start at 7, a value the routine does not store, so each later
        // write is visible.
        write_s16(h, obj + 0x40, 7);
        write_s16(h, child + 0x40, 7);
        write_s16(h, ref + 0x40, 7);
        h.rdram.write_words(obj + 0xF8, {5});
        h.call(func_803014CC, {{block, 80}, {obj + 0xF8, 4}, {obj + 0x40, 2}, {child + 0x40, 2}, {ref + 0x40, 2}, {obj + 0x14C, 4}});
        ASSERT_EQ(alloc.calls().size(), 1u);
        EXPECT_EQ(alloc.calls()[0].a[0], 0x80470000u);
        EXPECT_EQ(alloc.calls()[0].a[1], 80u);
        if (c.block == 0) {
            EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_80278C58}));
            // The old pointer stays when the allocation fails; it is not overwritten with 0.
            EXPECT_EQ(h.rdram.word(obj + 0xF8), 5u);
            EXPECT_EQ(h.rdram.word(obj + 0x14C), 0u);
            EXPECT_EQ(h.rdram.half(obj + 0x40), 7u);
            continue;
        }
        EXPECT_EQ(h.rdram.word(obj + 0xF8), block);
        ASSERT_EQ(clear.calls().size(), 4u);
        for (uint32_t i = 0; i < 4; ++i) {
            // Four entries of 20 bytes fill the 80 allocated bytes exactly. Each one is cleared by
            // its own call before the position and the angle halves go in.
            const uint32_t e = block + 20 * i;
            EXPECT_EQ(clear.calls()[i].a[0], e);
            EXPECT_EQ(h.rdram.f32(e), 1.5f);
            EXPECT_EQ(h.rdram.f32(e + 4), 2.5f);
            EXPECT_EQ(h.rdram.f32(e + 8), 3.5f);
            EXPECT_EQ(h.rdram.half(e + 0xC), 0x5678u);
            EXPECT_EQ(h.rdram.half(e + 0xE), 0xBA98u);
        }
        // half returns an unsigned value, so the cast is needed to see 0xFFFF as -1.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(obj + 0x40)), -1);
        ASSERT_EQ(spawn.calls().size(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            // The first argument counts from 1, not from 0.
            EXPECT_EQ(spawn.calls()[i].a, (std::array<uint32_t, 4>{i + 1, 0, 0, 0}));
            // Arguments after the fourth go on the stack: the parent, 88 and a segmented address.
            EXPECT_EQ(spawn.calls()[i].stack_words<3>(), (std::array<uint32_t, 3>{obj, 88, 0x130048E0}));
        }
        ASSERT_EQ(animate.calls().size(), 2u); // the second spawn failed
        EXPECT_EQ(a3(animate.calls()[0]), (std::array<uint32_t, 3>{child, 0x0500C874, 0}));
        EXPECT_EQ(a3(animate.calls()[1]), (std::array<uint32_t, 3>{ref, 0x0500C874, 0}));
        // The frames fall by 3 for each child: 22, 19, 16. The third child keeps its own 16
        // although the second is missing, so the frame follows the loop index and not the number
        // of successful spawns.
        EXPECT_EQ(h.rdram.half(child + 0x40), 22u);
        EXPECT_EQ(h.rdram.half(ref + 0x40), 16u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), 1u);
        EXPECT_EQ(callees().back(), fn::func_8029F694);
    }
    // The middle child's frame is 19.
    {
        Fake<fn::func_80278C58> alloc([](uint8_t*, velkor_context* ctx) { returns(ctx, block); });
        Fake<fn::func_802A2ED4> clear;
        size_t n = 0;
        // Only the second call succeeds, so the frame found in child can come from that call
        // alone. The loop above cannot show it, since its second spawn fails.
        Fake<fn::func_8029EF64> spawn([&](uint8_t*, velkor_context* ctx) { returns(ctx, n++ == 1 ? child : 0); });
        Fake<fn::func_8029F59C> animate;
        Fake<fn::func_8029F694> show;
        Harness h;
        plant(h, 0);
        h.call(func_803014CC, {{block, 80}, {obj + 0xF8, 4}, {obj + 0x40, 2}, {child + 0x40, 2}, {obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.half(child + 0x40), 19u);
    }
}

// Checks three routines that pick an action by the state word. The first two do nothing else,
// while the third runs four common calls after the action, whether or not the state has one.
TEST(Group13_185, Dispatchers) {
    using V = std::vector<fn::Id>;
    struct Case {
        uint32_t state;
        V calls;
    };
    // State 3 is the first one past the end. 0xFFFFFFFF is -1 when read as signed, so a bounds
    // check for the upper end alone on a signed state would fail here.
    for (const Case& c : {Case{0, V{fn::func_802FFC60}}, Case{1, V{fn::func_80300940}}, Case{2, V{fn::func_80300DD4}}, Case{3, V{}},
                          Case{0xFFFFFFFF, V{}}}) {
        Fake<fn::func_802FFC60> a;
        Fake<fn::func_80300940> b;
        Fake<fn::func_80300DD4> d;
        Harness h;
        plant(h, c.state);
        h.call(func_80300E40);
        EXPECT_EQ(callees(), c.calls) << c.state;
    }
    // The routine for state 3 lies at a lower address than those for states 1 and 2, so the list
    // follows the state and not the address.
    for (const Case& c : {Case{0, V{fn::func_803030A8}}, Case{1, V{fn::func_80303498}}, Case{2, V{fn::func_80303634}},
                          Case{3, V{fn::func_803031B4}}, Case{4, V{}}}) {
        Fake<fn::func_803030A8> a;
        Fake<fn::func_80303498> b;
        Fake<fn::func_80303634> d;
        Fake<fn::func_803031B4> e;
        Harness h;
        plant(h, c.state);
        h.call(func_8030369C);
        EXPECT_EQ(callees(), c.calls) << c.state;
    }
    // In state order, not address order: func_80308734 belongs to state 6.
    const V eight = {fn::func_80308110, fn::func_80308228, fn::func_803082EC, fn::func_80308454,
                     fn::func_80308A74, fn::func_80308AF0, fn::func_80308734, fn::func_80308BB8};
    // States 0 to 7 have an action, 8 is the first one past the end, and 9 is turned into
    // 0xFFFFFFFF below.
    for (uint32_t state = 0; state <= 9; ++state) {
        Fake<fn::func_802A2320> prepare;
        Fake<fn::func_80308110> s0;
        Fake<fn::func_80308228> s1;
        Fake<fn::func_803082EC> s2;
        Fake<fn::func_80308454> s3;
        Fake<fn::func_80308A74> s4;
        Fake<fn::func_80308AF0> s5;
        Fake<fn::func_80308734> s6;
        Fake<fn::func_80308BB8> s7;
        // The routine goes on with the result in f0, so this fake has to compute it and not merely
        // record the call.
        Fake<fn::func_802A3634> absolute([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::fabs(get_f32(ctx, 12))); });
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A2348> step;
        Fake<fn::func_802FB938> entry;
        Harness h;
        plant(h, state == 9 ? 0xFFFFFFFF : state);
        plant_sine_table(h);
        h.call(func_80308D6C, {{obj + 0xD8, 4}, {obj + 0xDC, 4}});
        V expected = {fn::func_802A2320};
        if (state < 8) {
            expected.push_back(eight[state]);
        }
        // These follow in this order for every state, including the two without an action.
        for (fn::Id id : {fn::func_802A3634, fn::func_8029F430, fn::func_802A2348, fn::func_802FB938}) {
            expected.push_back(id);
        }
        EXPECT_EQ(callees(), expected) << state;
    }
}

// Checks the tail of func_80308D6C on its own. The swing is truncated to an angle, 20 times its
// sine is made positive, and the offset at +0xDC becomes base + |s| - (1 - scale) * 40.
TEST(Group13_185, SwingingOffset) {
    struct Case {
        float swing;
        int32_t angle;
        float f4, base;
    };
    // The angle is the truncated swing; its low half is the sine's angle.
    const Case cases[] = {{16384.75f, 16384, 0.5f, 10.0f}, {-16384.5f, -16384, 1.25f, -3.0f}, {81920.9f, 81920, 0.0f, 0.0f},
                          {100.0f, 100, 0.75f, 2.5f}};
    for (const Case& c : cases) {
        Fake<fn::func_802A2320> prepare;
        Fake<fn::func_802A3634> absolute([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::fabs(get_f32(ctx, 12))); });
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A2348> step;
        Fake<fn::func_802FB938> entry;
        Harness h;
        // State 12 is beyond the eight actions, so no action can disturb the fields set below.
        plant(h, 12);
        plant_sine_table(h);
        h.rdram.write_f32(obj + 0x104, c.swing);
        h.rdram.write_f32(obj + 0xF4, c.f4);
        h.rdram.write_f32(obj + 0x10C, c.base);
        h.call(func_80308D6C, {{obj + 0xD8, 4}, {obj + 0xDC, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xD8)), c.angle);
        // The table has one float for every 16 angle units: 0x4000 >> 4 is entry 1024, and -16384
        // becomes 0xC000 and entry 3072. The mask comes before the shift, so a negative angle
        // cannot give a negative index.
        const float s = 20.0f * h.rdram.f32(0x80386000 + 4 * ((static_cast<uint32_t>(c.angle) & 0xFFFF) >> 4));
        ASSERT_EQ(absolute.calls().size(), 1u);
        // The sine is scaled by 20 before the absolute value is taken, so the recorded argument
        // still carries its sign.
        EXPECT_EQ(absolute.calls()[0].f12, s);
        // Compared exactly, so the grouping matters: another order of the float operations could
        // round differently.
        EXPECT_EQ(h.rdram.f32(obj + 0xDC), (c.base + std::fabs(s)) - (1.0f - c.f4) * 40.0f) << c.swing;
        EXPECT_EQ(scale.calls()[0].f12, c.f4);
        EXPECT_EQ(step.calls()[0].a[0], 78u);
        EXPECT_EQ(entry.calls()[0].a[0], 0x80332B00u);
        EXPECT_EQ(entry.calls()[0].a[1], 12u);
    }
}

// Groups small routines that patch a data record, resolve segmented model addresses by a
// parameter, spawn children with models, or store the result of a search. Each block plants its
// own tables and needs nothing from the block before it.
TEST(Group13_185, BurstAndModels) {
    {
        Fake<fn::func_802A32AC> burst;
        Harness h;
        plant(h, 0);
        h.rdram.write(0x80332984, {1, 2, 3, 4, 5, 6, 7, 8});
        // Only the low byte of each argument is stored: 0x1234 becomes 0x34 at offset 3 of the
        // record and 0xFFFFFF80 becomes 0x80 at offset 6. The byte at offset 4 must keep its 5.
        h.args({0x1234, 0xFFFFFF80}).call(func_80304474, {{0x80332987, 1}, {0x8033298A, 1}});
        EXPECT_EQ(h.rdram.byte(0x80332987), 0x34u);
        EXPECT_EQ(h.rdram.byte(0x8033298A), 0x80u);
        EXPECT_EQ(h.rdram.byte(0x80332988), 5u);
        ASSERT_EQ(burst.calls().size(), 1u);
        EXPECT_EQ(burst.calls()[0].a[0], 0x80332984u);
    }
    // The parameter at +0x144 indexes a table of segmented addresses. For 2 the entry is
    // 0x06000300, which the fake resolves to 0x80500300.
    for (int32_t p : {0, 2, 3}) {
        Fake<fn::func_80277F50> segment(segment_body);
        Harness h;
        plant(h, 0);
        h.rdram.write_words(0x80332A00, {0x06000100, 0x06000200, 0x06000300, 0x06000400});
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(p)});
        h.rdram.write_words(obj + 0x194, {0x3F800000});
        h.call(func_80305C14, {{obj + 0x218, 4}, {obj + 0x194, 4}});
        ASSERT_EQ(segment.calls().size(), 1u);
        EXPECT_EQ(segment.calls()[0].a[0], 0x06000100u + 0x100u * static_cast<uint32_t>(p));
        EXPECT_EQ(h.rdram.word(obj + 0x218), 0x80500100u + 0x100u * static_cast<uint32_t>(p));
        // Parameter 2 also raises +0x194 from 1.0 to 2000.0 (0x44FA0000); the others leave it
        // alone.
        EXPECT_EQ(h.rdram.word(obj + 0x194), p == 2 ? 0x44FA0000u : 0x3F800000u);
    }
    for (uint32_t p : {0u, 2u}) {
        Fake<fn::func_80277F50> segment(segment_body);
        size_t n = 0;
        // n is already incremented when the address is built. The calls therefore return child +
        // 0x260, child + 0x4C0, 0 and child + 0x980, and the slot for the failed third call stays
        // unused.
        Fake<fn::func_8029EF64> spawn([&](uint8_t*, velkor_context* ctx) { returns(ctx, n++ == 2 ? 0 : child + 0x260 * n); });
        Harness h;
        plant(h, 0);
        // The object takes the first address and its children the second, for both parameters
        // tested.
        h.rdram.write_words(0x80332A20, {0x06000A20, 0x06000A24});
        write_s16(h, 0x80332A28, 61);
        // 24 bytes further for parameter 2, so one step of the parameter is 12 bytes. The value is
        // negative to show that the half is sign extended on its way to the stack.
        write_s16(h, 0x80332A28 + 24, -5);
        h.rdram.write_words(obj + 0x144, {p});
        h.call(func_80305E2C, {{obj + 0x218, 4}, {child + 0x260 + 0x218, 4}, {child + 0x4C0 + 0x218, 4}, {child + 0x980 + 0x218, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0x218), 0x80500A20u);
        ASSERT_EQ(spawn.calls().size(), 4u);
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(spawn.calls()[i].a, (std::array<uint32_t, 4>{i, 0, 0, 0}));
            EXPECT_EQ(spawn.calls()[i].stack_words<3>(), (std::array<uint32_t, 3>{obj, p == 0 ? 61u : static_cast<uint32_t>(-5), 0x13004B6C}));
        }
        EXPECT_EQ(h.rdram.word(child + 0x260 + 0x218), 0x80500A24u);
        EXPECT_EQ(h.rdram.word(child + 0x4C0 + 0x218), 0x80500A24u);
        EXPECT_EQ(h.rdram.word(child + 0x980 + 0x218), 0x80500A24u);
        EXPECT_EQ(segment.calls().size(), 4u); // its own and three children (the third spawn failed)
    }
    {
        Fake<fn::func_80277F50> segment(segment_body);
        Harness h;
        plant(h, 0);
        h.rdram.write_words(0x80332B54, {0x06000B54, 0x06000C00});
        write_s16(h, 0x80332B5C, 11);
        write_s16(h, 0x80332B5C + 2 * 0xFE, -300);
        // Two bytes of this word are used as indices. The second byte, 1, picks the address
        // 0x06000C00, and the top byte, 0xFE, picks half 254. Read as signed, the top byte would
        // be -2 and point before the table.
        h.rdram.write_words(obj + 0x188, {0xFE01ABCD});
        h.call(func_80309454, {{obj + 0x218, 4}, {obj + 0x118, 4}});
        EXPECT_EQ(segment.calls()[0].a[0], 0x06000C00u);
        EXPECT_EQ(h.rdram.word(obj + 0x218), 0x80500C00u);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x118)), -300);
    }
    // The result of the search is stored as it is, so a failed search replaces the old link with
    // 0.
    for (uint32_t found : {ref, 0u}) {
        Fake<fn::func_8029F95C> find([&](uint8_t*, velkor_context* ctx) { returns(ctx, found); });
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0x68, {0x1111});
        h.call(func_803094F8, {{obj + 0x68, 4}});
        EXPECT_EQ(find.calls()[0].a[0], 0x13001468u);
        EXPECT_EQ(h.rdram.word(obj + 0x68), found);
    }
}

// Checks a set-up routine that takes a value from a table by the mode at 0x80361258, multiplies
// the parameter by 10 and turns the angle at +0xC8 into 0x4000 minus itself.
TEST(Group13_185, SpeedByMode) {
    struct Case {
        int16_t mode, value;
        int32_t f4;
        uint32_t fc;
    };
    // The case with mode 1 puts 250.0 (0x437A0000) in +0xFC; the other two keep the 0x11 planted
    // there.
    for (const Case& c : {Case{0, 7, 7, 0x11}, Case{1, 0, 0, 0x437A0000}, Case{2, -9, -9, 0x11}}) {
        Harness h;
        plant(h, 0);
        write_s16(h, 0x80361258, c.mode);
        h.rdram.plant_table<int16_t>(0x80332A9C, {7, 0, -9});
        h.rdram.write_words(obj + 0xF4, {0x22, 0x33, 0x11});
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(-3)});
        h.rdram.write_words(obj + 0xC8, {0x1000});
        h.call(func_803071B8, {{obj + 0xF4, 12}, {obj + 0xC8, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xF4)), c.f4);
        EXPECT_EQ(h.rdram.word(obj + 0xFC), c.fc);
        // The parameter is signed: -3 * 10 = -30.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xF8)), -30);
        // 0x4000 - 0x1000 = 0x3000.
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x3000u);
    }
    {
        Harness h;
        plant(h, 0);
        write_s16(h, 0x80361258, 0);
        h.rdram.plant_table<int16_t>(0x80332A9C, {1});
        h.rdram.write_words(obj + 0xC8, {0x6000});
        h.rdram.write_words(obj + 0x144, {0});
        h.call(func_803071B8, {{obj + 0xF4, 12}, {obj + 0xC8, 4}});
        // 0x4000 - 0x6000 = -0x2000, kept as a full signed word and not cut to 0xE000.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xC8)), -0x2000);
    }
}

// Checks a routine that updates a factor at +0xF8 by mode, then adds a turn of +0xF4 times that
// factor to the angle at +0xD4. Modes 0 and 1 load the factor from the table, mode 2 moves it
// towards a target at +0xFC, and modes 3 and -1 leave it alone.
TEST(Group13_185, FactorByMode) {
    struct Case {
        int16_t mode;
        // Results of the two random routines. The target becomes (low half of random mod 7) * 200
        // * sign, so it lies between -1200 and 1200 in steps of 200.
        uint32_t random, sign;
        float f8, fc;
        size_t randoms;
        // Last and with a default, so only the case that must not reach its target in one step has
        // to give it.
        float f8_start = 3.0f;
    };
    // +0xF4 = 2.5; +0xF8 starts at 3.0 (or f8_start), +0xFC at 4.0; the table holds -6, 11. In mode 2
    // +0xF8 steps by 50 towards +0xFC; the random target is drawn once it is reached.
    const Case cases[] = {
        {0, 0, 0, -6.0f, 4.0f, 0},
        {1, 0, 0, 11.0f, 4.0f, 0},
        {2, 0, 0, -50.0f, 4.0f, 0, -100.0f},
        {2, 0xABCD0013, 0xFFFFFFFF, 4.0f, -1000.0f, 1}, // 19 mod 7 = 5
        {2, 0x0000FFFF, 1, 4.0f, 200.0f, 1},            // 65535 mod 7 = 1 (an unsigned half)
        {2, 13, 1, 4.0f, 1200.0f, 1},
        {2, 7, 1, 4.0f, 0.0f, 1},
        {3, 0, 0, 3.0f, 4.0f, 0},
        {-1, 0, 0, 3.0f, 4.0f, 0},
    };
    for (const Case& c : cases) {
        // Steps the f32 at a0 by a2 towards a1; non-zero once there.
        Fake<fn::func_802FA544> approach([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t at = gpr(ctx, reg::a0);
            // The first argument is a pointer, so the floats after it come in a1 and a2 as raw
            // words.
            const float value = lwc1(rdram, at), target = bits_to_f32(gpr(ctx, reg::a1)), step = bits_to_f32(gpr(ctx, reg::a2));
            const bool there = std::fabs(target - value) <= step;
            swc1(rdram, at, there ? target : value + (target > value ? step : -step));
            returns(ctx, there ? 1 : 0);
        });
        Fake<fn::func_80383BB0> random([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.random); });
        Fake<fn::func_80383D1C> sign([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.sign); });
        Harness h;
        plant(h, 0);
        write_s16(h, 0x80361258, c.mode);
        h.rdram.plant_table<int16_t>(0x80332AB4, {-6, 11});
        h.rdram.plant_table<float>(obj + 0xF4, {2.5f, c.f8_start, 4.0f});
        h.rdram.write_words(obj + 0xD4, {0x100});
        h.call(func_803077E0, {{obj + 0xF8, 8}, {obj + 0x118, 4}, {obj + 0xD4, 4}});
        // The modes that take the factor from the table, and the unknown modes, must not step it
        // as well.
        ASSERT_EQ(approach.calls().size(), c.mode == 2 ? 1u : 0u);
        if (c.mode == 2) {
            EXPECT_EQ(a3(approach.calls()[0]), (std::array<uint32_t, 3>{obj + 0xF8, bits(4.0f), bits(50.0f)}));
        }
        EXPECT_EQ(random.calls().size(), c.randoms);
        // The sign is drawn exactly as often as the number, so a target that is not yet reached
        // uses up neither.
        EXPECT_EQ(sign.calls().size(), c.randoms);
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), c.f8) << c.mode;
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), c.fc) << c.mode << " " << c.random;
        // Uses the factor after its update. When mode 2 reaches the target this is the old target,
        // 4.0, and the new one counts only from the next call: 2.5 * 4 = 10.
        const int32_t turn = static_cast<int32_t>(2.5f * c.f8); // -15 from -15.0, 27 from 27.5, -125, 10
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x118)), turn) << c.mode;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xD4)), 0x100 + turn);
    }
    {
        // A negative inexact product truncates toward zero.
        Harness h;
        plant(h, 0);
        write_s16(h, 0x80361258, 1);
        // Mode 1 picks -3, and 2.5 * -3 = -7.5 becomes -7; rounding down would give -8.
        h.rdram.plant_table<int16_t>(0x80332AB4, {-6, -3});
        h.rdram.plant_table<float>(obj + 0xF4, {2.5f, 3.0f, 4.0f});
        h.rdram.write_words(obj + 0xD4, {0x100});
        h.call(func_803077E0, {{obj + 0xF8, 8}, {obj + 0x118, 4}, {obj + 0xD4, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x118)), -7);
        // 0x100 - 7 = 0xF9.
        EXPECT_EQ(h.rdram.word(obj + 0xD4), 0xF9u);
    }
}

// Checks that +0xF8 becomes the object's height 2.5 plus 100 for each unit in the upper half of
// the word at +0x188, where an upper half of 0 counts as 5.
TEST(Group13_185, HeightFromParameter) {
    struct Case {
        uint32_t word;
        float f8;
    };
    // 3 gives 2.5 + 300. 0x0000FFFF has an upper half of 0 and gives 2.5 + 500, so the lower half
    // has no effect. 0xFFFF is read as unsigned: 65535 * 100 + 2.5, which a float still holds
    // exactly.
    for (const Case& c : {Case{0x0003ABCD, 302.5f}, Case{0x0000FFFF, 502.5f}, Case{0x00010000, 102.5f}, Case{0xFFFF0000, 6553502.5f},
                          Case{0, 502.5f}}) {
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0x188, {c.word});
        h.call(func_80307AE4, {{obj + 0xF8, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), c.f8) << c.word;
    }
}
