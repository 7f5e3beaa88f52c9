// Sequence set-ups, paths with a half-turn offset, and anchor easing of the mode record.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Values are matched bit for bit, so even a sum that differs only in its last rounding step is
// told apart. SideSetUp and the last part of Scripts depend on that.
uint32_t fb(float v) { return f32_to_bits(v); }
// Mirrors how a signed half sits in a register; -0x8000 becomes 0xFFFF8000.
uint32_t sx(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }
constexpr uint32_t M = 0x80203000, P = 0x80202000, Q = 0x80204000;
constexpr uint32_t flags = 0x8033C84A;
using Words = std::array<uint32_t, 4>;
constexpr uint32_t none = 0xFFFFFFFF;

// Makes P reachable through its pointer word and gives it a position and three different angle
// halves. The 7 at P + 0x1E is there so that a later store of zero can be seen.
void subject(Harness& h) {
    h.rdram.write_words(0x8032DF60, {P});
    h.rdram.write_words(P, {0x1320, fb(10.0f), fb(20.5f), fb(-30.0f)});
    half(h, P + 0x10, 0x0111);
    half(h, P + 0x12, 0x1234);
    half(h, P + 0x14, 0x0333);
    half(h, P + 0x1E, 7);
}

// Reduces the recorded calls to their four register arguments, so a whole script can be compared
// with a literal list.
std::vector<Words> firsts(const gvda::testing::CallList& calls) {
    std::vector<Words> out;
    for (const auto& c : calls) {
        out.push_back(c.a);
    }
    return out;
}

} // namespace

// func_80295A58 stores two points, takes two headings and turns the first by 0x6000 to one side.
// The side depends on the sign of the 16-bit difference between the headings.
TEST(Group15_128, SideSetUp) {
    struct Case {
        const char* name;
        uint8_t mode;
        // If first - t is positive, 0x6000 is subtracted; if it is zero or negative, it is added.
        // In the wrap row, -0x7000 - 0x7000 wraps to 0x2000, which counts as positive, so the
        // result is -0x7000 - 0x6000, or 0x3000 after wrapping.
        int16_t first, t, result;
    };
    for (const Case& c : std::vector<Case>{{"mode 11 keeps its points", 11, 0x1000, 0x0800, 0x1000 - 0x6000},
                                           {"equal turns by +0x6000", 4, 0x1000, 0x1000, 0x7000},
                                           {"t ahead", 4, 0x1000, 0x1001, 0x7000},
                                           {"sign through a wrap", 4, -0x7000, 0x7000, -0x7000 - 0x6000 + 0x10000}}) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80290BA4> fade;
        Fake<fn::func_802A4750> bit;
        Fake<fn::func_80290864> save;
        Fake<fn::func_80287E28> source([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t k = 0; k < 12; k += 4) {
                sw(rdram, gpr(ctx, reg::a0) + k, lw(rdram, gpr(ctx, reg::a1) + 0xA0 + k));
            }
        });
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        Fake<fn::func_8028AAD8> heading([&](uint8_t*, velkor_context* ctx) {
            pairs.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1)});
            // The answer depends on the call number: the pair is pushed first, so a size of 1
            // marks the first call. The address checks below confirm that the calls came in this
            // order.
            set_gpr(ctx, reg::v0, sx(pairs.size() == 1 ? c.first : c.t));
        });
        Harness h;
        subject(h);
        h.rdram.write(M, {c.mode});
        h.rdram.write_words(M + 4, {fb(1), fb(2), fb(3), fb(4), fb(5), fb(6)});
        h.rdram.write_words(0x8032DF24, {Q});
        // Near 2e8 neighbouring floats are 16 apart, so the order of two small additions changes
        // the result. 200000200 lies halfway between two floats and rounds to the even one,
        // 200000192, and adding 4 then has no effect.
        h.rdram.write_words(Q + 0xA0, {fb(7.0f), fb(2.0e8f), fb(9.0f)});
        h.rdram.write_f32(Q + 0x1FC, 4.0f);
        // A nonzero start makes the expected zero evidence of a store.
        half(h, 0x8033CB9C, 0x55);
        h.args({M}).call(func_80295A58, {{0x8033C828, 24}, {0x8033CB84, 12}, {0x8033CB9C, 2}, {0x8033CBA8, 12},
                                         {0x8033CBC2, 2}});
        ASSERT_EQ(fade.calls().size(), 1u);
        EXPECT_EQ(fade.calls()[0].a[0], M);
        ASSERT_EQ(bit.calls().size(), 1u);
        EXPECT_EQ(bit.calls()[0].a[0], 6u);
        // In mode 11 M's points are saved directly, the second one first, and func_80290864 isn't
        // called. In mode 4 that function is called, but its fake writes nothing, so the save area
        // stays zero.
        ASSERT_EQ(save.calls().size(), c.mode == 11 ? 0u : 1u);
        EXPECT_EQ(h.rdram.f32(0x8033C834), c.mode == 11 ? 1.0f : 0.0f);
        EXPECT_EQ(h.rdram.f32(0x8033C828 + 8), c.mode == 11 ? 6.0f : 0.0f);
        EXPECT_EQ(h.rdram.half(0x8033CB9C), 0u);
        EXPECT_EQ(h.rdram.f32(0x8033CB84), 10.0f);
        // The stored y is P's height plus 125, or 20.5 + 125; x and z are copied as they are.
        EXPECT_EQ(h.rdram.f32(0x8033CB88), 145.5f);
        EXPECT_EQ(h.rdram.f32(0x8033CB8C), -30.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CBA8), 7.0f);
        // 2e8 + (200 + 4) rounds up to 200000208; (2e8 + 200) + 4 would give 200000192.
        EXPECT_EQ(h.rdram.f32(0x8033CBAC), 200000208.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CBB0), 9.0f);
        ASSERT_EQ(pairs.size(), 2u);
        EXPECT_EQ(pairs[0], (std::pair<uint32_t, uint32_t>{0x8033CB84, 0x8033CBA8}));
        EXPECT_EQ(pairs[1], (std::pair<uint32_t, uint32_t>{P + 4, 0x8033C6A4}));
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033CBC2)), static_cast<int16_t>(c.result));
    }
}

