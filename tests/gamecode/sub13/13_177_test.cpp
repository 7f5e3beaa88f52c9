// Pushed movers, a moving object and its timeout (0x802F5068-0x802F60D8).
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Three neighbouring slots of one array with a stride of 0x260, so a write at an offset below
// 0x260 in one object cannot land in another.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 47;
constexpr uint32_t ref = 0x8033D488 + 0x260 * 48;
constexpr uint32_t child = 0x8033D488 + 0x260 * 49;
uint32_t bits(float f) { return f32_to_bits(f); }
// Common start: obj is the current object in the given state, with the halfword 0x4001 at +0x74
// and the position (1.5, 2.5, 3.5) at +0xA0. Expected values below are worked out from these
// numbers, so a change here shifts them too. PushedMover reads the timer back at +0x154.
void plant(Harness& h, uint32_t state, int32_t timer = 0) {
    plant_current(h, obj, ref, state, timer);
    h.rdram.write(obj + 0x74, {0x40, 1});
    h.rdram.plant_table<float>(obj + 0xA0, {1.5f, 2.5f, 3.5f});
}
} // namespace

TEST(Group13_177, PushedMover) {
    constexpr uint32_t flags = 0x80410020, va = 0x80410000, vb = 0x80410010;
    // f0 to f2 are the three flag bytes, ax/az and bx/bz the x and z of the vectors at va and vb.
    // stops is the expected number of calls to func_802F5010, and x/z the position afterwards.
    struct Case {
        uint32_t k;
        uint8_t f0, f1, f2;
        float ax, az, bx, bz;
        size_t stops;
        float x, z;
    };
    // A first flag of 1 picks vector A and a third flag of 1 picks B; its x and z are added to
    // (1.5, 3.5), as in 1.5 + 4.0 = 5.5 and 3.5 + 0.75 = 4.25. Directions 1 and 2 are blocked when
    // z truncates to something other than 0, directions 3 and 4 when x does. The vector not picked
    // is mostly (9, 9), so using it by mistake would give 10.5 and 12.5.
    const Case cases[] = {
        {1, 1, 0, 1, 0.0f, 0.0f, 0.0f, 0.0f, 1, 1.5f, 3.5f},      // both flags: stopped, nothing moves
        {1, 0, 1, 0, 4.0f, 0.0f, 4.0f, 0.0f, 1, 1.5f, 3.5f},      // the middle flag alone stops it
        {1, 1, 0, 0, 4.0f, 0.75f, 9.0f, 9.0f, 0, 5.5f, 4.25f},    // a z of 0.75 does not block direction 1
        {1, 1, 0, 0, 4.0f, -1.5f, 9.0f, 9.0f, 1, 1.5f, 3.5f},     // blocked by z
        {2, 1, 0, 0, 4.0f, -0.5f, 9.0f, 9.0f, 0, 5.5f, 3.0f},     // -0.5 truncates to 0
        {2, 1, 0, 0, 4.0f, 1.0f, 9.0f, 9.0f, 1, 1.5f, 3.5f},
        {3, 0, 0, 1, 9.0f, 9.0f, 2.0f, 5.0f, 1, 1.5f, 3.5f},      // B blocked by x
        {3, 0, 0, 1, 9.0f, 9.0f, -0.25f, 5.0f, 0, 1.25f, 8.5f},
        {4, 0, 0, 1, 9.0f, 9.0f, 0.5f, 5.0f, 0, 2.0f, 8.5f},
        {4, 1, 0, 0, 0.0f, 7.0f, 9.0f, 9.0f, 0, 1.5f, 10.5f},     // a z does not block direction 4
        {4, 1, 0, 0, -1.0f, 7.0f, 9.0f, 9.0f, 1, 1.5f, 3.5f},
        {0, 1, 0, 0, 3.0f, 4.0f, 9.0f, 9.0f, 0, 4.5f, 7.5f},      // no vector blocks k 0
        {5, 0, 0, 1, 9.0f, 9.0f, 3.0f, 4.0f, 0, 4.5f, 7.5f},      // or k 5
        {0x101, 1, 0, 0, 4.0f, 3.0f, 9.0f, 9.0f, 1, 1.5f, 3.5f},  // k is the low byte
        {0xFF, 1, 0, 0, 4.0f, 3.0f, 9.0f, 9.0f, 0, 5.5f, 6.5f},
        {1, 2, 0, 2, 4.0f, 0.0f, 4.0f, 0.0f, 0, 1.5f, 3.5f},      // flags other than 1 do nothing
    };
    // The distance check runs whether or not the object moved, so each row is tried with both of
    // its answers.
    for (uint32_t near : {1u, 0u}) {
        for (const Case& c : cases) {
            Fake<fn::func_802F5010> stop;
            Fake<fn::func_802E5208> within([&](uint8_t*, velkor_context* ctx) { returns(ctx, near); });
            Harness h;
            plant(h, 0, 7);
            h.rdram.write(flags, {c.f0, c.f1, c.f2});
            // The y values 100 and 200 must never reach the object: its y is expected to stay 2.5
            // even when the push is applied.
            h.rdram.plant_table<float>(va, {c.ax, 100.0f, c.az});
            h.rdram.plant_table<float>(vb, {c.bx, 200.0f, c.bz});
            // The byte starts at 3, the word at 0 and the timer at 7, so the outcome for an object
            // out of range (6, 1 and 0) differs from the start in all three places.
            h.rdram.write(0x803327A4, {3});
            h.rdram.write_words(obj + 0x100, {0});
            h.args({c.k, flags, va}).stack_args({vb}).call(func_802F5068, {{obj + 0xA0, 12}, {0x803327A4, 1}, {obj + 0x100, 4}, {obj + 0x154, 4}});
            ASSERT_EQ(stop.calls().size(), c.stops) << c.k << " " << int(c.f0) << int(c.f1) << int(c.f2);
            if (c.stops != 0) {
                // The stop routine gets k as a sign-extended byte: 0x101 arrives as 1.
                EXPECT_EQ(stop.calls()[0].a[0], static_cast<uint32_t>(static_cast<int8_t>(c.k)));
            }
            EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.x) << c.k << " " << c.ax << " " << c.bx;
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), 2.5f);
            EXPECT_EQ(h.rdram.f32(obj + 0xA8), c.z) << c.k << " " << c.az << " " << c.bz;
            ASSERT_EQ(within.calls().size(), 1u);
            // The check must see the position after the push. Two leading floats travel in f12 and
            // f14, so the third, z, arrives as raw bits in a2, followed by 400 in a3.
            EXPECT_EQ(within.calls()[0].f12, c.x);
            EXPECT_EQ(within.calls()[0].f14, 2.5f);
            EXPECT_EQ(within.calls()[0].a[2], bits(c.z));
            EXPECT_EQ(within.calls()[0].a[3], 400u);
            EXPECT_EQ(h.rdram.byte(0x803327A4), near != 0 ? 3u : 6u);
            EXPECT_EQ(h.rdram.word(obj + 0x100), near != 0 ? 0u : 1u);
            EXPECT_EQ(h.rdram.word(obj + 0x154), near != 0 ? 7u : 0u);
        }
    }
}

