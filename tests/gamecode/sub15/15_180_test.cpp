// Object state dispatchers, a ring spawner and small behaviour steps.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Checks object dispatchers and single behaviour steps by calling each routine on planted memory
// with its callees faked. The dispatcher tests walk through the valid states and some just outside
// them, clear the call log and compare which functions ran, in what order and with which
// arguments. The other tests plant fields, make one call and read the fields back. Except in the
// node test, with_active supplies the object and its state. Fakes and Harness are made anew for
// each case, so planted memory and recorded calls don't carry over from one to the next.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t child = 0x80314000;

// Fills the state at +0x14C, a zero at +0x150 and the timer at +0x154. It sets no pointer but the
// active one, so a routine that follows another needs it planted by the test.
Harness& with_active(Harness& h, int32_t action, int32_t timer = 0) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(action), 0, static_cast<uint32_t>(timer)});
    return h;
}

int32_t word_of(Harness& h, uint32_t at) { return static_cast<int32_t>(h.rdram.word(at)); }

// Moves by at most step along the shorter way round, and a gap of exactly step lands on the
// target. From 0xFFFF8BB8 to -0x8000 the gap is -3000, so a step of 3000 arrives in one call.
void turn_angle(uint8_t*, velkor_context* ctx) {
    const int16_t current = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int16_t target = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t step = static_cast<int16_t>(gpr(ctx, reg::a2));
    const int32_t d = static_cast<int16_t>(target - current);
    const int32_t next = d > step ? current + step : d < -step ? current - step : target;
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(next)));
}

} // namespace

TEST(Group15_180, NodeTakesTheDrawnObjectsAngles) {
    constexpr uint32_t node = 0x80320000, n = 0x80321000, x = 0x80322000;
    // The copy is made for reason 1 alone among these. 0x101 has the same low byte as 1, so it
    // shows that more than that byte is compared.
    for (const uint32_t reason : {1u, 0u, 2u, 0x101u}) {
        SCOPED_TRACE(reason);
        Harness h;
        // Two pointers are followed: the word at 0x8032DF00 leads to the source and node + 8 to
        // the destination. Three halfwords then go from +0x1AC of one to +0x18 of the other.
        h.rdram.write_words(0x8032DF00, {x});
        h.rdram.write_words(node + 8, {n});
        h.rdram.plant_table<int16_t>(x + 0x1AC, {0x1111, -0x2222, 0x3333});
        h.rdram.plant_table<int16_t>(n + 0x18, {7, 8, 9});
        h.sets({reg::v0}).args({reason, node, 0x80330000}).call(func_8030D93C, {{n + 0x18, 6}});
        EXPECT_EQ(h.v0(), 0u);
        const bool copied = reason == 1;
        EXPECT_EQ(h.rdram.half(n + 0x18), copied ? 0x1111u : 7u);
        // Halfwords are read back unsigned, so -0x2222 has to be compared as 0xDDDE.
        EXPECT_EQ(h.rdram.half(n + 0x1A), copied ? static_cast<uint16_t>(-0x2222) : 8u);
        EXPECT_EQ(h.rdram.half(n + 0x1C), copied ? 0x3333u : 9u);
    }
}

