// Object field and movement routines.
#include "object_lists.h"

#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

const uint32_t obj = object_at(5);
const uint32_t other = object_at(6);

} // namespace

TEST(Group13_137, BehaviourRecordAndFloatFields) {
    // Dropping the top byte makes the returned word differ from the argument, so the store at
    // +0x20C can be told apart from a copy of the argument.
    Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) & 0x00FFFFFF); });
    Harness h;
    h.rdram.write_words(current_object, {obj});
    h.args({0x13002000}).call(func_802A148C, {{obj + 0x20C, 4}});
    EXPECT_EQ(h.rdram.word(obj + 0x20C), 0x002000u);
    EXPECT_EQ(resolve.calls()[0].a[0], 0x13002000u);

    // The low half of the second argument is stored, and the current object's address goes to the
    // other word. The first argument is expected nowhere but in its home slot, the stack space
    // that the o32 convention reserves for a0 to a3.
    h.args({0xAAAA5555, 0x12345678}).call(func_802A1930, {{0x8033C53E, 2}, {0x8032DF30, 4}});
    EXPECT_EQ(h.rdram.half(0x8033C53E), 0x5678u);
    EXPECT_EQ(h.rdram.word(0x8032DF30), obj);
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0xAAAA5555u); // home slot

    h.float_args(1.5f, -2.25f).call(func_802A19C8, {{obj + 0x1F8, 8}});
    EXPECT_EQ(h.rdram.f32(obj + 0x1F8), 1.5f);
    EXPECT_EQ(h.rdram.f32(obj + 0x1FC), -2.25f);
}

TEST(Group13_137, HeightAboveTheThresholdFlagsTheReferenceObject) {
    // The test is strictly greater: 100.5 flags against a limit of 100, and 100 itself does not.
    // The third argument is the one compared.
    for (const auto& [height, flagged] : {std::pair{100.5f, true}, {100.0f, false}, {-3.0f, false}}) {
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(reference_object, {other});
        h.rdram.write_f32(obj + 0x15C, 100.0f);
        h.rdram.write_words(other + 0x134, {0x40});
        h.args({f32_to_bits(7.5f), f32_to_bits(-2.25f), f32_to_bits(height)}).call(func_802A1960, {{other + 0x134, 4}});
        // A flag replaces the word with 1 instead of adding a bit, so the planted 0x40 is gone;
        // without a flag it stays.
        EXPECT_EQ(h.rdram.word(other + 0x134), flagged ? 1u : 0x40u) << height;
        // The three arguments in their home slots.
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 0), f32_to_bits(7.5f));
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 4), f32_to_bits(-2.25f));
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 8), f32_to_bits(height));
    }
}

TEST(Group13_137, StandardMovementStep) {
    Fake<fn::func_802A21D4> step;
    Harness h;
    h.call(func_802A2320);
    ASSERT_EQ(step.calls().size(), 1u);
    EXPECT_EQ(step.calls()[0].a[0], 60u);
}

TEST(Group13_137, PlaceAndAnglesIntoARecord) {
    constexpr uint32_t out = 0x80300000;
    Harness h;
    h.rdram.plant_table<float>(other + 0xA0, {1, 2, 3});
    // Three angle words whose upper halves must be dropped: 0x00018001 ends up as the halfword
    // 0x8001.
    h.rdram.write_words(other + 0xC4, {0x00018001, 0xFFFFC000, 0x12340042});
    h.rdram.write_f32(other + 0xDC, 0.5f);
    h.args({out, other}).call(func_802A27B0, {{out + 0x1A, 6}, {out + 0x20, 12}});
    EXPECT_EQ(h.rdram.f32(out + 0x20), 1.0f);
    // The height is raised by the float at +0xDC: 2 + 0.5.
    EXPECT_EQ(h.rdram.f32(out + 0x24), 2.5f);
    EXPECT_EQ(h.rdram.f32(out + 0x28), 3.0f);
    EXPECT_EQ(h.rdram.half(out + 0x1A), 0x8001u);
    EXPECT_EQ(h.rdram.half(out + 0x1C), 0xC000u);
    EXPECT_EQ(h.rdram.half(out + 0x1E), 0x0042u);
}

TEST(Group13_137, AngularVelocitiesAndRecordClear) {
    Harness h;
    h.rdram.write_words(current_object, {obj});
    // These take three wrapping additions from the words at +0x114: 0x7FFFFFFF + 1 turns negative,
    // 10 - 10 gives 0, and -65536 + 131072 gives 0x00010000, so the sums are not cut to 16 bits.
    h.rdram.write_words(obj + 0xD0, {0x7FFFFFFF, 10, 0xFFFF0000});
    // the words after each triple are nonzero: only three angles move
    h.rdram.write_words(obj + 0x114, {1, 0xFFFFFFF6, 0x00020000, 0x55});
    h.rdram.write_words(obj + 0xDC, {0x66});
    h.call(func_802A2BC4, {{obj + 0xD0, 12}});
    EXPECT_EQ(h.rdram.word(obj + 0xDC), 0x66u);
    EXPECT_EQ(h.rdram.word(obj + 0xD0), 0x80000000u); // wraps in 32 bits
    EXPECT_EQ(h.rdram.word(obj + 0xD4), 0u);
    EXPECT_EQ(h.rdram.word(obj + 0xD8), 0x00010000u);

    constexpr uint32_t record = 0x80300000;
    // Filling 0x14 bytes and clearing 0x12 leaves a two-byte guard that shows the clear does not
    // run over its end.
    h.rdram.write(record, std::vector<uint8_t>(0x14, 0xCC));
    h.args({record}).call(func_802A2ED4, {{record, 0x12}});
    EXPECT_EQ(h.rdram.read(record, 0x12), std::vector<uint8_t>(0x12, 0));
    EXPECT_EQ(h.rdram.half(record + 0x12), 0xCCCCu);
}

