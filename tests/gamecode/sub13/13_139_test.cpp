// Object behaviour routines.
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
constexpr uint32_t obj = 0x8033D488 + 0x260 * 27;
constexpr uint32_t ref = 0x8033D488 + 0x260 * 28;
uint32_t bits(float f) { return f32_to_bits(f); }
// Clearing the halfword at +0x74 makes a removal visible in memory, which is why tests that
// install this fake list those two bytes among the ranges of the call.
void remove_body(uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); }
// Common starting point: obj is the current object, ref the reference one, and the halfword at
// +0x74 is 1. Tests that need other bits there overwrite it afterwards, so this must run first.
void plant(Harness& h, uint32_t state, int32_t timer = 0) {
    plant_current(h, obj, ref, state, timer);
    h.rdram.write(obj + 0x74, {0, 1});
}
// Takes expected cosines from the planted table, so results can be compared exactly; the table
// must be planted first. x counts quarter turns: 0.5 gives theta 8192 and entry 512, the cosine of
// an eighth of a turn. A negative x gives theta 0xFFFF.
float cos_entry(Harness& h, float x) {
    const float v = x * 16384.0f;
    const uint16_t theta = v < 0.0f ? 0xFFFF : static_cast<uint16_t>(static_cast<int32_t>(v));
    return h.rdram.f32(0x80387000 + 4 * (theta >> 4));
}
} // namespace

TEST(Group13_139, Proximity) {
    struct Case {
        float distance, d, yr;
        uint32_t action, last;
        uint32_t result;
        bool measures, checks;
    };
    // Near below 1000; limit 300; current y 100, range 50: 160 + yr > 100 and yr < 150.
    const Case cases[] = {
        {999.5f, 299.5f, 100.0f, 0, 1, 1, true, true},   {1000.0f, 0.0f, 100.0f, 0, 1, 0, false, false},
        {10.0f, 300.0f, 100.0f, 0, 1, 0, true, false},   {10.0f, 10.0f, -60.0f, 0, 1, 0, true, false},
        {10.0f, 10.0f, -59.5f, 0, 1, 1, true, true},     {10.0f, 10.0f, 150.0f, 0, 1, 0, true, false},
        {10.0f, 10.0f, 149.5f, 0, 1, 1, true, true},     {10.0f, 10.0f, 100.0f, 0x800, 1, 0, true, false},
        {10.0f, 10.0f, 100.0f, 0xFFFFF7FF, 1, 1, true, true}, {10.0f, 10.0f, 100.0f, 0, 0, 0, true, true},
    };
    // The last two flags of a case tell how far the checks get. The stored distance at +0x15C
    // decides whether anything is measured, and func_802575A8 is asked only after distance, height
    // and action bit have passed. With yr = -60 the height check fails because 160 - 60 = 100 is
    // not above 100; -59.5 gives 100.5 and passes.
    for (const Case& c : cases) {
        Fake<fn::func_8029E27C> distance([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.d); });
        Fake<fn::func_8029E694> angle([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x1234); });
        Fake<fn::func_802575A8> last([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.last); });
        Harness h;
        plant(h, 0);
        h.rdram.write_f32(0x80337830, 1000.0f);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(obj + 0xA4, 100.0f);
        h.rdram.write_f32(ref + 0xA4, c.yr);
        h.rdram.write_words(0x8033B17C, {c.action});
        // The two floats take the first two argument slots, so the integer argument is the third:
        // it arrives in a2 and its home slot is at +8.
        h.args({0, 0, 0xABCD1234}).float_args(300.0f, 50.0f).sets({reg::v0}).call(func_802A47A0);
        EXPECT_EQ(h.v0(), c.result) << c.distance << " " << c.d << " " << c.yr << " " << c.action;
        ASSERT_EQ(distance.calls().size(), c.measures ? 1u : 0u);
        // The two measurements run in opposite directions: the distance from the current object to
        // the reference, the angle from the reference back to the current object.
        if (c.measures) {
            EXPECT_EQ(distance.calls()[0].a[0], obj);
            EXPECT_EQ(distance.calls()[0].a[1], ref);
            ASSERT_EQ(angle.calls().size(), 1u);
            EXPECT_EQ(angle.calls()[0].a[0], ref);
            EXPECT_EQ(angle.calls()[0].a[1], obj);
        }
        EXPECT_EQ(last.calls().size(), c.checks ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 8), 0xABCD1234u);
    }
}

