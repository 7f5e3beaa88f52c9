// Object routines: spawning travellers toward a point, squash timing, tipping over.
#include "game_test_kit.h"
#include "sub15_kit.h"
#include "sub15_object_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
constexpr uint32_t child = 0x80318000;
// Both ranges span 0x200 bytes, which takes in the highest field offset used below, +0x190.
const Range object_bytes{obj, 0x200};
const Range child_bytes{child, 0x200};

// Value i of a 4096-step sine turn, rounded to float. The index may run past 4095, since the sine
// repeats; adding 1024 gives the cosine, so entry(1024) is 1.
float entry(uint32_t i) { return static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / 4096.0)); }

// func_802F2AA0 as its service text states it (the traveller at the active object's position
// is the child planted by the test): target and +0x188 set, angles +0xD0 and +0xD8 0.
void make_traveller(uint8_t* rdram, velkor_context* ctx) {
    // The active object is looked up at the time of the call, so its +0x188 must be set before the
    // routine under test runs.
    const uint32_t o = lw(rdram, active_object_slot);
    sw(rdram, child + 0x188, lw(rdram, o + 0x188));
    // The target arrives as float bits in a1 to a3 and is stored as words, which keeps the bits
    // exactly as passed.
    sw(rdram, child + 0x164, gpr(ctx, reg::a1));
    sw(rdram, child + 0x168, gpr(ctx, reg::a2));
    sw(rdram, child + 0x16C, gpr(ctx, reg::a3));
    sw(rdram, child + 0xD0, 0);
    sw(rdram, child + 0xD8, 0);
    set_gpr(ctx, reg::v0, child);
}

} // namespace

// Contact counts by bit 0x8000 alone: 0x7FFF is not a touch although every lower bit is set. A
// touch returns 1, clears the halfword at +0x74 and clears the whole contact word, so 0xFFFF also
// ends as 0.
TEST(Group15_171, EndsWhenTouched) {
    for (const uint32_t contact : {0x8000u, 0xFFFFu, 0x7FFFu, 0u}) {
        SCOPED_TRACE(contact);
        Fake<fn::func_802A34A4> collision;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        half(h, obj + 0x74, 3);
        h.rdram.write_words(obj + 0x134, {contact});
        h.sets({reg::v0}).call(func_802F1954, {object_bytes});
        // The collision call is expected before the outcome is known, touched or not.
        expect_calls({{fn::func_802A34A4, {obj, 0x80332774}}});
        const bool touched = (contact & 0x8000) != 0;
        EXPECT_EQ(h.v0(), touched ? 1u : 0u);
        EXPECT_EQ(h.rdram.half(obj + 0x74), touched ? 0u : 3u);
        EXPECT_EQ(h.rdram.word(obj + 0x134), touched ? 0u : contact);
    }
}

TEST(Group15_171, SetUpFromTheGameImage) {
    Harness h;
    place_objects(h, obj, primary);
    // Three words are copied to +0xE4, +0x170 and +0x174. The last is one bit above the pattern of
    // 2.0, so comparing words would reveal a copy that lost its lowest bit.
    h.rdram.write_words(0x803387D8, {0xC0800000, 0x3F800000, 0x40000001});
    h.call(func_802F1D64, {object_bytes});
    EXPECT_EQ(h.rdram.word(obj + 0xE4), 0xC0800000u);
    EXPECT_EQ(h.rdram.word(obj + 0x170), 0x3F800000u);
    EXPECT_EQ(h.rdram.word(obj + 0x174), 0x40000001u);
    EXPECT_EQ(h.rdram.word(obj + 0x17C), 255u);
}

// Each call adds 0x2000 to the phase at +0xF8 and sets the scale at +0x30 from the cosine of the
// new phase, so a full pulse takes eight calls.
TEST(Group15_171, VerticalPulse) {
    struct Case {
        uint32_t phase_before, phase_after;
        int32_t sub_after;
    };
    // The sub-state advances when the new phase is exactly 0x10000, which is then stored as 0.
    // Starting from 0x1E000 the sum is 0x20000; its low half is zero as well, but it is stored
    // unchanged and the sub-state stays 1.
    const Case cases[] = {{0, 0x2000, 1}, {0xC000, 0xE000, 1}, {0xE000, 0, 2}, {0x1E000, 0x20000, 1}, {0x1000, 0x3000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase_before);
        Harness h;
        plant_sine(h);
        place_objects(h, obj, primary);
        h.rdram.write_words(obj + 0xF8, {c.phase_before});
        h.rdram.write_words(obj + 0xF4, {1});
        h.rdram.write_f64(0x803387E8, 0.3);
        h.rdram.write_f64(0x803387F0, 0.7);
        h.call(func_802F1DC0, {object_bytes});
        // The scale uses the phase after the addition, cut to 16 bits. From phase 0 this is
        // 0x2000, table index 512, and 512 + 1024 = 1536 gives the cosine of 45 degrees: 0.7 + 0.3
        // x 0.7071 is about 0.912.
        const uint16_t u = static_cast<uint16_t>(c.phase_before + 0x2000);
        const float expected = static_cast<float>(0.7 + 0.3 * static_cast<double>(entry((u >> 4) + 1024u)));
        EXPECT_EQ(h.rdram.f32(obj + 0x30), expected);
        EXPECT_EQ(h.rdram.word(obj + 0xF8), c.phase_after);
        EXPECT_EQ(word_s(h, obj + 0xF4), c.sub_after);
    }
}

