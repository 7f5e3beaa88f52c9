// Per-frame update passes by object kind.
#include "scene_test_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::Logged;
using menu_test::logged;
using menu_test::plant_vec3;
using menu_test::vec3_at;
using scene_test::b;

namespace {

// Addresses in rdram that the tests share. Fields are planted at offsets from them. The code gets
// object or view as an argument, but reads input at its fixed address, so that number has to match
// the code.
constexpr uint32_t object = 0x80291000;
constexpr uint32_t view = 0x80293000;
constexpr uint32_t input = 0x801B9AB0;
// Start and length: the range ends at 0x801BE000 and takes in globals such as 0x801A81E0 and
// 0x801B9FA4.
constexpr Range segment{0x801A8000, 0x16000};

} // namespace

// func_8018159C hands a group to func_801814F0 through the global 0x801B9FA4, not through a
// register. The fake therefore samples that word at the moment of each call; reading it afterwards
// would show just the last group.
TEST(Group11_125, TheViewsTwoGroupsAreUpdatedInTurn) {
    Harness h;
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    std::vector<uint32_t> seen;
    Fake<fn::func_801814F0> passes([&seen](uint8_t* rdram, velkor_context*) { seen.push_back(lw(rdram, 0x801B9FA4)); });
    // The three words land at +0x24, +0x28 and +0x2C. The first is merely stored in 0x801B9F48,
    // while the other two are the groups that get a pass.
    h.rdram.write_words(view + 0x24, {0x80294000, 0x80295000, 0x80296000});
    h.args({view}).call(func_8018159C, {segment});
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x80295000, 0x80296000}));
    EXPECT_EQ(h.rdram.word(0x801B9F48), 0x80294000u);
    EXPECT_EQ(h.rdram.word(0x801B9F4C), view);
    EXPECT_EQ(push.calls()[0].a[0], 0x801B5CB0u);
    // Groups of 0 run no pass and leave 0 behind; the trace is still pushed and popped.
    h.rdram.write_words(view + 0x28, {0, 0});
    h.args({view}).call(func_8018159C, {segment});
    // These totals run over both calls: two passes from the first and none from the second, but
    // one push and one pop from each.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(h.rdram.word(0x801B9FA4), 0u);
    EXPECT_EQ(push.calls().size(), 2u);
    EXPECT_EQ(pop.calls().size(), 2u);
}

// func_801814F0 takes no argument. It reads the group from 0x801B9FA4, where func_8018159C leaves
// it, and passes it on in a0 to six passes, provided that the switch word at 0x801A81E0 is set.
TEST(Group11_125, ThePassesRunInOrderWhileTheSwitchIsOn) {
    Harness h;
    Fake<fn::func_8018C2B0> p1;
    Fake<fn::func_801814B8> p2;
    Fake<fn::func_801836B0> p3;
    Fake<fn::func_80180A64> p4;
    Fake<fn::func_80193804> p5;
    Fake<fn::func_80181114> p6;
    h.rdram.write_words(0x801B9FA4, {0x80295000});
    // The switch has not been written yet and reads as 0, so even a valid group must cause no
    // call.
    h.call(func_801814F0);
    EXPECT_TRUE(call_log().empty());
    h.rdram.write_words(0x801A81E0, {1});
    h.call(func_801814F0);
    const uint32_t g = 0x80295000;
    // The number beside each callee says how many argument registers to compare. The entries come
    // in call order, so swapping two passes fails here.
    EXPECT_EQ(logged({{fn::func_8018C2B0, 1}, {fn::func_801814B8, 1}, {fn::func_801836B0, 1}, {fn::func_80180A64, 1},
                      {fn::func_80193804, 1}, {fn::func_80181114, 1}}),
              (std::vector<Logged>{{fn::func_8018C2B0, {g}}, {fn::func_801814B8, {g}}, {fn::func_801836B0, {g}},
                                   {fn::func_80180A64, {g}}, {fn::func_80193804, {g}}, {fn::func_80181114, {g}}}));
}