// func_80296020 moves two angle halves to another place before it replaces them, so the old values
// must be read first.
TEST(Group15_128, LookAnglesSetAside) {
    Fake<fn::func_80290BA4> fade;
    Fake<fn::func_8028603C> start;
    Fake<fn::func_8029051C> clear;
    Fake<fn::func_80290864> save;
    Harness h;
    half(h, 0x8033C770, 0x0123);
    half(h, 0x8033C772, -0x0456);
    half(h, 0x8033CA7C, 0x0789);
    h.args({M}).call(func_80296020, {{0x8033C770, 4}, {0x8033CAA0, 4}, {0x8033CA7C, 2}});
    std::vector<fn::Id> order;
    // The shared log records the calls of all fakes in one sequence, which the separate call lists
    // can't show.
    for (const auto& c : call_log()) {
        order.push_back(c.callee);
    }
    // The order is part of the contract: func_80290864 must come last, after the other three have
    // run.
    EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_80290BA4, fn::func_8028603C, fn::func_8029051C, fn::func_80290864}));
    EXPECT_EQ(start.calls()[0].a[0], M);
    EXPECT_EQ(start.calls()[0].a[1], 30u);
    EXPECT_EQ(fade.calls()[0].a[0], M);
    EXPECT_EQ(save.calls()[0].a[0], M);
    EXPECT_EQ(h.rdram.half(0x8033CAA0), 0x0123u);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033CAA2)), -0x0456);
    // 0xF7D0 is -0x830 as a signed half. The other half at 0x8033C772 and the one at 0x8033CA7C
    // become zero.
    EXPECT_EQ(h.rdram.half(0x8033C770), 0xF7D0u);
    EXPECT_EQ(h.rdram.half(0x8033C772), 0u);
    EXPECT_EQ(h.rdram.half(0x8033CA7C), 0u);
}