TEST(Group15_171, PulseScaleInDouble) {
    // 1 + (2^-24 + 2^-50) * cos(0) lies just above the half-way point of f32's step at 1: it rounds
    // up only when summed in double (in f32 the depth loses its 2^-50 and the tie goes to 1).
    Harness h;
    plant_sine(h);
    place_objects(h, obj, primary);
    // From 0xE000 the new phase has a zero low half, so the cosine is exactly 1 and the result
    // depends on the two constants and the rounding alone.
    h.rdram.write_words(obj + 0xF8, {0xE000});
    h.rdram.write_f64(0x803387E8, std::ldexp(1.0, -24) + std::ldexp(1.0, -50));
    h.rdram.write_f64(0x803387F0, 1.0);
    h.call(func_802F1DC0, {object_bytes});
    EXPECT_EQ(h.rdram.f32(obj + 0x30), 1.0f + std::ldexp(1.0f, -23));
}

// Both routines pass the target on to the same spawner and then mark the returned object: the
// first stores mode 0, the second stores mode 1 and adds 0x400 to the flags at +0x190.
TEST(Group15_171, SendsATraveller) {
    struct Case {
        velkor_func_t* func;
        int32_t mode;
        uint32_t flags_after;
    };
    const Case cases[] = {{func_802F2B88, 0, 0x00030001}, {func_802F2C24, 1, 0x00030401}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Fake<fn::func_802F2AA0> traveller(make_traveller);
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        h.rdram.write_words(obj + 0x188, {0x12345678});
        // Mode starts at 7 so that the expected 0 has to be written by the routine and is not
        // simply left over.
        h.rdram.write_words(child + 0x144, {7});
        h.rdram.write_words(child + 0x190, {0x00030001});
        // The coordinates come in through f12, f14 and a2.
        h.sets({reg::v0}).float_args(130.0f, 1600.0f).args({0, 0, bits(-4335.0f)}).call(c.func, {child_bytes});
        // The target moves one register on for the inner call, to a1, a2 and a3, all as bits; what
        // is in a0 is left open.
        expect_calls({{fn::func_802F2AA0, {skip, bits(130.0f), bits(1600.0f), bits(-4335.0f)}}});
        EXPECT_EQ(h.v0(), child);
        EXPECT_EQ(word_s(h, child + 0x144), c.mode);
        EXPECT_EQ(h.rdram.word(child + 0x190), c.flags_after);
        EXPECT_EQ(h.rdram.f32(child + 0x16C), -4335.0f);
        EXPECT_EQ(h.rdram.word(child + 0x188), 0x12345678u);
    }
}

// A count of 0 makes the object spawn its successor, pass on the word at +0x188 and end. In every
// case 5 minus the count goes to +0xF4, so a count of 2 leaves 3 there and 5 leaves 0.
TEST(Group15_171, HandOverWhenNoSiblingIsLeft) {
    for (const int32_t n : {0, 2, 1, 5}) {
        SCOPED_TRACE(n);
        Fake<fn::func_8029FBDC> count(gives(static_cast<uint32_t>(n)));
        Fake<fn::func_8029E9AC> spawn(gives(child));
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        // These fractions show the conversion to integers cutting toward zero: -12.75 becomes -12,
        // not -13, and 7.999 becomes 7.
        h.rdram.write_f32(obj + 0xA0, -12.75f);
        h.rdram.write_f32(obj + 0xA4, 300.5f);
        h.rdram.write_f32(obj + 0xA8, 7.999f);
        h.rdram.write_words(obj + 0x188, {0xA1B2C3D4});
        half(h, obj + 0x74, 1);
        h.call(func_802F3014, {object_bytes, child_bytes});
        std::vector<Expected> calls = {{fn::func_8029FBDC, {0x13003F1C}}};
        if (n == 0) {
            // The truncated position is passed in the arguments after the fourth, followed by
            // three zeros.
            calls.push_back({fn::func_8029E9AC, {obj, 0, 122, 0x13003E3C}, {}, {static_cast<uint32_t>(-12), 300, 7, 0, 0, 0}});
        }
        expect_calls(calls);
        // Without a spawn the child's word must still be 0, so the link is not written ahead of
        // the count check.
        EXPECT_EQ(h.rdram.word(child + 0x188), n == 0 ? 0xA1B2C3D4u : 0u);
        EXPECT_EQ(h.rdram.half(obj + 0x74), n == 0 ? 0u : 1u);
        EXPECT_EQ(word_s(h, obj + 0xF4), 5 - n);
    }
}

