// Action group 0x040: dispatcher and six handlers.
#include "dispatch_table.h"

#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The player's address, on which the field offsets in the tests below are based.
constexpr uint32_t m = 0x8033B170;
const uint32_t pelbo = object_at(0);


} // namespace

// func_80269954 asks func_80269830, then func_80255414, and runs the handler for the action only
// if both answer 0. A non-zero answer returns 1 at once and leaves the flags alone. After the
// handler its own result is returned, and input 0x200 affects the flags only if that result is 0.
TEST(Group13_118, DispatcherPreChecksAndFlagRule) {
    struct Case {
        uint32_t first, second, handler_result;
        uint16_t input;
        uint32_t result, flags_after;
        bool handled;
    };
    // Flags start at 0x1. In the third case they end as 0x400, not 0x401, so the rule clears bit
    // 0x1 besides setting 0x400. The last two cases each lack one condition, a zero result or
    // input 0x200, and keep 0x1.
    const Case cases[] = {
        {1, 0, 0, 0x200, 1, 0x1, false}, {0, 1, 0, 0x200, 1, 0x1, false}, {0, 0, 0, 0x200, 0, 0x400, true},
        {0, 0, 1, 0x200, 1, 0x1, true},  {0, 0, 0, 0x000, 0, 0x1, true},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80269830> first([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.first); });
        Fake<fn::func_80255414> second([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.second); });
        Fake<fn::func_80267728> handler([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.handler_result); });
        Harness h;
        h.rdram.plant_table<uint16_t>(m + 0x02, {c.input});
        h.rdram.write_words(m + 0x08, {0x1});
        // The action whose handler is func_80267728, the one faked above.
        h.rdram.write_words(m + 0x0C, {0x04008448});
        h.sets({reg::v0}).args({m}).call(func_80269954, {{m + 0x08, 4}});
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(h.rdram.word(m + 0x08), c.flags_after);
        EXPECT_EQ(handler.calls().size(), c.handled ? 1u : 0u);
        // The second check must not run once the first has answered, because the dispatcher
        // returns straight away.
        EXPECT_EQ(second.calls().size(), c.first != 0 ? 0u : 1u);
        if (!second.calls().empty()) {
            // 0x3E800000 is the bit pattern of 0.25f, passed in an integer register.
            EXPECT_EQ(second.calls()[0].a[1], 0x3E800000u);
        }
    }
}

TEST(Group13_118, DispatcherTableRows) {
    const std::pair<uint32_t, fn::Id> rows[] = {{0x00000442, fn::func_80266734}, {0x00020467, fn::func_80268D04},
                                                {0x008C0453, fn::func_802685C0}, {0x20810446, fn::func_80267504},
                                                {0x04808459, fn::func_80268168}, {0x00000479, fn::func_8026939C}};
    Fake<fn::func_80269830> first(zero);
    Fake<fn::func_80255414> second(zero);
    Fake<fn::func_80266734> h1(zero);
    Fake<fn::func_80268D04> h2(zero);
    Fake<fn::func_802685C0> h3(zero);
    Fake<fn::func_80267504> h4(zero);
    Fake<fn::func_80268168> h5(zero);
    Fake<fn::func_8026939C> h6(zero);
    for (const auto& [action, id] : rows) {
        Harness h;
        h.rdram.write_words(m + 0x0C, {action});
        h.sets({reg::v0}).args({m}).call(func_80269954, {{m + 0x08, 4}});
        const auto ids = callees();
        // Three calls are expected in all: the two checks and one handler, which therefore sits at
        // index 2.
        ASSERT_EQ(ids.size(), 3u);
        EXPECT_EQ(ids[2], id) << std::hex << action;
    }
    Harness h;
    // This differs from 0x04008448 only in its upper bits. No handler runs, so the whole word has
    // to match and not just the low part, and the result is 0.
    h.rdram.write_words(m + 0x0C, {0x00000448}); // not an action of the table
    h.sets({reg::v0}).args({m}).call(func_80269954, {{m + 0x08, 4}});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(callees().size(), 2u);
}

