// Camera shot steps (1): path extension, fixed views and chasing moves.
#include "camera_support.h"

#include <vector>

using namespace gvda;
using namespace camera_test;
using gvda::testing::Fake;
using gvda::testing::IndirectFake;

namespace {

constexpr uint32_t src = 0x80328000;
constexpr uint32_t dst = 0x80329000;
constexpr uint32_t followed = 0x80327000;

// func_802901A4 by its service text.
void fill_point(uint8_t* rdram, velkor_context* ctx) {
    // A point takes 8 bytes: index at +0, speed at +1 and three halfwords from +2. The index is
    // cut to a byte, so -1 is stored as 0xFF.
    const uint32_t p = gpr(ctx, reg::a0), triple = gpr(ctx, reg::a3);
    sb(rdram, p, static_cast<uint8_t>(gpr(ctx, reg::a1)));
    sb(rdram, p + 1, static_cast<uint8_t>(gpr(ctx, reg::a2)));
    for (uint32_t k = 0; k < 6; k += 2) {
        sh(rdram, p + 2 + k, lhu(rdram, triple + k));
    }
}

// func_802893F4 by its service text.
void approach_rate(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a0);
    float rate = bits_to_f32(gpr(ctx, reg::a2));
    // Capping the rate at 1 keeps a step from passing its target; at 1 the step covers the whole
    // gap.
    if (rate > 1.0f) {
        rate = 1.0f;
    }
    const float v = lwc1(rdram, at);
    swc1(rdram, at, v + rate * (bits_to_f32(gpr(ctx, reg::a1)) - v));
}

// func_8028CBF0 with no turn: destination = origin + offset.
void offset_unturned(uint8_t* rdram, velkor_context* ctx) {
    // The turn in a3 is ignored. Each component is read before it is written, so destination and
    // origin may be the same address.
    for (uint32_t k = 0; k < 12; k += 4) {
        swc1(rdram, gpr(ctx, reg::a0) + k, lwc1(rdram, gpr(ctx, reg::a1) + k) + lwc1(rdram, gpr(ctx, reg::a2) + k));
    }
}

// One result of func_8037A69C: d goes out through the pointer in a2, p through a3 and y through
// the first stack argument.
struct Measured {
    float d;
    int16_t p, y;
};

// func_8037A69C giving the listed results call after call.
auto measures(std::vector<Measured> list) {
    return [list, n = size_t{0}](uint8_t* rdram, velkor_context* ctx) mutable {
        // The list needs at least one entry. When it runs out, the last entry is repeated, so a
        // one-entry list answers any number of calls alike.
        const Measured m = list[std::min(n++, list.size() - 1)];
        swc1(rdram, gpr(ctx, reg::a2), m.d);
        sh(rdram, gpr(ctx, reg::a3), static_cast<uint16_t>(m.p));
        sh(rdram, stack_arg(rdram, ctx, 0), static_cast<uint16_t>(m.y));
    };
}

// Fields are moved to and from emulated memory one at a time, so the layout of this struct on the
// host doesn't matter. An index of -1 marks the end of a path.
struct Point {
    int8_t index;
    uint8_t speed;
    int16_t x, y, z;
};

void plant_path(CameraHarness& h, uint32_t at, const std::vector<Point>& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        h.rdram.write(at + 8 * i, {static_cast<uint8_t>(path[i].index), path[i].speed});
        h.rdram.plant_table<int16_t>(at + 8 * i + 2, {path[i].x, path[i].y, path[i].z});
    }
}

std::vector<Point> read_path(CameraHarness& h, uint32_t at, size_t n) {
    std::vector<Point> out;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = at + 8 * static_cast<uint32_t>(i);
        out.push_back({static_cast<int8_t>(h.rdram.byte(p)), h.rdram.byte(p + 1), h.s16_at(p + 2), h.s16_at(p + 4),
                       h.s16_at(p + 6)});
    }
    return out;
}

