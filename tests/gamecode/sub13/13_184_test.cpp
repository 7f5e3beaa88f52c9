// Object behaviour routines 0x802F6D58-0x802F965C.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// The three objects sit in neighbouring slots 0x260 bytes apart, so their fields don't overlap.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 50;
constexpr uint32_t ref = 0x8033D488 + 0x260 * 51;
constexpr uint32_t child = 0x8033D488 + 0x260 * 52;
uint32_t bits(float f) { return f32_to_bits(f); }
// The tests count on these starting values: the halfword at 0x74 reads 0x4001 until a routine
// clears it, and the position is (1.5, 2.5, 3.5) unless a test overwrites it.
void plant(Harness& h, uint32_t state, int32_t timer = 0) {
    plant_current(h, obj, ref, state, timer);
    h.rdram.write(obj + 0x74, {0x40, 1});
    h.rdram.plant_table<float>(obj + 0xA0, {1.5f, 2.5f, 3.5f});
}
} // namespace

TEST(Group13_184, BobbingAndChild) {
    struct Case {
        float vy;
        int32_t timer;
        float next_vy;
        bool spawns;
    };
    // The speed drops by 2 per call and restarts at 14 once it would pass below -21: -19 becomes
    // -21 and stays, while -19.5 would become -21.5 and is reset. The child appears only when the
    // timer is exactly 35, not at 34 or 36.
    const Case cases[] = {{-20.0f, 0, 14.0f, false}, {-19.0f, 0, -21.0f, false}, {5.0f, 34, 3.0f, false}, {5.0f, 35, 3.0f, true},
                          {-19.5f, 36, 14.0f, false}};
    for (const Case& c : cases) {
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
        Harness h;
        plant(h, 0, c.timer);
        h.rdram.write_f32(obj + 0xB0, c.vy);
        h.rdram.write_f32(child + 0xA4, 100.25f);
        h.call(func_802F6D58, {{obj + 0xA4, 4}, {obj + 0xB0, 4}, {child + 0xA4, 4}, {obj + 0x74, 2}});
        // The height moves by the speed held before this call's change, so a speed of 5 gives 7.5
        // although 3 is what gets stored.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 2.5f + c.vy);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.next_vy) << c.vy;
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u);
        if (c.spawns) {
            EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 149, 0x13000A14}));
        }
        // The new child is lowered by 30 from its own height, 100.25 to 70.25, and the parent's
        // halfword at 0x74 is cleared in the same call.
        EXPECT_EQ(h.rdram.f32(child + 0xA4), c.spawns ? 70.25f : 100.25f);
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.spawns ? 0u : 0x4001u);
    }
}

TEST(Group13_184, ChildSetUpAndSpawns) {
    {
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
        Fake<fn::func_802A34A4> hitbox;
        Fake<fn::func_8029F430> scale;
        Harness h;
        plant(h, 0);
        h.call(func_802F6E40, {{obj + 0x68, 4}});
        // This compares the order of the calls as well as which ones were made: the spawn comes
        // first, then the hitbox, then the scale.
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8029EDCC, fn::func_802A34A4, fn::func_8029F430}));
        EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 0, 0x130037E0}));
        EXPECT_EQ(h.rdram.word(obj + 0x68), child);
        EXPECT_EQ(hitbox.calls()[0].a[0], obj);
        EXPECT_EQ(hitbox.calls()[0].a[1], 0x803327FCu);
        EXPECT_EQ(scale.calls()[0].f12, 2.5f);
    }
    {
        Fake<fn::func_8029EF64> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
        Harness h;
        plant(h, 0);
        h.call(func_802F7398);
        ASSERT_EQ(spawn.calls().size(), 4u);
        for (uint32_t i = 0; i < 4; ++i) {
            // The third argument steps by 400 from 300, giving 300, 700, 1100 and 1500, while the
            // parent and the last two stack words stay the same for all four spawns.
            EXPECT_EQ(spawn.calls()[i].a, (std::array<uint32_t, 4>{i, 0, 400 * i + 300, 0}));
            EXPECT_EQ(spawn.calls()[i].stack_words<3>(), (std::array<uint32_t, 3>{obj, 0, 0x130043C4}));
        }
    }
    {
        Fake<fn::func_802F7F1C> spawn;
        Harness h;
        plant(h, 0);
        // Filling all three words with 7 shows which ones the routine writes: the first and third
        // become 1 and the middle one must keep its 7.
        h.rdram.write_words(obj + 0xF4, {7, 7, 7});
        h.call(func_802F8158, {{obj + 0xF4, 4}, {obj + 0xFC, 4}});
        ASSERT_EQ(spawn.calls().size(), 4u);
        const int32_t points[4][4] = {{1, -1700, -2812, -1150}, {2, -1150, -2812, -1550}, {3, -2400, -2812, -1800}, {4, -1800, -2812, -2100}};
        for (uint32_t i = 0; i < 4; ++i) {
            // Negative coordinates are compared as sign-extended 32-bit words, so -1700 must
            // arrive as 0xFFFFF95C and not as a bare halfword.
            EXPECT_EQ(spawn.calls()[i].a, (std::array<uint32_t, 4>{static_cast<uint32_t>(points[i][0]), static_cast<uint32_t>(points[i][1]),
                                                                   static_cast<uint32_t>(points[i][2]), static_cast<uint32_t>(points[i][3])}));
            EXPECT_EQ(spawn.calls()[i].stack[0], 0x7FFFu);
        }
        EXPECT_EQ(h.rdram.word(obj + 0xF4), 1u);
        EXPECT_EQ(h.rdram.word(obj + 0xF8), 7u);
        EXPECT_EQ(h.rdram.word(obj + 0xFC), 1u);
    }
}