// Per call the float at +0xF4 grows by 4, the speed at +0x114 grows by that float, and the angle
// at +0xD0 falls by the new speed. The calls share one Harness because each step builds on the
// last.
TEST(Group15_171, TipsOverFromRest) {
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_8027F9F0> effect;
    Harness h;
    place_objects(h, obj, primary, 1, 0, 0);
    h.rdram.write_f32(obj + 0xA0, 1.0f);
    h.rdram.write_f32(obj + 0xA4, 2.0f);
    h.rdram.write_f32(obj + 0xA8, 3.0f);
    for (int step = 1; step <= 28; ++step) {
        h.call(func_802F38B0, {object_bytes});
        ASSERT_TRUE(sound.calls().empty()) << step;
        // The speed is the sum 4 + 8 + ... + 4 x step, or 2 x step x (step + 1): 4, 12, 24 and so
        // on.
        EXPECT_EQ(word_s(h, obj + 0x114), 2 * step * (step + 1));
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), 4.0f * static_cast<float>(step));
    }
    // Summing the 28 speeds gives 16240, which is 144 short of the quarter turn 0x4000 = 16384, so
    // the object is still falling in state 1.
    EXPECT_EQ(word_s(h, obj + 0xD0), -16240);
    EXPECT_EQ(word_s(h, obj + 0x14C), 1);
    call_log().clear();
    // Step 29 has speed 2 x 29 x 30 = 1740 and would reach -17980. The angle is held at -0x4000
    // instead, speed and acceleration return to 0, and the sound comes before the effect.
    h.call(func_802F38B0, {object_bytes});
    expect_calls({{fn::func_802CA1E0, {0x30440081}}, {fn::func_8027F9F0, {3, bits(1.0f), bits(2.0f), bits(3.0f)}}});
    EXPECT_EQ(word_s(h, obj + 0xD0), -0x4000);
    EXPECT_EQ(word_s(h, obj + 0x114), 0);
    EXPECT_EQ(h.rdram.f32(obj + 0xF4), 0.0f);
    EXPECT_EQ(word_s(h, obj + 0x14C), 2);
}

TEST(Group15_171, TipsOverSteps) {
    struct Case {
        const char* name;
        float accel;
        int32_t speed, angle;
        int32_t speed_after, angle_after;
        bool lands;
    };
    // In the first row the acceleration becomes 4.75 and the speed -10 + 4.75 = -5.25, which is
    // cut to -5, so the angle goes from 100 to 105. Landing needs the angle to pass the quarter
    // turn: -16380 - 4 = -16384 is not enough, while a speed of 5 gives -16385 and lands.
    const Case cases[] = {
        {"a fraction truncates", 0.75f, -10, 100, -5, 105, false},
        {"lands exactly at a quarter turn", 0.0f, 0, -0x3FFC, 4, -0x4000, false},
        {"one past", 0.0f, 1, -0x3FFC, 0, -0x4000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8027F9F0> effect;
        Harness h;
        place_objects(h, obj, primary, 1, 0, 0);
        h.rdram.write_f32(obj + 0xF4, c.accel);
        h.rdram.write_words(obj + 0x114, {static_cast<uint32_t>(c.speed)});
        h.rdram.write_words(obj + 0xD0, {static_cast<uint32_t>(c.angle)});
        h.call(func_802F38B0, {object_bytes});
        EXPECT_EQ(word_s(h, obj + 0x114), c.speed_after);
        EXPECT_EQ(word_s(h, obj + 0xD0), c.angle_after);
        EXPECT_EQ(sound.calls().size(), c.lands ? 1u : 0u);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.lands ? 2 : 1);
    }
}

// The angle rises by 144 per call and stops at 0: -143 + 144 = 1 is stored as 0, and so is a start
// of 5.
TEST(Group15_171, TipsBack) {
    struct Case {
        int32_t angle, timer, angle_after, state_after;
    };
    // State 0 follows at timer 200 exactly; the rows at 199 and 201 stay in state 3, so a call
    // that skipped that one value would not make the change.
    const Case cases[] = {{-1000, 199, -856, 3}, {-144, 200, 0, 0}, {-143, 201, 0, 3}, {5, 0, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Harness h;
        place_objects(h, obj, primary, 3, 0, c.timer);
        h.rdram.write_words(obj + 0xD0, {static_cast<uint32_t>(c.angle)});
        h.call(func_802F39B4, {object_bytes});
        EXPECT_EQ(word_s(h, obj + 0x114), 144);
        EXPECT_EQ(word_s(h, obj + 0xD0), c.angle_after);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.state_after);
    }
}
