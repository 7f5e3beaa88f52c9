// Pelbo's stationary action group.
#include "dispatch_table.h"

#include <functional>
#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The routines tested here take this record, which setup links to the blocks below. The dispatcher
// runs two checks, then picks a step by the action word at 0x0C. The steps are also tested on
// their own with their callees faked. They read the input at 0x02, keep a state at 0x18 and a
// timer at 0x1A, and return 1 to leave or 0 to stay; the dispatcher passes that result on.
constexpr uint32_t m = 0x8033B170;
const uint32_t pelbo = object_at(0);
// Linked at 0x7C. Bit 0x40 of its word at 0x190 is what ends the holding.
const uint32_t held = object_at(1);
// The tests use two fields of this block: a type in the first halfword and, at 0x20, the float
// that is compared with the slope limit.
constexpr uint32_t ground = 0x80300000;
constexpr uint32_t area = 0x80300100;
constexpr uint32_t view = 0x80300200;
constexpr uint32_t pose = 0x80300300;
constexpr uint32_t camera_record = 0x80300400;

// Links the blocks and sets input and state. It also zeroes the timer, so a test that needs
// another timer must plant it after this call, not before.
void setup(Harness& h, uint16_t input, uint16_t state = 0) {
    h.rdram.plant_table<uint16_t>(m + 0x02, {input});
    h.rdram.plant_table<uint16_t>(m + 0x18, {state, 0});
    h.rdram.write_words(m + 0x68, {ground});
    h.rdram.write_words(m + 0x7C, {held});
    h.rdram.write_words(m + 0x88, {pelbo});
    h.rdram.write_words(m + 0x90, {area});
    // Two neighbouring pointers: the camera record lands at 0x94 and the pose at 0x98.
    h.rdram.write_words(m + 0x94, {camera_record, pose});
    h.rdram.write_words(area + 0x24, {view});
}

} // namespace

// A nonzero answer from the first check ends the dispatcher with 1, before the second check and
// the step. Otherwise the step's result is returned, and bit 0x80 is set at 0x08 only if that
// result is 0 and input 0x200 is on. The row for the table hole shows that an action without a
// step counts as a result of 0 and still gets the bit.
TEST(Group13_111, DispatcherStepsAndParticleBit) {
    struct Case {
        uint32_t action;
        uint32_t pre, step_result;
        uint16_t input;
        uint32_t result, particles;
        bool stepped;
    };
    const Case cases[] = {
        {0x0C400202, 0, 0, 0x200, 0, 0x80, true}, {0x0C400202, 0, 1, 0x200, 1, 0, true},
        {0x0C400202, 0, 0, 0x000, 0, 0, true},     {0x0C400202, 1, 0, 0x200, 1, 0, false},
        {0x0C400206, 0, 0, 0x200, 0, 0x80, false}, // a hole of the jump table: no step
    };
    for (const Case& c : cases) {
        Fake<fn::func_80263784> pre([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.pre); });
        Fake<fn::func_80255414> water([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
        Fake<fn::func_80261000> step([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.step_result); });
        Harness h;
        setup(h, c.input);
        // Bit 0 is planted so that a plain store of 0x80, in place of an OR, would show.
        h.rdram.write_words(m + 0x08, {0x1});
        h.rdram.write_words(m + 0x0C, {c.action});
        h.sets({reg::v0}).args({m}).call(func_80263898, {{m + 0x08, 4}});
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(h.rdram.word(m + 0x08), 0x1 | c.particles);
        EXPECT_EQ(step.calls().size(), c.stepped ? 1u : 0u);
        EXPECT_EQ(water.calls().size(), c.pre != 0 ? 0u : 1u);
        if (!water.calls().empty()) {
            EXPECT_EQ(water.calls()[0].a[1], 0x3F000000u);
        }
    }
}