TEST(Group13_137, TransformAndMove) {
    Fake<fn::func_802A2930> transform;
    // The fake writes the speeds into the object, so the routine must read them after this call;
    // speeds loaded earlier would miss these values.
    Fake<fn::func_802A3124> velocity([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t o = gpr(ctx, reg::a0);
        swc1(rdram, o + 0xAC, 1.0f);
        swc1(rdram, o + 0xB0, -2.0f);
        swc1(rdram, o + 0xB4, 0.25f);
    });
    Harness h;
    h.rdram.write_words(current_object, {obj});
    h.rdram.plant_table<float>(obj + 0xA0, {10, 20, 30});
    h.call(func_802A31E0, {{obj + 0xA0, 24}});
    ASSERT_EQ(transform.calls().size(), 1u);
    EXPECT_EQ((std::array<uint32_t, 3>{transform.calls()[0].a[0], transform.calls()[0].a[1], transform.calls()[0].a[2]}),
              (std::array<uint32_t, 3>{obj, 44, 15}));
    EXPECT_EQ(velocity.calls()[0].a[0], obj);
    EXPECT_EQ(gvda::testing::call_log()[0].callee, fn::func_802A2930);
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), 11.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 18.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), 30.25f);
}

TEST(Group13_137, BurstOfChildren) {
    constexpr uint32_t params = 0x80300000;
    struct Case {
        int8_t count;
        int16_t objects;
        size_t spawned;
    };
    const Case cases[] = {{3, 0, 3}, {12, 150, 12}, {12, 151, 10}, {8, 151, 8}, {5, 211, 0}, {5, 210, 5}, {0, 0, 0}, {-4, 0, 0}};
    // With more than 150 objects a burst is cut to 10, so 12 becomes 10 and 8 stays 8; with more
    // than 210 nothing spawns. A count of -4 also spawns nothing, so the byte is signed.
    for (const Case& c : cases) {
        std::vector<uint32_t> children;
        Fake<fn::func_8029EDCC> spawn([&](uint8_t*, velkor_context* ctx) {
            // Children take consecutive slots from object_at(20), which is why one range of 12
            // objects covers the largest case.
            const uint32_t child = object_at(20 + static_cast<uint32_t>(children.size()));
            children.push_back(child);
            set_gpr(ctx, reg::v0, child);
        });
        // A different fraction per draw fixes the order in which the routine draws: swapping the
        // speed and rise draws would give other results.
        float next_random = 0.25f;
        Fake<fn::func_80383CB4> fraction([&](uint8_t*, velkor_context* ctx) {
            set_f32(ctx, 0, next_random);
            next_random += 0.125f;
        });
        Fake<fn::func_80383BB0> random([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0xFFFF9ABC); });
        // Copies the three size arguments into the child at +0x2C so that the scale can be read
        // back from memory.
        Fake<fn::func_8029F3D0> scale([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t k = 0; k < 3; ++k) {
                sw(rdram, gpr(ctx, reg::a0) + 0x2C + 4 * k, gpr(ctx, reg::a1 + k));
            }
        });
        Harness h;
        h.rdram.write_words(current_object, {obj});
        write_s16(h, 0x80361168, c.objects);
        h.rdram.write_f32(0x8033782C, 2.0f);
        h.rdram.write_f32(0x80337828, 4.0f);
        // The record mixes signed and unsigned bytes: 0xFE is read as -2, 0xF6 as a height offset
        // of -10, 0xFC as a rise of -4 and 0xFF as -1.0, while 200 stays 200 in the spawn call.
        h.rdram.write(params, {0xFE, static_cast<uint8_t>(c.count), 200, 0xF6, 5, 8, 0xFC, 16, 3, 0xFF});
        h.rdram.plant_table<float>(params + 0x0C, {1.5f, 0.5f});
        for (uint32_t k = 0; k < 12; ++k) {
            h.rdram.write_f32(object_at(20 + k) + 0xA4, 100.0f);
        }
        h.args({params}).call(func_802A32AC, {{object_at(20), 12 * object_size}});
        ASSERT_EQ(children.size(), c.spawned) << int{c.count} << " with " << c.objects;
        if (c.spawned == 0) {
            continue;
        }
        const uint32_t first = children[0];
        EXPECT_EQ(spawn.calls()[0].a[0], obj);
        EXPECT_EQ(spawn.calls()[0].a[1], 200u);
        EXPECT_EQ(spawn.calls()[0].a[2], 0x130007DCu);
        EXPECT_EQ(h.rdram.word(first + 0x144), 0xFFFFFFFEu);
        EXPECT_EQ(h.rdram.word(first + 0xC8), 0xFFFF9ABCu);
        EXPECT_EQ(h.rdram.f32(first + 0xE4), 3.0f);
        EXPECT_EQ(h.rdram.f32(first + 0x12C), -1.0f);
        EXPECT_EQ(h.rdram.f32(first + 0xA4), 90.0f);
        // Randoms 0.25 (scale), 0.375 (speed), 0.5 (rise) for the first child.
        EXPECT_EQ(h.rdram.f32(first + 0xB8), 8 * 0.375f + 5);
        EXPECT_EQ(h.rdram.f32(first + 0xB0), 16 * 0.5f - 4);
        // The first child's scale is 2 * 1.5 + 4 * 0.5 * 0.25 = 3.5, the same on all three axes.
        const float s = 2.0f * 1.5f + 4.0f * 0.5f * 0.25f;
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(h.rdram.f32(first + 0x2C + 4 * k), s);
        }
        EXPECT_EQ(fraction.calls().size(), 3 * c.spawned);
    }
}