// These passes do no work on objects themselves. Each gives func_8017E520 a kind word, the address
// of a per-object step and the group to walk, so the test pins those three arguments.
TEST(Group11_125, PassWalks) {
    Harness h;
    Fake<fn::func_8017E520> walk;
    Fake<fn::func_80193988> setup;
    h.args({0x80295000}).call(func_801814B8);
    h.args({0x80295000}).call(func_80180AB4);
    // The log holds the latest call alone, here func_80180AB4. Its step address 0x80180764 is the
    // drag step func_80180764 tested below.
    EXPECT_EQ(logged({{fn::func_8017E520, 3}}), (std::vector<Logged>{{fn::func_8017E520, {0xFFFFFF, 0x80180764, 0x80295000}}}));
    h.args({0x80295000}).call(func_80181634);
    // func_80193988 must see the group before the walk over it starts.
    EXPECT_EQ(logged({{fn::func_80193988, 1}, {fn::func_8017E520, 3}}),
              (std::vector<Logged>{{fn::func_80193988, {0x80295000}}, {fn::func_8017E520, {0x2000, 0x8018C0F4, 0x80295000}}}));
    // Unlike the log, a fake's own list keeps every call of the test, so entry 0 is still the walk
    // made by func_801814B8. Its step is the fade, func_8018114C.
    EXPECT_EQ(walk.calls()[0].a[0], 0x80000u);
    EXPECT_EQ(walk.calls()[0].a[1], 0x8018114Cu);
}

// The fade works on the level at +0x30, the flags at +0x3C and the state at +0x40, and takes its
// step from the double at 0x801B5EC8. Only state 3 changes anything in these cases.
TEST(Group11_125, AFadeFallsByItsStepWhileFading) {
    struct Case {
        int32_t state;
        float level;
        uint32_t flags;
        float want;
        uint32_t flags_after;
    };
    // With a step of 0.25, 0.5 falls to 0.25, while 0.1 would fall to -0.15 and stops at 0. Bit 0
    // of the flags restarts the fade: the level becomes 1 with no step taken, and the bit is
    // cleared, so 0x3 leaves 0x2. In state 2 the same bit stays set. The -0 row shows that the
    // step needs a level above 0, since -0.25 would have been raised to +0.
    const Case cases[] = {
        {3, 0.5f, 0, 0.25f, 0},    {3, 0.1f, 0x6, 0.0f, 0x6}, {3, 0.0f, 0, 0.0f, 0}, {3, -2.0f, 0, 0.0f, 0},
        {3, 0.5f, 0x3, 1.0f, 0x2}, {2, 0.5f, 0x1, 0.5f, 0x1}, {3, -0.0f, 0, -0.0f, 0}, // -0 is not below 0
    };
    for (const Case& c : cases) {
        Harness h;
        // A double is planted as two words with the high half first.
        h.rdram.write_words(0x801B5EC8, {0x3FD00000, 0}); // 0.25
        h.rdram.write_f32(object + 0x30, c.level);
        h.rdram.write_words(object + 0x3C, {c.flags, static_cast<uint32_t>(c.state)});
        h.args({object}).call(func_8018114C, {{object, 0x60}});
        // The bits are compared because 0.0f == -0.0f holds for floats, and the last row would
        // then pass with either sign.
        EXPECT_EQ(h.rdram.word(object + 0x30), f32_to_bits(c.want)) << c.level;
        EXPECT_EQ(h.rdram.word(object + 0x3C), c.flags_after);
    }
    // The step is taken in double: 0.123 - 0.1 rounds to 0x3CBC6A81, in single it would be 0x3CBC6A80.
    Harness h;
    // The levels above give the same answer in single and double arithmetic, so an inexact step
    // such as 0.1 is needed to tell the two apart.
    h.rdram.write_f64(0x801B5EC8, 0.1);
    h.rdram.write_f32(object + 0x30, 0.123f);
    h.rdram.write_words(object + 0x3C, {0, 3});
    h.args({object}).call(func_8018114C, {{object, 0x60}});
    EXPECT_EQ(h.rdram.word(object + 0x30), 0x3CBC6A81u);
}