TEST(Group15_128, BlocksAndYawOffset) {
    {
        Fake<fn::func_8037893C> angles;
        Harness h;
        subject(h);
        // No argument is passed; the function finds P through the pointer word that subject
        // stored.
        h.call(func_80296318, {{0x8033CB18, 0x30}, {0x8033CB60, 12}});
        EXPECT_EQ(h.rdram.f32(0x8033CB60), 10.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CB64), 20.5f);
        EXPECT_EQ(h.rdram.f32(0x8033CB68), -30.0f);
        ASSERT_EQ(angles.calls().size(), 1u);
        EXPECT_EQ(angles.calls()[0].a[0], 0x8033CB78u);
        EXPECT_EQ(angles.calls()[0].a[1], P + 0x10);
        EXPECT_EQ(h.rdram.f32(0x8033CB3C), 6.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CB40), 363.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CB44), 543.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CB18), 137.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CB1C), 226.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CB20), 995.0f);
    }
    struct Case {
        int16_t y, yaw;
        // The offset is (y - yaw - 0x1200) with its low byte dropped. For 0x3456 and 0x1234 that
        // is 0x1022, stored as 0x1000. The last two rows sit on the edge: a gap of 0x1200 gives 0,
        // and one unit less gives -1, which becomes 0xFF00.
        uint16_t offset;
    };
    for (const Case& c : std::vector<Case>{{0x3456, 0x1234, 0x1000}, {0x1234, 0x3456, 0xCB00}, {0x2434, 0x1234, 0x0000},
                                           {0x2433, 0x1234, 0xFF00}}) {
        Fake<fn::func_80290864> save;
        Fake<fn::func_8028AAD8> heading(gives(sx(c.y)));
        Harness h;
        subject(h);
        // Must follow subject, which writes its own value to the same half.
        half(h, P + 0x12, c.yaw);
        h.args({M}).call(func_80296BC8, {{0x8033CAEA, 2}, {0x8033CAA2, 2}});
        ASSERT_EQ(save.calls().size(), 1u);
        ASSERT_EQ(heading.calls().size(), 1u);
        EXPECT_EQ(heading.calls()[0].a[0], P + 4);
        EXPECT_EQ(heading.calls()[0].a[1], M + 0x10);
        EXPECT_EQ(h.rdram.half(0x8033CAEA), 0x1200u);
        EXPECT_EQ(h.rdram.half(0x8033CAA2), c.offset) << std::hex << c.y;
    }
}

TEST(Group15_128, Easing) {
    {
        Fake<fn::func_80289610> ease_point;
        Harness h;
        // Two different z fractions show which word belongs to which point; x and y use 0.1 in
        // both calls.
        h.rdram.write_words(0x80337428, {fb(0.25f), fb(0.5f)});
        h.args({M}).call(func_8029720C);
        ASSERT_EQ(ease_point.calls().size(), 2u);
        EXPECT_EQ(ease_point.calls()[0].a, (Words{M + 0x10, 0x8033CAAC, fb(0.1f), fb(0.1f)}));
        EXPECT_EQ(ease_point.calls()[0].stack[0], fb(0.25f));
        EXPECT_EQ(ease_point.calls()[1].a, (Words{M + 4, 0x8033CAD0, fb(0.1f), fb(0.1f)}));
        EXPECT_EQ(ease_point.calls()[1].stack[0], fb(0.5f));
    }
    {
        Fake<fn::func_802893F4> ease;
        Harness h;
        subject(h);
        h.call(func_80297290);
        ASSERT_EQ(ease.calls().size(), 1u);
        // This address is 4 bytes into the point at 0x8033CAD0, so only its y is eased. The target
        // is P's height plus 140, or 20.5 + 140 = 160.5.
        EXPECT_EQ(ease.calls()[0].a[0], 0x8033CAD4u);
        EXPECT_EQ(ease.calls()[0].a[1], fb(160.5f));
        EXPECT_EQ(ease.calls()[0].a[2], fb(0.07f));
    }
    {
        Fake<fn::func_8031EB00> queue;
        Harness h;
        h.call(func_8029758C);
        ASSERT_EQ(queue.calls().size(), 1u);
        EXPECT_EQ(queue.calls()[0].a[0], 0x2428FF81u);
        EXPECT_EQ(queue.calls()[0].a[1], 0x803331F0u);
    }
}

