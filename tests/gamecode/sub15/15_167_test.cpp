// Object behaviour steps: approach speed-up, state switch and tilt vector.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Checks one object's state steps, the choice between two state machines and a direction vector
// built from two tilt angles. The routines find their object through the active-object pointer, so
// each test plants that pointer and the state before the call. Fakes replace the range test,
// movement step, sound and follow-up routines, which lets a test choose their answers and inspect
// their arguments. Speeds and vector products are compared exactly because rounding is part of the
// result.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t obj = 0x80310000;

// Plants the pointer and the state word at 0x14C. It changes the given harness and returns the
// same one, so further fields can be written before or after it.
Harness& with_active(Harness& h, int32_t action) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(action)});
    return h;
}

} // namespace

TEST(Group15_167, WaitsForThePrimaryObject) {
    // State 0 moves to 1 only when the range test answers 1. The final state therefore equals near
    // in both rounds.
    for (const uint32_t near : {0u, 1u}) {
        Fake<fn::func_802E5208> within(gives(near));
        Harness h;
        with_active(h, 0);
        h.rdram.write_f32(obj + 0xA0, 1.5f);
        h.rdram.write_f32(obj + 0xA4, -2.5f);
        h.rdram.write_f32(obj + 0xA8, 3.5f);
        h.call(func_802E6114, {{obj + 0x14C, 4}});
        ASSERT_EQ(within.calls().size(), 1u);
        EXPECT_EQ(within.calls()[0].f12, 1.5f);
        EXPECT_EQ(within.calls()[0].f14, -2.5f);
        EXPECT_EQ(within.calls()[0].a[2], f32_to_bits(3.5f));
        EXPECT_EQ(within.calls()[0].a[3], 1500u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), near);
    }
}

// On the ground the speed grows by 25.0; in the air it is scaled by a double; above the
// double limit it becomes 75.0 (the limit 59.9999999 rounds to 60.0 as a single).
TEST(Group15_167, SpeedUpOnTheGround) {
    // Bit 0 of flags means ground; in these rows the sound plays when it is set and bit 3 (0x08)
    // is clear. 34 + 25 = 59 stays under the limit, but 35 + 25 = 60 exceeds 59.9999999 and
    // becomes 75.
    struct Case {
        uint32_t flags;
        float speed, after;
        bool sound;
        double limit = 59.9999999;
    };
    const Case cases[] = {
        {0x01, 30.0f, 55.0f, true},
        {0x09, 30.0f, 55.0f, false},
        {0x01, 34.0f, 59.0f, true},
        {0x01, 35.0f, 75.0f, true},
        {0x00, 13.0f, 12.350000381469727f, false}, // the product in double, not 12.349999
        {0xFFFE, 31.0f, 29.450000762939453f, false},
        {0x00, 63.15789794921875f, 75.0f, false},
        {0x01, 35.0f, 60.0f, true, 60.0}, // a speed at the limit is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Fake<fn::func_802E4E90> step(gives(c.flags));
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802E5824> check;
        Harness h;
        with_active(h, 1);
        // The air factor and the limit are doubles read from memory. 63.157898 * 0.95 comes out
        // just above 60, so the limit applies in the air as well.
        h.rdram.write_f64(0x80338480, 0.95);
        h.rdram.write_f64(0x80338488, c.limit);
        h.rdram.write_f32(obj + 0xB8, c.speed);
        h.call(func_802E6114, {{obj + 0xB8, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.after);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30364081u);
        }
        ASSERT_EQ(check.calls().size(), 1u);
        EXPECT_EQ(check.calls()[0].a[0], obj);
        // The follow-up check runs once per call, on the ground and in the air, with a distance of
        // 600.
        EXPECT_EQ(check.calls()[0].a[1], 600u);
    }
}

TEST(Group15_167, HitServedInEveryState) {
    // State 5 stands for a value beyond the two handled states, to show that the hit check does
    // not depend on the state.
    for (const int32_t state : {0, 1, 5}) {
        // Only bit 0x8000 triggers the burst. 0x8001 is then cleared to 0 as a whole word, low bit
        // included, while 0x7FFF has every lower bit set and must stay.
        for (const uint32_t hits : {0x8001u, 0x7FFFu}) {
            SCOPED_TRACE(state);
            Fake<fn::func_802E5208> within(gives(0));
            Fake<fn::func_802E4E90> step(gives(0));
            Fake<fn::func_802E5824> check;
            Fake<fn::func_802E5EA4> burst;
            Harness h;
            with_active(h, state);
            h.rdram.write_words(obj + 0x134, {hits});
            h.call(func_802E6114, {{obj + 0xB8, 4}, {obj + 0x134, 4}});
            EXPECT_EQ(burst.calls().size(), hits & 0x8000 ? 1u : 0u);
            EXPECT_EQ(h.rdram.word(obj + 0x134), hits & 0x8000 ? 0u : hits);
        }
    }
}