TEST(Group13_184, FloatAndRock) {
    for (int32_t timer : {0, 1, 3, 64, 100, -1}) {
        Harness h;
        plant(h, 0, timer);
        plant_sine_table(h);
        h.rdram.write_f32(obj + 0x168, 40.25f);
        h.call(func_802F7924, {{obj + 0xA4, 4}});
        // The angle is the timer times 1024 within 16 bits, so the motion repeats every 64 ticks:
        // 64 gives the same angle as 0, and -1 gives 0xFC00, table entry 0xFC0. The height is
        // rebuilt from the word at 0x168 each time, so the old height of 2.5 has no part in it.
        const uint32_t a = (static_cast<uint32_t>(timer) << 10) & 0xFFFF;
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 40.25f + 10.0f * h.rdram.f32(0x80386000 + 4 * (a >> 4))) << timer;
    }
    struct Case {
        int32_t angle, speed;
        int32_t next_speed, next_angle;
        bool sound;
    };
    // The speed changes by 8 toward the centre, up when the angle is zero or negative and down
    // when it is positive, and the new speed is then added to the angle. For angle 1 and speed -8
    // that gives -16 and -15. The sound plays when the new speed is exactly 16 or -16, whichever
    // way it is changing; 8 and 24 are silent.
    const Case cases[] = {{0, 8, 16, 16, true},      {1, 8, 0, 1, false},     {1, -8, -16, -15, true}, {-5, -24, -16, -21, true},
                          {0, 0, 8, 8, false},       {2, 24, 16, 18, true},   {-1, 16, 24, 23, false}, {100, -16, -24, 76, false}};
    for (const Case& c : cases) {
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0xD8, {static_cast<uint32_t>(c.angle)});
        h.rdram.write_words(obj + 0x11C, {static_cast<uint32_t>(c.speed)});
        h.call(func_802F79B0, {{obj + 0xD8, 4}, {obj + 0x11C, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x11C)), c.next_speed) << c.angle << " " << c.speed;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xD8)), c.next_angle);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u) << c.angle << " " << c.speed;
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30170081u);
        }
    }
}