TEST(Group13_139, SmallRoutines) {
    {
        Fake<fn::func_8027F9F0> shake;
        Harness h;
        plant(h, 0);
        h.rdram.plant_table<float>(obj + 0xA0, {1.5f, -2.5f, 3.5f});
        h.args({0xFFFF0003}).call(func_802A50FC);
        ASSERT_EQ(shake.calls().size(), 1u);
        EXPECT_EQ(shake.calls()[0].a, (std::array<uint32_t, 4>{0xFFFF0003, bits(1.5f), bits(-2.5f), bits(3.5f)}));
    }
    {
        Harness h;
        plant(h, 0);
        h.rdram.write_words(0x8033D480, {0xFF});
        h.rdram.write(obj + 0x74, {0xFF, 0xFF});
        h.call(func_802A5498, {{0x8033D480, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(h.rdram.word(0x8033D480), 0xF5u);
        EXPECT_EQ(h.rdram.half(obj + 0x74), 0xFFDFu);
    }
    // Bit 0x8000 alone decides. On a hit the whole word is cleared, so the other bits of 0x18001
    // are lost too; without one, 0x7FFF stays untouched.
    for (uint32_t events : {0x8000u, 0x18001u, 0x7FFFu}) {
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0x134, {events});
        h.sets({reg::v0}).call(func_802A54D8, {{obj + 0x134, 4}});
        const bool hit = (events & 0x8000) != 0;
        EXPECT_EQ(h.v0(), hit ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x134), hit ? 0u : events);
    }
    // Above 4, one call takes off 5 and spawns one object. 12 becomes 7 with a single spawn, so
    // the remainder is not worked off in the same call; 4 and -1 change nothing.
    for (auto [before, after] : {std::pair{4, 4}, {5, 0}, {12, 7}, {-1, -1}}) {
        Fake<fn::func_8029EDCC> spawn;
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0x198, {static_cast<uint32_t>(before)});
        h.call(func_802A5524, {{obj + 0x198, 4}});
        ASSERT_EQ(spawn.calls().size(), before > 4 ? 1u : 0u);
        if (before > 4) {
            EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 118, 0x13000830}));
        }
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x198)), after);
    }
    Harness h;
    plant(h, 0);
    h.call(func_802A7160);
    EXPECT_TRUE(gvda::testing::call_log().empty());
}

