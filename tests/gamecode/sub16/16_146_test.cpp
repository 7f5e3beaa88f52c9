// View sequence steps (0x80292E2C-0x80293F70).
#include "game_test_kit.h"
#include "16b_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using sub16b::Step;

namespace {

// Checks single view steps by the memory they change, and step scripts by the list of steps they
// hand over. ScriptKit adds a recorder that collects each step's address with its first and last
// frame, the events, and the view flags at that moment. The steps in a script are recorded, not
// run, so their effects are tested by calling them directly. A callee faked in a test replaces the
// real one for that scope, and a later fake takes over from the kit's.
constexpr uint32_t view = 0x80300000;
constexpr uint32_t target = 0x80300100;
constexpr uint32_t flags = 0x8033C84A;

// Besides the view and its globals, this lists the flags half that scripts set and the half at
// 0x8033C74C that one step clears.
const std::initializer_list<Range> changes = {{view, 0x40}, {flags, 2}, {0x8033C74C, 2}, {0x8033C828, 0x18}, {0x8033CA50, 0x180}};

using Vec = std::array<float, 3>;

struct ScriptKit {
    Harness h;
    sub16b::ScriptRecorder script{view};
    // References into the recorder, so script has to be declared before them; a copied kit would
    // still point at the first kit's lists.
    std::vector<Step>& steps = script.steps;
    std::vector<std::pair<uint32_t, int16_t>>& events = script.events;
    Fake<fn::func_80378800> copy{sub16b::copy_vec3};
    Fake<fn::func_802893F4> ease{sub16b::ease_fraction};
    ScriptKit() {
        h.rdram.write_words(0x8032DF60, {target});
        vec(target + 4, {10.0f, 20.0f, 30.0f});
        h.rdram.write_words(target + 0x10, {0x11112222, 0x33330000});
        vec(view + 0x04, {1.0f, 2.0f, 3.0f});
        vec(view + 0x10, {-100.0f, 200.0f, 300.0f});
        // Bit 0x0002 starts set, so a script that stores the flags instead of adding to them would
        // lose it.
        h.rdram.write({flags}, {0x00, 0x02});
    }
    void vec(uint32_t at, Vec v) {
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(at + 4 * i, v[i]);
    }
    Vec vec(uint32_t at) { return {h.rdram.f32(at), h.rdram.f32(at + 4), h.rdram.f32(at + 8)}; }
    void call(velkor_func_t* f) { h.args({view}).call(f, changes); }
};

} // namespace

TEST(Group16_146, FocusPointApproachesAboveTheTargetAndTheFocusFollows) {
    ScriptKit k;
    k.h.rdram.write_f32(0x803373E4, 0.75f);
    k.vec(0x8033CBA8, {0.0f, 45.0f, 50.0f});
    k.call(func_80292E2C);
    ASSERT_EQ(k.ease.calls().size(), 3u);
    EXPECT_EQ(k.ease.calls()[0].a[2], f32_to_bits(0.2f));
    EXPECT_EQ(k.ease.calls()[1].a[2], f32_to_bits(0.2f));
    EXPECT_EQ(k.ease.calls()[2].a[2], f32_to_bits(0.75f));
    // (10, 145, 30) approached from (0, 45, 50)
    const Vec want{0.0f + 0.2f * 10.0f, 45.0f + 0.2f * 100.0f, 50.0f + 0.75f * (30.0f - 50.0f)};
    EXPECT_EQ(k.vec(0x8033CBA8), want);
    EXPECT_EQ(k.vec(view + 4), want);
    ASSERT_EQ(k.copy.calls().size(), 1u);
    EXPECT_EQ(k.copy.calls()[0].a[0], view + 4);
}