// func_80297464 advances both points along their paths, then turns each by half a turn and adds a
// fixed offset.
TEST(Group15_128, HalfTurnPaths) {
    // The two paths give opposite return values, and both combinations are run. The result has to
    // be the one from M + 4, the second path, so returning the other or a constant fails.
    for (const uint32_t first_end : {0u, 1u}) {
        std::vector<fn::Id> order;
        Fake<fn::func_802882E4> path([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t out = gpr(ctx, reg::a0);
            swc1(rdram, out, out == M + 4 ? 1.0f : 2.0f);
            set_gpr(ctx, reg::v0, out == M + 4 ? first_end : 1 - first_end);
        });
        Fake<fn::func_8028AD4C> turn;
        std::vector<std::array<float, 3>> offsets;
        // The offset is read during the call because it is passed by address, and that storage
        // need not keep its contents afterwards.
        Fake<fn::func_8037888C> add([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t v = gpr(ctx, reg::a1);
            offsets.push_back({lwc1(rdram, v), lwc1(rdram, v + 4), lwc1(rdram, v + 8)});
        });
        Harness h;
        h.sets({reg::v0}).args({M, 0x80330000, 0x80330100}).call(func_80297464, {{M + 4, 24}});
        EXPECT_EQ(h.v0(), first_end);
        ASSERT_EQ(path.calls().size(), 2u);
        // Both paths share the two words at 0x8033CA50 and 0x8033CA54, so they work from the same
        // state.
        EXPECT_EQ(path.calls()[0].a, (Words{M + 0x10, 0x80330000, 0x8033CA50, 0x8033CA54}));
        EXPECT_EQ(path.calls()[1].a, (Words{M + 4, 0x80330100, 0x8033CA50, 0x8033CA54}));
        ASSERT_EQ(turn.calls().size(), 2u);
        EXPECT_EQ(turn.calls()[0].a[0], M + 0x10);
        // Source and destination are the same address, so each point is turned in place.
        EXPECT_EQ(turn.calls()[0].a[1], M + 0x10);
        EXPECT_EQ(turn.calls()[0].a[2], sx(-0x8000));
        EXPECT_EQ(turn.calls()[1].a[0], M + 4);
        EXPECT_EQ(turn.calls()[1].a[1], M + 4);
        EXPECT_EQ(turn.calls()[1].a[2], sx(-0x8000));
        ASSERT_EQ(add.calls().size(), 2u);
        EXPECT_EQ(add.calls()[0].a[0], M + 0x10);
        EXPECT_EQ(add.calls()[1].a[0], M + 4);
        for (const auto& o : offsets) {
            EXPECT_EQ(o, (std::array<float, 3>{-1328.0f, 260.0f, 4664.0f}));
        }
        for (const auto& c : call_log()) {
            order.push_back(c.callee);
        }
        // The offset must be added after the turn; added earlier, it would be turned along with
        // the point. Each stage also finishes both points before the next one starts.
        EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_802882E4, fn::func_802882E4, fn::func_8028AD4C,
                                              fn::func_8028AD4C, fn::func_8037888C, fn::func_8037888C}));
    }
}

