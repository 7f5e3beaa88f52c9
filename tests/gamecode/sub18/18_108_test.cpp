// Object behaviour routines 0x802C33F4-0x802CA990.
#include "game_test_kit.h"
#include "callee_fakes.h"
#include "object_fixture.h"

#include <cstring>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// Covers the object's fields up to offset 0x260. Tests pass it with a call as memory that is
// expected to change, and anything written outside the object gets an entry of its own.
constexpr gvda::testing::Range whole_obj{obj, 0x260};

// func_802A14FC's contract for a test: v0 = 1 for the behaviours in the list.
auto runs_one_of(std::vector<uint32_t> behaviours) {
    // The list is captured by copy because the returned lambda outlives the parameter. It looks
    // only at a0, so an empty list answers 0 to every query.
    return [behaviours](uint8_t*, velkor_context* ctx) {
        const uint32_t b = gpr(ctx, reg::a0);
        set_gpr(ctx, reg::v0, std::find(behaviours.begin(), behaviours.end(), b) != behaviours.end() ? 1 : 0);
    };
}

} // namespace

TEST(Group18_108, Stop) {
    Harness h;
    plant_objects(h);
    // The three checked fields start nonzero, so a zero after the call must have been written by
    // it.
    floats(h, obj + 0xB0, {1.0f, 0.0f, 3.0f});
    h.rdram.write_f32(obj + 0xE4, 4.0f);
    h.call(func_802C33F4, {whole_obj});
    EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xE4), 0.0f);
}

TEST(Group18_108, MayAct) {
    struct Case {
        std::vector<uint32_t> behaviours;
        int16_t flag;
        uint16_t active;
        int32_t room;
        uint32_t pass;
        uint32_t v0;
        size_t checks;
    };
    // The rows follow the order of the decision. A match on 0x1300277C settles it after one query:
    // flag 0 gives 1, and flag 1 gives 0 even though the later conditions would pass. Otherwise
    // 0x130027F4 is queried and a match gives 1. With no match, bit 0x08 of the half at 0x74 gives
    // 1, and 0xF7 is the low byte without that bit. What remains needs both room 10 and bit 0x20
    // of the pass word: room 9 fails, and so does 0xDF, which lacks just that bit.
    const Case cases[] = {
        {{0x1300277C}, 0, 0, 0, 0, 1, 1}, {{0x1300277C}, 1, 0xFF, 10, 0x20, 0, 1}, {{0x130027F4}, 0, 0, 0, 0, 1, 2},
        {{}, 0, 0x08, 0, 0, 1, 2},        {{}, 0, 0xF7, 10, 0x20, 1, 2},           {{}, 0, 0xF7, 9, 0x20, 0, 2},
        {{}, 0, 0xF7, 10, 0xDF, 0, 2},
    };
    for (const Case& c : cases) {
        // Fake and harness are built anew for each case, so call counts and planted memory do not
        // carry over into the next row.
        Fake<fn::func_802A14FC> runs(runs_one_of(c.behaviours));
        Harness h;
        plant_objects(h);
        half(h, 0x80361264, c.flag);
        half(h, obj + 0x74, c.active);
        word(h, obj + 0x1A0, c.room);
        word(h, 0x8033D480, static_cast<int32_t>(c.pass));
        h.sets({reg::v0}).call(func_802C3460);
        EXPECT_EQ(h.v0(), c.v0) << c.active << " " << c.room;
        // ASSERT rather than EXPECT, because the next line indexes the call list and must not run
        // on an empty one.
        ASSERT_EQ(runs.calls().size(), c.checks);
        EXPECT_EQ(runs.calls()[0].a[0], 0x1300277Cu);
    }
}

