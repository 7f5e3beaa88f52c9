// Action group dispatchers.
#include "object_test_kit.h"

#include <tuple>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::objects::returns;

namespace {

// P is the address the tests pass to both dispatchers as the first argument. The word at P + 0x0C
// holds the action code, and the word at P + 0x98 holds the address of `body`.
constexpr uint32_t P = 0x8033B170;
constexpr uint32_t body = 0x80300000;

// Every handler of a group faked at once; handler `id` answers 0x10000 + id.
template <fn::Id... ids>
struct Handlers {
    // The pack expands around the whole lambda, so each id gets a fake of its own with an answer
    // of its own. The answer names the handler that ran, so a jump to a neighbouring handler shows
    // in v0 as well as in the call log. It is also nonzero, which matters in the second group,
    // where a result of 0 sets off the flag rule. The fakes live as long as this struct, so an
    // instance has to outlive the calls it serves.
    std::tuple<Fake<ids>...> fakes{typename Fake<ids>::Body(
        [](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0x10000u + ids); })...};
};

// Pairs an action code with the handler that must be entered for it.
struct Row {
    uint32_t action;
    fn::Id handler;
};

// A new row also needs its handler in FirstHandlers below, because the test reads the faked answer
// from v0 and finds the handler in the call log.
const Row first_rows[] = {
    {0x380022C0, fn::func_802711D4}, {0x300024E0, fn::func_80272778}, {0x380022C1, fn::func_802712C0},
    {0x300024E1, fn::func_80272870}, {0x300022C2, fn::func_802713BC}, {0x300032C4, fn::func_80272CBC},
    {0x300022C3, fn::func_802714A8}, {0x300032C7, fn::func_80272DC0}, {0x300022E2, fn::func_80272E3C},
    {0x080042F0, fn::func_80273A2C}, {0x300222E3, fn::func_80273160}, {0x080042F1, fn::func_80273BD4},
    {0x300024D0, fn::func_80271AA0}, {0x000044F2, fn::func_80273CD0}, {0x300024D1, fn::func_80271D04},
    {0x000044F3, fn::func_80273E74}, {0x300024D2, fn::func_80271EB4}, {0x000044F8, fn::func_80274030},
    {0x300024D3, fn::func_8027202C}, {0x000044F9, fn::func_80274134}, {0x300024D4, fn::func_8027226C},
    {0x000044FA, fn::func_802744AC}, {0x300024D5, fn::func_802723F0}, {0x000044FB, fn::func_80274580},
    {0x300024D6, fn::func_80272548}, {0x000042F4, fn::func_80274268}, {0x300222C5, fn::func_80272B1C},
    {0x000042F5, fn::func_80274384}, {0x300222C6, fn::func_80272B64}, {0x000042F6, fn::func_80274688},
    {0x300222C8, fn::func_80272BAC}, {0x000042F7, fn::func_8027475C},
};

// The whole word is the key: 0x00800380 has a handler here, while 0x00000380 is tested further
// down as a code without one.
const Row second_rows[] = {
    {0x00000383, fn::func_8027546C}, {0x00000385, fn::func_802755FC}, {0x00000386, fn::func_802759B4},
    {0x00000387, fn::func_802756C8}, {0x00000390, fn::func_80275A80}, {0x00000391, fn::func_80275B34},
    {0x00000392, fn::func_80275E78}, {0x00800380, fn::func_80275328}, {0x80000588, fn::func_80275794},
    {0x80000589, fn::func_802758C0},
};

using FirstHandlers =
    Handlers<fn::func_802711D4, fn::func_80272778, fn::func_802712C0, fn::func_80272870, fn::func_802713BC,
             fn::func_80272CBC, fn::func_802714A8, fn::func_80272DC0, fn::func_80272E3C, fn::func_80273A2C,
             fn::func_80273160, fn::func_80273BD4, fn::func_80271AA0, fn::func_80273CD0, fn::func_80271D04,
             fn::func_80273E74, fn::func_80271EB4, fn::func_80274030, fn::func_8027202C, fn::func_80274134,
             fn::func_8027226C, fn::func_802744AC, fn::func_802723F0, fn::func_80274580, fn::func_80272548,
             fn::func_80274268, fn::func_80272B1C, fn::func_80274384, fn::func_80272B64, fn::func_80274688,
             fn::func_80272BAC, fn::func_8027475C>;