TEST(Group13_139, FallingPiece) {
    struct Case {
        uint32_t events;
        int32_t timer;
        uint32_t contacts;
        uint8_t active;
        uint32_t state;
        bool removed;
    };
    const Case cases[] = {{0x8000, 200, 0x200, 0x8, 1, false}, {0, 100, 0, 0x1, 0, false}, {0, 101, 0, 0x1, 0, true},
                          {0, 5, 0x200, 0x1, 0, true},         {0, 5, 0xFDFF, 0x1, 0, false}, {0, 5, 0, 0x9, 0, true},
                          {0, 5, 0, 0xF7, 0, false}};
    // The first case has three reasons for removal, an old timer, the contact bit 0x200 and the
    // bit 0x8 at +0x74, yet the event 0x8000 wins and moves it to state 1. Without the event any
    // one of those reasons is enough, and the timer limit is strict: 100 stays, 101 goes.
    for (const Case& c : cases) {
        Fake<fn::func_8029F430> size;
        Fake<fn::func_802A2320> move;
        Fake<fn::func_802A0568> remove(remove_body);
        Fake<fn::func_802A37AC> gone;
        Harness h;
        plant(h, 0, c.timer);
        h.rdram.write_words(obj + 0x134, {c.events});
        h.rdram.write_words(obj + 0xEC, {c.contacts});
        h.rdram.write(obj + 0x74, {0, c.active});
        h.call(func_802A597C, {{obj + 0xB8, 4}, {obj + 0x14C, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(size.calls()[0].f12, 3.0f);
        // The size argument 3.0, the speed of 20.0 and one movement step are expected in all
        // cases, including the frame in which the piece is removed.
        EXPECT_EQ(h.rdram.word(obj + 0xB8), 0x41A00000u);
        EXPECT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state);
        EXPECT_EQ(remove.calls().size(), c.removed ? 1u : 0u) << c.timer << " " << c.contacts;
        EXPECT_EQ(gone.calls().size(), c.removed ? 1u : 0u);
    }
}

TEST(Group13_139, FollowingChild) {
    constexpr uint32_t parent = 0x8033D488 + 0x260 * 29;
    struct Case {
        uint8_t active;
        uint32_t marker;
        int32_t counter, next_counter;
        uint32_t next_marker;
        int16_t parent_active;
        bool copies, removed;
    };
    const Case cases[] = {{0x1, 1, 3, 4, 1, 5, true, false},  {0x1, 1, 14, 15, 0, 5, true, false},
                          {0x9, 0, 3, -1, 0, 5, false, false}, {0x1, 2, 3, -1, 2, 0, true, true}};
    // The marker at the parent's +0x110 drives the counter at +0xF0. While it is 1 the counter
    // grows, and on reaching 15 the marker goes back to 0; with a marker of 0 or 2 the counter
    // becomes -1 and the marker stays. The bit 0x8 at +0x74 stops the copying but not this update.
    // A parent whose halfword at +0x74 is 0 takes the child with it.
    for (const Case& c : cases) {
        Fake<fn::func_8029F0E0> follow;
        // The scale copy: the parent's three size factors to the child.
        Fake<fn::func_8029F3A8> copy([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 3; ++i) {
                sw(rdram, gpr(ctx, reg::a0) + 0x2C + 4 * i, lw(rdram, gpr(ctx, reg::a1) + 0x2C + 4 * i));
            }
        });
        Fake<fn::func_8029E8BC> turn;
        Fake<fn::func_802A2930> a;
        Fake<fn::func_802A2804> b;
        Fake<fn::func_802A0568> remove(remove_body);
        Harness h;
        plant(h, 0);
        h.rdram.write(obj + 0x74, {0, c.active});
        h.rdram.write_words(obj + 0x68, {parent});
        h.rdram.write_words(parent + 0x110, {c.marker});
        write_s16(h, parent + 0x74, c.parent_active);
        h.rdram.write_words(obj + 0xF0, {static_cast<uint32_t>(c.counter)});
        // Times 100 this is -0.723, which truncates to 0, so the turn in these cases is 0 while
        // the float stored at +0xDC keeps the fraction.
        h.rdram.write_f32(parent + 0x30, -0.00723f);
        h.rdram.write_f32(obj + 0x30, 9.0f); // stale until the copy
        h.rdram.write_words(obj + 0xC4, {0x4444});
        h.rdram.write_words(obj + 0xD0, {0x1});
        h.call(func_802A5BD4, {{obj + 0x2C, 12}, {obj + 0xD0, 4}, {obj + 0xDC, 4}, {obj + 0xF0, 4}, {parent + 0x110, 4}, {obj + 0x74, 2}});
        ASSERT_EQ(follow.calls().size(), 1u);
        EXPECT_EQ(follow.calls()[0].a[0], obj);
        EXPECT_EQ(follow.calls()[0].a[1], parent);
        ASSERT_EQ(copy.calls().size(), c.copies ? 1u : 0u);
        if (c.copies) {
            EXPECT_EQ(copy.calls()[0].a[1], parent);
            ASSERT_EQ(turn.calls().size(), 1u);
            EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{obj, 0, 0, 0}));
            EXPECT_EQ(a3(a.calls()[0]), (std::array<uint32_t, 3>{obj, 44, 15}));
            EXPECT_EQ(a3(b.calls()[0]), (std::array<uint32_t, 3>{obj, 6, 44}));
            EXPECT_EQ(h.rdram.word(obj + 0xD0), 0x4444u);
            EXPECT_EQ(h.rdram.f32(obj + 0xDC), -0.00723f * 100.0f);
        } else {
            EXPECT_EQ(h.rdram.word(obj + 0xD0), 0x1u);
        }
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xF0)), c.next_counter);
        EXPECT_EQ(h.rdram.word(parent + 0x110), c.next_marker);
        EXPECT_EQ(remove.calls().size(), c.removed ? 1u : 0u);
    }
    // The scale converts to a turn by truncation toward zero.
    Fake<fn::func_8029F0E0> follow;
    // The turn must come from the parent's size as copied here; the 5.0 planted in the child would
    // give 500.
    Fake<fn::func_8029F3A8> copy([](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 3; ++i) {
            sw(rdram, gpr(ctx, reg::a0) + 0x2C + 4 * i, lw(rdram, gpr(ctx, reg::a1) + 0x2C + 4 * i));
        }
    });
    Fake<fn::func_8029E8BC> turn;
    Fake<fn::func_802A2930> a;
    Fake<fn::func_802A2804> b;
    Harness h;
    plant(h, 0);
    h.rdram.write_words(obj + 0x68, {parent});
    write_s16(h, parent + 0x74, 1);
    h.rdram.write_f32(parent + 0x30, -2.567f);
    h.rdram.write_f32(obj + 0x30, 5.0f);
    h.call(func_802A5BD4, {{obj, 0x260}});
    ASSERT_EQ(turn.calls().size(), 1u);
    // -2.567 * 100 = -256.7: truncation gives -256, where rounding down would give -257.
    EXPECT_EQ(static_cast<int32_t>(turn.calls()[0].a[3]), -256);
}