TEST(Group15_128, Scripts) {
    {
        Fake<fn::func_8029A2F8> run;
        Harness h;
        h.args({M}).call(func_80296B30, {{flags, 2}});
        // The first two pieces carry 0 in a3 and the last two carry -1, so the list checks these
        // arguments as well as the order of the pieces.
        EXPECT_EQ(firsts(run.calls()), (std::vector<Words>{{0x8029695C, M, 0, 0}, {0x80296A64, M, 0, 0},
                                                           {0x802963B8, M, 0, none}, {0x8029652C, M, 0, none}}));
        EXPECT_EQ(h.rdram.half(flags), 0x4000u);
    }
    {
        Fake<fn::func_8029A2F8> run;
        Fake<fn::func_802882E4> path;
        Fake<fn::func_8029A37C> word;
        Harness h;
        h.args({M}).call(func_80297B84);
        EXPECT_EQ(firsts(run.calls()), (std::vector<Words>{{0x80297B58, M, 0, 0}}));
        ASSERT_EQ(path.calls().size(), 2u);
        // The two points read different path data but use the same pair of state words.
        EXPECT_EQ(path.calls()[0].a, (Words{M + 0x10, 0x8032F444, 0x8033CA50, 0x8033CA54}));
        EXPECT_EQ(path.calls()[1].a, (Words{M + 4, 0x8032F48C, 0x8033CA50, 0x8033CA54}));
        ASSERT_EQ(word.calls().size(), 1u);
        EXPECT_EQ(word.calls()[0].a[0], 6u);
        EXPECT_EQ(word.calls()[0].a[1], 120u);
    }
    // func_80297908 eases a stored height and then uses it as a floor for M + 8. An eased 200
    // leaves 250 alone, equal values change nothing, and 4e8 replaces 3e8.
    struct Rise {
        const char* name;
        float eased, first, after;
    };
    for (const Rise& c : std::vector<Rise>{{"raised", 4.0e8f, 3.0e8f, 4.0e8f},
                                           {"equal stays", 300.0f, 300.0f, 300.0f},
                                           {"never lowered", 200.0f, 250.0f, 250.0f}}) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029A2F8> run;
        // The fake writes the row's result directly, so the floor can be tested apart from the
        // easing arithmetic.
        Fake<fn::func_802893F4> ease([&](uint8_t* rdram, velkor_context* ctx) { swc1(rdram, gpr(ctx, reg::a0), c.eased); });
        Harness h;
        subject(h);
        // (e + 80) + k (y - e) = 400000064; e + (80 + k (y - e)) would round to 400000096.
        h.rdram.write_f32(P + 8, 400000032.0f);
        // This is e in the sum above, y is the height at P + 8, and k is the 0.25 stored next.
        // Floats are 32 apart here: e + 80 is a tie that rounds to 400000064, and adding 0.25 * 32
        // = 8 isn't enough to reach the next one.
        h.rdram.write_f32(0x8033C5EC, 4.0e8f);
        h.rdram.write_f32(0x8033743C, 0.25f);
        h.rdram.write_f32(M + 8, c.first);
        h.args({M}).call(func_80297908, {{P + 0x1E, 2}, {0x8033CA8C, 4}, {M + 8, 4}, {flags, 2}});
        // The half was 7 after subject, so zero proves that it was cleared.
        EXPECT_EQ(h.rdram.half(P + 0x1E), 0u);
        EXPECT_EQ(firsts(run.calls()), (std::vector<Words>{{0x80297784, M, 0, 0}, {0x802976BC, M, 0, none},
                                                           {0x802977C8, M, 70, 70}, {0x802977F4, M, 250, 250}}));
        ASSERT_EQ(ease.calls().size(), 1u);
        EXPECT_EQ(ease.calls()[0].a[0], 0x8033CA8Cu);
        EXPECT_EQ(ease.calls()[0].a[1], fb(400000064.0f));
        EXPECT_EQ(ease.calls()[0].a[2], fb(0.4f));
        // M + 8 is compared with the value left at 0x8033CA8C after easing, not with the target
        // passed to func_802893F4.
        EXPECT_EQ(h.rdram.f32(M + 8), c.after);
        EXPECT_EQ(h.rdram.half(flags), 0x4000u);
    }
}
