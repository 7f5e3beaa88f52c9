// Stepped swinging object, spawners and path states (0x802EF858-0x802F151C).
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// These are three neighbouring records of 0x260 bytes, numbers 41 to 43 from one base. The offsets
// used in the tests stay below 0x260, so a write to one record cannot spill into the next.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 41;
constexpr uint32_t ref = 0x8033D488 + 0x260 * 42;
constexpr uint32_t parent = 0x8033D488 + 0x260 * 43;
// Gives a float's bit pattern, for float arguments that arrive in an integer register and are
// therefore recorded as a plain word.
uint32_t bits(float f) { return f32_to_bits(f); }
// Common starting point, called before a test's own writes because a later write to the same field
// replaces the value planted here. Both obj and parent start with the halfword 1 at 0x74, so a 0
// found there afterwards was written by the routine under test.
void plant(Harness& h, uint32_t state, int32_t timer = 0) {
    plant_current(h, obj, ref, state, timer);
    h.rdram.write(obj + 0x74, {0, 1});
    h.rdram.write(parent + 0x74, {0, 1});
    h.rdram.write_words(obj + 0x68, {parent});
    h.rdram.plant_table<float>(obj + 0xA0, {1.0f, 2.0f, 3.0f});
}
} // namespace

TEST(Group13_175, SteppedSwing) {
    struct Case {
        int32_t steps, timer, dir;
        int32_t next_steps, next_timer, next_dir;
        float vz;
        int32_t step;
        bool moves, shake;
    };
    // Speed is 20 / n and the pitch step 1024 / n, both negated when the new direction is 1. For
    // step 2, n is 2, which gives 10.0 and 512; timer 10 equals n + 8, so the step becomes 3 and
    // the timer 0. The row for step 19 turns back before it moves, so its result uses direction 0
    // and n 4: 20 / 4 = 5.0 and 1024 / 4 = 256.
    const Case cases[] = {
        {10, 3, 0, 10, 3, 0, 20.0f, 1024, true, false},   // n 0 -> 1
        {10, 7, 1, 10, 7, 1, -20.0f, -1024, true, true},  // last frame of the step: 8n = t + 1
        {10, 8, 0, 11, 0, 0, 20.0f, 1024, true, false},   // the step ends at n + 8 = 8
        {0, 5, 0, 0, 5, 0, 5.0f, 256, true, false},       // n 4
        {0, 12, 0, 1, 0, 0, 5.0f, 256, true, false},
        {2, 10, 0, 3, 0, 0, 10.0f, 512, true, false},     // n 2: the step ends, the next starts
        {19, 11, 1, -1, 0, 0, 5.0f, 256, true, false},    // n 3: the 20th step ends and turns back
        {-1, 5, 1, -1, 5, 1, 0.0f, 0, false, false},      // resting
        {-1, 32, 1, 0, 0, 1, -5.0f, -256, true, false},    // restarts (n 4 for step 0)
    };
    for (const Case& c : cases) {
        // This fake does real work, taking f12 and answering in f0, because the height checked
        // below is built from its result.
        Fake<fn::func_802E3F68> absolute([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::fabs(get_f32(ctx, 12))); });
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8027F9F0> shake;
        Harness h;
        plant(h, 0, c.timer);
        plant_sine_table(h);
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(c.steps), static_cast<uint32_t>(c.dir)});
        // No row expects the 9.0 planted here or the 7 at 0x114, so the zeros of the resting row
        // prove that the routine clears both fields rather than leaving them alone.
        h.rdram.write_f32(obj + 0xB4, 9.0f);
        h.rdram.write_words(obj + 0x114, {7});
        // Starting just under 0x2000 lets the step size decide whether the sound plays. Adding 256
        // gives 0x2000 with remainder 0, and adding 1024 gives 0x2300 with remainder 768, both
        // below 800. Subtracting 256 gives 0x1E00 with remainder 7680, so there is no sound.
        h.rdram.write_words(obj + 0xC4, {0x1F00});
        h.rdram.write_f32(obj + 0x168, 50.0f);
        // The pairs hold a start address and a byte length, and together they cover the fields
        // checked below; 8 bytes at 0xF4 take in both the step and the direction.
        h.call(func_802EF858, {{obj + 0xA0, 12}, {obj + 0xB4, 4}, {obj + 0xC4, 4}, {obj + 0xF4, 8}, {obj + 0x114, 4}, {obj + 0x154, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xF4)), c.next_steps) << c.steps << " " << c.timer;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x154)), c.next_timer);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xF8)), c.next_dir);
        EXPECT_EQ(h.rdram.f32(obj + 0xB4), c.vz) << c.steps << " " << c.timer;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x114)), c.step);
        if (c.moves) {
            const int32_t pitch = 0x1F00 + c.step;
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xC4)), pitch);
            EXPECT_EQ(h.rdram.f32(obj + 0xA8), 3.0f + c.vz);
            const bool near = (pitch & 0x1FFF) < 800;
            // An assertion that ends the test is needed here, because the block below indexes the
            // first recorded call.
            ASSERT_EQ(sound.calls().size(), near ? 1u : 0u) << pitch;
            if (near) {
                EXPECT_EQ(sound.calls()[0].a[0], 0x80482081u);
            }
            // Shifting left by 2, cutting to 16 bits and shifting right by 4 gives an index from 0
            // to 4095: pitch 0x2300 becomes 0x8C00 and then entry 0x8C0. The product is formed in
            // double and narrowed once, since the comparison is exact and pure float arithmetic
            // could round differently.
            float s = static_cast<float>(static_cast<double>(h.rdram.f32(0x80386000 + 4 * (static_cast<uint16_t>(pitch << 2) >> 4))) * 23.0);
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), std::fabs(s) + 50.0f);
        } else {
            EXPECT_TRUE(sound.calls().empty());
        }
        EXPECT_EQ(shake.calls().size(), c.shake ? 1u : 0u);
    }
}