namespace {

// Sets up one drag step. The helpers it calls are replaced by fakes with simple results, so the
// expected movement can be worked out by hand.
struct Drag {
    Harness h;
    // A float result is returned in f0, so the fake writes that register.
    Fake<fn::func_80194CD8> length{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 2000.0f); }};
    Fake<fn::func_80194FBC> invert;
    // The z it writes depends on x and y, so an object whose z moved proves that the movement went
    // through this call before being added.
    Fake<fn::func_80196680> turn{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t v = gpr(ctx, reg::a0);
        swc1(rdram, v + 8, lwc1(rdram, v) + lwc1(rdram, v + 4)); // a visible turn: z = x + y
    }};
    Fake<fn::func_80178254> raise;
    Drag(uint32_t kind, uint16_t flags, int32_t state) {
        h.rdram.write_words(0x801A8288, {view});
        // From input + 0xB8 these are the start point (10, 20), the movement totals (3, -8), two
        // zeros and the present point (15, 16), which sits at +0xD0.
        h.rdram.write_words(input + 0xB8, {10, 20, 3, static_cast<uint32_t>(-8), 0, 0, 15, 16});
        h.rdram.write_words(0x801B9B88, {static_cast<uint32_t>(state)});
        h.rdram.write_words(object + 0x0C, {kind, flags});
    }
};

} // namespace

// The object's kind decides where its position lies: kind 4 at +0x158, kind 8 at +0x20 and kind
// 0x20 at +0x14. The same movement (10, 8, 18) added to (1, 2, 3) must give (11, 10, 21) at each
// of them.
TEST(Group11_125, ADragMovesHeldObjectsByTheTurnedMovement) {
    struct Case {
        uint32_t kind;
        uint32_t at;
    };
    // (15 - 10) x 2, -(16 - 20) x 2, 0 turned to (10, 8, 18).
    for (const Case& c : {Case{0x4, 0x158}, Case{0x8, 0x20}, Case{0x20, 0x14}}) {
        Drag d(c.kind, 0x0004, -1);
        plant_vec3(d.h.rdram, object + c.at, 1, 2, 3);
        d.h.args({object}).call(func_80180764, {{object, 0x200}});
        EXPECT_EQ(vec3_at(d.h.rdram, object + c.at), (std::array<float, 3>{11, 10, 21})) << c.kind;
        // The totals count by size, 3 + 8 = 11, which is past 10, so flag 16 follows flag 8.
        ASSERT_EQ(d.raise.calls().size(), 2u);
        EXPECT_EQ(d.raise.calls()[0].a[0], 8u);
        EXPECT_EQ(d.raise.calls()[1].a[0], 16u);
        EXPECT_EQ(d.length.calls()[0].a[0], view + 0x40);
        EXPECT_EQ(d.invert.calls()[0].a[0], view + 0xE8);
        // The matrix used for turning must be the buffer that func_80194FBC was given for the
        // matrix at view + 0xE8, not the view's own matrix.
        EXPECT_EQ(d.turn.calls()[0].a[1], d.invert.calls()[0].a[1]);
    }
    // Movement totals of exactly 10 raise only flag 8.
    Drag ten(0x8, 0x0004, -1);
    ten.h.rdram.write_words(input + 0xC0, {4, static_cast<uint32_t>(-6)});
    ten.h.args({object}).call(func_80180764, {{object, 0x200}});
    ASSERT_EQ(ten.raise.calls().size(), 1u);
    // Not held, or not draggable: nothing moves; without a view nothing is read.
    for (const auto& [flags, state] : {std::pair<uint16_t, int32_t>{0x0004, 0}, {0x000B, -1}}) {
        Drag d(0x8, flags, state);
        d.h.args({object}).call(func_80180764, {{object, 0x200}});
        EXPECT_TRUE(d.raise.calls().empty());
        EXPECT_EQ(vec3_at(d.h.rdram, object + 0x20), (std::array<float, 3>{0, 0, 0}));
    }
    Drag none(0x8, 0x0004, -1);
    none.h.rdram.write_words(0x801A8288, {0});
    none.h.args({object}).call(func_80180764);
    EXPECT_TRUE(call_log().empty());
}