TEST(Group16_146, FocusTurnsAndTheEyeBacksAway) {
    ScriptKit k;
    k.h.rdram.write_f32(0x8033CB8C, 12.5f);
    Fake<fn::func_80292EC4> turn;
    Fake<fn::func_80290ABC> away;
    // Fills the memory just below 0x80400000, so the zero expected as the stack argument has to be
    // stored by the step and can't be left over.
    for (uint32_t at = 0x80400000 - 0x100; at < 0x80400000; at += 4) k.h.rdram.write_words(at, {0xA5A5A5A5});
    call_log().clear();
    k.call(func_80292F40);
    ASSERT_EQ(call_log().size(), 2u);
    EXPECT_EQ(call_log()[0].callee, fn::func_80292EC4);
    EXPECT_EQ(turn.calls()[0].a[0], view);
    ASSERT_EQ(away.calls().size(), 1u);
    // The distance is the float at 0x8033CB8C, the third of the vector at 0x8033CB84; both angles
    // are zero.
    EXPECT_EQ(away.calls()[0].a, (std::array<uint32_t, 4>{view + 0x10, target + 4, f32_to_bits(12.5f), 0}));
    EXPECT_EQ(away.calls()[0].stack[0], 0u);
}

TEST(Group16_146, OffsetsTurnWithTheTarget) {
    ScriptKit k;
    Fake<fn::func_8028CBF0> turned;
    k.call(func_802930F0);
    ASSERT_EQ(turned.calls().size(), 2u);
    // Eye and focus have separate offsets but turn about the same point by the same angles, eye
    // first.
    EXPECT_EQ(turned.calls()[0].a, (std::array<uint32_t, 4>{view + 0x10, target + 4, 0x8033CB84, target + 0x10}));
    EXPECT_EQ(turned.calls()[1].a, (std::array<uint32_t, 4>{view + 0x04, target + 4, 0x8033CB60, target + 0x10}));
}

TEST(Group16_146, FixedOffsetsAndEyes) {
    ScriptKit k;
    k.h.rdram.write({0x8033C74C}, {0x12, 0x34});
    k.call(func_8029328C);
    // The half held 0x1234 before the call, so the zero was written by the step.
    EXPECT_EQ(k.h.rdram.half(0x8033C74C), 0u);
    EXPECT_EQ(k.vec(0x8033CB84), (Vec{135.0f, 158.0f, -673.0f}));
    EXPECT_EQ(k.vec(0x8033CB60), (Vec{-20.0f, 135.0f, -198.0f}));
    k.call(func_80293D90);
    EXPECT_EQ(k.vec(view + 0x10), (Vec{-3899.0f, 39.0f, -5671.0f}));
    k.call(func_80293F2C);
    EXPECT_EQ(k.vec(view + 0x10), (Vec{5830.0f, 32.0f, 3985.0f}));
    // Neither eye step touches the focus, which still has the kit's values after both.
    EXPECT_EQ(k.vec(view + 0x04), (Vec{1.0f, 2.0f, 3.0f}));
}

// The height is sine x 120 + 120, so it runs from 0 to 240. The low four bits of the angle don't
// count: 0x000F still reads entry 0 and gives 120, while 0x0010 reads entry 1.
TEST(Group16_146, TheSwingHeightFollowsTheSine) {
    ScriptKit k;
    sub16::plant_sine_table(k.h);
    struct Case {
        uint16_t angle;
        float h;
    };
    // The 0.0f beside 0x0010 is not an expected height; that case is computed from the planted
    // table below.
    for (const Case& c : {Case{0x0000, 120.0f}, Case{0x4000, 240.0f}, Case{0xC000, 0.0f}, Case{0x000F, 120.0f}, Case{0x0010, 0.0f}}) {
        SCOPED_TRACE(c.angle);
        k.h.rdram.write({0x8033CB0E}, {static_cast<uint8_t>(c.angle >> 8), static_cast<uint8_t>(c.angle)});
        k.h.rdram.write_f32(0x8033CA68, 100.0f);
        // Declared inside the loop, so its call count starts at zero for each angle while it
        // covers the kit's own ease.
        Fake<fn::func_802893F4> ease{[](uint8_t* r, velkor_context* ctx) {
            const uint32_t at = gpr(ctx, reg::a0);
            swc1(r, at, lwc1(r, at) + bits_to_f32(gpr(ctx, reg::a2)) * (bits_to_f32(gpr(ctx, reg::a1)) - lwc1(r, at)));
        }};
        k.call(func_80293548);
        ASSERT_EQ(ease.calls().size(), 1u);
        EXPECT_EQ(ease.calls()[0].a[0], 0x8033CA68u);
        // sine x 120 + 120 for entry 1 is 0x42F05E3F; (sine + 1) x 120 would give 0x42F05E40
        const float h = c.angle == 0x0010 ? k.h.rdram.f32(0x80386004) * 120.0f + 120.0f : c.h;
        EXPECT_EQ(ease.calls()[0].a[1], f32_to_bits(h));
        if (c.angle == 0x0010) EXPECT_EQ(ease.calls()[0].a[1], 0x42F05E3Fu);
        EXPECT_EQ(ease.calls()[0].a[2], f32_to_bits(0.5f));
        // The angle falls by 512 after the height is taken: 0x0000 gives 120 and then wraps to
        // 0xFE00.
        EXPECT_EQ(k.h.rdram.half(0x8033CB0E), static_cast<uint16_t>(c.angle - 512));
    }
}

