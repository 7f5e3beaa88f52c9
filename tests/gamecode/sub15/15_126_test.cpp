// Sequence pieces: vector blocks, orbit moves and frame schedules of the mode record.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

uint32_t fb(float v) { return f32_to_bits(v); }
uint32_t sx(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }
constexpr uint32_t M = 0x80203000, P = 0x80202000, X = 0x80204000;
constexpr uint32_t flags = 0x8033C84A, counter = 0x8033CA5C;
using Words = std::array<uint32_t, 4>;
// Stands for -1 as the last frame of a schedule entry, used where no end frame is given.
constexpr uint32_t none = 0xFFFFFFFF;

void subject(Harness& h, uint32_t state) {
    h.rdram.write_words(0x8032DF60, {P});
    h.rdram.write_words(P, {state, fb(10.0f), fb(20.5f), fb(-30.0f)});
    half(h, P + 0x12, 0x1234);
}

// func_80378840, as its callers use it.
void set_triple(uint8_t* rdram, velkor_context* ctx) {
    // The three values come in a1 to a3, whose register numbers are consecutive. They are stored
    // as raw words, so float bits pass through untouched.
    for (uint32_t k = 0; k < 3; ++k) {
        sw(rdram, gpr(ctx, reg::a0) + 4 * k, gpr(ctx, reg::a1 + k));
    }
}

// Keeps just the four register arguments of each call, so that a whole schedule can be compared at
// once, including its length and order.
std::vector<Words> scheduled(const gvda::testing::CallList& calls) {
    std::vector<Words> out;
    for (const auto& c : calls) {
        out.push_back(c.a);
    }
    return out;
}

} // namespace

TEST(Group15_126, PlacedPointAndBlocks) {
    {
        // The fixed offset has to be in memory before func_8028CBF0 runs, because that function
        // receives its address and not its values.
        Fake<fn::func_80378840> set(set_triple);
        Fake<fn::func_8028CBF0> turn([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t k = 0; k < 3; ++k) {
                swc1(rdram, gpr(ctx, reg::a0) + 4 * k, 1000.0f + k);
            }
        });
        Harness h;
        subject(h, 0);
        h.rdram.write_f32(0x803373CC, 432.5f);
        h.call(func_80291964, {{0x8033CA64, 12}, {0x8033CA88, 12}});
        ASSERT_EQ(set.calls().size(), 1u);
        EXPECT_EQ(set.calls()[0].a, (Words{0x8033CA64, fb(0.0f), fb(150.0f), fb(-600.0f)}));
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a, (Words{0x8033CA88, P + 4, 0x8033CA64, P + 0x10}));
        EXPECT_EQ(h.rdram.f32(0x8033CA88), 1000.0f);
        // The turned point has 1001 as its height, but the constant from 0x803373CC replaces it.
        // The write must therefore follow the turn, or the turn would overwrite it.
        EXPECT_EQ(h.rdram.f32(0x8033CA8C), 432.5f);
        EXPECT_EQ(h.rdram.f32(0x8033CA90), 1002.0f);
    }
    {
        Fake<fn::func_80378840> set(set_triple);
        Harness h;
        subject(h, 0);
        h.rdram.write_words(X + 8, {fb(100.75f)});
        h.rdram.write_words(0x8033CB84, {fb(3.0f), fb(4.0f), fb(5.0f)});
        // Five vectors lie 0x24 apart from 0x8033CAF4 to 0x8033CB84. The range of 0x9C bytes
        // reaches from the first to the end of the last, 0x8033CB90.
        h.args({X}).call(func_80291DB0, {{0x8033CAF4, 0x9C}});
        ASSERT_EQ(set.calls().size(), 4u);
        EXPECT_EQ(set.calls()[0].a, (Words{0x8033CB60, fb(0.5f), fb(0.5f), fb(0.5f)}));
        EXPECT_EQ(set.calls()[1].a, (Words{0x8033CB3C, fb(0.01f), fb(0.01f), fb(0.01f)}));
        EXPECT_EQ(set.calls()[2].a, (Words{0x8033CAF4, 0, 0, 0}));
        // The height is taken from the argument's vector and lowered by 20: 100.75 - 20 = 80.25.
        EXPECT_EQ(set.calls()[3].a, (Words{0x8033CB18, 0, fb(80.25f), 0}));
        EXPECT_EQ(h.rdram.word(0x8033CB8C), 0u);
        EXPECT_EQ(h.rdram.word(0x8033CB84), 0u);
        // In the last vector just x and z are cleared, so its middle component keeps the earlier
        // 4.
        EXPECT_EQ(h.rdram.f32(0x8033CB88), 4.0f);
    }
    {
        Fake<fn::func_80378840> set;
        Harness h;
        h.call(func_802931C0);
        ASSERT_EQ(set.calls().size(), 2u);
        EXPECT_EQ(set.calls()[0].a, (Words{0x8033CB84, fb(-178.0f), fb(62.0f), fb(-132.0f)}));
        EXPECT_EQ(set.calls()[1].a, (Words{0x8033CB60, fb(299.0f), fb(91.0f), fb(58.0f)}));
    }
}

