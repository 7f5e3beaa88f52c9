// Plane-crossing objects (0x802EBF70-0x802EC9F0).
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Four neighbouring slots, linked through the pointer at +0x68: obj leads to parent, and parent to
// grand.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 34;
constexpr uint32_t ref = 0x8033D488 + 0x260 * 35;
constexpr uint32_t parent = 0x8033D488 + 0x260 * 36;
constexpr uint32_t grand = 0x8033D488 + 0x260 * 37;
uint32_t bits(float f) { return f32_to_bits(f); }
// State and timer are written as one run of three words, which puts the timer at +0x154. The
// object and reference positions differ by (10, 100, -10), but the routines measure from a point
// 80 above the reference, which makes the y difference 20.
void plant(Harness& h, int32_t timer = 0) {
    h.rdram.write_words(current_object, {obj});
    h.rdram.write_words(reference_object, {ref});
    h.rdram.write_words(obj + 0x14C, {0, 0, static_cast<uint32_t>(timer)});
    h.rdram.write(obj + 0x74, {0, 1});
    h.rdram.plant_table<float>(obj + 0xA0, {100.0f, 200.0f, 300.0f});
    h.rdram.plant_table<float>(ref + 0x20, {90.0f, 100.0f, 310.0f});
    h.rdram.write_words(obj + 0x68, {parent});
    h.rdram.write_words(parent + 0x68, {grand});
}
} // namespace

// The distance is the dot product of the vector at +0x100 with the offset from the raised
// reference point. Without the 80 added to the reference's y, the middle term would be -25 and the
// result -40.
TEST(Group13_173, SignedDistance) {
    Harness h;
    plant(h);
    h.rdram.plant_table<float>(obj + 0x100, {0.5f, -0.25f, 2.0f});
    h.sets_float({0}).call(func_802EBF70);
    // d = (10, 20, -10): 5 - 5 - 20.
    EXPECT_EQ(h.f0(), -20.0f);
}

TEST(Group13_173, PlaneSetUp) {
    // Each draw gives 4096 plus the whole part of draw * 4096: 0.5 gives 6144 and 0 gives 4096.
    // The largest float below 1 gives 4095.9998, cut to 4095, so the top value is 8191 and 8192 is
    // never reached.
    const float draws[] = {0.5f, 0.0f, 0.99999994f};
    int draw = 0;
    Fake<fn::func_8029F464> animate;
    // Hands out the draws in call order through f0. The array has three entries, so the routine
    // may ask for at most three numbers.
    Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, draws[draw++]); });
    Fake<fn::func_802EBF70> distance([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -7.25f); });
    Harness h;
    plant(h);
    plant_sine_table(h);
    // The upper halves hold 1 and 2 on purpose: only the low 16 bits are the angle, so these must
    // act as 0x2000 and 0x3000.
    h.rdram.write_words(obj + 0xD0, {0x00012000, 0x0, 0x00023000});
    h.call(func_802EC030, {{obj + 0xF4, 28}});
    EXPECT_EQ(animate.calls()[0].a[0], 0u);
    EXPECT_EQ(h.rdram.word(obj + 0xF4), 6144u);
    EXPECT_EQ(h.rdram.word(obj + 0xF8), 4096u);
    EXPECT_EQ(h.rdram.word(obj + 0xFC), 8191u);
    // A 16-bit angle loses its low four bits to index 4096 floats: 0x2000 becomes entry 512, at
    // byte offset 0x800. The cosine base is 0x1000 bytes further on, which is 1024 entries or a
    // quarter turn.
    auto sn = [&](uint16_t t) { return h.rdram.f32(0x80386000 + 4 * (t >> 4)); };
    auto cs = [&](uint16_t t) { return h.rdram.f32(0x80387000 + 4 * (t >> 4)); };
    EXPECT_EQ(h.rdram.f32(obj + 0x100), -(cs(0x2000) * sn(0x3000)));
    EXPECT_EQ(h.rdram.f32(obj + 0x104), cs(0x2000) * cs(0x3000));
    EXPECT_EQ(h.rdram.f32(obj + 0x108), sn(0x2000));
    // The starting distance is stored beside the normal, so that the crossing test has an earlier
    // value to compare its sign with.
    EXPECT_EQ(h.rdram.f32(obj + 0x10C), -7.25f);
}