// A sample of rows checked by exact position in the log: the two checks come first and the chosen
// step third, called with the record.
TEST(Group13_111, DispatcherTableRows) {
    const std::pair<uint32_t, fn::Id> rows[] = {
        {0x0002020D, fn::func_80261CEC}, {0x0800023B, fn::func_8026305C}, {0x0C000227, fn::func_802635E8},
        {0x0C008224, fn::func_80262890}, {0x18800238, fn::func_802633B4}, {0x80000A36, fn::func_802632E8},
        {0x0C40020B, fn::func_8026168C}, {0x0800043F, fn::func_80262398},
    };
    Fake<fn::func_80263784> pre([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    Fake<fn::func_80255414> water([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    Fake<fn::func_80261CEC> s1;
    Fake<fn::func_8026305C> s2;
    Fake<fn::func_802635E8> s3;
    Fake<fn::func_80262890> s4;
    Fake<fn::func_802633B4> s5;
    Fake<fn::func_802632E8> s6;
    Fake<fn::func_8026168C> s7;
    Fake<fn::func_80262398> s8;
    for (const auto& [action, id] : rows) {
        Harness h;
        setup(h, 0);
        h.rdram.write_words(m + 0x0C, {action});
        h.args({m}).call(func_80263898, {{m + 0x08, 4}});
        const auto ids = callees();
        // Three entries mean that no second step ran. The count holds for every row although the
        // fakes outlive the loop body, so the log has to start empty for each Harness.
        ASSERT_EQ(ids.size(), 3u);
        EXPECT_EQ(ids[2], id) << std::hex << action;
        EXPECT_EQ(gvda::testing::call_log()[2].a[0], m);
    }
}

// The first test that holds decides; the slope comes first, then the held object's bit.
TEST(Group13_111, EndOfHoldingChecks) {
    struct Case {
        float slope;
        uint32_t held_flags;
        uint16_t input;
        fn::Id callee;
        uint32_t action;
    };
    // Input 0xFFFF sets all the input bits at once, so those rows prove that the slope and the
    // held object are tested before the input. The other rows set one bit each and thus say
    // nothing of the order among the input bits.
    const Case cases[] = {
        {0.5f, 0x40, 0xFFFF, fn::func_80255654, 0x010008A1}, {0.9f, 0x40, 0xFFFF, fn::func_80252CF4, 0x387},
        {0.9f, 0, 0x0400, fn::func_80253178, 0x20226},      {0.9f, 0, 0x0002, fn::func_802530A0, 0x030008A0},
        {0.9f, 0, 0x0004, fn::func_80252CF4, 0x010008A1},   {0.9f, 0, 0x0008, fn::func_80252CF4, 0x51},
        {0.9f, 0, 0x0001, fn::func_80252CF4, 0x442},        {0.9f, 0, 0x2000, fn::func_80252CF4, 0x80000588},
        {0.9f, 0, 0x4000, fn::func_80253178, 0x0C008221},   {0.9f, 0, 0x0010, fn::count, 0},
        {0.7f, 0x40, 0xFFFF, fn::func_80252CF4, 0x387}, // a slope at the limit is not below it
    };
    for (const Case& c : cases) {
        const auto body = [](uint8_t*, velkor_context* ctx) { returns(ctx, 1); };
        Fake<fn::func_80255654> slide(body);
        Fake<fn::func_80252CF4> set_action(body);
        Fake<fn::func_80253178> a(body);
        Fake<fn::func_802530A0> b(body);
        Harness h;
        setup(h, c.input);
        // The slope limit is read from memory, so it has to be planted. At 0.7 the comparison is
        // strict, and the check moves on to the held object.
        h.rdram.write_f32(0x80336974, 0.7f);
        h.rdram.write_f32(ground + 0x20, c.slope);
        h.rdram.write_words(held + 0x190, {c.held_flags | 0x1});
        // The angle for input 1: action 0x442 is the one that copies this halfword into the facing
        // at 0x2E.
        h.rdram.plant_table<int16_t>(m + 0x24, {0x1234});
        h.sets({reg::v0}).args({m}).call(func_80260AAC, {{held + 0x190, 4}, {m + 0x2E, 2}});
        const auto& log = gvda::testing::call_log();
        // Here fn::count stands for no callee at all: the routine returns 0 and the holding goes
        // on.
        if (c.callee == fn::count) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_TRUE(log.empty());
            continue;
        }
        EXPECT_EQ(h.v0(), 1u);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].callee, c.callee) << std::hex << c.input;
        EXPECT_EQ(a3(log[0]), (std::array<uint32_t, 3>{m, c.action, 0}));
        // Bit 0x40 is cleared only when its own test is reached. The row with slope 0.5 leaves
        // earlier and keeps 0x41, while 0.9 with the bit set leaves 0x01. Bit 0 must survive in
        // either case.
        EXPECT_EQ(h.rdram.word(held + 0x190), c.slope >= 0.7f && c.held_flags != 0 ? 0x1u : (c.held_flags | 0x1));
        if (c.action == 0x442) {
            EXPECT_EQ(h.rdram.half(m + 0x2E), 0x1234u);
        }
    }
}

// States 0 to 3 play animations 129 to 132, moving on when the current one has ended, and state 4
// leaves for action 0x0C000203 before any animation call. A gauge above 30 leaves for 0x2020D;
// exactly 30 stays.
TEST(Group13_111, FourPartIdle) {
    struct Case {
        uint16_t state;
        float gauge;
        uint32_t ended;
        // What the animation routine returns. The rows with -1 expect the state's opening sound,
        // and the row with 5 expects none.
        int32_t frame;
        uint32_t animation;
        uint16_t state_after;
        std::vector<uint32_t> sounds;
        uint32_t action;
    };
    const Case cases[] = {
        {0, 30.0f, 1, -1, 129, 1, {0x24378081}, 0},
        {1, 0, 1, -1, 130, 2, {0x240D8081}, 0},
        {2, 0, 0, -1, 131, 2, {0x240D8081}, 0},
        {3, 0, 1, 5, 132, 4, {}, 0},
        {4, 0, 0, 0, 0, 4, {}, 0x0C000203},
        {0, 30.5f, 0, 0, 0, 0, {}, 0x2020D},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802608B0> checks([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        // The cast keeps the bits of -1, so the step gets 0xFFFFFFFF in v0.
        Fake<fn::func_802509B8> animation([&](uint8_t*, velkor_context* ctx) { returns(ctx, static_cast<uint32_t>(c.frame)); });
        Fake<fn::func_80260F94> frame_sound;
        Fake<fn::func_80250940> ended([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.ended); });
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_80255A34> ground_step;
        Harness h;
        setup(h, 0, c.state);
        h.rdram.write_f32(m + 0xC0, c.gauge);
        // This word is added to the sound number of the third frame check below: 0x30000 +
        // 0x04188081 = 0x041B8081.
        h.rdram.write_words(m + 0x14, {0x30000});
        h.sets({reg::v0}).args({m}).call(func_80261000, {{m + 0x18, 2}, {pose + 5, 1}});
        if (c.action != 0) {
            EXPECT_EQ(h.v0(), 1u);
            EXPECT_EQ(a3(set_action.calls()[0]), (std::array<uint32_t, 3>{m, c.action, 0}));
            EXPECT_TRUE(animation.calls().empty());
            continue;
        }
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(animation.calls()[0].a[1], c.animation);
        EXPECT_EQ(h.rdram.half(m + 0x18), c.state_after);
        // The pose byte follows the state at entry, not the one after the step: the row that goes
        // from state 1 to 2 still expects 0.
        EXPECT_EQ(h.rdram.byte(pose + 5), c.state >= 2 ? 2u : 0u);
        // These three calls are made on each staying pass, in this order and whatever the state;
        // matching the frame is left to func_80260F94.
        ASSERT_EQ(frame_sound.calls().size(), 3u);
        EXPECT_EQ(frame_sound.calls()[0].a, (std::array<uint32_t, 4>{m, 1, 41, 0x043F8081}));
        EXPECT_EQ(frame_sound.calls()[1].a, (std::array<uint32_t, 4>{m, 1, 49, 0x043F8081}));
        EXPECT_EQ(frame_sound.calls()[2].a, (std::array<uint32_t, 4>{m, 3, 15, 0x30000 + 0x04188081}));
        std::vector<uint32_t> sounds;
        for (const auto& call : sound.calls()) {
            sounds.push_back(call.a[0]);
        }
        EXPECT_EQ(sounds, c.sounds) << c.state;
        EXPECT_EQ(ground_step.calls().size(), 1u);
    }
}

// Three things wake: input 0x0400, a gauge above 30, and ground behind that lies more than 24
// lower. Otherwise state 0 counts ended animations until the timer passes 45, state 1 moves on at
// its first end, and state 2 stays. The state is passed along as the argument of the waking
// action.
TEST(Group13_111, SleepSequence) {
    struct Case {
        uint16_t input, state, timer;
        // The drop is y less the ground behind: 100 - 75.9 = 24.1 wakes, while 100 - 76 = 24 does
        // not.
        float gauge, y, ground_behind;
        int32_t frame;
        uint32_t ended;
        bool wakes;
        uint16_t state_after, timer_after;
        std::vector<fn::Id> extra;
    };
    const Case cases[] = {
        {0x0400, 1, 0, 0, 0, 0, 0, 0, true, 1, 0, {}},
        {0, 2, 0, 30.5f, 0, 0, 0, 0, true, 2, 0, {}},
        {0, 0, 0, 0, 100, 75.9f, 0, 0, true, 0, 0, {}},
        {0, 0, 0, 0, 100, 76, -1, 0, false, 0, 0, {fn::func_80248C58}},
        {0, 0, 45, 0, 100, 90, 2, 1, false, 1, 46, {fn::func_8031EB00}},
        {0, 0, 3, 0, 100, 90, 20, 1, false, 0, 4, {fn::func_8031EB00}},
        {0, 1, 0, 0, 100, 90, 18, 1, false, 2, 0, {fn::func_80251574}},
        {0, 2, 0, 0, 100, 90, 0, 0, false, 2, 0, {fn::func_80251120}},
        {0, 2, 0, 30, 100, 90, 0, 0, false, 2, 0, {fn::func_80251120}}, // a gauge of 30 does not wake
        {0, 0, 44, 0, 100, 90, 20, 1, false, 0, 45, {fn::func_8031EB00}}, // 45 is not yet past 45
    };
    for (const Case& c : cases) {
        Fake<fn::func_80251F24> behind([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.ground_behind); });
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Fake<fn::func_80255A34> ground_step;
        Fake<fn::func_802509B8> animation([&](uint8_t*, velkor_context* ctx) { returns(ctx, static_cast<uint32_t>(c.frame)); });
        Fake<fn::func_80248C58> music;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_80250940> ended([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.ended); });
        Fake<fn::func_80251574> snore;
        Fake<fn::func_80251120> once;
        Harness h;
        setup(h, c.input, c.state);
        // Planted after setup, which has just zeroed it. With an ended animation 45 becomes 46 and
        // moves to state 1; 44 becomes 45 and stays in state 0.
        h.rdram.plant_table<uint16_t>(m + 0x1A, {c.timer});
        h.rdram.write_f32(m + 0xC0, c.gauge);
        h.rdram.write_f32(m + 0x40, c.y);
        h.sets({reg::v0}).args({m}).call(func_80261268, {{m + 0x18, 4}, {pose + 5, 1}});
        if (c.wakes) {
            EXPECT_EQ(h.v0(), 1u);
            EXPECT_EQ(a3(set_action.calls()[0]), (std::array<uint32_t, 3>{m, 0x0C000204, c.state}));
            continue;
        }
        EXPECT_EQ(h.v0(), 0u);
        // The ground is probed half a turn from the facing, -0x8000 as a sign-extended word, at a
        // distance of 60.
        EXPECT_EQ(a3(behind.calls()[0]), (std::array<uint32_t, 3>{m, 0xFFFF8000, f32_to_bits(60)}));
        EXPECT_EQ(h.rdram.byte(pose + 5), 3u);
        EXPECT_EQ(h.rdram.half(m + 0x18), c.state_after);
        EXPECT_EQ(h.rdram.half(m + 0x1A), c.timer_after);
        std::vector<fn::Id> extra;
        for (fn::Id id : callees()) {
            // The ground and animation calls belong to each staying pass, so only the calls that
            // depend on state or frame are kept for the comparison.
            if (id == fn::func_80248C58 || id == fn::func_8031EB00 || id == fn::func_80251574 || id == fn::func_80251120) {
                extra.push_back(id);
            }
        }
        EXPECT_EQ(extra, c.extra) << c.state << " " << c.frame;
        // The animation goes by the state at entry: the row that moves from 0 to 1 still plays
        // 133.
        EXPECT_EQ(animation.calls()[0].a[1], 133u + c.state);
        if (!sound.calls().empty()) {
            // Both sounds belong to state 0: frame 2 plays the first, frame 20 the second.
            EXPECT_EQ(sound.calls()[0].a[0], c.frame == 2 ? 0x240E8081u : 0x240F8081u);
        }
        if (!once.calls().empty()) {
            EXPECT_EQ(a3(once.calls()[0]), (std::array<uint32_t, 3>{m, 0x2435FF81, 0x10000}));
        }
        if (!snore.calls().empty()) {
            EXPECT_EQ(snore.calls()[0].a[0], m);
            EXPECT_EQ(snore.calls()[0].a[1], 0x04188081u);
        }
    }
}