// The comparison of two vectors of Point finds this operator through the namespace of Point, so
// both have to stay in the same namespace.
bool operator==(const Point& a, const Point& b) {
    return a.index == b.index && a.speed == b.speed && a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

TEST(Group12_121, PathExtension) {
    Fake<fn::func_802901A4> fill(fill_point);
    CameraHarness h;
    plant_path(h, src, {{0, 10, 1, 2, 3}, {1, 20, 4, 5, 6}, {2, 30, 7, 8, 9}, {-1, 40, 10, 11, 12}});
    // These words lie just past the eighth point; the first of them must survive, which shows that
    // the output ends at 64 bytes.
    h.rdram.write_words(dst + 8 * 8, {0xAAAAAAAA, 0xAAAAAAAA});
    h.args({dst, src}).call(func_802901FC, {{dst, 64}});
    // Four points become eight: the first is doubled, the end point keeps its speed of 40 but gets
    // index 0, and its position follows three more times at speed 0, the last one with index -1.
    const std::vector<Point> expected = {{0, 10, 1, 2, 3},  {0, 10, 1, 2, 3},    {1, 20, 4, 5, 6},   {2, 30, 7, 8, 9},
                                         {0, 40, 10, 11, 12}, {0, 0, 10, 11, 12}, {0, 0, 10, 11, 12}, {-1, 0, 10, 11, 12}};
    EXPECT_TRUE(read_path(h, dst, 8) == expected);
    EXPECT_EQ(h.rdram.word(dst + 64), 0xAAAAAAAAu);
    EXPECT_EQ(fill.calls().size(), 8u);
}

TEST(Group12_121, PathExtensionStopsAtIndexSixteen) {
    for (bool terminated : {true, false}) {
        Fake<fn::func_802901A4> fill(fill_point);
        CameraHarness h;
        std::vector<Point> path;
        for (int i = 0; i < 24; ++i) {
            path.push_back({static_cast<int8_t>(i == 16 && terminated ? -1 : i), static_cast<uint8_t>(i), static_cast<int16_t>(i),
                            0, 0});
        }
        plant_path(h, src, path);
        h.args({dst, src}).call(func_802901FC, {{dst, 21 * 8}});
        // Source point 16 ends the path whether its index is -1 or 16: one extra first point,
        // points 0 to 15, point 16 and its three repeats make 1 + 16 + 1 + 3 = 21.
        ASSERT_EQ(fill.calls().size(), 21u);
        const auto out = read_path(h, dst, 21);
        EXPECT_EQ(out[16].x, 15);
        EXPECT_EQ(out[17].speed, 16);
        EXPECT_EQ(out[17].x, 16);
        EXPECT_EQ(out[20].index, -1);
        EXPECT_EQ(out[20].x, 16);
    }
}

TEST(Group12_121, FixedView) {
    Fake<fn::func_80378840> set;
    CameraHarness h;
    h.args({camera}).call(func_80290C44);
    ASSERT_EQ(set.calls().size(), 2u);
    EXPECT_EQ(set.calls()[0].a,
              (std::array<uint32_t, 4>{camera + 4, f32_to_bits(-26.0f), f32_to_bits(0.0f), f32_to_bits(-137.0f)}));
    EXPECT_EQ(set.calls()[1].a,
              (std::array<uint32_t, 4>{camera + 0x10, f32_to_bits(165.0f), f32_to_bits(4725.0f), f32_to_bits(324.0f)}));
}

TEST(Group12_121, FollowedObjectRise) {
    for (int16_t timer : {int16_t{0}, int16_t{1}}) {
        Fake<fn::func_8029A2F8> timed(timed_call);
        IndirectFake routine(0x80291074);
        Fake<fn::func_802893F4> approach(approach_rate);
        Fake<fn::func_8029053C> look;
        CameraHarness h;
        h.s16(0x8033CA5C, timer);
        h.rdram.write_words(0x8032DF24, {followed});
        h.rdram.write_f32(followed + 0xA4, 100.0f);
        h.rdram.write_f32(camera + 0x14, 35.0f);
        h.rdram.write_f32(camera + 0x08, 25.0f);
        h.args({camera}).call(func_80291108, {{camera + 4, 24}});
        // func_8029A2F8 gets 0 in both a2 and a3, and the routine it is handed runs at timer 0 but
        // not at timer 1. The approaches and the look request below happen at both.
        EXPECT_EQ(timed.calls()[0].a, (std::array<uint32_t, 4>{0x80291074, camera, 0, 0}));
        ASSERT_EQ(routine.calls().size(), timer == 0 ? 1u : 0u);
        ASSERT_EQ(approach.calls().size(), 2u);
        // a3 is compared with its own recorded value, which lets the whole array be compared while
        // leaving that register open.
        EXPECT_EQ(approach.calls()[0].a, (std::array<uint32_t, 4>{camera + 0x14, f32_to_bits(135.0f), f32_to_bits(0.02f),
                                                                approach.calls()[0].a[3]}));
        EXPECT_EQ(approach.calls()[1].a[0], camera + 0x08);
        EXPECT_EQ(approach.calls()[1].a[1], f32_to_bits(225.0f));
        EXPECT_EQ(approach.calls()[1].a[2], f32_to_bits(0.15f));
        // The step from 35 toward 135 at rate 0.02 gives 37. The expression follows the order of
        // operations in approach_rate, so exact float equality can be asked for.
        EXPECT_EQ(h.rdram.f32(camera + 0x14), 35.0f + 0.02f * 100.0f);
        ASSERT_EQ(look.calls().size(), 1u);
        EXPECT_EQ(look.calls()[0].a, (std::array<uint32_t, 4>{camera, s16w(-8192), 8192, s16w(-8192)}));
        EXPECT_EQ(look.calls()[0].stack[0], 8192u);
    }
}

TEST(Group12_121, OrbitTowardSlotPointOne) {
    // The first measurement, to the slot point, supplies the targets; the second, to the camera,
    // supplies the values that move, so the order of this list matters.
    Fake<fn::func_8037A69C> measure(measures({{400.0f, 0x1000, 0x2000}, {100.0f, 0, 0}}));
    Fake<fn::func_802893F4> approach(approach_rate);
    Fake<fn::func_8037A788> place;
    CameraHarness h;
    h.args({camera}).call(func_802919DC);
    ASSERT_EQ(measure.calls().size(), 2u);
    EXPECT_EQ(measure.calls()[0].a[0], subject + 4);
    EXPECT_EQ(measure.calls()[0].a[1], 0x8033CA88u);
    EXPECT_EQ(measure.calls()[1].a[0], subject + 4);
    EXPECT_EQ(measure.calls()[1].a[1], camera + 0x10);
    ASSERT_EQ(place.calls().size(), 1u);
    // d 100 -> 130 (rate 0.1); p toward 0x1000 by 1/32 -> 128; y toward 0x2000 + 4608 by 1/20 -> 640.
    EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{subject + 4, camera + 0x10, f32_to_bits(130.0f), 128}));
    EXPECT_EQ(place.calls()[0].stack[0], 640u);
}

