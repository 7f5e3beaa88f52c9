// Selector records: trigger bits and switching between stored alternatives.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Address of the record that the tests hand to the code under test; offsets such as rec + 4 or rec
// + 0x74 are fields inside it.
constexpr uint32_t rec = 0x80300000;
// Nothing is planted here: the tests check that this address is passed on unchanged, so none of
// them may depend on what lies behind it.
constexpr uint32_t ptr = 0x80301000;

// The current code is a signed halfword and the current height a float, both at fixed addresses
// outside the record, so a test sets them through code() and height() before it makes the call.
struct Selector : Harness {
    Selector() { rdram.plant_table<int16_t>(rec, {2}); }
    void code(int16_t c) { rdram.plant_table<int16_t>(0x80361300, {c}); }
    void height(float h) { rdram.write_f32(0x80361308, h); }
    uint8_t byte(uint32_t off) { return rdram.byte(rec + off); }
};

} // namespace

// The call moves byte 5 into byte 4, puts the bit for the current code in byte 5 and leaves in
// byte 6 the bits that are set now but were clear before. The codes form two runs of three, 172 to
// 174 and 217 to 219; 169, 175 and 220 lie outside them and must give 0.
TEST(Group12_138, TriggerBitsByCode) {
    struct Case {
        int16_t code;
        uint8_t bits;
    };
    const Case cases[] = {{172, 0x20}, {173, 0x10}, {174, 0x08}, {217, 0x04}, {218, 0x02}, {219, 0x01}, {175, 0}, {169, 0}, {220, 0}};
    for (const Case& c : cases) {
        Selector h;
        h.code(c.code);
        // The old value 0x41 contains bit 0x01, so code 219 gives byte 5 = 0x01 but byte 6 = 0x01
        // & ~0x41 = 0, whereas code 172 gives 0x20 in both.
        h.rdram.write(rec + 4, {0x77, 0x41});
        h.args({rec}).call(func_802D3A2C, {{rec + 4, 3}, {rec + 0x6E, 3}});
        EXPECT_EQ(h.byte(4), 0x41u) << c.code;
        EXPECT_EQ(h.byte(5), c.bits) << c.code;
        EXPECT_EQ(h.byte(6), c.bits & ~0x41u);
    }
}

TEST(Group12_138, RisingBitsAndHeightFlagOverFrames) {
    // One Selector serves all frames, because the rising values depend on the bytes that the
    // previous call left in the record.
    Selector h;
    h.code(217);
    h.rdram.write_f32(rec + 0x14, 100.0f);
    struct Frame {
        float height;
        uint8_t bits, rising, below, rising_below;
    };
    // The threshold is 100.0 and the comparison is strict: 100.0 is not below, 99.0 is and sets
    // both flags, 50.0 is still below so byte 0x70 drops to 0, and 200.0 clears byte 0x6F too.
    // Code 217 holds throughout, so its bit rises in the first frame alone.
    const Frame frames[] = {{100.0f, 0x04, 0x04, 0, 0}, {99.0f, 0x04, 0, 1, 1}, {50.0f, 0x04, 0, 1, 0}, {200.0f, 0x04, 0, 0, 0}};
    for (const Frame& f : frames) {
        h.height(f.height);
        h.args({rec}).call(func_802D3A2C, {{rec + 4, 3}, {rec + 0x6E, 3}});
        EXPECT_EQ(h.byte(5), f.bits);
        EXPECT_EQ(h.byte(6), f.rising) << f.height;
        EXPECT_EQ(h.byte(0x6F), f.below) << f.height;
        EXPECT_EQ(h.byte(0x70), f.rising_below) << f.height;
    }
}

TEST(Group12_138, HeightValue) {
    struct Case {
        float height, expected;
        // The last row overrides this with -20. Its raw result -10 lies above that bound, so
        // testing the bound first would return -20 instead of 0.
        float bound = 80.0f;
    };
    // Threshold 100, bound 80; a bound below 0 still leaves a height below 0 at 0 (0 is tested first).
    const Case cases[] = {{40.0f, 0.0f}, {50.0f, 0.0f}, {60.0f, 10.0f}, {129.5f, 79.5f}, {130.0f, 80.0f}, {500.0f, 80.0f},
                          {40.0f, 0.0f, -20.0f}};
    for (const Case& c : cases) {
        Selector h;
        h.rdram.write_f32(rec + 0x14, 100.0f);
        h.rdram.write_f32(rec + 0x74, c.bound);
        h.height(c.height);
        h.args({rec}).sets_float({0}).call(func_802D2A74);
        EXPECT_EQ(h.f0(), c.expected) << c.height;
    }
}