TEST(Group13_175, FourSpawnsAndStates) {
    {
        Fake<fn::func_8029E9AC> spawn;
        Harness h;
        plant(h, 0);
        h.call(func_802F0168);
        ASSERT_EQ(spawn.calls().size(), 4u);
        const int32_t points[4][3] = {{1789, 1024, 764}, {1789, 896, -2579}, {-5883, 1024, -2579}, {-5883, 1024, 764}};
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(spawn.calls()[i].a, (std::array<uint32_t, 4>{obj, 0, 0, 0x13003C0C}));
            // In the MIPS calling convention the arguments after the fourth travel on the stack,
            // so the point is compared as raw words. A negative coordinate appears in two's
            // complement: -2579 is 0xFFFFF5ED.
            EXPECT_EQ(spawn.calls()[i].stack_words<6>(),
                      (std::array<uint32_t, 6>{static_cast<uint32_t>(points[i][0]), static_cast<uint32_t>(points[i][1]),
                                               static_cast<uint32_t>(points[i][2]), 0, 0, 0}));
        }
    }
    struct Case {
        uint32_t state;
        int32_t timer, signals;
        std::vector<fn::Id> calls;
        uint32_t next;
    };
    // State 0 moves on with 4 signals and stays put with 3. States 1 and 2 call their handler at
    // both timers tried, but add the sound at timer 0 alone. In state 3 even 4 signals start
    // nothing.
    const Case cases[] = {{0, 0, 4, {fn::func_803220F0}, 1}, {0, 0, 3, {}, 0}, {1, 0, 0, {fn::func_802CA1E0, fn::func_802F0288}, 1},
                          {1, 1, 0, {fn::func_802F0288}, 1}, {2, 0, 0, {fn::func_802CA144, fn::func_802F04A0}, 2},
                          {2, 3, 0, {fn::func_802F04A0}, 2}, {3, 0, 4, {}, 3}};
    for (const Case& c : cases) {
        Fake<fn::func_803220F0> service;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802CA144> sound2;
        Fake<fn::func_802F0288> one;
        Fake<fn::func_802F04A0> two;
        Harness h;
        plant(h, c.state, c.timer);
        // The signal count sits at 0xF4, the same offset at which the touch test further down
        // counts up on a parent.
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(c.signals)});
        h.call(func_802F05B4, {{obj + 0x14C, 4}});
        // The list is compared in order, so in states 1 and 2 the sound has to come before the
        // handler, and an empty list means that no faked function ran.
        EXPECT_EQ(callees(), c.calls) << c.state;
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next);
        if (!sound.calls().empty()) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x814BE081u);
        }
        if (!sound2.calls().empty()) {
            EXPECT_EQ(sound2.calls()[0].a[0], 0x814CF081u);
        }
    }
}