// Each row stops func_80267728 at a different test, and the last call shows which. func_80265458
// comes first and wins even over input 0xFFFF. Past the other tests the handler stays only with
// 0x4000 set and 0x20 clear: 0x4020 and 0x0000 both end in action 0x0C008224.
TEST(Group13_118, Action04008448Checks) {
    struct Case {
        uint32_t first;
        uint16_t input;
        uint32_t second;
        fn::Id last;
        uint32_t action;
    };
    // A zero in the action column marks the row that ends in func_80265558, where no action is set
    // and the arguments are not compared.
    const Case cases[] = {
        {1, 0xFFFF, 0, fn::func_80252CF4, 0x50},        {0, 0x0010, 0, fn::func_80252CF4, 0x0C008224},
        {0, 0x0002, 0, fn::func_802530A0, 0x03000880},  {0, 0x4000, 1, fn::func_80265558, 0},
        {0, 0x4020, 0, fn::func_80252CF4, 0x0C008224},  {0, 0x0000, 0, fn::func_80252CF4, 0x0C008224},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80265458> a([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.first); });
        Fake<fn::func_80265558> b([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.second); });
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_802530A0> other(one);
        Harness h;
        h.rdram.plant_table<uint16_t>(m + 0x02, {c.input});
        h.sets({reg::v0}).args({m}).call(func_80267728);
        // Every fake that can end the handler answers non-zero, and that answer has to come back
        // as 1.
        EXPECT_EQ(h.v0(), 1u);
        const auto& log = gvda::testing::call_log();
        EXPECT_EQ(log.back().callee, c.last) << std::hex << c.input;
        if (c.action != 0) {
            EXPECT_EQ(a3(log.back()), (std::array<uint32_t, 3>{m, c.action, 0}));
        }
    }
}

// Input 0x4000 gets past all the tests, so the answer k of func_80255D88 picks the calls in
// between. 0 changes the action, 1 aligns, 2 aligns after limiting a speed above 10, and 3 does
// nothing. The animation and the steps follow in each case, even after the change of action.
TEST(Group13_118, Action04008448Moves) {
    struct Case {
        uint32_t k;
        float speed;
        std::vector<fn::Id> middle;
    };
    const Case cases[] = {{0, 20, {fn::func_80252CF4}},
                          {1, 20, {fn::func_80264024}},
                          {2, 10, {fn::func_80264024}},
                          {2, 10.5f, {fn::func_80251708, fn::func_80264024}},
                          {3, 20, {}}};
    for (const Case& c : cases) {
        Fake<fn::func_80265458> a(zero);
        Fake<fn::func_80265558> b(zero);
        float magnitude_at_steer = 0; // the steering follows the scaled magnitude
        // The value is read during the call. A check after the handler has returned could not tell
        // whether the scaling came before the steering or after it.
        Fake<fn::func_80265244> steer([&](uint8_t* rdram, velkor_context*) { magnitude_at_steer = lwc1(rdram, m + 0x20); });
        Fake<fn::func_80255D88> step([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.k); });
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_80264024> align;
        Fake<fn::func_80251708> speed;
        Fake<fn::func_80250B04> animation;
        Fake<fn::func_80263EE4> steps;
        Harness h;
        h.rdram.plant_table<uint16_t>(m + 0x02, {0x4000});
        h.rdram.write_f32(m + 0x20, 4);
        h.rdram.write_f32(m + 0x54, c.speed);
        // The factor is read from memory: 4 * 0.5 gives the expected magnitude of 2.
        h.rdram.write_f32(0x80336AE8, 0.5f);
        h.sets({reg::v0}).args({m}).call(func_80267728, {{m + 0x20, 4}});
        // The fake for func_80252CF4 answers 1, yet the handler returns 0 for k = 0 as well, so
        // the result of that change is dropped.
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.f32(m + 0x20), 2.0f);
        EXPECT_EQ(magnitude_at_steer, 2.0f);
        // The complete call list is compared, so an extra call or a swapped pair fails as surely
        // as one left out.
        std::vector<fn::Id> expected = {fn::func_80265458, fn::func_80265558, fn::func_80265244, fn::func_80255D88};
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        expected.push_back(fn::func_80250B04);
        expected.push_back(fn::func_80263EE4);
        EXPECT_EQ(callees(), expected) << c.k << " " << c.speed;
        EXPECT_EQ(a3(animation.calls()[0]), (std::array<uint32_t, 3>{m, 153, 262144}));
        EXPECT_EQ(a3(steps.calls()[0]), (std::array<uint32_t, 3>{m, 26, 79}));
        if (!set_action.calls().empty()) {
            EXPECT_EQ(set_action.calls()[0].a[1], 0x0100088Cu);
        }
        if (!speed.calls().empty()) {
            EXPECT_EQ(speed.calls()[0].a[1], f32_to_bits(10.0f));
        }
    }
}