// Both limits are strict: 899 passes the far one and 900 does not, and 299 and 300 do the same for
// the near one. The flag row returns 1 at distance 5000, so it bypasses the distance. Room -1
// skips the room comparison, as active room 3 does not block it. Room 4 passes with active room 0
// or 4 but not 5, and is refused when func_802C3460 answers 1.
TEST(Group18_108, Triggered) {
    struct Case {
        std::vector<uint32_t> behaviours;
        int16_t flag;
        int32_t room;
        float distance;
        uint32_t may_act;
        int16_t active_room;
        uint32_t v0;
    };
    // thresholds: near 300 (with 0x13002768), far 900
    const Case cases[] = {
        {{0x1300277C}, 1, 0, 5000.0f, 0, 0, 1},
        {{0x130027F4}, 0, 0, 0.0f, 0, 0, 0},
        {{}, 0, -1, 899.0f, 0, 3, 1},
        {{}, 0, -1, 900.0f, 0, 3, 0},
        {{0x13002768}, 0, -1, 299.0f, 0, 3, 1},
        {{0x13002768}, 0, -1, 300.0f, 0, 3, 0},
        {{}, 0, 4, 10.0f, 1, 0, 0},
        {{}, 0, 4, 10.0f, 0, 0, 1},
        {{}, 0, 4, 10.0f, 0, 4, 1},
        {{}, 0, 4, 10.0f, 0, 5, 0},
        {{}, 0, 4, 900.0f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802A14FC> runs(runs_one_of(c.behaviours));
        // Replaces the routine tested by MayAct, so its answer comes from the row and does not
        // depend on the object's other fields.
        Fake<fn::func_802C3460> may_act(returns(c.may_act));
        Harness h;
        plant_objects(h);
        half(h, 0x80361264, c.flag);
        word(h, obj + 0x1A0, c.room);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        // The routine reads its limits from memory, so they have to be planted before the call.
        h.rdram.write_f32(0x80337D44, 300.0f);
        h.rdram.write_f32(0x80337D48, 900.0f);
        half(h, 0x80361250, c.active_room);
        h.sets({reg::v0}).call(func_802C3534);
        EXPECT_EQ(h.v0(), c.v0) << c.room << " " << c.distance << " " << c.active_room;
        EXPECT_EQ(runs.calls()[0].a[0], 0x13002768u);
    }
}

TEST(Group18_108, UpdateCountsForTheParent) {
    // Of the three pairs only the first raises the count from 4 to 5. A nonzero half at 0x74
    // blocks it in the second, a failed behaviour match in the third.
    for (auto [matches, active] : {std::pair<uint32_t, int16_t>{1, 0}, {1, 1}, {0, 0}}) {
        Fake<fn::func_802A2320> move;
        Fake<fn::func_802A3E30> states;
        Fake<fn::func_802A2348> physics;
        Fake<fn::func_802C3748> fade;
        Fake<fn::func_802A1554> parent_runs(returns(matches));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, third);
        word(h, third + 0x88, 4);
        half(h, obj + 0x74, active);
        word(h, obj + 0x134, 0x8000);
        // The count lives in the object that obj + 0x68 points to, so its four bytes are listed
        // beside whole_obj.
        h.call(func_802C4824, {whole_obj, {third + 0x88, 4}});
        // The same five calls are expected for each pair: the parent is queried even when the half
        // at 0x74 already rules out counting.
        EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_802A2320, fn::func_802A3E30, fn::func_802A2348, fn::func_802C3748,
                                                         fn::func_802A1554}));
        EXPECT_EQ(states.calls()[0].a[0], 0x80330C98u);
        EXPECT_EQ(physics.calls()[0].a[0], 78u);
        EXPECT_EQ(parent_runs.calls()[0].a[0], third);
        EXPECT_EQ(parent_runs.calls()[0].a[1], 0x13002684u);
        EXPECT_EQ(h.rdram.word(third + 0x88), matches && active == 0 ? 5u : 4u);
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
    }
}

TEST(Group18_108, RandomSize) {
    Fake<fn::func_80383CB4> random([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.3f); });
    Fake<fn::func_8029F430> scale;
    Harness h;
    h.call(func_802C7D40);
    ASSERT_EQ(scale.calls().size(), 1u);
    // The sum is formed in double and then rounded to single, giving about 1.8.
    EXPECT_EQ(scale.calls()[0].f12, static_cast<float>(static_cast<double>(0.3f) + 1.5));
}