TEST(Group15_126, BlockEasing) {
    // The speed is read after its own step: the step leaves 0.75 there.
    Fake<fn::func_802899CC> step([](uint8_t* rdram, velkor_context* ctx) {
        if (gpr(ctx, reg::a0) == 0x8033CB84) {
            swc1(rdram, 0x8033CB84, 0.75f);
        }
    });
    Harness h;
    h.rdram.write_f32(0x8033CB84, 0.5f);
    // Seven values are eased in a fixed order. The first is the speed itself, moved towards 15,
    // and the other six use fractions derived from it, so it has to come first and be read again
    // afterwards.
    h.call(func_80291F18, {{0x8033CB84, 4}});
    ASSERT_EQ(step.calls().size(), 7u);
    const float s = 0.75f;
    // With the speed at 0.75 the fractions become 0.75, 0.075, 0.375 and 0.5. Had the starting
    // value 0.5 been used, the first would be 0.5 instead. The fourth word of each row is not
    // compared.
    const std::vector<Words> expected = {
        {0x8033CB84, fb(15.0f), fb(0.1f), 0},     {0x8033CAF4, fb(-2000.0f), fb(s), 0},
        {0x8033CAF8, fb(1200.0f), fb(s / 10.0f), 0}, {0x8033CAFC, fb(1000.0f), fb(s / 10.0f), 0},
        {0x8033CB18, fb(0.0f), fb(s), 0},          {0x8033CB1C, fb(1200.0f), fb(s * 0.5f), 0},
        {0x8033CB20, fb(1000.0f), fb(s / 1.5f), 0}};
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(step.calls()[i].a[0], expected[i][0]);
        EXPECT_EQ(step.calls()[i].a[1], expected[i][1]);
        EXPECT_EQ(step.calls()[i].a[2], expected[i][2]);
    }
}

// Each wrapper adds fixed constants to a shared function. The turning ones pass the yaw as a fifth
// argument, so it is checked in the stack slot and not in a register.
TEST(Group15_126, OrbitWrappers) {
    struct Turn {
        velkor_func_t* func;
        float distance;
        int32_t yaw;
    };
    for (const Turn& c : std::vector<Turn>{{func_802923B8, 20.0f, 0}, {func_80292F98, 0.0f, 128}}) {
        Fake<fn::func_80290ABC> turn;
        Harness h;
        subject(h, 0);
        h.args({M}).call(c.func);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a, (Words{M + 0x10, P + 4, fb(c.distance), 0}));
        EXPECT_EQ(turn.calls()[0].stack[0], static_cast<uint32_t>(c.yaw));
    }
    struct Lean {
        velkor_func_t* func;
        float height, fraction;
    };
    for (const Lean& c : std::vector<Lean>{{func_80292414, -100.0f, 0.2f}, {func_8029244C, -200.0f, 0.03f}}) {
        Fake<fn::func_802921FC> lean;
        Harness h;
        h.args({M}).call(c.func);
        ASSERT_EQ(lean.calls().size(), 1u);
        EXPECT_EQ(lean.calls()[0].a[0], M);
        EXPECT_EQ(lean.calls()[0].a[1], fb(c.height));
        EXPECT_EQ(lean.calls()[0].a[2], fb(c.fraction));
    }
    Fake<fn::func_8029A3B4> shake;
    Harness h;
    h.call(func_80292FE4);
    ASSERT_EQ(shake.calls().size(), 1u);
    EXPECT_EQ(shake.calls()[0].a[0], 0x400u);
    EXPECT_EQ(shake.calls()[0].a[1], 0x30u);
    // The third argument is a signed half and must arrive widened, as 0xFFFF8000.
    EXPECT_EQ(shake.calls()[0].a[2], sx(-0x8000));
}