// Two independent blocks: the first covers the initialiser func_802F5CD4, the second the reset
// func_802F60D8. Each has its own Harness, so nothing carries over.
TEST(Group13_177, InitialiserAndReset) {
    {
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A34A4> hitbox;
        Harness h;
        plant(h, 0);
        // The first two words are copied to +0x170 and +0x174. The third, 0x3FC00000, is 1.5f and
        // has to arrive in f12 of the scale call.
        h.rdram.write_words(0x80338900, {0x3F100000, 0x3F200000, 0x3FC00000});
        h.call(func_802F5CD4, {{obj + 0xE4, 4}, {obj + 0x170, 8}, {obj + 0xF0, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), 2.5f);
        EXPECT_EQ(h.rdram.word(obj + 0x170), 0x3F100000u);
        EXPECT_EQ(h.rdram.word(obj + 0x174), 0x3F200000u);
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].f12, 1.5f);
        ASSERT_EQ(hitbox.calls().size(), 1u);
        EXPECT_EQ(hitbox.calls()[0].a[0], obj);
        EXPECT_EQ(hitbox.calls()[0].a[1], 0x803327A8u);
        EXPECT_EQ(h.rdram.word(obj + 0xF0), 1u);
        // Bit 0x200 is added to the planted 0x4001, and the bits already there are kept.
        EXPECT_EQ(h.rdram.half(obj + 0x74), 0x4201u);
    }
    {
        Fake<fn::func_802A05D4> a;
        Fake<fn::func_8029F620> b;
        Fake<fn::func_802A0474> c;
        Harness h;
        plant(h, 0);
        h.rdram.write(obj + 0x02, {0x12, 0x37});
        h.rdram.write_words(obj + 0x124, {9});
        // Fills +0xF4, +0xF8 and +0xFC. The reset sets the first to 1 and brings the third from 55
        // to 0, which is the switch and the count that the timeout test further down works with.
        h.rdram.write_words(obj + 0xF4, {0, 0, 55});
        h.call(func_802F60D8, {{obj + 0x02, 2}, {obj + 0x124, 4}, {obj + 0xF4, 4}, {obj + 0xFC, 4}});
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802A05D4, fn::func_8029F620, fn::func_802A0474}));
        // Bit 0x10 alone is cleared: 0x1237 becomes 0x1227.
        EXPECT_EQ(h.rdram.half(obj + 0x02), 0x1227u);
        EXPECT_EQ(h.rdram.word(obj + 0x124), 0u);
        EXPECT_EQ(h.rdram.word(obj + 0xF4), 1u);
        EXPECT_EQ(h.rdram.word(obj + 0xFC), 0u);
    }
}