// Two angles turn on each call, toward -0x8000 by 3000 and toward 167 by 20. When both are there
// the state returns to 0 and nothing is spawned, even with the timer at 9. Otherwise a spawn needs
// a timer above 2 and fewer than three made so far.
TEST(Group15_180, CirclingTurnsAndSpawnsThree) {
    struct Case {
        const char* name;
        uint32_t roll, pitch;
        int32_t spawns, timer;
        uint32_t state_after;
        int32_t spawns_after;
        bool spawned;
    };
    // The last row keeps the two conditions apart: the roll has arrived but the pitch only gets
    // from 100 to 120, so the state stays 1 and the third spawn still happens.
    const Case cases[] = {
        {"arrives", 0xFFFF8000, 167, 0, 9, 0, 0, false},
        {"arrives from a step away", 0xFFFF8BB8, 160, 0, 9, 0, 0, false},
        {"turning, spawns", 0, 0, 0, 3, 1, 1, true},
        {"turning, too early", 0, 0, 0, 2, 1, 0, false},
        {"three spawned", 0, 0, 3, 9, 1, 3, false},
        {"roll there, pitch not", 0xFFFF8000, 100, 2, 3, 1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029E530> turn(turn_angle);
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029EF64> make(gives(child));
        Harness h;
        with_active(h, 1, c.timer);
        // Consecutive words: roll at +0x104, pitch at +0x108 and the spawn count at +0x10C.
        h.rdram.write_words(obj + 0x104, {c.roll, c.pitch, static_cast<uint32_t>(c.spawns)});
        h.rdram.write_words(obj + 0xF4, {5});
        h.call(func_8030DB38, {{obj + 0x104, 12}, {obj + 0x14C, 4}, {obj + 0xF4, 4}, {obj + 0x154, 4}});
        ASSERT_EQ(turn.calls().size(), 2u);
        EXPECT_EQ(turn.calls()[0].a[0], c.roll);
        EXPECT_EQ(turn.calls()[0].a[1], 0xFFFF8000u);
        EXPECT_EQ(turn.calls()[0].a[2], 3000u);
        EXPECT_EQ(turn.calls()[1].a[0], c.pitch);
        EXPECT_EQ(turn.calls()[1].a[1], 167u);
        EXPECT_EQ(turn.calls()[1].a[2], 20u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state_after);
        EXPECT_EQ(word_of(h, obj + 0x10C), c.spawns_after);
        ASSERT_EQ(make.calls().size(), c.spawned ? 1u : 0u);
        EXPECT_EQ(sound.calls().size(), c.spawned ? 1u : 0u);
        if (c.spawned) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x504D0081u);
            EXPECT_EQ(make.calls()[0].a, (std::array<uint32_t, 4>{0, 0, static_cast<uint32_t>(-20), 40}));
            EXPECT_EQ(make.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{obj, 180, 0x1300521C}));
        }
        // A spawn puts -30 at +0xF4 and restarts the timer, which spaces the spawns out. Without
        // one the planted 5 and the timer must be left as they were.
        EXPECT_EQ(word_of(h, obj + 0xF4), c.spawned ? -30 : 5);
        EXPECT_EQ(word_of(h, obj + 0x154), c.spawned ? 0 : c.timer);
    }
}

// The sign bits in the upper half show that the whole word is copied, not just the 16-bit angle.
TEST(Group15_180, YawCopy) {
    Harness h;
    with_active(h, 0);
    h.rdram.write_words(obj + 0xC8, {0xFFFF9ABC});
    h.call(func_8030E14C, {{obj + 0xF4, 4}});
    EXPECT_EQ(h.rdram.word(obj + 0xF4), 0xFFFF9ABCu);
}

TEST(Group15_180, FifteenStateMachine) {
    // Indexed by state - 1, since state 0 is handled apart. The order follows the states and not
    // the addresses: state 11 is func_8030FE38 and state 12 goes back to func_8030F508.
    const fn::Id handlers[] = {fn::func_8030EF08, fn::func_8030F118, fn::func_8030F21C, fn::func_8030F440,
                               fn::func_8030F6BC, fn::func_8030F840, fn::func_8030F9C0, fn::func_8030FB3C,
                               fn::func_8030FC34, fn::func_8030FCF4, fn::func_8030FE38, fn::func_8030F508,
                               fn::func_8030F58C, fn::func_8030F5CC, fn::func_8030F628};
    for (const int32_t state : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, -1}) {
        SCOPED_TRACE(state);
        Fake<fn::func_8030ECF8> s0;
        Fake<fn::func_802A2320> floor_check;
        Fake<fn::func_8030EF08> s1;
        Fake<fn::func_8030F118> s2;
        Fake<fn::func_8030F21C> s3;
        Fake<fn::func_8030F440> s4;
        Fake<fn::func_8030F6BC> s5;
        Fake<fn::func_8030F840> s6;
        Fake<fn::func_8030F9C0> s7;
        Fake<fn::func_8030FB3C> s8;
        Fake<fn::func_8030FC34> s9;
        Fake<fn::func_8030FCF4> s10;
        Fake<fn::func_8030FE38> s11;
        Fake<fn::func_8030F508> s12;
        Fake<fn::func_8030F58C> s13;
        Fake<fn::func_8030F5CC> s14;
        // Changes the state inside its handler, so the table lookup has to read +0x14C again and
        // be asked about 3 and not 15.
        Fake<fn::func_8030F628> s15([](uint8_t* rdram, velkor_context*) { sw(rdram, obj + 0x14C, 3); });
        Fake<fn::func_802FB938> table(gives(0x66));
        Fake<fn::func_802A2348> move;
        // Checks +0x2C from inside the call, because the value seen here is gone afterwards: 1.5
        // during the step, then -1.5, which agrees with a multiplication by the -1 planted at
        // +0x144.
        Fake<fn::func_803839CC> step([](uint8_t* rdram, velkor_context*) {
            EXPECT_EQ(lwc1(rdram, obj + 0x2C), 1.5f); // set first, before the step
        });
        Harness h;
        with_active(h, state);
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(-1)});
        h.rdram.write_words(obj + 0xF8, {5});
        call_log().clear();
        h.call(func_8030FFF8, {{obj + 0x2C, 4}, {obj + 0xF8, 4}, {obj + 0x14C, 4}});
        // State 0 runs its own routine and goes straight to the final step. It skips the table
        // lookup, so the 5 at +0xF8 is kept.
        if (state == 0) {
            ASSERT_EQ(call_log().size(), 2u);
            EXPECT_EQ(call_log()[0].callee, fn::func_8030ECF8);
            EXPECT_EQ(word_of(h, obj + 0xF8), 5);
        } else {
            // States 16 and -1 have no handler, but the floor check, table lookup, move and final
            // step still run, which makes four calls instead of five.
            const bool handled = state >= 1 && state <= 15;
            ASSERT_EQ(call_log().size(), handled ? 5u : 4u);
            EXPECT_EQ(call_log()[0].callee, fn::func_802A2320);
            if (handled) {
                EXPECT_EQ(call_log()[1].callee, handlers[state - 1]);
            }
            const auto& t = call_log()[handled ? 2 : 1];
            EXPECT_EQ(t.callee, fn::func_802FB938);
            EXPECT_EQ(t.a[0], 0x80332CA4u);
            EXPECT_EQ(t.a[1], static_cast<uint32_t>(state == 15 ? 3 : state)); // the state after the handler
            EXPECT_EQ(call_log()[handled ? 3 : 2].a[0], static_cast<uint32_t>(-78));
            EXPECT_EQ(word_of(h, obj + 0xF8), 0x66);
        }
        EXPECT_EQ(call_log().back().callee, fn::func_803839CC);
        EXPECT_EQ(h.rdram.f32(obj + 0x2C), -1.5f);
    }
}