TEST(Group13_139, SwingAndRise) {
    struct Case {
        int32_t timer;
        int32_t direction, variant;
        uint32_t heading;
    };
    const Case cases[] = {{0, -1, 0, 0x100},   {10, 5, 1, 0xFFFFFFF0}, {63, 5, 0, 0x100},  {64, 5, 0, 0x100},
                          {80, -1, 1, 0x100},  {95, 5, 0, 0x100},      {96, 5, 0, 0x100},  {103, 5, 0, 0x100},
                          {104, 5, 0, 0x100},  {104, 5, 1, 0x100},     {120, 5, 1, 0x100}, {167, 5, 0, 0x100},
                          {168, 5, 0, 0x100},  {500, 5, 0, 0x100},
                          {10, 0, 0, 0x100},   {10, -1, 0, 0x0}}; // a direction of 0 swings back; a yaw of 0 is not negative
    // The timer values bracket the phases: the swing covers 0 to 95 and its last 32 frames fade
    // out, 96 to 103 leave the pose alone, 104 to 167 shrink the object, and from 168 on it is
    // removed.
    for (const Case& c : cases) {
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A18DC> wobble;
        Fake<fn::func_8029F430> size;
        Fake<fn::func_802A05B4> off;
        Fake<fn::func_802A37AC> gone;
        Fake<fn::func_802F2B88> burst;
        Fake<fn::func_802A0568> remove(remove_body);
        Fake<fn::func_802A5524> trade;
        Harness h;
        plant(h, 0, c.timer);
        plant_sine_table(h);
        // Constants the routine reads from memory. The expectations below repeat them as literals,
        // so the two must change together.
        h.rdram.write_f64(0x803378C8, 0.25);
        h.rdram.write_f64(0x803378D0, 1.0);
        h.rdram.write_f64(0x803378D8, 1.5);
        h.rdram.write_f32(0x803378E0, 44.0f);
        h.rdram.write_f64(0x803378E8, 0.0625);
        h.rdram.write_words(obj + 0x100, {static_cast<uint32_t>(c.direction)});
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(c.variant)});
        h.rdram.write_words(obj + 0xC8, {c.heading});
        h.rdram.write_words(obj + 0xC4, {0x77});
        // Smaller than one shrinking step of 0.0625, so a later frame of that phase ends below
        // zero and reaches the clamp.
        h.rdram.write_f32(obj + 0x10C, 0.05f);
        h.rdram.write_f32(obj + 0xA4, 10.0f);
        h.call(func_802A5D4C, {{obj + 0xA4, 4}, {obj + 0xC4, 8}, {obj + 0x10C, 4}, {obj + 0x74, 2}});
        const float f = c.variant != 0 ? 2.0f : 1.0f;
        const float s = c.direction < 0 ? 4096.0f : -4096.0f;
        // Progress counts the frame in hand, hence timer + 1: it reaches 1, a quarter turn, at
        // timer 95, where the cosine has run down to about 0 and the swing comes to rest.
        const float p = static_cast<float>(c.timer + 1) / 96.0f;
        const bool swings = c.timer < 96;
        const float cp = cos_entry(h, p);
        if (swings) {
            const int32_t heading = static_cast<int32_t>(std::trunc(static_cast<float>(static_cast<int32_t>(c.heading)) + cp * s));
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xC8)), heading) << c.timer;
            // This angle goes from near 0 to about -16384, a quarter turn, as the cosine falls.
            // The difference is taken in double, like the constant planted at 0x803378D0.
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xC4)),
                      static_cast<int32_t>(std::trunc((1.0 - static_cast<double>(cp)) * -16384.0)));
            ASSERT_EQ(wobble.calls().size(), 1u);
            if (c.timer < 64) {
                EXPECT_EQ(wobble.calls()[0].f12, 4.0f);
            } else {
                const float q = static_cast<float>(c.timer - 63) * 0.03125f;
                // The fade drops in whole steps because of the integer cast: timer 64 gives 31/32
                // * 4 = 3.875, so 3; timer 80 gives 1.875, so 1; timer 95 gives 0.
                EXPECT_EQ(wobble.calls()[0].f12, static_cast<float>(static_cast<int32_t>((1.0f - q) * 4.0f))) << c.timer;
                ASSERT_EQ(size.calls().size(), 1u);
                const float hgt = static_cast<float>(1.0 + 0.25 * static_cast<double>(cos_entry(h, q)));
                EXPECT_EQ(size.calls()[0].f12, f * hgt);
            }
        } else {
            EXPECT_EQ(h.rdram.word(obj + 0xC8), c.heading);
            EXPECT_EQ(h.rdram.word(obj + 0xC4), 0x77u);
            EXPECT_TRUE(wobble.calls().empty());
        }
        std::vector<uint32_t> sounds;
        for (const auto& call : sound.calls()) {
            sounds.push_back(call.a[0]);
        }
        std::vector<uint32_t> expected_sounds;
        // The sound marks a crossing: the low half of the old yaw was negative as a signed number,
        // and the new yaw is zero or more.
        if (c.timer < 64 && static_cast<int16_t>(c.heading) < 0 && static_cast<int32_t>(h.rdram.word(obj + 0xC8)) >= 0) {
            expected_sounds.push_back(0x906B0081);
        }
        if (c.timer == 64) {
            expected_sounds.push_back(0x50140081);
        }
        EXPECT_EQ(sounds, expected_sounds) << c.timer;
        const bool rises = c.timer >= 104 && c.timer < 168;
        const bool start = c.timer == 104;
        EXPECT_EQ(off.calls().size(), start ? 1u : 0u);
        // On the first frame of this phase the variant picks one of two endings: nonzero runs
        // func_802F2B88, zero runs func_802A5524.
        EXPECT_EQ(burst.calls().size(), start && c.variant != 0 ? 1u : 0u);
        EXPECT_EQ(trade.calls().size(), start && c.variant == 0 ? 1u : 0u);
        if (start && c.variant != 0) {
            EXPECT_EQ(burst.calls()[0].f12, 44.0f);
            EXPECT_EQ(burst.calls()[0].f14, 2000.0f);
            EXPECT_EQ(burst.calls()[0].a[2], 0xC3A00000u);
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), 110.0f);
        }
        if (rises) {
            // The first frame restarts from 1.5 * f, ignoring the planted 0.05, and already takes
            // one step off: 1.5 - 0.0625 = 1.4375 for f = 1, and twice that for f = 2.
            const float before = start ? static_cast<float>(1.5 * f) : 0.05f;
            float expected = static_cast<float>(static_cast<double>(before) - 0.0625 * f);
            if (expected < 0.0f) {
                expected = 0.0f;
            }
            EXPECT_EQ(h.rdram.f32(obj + 0x10C), expected) << c.timer;
            ASSERT_EQ(size.calls().size(), 1u);
            EXPECT_EQ(size.calls()[0].f12, expected);
        }
        // Counts both causes: the nonzero variant at timer 104, which still gets its size set in
        // that frame, and the end from 168 on.
        const int removals = (start && c.variant != 0 ? 1 : 0) + (c.timer >= 168 ? 1 : 0);
        EXPECT_EQ(remove.calls().size(), static_cast<size_t>(removals)) << c.timer;
        if (!swings && !rises) {
            EXPECT_TRUE(size.calls().empty()) << c.timer;
        }
    }
    // A swing that ends exactly on yaw 0 from below crosses it: the sound plays.
    {
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A18DC> wobble;
        Harness h;
        plant(h, 0, 10);
        plant_sine_table(h);
        const float cp = cos_entry(h, 11.0f / 96.0f);
        // Negating the truncated step makes the sum land between 0 and 1, which truncates to a yaw
        // of exactly 0. That pins the crossing test at zero or more, not above zero.
        const int32_t before = -static_cast<int32_t>(cp * 4096.0f);
        h.rdram.write_words(obj + 0x100, {0xFFFFFFFF});
        h.rdram.write_words(obj + 0xC8, {static_cast<uint32_t>(before)});
        h.call(func_802A5D4C, {{obj + 0xC4, 8}});
        ASSERT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xC8)), 0) << before;
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x906B0081u);
    }
}