namespace {

// Sets up a camera object with round numbers. The flags given to the constructor choose the
// branch: 0x10 follows an object and 0x4 steers by presets.
struct Camera {
    Harness h;
    Fake<fn::func_80186C84> select;
    Fake<fn::func_80188B7C> position;
    // Only words 0 and 2 of the matrix are written, as the test's expected x and z of the ground
    // direction come from these two.
    Fake<fn::func_8018AFB0> matrix{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t m = gpr(ctx, reg::a0);
        swc1(rdram, m, 10.0f);
        swc1(rdram, m + 8, -20.0f);
    }};
    Fake<fn::func_801963C0> identity;
    Fake<fn::func_80178254> raise;
    Fake<fn::func_80194868> clamp{[](uint8_t*, velkor_context* ctx) {
        // The value arrives in f12 and the limit in f14, and the result is kept between minus and
        // plus the limit.
        set_f32(ctx, 0, std::fmin(std::fmax(get_f32(ctx, 12), -get_f32(ctx, 14)), get_f32(ctx, 14)));
    }};
    Fake<fn::func_801949C0> pair;
    Fake<fn::func_80196680> turn;
    Fake<fn::func_80196754> multiply;
    // The earlier input block, reached through the pointer at input + 0xF0. A button counts as
    // pressed by comparing the two blocks.
    static constexpr uint32_t previous = 0x80297000;
    explicit Camera(uint32_t flags) {
        h.rdram.write_words(object + 0x2C, {flags, 0x80298000});
        h.rdram.write_f32(object + 0x58, 2.0f);
        h.rdram.write_f32(object + 0x60, 4.0f);
        h.rdram.write_f32(object + 0x184, 0.5f);
        h.rdram.write_words(input + 0xF0, {previous});
        h.rdram.write_f32(object + 0x128, 70.0f);
        h.rdram.write_f32(object + 0x12C, 5.0f);
        h.rdram.write_f32(object + 0x134, 15.0f);
        h.rdram.write_f32(object + 0x138, 1.5f);
        // The first word bounds the preset index and the second is the index itself. With a bound
        // of 2, index 2 wraps to 0.
        h.rdram.write_words(object + 0x170, {2, 2});
        // The presets lie 12 bytes apart and each uses a different axis, so the chosen one can be
        // told from the result.
        plant_vec3(h.rdram, object + 0x140, 100, 0, 0);
        plant_vec3(h.rdram, object + 0x14C, 0, 200, 0);
        plant_vec3(h.rdram, object + 0x158, 0, 0, 300);
        plant_vec3(h.rdram, object + 0x40, 10, 20, 30);
        h.rdram.write_f32(object + 0x17C, 0.25f);
    }
};

} // namespace

TEST(Group11_125, ACameraFollowsItsObjectOnTheGround) {
    Camera c(0x10);
    c.h.args({object}).call(func_80180AF0, {{object, 0x200}});
    ASSERT_EQ(c.select.calls().size(), 1u);
    EXPECT_EQ(c.select.calls()[0].a[0], 0x80298000u);
    // x: 2 + (10 - 2) / 2 = 6, z: 4 + (-20 - 4) / 2 = -8.
    EXPECT_EQ(vec3_at(c.h.rdram, object + 0xC8), (std::array<float, 3>{6, 0, -8}));
    // The side row is the up row (0, 1, 0) crossed with the forward row (6, 0, -8). It is square
    // to both but keeps the length 10, so the rows are not unit vectors here.
    EXPECT_EQ(vec3_at(c.h.rdram, object + 0xA8), (std::array<float, 3>{-8, 0, -6}));
    EXPECT_EQ(vec3_at(c.h.rdram, object + 0xB8), (std::array<float, 3>{0, 1, 0}));
    // Without preset steering the rotation +0x64 starts as the identity; +0xA8 keeps its rows.
    ASSERT_EQ(c.identity.calls().size(), 1u);
    EXPECT_EQ(c.identity.calls()[0].a[0], object + 0x64);
    EXPECT_TRUE(c.pair.calls().empty());
    // The position is carried into the eye through the ground frame.
    EXPECT_EQ(vec3_at(c.h.rdram, object + 0x14), (std::array<float, 3>{10, 20, 30}));
    // The last two registers are filled in from the call itself, which leaves a0 and a1 as the
    // ones being checked.
    EXPECT_EQ(c.turn.calls()[0].a, (std::array<uint32_t, 4>{object + 0x14, object + 0xA8, c.turn.calls()[0].a[2],
                                                             c.turn.calls()[0].a[3]}));
    EXPECT_EQ(c.multiply.calls()[0].a[0], object + 0xA8);
    EXPECT_EQ(c.multiply.calls()[0].a[1], object + 0x64);
    EXPECT_EQ(c.multiply.calls()[0].a[2], object + 0x64);
    // Without the follow flag the ground frame is the identity.
    Camera still(0x0);
    still.h.args({object}).call(func_80180AF0, {{object, 0x200}});
    EXPECT_TRUE(still.select.calls().empty());
    ASSERT_EQ(still.identity.calls().size(), 2u);
    EXPECT_EQ(still.identity.calls()[0].a[0], object + 0xA8);
}

