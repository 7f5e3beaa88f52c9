// View sequence steps (0x802962F0-0x802973B0).
#include "game_test_kit.h"
#include "16b_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using sub16b::Step;

namespace {

// Follows one offset view from its set-up through the focus step that uses it, and also checks the
// end step, a yaw that grows by steps, and two scripts. The set-up step stores an anchor, angles
// and offsets in globals, and the focus step later reads those same addresses. Fakes with a
// handler do just enough of the callee's work for the step's own result to be exact, and the
// others only record arguments. Scripts are checked by their recorded steps, as in 16_146.
constexpr uint32_t view = 0x80300000;
constexpr uint32_t target = 0x80300100;
constexpr uint32_t flags = 0x8033C84A;

// The four bytes from 0x8033C848 take in the flags half at 0x8033C84A.
const std::initializer_list<Range> changes = {{view, 0x40}, {target, 0x20}, {0x8033C848, 4}, {0x8033CA50, 0x180}, {0x8032DF54, 1},
                                              {0x8033C75C, 2}};

using Vec = std::array<float, 3>;

struct Kit {
    Harness h;
    sub16b::ScriptRecorder script{view};
    std::vector<Step>& steps = script.steps;
    Fake<fn::func_80378800> copy{sub16b::copy_vec3};
    Kit() {
        h.rdram.write_words(0x8032DF60, {target});
        vec(target + 4, {10.0f, 20.0f, 30.0f});
        h.rdram.write_words(target + 0x10, {0x11112222, 0x33330000});
        vec(view + 0x04, {1.0f, 2.0f, 3.0f});
        vec(view + 0x10, {-100.0f, 200.0f, 300.0f});
        h.rdram.write({flags}, {0x00, 0x02});
    }
    void vec(uint32_t at, Vec v) {
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(at + 4 * i, v[i]);
    }
    Vec vec(uint32_t at) { return {h.rdram.f32(at), h.rdram.f32(at + 4), h.rdram.f32(at + 8)}; }
    void call(velkor_func_t* f) { h.args({view}).call(f, changes); }
};

} // namespace

TEST(Group16_148, TheEndStepEndsTheSequenceAndThePlayerNamesIt) {
    Kit k;
    k.h.rdram.write({view + 0x30}, {145});
    // A table entry as the player reads it: the step's game address first, then two halves, 5 and
    // 0.
    k.h.rdram.write_words(0x8032F544, {0x802962F0, 0x00050000});
    k.h.rdram.write({0x8033CA5A}, {0, 0, 0, 2});
    // the lookup by game address reaches the step itself
    gvda::testing::IndirectFake lookup(0x802962F0, [](uint8_t* r, velkor_context* c) { func_802962F0(r, c); });
    k.call(func_802994E8);
    ASSERT_EQ(lookup.calls().size(), 1u);
    // The id moves from the view to 0x8032DF54, and bit 0x4000 is added to the flags. Clearing the
    // view's byte first would lose the 145.
    EXPECT_EQ(k.h.rdram.byte(view + 0x30), 0u);
    EXPECT_EQ(k.h.rdram.byte(0x8032DF54), 145u);
    EXPECT_EQ(k.h.rdram.half(flags), 0x4002u);
}