TEST(Group13_139, TurnAndWander) {
    struct Case {
        int32_t timer;
        int16_t d1, d2;
        float distance;
        int32_t frames, period;
        float random;
        uint32_t state;
        uint32_t heading;
        int32_t next_frames, next_period;
        uint32_t marker;
        bool wanders;
    };
    const Case cases[] = {
        {5, 1024, 20000, 900.0f, 7, 10, 0.0f, 1, 0x1100, 30, 10, 0, false},    // D1 at 1024: turns
        {5, 1023, 16384, 900.0f, 7, 10, 0.0f, 1, 0x1100, 30, 10, 0, false},    // D2 below 16385: turns
        {5, 1023, 16385, 900.0f, 7, 10, 0.0f, 1, 0x1000, 8, 10, 0, false},     // faces it: counts
        {5, 1023, 16385, 699.5f, 7, 10, 0.0f, 2, 0x1000, 7, 10, 0, false},     // close: state 2
        {5, 1023, 16385, 700.0f, 7, 10, 0.0f, 1, 0x1000, 8, 10, 0, false},     // at 700: counts
        {5, 1023, 16385, 900.0f, 69, 10, 0.0f, 1, 0x1000, 70, 10, 1, false},   // period + 60
        {5, 1023, 16385, 900.0f, 90, 10, 0.5f, 1, 0x1000, 0, 40, 0, true},     // past period + 80
        {5, 1023, 16385, 900.0f, 89, 10, 0.5f, 1, 0x1000, 90, 10, 0, false},   // equal to period + 80
    };
    // Facing needs both D1 below 1024 and D2 of at least 16385. Otherwise the object turns by the
    // step at +0x118, 0x1000 + 0x100 = 0x1100, and the frame count is set to 30. When facing, a
    // distance below 700 leads to state 2 without counting the frame.
    for (const Case& c : cases) {
        int diffs = 0;
        Fake<fn::func_8029E694> angle([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x2222); });
        // The first difference asked for is D1 and the second D2, so the test depends on the
        // routine keeping that order.
        Fake<fn::func_802A11A8> diff([&](uint8_t*, velkor_context* ctx) { returns(ctx, static_cast<uint32_t>(diffs++ == 0 ? c.d1 : c.d2)); });
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.random); });
        Fake<fn::func_802A5ACC> wander;
        Harness h;
        plant(h, 1, c.timer);
        h.rdram.write_words(obj + 0xC8, {0x1000});
        h.rdram.write_words(ref + 0xD4, {0x3333});
        h.rdram.write_words(obj + 0x104, {static_cast<uint32_t>(c.frames), static_cast<uint32_t>(c.period)});
        h.rdram.write_words(obj + 0x118, {0x100});
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.call(func_802A68A0, {{obj + 0xC8, 4}, {obj + 0x104, 8}, {obj + 0x110, 4}, {obj + 0x14C, 4}});
        ASSERT_EQ(angle.calls().size(), 1u); // from this object to the player's
        EXPECT_EQ(angle.calls()[0].a[0], obj);
        EXPECT_EQ(angle.calls()[0].a[1], ref);
        ASSERT_EQ(diff.calls().size(), 2u);
        EXPECT_EQ(diff.calls()[0].a[0], 0x1000u);
        EXPECT_EQ(diff.calls()[0].a[1], 0x2222u);
        // The first difference is taken to the direction of the reference, the second to the word
        // at the reference's +0xD4.
        EXPECT_EQ(diff.calls()[1].a[1], 0x3333u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), c.heading);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x104)), c.next_frames) << c.frames;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x108)), c.next_period);
        // Becomes 1 when the new count equals the period plus 60: 69 + 1 = 10 + 60. FollowingChild
        // reads its parent's marker at the same offset.
        EXPECT_EQ(h.rdram.word(obj + 0x110), c.marker);
        EXPECT_EQ(wander.calls().size(), c.wanders ? 1u : 0u);
    }
    // The first frame: a period from the random number and the turn direction by its parity.
    for (auto [r, step] : {std::pair{0.15f, 0xFFFFFF00u}, {0.1f, 0x100u}}) {
        Fake<fn::func_8029E694> angle;
        // A difference of 5000 does not count as facing, so the object turns already on this first
        // frame and the yaw ends up as one step.
        Fake<fn::func_802A11A8> diff([](uint8_t*, velkor_context* ctx) { returns(ctx, 5000); });
        Fake<fn::func_802A05D4> start;
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, r); });
        Harness h;
        plant(h, 1, 0);
        h.rdram.write_words(obj + 0xC4, {0x99});
        h.call(func_802A68A0, {{obj + 0xC4, 8}, {obj + 0x104, 8}, {obj + 0x118, 4}});
        EXPECT_EQ(start.calls().size(), 1u);
        EXPECT_EQ(h.rdram.word(obj + 0xC4), 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x108), static_cast<uint32_t>(static_cast<int32_t>(r * 20.0f)));
        // 0.15 * 20 = 3 is odd and turns by -0x100; 0.1 * 20 = 2 is even and turns by 0x100.
        EXPECT_EQ(h.rdram.word(obj + 0x118), step);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), step);
    }
}

