// Object routines at 0x802AE4C0-0x802AF9CC.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Both addresses are entries of one array at 0x8033D488 with a stride of 0x260 bytes. Slots 6 and
// 8 do not overlap, so a field of one object cannot alias a field of the other.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 6;
constexpr uint32_t other = 0x8033D488 + 0x260 * 8;
uint32_t bits(float f) { return f32_to_bits(f); }
// Acts as the body of the faked func_802A0568. It clears the halfword at +0x74 of the object
// passed in a0, which plant has set to 1.
void remove_body(uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); }
// Has to run before the call, because the routines find their object through current_object and
// not through an argument. The bytes {0, 1} form the big-endian halfword 1 at +0x74.
void plant(Harness& h, int32_t timer, uint32_t state = 0) {
    h.rdram.write_words(current_object, {obj});
    h.rdram.write_words(reference_object, {other});
    h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(timer)});
    h.rdram.write_words(obj + 0x14C, {state});
    h.rdram.write(obj + 0x74, {0, 1});
}
} // namespace

TEST(Group13_148, ThreeChildrenWithAngles) {
    const uint32_t children[] = {0x8033D488 + 0x260 * 30, 0x8033D488 + 0x260 * 31, 0x8033D488 + 0x260 * 32};
    int next = 0;
    // Captures by reference, so next advances with each spawn and the three calls get slots 30, 31
    // and 32 in that order.
    Fake<fn::func_8029EDCC> spawn([&](uint8_t*, velkor_context* ctx) { returns(ctx, children[next++]); });
    Harness h;
    plant(h, 0);
    // Only the low half of each argument counts, and it is sign-extended: 0x12348001 gives
    // 0xFFFF8001 at +0xC4, and 0xFFFF1234 gives 0x00001234 at +0xC8. One range spans all three
    // children because their slots are adjacent.
    h.args({0x12348001, 0xFFFF1234}).call(func_802AE4C0, {{children[0], 0x260 * 3}});
    ASSERT_EQ(spawn.calls().size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a3(spawn.calls()[i]), (std::array<uint32_t, 3>{obj, 142, 0x13000E70}));
        EXPECT_EQ(h.rdram.word(children[i] + 0xC8), 0x00001234u);
        EXPECT_EQ(h.rdram.word(children[i] + 0xC4), 0xFFFF8001u);
    }
}

TEST(Group13_148, MechanicalRows) {
    // The state starts at 7. A 1 at +0x88 leaves it there, while 0 and 2 on either side move it to
    // 2.
    for (auto [v88, state] : {std::pair{1u, 7u}, {0u, 2u}, {2u, 2u}}) {
        Fake<fn::func_803839CC> visibility;
        Harness h;
        plant(h, 0, 7);
        h.rdram.write_words(obj + 0x88, {v88});
        h.rdram.write_words(obj + 0xC8, {0xF900});
        h.call(func_802AEAB8, {{obj + 0x14C, 4}, {obj + 0xC8, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0x14C), state);
        // 0xF900 + 0x800 = 0x10100: the sum carries into bit 16, so the word is not cut back to a
        // 16-bit angle.
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x10100u);
        EXPECT_EQ(visibility.calls().size(), 1u);
    }
    // Bits 0 and 3 (mask 9) choose state 3. 0xFFFFFFF6 has all the other bits set and still gives
    // 4, so no other bit may take part.
    for (auto [flags, state] : {std::pair{0x1u, 3u}, {0x8u, 3u}, {0x6u, 4u}, {0xFFFFFFF6u, 4u}}) {
        Fake<fn::func_802A2320> a;
        // The movement step leaves its flags in +0xEC; before it they said the opposite.
        Fake<fn::func_802A2348> move([flags = flags](uint8_t* rdram, velkor_context*) { sw(rdram, obj + 0xEC, flags); });
        Harness h;
        plant(h, 0, 4);
        // Plants flags that lead to the other state, so a routine that tested +0xEC before the
        // movement step would fail.
        h.rdram.write_words(obj + 0xEC, {(flags & 9) != 0 ? 0x6u : 0x9u});
        h.call(func_802AEB1C, {{obj + 0x14C, 4}, {obj + 0xEC, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0x14C), state) << flags;
        ASSERT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(move.calls()[0].a[0], 78u);
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802A2320, fn::func_802A2348}));
    }
    {
        Fake<fn::func_802A3E30> run;
        Harness h;
        plant(h, 0);
        h.call(func_802AEB9C);
        ASSERT_EQ(run.calls().size(), 1u);
        EXPECT_EQ(run.calls()[0].a[0], 0x80330370u);
    }
    {
        Fake<fn::func_8029EEB8> spawn;
        Harness h;
        plant(h, 0);
        h.rdram.write_f32(obj + 0x2C, 2.75f);
        h.call(func_802AF9CC);
        ASSERT_EQ(spawn.calls().size(), 1u);
        // The float at +0x2C travels as raw bits in the fourth integer argument register, so it is
        // compared as a bit pattern.
        EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{obj, 148, 0x13001254, bits(2.75f)}));
    }
}