TEST(Group16_148, TheFocusAtTheTurnedOffsetLeansTowardTheTarget) {
    // the focus after the lean, for a level and the four fractions at 0x80337418..0x80337424
    auto lean = [](Kit& k, int32_t level, std::array<float, 4> fractions) {
        k.h.rdram.write_words(0x8032DF3C, {static_cast<uint32_t>(level)});
        for (uint32_t i = 0; i < 4; ++i) k.h.rdram.write_f32(0x80337418 + 4 * i, fractions[i]);
        // Writes (4, 5, 6) as the turned focus, values that the lean can't produce with these
        // inputs, so an axis left alone is easy to see.
        Fake<fn::func_8028CBF0> turned{[](uint8_t* r, velkor_context* ctx) {
            swc1(r, gpr(ctx, reg::a0), 4.0f);
            swc1(r, gpr(ctx, reg::a0) + 4, 5.0f);
            swc1(r, gpr(ctx, reg::a0) + 8, 6.0f);
        }};
        k.call(func_8029652C);
        EXPECT_EQ(turned.calls().size(), 1u);
        // Returns empty arguments when no call was made, so the failure is reported without
        // indexing an empty list.
        return turned.calls().empty() ? std::array<uint32_t, 4>{} : turned.calls()[0].a;
    };
    struct Case {
        int32_t level;
        bool all_axes;
    };
    // The level is compared as a whole signed word: 0x10000 + 28 shares its low half with 28 but
    // leans in y only, and so does -28.
    for (const Case& c : {Case{28, true}, Case{7, true}, Case{15, true}, Case{31, true}, Case{29, false}, Case{0x10000 + 28, false}, Case{-28, false}}) {
        SCOPED_TRACE(c.level);
        Kit k;
        EXPECT_EQ(lean(k, c.level, {0.5f, 0.25f, 0.75f, 0.125f}), (std::array<uint32_t, 4>{view + 4, 0x8033CB60, 0x8033CB3C, 0x8033CB78}));
        // eye (-100, 200, 300), target (10, 20, 30)
        const Vec all{-100.0f + 0.5f * 110.0f, 200.0f + 0.25f * -180.0f, 300.0f + 0.75f * -270.0f};
        // With other levels x and z keep the turned 4 and 6, while y still starts from the eye,
        // 200 - 22.5 = 177.5, and not from the turned 5.
        const Vec one{4.0f, 200.0f + 0.125f * -180.0f, 6.0f};
        EXPECT_EQ(k.vec(view + 4), c.all_axes ? all : one);
    }
    // eye + f x (target - eye) to the bit, where (1 - f) x eye + f x target and eye + f x target
    // - f x eye round apart
    struct Bits {
        int32_t level;
        float target_y;
        std::array<uint32_t, 3> focus; // 0: the turned offset's value kept
    };
    for (const Bits& b : {Bits{28, 9.7f, {0xC287A3D7, 0x428A7AE2, 0xC1BCCCD0}}, Bits{29, 9.9f, {f32_to_bits(4.0f), 0x4270AE15, f32_to_bits(6.0f)}}}) {
        SCOPED_TRACE(b.level);
        Kit k;
        k.vec(view + 0x10, {-101.3f, 101.3f, -101.3f});
        k.vec(target + 4, {10.3f, b.target_y, 9.7f});
        lean(k, b.level, {0.3f, 0.35f, 0.7f, 0.45f});
        // Compared as words, because a float printout could hide a difference in the last bit.
        EXPECT_EQ((std::array<uint32_t, 3>{k.h.rdram.word(view + 4), k.h.rdram.word(view + 8), k.h.rdram.word(view + 12)}), b.focus);
    }
}

TEST(Group16_148, TheOffsetEasesTowardMinus24) {
    Kit k;
    // Has no handler, so the value stays put and only the arguments are checked. The address is
    // the x of the offset that the set-up below starts at -42.
    Fake<fn::func_802893F4> ease;
    k.call(func_8029665C);
    ASSERT_EQ(ease.calls().size(), 1u);
    EXPECT_EQ(ease.calls()[0].a[0], 0x8033CB3Cu);
    EXPECT_EQ(ease.calls()[0].a[1], f32_to_bits(-24.0f));
    EXPECT_EQ(ease.calls()[0].a[2], f32_to_bits(0.05f));
}