TEST(Group12_138, ComputedValueByCode) {
    struct Case {
        uint32_t code;
        float expected;
        fn::Id callee;
    };
    // The low byte of the code selects the source. 30 and 40 go to a helper each; 0x132 has low
    // byte 50 and takes 50 percent of the float at rec + 0x74, 75.0 * 0.5 = 37.5, without a
    // helper. fn::count marks a row that expects no call.
    const Case cases[] = {{30, 1.25f, fn::func_802D2C40}, {40, 2.5f, fn::func_802D2D80}, {0x132, 37.5f, fn::count}};
    for (const Case& c : cases) {
        Fake<fn::func_802D2C40> by_bits([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 1.25f); });
        Fake<fn::func_802D2D80> by_height([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 2.5f); });
        Selector h;
        h.rdram.write_f32(rec + 0x74, 75.0f);
        h.args({rec, c.code}).sets_float({0}).call(func_802D2DFC);
        EXPECT_EQ(h.f0(), c.expected) << c.code;
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), c.callee == fn::count ? 0u : 1u);
        if (!log.empty()) {
            EXPECT_EQ(log[0].callee, c.callee);
            EXPECT_EQ(log[0].a[0], rec);
        }
    }
    Fake<fn::func_802D2C40> by_bits;
    Fake<fn::func_802D2D80> by_height;
    Selector h;
    // Code 45 lies between the handled values and must reach neither helper; f0 is not checked for
    // it.
    h.args({rec, 45}).call(func_802D2DFC);
    EXPECT_TRUE(gvda::testing::call_log().empty());
}

TEST(Group12_138, SwitchToAnAlternative) {
    for (uint32_t k : {1u, 2u, 3u, 0x102u}) {
        Fake<fn::func_802D29C0> records;
        Fake<fn::func_802D2C40> by_bits([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 1.25f); });
        Fake<fn::func_802D2B84> second([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -4.5f); });
        Selector h;
        // Four slots of three words each. The switch copies word number pick of a slot over its
        // word 0: k = 0x102 counts as 2, so slot 3 then begins with 0x302. k = 3 is above 2, so
        // the first words stay, yet byte 7 still records 3.
        for (uint32_t v = 0; v < 4; ++v) h.rdram.write_words(rec + 0x1C + 12 * v, {0x100 * v, 0x100 * v + 1, 0x100 * v + 2});
        h.rdram.write_f32(rec + 0x4C, 9.0f);
        h.rdram.write_words(0x80361308, {0x43210000});
        // The high bytes of the three codes must be ignored: 0x11E acts as 30, 0x23C as 60 and
        // 0x164 as 100.
        h.args({k, rec, ptr, 0x11E}).stack_args({0x23C, 0x164}).call(func_802D2EB8, {{rec, 0x60}, {0x80330F3C, 4}, {0x80361318, 4}});
        const uint32_t pick = (k & 0xFF) <= 2 ? (k & 0xFF) : 0;
        for (uint32_t v = 0; v < 4; ++v) EXPECT_EQ(h.rdram.word(rec + 0x1C + 12 * v), 0x100 * v + pick) << k;
        EXPECT_EQ(h.byte(7), k & 0xFF);
        ASSERT_EQ(records.calls().size(), 1u);
        EXPECT_EQ(records.calls()[0].a[0], rec);
        EXPECT_EQ(records.calls()[0].a[1], ptr);
        ASSERT_EQ(second.calls().size(), 1u);
        EXPECT_EQ(second.calls()[0].a[1], 0x3Cu); // 60
        EXPECT_EQ(h.rdram.f32(rec + 0x50), 1.25f); // code 30
        EXPECT_EQ(h.rdram.f32(rec + 0x54), -4.5f);
        EXPECT_EQ(h.rdram.word(0x80330F3C), 0x43210000u);
        EXPECT_EQ(h.rdram.f32(rec + 0x4C), 0.0f); // 0x164: low byte 100
        EXPECT_EQ(h.rdram.word(0x80361318), rec);
    }
    Fake<fn::func_802D29C0> records;
    Fake<fn::func_802D2B84> second;
    Selector h;
    h.rdram.write_f32(rec + 0x4C, 9.0f);
    h.rdram.write_f32(rec + 0x74, 10.0f);
    // A last code of 99 instead of 100 leaves the float at rec + 0x4C alone, and the first code 50
    // stores half of 10.0 at rec + 0x50.
    h.args({1, rec, ptr, 50}).stack_args({70, 99}).call(func_802D2EB8, {{rec, 0x60}, {0x80330F3C, 4}, {0x80361318, 4}});
    EXPECT_EQ(h.rdram.f32(rec + 0x4C), 9.0f);
    EXPECT_EQ(h.rdram.f32(rec + 0x50), 5.0f);
}

