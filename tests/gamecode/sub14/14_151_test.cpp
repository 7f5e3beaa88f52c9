// Launched, shrinking and row-spawning object routines.
#include "object_test_kit.h"

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

// Covers two independent decisions in one routine: dressing the object on its first frame, and
// launching it when the parent asks. The last row does both in one call, so neither may shut out
// the other.
TEST(Group14_151, FollowsTheParentAndLaunchesOnRequest) {
    struct Case {
        int16_t level;
        int32_t timer, request;
        bool dresses, launches;
    };
    // Dressing needs level 4 and timer 0 together; the second and third rows each break one of
    // these conditions. A nonzero request launches regardless of the level.
    for (const Case& c : {Case{4, 0, 0, true, false}, Case{4, 1, 0, false, false}, Case{5, 0, 1, false, true},
                          Case{4, 0, 1, true, true}}) {
        Fake<fn::func_802A05B4> clear;
        Fake<fn::func_802A04C0> model;
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_8029F120> copy;
        Harness h;
        setup(h);
        put_s16(h, 0x8032DDF8, c.level);
        h.rdram.write_f32(0x80337994, 0.75f);
        action(h, O, 0, c.timer);
        h.rdram.write_words(parent + 0x88, {static_cast<uint32_t>(c.request)});
        // The sign-extended yaw must be cut to its low half before the sine lookup, so 0xFFFF2000
        // reads the entry for 0x2000.
        h.rdram.write_words(player + 0xC8, {0xFFFF2000});
        plant_sine(h, 0x2000, 0.5f);
        plant_sine(h, 0x6000, 0.25f); // cosine of 0x2000
        h.call(func_802AC15C, {object_pool});
        ASSERT_EQ(model.calls().size(), c.dresses ? 1u : 0u);
        if (c.dresses) {
            EXPECT_EQ(model.calls()[0].a[0], 118u);
            EXPECT_EQ(scale.calls()[0].f12, 0.75f);
        }
        // The object is placed at the parent in every row, including the frame on which it
        // launches.
        EXPECT_EQ(copy.calls()[0].a[0], O);
        EXPECT_EQ(copy.calls()[0].a[1], parent);
        EXPECT_EQ(call_log()[0].callee, fn::func_802A05B4);
        EXPECT_EQ(h.rdram.word(O + 0x14C), c.launches ? 1u : 0u);
        // Both horizontal speeds are 3 times the planted values: sine 0.5 gives 1.5 and cosine
        // 0.25 gives 0.75. The upward speed is a fixed 35.
        EXPECT_EQ(h.rdram.f32(O + 0xAC), c.launches ? 1.5f : 0.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.launches ? 35.0f : 0.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xB4), c.launches ? 0.75f : 0.0f);
    }
}

// These three short routines need no object set up; they are checked through the constants they
// hand on. Both table calls collect in one fake, so the order of the runs decides which address is
// expected first.
TEST(Group14_151, ActionTablesAndSound) {
    Fake<fn::func_802A3E30> table;
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_802A50FC> effect;
    Harness h;
    h.call(func_802AC294);
    h.call(func_802ADF6C);
    ASSERT_EQ(table.calls().size(), 2u);
    EXPECT_EQ(table.calls()[0].a[0], 0x80330224u);
    EXPECT_EQ(table.calls()[1].a[0], 0x80330318u);
    h.call(func_802AD8BC);
    EXPECT_EQ(sound.calls()[0].a[0], 0x30404081u);
    EXPECT_EQ(effect.calls()[0].a[0], 1u);
}

// Each draw maps to 30 times the random value minus 15, first for x and then for z. So 0.25 gives
// -7.5 and 1.0 gives +15, added to the child's own position rather than the parent's.
TEST(Group14_151, ScatteredChild) {
    Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* c) { returns(c, child); });
    Randoms random({0.25f, 1.0f});
    Harness h;
    setup(h);
    h.rdram.write_f32(child + 0xA0, 100);
    h.rdram.write_f32(child + 0xA8, 200);
    h.call(func_802AC2EC, {object_pool});
    EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{O, 149, 0x130009E0, spawn.calls()[0].a[3]}));
    EXPECT_EQ(h.rdram.f32(child + 0xA0), 100 - 7.5f);
    EXPECT_EQ(h.rdram.f32(child + 0xA8), 200 + 15.0f);
}