TEST(Group13_175, CountedOnParent) {
    // The value 2 separates a test for exactly 1 from a test for non-zero: it must neither count
    // nor clear the halfword.
    for (uint32_t touched : {1u, 0u, 2u}) {
        Fake<fn::func_802A05D4> on;
        Fake<fn::func_802A1424> touch([&](uint8_t*, velkor_context* ctx) { returns(ctx, touched); });
        Harness h;
        plant(h, 0);
        h.rdram.write_words(parent + 0xF4, {2});
        h.call(func_802F0788, {{parent + 0xF4, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(touch.calls()[0].a[0], obj);
        EXPECT_EQ(touch.calls()[0].a[1], ref);
        EXPECT_EQ(h.rdram.word(parent + 0xF4), touched == 1 ? 3u : 2u);
        EXPECT_EQ(h.rdram.half(obj + 0x74), touched == 1 ? 0u : 1u);
    }
    struct Case {
        uint32_t near;
        int16_t parent_active;
        bool counted, gone;
    };
    // The object goes away for either of two reasons. Being near counts on the parent first; a
    // parent that is already inactive ends it without counting. With an active parent out of range
    // nothing changes.
    for (const Case& c : {Case{1, 1, true, true}, Case{0, 1, false, false}, Case{0, 0, false, true}}) {
        Fake<fn::func_802E5208> within([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.near); });
        Harness h;
        plant(h, 0);
        write_s16(h, parent + 0x74, c.parent_active);
        h.rdram.write_words(parent + 0x1AC, {5});
        h.call(func_802F151C, {{parent + 0x1AC, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(within.calls()[0].f12, 1.0f);
        EXPECT_EQ(within.calls()[0].f14, 2.0f);
        // After two floats in f12 and f14 the third float goes into integer register a2, hence the
        // comparison of bits; the range follows in a3.
        EXPECT_EQ(within.calls()[0].a[2], bits(3.0f));
        EXPECT_EQ(within.calls()[0].a[3], 800u);
        EXPECT_EQ(h.rdram.word(parent + 0x1AC), c.counted ? 6u : 5u);
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.gone ? 0u : 1u);
    }
    // With bit 0x8000 set the whole word is cleared; without it the word has to survive. The
    // parameter call is expected in both cases.
    for (uint32_t events : {0x8000u, 0x4000u}) {
        Fake<fn::func_802A34A4> parameters;
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0x134, {events});
        h.call(func_802F0B7C, {{obj + 0x134, 4}});
        EXPECT_EQ(parameters.calls()[0].a[1], 0x80332764u);
        EXPECT_EQ(h.rdram.word(obj + 0x134), events == 0x8000u ? 0u : events);
    }
}

TEST(Group13_175, PathStates) {
    struct Case {
        int32_t r;
        uint32_t facing;
        int32_t mode;
        float speed, next_speed;
        uint32_t target, state;
    };
    // The planted limit of 69.75 lies between the first two speeds: 70.5 is replaced by 70.0 and
    // 69.5 is kept. When the path step answers -1 the state becomes 2, and the target is the word
    // at 0x160 if both facing and mode are 1, otherwise the freshly turned yaw 0x4444.
    const Case cases[] = {{0, 0, 0, 70.5f, 70.0f, 0x2222, 1}, {0, 0, 0, 69.5f, 69.5f, 0x2222, 1},
                          {-1, 1, 1, 10.0f, 10.0f, 0x6666, 2}, {-1, 1, 0, 10.0f, 10.0f, 0x4444, 2},
                          {-1, 0, 1, 10.0f, 10.0f, 0x4444, 2}};
    for (const Case& c : cases) {
        Fake<fn::func_80277F50> seg([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80417000); });
        Fake<fn::func_802E5114> step;
        // The path step writes the yaw towards its point.
        Fake<fn::func_802A2C5C> path([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, lw(rdram, current_object) + 0x10C, 0x2222);
            returns(ctx, static_cast<uint32_t>(c.r));
        });
        Fake<fn::func_8029E530> approach([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x4444); });
        Fake<fn::func_802E55D0> range([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.facing); });
        Harness h;
        plant(h, 1);
        h.rdram.write_f64(0x803386D0, 69.75);
        // This old yaw is overwritten by the fake path step. The turn must then receive 0x2222,
        // which shows that the field is read after the path step and not before.
        h.rdram.write_words(obj + 0x10C, {0x1111});
        h.rdram.write_words(obj + 0x160, {0x6666});
        h.rdram.write_words(obj + 0xC8, {0x100});
        h.rdram.write_words(obj + 0x1AC, {static_cast<uint32_t>(c.mode)});
        h.rdram.write_f32(obj + 0xB8, c.speed);
        h.call(func_802F0C94, {{obj + 0xFC, 4}, {obj + 0xF8, 4}, {obj + 0xC8, 4}, {obj + 0xB8, 4}, {obj + 0x14C, 4}, {obj + 0x10C, 4}});
        const std::vector<fn::Id> ran = callees();
        // Guards the iterator range below, which would be undefined with fewer than four calls.
        // The rows that answer -1 make a further call, so only the first four are compared here.
        ASSERT_GE(ran.size(), 4u);
        EXPECT_EQ(std::vector<fn::Id>(ran.begin(), ran.begin() + 4),
                  (std::vector<fn::Id>{fn::func_80277F50, fn::func_802E5114, fn::func_802A2C5C, fn::func_8029E530}));
        EXPECT_EQ(seg.calls()[0].a[0], 0x070165A8u);
        EXPECT_EQ(h.rdram.word(obj + 0xFC), 0x80417000u);
        EXPECT_EQ(a3(approach.calls()[0]), (std::array<uint32_t, 3>{0x100, 0x2222, 1024}));
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x4444u);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.next_speed);
        EXPECT_EQ(h.rdram.word(obj + 0xF8), c.target);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state);
        ASSERT_EQ(range.calls().size(), c.r == -1 ? 1u : 0u);
        if (c.r == -1) {
            // The range check has to see the yaw just returned by the turn, 0x4444, and not the
            // 0x100 the object started with.
            EXPECT_EQ(a3(range.calls()[0]), (std::array<uint32_t, 3>{0x4444, 0x6666, 8192}));
        }
    }
    // Bit 1 alone triggers the shake, the new position and the stop. The state changes only when
    // bit 8 is set as well: 9 and 0xB reach state 4, 1 stays in state 3, and 8 alone does nothing.
    for (uint32_t f : {9u, 1u, 8u, 0xBu}) {
        Fake<fn::func_802E5114> step([&](uint8_t*, velkor_context* ctx) { returns(ctx, f); });
        Fake<fn::func_802A05B4> off;
        Fake<fn::func_802AAE8C> shake;
        Harness h;
        plant(h, 3);
        // Both coordinates differ from the planted 1.0 and 3.0, so the position checks can tell a
        // copy from this table from an untouched field.
        h.rdram.write_f32(0x803386E8, 77.0f);
        h.rdram.write_f32(0x803386EC, -88.0f);
        h.rdram.write_f32(obj + 0xB8, 5.0f);
        h.call(func_802F0FA8, {{obj + 0x14C, 4}, {obj + 0xA0, 12}, {obj + 0xB8, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0x14C), (f & 9) == 9 ? 4u : 3u);
        EXPECT_EQ(off.calls().size(), (f & 9) == 9 ? 1u : 0u);
        ASSERT_EQ(shake.calls().size(), (f & 1) != 0 ? 1u : 0u);
        if ((f & 1) != 0) {
            EXPECT_EQ(a3(shake.calls()[0]), (std::array<uint32_t, 3>{0, 0, bits(70.0f)}));
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), (f & 1) != 0 ? 77.0f : 1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), (f & 1) != 0 ? -88.0f : 3.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), (f & 1) != 0 ? 0.0f : 5.0f);
    }
}

