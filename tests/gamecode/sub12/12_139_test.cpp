// Selector display-node routine, rising level, group normals and a phase counter.
#include "game_test_kit.h"
#include "sub12_support.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

TEST(Group12_139, PhaseCounter) {
    Harness h;
    // Plants the outside halfword that the counter watches; a change in it between two calls is
    // what moves the phase.
    auto watched = [&](uint16_t v) { h.rdram.plant_table<uint16_t>(0x8032DF08, {v}); };
    // Code 0 resets and code 1 updates; v0 must come back as 0 for both.
    auto run = [&](uint32_t code) {
        h.args({code, 0x80100000, 0x80100000}).sets({reg::v0}).call(func_802D2470, {{0x803312F0, 10}, {0x803612F0, 1}});
        EXPECT_EQ(h.v0(), 0u);
    };
    h.rdram.plant_table<uint16_t>(0x803312F8, {0xFF00});
    // The 8 beside the 9 has to survive, which shows that the reset clears a single byte here.
    h.rdram.write(0x803612F0, {9, 8});
    watched(5);
    run(0);
    EXPECT_EQ(h.rdram.half(0x803312F8), 0u);
    EXPECT_EQ(h.rdram.half(0x803312F4), 4u);
    EXPECT_EQ(h.rdram.half(0x803312F0), 5u);
    EXPECT_EQ(h.rdram.byte(0x803612F0), 0u);
    EXPECT_EQ(h.rdram.byte(0x803612F1), 8u);
    // An update first moves the halfword at 0x803312F0 to 0x803312F4 and then reads the watched
    // value again. Both are 5 here, so the phase stays 0; the 4 stored by the reset is overwritten
    // and causes no step.
    run(1); // unchanged since the reset
    EXPECT_EQ(h.rdram.half(0x803312F8), 0u);
    EXPECT_EQ(h.rdram.half(0x803312F4), 5u);
    // 5 becomes 6 and the phase gains 1024. The run after it compares 6 with 6 and adds nothing.
    watched(6);
    run(1);
    EXPECT_EQ(h.rdram.half(0x803312F8), 1024u);
    run(1);
    EXPECT_EQ(h.rdram.half(0x803312F8), 1024u);
    h.rdram.plant_table<uint16_t>(0x803312F8, {0xFF00});
    // 0xFF00 + 0x0400 = 0x10300, of which the halfword keeps 0x0300. The jump from 6 to 0xFFFF
    // adds the same 1024 as a change by one.
    watched(0xFFFF);
    run(1);
    EXPECT_EQ(h.rdram.half(0x803312F8), 0x0300u); // 16-bit wrap
    // A reset right after a change: the watched value minus 1 counts as the value before.
    watched(0);
    run(0);
    EXPECT_EQ(h.rdram.half(0x803312F4), 0xFFFFu);
}