// Covers flag 0x4. A press moves the index at +0x174 on by one, the buttons change both angles,
// and then the preset is turned and the position moves part of the way to it.
TEST(Group11_125, ACameraStepsItsPresetsAndTurnsWithTheCButtons) {
    struct Case {
        uint32_t b_now, b_before;
        uint32_t start_index;
        uint32_t index;
        bool raised;
    };
    // A step needs the button down now and up before. Index 2 wraps to 0, and a held or released
    // button leaves the index alone and raises nothing.
    const Case cases[] = {{1, 0, 0, 1, true}, {1, 0, 2, 0, true}, {1, 1, 1, 1, false}, {0, 0, 1, 1, false}};
    for (const Case& k : cases) {
        Camera c(0x4);
        c.h.rdram.write_words(object + 0x174, {k.start_index});
        c.h.rdram.write_words(input + 0x38, {k.b_now});
        c.h.rdram.write_words(Camera::previous + 0x38, {k.b_before});
        c.h.rdram.write_words(input + 0x18, {1, 0, 1, 0}); // C-left, C-up
        c.h.args({object}).call(func_80180AF0, {{object, 0x200}});
        EXPECT_EQ(c.h.rdram.word(object + 0x174), k.index);
        EXPECT_EQ(c.raise.calls().size(), k.raised ? 1u : 0u);
        // 70 + 15 clamped to 80; 5 + 1.5.
        EXPECT_EQ(c.h.rdram.f32(object + 0x128), 80.0f);
        EXPECT_EQ(c.h.rdram.f32(object + 0x12C), 6.5f);
        // One clamp call means that the angle at +0x128 is limited and the one at +0x12C is not.
        ASSERT_EQ(c.clamp.calls().size(), 1u);
        EXPECT_EQ(c.clamp.calls()[0].f14, 80.0f);
        const std::array<std::array<float, 3>, 3> presets = {{{100, 0, 0}, {0, 200, 0}, {0, 0, 300}}};
        const auto& p = presets[k.index];
        EXPECT_EQ(vec3_at(c.h.rdram, object + 0x4C), p);
        // Both turns get the angles already changed in this step, 80 and 6.5, so the buttons must
        // be handled first. This fake turns nothing, which is why +0x4C still equals the preset.
        ASSERT_EQ(c.pair.calls().size(), 2u);
        EXPECT_EQ(c.pair.calls()[0].f12, 80.0f);
        EXPECT_EQ(c.pair.calls()[0].a[1], object + 0x50);
        EXPECT_EQ(c.pair.calls()[0].a[2], object + 0x54);
        EXPECT_EQ(c.pair.calls()[1].f12, 6.5f);
        EXPECT_EQ(c.pair.calls()[1].a[1], object + 0x4C);
        EXPECT_EQ(c.pair.calls()[1].a[2], object + 0x54);
        const std::array<float, 3> from = {10, 20, 30};
        // The position covers a quarter of the distance. For the preset (0, 200, 0) it goes from
        // (10, 20, 30) to (7.5, 65, 22.5).
        EXPECT_EQ(vec3_at(c.h.rdram, object + 0x40),
                  (std::array<float, 3>{from[0] + (p[0] - from[0]) * 0.25f, from[1] + (p[1] - from[1]) * 0.25f,
                                        from[2] + (p[2] - from[2]) * 0.25f}));
    }
    // C-right and C-down turn the other way.
    Camera c(0x4);
    c.h.rdram.write_words(input + 0x18, {0, 1, 0, 1});
    c.h.args({object}).call(func_80180AF0, {{object, 0x200}});
    EXPECT_EQ(c.h.rdram.f32(object + 0x128), 55.0f);
    EXPECT_EQ(c.h.rdram.f32(object + 0x12C), 3.5f);
    EXPECT_EQ(c.raise.calls().size(), 0u);
}

