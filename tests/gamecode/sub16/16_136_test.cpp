// View shake preset.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The fake in the second test stores the request's a0, a1 and a2 at these three halfwords in that
// order. The addresses do not follow the order: third lies two bytes below second.
constexpr uint32_t running = 0x8033C6EA, second = 0x8033C6F4, third = 0x8033C6F2;

// The high byte goes first, as lh and rdram.half expect: 0x0100 is written as 01 00.
void set16(Harness& h, uint32_t at, uint16_t v) { h.rdram.write({at}, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }

} // namespace

TEST(Group16_136, StrengthNumbersPickTheirShake) {
    struct Case {
        uint32_t a0;
        bool requests;
        uint16_t strength, a1, a2;
    };
    const Case cases[] = {
        {1, true, 0x60, 8, 0x4000},      {2, true, 0xC0, 8, 0x4000}, {3, true, 0x100, 8, 0x3000},
        {0x12340002, true, 0xC0, 8, 0x4000}, // only the low half counts
        {0, false, 0, 0, 0},             {4, false, 0, 0, 0},        {0xFFFFFFFF, false, 0, 0, 0},
        {0x00010000, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a0);
        Harness h;
        Fake<fn::func_8028AEF0> shake;
        h.args({c.a0}).call(func_8027FB74);
        // This check has to be fatal, because the lines below index calls()[0], which exists only
        // when a request was made.
        ASSERT_EQ(shake.calls().size(), c.requests ? 1u : 0u);
        if (c.requests) {
            // Just the low halves are compared, so the test leaves the upper half of each argument
            // register open.
            EXPECT_EQ(shake.calls()[0].a[0] & 0xFFFF, c.strength);
            EXPECT_EQ(shake.calls()[0].a[1] & 0xFFFF, c.a1);
            EXPECT_EQ(shake.calls()[0].a[2] & 0xFFFF, c.a2);
        }
    }
}

TEST(Group16_136, ARequestOnlyRaisesTheRunningStrength) {
    struct Case {
        uint32_t number;
        uint16_t running_before;
        bool replaced;
    };
    // Equality is the edge here: 0x100 against a running 0x100 changes nothing, while 0x0FF, one
    // lower, is replaced.
    for (const Case& c : {Case{3, 0x100, false}, Case{3, 0x0FF, true}, Case{1, 0x60, false}, Case{2, 0x5F, true}}) {
        SCOPED_TRACE(c.number);
        Harness h;
        set16(h, running, c.running_before);
        set16(h, second, 0x1111);
        set16(h, third, 0x2222);
        // the request as its contract says
        Fake<fn::func_8028AEF0> shake{[](uint8_t* r, velkor_context* ctx) {
            const int16_t s = static_cast<int16_t>(gpr(ctx, reg::a0));
            if (s > lh(r, running)) {
                sh(r, running, static_cast<uint16_t>(s));
                sh(r, second, static_cast<uint16_t>(gpr(ctx, reg::a1)));
                sh(r, third, static_cast<uint16_t>(gpr(ctx, reg::a2)));
            }
        }};
        // The 16 bytes from 0x8033C6EA reach past the last of the three halfwords, which ends at
        // 0x8033C6F5.
        h.args({c.number}).call(func_8027FB74, {{0x8033C6EA, 0x10}});
        const uint16_t want[] = {0, 0x60, 0xC0, 0x100};
        EXPECT_EQ(h.rdram.half(running), c.replaced ? want[c.number] : c.running_before);
        EXPECT_EQ(h.rdram.half(second), c.replaced ? 8u : 0x1111u);
        EXPECT_EQ(h.rdram.half(third), c.replaced ? (c.number == 3 ? 0x3000u : 0x4000u) : 0x2222u);
    }
}