TEST(Group13_139, SpawnAboveAndFlag) {
    constexpr uint32_t child = 0x8033D488 + 0x260 * 110;
    for (int32_t timer : {0, 1}) {
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
        Fake<fn::func_802C63E8> window;
        Harness h;
        plant(h, 0, timer);
        h.rdram.write_f32(obj + 0x1FC, 25.0f);
        // The spawned object's own height is the base: 5 rises to 80, so 75 is added with 25 at
        // +0x1FC.
        h.rdram.write_f32(child + 0xA4, 5.0f);
        h.call(func_802A6C74, {{child + 0xA4, 4}});
        ASSERT_EQ(spawn.calls().size(), timer == 0 ? 1u : 0u);
        if (timer == 0) {
            EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 85, 0x13002EA8}));
            EXPECT_EQ(h.rdram.f32(child + 0xA4), 80.0f);
        }
        EXPECT_EQ(window.calls().size(), 1u);
        EXPECT_EQ(callees().back(), fn::func_802C63E8);
    }
    for (uint32_t stepped : {0u, 1u}) {
        Fake<fn::func_802A3CFC> test([&](uint8_t*, velkor_context* ctx) { returns(ctx, stepped); });
        Fake<fn::func_8027A0A8> flag;
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant(h, 1);
        h.rdram.write_words(obj + 0x144, {3});
        // The number at +0x144 picks the word, so 3 selects the fourth entry. 0x800 breaks the
        // doubling of its neighbours, which shows that the flag is read from the table and not
        // computed as 1 << 3.
        h.rdram.write_words(0x80330020, {1, 2, 4, 0x800, 16});
        h.call(func_802A7020, {{obj + 0x14C, 4}});
        ASSERT_EQ(flag.calls().size(), stepped);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), stepped != 0 ? 2u : 1u);
        if (stepped != 0) {
            EXPECT_EQ(flag.calls()[0].a[0], 0x800u);
            EXPECT_EQ(sound.calls()[0].a[0], 0x30008081u);
        }
    }
}