TEST(Group13_184, SignalsThenDrop) {
    struct Case {
        uint32_t state;
        int32_t signals, timer;
        std::vector<fn::Id> calls;
        uint32_t next;
    };
    using V = std::vector<fn::Id>;
    // State 0 waits for exactly 5 signals, so 4 and 6 both leave it waiting. State 1 waits for the
    // timer to be exactly 60, so 59 and 61 do nothing, and state 2 stays put without calling
    // anything.
    const Case cases[] = {{0, 5, 60, V{fn::func_803220F0}, 1}, {0, 4, 60, V{}, 0}, {0, 6, 0, V{}, 0},
                          {1, 5, 60, V{fn::func_802A37AC, fn::func_802F2B88}, 2}, {1, 5, 59, V{}, 1}, {1, 5, 61, V{}, 1},
                          {2, 5, 60, V{}, 2}};
    for (const Case& c : cases) {
        Fake<fn::func_803220F0> music;
        Fake<fn::func_802A37AC> shake;
        Fake<fn::func_802F2B88> drop;
        Harness h;
        plant(h, c.state, c.timer);
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(c.signals)});
        h.rdram.write_f32(0x80338930, -123.5f);
        h.call(func_802F83A4, {{obj + 0x14C, 4}});
        EXPECT_EQ(callees(), c.calls) << c.state << " " << c.signals << " " << c.timer;
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next);
        if (!drop.calls().empty()) {
            // The first coordinate must come from the planted word at 0x80338930, while the other
            // two are fixed. The third float is passed as raw bits in a2 because only the first
            // two go in float registers.
            EXPECT_EQ(drop.calls()[0].f12, -123.5f);
            EXPECT_EQ(drop.calls()[0].f14, -4000.0f);
            EXPECT_EQ(drop.calls()[0].a[2], bits(-1400.0f));
        }
    }
}

TEST(Group13_184, FarthestPoint) {
    // Point records at 0x80500000 + 8i, their segmented addresses 0x04000000 + 8i; the reference
    // object at (100, -, 200) in its display node; the least distance 2500 (50 squared).
    struct Point {
        int16_t x, y, z;
    };
    // Distance is taken over x and z only. Point 0 lies right at the reference in that plane but
    // 76 away in height; 76 squared is 5776, which would pass the limit of 2500, yet the case that
    // accepts only this point expects -1.
    const Point points[10] = {{100, -1, 200}, {130, -2, 240},  {100, -3, 250},  {-400, -4, 200}, {100, -5, -300},
                              {-400, -6, 200}, {90, -7, 190},  {150, -8, 200},  {1100, -9, 200},  {100, -10, 199}}; // s16
    struct Case {
        uint32_t accepted; // bit i: func_802E52B8 accepts point i
        int32_t best;
    };
    // Distances squared: 0, 2500, 2500, 250000, 250000, 250000, 200, 2500, 1000000, 1.
    const Case cases[] = {{0, -1}, {0x3FF, 8}, {0x0FF, 3}, {0x001, -1}, {0x002, -1}, {0x006, -1}, {0x030, 4}, {0x080 | 0x040, -1},
                          {0x100 | 0x010, 8}, {0x300, 8}, {0x0F0, 4}};
    for (const Case& c : cases) {
        // Keeping the low 16 bits puts every segmented address into one planted block: 0x07079068
        // becomes 0x80509068, where the pointer list is, and 0x04000008 becomes the record of
        // point 1.
        Fake<fn::func_80277F50> segment([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80500000 + (gpr(ctx, reg::a0) & 0xFFFF)); });
        size_t n = 0;
        // The counter ties the nth call to bit n, which works only because each point is tested
        // once and in order. It is declared inside the loop so that every case starts again at bit
        // 0.
        Fake<fn::func_802E52B8> within([&](uint8_t*, velkor_context* ctx) { returns(ctx, (c.accepted >> n++) & 1); });
        Harness h;
        plant(h, 0);
        h.rdram.plant_table<float>(ref + 0x20, {100.0f, -77.0f, 200.0f});
        h.rdram.write_f32(0x8033893C, 2500.0f);
        for (uint32_t i = 0; i < 10; ++i) {
            h.rdram.write_words(0x80509068 + 4 * i, {0x04000000 + 8 * i});
            write_s16(h, 0x80500000 + 8 * i + 2, points[i].x);
            write_s16(h, 0x80500000 + 8 * i + 4, points[i].y);
            write_s16(h, 0x80500000 + 8 * i + 6, points[i].z);
        }
        // 77 is neither -1 nor a point index, so a result that was never stored can't pass as a
        // valid one.
        h.rdram.write_words(obj + 0xF8, {77});
        h.sets({reg::v0}).call(func_802F85E0, {{obj + 0xF8, 4}});
        // One lookup finds the list and ten more find the points, so the scan goes through all ten
        // even after a good candidate.
        ASSERT_EQ(segment.calls().size(), 11u);
        EXPECT_EQ(segment.calls()[0].a[0], 0x07079068u);
        ASSERT_EQ(within.calls().size(), 10u);
        for (uint32_t i = 0; i < 10; ++i) {
            EXPECT_EQ(segment.calls()[i + 1].a[0], 0x04000000 + 8 * i);
            EXPECT_EQ(within.calls()[i].a, (std::array<uint32_t, 4>{obj, bits(points[i].x), bits(points[i].y), bits(points[i].z)}));
            EXPECT_EQ(within.calls()[i].stack[0], 800u);
        }
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.best) << c.accepted;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xF8)), c.best);
    }
}