TEST(Group11_125, TheDragResetClearsItsWordsAndCounters) {
    Harness h;
    Fake<fn::func_80193C50> bodies;
    Fake<fn::func_80192028> nodes;
    for (uint32_t at = 0x801B9FD0; at < 0x801BA028; at += 4) {
        // Each word gets its own non-zero fill, so both a word that was missed and one cleared by
        // mistake can be named by address.
        h.rdram.write_words(at, {0xEEEE0000 | at});
    }
    h.call(func_80181678, {segment});
    for (uint32_t at = 0x801B9FD0; at < 0x801BA028; at += 4) {
        // Fourteen of the 22 words are cleared. The gaps between them hold values that have to
        // survive the reset.
        const bool cleared = at == 0x801B9FD4 || (at >= 0x801B9FDC && at <= 0x801B9FF8) || (at >= 0x801BA010 && at <= 0x801BA020);
        EXPECT_EQ(h.rdram.word(at), cleared ? 0u : (0xEEEE0000 | at)) << std::hex << at;
    }
    EXPECT_EQ(logged({}).size(), 2u);
    EXPECT_EQ(call_log()[0].callee, fn::func_80193C50);
    EXPECT_EQ(call_log()[1].callee, fn::func_80192028);
}

namespace {

// func_801949C0, with the angle divisor taken as degrees to radians:
// p' = p c - q s, q' = p s + q c in double, both computed before either is written.
std::pair<float, float> turned(float angle, float p, float q) {
    // The angle in radians is rounded to float before the sine and cosine. Keeping it in double
    // could change the last bits and break the exact comparison.
    const double a = static_cast<float>(static_cast<double>(angle) / 57.29577951308232);
    const double x = p, y = q;
    return {static_cast<float>(x * std::cos(a) - y * std::sin(a)), static_cast<float>(x * std::sin(a) + y * std::cos(a))};
}

void turn_pair_body(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t p = gpr(ctx, reg::a1), q = gpr(ctx, reg::a2);
    // Both values are loaded before either is stored, since the second result needs the old first
    // value.
    const auto [np, nq] = turned(get_f32(ctx, 12), lwc1(rdram, p), lwc1(rdram, q));
    swc1(rdram, p, np);
    swc1(rdram, q, nq);
}

} // namespace

TEST(Group11_125, ThePositionMovesTowardThePresetTurnedByPitchThenYaw) {
    Camera c(0x4);
    c.h.rdram.write_words(object + 0x174, {1}); // the preset (0, 200, 0); no button held
    // This fake takes over from the fixture's inert one, so here the turns really change the
    // numbers.
    Fake<fn::func_801949C0> pair(turn_pair_body);
    c.h.args({object}).call(func_80180AF0, {{object, 0x200}});
    // The pitch 70 turns (y, z), then the yaw 5 turns (x, z) of the turned preset.
    std::array<float, 3> d = {0, 200, 0};
    // Pitch takes (200, 0) to about (68.4, 187.9), and yaw then takes (0, 187.9) to about (-16.4,
    // 187.2).
    std::tie(d[1], d[2]) = turned(70.0f, d[1], d[2]);
    std::tie(d[0], d[2]) = turned(5.0f, d[0], d[2]);
    // With yaw first, x and z would both be 0 when turned and x would stay 0. A non-zero x is what
    // lets the test tell the two orders apart.
    ASSERT_NE(d[0], 0.0f);
    EXPECT_EQ(vec3_at(c.h.rdram, object + 0x4C), d);
    const std::array<float, 3> from = {10, 20, 30};
    EXPECT_EQ(vec3_at(c.h.rdram, object + 0x40),
              (std::array<float, 3>{from[0] + (d[0] - from[0]) * 0.25f, from[1] + (d[1] - from[1]) * 0.25f,
                                    from[2] + (d[2] - from[2]) * 0.25f}));
}