TEST(Group13_173, CrossingCount) {
    constexpr uint32_t counter = 0x8033D488 + 0x260 * 38;
    struct Case {
        float d, last;
        uint32_t within;
        uint32_t parent_obj;
        int32_t remembered, pass, count;
        int32_t next_count, next_remembered;
        bool sound;
        uint32_t state;
    };
    // A crossing needs distances of opposite sign; a zero on either side does not count. A pass is
    // in order when remembered + 1 equals pass, as with 4 and 5. A restart leaves the remembered
    // number alone, so 3 stays 3, while a counted pass stores its own number.
    const Case cases[] = {
        {-1.0f, 2.0f, 1, parent, 4, 5, 2, 3, 5, true, 1},   // in order: counted with its sound
        {1.0f, -2.0f, 1, parent, 4, 5, 5, 6, 5, false, 1},  // the sixth pass is silent
        {-1.0f, 2.0f, 1, parent, 3, 5, 2, 0, 3, false, 1},  // out of order: the count restarts
        {-1.0f, 2.0f, 1, parent, 3, 5, 0, 1, 5, true, 1},   // out of order from zero still counts
        {0.0f, 2.0f, 1, parent, 4, 5, 2, 2, 4, false, 0},   // no sign change
        {-1.0f, 0.0f, 1, parent, 4, 5, 2, 2, 4, false, 0},
        {-1.0f, 2.0f, 0, parent, 4, 5, 2, 2, 4, false, 0},  // not within the radius
        {-1.0f, 2.0f, 1, 0, 4, 5, 2, 2, 4, false, 1},       // no parent
    };
    for (const Case& c : cases) {
        Fake<fn::func_802EBF70> distance([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.d); });
        Fake<fn::func_802E52B8> within([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.within); });
        Fake<fn::func_802E5C6C> mark;
        Fake<fn::func_8031EB00> sound;
        Harness h;
        plant(h);
        h.rdram.write_f64(0x803385B8, 0.5);
        h.rdram.write_words(obj + 0x68, {c.parent_obj});
        h.rdram.write_f32(obj + 0x10C, c.last);
        h.rdram.write_words(obj + 0x110, {static_cast<uint32_t>(c.pass)});
        h.rdram.write_words(counter + 0xF8, {static_cast<uint32_t>(c.remembered)});
        h.rdram.write_words(parent + 0x1AC, {static_cast<uint32_t>(c.count)});
        // The float goes in f12 and uses up the first argument slot, so the counting object
        // arrives in a1 and a0 is only a filler.
        h.args({0, counter}).float_args(2.25f).call(func_802EC200, {{obj + 0x10C, 4}, {obj + 0x14C, 4}, {parent + 0x1AC, 4}, {counter + 0xF8, 4}});
        ASSERT_EQ(within.calls().size(), 1u);
        // The radius test runs even when the sign has not changed. Its y is 100 + 80 = 180, the
        // same raised point as in the distance.
        EXPECT_EQ(within.calls()[0].a, (std::array<uint32_t, 4>{obj, bits(90.0f), bits(180.0f), bits(310.0f)}));
        EXPECT_EQ(within.calls()[0].stack[0], 330u); // (2.25 + 0.5) * 120
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(parent + 0x1AC)), c.next_count) << c.d << " " << c.remembered;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(counter + 0xF8)), c.next_remembered);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            // The count is added above bit 16 of the sound number, so each pass has its own sound:
            // count 3 gives 0x702F2081 + 0x30000 = 0x70322081.
            EXPECT_EQ(sound.calls()[0].a[0], 0x702F2081u + (static_cast<uint32_t>(c.next_count) << 16));
            EXPECT_EQ(sound.calls()[0].a[1], 0x803331F0u);
            EXPECT_EQ(mark.calls()[0].a, (std::array<uint32_t, 4>{static_cast<uint32_t>(c.next_count), 0, static_cast<uint32_t>(-40), 0}));
        }
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state);
        // The new distance is kept in every case, counted or not; otherwise one crossing would be
        // seen again in the next frame.
        EXPECT_EQ(h.rdram.f32(obj + 0x10C), c.d);
    }
}