TEST(Group12_121, OffsetPushAndFocusAhead) {
    {
        Fake<fn::func_8028CBF0> turn;
        CameraHarness h;
        h.args({camera}).call(func_80291BF4);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{camera + 0x10, camera + 0x10, 0x8033CAAC, 0x8033CA7C}));
    }
    Fake<fn::func_8028CBF0> turn(offset_unturned);
    Fake<fn::func_80289610> ease;
    CameraHarness h;
    h.subject_at(1.0f, 2.0f, 3.0f);
    h.args({camera, f32_to_bits(-15.0f), f32_to_bits(0.2f)}).call(func_802921FC);
    ASSERT_EQ(turn.calls().size(), 1u);
    // The offset is built at an address the routine picks, so the test takes it from the recorded
    // argument and reads the three floats there after the call.
    const uint32_t offset = turn.calls()[0].a[2];
    EXPECT_EQ(turn.calls()[0].a[1], subject + 4);
    EXPECT_EQ(turn.calls()[0].a[3], subject + 0x10);
    EXPECT_EQ(h.rdram.f32(offset), 0.0f);
    EXPECT_EQ(h.rdram.f32(offset + 4), 100.0f);
    EXPECT_EQ(h.rdram.f32(offset + 8), -15.0f);
    ASSERT_EQ(ease.calls().size(), 1u);
    const auto& e = ease.calls()[0];
    EXPECT_EQ(e.a, (std::array<uint32_t, 4>{camera + 4, turn.calls()[0].a[0], f32_to_bits(0.2f), f32_to_bits(0.2f)}));
    EXPECT_EQ(e.stack[0], f32_to_bits(0.2f));
    // offset_unturned adds the offset to the subject at (1, 2, 3): 2 + 100 = 102 and 3 - 15 = -12.
    EXPECT_EQ(h.rdram.f32(e.a[1] + 4), 102.0f);
    EXPECT_EQ(h.rdram.f32(e.a[1] + 8), -12.0f);
}

