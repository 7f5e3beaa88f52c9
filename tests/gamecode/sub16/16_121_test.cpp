// Player moving-state handlers.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t ps = 0x8033B170;
constexpr uint32_t body = 0x8033D488;
// Reaches past the float at 0xC0, the highest ps offset used in these tests, which ends at 0xC3.
constexpr gvda::testing::Range player_area{ps, 0xC8};

// v0 is the register in which a called function hands back its result, so this is what the handler
// sees as the answer of a faked call.
void answer(velkor_context* c, uint32_t v) { set_gpr(c, reg::v0, v); }
// Stores the high byte first, as the big-endian memory needs. A negative value keeps its two's
// complement bits: -500 is 0xFE0C and is stored as FE, 0C.
void set_s16(Harness& h, uint32_t at, int16_t v) { h.rdram.write(at, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }

// Gives the entered state codes in call order. The target and the zero third argument are checked
// here, so the tests need to compare only the codes.
std::vector<uint32_t> entered(const Fake<fn::func_80252CF4>& set) {
    std::vector<uint32_t> v;
    for (const auto& c : set.calls()) {
        v.push_back(c.a[1]);
        EXPECT_EQ(c.a[0], ps);
        EXPECT_EQ(c.a[2], 0u);
    }
    return v;
}

// Every call the handler made took the state in a0.
void expect_calls_on_the_state() {
    // The log holds the calls of all fakes alive in the test, so this suits only handlers whose
    // callees all take ps first.
    for (const auto& call : call_log()) {
        EXPECT_EQ(call.a[0], ps) << call.callee;
    }
}

} // namespace