TEST(Group16_146, SaveStepSavesTheView) {
    ScriptKit k;
    // The save itself is tested in 16_145; here only the forwarded view matters.
    Fake<fn::func_80290864> save;
    k.call(func_80293ABC);
    ASSERT_EQ(save.calls().size(), 1u);
    EXPECT_EQ(save.calls()[0].a[0], view);
}

TEST(Group16_146, TheTurnedViewScript) {
    ScriptKit k;
    Fake<fn::func_8029AB94> setting;
    Fake<fn::func_80288888> curve;
    call_log().clear();
    k.call(func_80293018);
    // Entries stand in the order the script passes them, not by frame: the step for frame 40 comes
    // last. Equal first and last frames mean a step that runs once.
    EXPECT_EQ(k.steps, (std::vector<Step>{{0x80292C00, 0, 0}, {0x80292E2C, 0, 30}, {0x80292D80, 0, 30}, {0x80292F40, 55, 124},
                                          {0x80292F98, 55, 124}, {0x80292FE4, 40, 40}}));
    EXPECT_EQ(k.h.rdram.half(flags), 0x0003u);
    EXPECT_EQ(k.script.view_flags_at_steps, std::vector<uint16_t>(6, 0x0003)); // bit 0x0001 set first
    ASSERT_EQ(setting.calls().size(), 1u);
    EXPECT_EQ(setting.calls()[0].a[0] & 0xFF, 2u);
    ASSERT_EQ(curve.calls().size(), 1u);
    EXPECT_EQ(curve.calls()[0].a[0] & 0xFF, 5u);
    // The curve call closes the script, after the steps.
    EXPECT_EQ(call_log().back().callee, fn::func_80288888);
}

TEST(Group16_146, TheSubjectScriptRunsItsStepsOnlyWithTheSubject) {
    // Zero stands for no subject. The event call is made either way, but a script that skipped
    // this check would pass its thirteen steps without one.
    for (uint32_t subject : {0u, 0x80345000u}) {
        ScriptKit k;
        k.h.rdram.write_words(0x8032DF30, {subject});
        k.call(func_80293944);
        EXPECT_EQ(k.events, (std::vector<std::pair<uint32_t, int16_t>>{{2, 0}}));
        if (subject == 0) {
            EXPECT_TRUE(k.steps.empty());
        } else {
            // 0x80290A5C, the effect step tested in 16_145, is listed four times with one frame
            // each because an entry holds a single range.
            EXPECT_EQ(k.steps, (std::vector<Step>{{0x802936DC, 0, -1}, {0x80293734, 0, 5}, {0x802934B4, 40, 40}, {0x80293488, 145, 145},
                                                  {0x802934D8, 40, -1}, {0x8029369C, 40, 99}, {0x80293624, 100, -1}, {0x80293548, 40, 140},
                                                  {0x802935E0, 40, -1}, {0x80290A5C, 60, 60}, {0x80290A5C, 82, 82}, {0x80290A5C, 109, 109},
                                                  {0x80290A5C, 127, 127}}));
        }
    }
}

TEST(Group16_146, TheFixedEyeScript) {
    ScriptKit k;
    Fake<fn::func_80290098> yaw;
    k.call(func_80293F70);
    // The first step places the eye on frame 0 only; the second starts on the same frame and has
    // no end.
    EXPECT_EQ(k.steps, (std::vector<Step>{{0x80293F2C, 0, 0}, {0x80293DD4, 0, -1}}));
    ASSERT_EQ(yaw.calls().size(), 1u);
    EXPECT_EQ(yaw.calls()[0].a[0], view);
}