// The first four arguments travel in a0 to a3 and the fifth on the stack, where stack[0] picks it
// up. Each block tests one handler with fakes that end with the block.
TEST(Group13_118, HandlersWithFifthArguments) {
    {
        Fake<fn::func_80267FA4> common([](uint8_t*, velkor_context* ctx) { returns(ctx, 7); });
        // v0 is the callee's to change (its result is not used): the handler keeps the first one
        Fake<fn::func_80267C24> after([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
        Harness h;
        h.sets({reg::v0}).args({m}).call(func_80268074);
        EXPECT_EQ(h.v0(), 7u);
        EXPECT_EQ(common.calls()[0].a, (std::array<uint32_t, 4>{m, 0x0C00023E, 0x03000880, 0x0300088E}));
        EXPECT_EQ(common.calls()[0].stack[0], 0x91u);
        EXPECT_EQ(after.calls()[0].a[0], m);
    }
    {
        Fake<fn::func_802687B8> step;
        Harness h;
        // The word at m + 0x1C is handed through as the fifth argument, so an unmistakable value
        // is planted there.
        h.rdram.write_words(m + 0x1C, {0xABCD});
        h.sets({reg::v0}).args({m}).call(func_80268B64);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(step.calls()[0].a, (std::array<uint32_t, 4>{m, 123, 22, 1}));
        EXPECT_EQ(step.calls()[0].stack[0], 0xABCDu);
    }
    {
        // The answer of the common routine is also the result of the handler, so 1 must come back.
        Fake<fn::func_80269640> step([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Harness h;
        h.sets({reg::v0}).args({m}).call(func_802697DC);
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_EQ(step.calls()[0].a, (std::array<uint32_t, 4>{m, 65, 64, 0x08000234}));
        EXPECT_EQ(step.calls()[0].stack[0], 0x010008A1u);
    }
}

// Two handlers that choose between two ways. func_80268608 looks at bit 0x8 in the word at + 0x134
// of the object whose address is stored at m + 0x88, and func_8026947C looks at the answer of its
// step.
TEST(Group13_118, HeldObjectAndStepHandlers) {
    for (uint32_t bits : {0x8u, 0x0u}) {
        Fake<fn::func_80253178> put_down([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Fake<fn::func_802684AC> common([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
        Harness h;
        h.rdram.write_words(m + 0x88, {pelbo});
        // Bit 0x10 is set in both passes, so a test for any non-zero word would take the wrong way
        // when 0x8 is clear.
        h.rdram.write_words(pelbo + 0x134, {bits | 0x10});
        h.sets({reg::v0}).args({m}).call(func_80268608);
        if (bits != 0) {
            EXPECT_EQ(h.v0(), 1u);
            // With bit 0x8 set the result comes from func_80253178, which answers 1; without it
            // the 0 comes from func_802684AC.
            EXPECT_EQ(a3(put_down.calls()[0]), (std::array<uint32_t, 3>{m, 0x008C0453, 0}));
        } else {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_EQ(common.calls()[0].a, (std::array<uint32_t, 4>{m, 0x385, 0x010008A1, 0x89}));
        }
    }
    // Any non-zero answer of the step (it changed the action) gives v0 = 1.
    for (uint32_t moved : {1u, 6u, 0u}) {
        Fake<fn::func_80268F78> step([moved](uint8_t*, velkor_context* ctx) { returns(ctx, moved); });
        Fake<fn::func_80268DCC> stop;
        Harness h;
        h.sets({reg::v0}).args({m}).call(func_8026947C);
        EXPECT_EQ(h.v0(), moved != 0 ? 1u : 0u) << moved;
        EXPECT_EQ(a3(step.calls()[0]), (std::array<uint32_t, 3>{m, 0x8032DCE0, 0x80264340}));
        // func_80268DCC runs only after a step that answered 0. Once the action has been changed,
        // the handler must return without it.
        ASSERT_EQ(stop.calls().size(), moved != 0 ? 0u : 1u);
        if (moved == 0) {
            EXPECT_EQ(a3(stop.calls()[0]), (std::array<uint32_t, 3>{m, 75, 0x0100088C}));
        }
    }
}

// Every row of the dispatch table reaches its own handler and no other.
TEST(Group13_118, DispatcherEveryTableRow) {
    // Both checks have to answer 0, or the dispatcher would return before it reaches the table.
    Fake<fn::func_80269830> pre_9830(zero);
    Fake<fn::func_80255414> pre_5414(zero);
    // All 38 handlers are faked together, so a row that reached the wrong one would still be
    // caught. A new action needs an entry both here and in the list of rows below.
    FakeHandlers<fn::func_80266354, fn::func_802665B4, fn::func_80266734, fn::func_8026699C, fn::func_80266AF8,
                 fn::func_80266D4C, fn::func_80266E48, fn::func_80266FC8, fn::func_80267240, fn::func_80267504, fn::func_80267728,
                 fn::func_8026795C, fn::func_80268074, fn::func_802680D4, fn::func_80268168, fn::func_80268338, fn::func_802685C0,
                 fn::func_80268608, fn::func_80268684, fn::func_802689F8, fn::func_80268ADC, fn::func_80268B64, fn::func_80268BB0,
                 fn::func_80268BFC, fn::func_80268C48, fn::func_80268C94, fn::func_80268D04, fn::func_80269108, fn::func_80269170,
                 fn::func_802691D8, fn::func_80269264, fn::func_80269300, fn::func_8026939C, fn::func_8026947C, fn::func_802694E4,
                 fn::func_80269588, fn::func_80269788, fn::func_802697DC> handlers;
    // The two checks are passed as the calls that come before the handler. Each pair then gives
    // the full action word and the handler it must reach, upper bits included.
    expect_dispatch(func_80269954, m, {fn::func_80269830, fn::func_80255414},
                    {{0x00000442, fn::func_80266734}, {0x00020466, fn::func_80268C94}, {0x00000443, fn::func_80266AF8},
                     {0x00020467, fn::func_80268D04}, {0x00000444, fn::func_80266D4C}, {0x00800457, fn::func_802665B4},
                     {0x00000447, fn::func_8026699C}, {0x0080045A, fn::func_80268338}, {0x0000044B, fn::func_80267240},
                     {0x00840452, fn::func_80268074}, {0x00000474, fn::func_80269264}, {0x00840454, fn::func_802680D4},
                     {0x00000475, fn::func_80269300}, {0x00880456, fn::func_80268684}, {0x00000476, fn::func_80269788},
                     {0x008C0453, fn::func_802685C0}, {0x00000477, fn::func_802697DC}, {0x008C0455, fn::func_80268608},
                     {0x00000479, fn::func_8026939C}, {0x04000440, fn::func_80266354}, {0x00020449, fn::func_8026795C},
                     {0x04000445, fn::func_80266E48}, {0x00020460, fn::func_802689F8}, {0x0400044A, fn::func_80266FC8},
                     {0x00020461, fn::func_80268ADC}, {0x04008448, fn::func_80267728}, {0x00020462, fn::func_80268B64},
                     {0x04000470, fn::func_80269108}, {0x00020463, fn::func_80268BB0}, {0x04000471, fn::func_80269170},
                     {0x00020464, fn::func_80268BFC}, {0x04000472, fn::func_8026947C}, {0x00020465, fn::func_80268C48},
                     {0x04000473, fn::func_802691D8}, {0x04000478, fn::func_802694E4}, {0x0400047A, fn::func_80269588},
                     {0x04808459, fn::func_80268168}, {0x20810446, fn::func_80267504}});
}