using SecondHandlers =
    Handlers<fn::func_8027546C, fn::func_802755FC, fn::func_802759B4, fn::func_802756C8, fn::func_80275A80,
             fn::func_80275B34, fn::func_80275E78, fn::func_80275328, fn::func_80275794, fn::func_802758C0>;


// The words at P + 0xC0 and body + 0x14 start out nonzero (1.0f and a marker), so that a later 0
// proves a store. The second is reached through the pointer at P + 0x98, which must therefore be
// planted as well.
void plant_first(Harness& h, uint32_t action) {
    h.rdram.write_words(P + 0x0C, {action});
    h.rdram.write_words(P + 0x98, {body});
    h.rdram.write_words(P + 0xC0, {0x3F800000});
    h.rdram.write_words(body + 0x14, {0x11112222});
}

} // namespace

TEST(Group14_130, FirstGroupCallsTheHandlerOfEachCode) {
    FirstHandlers handlers;
    // An answer of 0 from the common check lets the dispatcher go on to the handler.
    Fake<fn::func_80274864> check([](uint8_t*, velkor_context* c) { returns(c, 0); });
    for (const Row& row : first_rows) {
        // The fakes outlive the Harness here, so the exact log size below depends on the log
        // starting empty for each row.
        Harness h;
        plant_first(h, row.action);
        // The list gives address and length of the two words that the dispatcher clears on its way
        // to the handler.
        h.args({P}).sets({reg::v0}).call(func_8027499C, {{P + 0xC0, 4}, {body + 0x14, 4}});
        EXPECT_EQ(h.v0(), 0x10000u + row.handler) << std::hex << row.action;
        EXPECT_EQ(h.rdram.word(P + 0xC0), 0u);
        EXPECT_EQ(h.rdram.word(body + 0x14), 0u);
        const auto& log = call_log();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].callee, fn::func_80274864);
        EXPECT_EQ(log[0].a[0], P);
        EXPECT_EQ(log[1].callee, row.handler);
        EXPECT_EQ(log[1].a[0], P);
    }
}

TEST(Group14_130, FirstGroupCommonCheckEndsTheStep) {
    FirstHandlers handlers;
    // The check answers 7 but the dispatcher must give 1, so the result is normalised and not
    // passed through.
    Fake<fn::func_80274864> check([](uint8_t*, velkor_context* c) { returns(c, 7); });
    Harness h;
    plant_first(h, 0x380022C0);
    h.args({P}).sets({reg::v0}).call(func_8027499C);
    EXPECT_EQ(h.v0(), 1u);
    // Both words keep their planted values, which shows that the clearing comes after the check
    // and is skipped when the check ends the step.
    EXPECT_EQ(h.rdram.word(P + 0xC0), 0x3F800000u);
    EXPECT_EQ(h.rdram.word(body + 0x14), 0x11112222u);
    EXPECT_EQ(call_log().size(), 1u);
}

TEST(Group14_130, CodesWithoutAHandlerCallNothing) {
    // The handlers of both groups are faked, so a wrong jump into either group would add an entry
    // to the log and break the count.
    FirstHandlers first;
    SecondHandlers second;
    Fake<fn::func_80274864> check_1([](uint8_t*, velkor_context* c) { returns(c, 0); });
    Fake<fn::func_80275F0C> check_2([](uint8_t*, velkor_context* c) { returns(c, 0); });
    Fake<fn::func_80255414> heat([](uint8_t*, velkor_context* c) { returns(c, 0); });
    // Empty jump-table slots, a code differing in its top bits, codes of the other group, and the
    // whirl's code without its bit 0x20000 (the whirl's handler enters 0x300222E3).
    for (uint32_t action : {0x300024D7u, 0x300024DFu, 0x000044F4u, 0x000044F7u, 0x000022C0u, 0x00000383u, 0x300022E3u}) {
        Harness h;
        plant_first(h, action);
        h.args({P}).call(func_8027499C, {{P + 0xC0, 4}, {body + 0x14, 4}});
        // The one call is the common check. The two words may still be cleared for such a code,
        // hence the ranges passed above.
        EXPECT_EQ(call_log().size(), 1u) << std::hex << action;
    }
    // These are gaps between valid codes (0x384 lies between 0x383 and 0x385), a code lacking its
    // high bit, and a code of the first group. The two logged calls are the common check and the
    // heat check, which come before the code is looked up.
    for (uint32_t action : {0x00000384u, 0x00000388u, 0x0000038Fu, 0x00000380u, 0x380022C0u}) {
        Harness h;
        h.rdram.write_words(P + 0x0C, {action});
        h.args({P}).call(func_80275FE0, {{P + 0x08, 4}});
        EXPECT_EQ(call_log().size(), 2u) << std::hex << action;
    }
}