TEST(Group15_180, TwoAndSixStateDispatchers) {
    // The smaller dispatcher has no common work around it, so states 2 and -1 leave the log empty.
    for (const int32_t state : {0, 1, 2, -1}) {
        Fake<fn::func_8031157C> a;
        Fake<fn::func_803116C0> b;
        Harness h;
        with_active(h, state);
        call_log().clear();
        h.call(func_80311874);
        ASSERT_EQ(call_log().size(), state == 0 || state == 1 ? 1u : 0u);
        if (!call_log().empty()) {
            EXPECT_EQ(call_log()[0].callee, state == 0 ? fn::func_8031157C : fn::func_803116C0);
        }
    }
    const fn::Id handlers[] = {fn::func_80311954, fn::func_803119E4, fn::func_80311B18,
                               fn::func_80311B7C, fn::func_80311DD8, fn::func_80311EA4};
    for (const int32_t state : {0, 1, 2, 3, 4, 5, 6, -1}) {
        SCOPED_TRACE(state);
        Fake<fn::func_802A2320> floor_check;
        Fake<fn::func_80311954> s0;
        Fake<fn::func_803119E4> s1;
        Fake<fn::func_80311B18> s2;
        Fake<fn::func_80311B7C> s3;
        Fake<fn::func_80311DD8> s4;
        Fake<fn::func_80311EA4> s5;
        Fake<fn::func_802A2348> move;
        Fake<fn::func_802A4F58> place;
        Fake<fn::func_802A390C> size;
        Harness h;
        with_active(h, state);
        h.rdram.write_words(obj + 0x144, {2});
        // Fits rows of three floats. With 2 planted at +0x144 the row starts at the seventh value,
        // and its second and third entries, 10.5 and 11.5, are the sizes expected below.
        h.rdram.plant_table<float>(0x80332CF8, {1, 2, 3, 4, 5, 6, 7, 10.5f, 11.5f, 10, 11, 12});
        call_log().clear();
        h.call(func_80312070);
        const bool handled = state >= 0 && state <= 5;
        ASSERT_EQ(call_log().size(), handled ? 5u : 4u);
        EXPECT_EQ(call_log()[0].callee, fn::func_802A2320);
        if (handled) {
            EXPECT_EQ(call_log()[1].callee, handlers[state]);
        }
        EXPECT_EQ(call_log()[handled ? 2 : 1].a[0], 78u);
        EXPECT_EQ(call_log()[handled ? 3 : 2].callee, fn::func_802A4F58);
        ASSERT_EQ(size.calls().size(), 1u);
        EXPECT_EQ(size.calls()[0].f12, 10.5f);
        EXPECT_EQ(size.calls()[0].f14, 11.5f);
    }
}