// Two routines share the same shrinking scheme with different constants, so one body tests both.
// Timer 0 loads the starting scale; later frames continue from the stored one. The follower also
// places itself at the player once, while the other sets its speeds and height.
TEST(Group14_151, ShrinkingFollowerAndDrop) {
    for (int32_t timer : {0, 3}) {
        for (velkor_func_t* routine : {func_802AC5B4, func_802AC78C}) {
            const bool follower = routine == func_802AC5B4;
            // The fake overwrites the yaw as a side effect, so the test can tell whether the
            // routine saves the angle before the placement and puts it back afterwards.
            Fake<fn::func_8029F6E0> place([](uint8_t* r, velkor_context*) { sw(r, O + 0xC8, 0x9999); });
            Fake<fn::func_802A2644> move;
            Fake<fn::func_8029F430> scale;
            Harness h;
            setup(h);
            // Start and step for the follower come first, then the same pair for the other
            // routine.
            h.rdram.plant_table<float>(0x803379A4, {2.0f, 0.125f, 3.0f, 0.25f});
            action(h, O, 0, timer);
            h.rdram.write_words(O + 0xC8, {0x1234});
            h.rdram.write_f32(O + 0xF4, 1.5f);
            h.rdram.write_f32(O + 0xA4, 50.0f);
            h.call(routine, {object_pool});
            const float start = timer == 0 ? (follower ? 2.0f : 3.0f) : 1.5f;
            // The scale is applied before it shrinks: the follower's first frame draws 2.0 and
            // stores 1.875 for the next. Reversing the two would lose the full-size frame.
            EXPECT_EQ(scale.calls()[0].f12, start);
            EXPECT_EQ(h.rdram.f32(O + 0xF4), start - (follower ? 0.125f : 0.25f));
            EXPECT_EQ(h.rdram.word(O + 0xF0), 4u);
            EXPECT_EQ(move.calls().size(), 1u);
            EXPECT_EQ(h.rdram.word(O + 0xC8), 0x1234u); // the placement's yaw is undone
            ASSERT_EQ(place.calls().size(), follower && timer == 0 ? 1u : 0u);
            if (follower && timer == 0) {
                // The last two words are the floats 30.0 and 110.0 as raw bits, since they follow
                // an integer argument.
                EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{player, 0, 0x41F00000, 0x42DC0000}));
            }
            if (!follower && timer == 0) {
                EXPECT_EQ(h.rdram.f32(O + 0xB8), 25.0f);
                EXPECT_EQ(h.rdram.f32(O + 0xB0), 14.0f);
                EXPECT_EQ(h.rdram.f32(O + 0xA4), 30.0f);
            }
        }
    }
}

// Walks a four-step sequence: wait for the player, settle, spin while falling, then wait for the
// parent. The rows are single frames on either side of each border, not one continuous run.
TEST(Group14_151, CarriedPlatform) {
    struct Case {
        const char* name;
        int32_t act, timer;
        bool stood_on;
        int32_t sign, speed_x, speed_z, step;
        float y, floor;
        int32_t parent_action;
        int32_t want_act, want_speed_x, want_speed_z, want_step;
        bool sound, removed;
    };
    // Action 2 tests a speed before adding to it. A roll of -1023 is still within the limit and so
    // may overshoot to -1151, whereas -1024 stays put. The other speed grows by 128 and stops
    // exactly at 1024 because it starts from multiples of 128.
    const Case cases[] = {
        {"waits", 0, 9, false, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false},
        {"stood on", 0, 9, true, -1, 0, 0, 0, 0, 0, 0, 1, 0, 0, -128, false, false},
        {"settles", 1, 5, false, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, false, false},
        {"tips", 1, 6, false, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, true, false},
        {"spins up", 2, 0, false, 1, 896, 1000, 128, 0, -100, 0, 2, 1024, 1128, 128, false, false},
        {"spin held", 2, 0, false, 1, 1024, -1024, -128, 0, -100, 0, 2, 1024, -1024, -128, false, false},
        {"lower roll limit", 2, 0, false, 1, 0, -1023, -128, 0, -100, 0, 2, 128, -1151, -128, false, false},
        {"upper roll limit", 2, 0, false, 1, 0, 1024, 128, 0, -100, 0, 2, 128, 1024, 128, false, false},
        {"at 300 below the floor", 2, 0, false, 1, 0, 0, 0, -400, -100, 0, 2, 128, 0, 0, false, false},
        {"fallen", 2, 0, false, 1, 0, 0, 0, -401, -100, 0, 3, 128, 0, 0, false, false},
        {"parent done", 3, 0, false, 1, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80383D1C> sign([&](uint8_t*, velkor_context* ctx) { returns(ctx, static_cast<uint32_t>(c.sign)); });
        Fake<fn::func_802A0604> floor;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A2BC4> turn;
        Fake<fn::func_802A2644> move;
        Fake<fn::func_802A0568> remove;
        Harness h;
        setup(h);
        action(h, O, c.act, c.timer);
        action(h, parent, c.parent_action, 0);
        // The other case plants a different object, not zero, so the routine must compare the
        // pointer with itself rather than merely test for any platform.
        h.rdram.write_words(player + 0x214, {c.stood_on ? O : child});
        // The middle word belongs to the axis that gets no speed here; the outer two are what
        // action 2 changes.
        h.rdram.write_words(O + 0x114, {static_cast<uint32_t>(c.speed_x), 0, static_cast<uint32_t>(c.speed_z)});
        h.rdram.write_words(O + 0xF4, {static_cast<uint32_t>(c.step)});
        h.rdram.write_f32(O + 0xA4, c.y);
        // The fall ends strictly more than 300 below this height: with -100, y -400 goes on and
        // -401 ends it.
        h.rdram.write_f32(O + 0xE8, c.floor);
        h.call(func_802AD378, {object_pool});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_act);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x114)), c.want_speed_x);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x11C)), c.want_speed_z);
        // The step is chosen once, on being stood on, as 128 times the random sign, and the later
        // actions leave it alone.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0xF4)), c.want_step);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x302D8081u);
        }
        EXPECT_EQ(floor.calls().size(), c.act == 1 ? 1u : 0u);
        // Movement belongs to action 2 alone and still runs on the frame that leaves it.
        EXPECT_EQ(move.calls().size(), c.act == 2 ? 1u : 0u);
        if (c.act == 2) {
            EXPECT_EQ(h.rdram.f32(O + 0xE4), -3.0f);
        }
        EXPECT_EQ(remove.calls().size(), c.removed ? 1u : 0u);
    }
}