TEST(Group13_148, Bobbing) {
    Harness h;
    plant(h, 0);
    plant_sine_table(h);
    h.rdram.write_f64(0x803379F0, 1.0 / 3.0);
    // The low half 0xFF80 is the angle. The upper half 2 must be masked off for the table lookup
    // but kept in the stored word.
    h.rdram.write_words(obj + 0xF4, {0x0002FF80});
    h.rdram.write_f32(obj + 0xA4, 100.0f);
    h.call(func_802AEC40, {{obj + 0xA4, 4}, {obj + 0xF4, 4}});
    // Reads the same table entry as the routine, index 0xFF80 >> 4 = 0xFF8, so the comparison can
    // be exact. The product and the subtraction stay in double and are narrowed once at the end,
    // because 1/3 rounds differently as a float.
    const double s = h.rdram.f32(0x80386000 + 4 * (0xFF80 >> 4));
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), static_cast<float>(100.0 - (1.0 / 3.0) * s));
    // The angle advances by 0x100, and 0x2FF80 + 0x100 carries into the upper half.
    EXPECT_EQ(h.rdram.word(obj + 0xF4), 0x00030080u);
}

TEST(Group13_148, SinkingSpawnerByState) {
    struct Case {
        uint32_t state;
        bool spawns;
        uint32_t next;
    };
    // State 7 is the last one shown to spawn. State 9 still advances but without a spawn, and 8,
    // 10 and 0xFFFFFFFF stay as they are.
    const Case cases[] = {{0, true, 1}, {7, true, 8}, {8, false, 8}, {9, false, 10}, {10, false, 10}, {0xFFFFFFFF, false, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        // A float result is returned in register f0, hence index 0.
        Fake<fn::func_8029E27C> distance([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 321.5f); });
        Fake<fn::func_8029EDCC> spawn;
        Harness h;
        plant(h, 0, c.state);
        h.rdram.write_f32(obj + 0xA4, 50.0f);
        h.call(func_802AEDC0, {{obj + 0x14C, 4}, {obj + 0x15C, 4}, {obj + 0xA4, 4}});
        ASSERT_EQ(distance.calls().size(), 1u);
        EXPECT_EQ(distance.calls()[0].a[0], obj);
        EXPECT_EQ(distance.calls()[0].a[1], other);
        EXPECT_EQ(h.rdram.f32(obj + 0x15C), 321.5f);
        // The height drops from 50 to -50 in all the cases, so it does not depend on the spawn or
        // on a change of state.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), -50.0f);
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u);
        if (c.spawns) {
            EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 144, 0x130010B8}));
        }
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next) << c.state;
    }
}

TEST(Group13_148, GrowingRing) {
    struct Case {
        int32_t timer;
        uint32_t frame;
        // countdown is planted at +0x17C, and left is the value expected there afterwards. Above
        // timer 70 five more are taken off: frame 6 gives 9 - 5 = 4, and frame 7 gives 6 - 1 - 5 =
        // 0.
        int32_t countdown, left;
        // tested says whether func_802A0114 is asked at all, which happens at timer 20 but not at
        // 70 or 71. removed goes with a countdown that reaches 0.
        bool removed, tested;
        uint32_t lift;
        float distance;
        bool flagged;
    };
    // Radius 10 t; bands (0.5 r, 0.75 r) and (1.25 r, 1.5 r).
    const Case cases[] = {
        {20, 3, 9, 9, false, true, 0, 120.0f, true},   // multiple of 3: no countdown step; in band 1
        {20, 4, 9, 8, false, true, 0, 100.0f, false},  // band edge (0.5 r) is outside
        {20, 4, 9, 8, false, true, 0, 150.0f, false},
        {20, 4, 9, 8, false, true, 0, 149.5f, true},
        {20, 5, 9, 8, false, true, 0, 260.0f, true},   // band 2
        {20, 5, 9, 8, false, true, 0, 250.0f, false},
        {20, 5, 9, 8, false, true, 0, 300.0f, false},
        {20, 5, 9, 8, false, true, 1, 120.0f, false},  // the lift bit set: no band test
        {20, 5, 1, 0, true, true, 0, 120.0f, true},    // removed and tested on the same frame
        {70, 6, 9, 9, false, false, 0, 420.0f, false}, // timer 70: neither the extra step nor the test
        {71, 6, 9, 4, false, false, 0, 426.0f, false},
        {71, 7, 6, 0, true, false, 0, 426.0f, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029F430> size;
        Fake<fn::func_802A0568> remove(remove_body);
        Fake<fn::func_802A0114> lift([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.lift); });
        Harness h;
        plant(h, c.timer);
        h.rdram.write_words(0x8032D5D4, {c.frame});
        h.rdram.write_words(obj + 0x17C, {static_cast<uint32_t>(c.countdown)});
        // The band edges are fractions of the radius. Timer 20 gives radius 200, so the bands run
        // from 100 to 150 and from 250 to 300, with all four edges excluded.
        h.rdram.plant_table<float>(0x80330380, {0.5f, 0.75f, 1.25f, 1.5f});
        h.rdram.write_f32(obj + 0x15C, c.distance);
        // The bit planted here must survive: inside a band 0x10 is added to 0x20, which gives
        // 0x30.
        h.rdram.write_words(other + 0x134, {0x20});
        h.call(func_802AF7C4, {{obj + 0xF4, 4}, {obj + 0x17C, 4}, {obj + 0x74, 2}, {other + 0x134, 4}});
        const float radius = static_cast<float>(c.timer * 10);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), radius);
        ASSERT_EQ(size.calls().size(), 1u);
        EXPECT_EQ(size.calls()[0].f12, radius);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x17C)), c.left) << c.timer << " " << c.frame;
        ASSERT_EQ(remove.calls().size(), c.removed ? 1u : 0u);
        ASSERT_EQ(lift.calls().size(), c.tested ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(other + 0x134), c.flagged ? 0x30u : 0x20u) << c.distance;
    }
}