// A group is a count followed by that many vertex numbers. The routine averages the vectors of a
// group, scales the mean to length 1 and stores three converted bytes at offsets 6 to 8 of a
// 10-byte record, leaving the bytes around them alone.
TEST(Group12_139, GroupNormals) {
    constexpr uint32_t vectors = 0x80300000, groups = 0x80301000, list = 0x80302000;
    Fake<fn::func_80323A50> root(sub12::sqrt_f12);
    std::vector<float> seen;
    Fake<fn::func_802D43F8> to_byte([&](uint8_t*, velkor_context* ctx) {
        seen.push_back(get_f32(ctx, 12));
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(std::lround(get_f32(ctx, 12) * 100.0f))));
    });
    Harness h;
    h.rdram.write_words(0x80361314, {vectors});
    h.rdram.write_words(0x80361310, {groups});
    h.rdram.plant_table<float>(vectors, {3.0f, 0.0f, 4.0f, 1.0f, 1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f, 0.7f, 0.1f});
    // Groups: {vertex 0}, {vertices 1, 2}, {vertex 3}, {vertices 4, 0, 4}.
    h.rdram.plant_table<int16_t>(list, {1, 0, 2, 1, 2, 1, 3, 3, 4, 0, 4});
    // There are five records for four groups, so that a write past the last group is noticed. 0xEE
    // marks the bytes to be replaced and 9 the byte after them.
    for (uint32_t i = 0; i < 5; ++i) h.rdram.write(groups + 10 * i, {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 0xEE, 9});
    // The group count is the low half of 0x10004, which is 4; the upper half must be ignored.
    h.args({list, 0x10004}).call(func_802D44BC, {{groups, 50}});
    EXPECT_EQ(h.rdram.read(groups + 6, 4), (std::vector<uint8_t>{60, 0, 80, 9}));      // (3, 0, 4) / 5
    EXPECT_EQ(h.rdram.read(groups + 16, 3), (std::vector<uint8_t>{100, 0, 0}));        // mean (1, 0, 0)
    EXPECT_EQ(h.rdram.read(groups + 26, 3), (std::vector<uint8_t>{0, 0, 0}));          // zero length
    EXPECT_EQ(h.rdram.read(groups + 46, 3), (std::vector<uint8_t>{0xEE, 0xEE, 0xEE})); // only four groups
    // Group 3 in the order the steps give: the sum vertex by vertex, the mean, then z z + (y y + x x).
    float x = 0.3f, y = 0.7f, z = 0.1f;
    // Single-precision addition rounds at each step, so the sum follows the list order 4, 0, 4.
    // EXPECT_EQ compares exactly, and a regrouped sum could differ in the last bit.
    x += 3.0f, y += 0.0f, z += 4.0f;
    x += 0.3f, y += 0.7f, z += 0.1f;
    x /= 3.0f, y /= 3.0f, z /= 3.0f;
    ASSERT_EQ(root.calls().size(), 4u);
    EXPECT_EQ(root.calls()[3].f12, z * z + (y * y + x * x));
    const float len = std::sqrt(z * z + (y * y + x * x));
    // Nine conversions for four groups: the zero-length group asks for a root, but its zeros are
    // stored without conversion. That puts the values of group 3 at indexes 6 to 8.
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[6], x / len);
    EXPECT_EQ(seen[7], y / len);
    EXPECT_EQ(seen[8], z / len);
}

// With bit 0 of A and bit 8 of B both clear, the level goes to the low value. With A's bit alone
// it climbs by the step, 100 to 120, and on reaching 130 it sets flag 0x100, the same bit that is
// tested in B. With B's bit alone the level and the state byte stay as they were.
TEST(Group12_139, RisingLevel) {
    struct Case {
        uint32_t a_value, b_word;
        float level_before, level_after;
        uint8_t state;
        bool flagged;
    };
    // Low 100, high 130, step 20; the state byte starts at 9.
    const Case cases[] = {
        {0x0, 0x000, 120.0f, 100.0f, 0, false},
        {0x3, 0x0FF, 100.0f, 120.0f, 2, false},  // bit 0 of A, bit 8 of B clear
        {0x1, 0x000, 110.0f, 130.0f, 2, true},   // reaches the high level
        {0x1, 0x100, 110.0f, 130.0f, 3, false},
        {0x2, 0x100, 110.0f, 110.0f, 9, false},  // B only: nothing changes
    };
    constexpr uint32_t rec = 0x80303000;
    for (const Case& c : cases) {
        Fake<fn::func_8027A1C8> saved([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.a_value); });
        Fake<fn::func_8027A16C> flags([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.b_word); });
        Fake<fn::func_8027A0A8> set_flag;
        Harness h;
        // The lookup is expected to get 2 as its first argument, one less than this halfword.
        h.rdram.plant_table<int16_t>(0x8032DDF4, {3});
        // No row writes 9 as a state, so an untouched byte can be told from a written one.
        h.rdram.write(0x8036131C, {9});
        h.rdram.write_f32(rec + 0x10, c.level_before);
        // The three floats travel in integer registers, hence their bit patterns.
        h.args({rec, f32_to_bits(100.0f), f32_to_bits(130.0f), f32_to_bits(20.0f)}).call(func_802D57A8, {{rec + 0x10, 4}, {0x8036131C, 1}});
        ASSERT_EQ(saved.calls().size(), 1u);
        EXPECT_EQ(saved.calls()[0].a[0], 2u);
        EXPECT_EQ(saved.calls()[0].a[1], 8u);
        EXPECT_EQ(h.rdram.f32(rec + 0x10), c.level_after) << c.a_value << " " << c.b_word;
        EXPECT_EQ(h.rdram.byte(0x8036131C), c.state);
        ASSERT_EQ(set_flag.calls().size(), c.flagged ? 1u : 0u);
        if (c.flagged) {
            EXPECT_EQ(set_flag.calls()[0].a[0], 0x100u);
        }
    }
}