// The preset and the subject's state decide among three outcomes. Any preset but 175 schedules the
// late entries; 175 in state 0x1302, 0x1303 or 0x1307 schedules the early ones alone; 175 in
// another state also ends the sequence.
TEST(Group15_126, FirstScript) {
    struct Case {
        const char* name;
        uint8_t preset;
        uint32_t state;
        bool stopped, late;
    };
    for (const Case& c : std::vector<Case>{{"not 175", 150, 0x1307, false, true},
                                           {"175 in 0x1307", 175, 0x1307, false, false},
                                           {"175 in 0x1303", 175, 0x1303, false, false},
                                           {"175 in 0x1302", 175, 0x1302, false, false},
                                           {"175 in another state", 175, 0x1301, true, false}}) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029A2F8> run(gives(0));
        Fake<fn::func_8029AB94> kind;
        Fake<fn::func_8028603C> start;
        Harness h;
        subject(h, c.state);
        h.rdram.write(M + 0x30, {c.preset});
        half(h, flags, 0x0100);
        half(h, 0x8032DF34, 0x55);
        // An ordinary running value, so that the stop marker 0x8000 can be told from an untouched
        // counter.
        half(h, counter, 12);
        h.args({M}).call(func_802924B8, {{flags, 2}, {0x8032DF34, 2}, {counter, 2}, {M + 0x30, 1}});
        EXPECT_EQ(h.rdram.half(0x8032DF34), 0u);
        ASSERT_EQ(kind.calls().size(), 1u);
        EXPECT_EQ(kind.calls()[0].a[0], 2u);
        // These three entries are scheduled in every outcome, even when the sequence is stopped by
        // the same call.
        std::vector<Words> expected = {{0x80292414, M, 0, 20}, {0x8029228C, M, 0, 39}, {0x80292484, M, 40, 40}};
        if (c.late) {
            // The order is the order of the calls and not of the frames: the entry that begins at
            // 75 comes before those that begin at 50.
            expected.insert(expected.end(), {{0x8029244C, M, 75, 102}, {0x80292324, M, 50, none},
                                             {0x80292370, M, 50, 80}, {0x802923B8, M, 70, 90}});
        }
        EXPECT_EQ(scheduled(run.calls()), expected);
        // Bit 0 is set in every case, giving 0x0101; stopping adds bit 0x4000 and gives 0x4101.
        EXPECT_EQ(h.rdram.half(flags), c.stopped ? 0x4101u : 0x0101u);
        EXPECT_EQ(h.rdram.half(counter), c.stopped ? 0x8000u : 12u);
        EXPECT_EQ(h.rdram.byte(M + 0x30), c.stopped ? 0u : c.preset);
        ASSERT_EQ(start.calls().size(), c.stopped ? 1u : 0u);
        if (c.stopped) {
            EXPECT_EQ(start.calls()[0].a[0], M);
            EXPECT_EQ(start.calls()[0].a[1], 20u);
        }
    }
}

// State 0x1303 delays the later part of the schedule by 30 frames against 0x1302, while the first
// two entries stay at frame 0.
TEST(Group15_126, SecondScript) {
    for (const uint32_t state : {0x1303u, 0x1302u}) {
        SCOPED_TRACE(state);
        Fake<fn::func_8029A2F8> run;
        Fake<fn::func_80288888> preset;
        Harness h;
        subject(h, state);
        half(h, flags, 0x0100);
        h.args({M}).call(func_80292A80, {{flags, 2}});
        // For 0x1303 the third entry ends at 62 and the fourth starts at 63; for 0x1302 these are
        // 32 and 33. The shift has to apply to both, or the two would overlap or leave a gap.
        const uint32_t k = state == 0x1303 ? 30 : 0;
        const std::vector<Words> expected = {{0x802926DC, M, 0, 0},           {0x802927D0, M, 0, none},
                                             {0x80292868, M, 0, 32 + k},      {0x80292974, M, 33 + k, none},
                                             {0x80292A20, M, 33 + k, 33 + k}, {0x80292A4C, M, 40 + k, 40 + k}};
        EXPECT_EQ(scheduled(run.calls()), expected);
        ASSERT_EQ(preset.calls().size(), 1u);
        EXPECT_EQ(preset.calls()[0].a[0], 1u);
        EXPECT_EQ(h.rdram.half(flags), 0x0101u);
    }
}