TEST(Group13_175, GuardInitialiser) {
    struct Case {
        uint32_t mask;
        int8_t index;
        int16_t area;
        bool spawns;
    };
    // A spawn needs the index's bit in the mask and an area other than index + 1. Index 3 takes
    // bit 0x08, so area 1 spawns and area 4 does not, while mask 0x04 fails on the bit. Mask 0x100
    // with index 8 must not spawn although bit 8 is set in the returned word.
    const Case cases[] = {{0x08, 3, 1, true}, {0x08, 3, 4, false}, {0x04, 3, 1, false}, {0x100, 8, 1, false}, {0x80, 7, 9, true},
                          // A signed index: -32 takes bit 0 and names area -31.
                          {0x01, -32, -31, false}, {0x01, -32, 1, true}};
    for (const Case& c : cases) {
        Fake<fn::func_8027A1C8> save([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.mask); });
        Fake<fn::func_8029F430> size;
        Fake<fn::func_8029E9AC> spawn;
        Harness h;
        plant(h, 0);
        // The lookup is expected to receive 1 and 4, each one less than the 2 and 5 planted here.
        write_s16(h, 0x8032DDF4, 2);
        write_s16(h, 0x8033BAC6, 5);
        write_s16(h, 0x8033BAC8, c.area);
        // The index is the top byte of the word and the low 24 bits are filler. Going through
        // uint8_t keeps the sign from spreading: -32 becomes 0xE0, so the word is 0xE0123456.
        h.rdram.write_words(obj + 0x188, {static_cast<uint32_t>(static_cast<uint8_t>(c.index)) << 24 | 0x123456});
        h.rdram.write_f32(0x80338708, 0.875f);
        h.rdram.write_f32(0x8033870C, 3.25f);
        h.rdram.plant_table<float>(0x80338710, {-10.0f, -20.0f, -30.0f});
        h.call(func_802F120C, {{obj + 0xE4, 4}, {obj + 0x170, 8}, {obj + 0xA0, 12}, {obj + 0x14C, 4}});
        EXPECT_EQ(save.calls()[0].a[0], 1u);
        EXPECT_EQ(save.calls()[0].a[1], 4u);
        EXPECT_EQ(size.calls()[0].f12, 0.875f);
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), 5.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x170), 3.25f);
        EXPECT_EQ(h.rdram.f32(obj + 0x174), 2.0f);
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u) << c.mask << " " << int(c.index);
        if (c.spawns) {
            EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{obj, 0, 210, 0x13003D4C}));
            EXPECT_EQ(spawn.calls()[0].stack_words<3>(),
                      (std::array<uint32_t, 3>{static_cast<uint32_t>(-4230), static_cast<uint32_t>(-1344), 1813}));
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), -20.0f);
        }
        // The state advances together with the spawn, whereas the sizes above are expected in the
        // rows that do not spawn too.
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.spawns ? 1u : 0u);
    }
}