TEST(Group13_177, EffectAtRandomOffset) {
    // f0 0.25 -> 20 - 40 = -20; f0 0.99 -> 79 - 40 = 39; x first.
    Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
    std::vector<float> randoms = {0.25f, 0.99f};
    size_t next = 0;
    // Hands out the planted numbers in call order. A third call would read past the end of the
    // vector; the routine is expected to make exactly two.
    Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, randoms[next++]); });
    Harness h;
    plant(h, 0);
    h.rdram.plant_table<float>(child + 0xA0, {100.5f, 7.0f, -3.25f});
    h.call(func_802F5D78, {{child + 0xA0, 12}});
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 150, 0x13003588}));
    ASSERT_EQ(random.calls().size(), 2u);
    // The offset goes to the spawned child, not to obj: 100.5 - 20 = 80.5 for x and -3.25 + 39 =
    // 35.75 for z. Since 0.99 x 80 is 79.2, leaving out the truncation would give 35.95.
    EXPECT_EQ(h.rdram.f32(child + 0xA0), 80.5f);
    EXPECT_EQ(h.rdram.f32(child + 0xA4), 7.0f);
    EXPECT_EQ(h.rdram.f32(child + 0xA8), 35.75f);
}

TEST(Group13_177, MovingStep) {
    struct Case {
        uint32_t status;
        float speed;
        std::vector<fn::Id> calls;
        bool gone;
    };
    using V = std::vector<fn::Id>;
    // The low half of the status steers the step. Exactly 1 gives the first sound; bit 0 with a
    // speed above 20 gives a second sound and the effect, so 20.0 itself does not. Bit 1 breaks
    // the object up at any speed, as the row with status 2 and speed 5 times ten shows. The motion
    // call comes first and func_802E5A80 last in each row.
    const Case cases[] = {
        {0, 30.0f, V{fn::func_802E4E90, fn::func_802A513C, fn::func_802E5A80}, false},
        {1, 20.0f, V{fn::func_802E4E90, fn::func_802A513C, fn::func_802CA1E0, fn::func_802E5A80}, false},
        {1, 20.5f, V{fn::func_802E4E90, fn::func_802A513C, fn::func_802CA1E0, fn::func_802CA1E0, fn::func_802F5D78, fn::func_802E5A80}, false},
        {0x10001, 20.5f, V{fn::func_802E4E90, fn::func_802A513C, fn::func_802CA1E0, fn::func_802CA1E0, fn::func_802F5D78, fn::func_802E5A80}, false},
        {3, 21.0f,
         V{fn::func_802E4E90, fn::func_802A513C, fn::func_802CA1E0, fn::func_802F5D78, fn::func_802A37AC, fn::func_802AE0CC,
           fn::func_802E5760, fn::func_802CA144, fn::func_802E5A80},
         true},
        {3, 5.0f, V{fn::func_802E4E90, fn::func_802A513C, fn::func_802A37AC, fn::func_802AE0CC, fn::func_802E5760, fn::func_802CA144, fn::func_802E5A80},
         true},
        {2, 50.0f, V{fn::func_802E4E90, fn::func_802A513C, fn::func_802A37AC, fn::func_802AE0CC, fn::func_802E5760, fn::func_802CA144, fn::func_802E5A80},
         true},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802E4E90> motion([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.status); });
        Fake<fn::func_802A513C> hit;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802F5D78> effect;
        Fake<fn::func_802A37AC> shake;
        Fake<fn::func_802AE0CC> pieces;
        Fake<fn::func_802E5760> burst;
        Fake<fn::func_802CA144> sound2;
        Fake<fn::func_802E5A80> floor;
        Harness h;
        plant(h, 0);
        h.rdram.write_f32(obj + 0xB8, c.speed);
        h.rdram.write_words(0x80361450, {0x80412340});
        h.call(func_802F5E44, {{obj + 0x74, 2}});
        EXPECT_EQ(callees(), c.calls) << c.status << " " << c.speed;
        EXPECT_EQ(hit.calls()[0].a[0], obj);
        // The two sounds go through the same function, so the call log cannot tell them apart;
        // their ids are compared separately.
        std::vector<uint32_t> sounds;
        for (const auto& s : sound.calls()) {
            sounds.push_back(s.a[0]);
        }
        std::vector<uint32_t> expected;
        // Equality here, but a bit test below: status 3 skips the first sound and can still give
        // the second one.
        if (static_cast<int16_t>(c.status) == 1) {
            expected.push_back(0x32240081);
        }
        if ((c.status & 1) != 0 && c.speed > 20.0f) {
            expected.push_back(0x40130001);
        }
        EXPECT_EQ(sounds, expected);
        if (c.gone) {
            // The 0.7 follows integer arguments, so it travels as raw bits in a2 instead of a
            // float register.
            EXPECT_EQ(pieces.calls()[0].a, (std::array<uint32_t, 4>{20, 138, bits(0.7f), 3}));
            EXPECT_EQ(burst.calls()[0].a[0], obj);
            EXPECT_EQ(burst.calls()[0].a[1], 3u);
            EXPECT_EQ(sound2.calls()[0].a[0], 0x3041C081u);
        }
        // A zero halfword at +0x74 marks the object as gone. The floor call checked next is still
        // made after that, with the status as a signed halfword, so 0x10001 arrives as 1.
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.gone ? 0u : 0x4001u);
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].a[0], static_cast<uint32_t>(static_cast<int16_t>(c.status)));
        EXPECT_EQ(floor.calls()[0].a[1], 0x80412340u);
    }
}