// The ring is made in state 0 when bit 0x08 at +0x74 is clear, and the state then becomes 1, so a
// later call doesn't make it again. One failed spawn doesn't end the loop: six requests are
// expected although the fourth gets null.
TEST(Group15_180, RingOfSix) {
    struct Case {
        int32_t state;
        uint16_t flags74;
        int32_t state_after;
        size_t spawned;
    };
    for (const Case c : {Case{0, 1, 1, 6}, Case{0, 9, 0, 0}, Case{2, 9, 0, 0}, Case{2, 1, 2, 0}}) {
        SCOPED_TRACE(c.state);
        uint32_t next = child;
        Fake<fn::func_8029EF64> make([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, next == child + 0x400 * 3 ? 0 : next); // the fourth spawn fails
            // Advances even after the failure, so child number i stays at child + 0x400 * i and
            // the checks can find it by index.
            next += 0x400;
        });
        Harness h;
        with_active(h, c.state);
        h.rdram.write(obj + 0x74, {0, static_cast<uint8_t>(c.flags74)});
        h.rdram.plant_table<int16_t>(0x80332D10, {100, 200, -100, 0, 50, -1, 0, 1, 10, 20, -10, -20});
        // A marker that isn't zero tells an untouched +0xD4 from a written one, also in the block
        // of the spawn that fails.
        for (uint32_t i = 0; i < 6; ++i) {
            h.rdram.write_words(child + 0x400 * i + 0xD4, {0x1234});
        }
        h.call(func_80312248, {{obj + 0x14C, 4}, {child, 0x1800}});
        EXPECT_EQ(word_of(h, obj + 0x14C), c.state_after);
        ASSERT_EQ(make.calls().size(), c.spawned);
        if (c.spawned == 0) {
            continue;
        }
        const int16_t rows[6][2] = {{100, 200}, {-100, 0}, {50, -1}, {0, 1}, {10, 20}, {-10, -20}};
        for (uint32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(make.calls()[i].a, (std::array<uint32_t, 4>{i & 1, static_cast<uint32_t>(rows[i][0]), 0,
                                                                 static_cast<uint32_t>(rows[i][1])}));
            EXPECT_EQ(make.calls()[i].stack_words<3>(), (std::array<uint32_t, 3>{obj, 60, 0x13005414}));
            // A child is turned by 0x8000 when the second number of its row is above zero, so the
            // 0 in row 1 doesn't count. Row 3 has a 1 and would qualify, but its spawn returned
            // null and there is nothing to write to.
            const bool turned = rows[i][1] > 0 && i != 3;
            EXPECT_EQ(h.rdram.word(child + 0x400 * i + 0xD4), turned ? 0x8000u : 0x1234u) << i;
        }
    }
}

// The outcomes are tried in order: a hit refills the count to 10 and restarts the timer; failing
// that, a timer above 150 with +0x15C below 500 enters state 1; failing that, a count above zero
// drops by one and the object rises by 3.
TEST(Group15_180, TriggerState) {
    struct Case {
        const char* name;
        uint32_t hit;
        int32_t timer;
        float reference;
        int32_t count;
        int32_t count_after, timer_after;
        uint32_t state_after;
        uint32_t sound;
        bool rises;
    };
    // The rows sit on the limits: 151 against 150 and 499.5 against 500.0. Entering state 1 leaves
    // the count at 3, and a count of 0 neither drops below zero nor rises.
    const Case cases[] = {
        {"hit", 1, 99, 100.0f, 0, 10, 0, 0, 0x30274081, false},
        {"near after 150", 0, 151, 499.5f, 3, 3, 151, 1, 0x30264081, false},
        {"near at 150", 0, 150, 499.5f, 3, 2, 150, 0, 0, true},
        {"far after 150", 0, 151, 500.0f, 3, 2, 151, 0, 0, true},
        {"count at 0", 0, 10, 100.0f, 0, 0, 10, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802FA39C> test(gives(c.hit));
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802AE334> burst;
        Fake<fn::func_802A05D4> show;
        Fake<fn::func_802A18DC> rise;
        Harness h;
        with_active(h, 0, c.timer);
        h.rdram.write_f32(obj + 0x15C, c.reference);
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(c.count)});
        h.call(func_80312804, {{obj + 0xF4, 4}, {obj + 0x14C, 4}, {obj + 0x154, 4}});
        ASSERT_EQ(test.calls().size(), 1u);
        EXPECT_EQ(test.calls()[0].a[0], 0u);
        EXPECT_EQ(test.calls()[0].a[1], 25u);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], c.sound);
        }
        // hit is 1 or 0, so it also serves as the number of calls expected.
        EXPECT_EQ(burst.calls().size(), c.hit);
        EXPECT_EQ(show.calls().size(), c.hit);
        EXPECT_EQ(word_of(h, obj + 0xF4), c.count_after);
        EXPECT_EQ(word_of(h, obj + 0x154), c.timer_after);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state_after);
        ASSERT_EQ(rise.calls().size(), c.rises ? 1u : 0u);
        if (c.rises) {
            EXPECT_EQ(rise.calls()[0].f12, 3.0f);
        }
    }
}