// One table row describes a line of children: count, first offset, gap, model and a data pointer.
// Child i stands at 100 + 40 * i along the chosen axis, so the third is at 180. Row 3 runs along
// x, the others tested here along z.
TEST(Group14_151, RowSpawner) {
    struct Case {
        const char* name;
        int32_t k;
        int16_t count;
        uint32_t special; // result of the behaviour test
        std::vector<std::array<int32_t, 3>> want; // offsets x, y, z per child
    };
    // When the behaviour test succeeds, children also get a height: 300 for the first three and
    // 150 for the fourth.
    const Case cases[] = {
        {"row along z", 1, 3, 0, {{0, 0, 100}, {0, 0, 140}, {0, 0, 180}}},
        {"row along x", 3, 2, 0, {{100, 0, 0}, {140, 0, 0}}},
        {"stepped rows", 0, 4, 1, {{0, 300, 100}, {0, 300, 140}, {0, 300, 180}, {0, 150, 220}}},
        {"empty row", 2, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A14FC> is_kind([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.special); });
        Fake<fn::func_8029EF64> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
        Fake<fn::func_802A44F4> data;
        Harness h;
        setup(h);
        // Rows are 12 bytes long: four halfwords and one word. Row 3 therefore starts 36 bytes
        // into the table.
        const uint32_t row = 0x803302AC + 12 * static_cast<uint32_t>(c.k);
        h.rdram.write(row, {0x00, static_cast<uint8_t>(c.count), 0x00, 100, 0x00, 40, 0x00, 57});
        h.rdram.write_words(row + 8, {0x0E001234});
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.k)});
        h.call(func_802AD580, {object_pool});
        // The action advances even for an empty row, so the spawner does not try again on the next
        // frame.
        EXPECT_EQ(h.rdram.word(O + 0x14C), 2u);
        ASSERT_EQ(spawn.calls().size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) {
            const auto& call = spawn.calls()[i];
            EXPECT_EQ(call.a[0], 0u);
            EXPECT_EQ(static_cast<int32_t>(call.a[1]), c.want[i][0]) << i;
            EXPECT_EQ(static_cast<int32_t>(call.a[2]), c.want[i][1]) << i;
            EXPECT_EQ(static_cast<int32_t>(call.a[3]), c.want[i][2]) << i;
            // Only four words fit in the argument registers, so the parent, model and behaviour
            // arrive on the stack.
            EXPECT_EQ(call.stack[0], O);
            EXPECT_EQ(call.stack[1], 57u);
            EXPECT_EQ(call.stack[2], 0x13000C04u);
            EXPECT_EQ(data.calls()[i].a[0], child);
            EXPECT_EQ(data.calls()[i].a[1], 0x0E001234u);
        }
        // The behaviour test is repeated for each child rather than once per row, so an empty row
        // must not call it.
        EXPECT_EQ(is_kind.calls().size(), c.want.size());
        if (!is_kind.calls().empty()) {
            EXPECT_EQ(is_kind.calls()[0].a[0], 0x13000C64u);
        }
    }
}