// The rows fix the order of the checks. Deep water wins over everything. Input 0x0400 comes before
// 0x0040, but code bit 0x00020000 locks it out, so 0x0440 gives 0x00020226 when unlocked and
// 0x00020339 when locked. A locked state then ignores the value at 0xAE; otherwise a value below
// 256 enters 0x00021311.
TEST(Group16_121, PreCheckOfTheMovingStates) {
    struct Case {
        const char* what;
        float y;
        uint32_t code;
        uint16_t input;
        int16_t value;
        // fn::count serves as the mark for no call at all, as it names no function that is faked
        // here.
        fn::Id call;
        uint32_t entered, result;
        int16_t water = 900;
    } cases[] = {
        {"deep under water", 799, 0, 0, 0, fn::func_80253488, 0, 1},
        {"0x0400 before 0x0040", 900, 0, 0x0440, 0, fn::func_80253178, 0x00020226, 1},
        {"0x0040", 900, 0, 0x0040, 0, fn::func_80253178, 0x00020339, 1},
        {"0x0040 in a locked state", 900, 0x00020000, 0x0440, 0, fn::func_80253178, 0x00020339, 1},
        {"locked state", 900, 0x00020000, 0x0400, 0, fn::count, 0, 0},
        {"value 256", 900, 0, 0, 256, fn::count, 0, 0},
        {"otherwise", 900, 0, 0, 10, fn::func_80253178, 0x00021311, 1},
        {"100 below the surface is not deep", 800, 0, 0, 10, fn::func_80253178, 0x00021311, 1},
        {"value 255", 900, 0, 0, 255, fn::func_80253178, 0x00021311, 1},
        // the water height is signed: 50 below a surface at -500 is not deep
        {"water -500, y -550", -550, 0, 0, 256, fn::count, 0, 0, -500},
        {"water -500, y -601", -601, 0, 0, 256, fn::func_80253488, 0, 1, -500},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80253488> surface([](uint8_t*, velkor_context* ctx) { answer(ctx, 1); });
        Fake<fn::func_80253178> change([](uint8_t*, velkor_context* ctx) { answer(ctx, 1); });
        Harness h;
        h.rdram.write_f32(ps + 0x40, c.y);
        set_s16(h, ps + 0x76, c.water);
        h.rdram.write_words(ps + 0x0C, {c.code});
        // The cast changes only the type. The 16 input bits reach memory as they are.
        set_s16(h, ps + 0x02, static_cast<int16_t>(c.input));
        set_s16(h, ps + 0xAE, c.value);
        h.args({ps}).sets({reg::v0}).call(func_80269830);
        EXPECT_EQ(h.v0(), c.result) << c.what;
        if (c.call == fn::count) {
            EXPECT_TRUE(call_log().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(call_log().size(), 1u) << c.what;
        EXPECT_EQ(call_log()[0].callee, c.call) << c.what;
        EXPECT_EQ(call_log()[0].a[0], ps) << c.what;
        if (c.entered != 0) {
            EXPECT_EQ(change.calls()[0].a[1], c.entered) << c.what;
            EXPECT_EQ(change.calls()[0].a[2], 0u);
        }
    }
}

// A floor exit or a kick ends the handler before it moves. Otherwise a speed of zero or more is
// slowed through func_80265080, while a negative speed is raised by 8 and held at 0: -20 becomes
// -12, and -5 would become 3 and so stops at 0. The forward speeds stay unchanged here because the
// slowing function is a fake.
TEST(Group16_121, DeceleratingWalk) {
    struct Case {
        const char* what;
        uint32_t floor_exit;
        int16_t sub_state;
        uint16_t input;
        float speed;
        uint32_t ground;
        std::vector<uint32_t> entered;
        float speed_after;
        uint32_t event;
        bool slowed, pushed;
    } cases[] = {
        {"floor exit", 1, 0, 0x0080, 10, 1, {0x50}, 10, 0, false, false},
        {"kick", 0, 0, 0x0080, 10, 1, {0x018008AC}, 10, 0, false, false},
        {"forward, moved", 0, 1, 0x0080, 10, 1, {}, 10, 0x01, true, false},
        {"backward -5 stops", 0, 0, 0, -5, 2, {}, 0, 0, false, true},
        {"backward -20", 0, 0, 0, -20, 2, {}, -12, 0, false, true},
        {"ground lost", 0, 0, 0, 3, 0, {0x0100088C}, 3, 0, true, false},
        {"at rest: slowed", 0, 1, 0, 0, 1, {}, 0, 0x01, true, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80265458> floor_test([&](uint8_t*, velkor_context* ctx) { answer(ctx, c.floor_exit); });
        Fake<fn::func_80252CF4> set([](uint8_t*, velkor_context* ctx) { answer(ctx, 1); });
        Fake<fn::func_80274F10> steps;
        Fake<fn::func_80265080> slow;
        Fake<fn::func_80264B54> push;
        // The answer describes the ground after the step. 0 means it was lost and leads to
        // 0x0100088C, and the rows that are slowed and get 1 also set event bit 0x01.
        Fake<fn::func_80255D88> step([&](uint8_t*, velkor_context* ctx) { answer(ctx, c.ground); });
        Harness h;
        set_s16(h, ps + 0x18, c.sub_state);
        set_s16(h, ps + 0x02, static_cast<int16_t>(c.input));
        h.rdram.write_f32(ps + 0x54, c.speed);
        h.args({ps}).sets({reg::v0}).call(func_802665B4, {player_area});
        expect_calls_on_the_state();
        EXPECT_EQ(entered(set), c.entered) << c.what;
        // Losing the ground enters a state but still returns 0. Only the two early exits return 1.
        EXPECT_EQ(h.v0(), c.entered.empty() || c.ground == 0 ? 0u : 1u) << c.what;
        EXPECT_EQ(h.rdram.f32(ps + 0x54), c.speed_after) << c.what;
        EXPECT_EQ(h.rdram.word(ps + 0x08), c.event) << c.what;
        EXPECT_EQ(slow.calls().size(), c.slowed ? 1u : 0u) << c.what;
        if (c.slowed) {
            EXPECT_EQ(bits_to_f32(slow.calls()[0].a[1]), 0.5f);
        }
        EXPECT_EQ(push.calls().size(), c.pushed ? 1u : 0u) << c.what;
        // The kick bit counts only in sub-state 0. A completed run sets the sub-state to 1, so the
        // same input no longer kicks in the next call, as the third row shows.
        const bool ran = c.floor_exit == 0 && !(c.sub_state == 0 && (c.input & 0x0080) != 0);
        EXPECT_EQ(steps.calls().size(), ran ? 1u : 0u) << c.what;
        if (ran) {
            EXPECT_EQ(h.rdram.half(ps + 0x18), 1u) << c.what;
        }
    }
}

TEST(Group16_121, SlidesToAStop) {
    {
        Fake<fn::func_802687B8> slide;
        Harness h;
        // The handler passes this word on as the fifth argument. The first four travel in
        // registers, so it has to turn up in the first stack slot.
        h.rdram.write_words(ps + 0x1C, {3});
        h.args({ps}).sets({reg::v0}).call(func_80268BFC);
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(slide.calls().size(), 1u);
        EXPECT_EQ(slide.calls()[0].a[0], ps);
        EXPECT_EQ(slide.calls()[0].a[1], 116u);
        EXPECT_EQ(slide.calls()[0].a[2], 100u);
        EXPECT_EQ(slide.calls()[0].a[3], 0u);
        EXPECT_EQ(slide.calls()[0].stack[0], 3u);
    }
    // The three rows are an exit, a stop on ground 1 and a stop on ground 2. An exit skips the
    // stopping step altogether. Only ground 1 turns the body half round, from 0x1000 to 0x9000.
    for (auto [exits, ground, turned] : {std::tuple{1u, 1u, false}, std::tuple{0u, 1u, true}, std::tuple{0u, 2u, false}}) {
        Fake<fn::func_80268F78> exit_test([exits](uint8_t*, velkor_context* ctx) { answer(ctx, exits); });
        Fake<fn::func_80268DCC> stop([ground](uint8_t*, velkor_context* ctx) { answer(ctx, ground); });
        Harness h;
        h.rdram.write_words(ps + 0x88, {body});
        set_s16(h, body + 0x1C, 0x1000);
        h.args({ps}).sets({reg::v0}).call(func_802691D8, {{body + 0x1C, 2}});
        expect_calls_on_the_state();
        EXPECT_EQ(h.v0(), exits);
        EXPECT_EQ(stop.calls().size(), exits ? 0u : 1u);
        if (!exits) {
            EXPECT_EQ(stop.calls()[0].a[1], 190u);
            EXPECT_EQ(stop.calls()[0].a[2], 0x0100088Cu);
        }
        EXPECT_EQ(h.rdram.half(body + 0x1C), turned ? 0x9000u : 0x1000u);
    }
}

// The exits of state 0x04000473 read a movement table (a1) and call a jump setter (a2): its landing
// gives them the one of the eight tables at 0x8032DC50 that no other landing names, and the setter
// its sibling landings pass; registers left as they came would name no table (a read at +0x02 of
// address 0, outside RDRAM).
TEST(Group16_121, SideLandingGivesItsExitsTheirTableAndTheJumpSetter) {
    // The exit test answers 1, so the handler returns before the stopping step and no fake is
    // needed for that.
    Fake<fn::func_80268F78> exit_test([](uint8_t*, velkor_context* ctx) { answer(ctx, 1); });
    Harness h;
    // a1 and a2 start as zero, so the values checked below can only have been set by the handler
    // itself.
    h.args({ps, 0, 0}).sets({reg::v0}).call(func_802691D8);
    ASSERT_EQ(exit_test.calls().size(), 1u);
    EXPECT_EQ(exit_test.calls()[0].a[0], ps);
    // This table starts 0x30 bytes after 0x8032DC50. The next argument is a code address, that of
    // the function faked in other tests as func_802530A0.
    EXPECT_EQ(exit_test.calls()[0].a[1], 0x8032DC80u);
    EXPECT_EQ(exit_test.calls()[0].a[2], 0x802530A0u);
}

// While the count is at most 5, the gauge loses 0.5 * (6 - count): count 0 takes 3 from 10, and
// count 5 takes 0.5. From 6 on the gauge rests and the second animation plays, and at 12 the next
// state is entered. Lost ground leads to another state without stopping the animation.
TEST(Group16_121, BrakingSequence) {
    struct Case {
        int16_t count;
        uint32_t ground;
        float gauge_before, gauge_after;
        uint32_t animation;
        std::vector<uint32_t> entered;
    } cases[] = {
        {0, 1, 10, 10 - 0.5f * 6, 65, {}},
        {5, 1, 10, 10 - 0.5f * 1, 65, {}},
        {5, 1, 1.2f, 0.25f, 65, {}}, // below 1.0: the game's floor value
        {5, 1, 1.5f, 1.0f, 65, {}},  // 1.0 is kept
        {6, 1, 10, 10, 64, {}},
        {11, 1, 10, 10, 64, {}},
        {12, 1, 10, 10, 0, {0x08000234}},
        {3, 0, 10, 8.5f, 65, {0x010008A1}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set([](uint8_t*, velkor_context* ctx) { answer(ctx, 1); });
        Fake<fn::func_8025118C> brake;
        Fake<fn::func_802509B8> play;
        Fake<fn::func_80264D80> scale;
        Fake<fn::func_80255D88> step([&](uint8_t*, velkor_context* ctx) { answer(ctx, c.ground); });
        Harness h;
        set_s16(h, ps + 0x1A, c.count);
        h.rdram.write_f32(ps + 0xC0, c.gauge_before);
        // The handler reads its rate and its floor value from these two addresses, so they must be
        // filled before the call. The expected gauges in the table are worked out from them.
        h.rdram.write_f32(0x80336B04, 0.5f);
        h.rdram.write_f32(0x80336B08, 0.25f);
        // The arguments are the early animation, the later animation and the state after the last
        // count. The state for lost ground is the fifth argument and so goes on the stack.
        h.args({ps, 65, 64, 0x08000234}).stack_args({0x010008A1}).sets({reg::v0}).call(func_80269640, {player_area});
        expect_calls_on_the_state();
        // The counter goes up in every row, also in the call that leaves the state.
        EXPECT_EQ(h.rdram.half(ps + 0x1A), static_cast<uint16_t>(c.count + 1)) << c.count;
        EXPECT_FLOAT_EQ(h.rdram.f32(ps + 0xC0), c.gauge_after) << c.count;
        EXPECT_EQ(entered(set), c.entered) << c.count;
        EXPECT_EQ(brake.calls().size(), c.count <= 5 ? 1u : 0u) << c.count;
        // A zero animation marks the row that ends the sequence: it returns 1 and plays nothing.
        // The row with lost ground also enters a state, but it plays on and returns 0.
        if (c.animation == 0) {
            EXPECT_TRUE(play.calls().empty());
            EXPECT_EQ(h.v0(), 1u);
            continue;
        }
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(play.calls().size(), 1u);
        EXPECT_EQ(play.calls()[0].a[1], c.animation) << c.count;
        EXPECT_EQ(bits_to_f32(scale.calls()[0].a[1]), 0.95f);
    }
}