TEST(Group16_148, TheOffsetViewSetUp) {
    Kit k;
    Fake<fn::func_8037893C> angles{[](uint8_t* r, velkor_context* c) {
        for (uint32_t i = 0; i < 6; i += 2) sh(r, gpr(c, reg::a0) + i, lhu(r, gpr(c, reg::a1) + i));
        sub16::returns_v0(c, gpr(c, reg::a0));
    }};
    k.call(func_8029695C);
    // Position and angles are copied at set-up, and the focus step is given these copies, so it
    // turns about where the target was then.
    EXPECT_EQ(k.vec(0x8033CB60), (Vec{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(k.h.rdram.read(0x8033CB78, 6), (std::vector<uint8_t>{0x11, 0x11, 0x22, 0x22, 0x33, 0x33}));
    EXPECT_EQ(k.vec(0x8033CB3C), (Vec{-42.0f, 350.0f, 727.0f}));
    EXPECT_EQ(k.vec(0x8033CB18), (Vec{107.0f, 226.0f, 1187.0f}));
}

TEST(Group16_148, TheFocusTurnsByTheGrowingYawChange) {
    struct Case {
        int16_t before, after;
    };
    // Four ways to approach 2048 by 32: a full step up, a last step of 18 cut short, no move at
    // the goal, and a step down from 3000.
    for (const Case& c : {Case{0, 32}, Case{2030, 2048}, Case{2048, 2048}, Case{3000, 2968}}) {
        SCOPED_TRACE(c.before);
        Kit k;
        k.h.rdram.write({0x8033CA7C}, {0xFF, 0x00, static_cast<uint8_t>(static_cast<uint16_t>(c.before) >> 8), static_cast<uint8_t>(c.before)});
        Fake<fn::func_8028976C> approach{[](uint8_t* r, velkor_context* ctx) {
            const uint32_t at = gpr(ctx, reg::a0);
            const int16_t v = lh(r, at), goal = static_cast<int16_t>(gpr(ctx, reg::a1));
            const int32_t s = std::abs(static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::a2))));
            // The difference wraps to 16 bits, so the short way round is taken: from -32000 it is
            // 34048, which becomes -31488, and the value goes down.
            const int16_t d = static_cast<int16_t>(goal - v);
            sh(r, at, static_cast<uint16_t>(d > s ? v + s : d < -s ? v - s : goal));
        }};
        Fake<fn::func_802909D0> turn;
        k.call(func_80296EB4);
        // The focus is set 110 above the target before it is turned.
        EXPECT_EQ(k.vec(view + 4), (Vec{10.0f, 130.0f, 30.0f}));
        ASSERT_EQ(approach.calls().size(), 1u);
        EXPECT_EQ(approach.calls()[0].a[0], 0x8033CA7Eu);
        EXPECT_EQ(approach.calls()[0].a[1], 2048u);
        EXPECT_EQ(approach.calls()[0].a[2], 32u);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], view);
        EXPECT_EQ(static_cast<int16_t>(turn.calls()[0].a[1]), -256);
        // The turn gets the yaw after this frame's step, so the approach has to come first; the
        // first angle, -256, passes through unchanged.
        EXPECT_EQ(static_cast<int16_t>(turn.calls()[0].a[2]), c.after);
    }
}

TEST(Group16_148, TheEmptyStepChangesNothing) {
    Kit k;
    // Covers the view past the 0x40 bytes listed in changes, up to 0x70.
    for (uint32_t at = 0; at < 0x70; at += 4) k.h.rdram.write_words(view + at, {0xA5A5A5A5}); // a write of any value shows
    for (uint32_t at = 0x8033C590; at < 0x8033CBD4; at += 4) k.h.rdram.write_words(at, {0xA5A5A5A5}); // and the view's globals
    k.h.args({view}).call(func_802972EC);
}

TEST(Group16_148, TwoScripts) {
    {
        Kit k;
        k.call(func_802969F8);
        // The set-up is passed first, so on frame 0 the offsets are in place before the focus step
        // reads them.
        EXPECT_EQ(k.steps, (std::vector<Step>{{0x8029695C, 0, 0}, {0x802963B8, 0, -1}, {0x8029652C, 0, -1}}));
    }
    {
        Kit k;
        // The step ending on 123 hands over to the one starting on 124, with no gap or overlap.
        // The step for frame 112 is the empty one tested above.
        k.call(func_802973B0);
        EXPECT_EQ(k.steps, (std::vector<Step>{{0x80297148, 0, 0}, {0x8029720C, 0, 123}, {0x80297300, 124, -1}, {0x80297384, 79, 79},
                                              {0x80297290, 70, 110}, {0x802972EC, 112, 112}}));
    }
}