TEST(Group13_111, IdleSoundsAtFrames) {
    // Three sounds, each at two frames. Frame 26 lies right after a sounding one and must stay
    // silent, so the match is exact and not a range.
    const std::pair<int32_t, uint32_t> frames[] = {{25, 0x241D8081}, {35, 0x241D8081}, {50, 0x241C8081}, {58, 0x241C8081},
                                                   {71, 0x241B8081}, {80, 0x241B8081}, {26, 0}};
    for (const auto& [frame, expected] : frames) {
        Fake<fn::func_802608B0> checks([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
        Fake<fn::func_80255A34> ground_step;
        // The init-capture copies the value, because before C++20 a lambda could not capture a
        // structured binding directly.
        Fake<fn::func_802509B8> animation([f = frame](uint8_t*, velkor_context* ctx) { returns(ctx, static_cast<uint32_t>(f)); });
        Fake<fn::func_8031EB00> sound;
        Harness h;
        setup(h, 0);
        h.sets({reg::v0}).args({m}).call(func_802618D8);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(animation.calls()[0].a[1], 48u);
        ASSERT_EQ(sound.calls().size(), expected != 0 ? 1u : 0u);
        if (expected != 0) {
            EXPECT_EQ(sound.calls()[0].a[0], expected);
            EXPECT_EQ(sound.calls()[0].a[1], pelbo + 0x54);
        }
    }
    // A nonzero answer from the shared checks ends the step at once. No setup is needed here,
    // since neither the animation nor the ground routine is reached.
    Fake<fn::func_802608B0> checks([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
    Harness h;
    h.sets({reg::v0}).args({m}).call(func_802618D8);
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(callees(), std::vector<fn::Id>{fn::func_802608B0});
}

// Each row sets one input bit, so it shows which exit that bit takes but not which wins when
// several are on. Input 0x0010 takes no exit in these three steps and ends in their stop routine
// with a result of 0.
TEST(Group13_111, InputDrivenSteps) {
    const auto one = [](uint8_t*, velkor_context* ctx) { returns(ctx, 1); };
    struct Case {
        velkor_func_t* step;
        uint16_t input;
        // Planted at pelbo + 0x134. It matters to func_802631F0 with input 0x0400: nonzero asks
        // for action 0x0C400201, zero for 0x20226.
        uint32_t interaction;
        std::vector<fn::Id> calls;
        uint32_t result;
    };
    const Case cases[] = {
        {func_802622DC, 0x0400, 0, {fn::func_80252CF4}, 1},
        {func_802622DC, 0x0008, 0, {fn::func_80253218}, 1},
        {func_802622DC, 0x0001, 0, {fn::func_80253218}, 1},
        {func_802622DC, 0x0010, 0, {fn::func_8026217C, fn::func_802514AC}, 0},
        {func_802631F0, 0x0400, 8, {fn::func_80253178}, 1},
        {func_802631F0, 0x0400, 0, {fn::func_80253178}, 1},
        {func_802631F0, 0x0001, 0, {fn::func_80253300}, 1},
        {func_802631F0, 0x2000, 0, {fn::func_80252CF4}, 1},
        {func_802631F0, 0x0010, 0, {fn::func_80262BC4}, 0},
        {func_802632E8, 0x0400, 0, {fn::func_80252CF4}, 1},
        {func_802632E8, 0x0004, 0, {fn::func_80252CF4}, 1},
        {func_802632E8, 0x0010, 0, {fn::func_8024C780, fn::func_80262BC4}, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_80253218> a(one);
        Fake<fn::func_80253178> b(one);
        Fake<fn::func_80253300> d(one);
        Fake<fn::func_8026217C> stop;
        Fake<fn::func_802514AC> stop_sound;
        Fake<fn::func_80262BC4> stop_animation;
        Fake<fn::func_8024C780> fourth;
        Harness h;
        setup(h, c.input);
        // This too must follow setup, which clears the halfword.
        h.rdram.plant_table<uint16_t>(m + 0x1A, {3});
        write_s16(h, pelbo + 0x40, 6);
        h.rdram.write_words(pelbo + 0x134, {c.interaction});
        h.sets({reg::v0}).args({m}).call(c.step, {{m + 0x1A, 2}});
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(callees(), c.calls) << std::hex << c.input;
        const auto& log = gvda::testing::call_log();
        // Each row expects at least one call, and the list was compared just above.
        const auto& last = log.back();
        if (last.callee == fn::func_80252CF4) {
            // The input alone identifies the action here: 0x0004 and 0x2000 have their own, and
            // what remains is 0x0400 in two different steps, both asking for 0x20226.
            const uint32_t expected = c.input == 0x0004 ? 0x0100088C : (c.input == 0x2000 ? 0x80000588 : 0x20226);
            EXPECT_EQ(a3(last), (std::array<uint32_t, 3>{m, expected, 0}));
        }
        if (last.callee == fn::func_80253178) {
            EXPECT_EQ(a3(last), (std::array<uint32_t, 3>{m, c.interaction != 0 ? 0x0C400201u : 0x20226u, 0}));
        }
        if (last.callee == fn::func_80262BC4) {
            EXPECT_EQ(a3(last), c.step == func_802631F0 ? (std::array<uint32_t, 3>{m, 66, 0x08000207})
                                                        : (std::array<uint32_t, 3>{m, 82, 0x0C400201}));
        }
        // The step has to be tested as well as the size, because func_802632E8 also makes two
        // calls on its staying row.
        if (c.calls.size() == 2 && c.step == func_802622DC) {
            EXPECT_EQ(a3(log[0]), (std::array<uint32_t, 3>{m, 143, 0x0C400201}));
            EXPECT_EQ(log[1].a[1], 0x04088081u);
        }
    }
}

// The three steps have one shape: func_80262C34 gets a step-specific action word, and a nonzero
// answer is returned with nothing more done. On zero the stop routine runs with the step's
// animation and the follow-up action 0x0C400201, and the step returns 0.
TEST(Group13_111, LandingStops) {
    struct Case {
        velkor_func_t* step;
        // The second argument of func_80262C34. Zero in the first row means that func_80262E94
        // names no action there.
        uint32_t check;
        uint32_t animation;
    };
    const Case cases[] = {{func_80262E94, 0, 87}, {func_80262EF0, 0x03000880, 192}, {func_80262F50, 0x01000883, 192}};
    for (const Case& c : cases) {
        for (uint32_t landed : {1u, 0u}) {
            Fake<fn::func_80262C34> checks([landed](uint8_t*, velkor_context* ctx) { returns(ctx, landed); });
            Fake<fn::func_80262BC4> stop;
            Harness h;
            setup(h, 0);
            h.sets({reg::v0}).args({m}).call(c.step, {{m + 0x02, 2}});
            EXPECT_EQ(h.v0(), landed);
            EXPECT_EQ(checks.calls()[0].a[1], c.check);
            // The answer is 1 or 0, so the expected number of stop calls is its complement.
            ASSERT_EQ(stop.calls().size(), 1 - landed);
            if (landed == 0) {
                EXPECT_EQ(a3(stop.calls()[0]), (std::array<uint32_t, 3>{m, c.animation, 0x0C400201}));
            }
        }
    }
    // Input bit 1 is kept only with bit 14 and an animation id of 5 or less.
    struct Bits {
        uint16_t input;
        int16_t animation;
        uint16_t after;
    };
    // The halfword is compared as signed: -3 keeps the bit, while read as unsigned it would be
    // 65533 and lose it. The row with 5 keeps the bit and the row with 6 drops it, and bit 14
    // itself stays as it was.
    const Bits bits[] = {{0x4002, 5, 0x4002}, {0x4002, 6, 0x4000}, {0x0002, 0, 0x0000}, {0x4002, -3, 0x4002}};
    for (const Bits& b : bits) {
        // The answer 1 ends the step early, so no stop routine has to be faked and the edited
        // input is all there is to look at.
        Fake<fn::func_80262C34> checks([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Harness h;
        setup(h, b.input);
        write_s16(h, pelbo + 0x40, b.animation);
        h.args({m}).call(func_80262F50, {{m + 0x02, 2}});
        EXPECT_EQ(h.rdram.half(m + 0x02), b.after);
    }
}

// State 0 switches the view and moves to 1 without looking at the input. State 1 leaves when input
// 0x0010 is missing or when 0x0004 is on, as 0x0014 shows. Otherwise it stays and may call the
// look-out, which needs ground type 47, a count of at least 10, the halfword at 0x16 not below
// -6144, and a combined angle beyond 0x6FFF on either side.
TEST(Group13_111, LookingAroundAndTheLookOut) {
    struct Case {
        uint16_t state, input;
        int16_t ground_type;
        uint32_t count;
        // Two halfwords of the camera record, at 0x16 and 0x18, and the facing of the main record.
        // All are signed, so one set of rows can approach the angle limit from both sides.
        int16_t a, r18, facing;
        bool leaves, look_out;
    };
    // b = facing + 4 * r18 / 3: 0x6FFF does not call, 0x7000 does. r18 = 2 turns by 8 / 3 = 2 (4 * (2 / 3) would
    // be 0); r18 = -1 by -4 / 3 = -1, truncated toward zero (a floor would give -2 and call).
    const Case cases[] = {
        {1, 0x0000, 0, 0, 0, 0, 0, true, false},
        {1, 0x0014, 0, 0, 0, 0, 0, true, false},
        {1, 0x0010, 47, 10, -6144, 3, 0x6FFB, false, false},
        {1, 0x0010, 47, 10, -6144, 3, 0x6FFC, false, true},
        {1, 0x0010, 47, 10, -6144, -3, static_cast<int16_t>(0x9000), false, true},
        {1, 0x0010, 47, 10, -6144, 2, 0x6FFE, false, true},
        {1, 0x0010, 47, 10, -6144, -1, -0x6FFE, false, false},
        {1, 0x0010, 47, 9, -6144, 3, 0x6FFC, false, false},
        {1, 0x0010, 47, 10, -6145, 3, 0x6FFC, false, false},
        {0, 0x0000, 0, 0, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80248CE8> music_end;
        Fake<fn::func_80248C58> music_start;
        Fake<fn::func_80286188> view_mode;
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Fake<fn::func_8027A010> count([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.count); });
        Fake<fn::func_8024A9CC> look_out;
        Fake<fn::func_80255A34> ground_step;
        Fake<fn::func_802509B8> animation;
        Harness h;
        setup(h, c.input, c.state);
        write_s16(h, ground, c.ground_type);
        write_s16(h, camera_record + 0x16, c.a);
        write_s16(h, camera_record + 0x18, c.r18);
        write_s16(h, m + 0x2E, c.facing);
        // The count's first argument, 1, is this halfword less one, the same step down as in the
        // save call of the collect sequence.
        write_s16(h, 0x8032DDF4, 2);
        h.sets({reg::v0}).args({m}).call(func_802635E8, {{m + 0x18, 2}});
        EXPECT_EQ(h.v0(), c.leaves ? 1u : 0u);
        if (c.leaves) {
            // Leaving undoes what state 0 did: the view mode goes back with -1, and func_80248CE8
            // gets the same 2 that func_80248C58 was given.
            EXPECT_EQ(a3(view_mode.calls()[0]), (std::array<uint32_t, 3>{view, 0xFFFFFFFF, 1}));
            EXPECT_EQ(music_end.calls()[0].a[0], 2u);
            EXPECT_EQ(a3(set_action.calls()[0]), (std::array<uint32_t, 3>{m, 0x0C400201, 0}));
            continue;
        }
        if (c.state == 0) {
            EXPECT_EQ(a3(view_mode.calls()[0]), (std::array<uint32_t, 3>{view, 6, 16}));
            EXPECT_EQ(music_start.calls()[0].a[0], 2u);
            EXPECT_EQ(h.rdram.half(m + 0x18), 1u);
        }
        // The look-out does not end the step: these rows still return 0 and go on to the animation
        // and ground calls below.
        ASSERT_EQ(look_out.calls().size(), c.look_out ? 1u : 0u) << c.facing;
        if (c.look_out) {
            EXPECT_EQ(look_out.calls()[0].a[0], m);
            EXPECT_EQ(look_out.calls()[0].a[1], 1u);
        }
        if (c.ground_type == 47) {
            // The count is expected to be asked for on ground type 47, even in rows where another
            // condition then rules the look-out out.
            EXPECT_EQ(a3(count.calls()[0]), (std::array<uint32_t, 3>{1, 0, 24}));
        }
        EXPECT_EQ(animation.calls()[0].a[1], 194u);
        EXPECT_EQ(ground_step.calls().size(), 1u);
    }
}

// Every row of the dispatch table reaches its own handler and no other.
TEST(Group13_111, DispatcherEveryTableRow) {
    // Both checks must answer zero, since a nonzero answer from the first would end the dispatcher
    // before it reached the table.
    Fake<fn::func_80263784> pre_3784(zero);
    Fake<fn::func_80255414> pre_5414(zero);
    // All handlers are faked together, so a row that reached a wrong one would be caught and not
    // run real code. Each handler here has one row below, and a new action needs an entry in both
    // lists.
    FakeHandlers<fn::func_80260CB4, fn::func_80261000, fn::func_80261268, fn::func_802614FC, fn::func_8026168C,
                 fn::func_802618D8, fn::func_802619D0, fn::func_80261AD0, fn::func_80261BF8, fn::func_80261CEC, fn::func_80261DB4,
                 fn::func_80261F70, fn::func_80262080, fn::func_802621DC, fn::func_802622DC, fn::func_80262398, fn::func_80262490,
                 fn::func_80262530, fn::func_80262650, fn::func_80262770, fn::func_80262890, fn::func_80262980, fn::func_80262D68,
                 fn::func_80262DC4, fn::func_80262E20, fn::func_80262E94, fn::func_80262EF0, fn::func_80262F50, fn::func_80262FEC,
                 fn::func_8026305C, fn::func_802630F8, fn::func_802631F0, fn::func_802632E8, fn::func_802633B4, fn::func_8026350C,
                 fn::func_802635E8> handlers;
    // The second list names the calls expected ahead of the handler, in order. The rows are sorted
    // by action word, which makes a gap or a double easy to spot; 0x0C400206, the table hole used
    // in an earlier test, has no row.
    expect_dispatch(func_80263898, m, {fn::func_80263784, fn::func_80255414},
                    {{0x0002020D, fn::func_80261CEC}, {0x00020226, fn::func_80262980}, {0x0080023C, fn::func_8026350C},
                     {0x08000206, fn::func_80262080}, {0x08000207, fn::func_802619D0}, {0x08000208, fn::func_80261AD0},
                     {0x08000225, fn::func_80262490}, {0x0800022F, fn::func_80262F50}, {0x08000234, fn::func_802630F8},
                     {0x08000235, fn::func_802631F0}, {0x08000239, fn::func_80262FEC}, {0x0800023A, fn::func_80262EF0},
                     {0x0800023B, fn::func_8026305C}, {0x0800043F, fn::func_80262398}, {0x0C000203, fn::func_80261268},
                     {0x0C000204, fn::func_802614FC}, {0x0C000227, fn::func_802635E8}, {0x0C000230, fn::func_80262D68},
                     {0x0C000231, fn::func_80262DC4}, {0x0C000232, fn::func_80262E94}, {0x0C000233, fn::func_80262E20},
                     {0x0C00023D, fn::func_802621DC}, {0x0C00023E, fn::func_802622DC}, {0x0C008220, fn::func_80261DB4},
                     {0x0C008221, fn::func_80262530}, {0x0C008222, fn::func_80262650}, {0x0C008223, fn::func_80262770},
                     {0x0C008224, fn::func_80262890}, {0x0C400201, fn::func_80260CB4}, {0x0C400202, fn::func_80261000},
                     {0x0C400205, fn::func_80261F70}, {0x0C400209, fn::func_80261BF8}, {0x0C40020A, fn::func_802618D8},
                     {0x0C40020B, fn::func_8026168C}, {0x18800238, fn::func_802633B4}, {0x80000A36, fn::func_802632E8}});
}