TEST(Group12_139, SelectorNodeRoutine) {
    constexpr uint32_t node = 0x80304000, table = 0x80305000, rec = 0x80306000;
    struct Case {
        uint32_t code, parameter;
        float family;
        bool level;
        fn::Id decider;
    };
    // The float at rec + 8 becomes an integer whose low 16 bits decide. 0.5 gives 0 and leads to
    // func_802D59A8; 65536 is 0x10000, whose low half is 0 as well; -1.5 gives -1 and leads to
    // func_802D5AA0. The level update belongs to parameter 0x107: 0x103 and 0x207 differ from it
    // in one index each and skip it.
    const Case cases[] = {
        {1, 0x00000107, 0.5f, true, fn::func_802D59A8},
        {1, 0x00000103, 3.0f, false, fn::func_802D5AA0},
        {1, 0x00000107, 65536.0f, true, fn::func_802D59A8},  // low 16 bits 0
        {1, 0x00000107, -1.5f, true, fn::func_802D5AA0},
        {1, 0x00000207, 1.0f, false, fn::func_802D5AA0},
        {2, 0x00000107, 1.0f, false, fn::count},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) | 0x80000000); });
        Fake<fn::func_802D57A8> level;
        Fake<fn::func_802D58E4> layer;
        Fake<fn::func_802D593C> data([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80400000); });
        Fake<fn::func_802D3A2C> bits;
        Fake<fn::func_802D59A8> first;
        Fake<fn::func_802D5AA0> second;
        Fake<fn::func_802D5778> clear;
        Harness h;
        // The parameter holds two indexes. 0x107 means table pointer 1 and entry 7 in that table.
        const uint32_t hh = (c.parameter >> 8) & 0xFF, e = c.parameter & 0xFF;
        h.rdram.write_words(node + 0x18, {c.parameter});
        h.rdram.write_words(0x8033134C + 4 * hh, {table});
        // The table stores the address without its top byte. The faked resolver adds 0x80000000,
        // and the calls that follow must get the complete address.
        h.rdram.write_words(table + 4 * e, {rec & 0x00FFFFFF});
        h.rdram.write_f32(rec + 0x08, c.family);
        h.args({c.code, node, 0}).sets({reg::v0}).call(func_802D5B98);
        if (c.code != 1) {
            ASSERT_EQ(clear.calls().size(), 1u);
            EXPECT_EQ(clear.calls()[0].a[0], rec);
            EXPECT_TRUE(bits.calls().empty());
            EXPECT_EQ(h.v0(), 0u);
            continue;
        }
        const auto& log = gvda::testing::call_log();
        std::vector<fn::Id> order;
        for (const auto& call : log) order.push_back(call.callee);
        // The full order is compared. The trigger bits must be refreshed by func_802D3A2C before a
        // decider reads them, and the level update comes ahead of both.
        std::vector<fn::Id> expected = {fn::func_80277F50};
        if (c.level) expected.push_back(fn::func_802D57A8);
        expected.insert(expected.end(), {fn::func_802D58E4, fn::func_802D593C, fn::func_802D3A2C, c.decider});
        EXPECT_EQ(order, expected) << c.family;
        if (c.level) {
            EXPECT_EQ(level.calls()[0].a, (std::array<uint32_t, 4>{rec, f32_to_bits(3456.0f), 0x45ACCCCD, f32_to_bits(20.0f)}));
        }
        EXPECT_EQ(layer.calls()[0].a[0], node);
        EXPECT_EQ(layer.calls()[0].a[1], rec);
        EXPECT_EQ(log.back().a[0], rec);
        EXPECT_EQ(log.back().a[1], table);
        // The result is the value func_802D593C returned, carried past the two calls made after
        // it.
        EXPECT_EQ(h.v0(), 0x80400000u);
    }
}