// Both yaw fields are set to the reference when the measured yaw differs from it by more than the
// tolerance. A difference equal to the tolerance changes nothing.
TEST(Group15_126, YawTolerance) {
    struct Case {
        int16_t yaw, reference, tolerance;
        bool set;
    };
    // Differences wrap at 16 bits: 0x7F80 and -0x7F80 are just 0x100 apart, so nothing is set,
    // while 0x7F00 and -0x7F00 are 0x200 apart. In the last row the distance is 0x8000, which a
    // signed half cannot hold as a positive number, yet it must count as larger than 0x7FFF.
    for (const Case& c : std::vector<Case>{{0x1000, 0x1100, 0x100, false},
                                           {0x1000, 0x1101, 0x100, true},
                                           {0x1101, 0x1000, 0x100, true},
                                           {0x1100, 0x1000, 0x100, false},
                                           {0x7F00, -0x7F00, 0x100, true},
                                           {0x7F80, -0x7F80, 0x100, false},
                                           {0, -0x8000, 0x7FFF, true}}) {
        SCOPED_TRACE(::testing::Message() << c.yaw << " " << c.reference << " " << c.tolerance);
        Fake<fn::func_8037A69C> measure([&](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a2), 9.0f);
            sh(rdram, gpr(ctx, reg::a3), 0x77);
            // The yaw output is the fifth argument, so its address is first loaded from the stack
            // at sp + 0x10. The distance and the other angle have no influence on the expected
            // results.
            sh(rdram, lw(rdram, gpr(ctx, reg::sp) + 0x10), static_cast<uint16_t>(c.yaw));
        });
        Harness h;
        subject(h, 0);
        half(h, M + 2, 0x0AAA);
        half(h, M + 0x3A, 0x0BBB);
        h.args({M, sx(c.reference), sx(c.tolerance)}).call(func_80292628, {{M + 2, 2}, {M + 0x3A, 2}});
        ASSERT_EQ(measure.calls().size(), 1u);
        EXPECT_EQ(measure.calls()[0].a[0], P + 4);
        EXPECT_EQ(measure.calls()[0].a[1], M + 0x10);
        EXPECT_EQ(h.rdram.half(M + 2), c.set ? static_cast<uint16_t>(c.reference) : 0x0AAAu);
        EXPECT_EQ(h.rdram.half(M + 0x3A), c.set ? static_cast<uint16_t>(c.reference) : 0x0BBBu);
    }
}

// The function measures the orbit, eases distance and both angles in temporaries, and places the
// point again from them. Each fake changes its value, so the final call shows whether the eased
// numbers were used.
TEST(Group15_126, OrbitEasing) {
    Fake<fn::func_8037A69C> measure([](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a2), 900.0f);
        sh(rdram, gpr(ctx, reg::a3), 0x0800);
        sh(rdram, lw(rdram, gpr(ctx, reg::sp) + 0x10), 0x2000);
    });
    // Writes what the real arguments would suggest: 900 moved towards 600 by 0.3 of the gap of 300
    // is 810.
    Fake<fn::func_802893F4> ease([](uint8_t* rdram, velkor_context* ctx) { swc1(rdram, gpr(ctx, reg::a0), 810.0f); });
    Fake<fn::func_802894B4> ease_angle([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t at = gpr(ctx, reg::a0);
        sh(rdram, at, static_cast<uint16_t>(lh(rdram, at) + 0x10));
    });
    Fake<fn::func_8037A788> place;
    Harness h;
    subject(h, 0);
    half(h, M + 2, -0x3000);
    h.args({M}).call(func_80292D80);
    ASSERT_EQ(measure.calls().size(), 1u);
    EXPECT_EQ(measure.calls()[0].a[0], P + 4);
    EXPECT_EQ(measure.calls()[0].a[1], M + 0x10);
    // The addresses of the temporaries are not known in advance, so they are taken from the
    // measuring call and must turn up again in the easing calls.
    const uint32_t d = measure.calls()[0].a[2], pitch = measure.calls()[0].a[3], yaw = measure.calls()[0].stack[0];
    ASSERT_EQ(ease.calls().size(), 1u);
    EXPECT_EQ(ease.calls()[0].a[0], d);
    EXPECT_EQ(ease.calls()[0].a[1], fb(600.0f));
    EXPECT_EQ(ease.calls()[0].a[2], fb(0.3f));
    ASSERT_EQ(ease_angle.calls().size(), 2u);
    EXPECT_EQ(ease_angle.calls()[0].a[0], pitch);
    EXPECT_EQ(ease_angle.calls()[0].a[1], 0x1000u);
    EXPECT_EQ(ease_angle.calls()[0].a[2], 16u);
    EXPECT_EQ(ease_angle.calls()[1].a[0], yaw);
    // The yaw target is the value stored at M + 2, widened with its sign, whereas the other angle
    // has the constant target 0x1000.
    EXPECT_EQ(ease_angle.calls()[1].a[1], sx(-0x3000));
    EXPECT_EQ(ease_angle.calls()[1].a[2], 8u);
    ASSERT_EQ(place.calls().size(), 1u);
    // The eased angles are 0x0800 + 0x10 and 0x2000 + 0x10, so the placing call must reload both
    // after easing instead of reusing the measured ones.
    EXPECT_EQ(place.calls()[0].a, (Words{P + 4, M + 0x10, fb(810.0f), 0x0810}));
    EXPECT_EQ(place.calls()[0].stack[0], 0x2010u);
}