TEST(Group15_167, VariantPicksTheStateMachine) {
    // 0x80000000 shows that the whole word is tested: its low halfword is 0, yet it still selects
    // the other machine.
    for (const uint32_t variant : {0u, 1u, 0x80000000u}) {
        Fake<fn::func_802E7020> other;
        Fake<fn::func_802E6ED8> plain;
        Harness h;
        with_active(h, 0);
        h.rdram.write_words(obj + 0x144, {variant});
        h.call(func_802E7134);
        EXPECT_EQ(other.calls().size(), variant ? 1u : 0u);
        EXPECT_EQ(plain.calls().size(), variant ? 0u : 1u);
    }
}

TEST(Group15_167, TiltVector) {
    // The vector is (cos a * sin b, cos a * cos b, sin a). For a = 0x4000 and b = 0 that is (0 *
    // 0, 0 * 1, 1).
    struct Case {
        uint32_t a_word, b_word;
        float x, y, z;
    };
    // 0x10000 + angle: only the low halfwords count.
    for (const Case c : {Case{0, 0, 0.0f, 1.0f, 0.0f}, Case{0x14000, 0, 0.0f, 0.0f, 1.0f},
                         Case{0, 0xFFFF4000, 1.0f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.a_word);
        Fake<fn::func_802E42E0> orient;
        Harness h;
        with_active(h, 0);
        // Sine table entries of the test: sin at index i, cos 1024 further.
        std::vector<float> table(5120, 0.0f);
        // An angle selects entry angle >> 4, so 0x4000 reads entry 1024 for its sine and 2048 for
        // its cosine.
        table[0] = 0.0f;        // sin 0
        table[1024] = 1.0f;     // sin 0x4000 = cos 0
        table[2048] = 0.0f;     // cos 0x4000
        h.rdram.plant_table<float>(0x80386000, std::span<const float>(table));
        h.rdram.write_words(obj + 0xD0, {c.a_word});
        h.rdram.write_words(obj + 0xD8, {c.b_word});
        h.call(func_802E7FEC);
        ASSERT_EQ(orient.calls().size(), 1u);
        EXPECT_EQ(orient.calls()[0].a[0], obj);
        EXPECT_EQ(bits_to_f32(orient.calls()[0].a[1]), c.x);
        EXPECT_EQ(bits_to_f32(orient.calls()[0].a[2]), c.y);
        EXPECT_EQ(bits_to_f32(orient.calls()[0].a[3]), c.z);
    }
}

TEST(Group15_167, TiltVectorProducts) {
    Fake<fn::func_802E42E0> orient;
    Harness h;
    with_active(h, 0);
    // Uses a full table because factors of 0 and 1 cannot show every mix-up between the angles.
    plant_sine(h);
    h.rdram.write_words(obj + 0xD0, {0x1000});
    h.rdram.write_words(obj + 0xD8, {0x2345});
    h.call(func_802E7FEC);
    // 0x80387000 lies 1024 floats past the sine table and serves as its cosine start. 0x1000 reads
    // entry 256 of each.
    const float sa = h.rdram.f32(0x80386000 + 4 * (0x1000 >> 4)), ca = h.rdram.f32(0x80387000 + 4 * (0x1000 >> 4));
    const float sb = h.rdram.f32(0x80386000 + 4 * (0x2345 >> 4)), cb = h.rdram.f32(0x80387000 + 4 * (0x2345 >> 4));
    ASSERT_EQ(orient.calls().size(), 1u);
    // Comparing bits requires the exact single-precision product, with no tolerance.
    EXPECT_EQ(orient.calls()[0].a[1], f32_to_bits(ca * sb));
    EXPECT_EQ(orient.calls()[0].a[2], f32_to_bits(ca * cb));
    EXPECT_EQ(orient.calls()[0].a[3], f32_to_bits(sa));
}