TEST(Group13_177, TimeoutAndStates) {
    struct Case {
        int32_t count;
        uint16_t flags;
        bool ends;
    };
    // The count before the call; it is raised first.
    const Case cases[] = {{0, 0x1207, false}, {809, 0x1217, false}, {810, 0x1217, false}, {811, 0x1207, false},
                          {899, 0x1207, false}, {900, 0x1217, true}, {901, 0x1207, true}};
    for (const Case& c : cases) {
        Fake<fn::func_802EAF84> end;
        Harness h;
        plant(h, 0);
        h.rdram.write(obj + 0x02, {0x12, 0x07});
        // The count becomes 810, which is even. Starting with bit 0x10 set shows that blinking has
        // not begun yet, as it would clear the bit.
        if (c.count == 809) {
            h.rdram.write(obj + 0x02, {0x12, 0x17});
        }
        h.rdram.write_words(obj + 0xFC, {static_cast<uint32_t>(c.count)});
        h.call(func_802F5F48, {{obj + 0xFC, 4}, {obj + 0x02, 2}, {obj + 0x74, 2}});
        EXPECT_EQ(h.rdram.word(obj + 0xFC), static_cast<uint32_t>(c.count + 1));
        // Above 810 bit 0x10 follows the parity of the raised count: 810 becomes 811, odd, giving
        // 0x1217, and 811 becomes 812, giving 0x1207. The end comes when the raised count passes
        // 900, so 899 still survives and 900 does not.
        const uint16_t expected = c.count == 0 ? 0x1207 : c.count == 809 ? 0x1217 : (((c.count + 1) & 1) != 0 ? 0x1217 : 0x1207);
        EXPECT_EQ(h.rdram.half(obj + 0x02), expected) << c.count;
        ASSERT_EQ(end.calls().size(), c.ends ? 1u : 0u) << c.count;
        if (c.ends) {
            EXPECT_EQ(a3(end.calls()[0]), (std::array<uint32_t, 3>{130, 0x13004218, 3000}));
        }
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.ends ? 0u : 0x4001u);
    }
    // on is the word at +0xF4. The value 1 runs the timeout after the routine of the state, or by
    // itself for a state without one such as 1; the value 2 in the row for state 100 does not.
    struct State {
        uint32_t state;
        int32_t on;
        std::vector<fn::Id> calls;
    };
    using V = std::vector<fn::Id>;
    const State states[] = {{0, 0, V{fn::func_802F5E44}}, {0, 1, V{fn::func_802F5E44, fn::func_802F5F48}},
                            {100, 2, V{fn::func_802E5B18}}, {101, 0, V{fn::func_802EAF84}},
                            {101, 1, V{fn::func_802EAF84, fn::func_802F5F48}}, {1, 1, V{fn::func_802F5F48}}, {99, 0, V{}}};
    for (const State& s : states) {
        // The step and the timeout, tested for real above, are faked here so that just the
        // dispatch is checked.
        Fake<fn::func_802F5E44> step;
        Fake<fn::func_802E5B18> sink;
        Fake<fn::func_802EAF84> end;
        Fake<fn::func_802F5F48> timeout;
        Harness h;
        plant(h, s.state);
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(s.on)});
        h.call(func_802F6014, {{obj + 0x74, 2}});
        EXPECT_EQ(callees(), s.calls) << s.state << " " << s.on;
        if (!end.calls().empty()) {
            EXPECT_EQ(a3(end.calls()[0]), (std::array<uint32_t, 3>{130, 0x13004218, 3000}));
        }
        // With the end routine faked, the cleared halfword in state 101 must come from the
        // dispatcher itself.
        EXPECT_EQ(h.rdram.half(obj + 0x74), s.state == 101 ? 0u : 0x4001u);
    }
}