TEST(Group12_138, Deciders) {
    struct Case {
        velkor_func_t* decider;
        uint8_t bits, rising, rising_below;
        int32_t k; // 0: no switch
        uint32_t first, second;
    };
    // Bits 0x38 ask for alternative 1 and bits 0x07 for alternative 2. In these rows func_802D2FFC
    // follows the rising byte. func_802D34FC takes a rising bit of the first group, or else a held
    // bit of the second at the moment the height drops below. func_802D36AC reacts to that last
    // condition and ignores the first group.
    const Case cases[] = {
        {func_802D2FFC, 0x10, 0x10, 0, 1, 30, 60}, {func_802D2FFC, 0x21, 0x21, 0, 1, 30, 60},
        {func_802D2FFC, 0x02, 0x02, 0, 2, 30, 60}, {func_802D2FFC, 0x3F, 0x00, 1, 0, 0, 0},
        {func_802D34FC, 0x08, 0x08, 1, 1, 40, 70}, {func_802D34FC, 0x01, 0x00, 1, 2, 40, 70},
        {func_802D34FC, 0x01, 0x01, 0, 0, 0, 0},   {func_802D34FC, 0x38, 0x00, 1, 0, 0, 0},
        {func_802D34FC, 0x09, 0x08, 1, 1, 40, 70}, // a rising first-group bit wins: one switch
        {func_802D36AC, 0x04, 0x00, 1, 2, 40, 70}, {func_802D36AC, 0x04, 0x04, 0, 0, 0, 0},
        {func_802D36AC, 0x20, 0x20, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802D2EB8> switch_to;
        Selector h;
        h.rdram.write(rec + 5, {c.bits, c.rising});
        h.rdram.write(rec + 0x70, {c.rising_below});
        h.args({rec, ptr}).call(c.decider);
        ASSERT_EQ(switch_to.calls().size(), c.k ? 1u : 0u) << int(c.bits) << " " << int(c.rising);
        if (c.k) {
            EXPECT_EQ(switch_to.calls()[0].a, (std::array<uint32_t, 4>{static_cast<uint32_t>(c.k), rec, ptr, c.first}));
            // The last code is 100, the value with which func_802D2EB8 zeroes the float at rec +
            // 0x4C.
            EXPECT_EQ(switch_to.calls()[0].stack_words<2>(), (std::array<uint32_t, 2>{c.second, 100}));
        }
    }
}

// Byte 0x6C selects a pair of deciders and byte 7, which a switch writes, selects one of the pair.
// All four are faked, so a wrong branch shows up in the log.
TEST(Group12_138, DeciderDispatch) {
    struct Case {
        int8_t kind, alternative;
        fn::Id decider;
    };
    const Case cases[] = {{10, 0, fn::func_802D2FFC}, {10, 1, fn::func_802D319C}, {20, 0, fn::func_802D327C},
                          {20, 1, fn::func_802D341C}, {10, 2, fn::count},         {30, 0, fn::count}};
    for (const Case& c : cases) {
        Fake<fn::func_802D2FFC> a;
        Fake<fn::func_802D319C> b;
        Fake<fn::func_802D327C> d;
        Fake<fn::func_802D341C> e;
        Selector h;
        h.rdram.write(rec + 7, {static_cast<uint8_t>(c.alternative)});
        h.rdram.write(rec + 0x6C, {static_cast<uint8_t>(c.kind)});
        h.args({rec, ptr}).call(func_802D59A8);
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), c.decider == fn::count ? 0u : 1u) << int(c.kind) << " " << int(c.alternative);
        if (!log.empty()) {
            EXPECT_EQ(log[0].callee, c.decider);
            EXPECT_EQ(log[0].a[0], rec);
            EXPECT_EQ(log[0].a[1], ptr);
        }
    }
}