TEST(Group18_108, SettlesAndShrinks) {
    struct Case {
        int32_t timer, counter;
        uint32_t frame;
        float scale, kept;
        bool removed;
        float kept_after, scale_after;
        double step = 0.25;
    };
    // With timer 0, the X scale 2.0 is copied to 0xF8, and the object is removed on frame 1 but
    // not on frame 2. With timer 5, counter 4 takes the step off the kept value and copies the
    // result to the X and Z scales: 0.75 - 0.25 = 0.5, while 0.2 - 0.25 falls below zero and
    // becomes 0. Counter 3 changes neither.
    for (const Case& c : {Case{0, 0, 1, 2.0f, 9.0f, true, 2.0f, 2.0f}, Case{0, 0, 2, 2.0f, 9.0f, false, 2.0f, 2.0f},
                          Case{5, 4, 1, 2.0f, 0.75f, false, static_cast<float>(0.75 - 0.25), static_cast<float>(0.75 - 0.25)},
                          Case{5, 4, 1, 2.0f, 0.2f, false, 0.0f, 0.0f}, Case{5, 3, 1, 2.0f, 0.75f, false, 0.75f, 2.0f},
                          // 0.12f - 0.1 in double is 0x3CA3D709; in single 0x3CA3D708.
                          Case{5, 4, 1, 2.0f, 0.12f, false, bits_to_f32(0x3CA3D709), bits_to_f32(0x3CA3D709), 0.1}}) {
        Fake<fn::func_80381BA0> region([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -30.0f); });
        Fake<fn::func_802A0568> remove;
        Harness h;
        plant_objects(h);
        floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f});
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0xF0, c.counter);
        word(h, 0x8032D5D4, static_cast<int32_t>(c.frame));
        floats(h, obj + 0x2C, {c.scale, c.scale, c.scale});
        h.rdram.write_f32(obj + 0xF8, c.kept);
        h.rdram.write_f64(0x80337DE0, c.step);
        h.call(func_802C7E5C, {whole_obj});
        EXPECT_EQ(region.calls()[0].f12, 1.0f);
        EXPECT_EQ(region.calls()[0].f14, 3.0f);
        // The height is the region's result plus 5: -30 + 5 = -25.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), -25.0f);
        EXPECT_EQ(remove.calls().size(), c.removed ? 1u : 0u);
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), c.kept_after);
        EXPECT_EQ(h.rdram.f32(obj + 0x2C), c.scale_after);
        EXPECT_EQ(h.rdram.f32(obj + 0x34), c.scale_after);
        // The Y scale keeps its value in every row, so the object shrinks in width and depth only.
        EXPECT_EQ(h.rdram.f32(obj + 0x30), c.scale);
    }
    // Only a result below 0.0 is replaced: -0.0 less a zero step stays -0.0.
    Fake<fn::func_80381BA0> region;
    Harness h;
    plant_objects(h);
    word(h, obj + 0x154, 5);
    word(h, obj + 0xF0, 4);
    word(h, obj + 0xF8, static_cast<int32_t>(0x80000000u));
    h.rdram.write_words(0x80337DE0, {0, 0});
    h.call(func_802C7E5C, {whole_obj});
    // Compared as raw words because -0.0 and 0.0 are equal as floats, which would hide a lost sign
    // bit.
    EXPECT_EQ(h.rdram.word(obj + 0xF8), 0x80000000u);
    EXPECT_EQ(h.rdram.word(obj + 0x2C), 0x80000000u);
}

TEST(Group18_108, PrintsTheTableOnce) {
    constexpr uint32_t formats = 0x80206000;
    Fake<fn::func_802CA618> print;
    Fake<fn::func_802CA51C> move;
    Harness h;
    for (uint32_t i = 0; i < 9; ++i) {
        word(h, formats + 4 * i, static_cast<int32_t>(0x80300000 + 0x10 * i));
    }
    h.rdram.write(0x80330E94, {2});
    h.rdram.write(0x80330EA0, {3});
    std::vector<int16_t> row(8);
    // The values run from -1 to -701. All are negative, so the comparison below fails if a 16-bit
    // entry is zero-extended: -1 must arrive as 0xFFFFFFFF.
    for (int i = 0; i < 8; ++i) row[i] = static_cast<int16_t>(-100 * i - 1);
    // The offset 32 is two rows of eight 16-bit values, 2 * 8 * 2 bytes.
    h.rdram.plant_table<int16_t>(0x8033D180 + 32, std::span<const int16_t>(row));
    h.args({formats}).call(func_802CA990, {{0x80330E9C, 1}});
    EXPECT_EQ(h.rdram.byte(0x80330E9C), 1u);
    ASSERT_EQ(print.calls().size(), 9u);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(print.calls()[i].a[0], 0x80300000 + 0x10 * i);
        EXPECT_EQ(print.calls()[i].a[1], static_cast<uint32_t>(static_cast<int32_t>(row[i])));
    }
    EXPECT_EQ(print.calls()[8].a[0], 0x80300080u);
    EXPECT_EQ(print.calls()[8].a[1], 0u);
    ASSERT_EQ(move.calls().size(), 2u);
    EXPECT_EQ(move.calls()[0].a[0], 0u);
    EXPECT_EQ(move.calls()[0].a[1], static_cast<uint32_t>(-5));
    EXPECT_EQ(move.calls()[1].a[0], 0u);
    EXPECT_EQ(move.calls()[1].a[1], 4u);
    // Entries 0 to 7 of the shared log are the eight table prints, so the ninth print has to fall
    // between the two moves.
    EXPECT_EQ(gvda::testing::call_log()[8].callee, fn::func_802CA51C);
    EXPECT_EQ(gvda::testing::call_log()[9].callee, fn::func_802CA618);
    EXPECT_EQ(gvda::testing::call_log()[10].callee, fn::func_802CA51C);
    // A second call prints nothing.
    h.args({formats}).call(func_802CA990);
    // The fake collects over both calls, so 9 means the second added none. The byte at 0x80330E9C
    // is still 1 from the first call, since the same harness is used.
    EXPECT_EQ(print.calls().size(), 9u);
}