// The scale is (k1 * base) + (k2 * random) * r1 in single precision: 0x3F78E8A8 here, where
// k2 * (random * r1) or the sum in double round otherwise.
TEST(Group13_137, BurstScaleGroupsItsProductsAsStated) {
    constexpr uint32_t params = 0x80300000;
    Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, object_at(20)); });
    // One fixed fraction for all draws makes the result independent of the draw order, which
    // leaves the grouping of the products to decide the last bits.
    Fake<fn::func_80383CB4> fraction([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.77f); });
    Fake<fn::func_80383BB0> random([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    Fake<fn::func_8029F3D0> scale;
    Harness h;
    h.rdram.write_words(current_object, {obj});
    write_s16(h, 0x80361168, 0);
    h.rdram.write_f32(0x8033782C, 0.3f);
    h.rdram.write_f32(0x80337828, 0.9f);
    h.rdram.write(params, {0, 1, 7, 0, 0, 0, 0, 0, 0, 0});
    h.rdram.plant_table<float>(params + 0x0C, {0.7f, 1.1f});
    h.args({params}).call(func_802A32AC, {{object_at(20), object_size}});
    ASSERT_EQ(scale.calls().size(), 1u);
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(scale.calls()[0].a[k], 0x3F78E8A8u) << "a" << k;
    }
}

TEST(Group13_137, AbsoluteValue) {
    // 0x80000000 has no positive counterpart in 32 bits, so its negation wraps back to itself and
    // the result is still negative as a signed number.
    for (const auto& [in, out] : {std::pair<uint32_t, uint32_t>{5, 5}, {0xFFFFFFFB, 5}, {0, 0}, {0x80000000, 0x80000000},
                                  {0x7FFFFFFF, 0x7FFFFFFF}}) {
        Harness h;
        h.sets({reg::v0}).args({in}).call(func_802A3674);
        EXPECT_EQ(h.v0(), out) << in;
    }
}

TEST(Group13_137, ScaleInterpolationByAxisMask) {
    struct Case {
        uint32_t mask;
        int32_t timer, duration;
        float start, end;
    };
    const Case cases[] = {{7, 5, 10, 1, 3}, {2, 30, 10, 0.5f, 1}, {5, 0, 4, 2, -2}, {0, 5, 10, 1, 3}, {1, 3, 0, 1, 2},
                          {7, 2, 7, 0.1f, 0.7f}}; // the last rounds differently as (timer * d) / duration
    // Bit k of the mask selects axis k, so mask 5 changes x and z. The ratio is not clamped: timer
    // 30 over duration 10, from 0.5 to 1, runs past the end to 0.5 + 3 * 0.5 = 2.
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.plant_table<float>(obj + 0x2C, {9, 9, 9});
        h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(c.timer)});
        h.args({c.mask, static_cast<uint32_t>(c.duration), f32_to_bits(c.start), f32_to_bits(c.end)});
        h.call(func_802A3B40, {{obj + 0x2C, 12}});
        const float expected = c.start + static_cast<float>(c.timer) / static_cast<float>(c.duration) * (c.end - c.start);
        for (uint32_t k = 0; k < 3; ++k) {
            const float value = h.rdram.f32(obj + 0x2C + 4 * k);
            if ((c.mask >> k & 1) == 0) {
                EXPECT_EQ(value, 9.0f);
            } else if (c.duration == 0) {
                // With timer 3 the division 3 / 0 gives infinity under IEEE rules, and that
                // survives the product with 1 and the sum.
                EXPECT_TRUE(std::isinf(value)); // no trap on the zero duration
            } else {
                EXPECT_EQ(value, expected) << c.mask << " axis " << k;
            }
        }
    }
}