TEST(Group13_173, RingFrame) {
    struct Case {
        int32_t timer, fade, count, remembered, pass;
        int32_t next_fade;
        bool inactive;
        float size;
        bool counts = false; // the crossing routine counts a pass in this frame
    };
    // size = 1 + 0.5 * t / 50, capped at 3 beyond 2.5.
    const Case cases[] = {
        {50, 10, 0, 0, 0, 10, false, 1.5f},    {150, 10, 0, 0, 0, 10, false, 2.5f},
        {151, 10, 0, 0, 0, 8, false, 3.0f},    {151, 4, 0, 0, 0, 2, true, 3.0f},
        {151, 5, 0, 0, 0, 3, false, 3.0f},     // a fade of 3 stays active
        {151, 4, 4, 6, 7, static_cast<int32_t>(std::trunc(0.0f)), true, 3.0f}, // computed below
        {20, 10, 4, 6, 8, 10, false, 1.2f},
        {151, 10, 4, 6, 7, 8, false, 3.0f, true}, // the pass counted now ends the pulse
    };
    for (const Case& c : cases) {
        // A counted pass: the parent's count goes up and the counting object remembers it.
        Fake<fn::func_802EC200> cross([&](uint8_t* rdram, velkor_context*) {
            if (c.counts) {
                sw(rdram, parent + 0x1AC, lw(rdram, parent + 0x1AC) + 1);
                sw(rdram, grand + 0xF8, lw(rdram, obj + 0x110));
            }
        });
        Fake<fn::func_802EC3D0> second;
        Fake<fn::func_802E5360> near;
        Harness h;
        plant(h, c.timer);
        plant_sine_table(h);
        // The size constants are read from memory as doubles, except the cap of 3.0, which is a
        // single float.
        h.rdram.write_f64(0x803385F0, 1.0);
        h.rdram.write_f64(0x803385E8, 0.5);
        h.rdram.write_f64(0x803385F8, 2.5);
        h.rdram.write_f32(0x80338600, 3.0f);
        h.rdram.write_words(obj + 0x17C, {static_cast<uint32_t>(c.fade)});
        h.rdram.write_words(parent + 0x1AC, {static_cast<uint32_t>(c.count)});
        h.rdram.write_words(grand + 0xF8, {static_cast<uint32_t>(c.remembered)});
        h.rdram.write_words(obj + 0x110, {static_cast<uint32_t>(c.pass)});
        h.call(func_802EC9F0, {{obj + 0x17C, 4}, {obj + 0x74, 2}, {obj + 0x1AC, 4}, {parent + 0x1AC, 4}, {grand + 0xF8, 4}});
        // Repeats the routine's mix of precisions: a float division, a double sum, then narrowing
        // to float. The results are compared exactly, so another rounding order could fail. At
        // timer 150 the size is exactly 2.5 and the strict comparison leaves it uncapped.
        const float t = static_cast<float>(c.timer) / 50.0f;
        float s = static_cast<float>(1.0 + 0.5 * static_cast<double>(t));
        if (2.5 < static_cast<double>(s)) {
            s = 3.0f;
        }
        EXPECT_EQ(s, c.size);
        ASSERT_EQ(cross.calls().size(), 1u);
        EXPECT_EQ(cross.calls()[0].f12, s);
        EXPECT_EQ(cross.calls()[0].a[1], grand);
        ASSERT_EQ(second.calls().size(), 1u);
        EXPECT_EQ(second.calls()[0].f12, s);
        EXPECT_EQ(near.calls()[0].a[1], 5000u);
        int32_t fade = c.next_fade;
        // The pulse needs a count of 4 and the next pass in order: 6 + 1 = 7 pulses, 6 against 8
        // does not.
        if (!c.counts && c.count == 4 && c.remembered + 1 == c.pass) {
            // The shift keeps only the low four bits of the timer, so the pulse repeats every 16
            // frames. For 151, 0x97000 is cut to 0x7000.
            const uint16_t angle = static_cast<uint16_t>(c.timer << 12);
            fade = static_cast<int32_t>(std::trunc(h.rdram.f32(0x80386000 + 4 * (angle >> 4)) * 200.0f + 50.0f));
        }
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x17C)), fade) << c.timer;
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.inactive ? 0u : 1u);
        EXPECT_EQ(h.rdram.f32(obj + 0x1AC), s);
    }
}