TEST(Group14_130, SecondGroupChecksThenHandlerThenTheFlagRule) {
    SecondHandlers handlers;
    Fake<fn::func_80275F0C> check([](uint8_t*, velkor_context* c) { returns(c, 0); });
    Fake<fn::func_80255414> heat([](uint8_t*, velkor_context* c) { returns(c, 0); });
    for (const Row& row : second_rows) {
        Harness h;
        h.rdram.write_words(P + 0x0C, {row.action});
        // The halfword at P + 0x02 becomes 0x0200, so bit 0x200 is set and the nonzero handler
        // result is the one thing that keeps the flag rule from acting.
        h.rdram.write(P + 0x02, {0x02, 0x00});
        h.args({P}).sets({reg::v0}).call(func_80275FE0);
        EXPECT_EQ(h.v0(), 0x10000u + row.handler) << std::hex << row.action;
        EXPECT_EQ(h.rdram.word(P + 0x08), 0u); // a nonzero result leaves +0x08 alone
        const auto& log = call_log();
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[0].callee, fn::func_80275F0C);
        EXPECT_EQ(log[1].callee, fn::func_80255414);
        EXPECT_EQ(log[1].a[0], P);
        // 0x3F000000 is 0.5f, passed as raw bits in an integer register.
        EXPECT_EQ(log[1].a[1], 0x3F000000u);
        EXPECT_EQ(log[2].callee, row.handler);
        EXPECT_EQ(log[2].a[0], P);
    }
}

TEST(Group14_130, SecondGroupFlagRuleAndEarlyEnds) {
    // `check`, `heat` and `handler` are the answers of the three faked calls in the order they are
    // made; `calls` tells how far the sequence got.
    struct Case {
        const char* name;
        uint32_t check, heat, handler;
        uint8_t input_high; // high byte of +0x02
        uint32_t want, want_flags;
        size_t calls;
    };
    // A handler result of 5 comes back unchanged, whereas 3 from the check or 2 from the heat
    // check becomes 1. The flag 0x80 is added when the handler gives 0 and bit 0x200 is set: 0x41
    // becomes 0xC1. The byte 0xFD has every bit except 0x02, so no other bit of that byte can
    // stand in for 0x200.
    const Case cases[] = {
        {"handler 0 with bit 0x200", 0, 0, 0, 0x02, 0, 0x41 | 0x80, 3},
        {"handler 0 without bit 0x200", 0, 0, 0, 0xFD, 0, 0x41, 3},
        {"handler nonzero", 0, 0, 5, 0x02, 5, 0x41, 3},
        {"common check ends", 3, 0, 0, 0x02, 1, 0x41, 1},
        {"heat gauge ends", 0, 2, 0, 0x02, 1, 0x41, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bodies capture the loop's case by reference, so the fakes are made anew inside the
        // loop and must not outlive it.
        Fake<fn::func_80275F0C> check([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.check); });
        Fake<fn::func_80255414> heat([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.heat); });
        Fake<fn::func_8027546C> handler([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.handler); });
        Harness h;
        h.rdram.write_words(P + 0x0C, {0x383});
        h.rdram.write_words(P + 0x08, {0x41});
        h.rdram.write(P + 0x02, {c.input_high, 0x00});
        h.args({P}).sets({reg::v0}).call(func_80275FE0, {{P + 0x08, 4}});
        EXPECT_EQ(h.v0(), c.want);
        EXPECT_EQ(h.rdram.word(P + 0x08), c.want_flags);
        EXPECT_EQ(call_log().size(), c.calls);
    }
}