TEST(Group13_184, PickOrGiveUp) {
    struct Case {
        uint32_t near, pick;
        uint32_t state;
        bool animates;
    };
    // Only the low 16 bits of the pick count, read as signed, so 0xFFFF and 0x1FFFF both mean -1
    // and lead to state 2. Index 0 is a valid pick and leads to state 1. When the range test
    // fails, no pick is made and the state stays 0.
    for (const Case& c : {Case{0, 3, 0, false}, Case{1, 0xFFFFFFFF, 2, false}, Case{1, 0xFFFF, 2, false}, Case{1, 3, 1, true},
                          Case{1, 0, 1, true}, Case{1, 0x1FFFF, 2, false}}) {
        // The motion step moves the object; the range test takes the moved position.
        Fake<fn::func_802E4E90> motion([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t x = lw(rdram, current_object) + 0xA0;
            swc1(rdram, x, lwc1(rdram, x) + 0.25f);
            returns(ctx, 1);
        });
        Fake<fn::func_802E5208> within([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.near); });
        Fake<fn::func_802F85E0> pick([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.pick); });
        Fake<fn::func_8029F464> animate;
        Harness h;
        plant(h, 0);
        h.rdram.write_f32(obj + 0xB8, 9.0f);
        h.call(func_802F8760, {{obj + 0xB8, 4}, {obj + 0x14C, 4}, {obj + 0xA0, 4}});
        // The forward speed is cleared in every case, including the one where the range test
        // fails.
        EXPECT_EQ(h.rdram.word(obj + 0xB8), 0u);
        ASSERT_EQ(motion.calls().size(), 1u);
        ASSERT_EQ(within.calls().size(), 1u);
        EXPECT_EQ(within.calls()[0].f12, 1.75f);
        EXPECT_EQ(within.calls()[0].f14, 2.5f);
        EXPECT_EQ(within.calls()[0].a[2], bits(3.5f));
        EXPECT_EQ(within.calls()[0].a[3], 500u);
        EXPECT_EQ(pick.calls().size(), c.near);
        ASSERT_EQ(animate.calls().size(), c.animates ? 1u : 0u);
        if (c.animates) {
            EXPECT_EQ(animate.calls()[0].a[0], 1u);
        }
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state) << c.near << " " << c.pick;
    }
}

TEST(Group13_184, Landing) {
    // Only bits 0 and 2 of the motion result matter. Bit 0 lands the object and bit 2 adds a
    // spawn, but only together with bit 0: 4 and 0x10004 do nothing, 0x10001 lands without a
    // spawn, and 5 and 0xFFFD do both.
    for (uint32_t r : {0u, 1u, 5u, 4u, 0x10001u, 0x10004u, 0xFFFDu}) {
        Fake<fn::func_802E4E90> motion([&](uint8_t*, velkor_context* ctx) { returns(ctx, r); });
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
        Harness h;
        plant(h, 1);
        write_s16(h, obj + 0x40, 33);
        h.rdram.write_words(obj + 0x8C, {0x40000001});
        h.rdram.write_words(obj + 0xC8, {0x1000});
        h.rdram.write_words(obj + 0xD4, {0x2345});
        h.call(func_802F8988, {{obj + 0x40, 2}, {obj + 0x14C, 4}, {obj + 0x8C, 4}, {obj + 0xC8, 4}});
        const bool lands = (r & 1) != 0;
        EXPECT_EQ(h.rdram.half(obj + 0x40), 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), lands ? 2u : 1u) << r;
        // Landing sets bit 3 and keeps the bits already there, and the word at 0xC8 takes the
        // value of the one at 0xD4. The halfword at 0x40 is reset whether or not the object lands.
        EXPECT_EQ(h.rdram.word(obj + 0x8C), lands ? 0x40000009u : 0x40000001u);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), lands ? 0x2345u : 0x1000u);
        ASSERT_EQ(spawn.calls().size(), lands && (r & 4) != 0 ? 1u : 0u) << r;
        if (!spawn.calls().empty()) {
            EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 0, 0x13002D7C}));
        }
    }
}