TEST(Group12_121, DoubleAnchorChase) {
    struct Case {
        float rate, rate_after, d_after;
    };
    // The rate moves 2.5 toward 90 without passing it, then is taken off the measured distance of
    // 50, with 0 as the floor: 10 becomes 12.5 and leaves 37.5, while 95 becomes 92.5 and leaves
    // 0. From 89 the step is cut to 1.
    const Case cases[] = {{95.0f, 92.5f, 0.0f}, {10.0f, 12.5f, 37.5f}, {89.0f, 90.0f, 0.0f}};
    for (const Case& c : cases) {
        Fake<fn::func_802899CC> step(approach_f32);
        Fake<fn::func_8028CBF0> turn(offset_unturned);
        Fake<fn::func_8037A69C> measure(measures({{50.0f, 0x300, 0x400}}));
        Fake<fn::func_8037A788> place;
        Fake<fn::func_80289610> ease;
        CameraHarness h;
        h.subject_at(1000.0f, 0.0f, 0.0f);
        h.vec(0x8033CAF4, 1.0f, 2.0f, 3.0f);
        h.vec(0x8033CB18, 4.0f, 5.0f, 6.0f);
        h.rdram.write_f32(0x8033CB8C, c.rate);
        h.rdram.write_f32(0x803373DC, 0.03f);
        h.args({camera}).call(func_80292038, {{0x8033CB8C, 4}});
        EXPECT_EQ(h.rdram.f32(0x8033CB8C), c.rate_after);
        ASSERT_EQ(turn.calls().size(), 2u);
        // Both anchors lie at addresses the routine chooses. With the subject at x = 1000 they
        // come out at 1001 and 1004, which tells them apart.
        const uint32_t a = turn.calls()[0].a[0], b = turn.calls()[1].a[0];
        EXPECT_EQ(turn.calls()[0].a[2], 0x8033CAF4u);
        EXPECT_EQ(turn.calls()[1].a[2], 0x8033CB18u);
        EXPECT_EQ(turn.calls()[0].a[3], subject + 0x10);
        EXPECT_EQ(turn.calls()[1].a[1], subject + 4);
        EXPECT_EQ(turn.calls()[1].a[3], subject + 0x10);
        EXPECT_EQ(h.rdram.f32(a), 1001.0f);
        EXPECT_EQ(h.rdram.f32(b), 1004.0f);
        EXPECT_EQ(measure.calls()[0].a[0], a);
        EXPECT_EQ(measure.calls()[0].a[1], camera + 0x10);
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{a, camera + 0x10, f32_to_bits(c.d_after), 0x300}));
        EXPECT_EQ(place.calls()[0].stack[0], 0x400u);
        ASSERT_EQ(ease.calls().size(), 2u);
        EXPECT_EQ(ease.calls()[0].a, (std::array<uint32_t, 4>{camera + 0x10, a, f32_to_bits(0.01f), f32_to_bits(0.01f)}));
        EXPECT_EQ(ease.calls()[0].stack[0], f32_to_bits(0.03f));
        EXPECT_EQ(ease.calls()[1].a, (std::array<uint32_t, 4>{camera + 4, b, f32_to_bits(0.5f), f32_to_bits(0.8f)}));
        EXPECT_EQ(ease.calls()[1].stack[0], f32_to_bits(0.5f));
    }
}

TEST(Group12_121, PullBack) {
    struct Case {
        uint8_t item;
        int16_t selector;
        uint32_t pitch;
    };
    // Target 6144 gives 6144 / 16 = 384 after one step from 0, target 2048 gives 128.
    const Case cases[] = {{6, 10, 128}, {4, 14, 128}, {6, 14, 384}, {4, 10, 384}, {5, 10, 384}};
    // Only the pairs 6 with 10 and 4 with 14 give the smaller pitch. Swapping the selectors gives
    // 384, and so does item 5 with selector 10.
    for (const Case& c : cases) {
        // Both angles measure 0, so the first step shows as a plain fraction of the target, and
        // the distance of 500 has to come out 15 larger.
        Fake<fn::func_8037A69C> measure(measures({{500.0f, 0, 0}}));
        Fake<fn::func_802893F4> approach(approach_rate);
        Fake<fn::func_8037A788> place;
        CameraHarness h;
        h.rdram.write(0x8032DD84, {c.item});
        h.s16(0x8033BAC6, c.selector);
        h.s16(camera + 2, 0x800);
        h.args({camera}).call(func_80292868);
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{subject + 4, camera + 0x10, f32_to_bits(515.0f), c.pitch}))
            << int(c.item) << " " << c.selector;
        EXPECT_EQ(place.calls()[0].stack[0], 256u); // toward 0x800 by 1/8
    }
}