TEST(Group13_184, FallBelowLowest) {
    // The comparison is strict: a height of exactly 100 doesn't end the fall, while 99.5 does. The
    // limit is planted in memory, so the routine has to read it from there. The faked move leaves
    // the height alone, so the planted value is the one compared.
    for (float y : {99.5f, 100.0f, 101.0f, -5000.0f}) {
        Fake<fn::func_8029FEA4> frame;
        Fake<fn::func_802E5160> move;
        Fake<fn::func_80257640> end;
        Harness h;
        plant(h, 4);
        h.rdram.write_f32(0x80338974, 100.0f);
        h.rdram.write_f32(obj + 0xA4, y);
        h.rdram.write_f32(obj + 0xB0, -3.25f);
        h.rdram.write_words(0x8033CBC8, {0});
        h.rdram.write(0x80332618, {0});
        h.call(func_802F9500, {{obj + 0xB0, 4}, {0x8033CBC8, 4}, {0x80332618, 1}, {obj + 0x74, 2}});
        EXPECT_EQ(frame.calls().size(), 1u);
        ASSERT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(move.calls()[0].a[0], obj);
        // Gravity takes 2 off the vertical speed on each call, and this also happens on the call
        // that ends the fall.
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), -5.25f);
        const bool below = y < 100.0f;
        ASSERT_EQ(end.calls().size(), below ? 1u : 0u) << y;
        if (below) {
            EXPECT_EQ(end.calls()[0].a[0], 0u);
        }
        EXPECT_EQ(h.rdram.word(0x8033CBC8), below ? 1u : 0u);
        EXPECT_EQ(h.rdram.byte(0x80332618), below ? 1u : 0u);
        EXPECT_EQ(h.rdram.half(obj + 0x74), below ? 0u : 0x4001u);
    }
}

TEST(Group13_184, Dispatchers) {
    struct Case {
        uint32_t selector;
        std::vector<fn::Id> calls;
    };
    using V = std::vector<fn::Id>;
    // Selectors 2 and 3 go to routines whose addresses run in the opposite order, so the pairs
    // can't be derived by sorting. A selector of 4 or more, such as 0xFFFFFFFF, must call nothing.
    for (const Case& c : {Case{0, V{fn::func_802F8AB4}}, Case{1, V{fn::func_802F8B54}}, Case{2, V{fn::func_802F8CF8}},
                          Case{3, V{fn::func_802F8C74}}, Case{4, V{}}, Case{0xFFFFFFFF, V{}}}) {
        Fake<fn::func_802F8AB4> a;
        Fake<fn::func_802F8B54> b;
        Fake<fn::func_802F8CF8> d;
        Fake<fn::func_802F8C74> e;
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0x124, {c.selector});
        h.call(func_802F8DAC);
        EXPECT_EQ(callees(), c.calls) << c.selector;
    }
    // Here the state word is the selector. States 0 to 5 each have a routine, 10 only starts
    // animation 0, and the others tried call no state routine.
    const Case cases[] = {{0, V{fn::func_802F9054}}, {1, V{fn::func_802F8F08}}, {2, V{fn::func_802F923C}}, {3, V{fn::func_802F93A8}},
                          {4, V{fn::func_802F9500}}, {5, V{fn::func_802F95AC}}, {6, V{}},  {7, V{}}, {9, V{}},
                          {10, V{fn::func_8029F464}}, {11, V{}}, {0xFFFFFFFF, V{}}};
    for (const Case& c : cases) {
        Fake<fn::func_802F9054> s0;
        Fake<fn::func_802F8F08> s1;
        Fake<fn::func_802F923C> s2;
        Fake<fn::func_802F93A8> s3;
        Fake<fn::func_802F9500> s4;
        Fake<fn::func_802F95AC> s5;
        Fake<fn::func_8029F464> animate;
        Fake<fn::func_802E7324> after;
        Harness h;
        plant(h, c.selector);
        h.call(func_802F965C);
        V expected = c.calls;
        // The last call is made for every state, even an unhandled one, and must come after the
        // state's own routine. It receives the address of the field at 0xF4, not its value.
        expected.push_back(fn::func_802E7324);
        EXPECT_EQ(callees(), expected) << c.selector;
        if (!animate.calls().empty()) {
            EXPECT_EQ(animate.calls()[0].a[0], 0u);
        }
        EXPECT_EQ(after.calls()[0].a[0], obj + 0xF4);
    }
}
