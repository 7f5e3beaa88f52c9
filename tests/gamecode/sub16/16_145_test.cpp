// View sequence steps (0x80290864-0x80291E84).
#include "game_test_kit.h"
#include "16b_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t view = 0x80300000;
constexpr uint32_t target = 0x80300100;
constexpr uint32_t frame = 0x8033CA5C;

// Address and byte length of the memory a step may write under call(). The third range ends at
// 0x8033CBD0, so 0x8033CBCC, where the event fake below stores, is its last word. The target lies
// outside the list.
const std::initializer_list<Range> changes = {{view, 0x40}, {0x8033C828, 0x18}, {0x8033CA50, 0x180}};

using Vec = std::array<float, 3>;

// The view keeps its focus at +0x04 and its eye at +0x10, three floats each. All the planted
// coordinates differ, so a swapped axis or source shows in the result.
struct StepKit {
    Harness h;
    Fake<fn::func_80378800> copy{sub16b::copy_vec3};
    Fake<fn::func_802893F4> ease{sub16b::ease_fraction};
    Fake<fn::func_802899CC> step{sub16b::step_toward};
    StepKit() {
        // Steps reach the target through this pointer; call() passes them only the view.
        h.rdram.write_words(0x8032DF60, {target});
        vec(target + 4, {10.0f, 20.0f, 30.0f});
        // Memory is big-endian, so the angles are the halves 0x1111, 0x2222 and 0x3333 at +0x10,
        // +0x12 and +0x14.
        h.rdram.write_words(target + 0x10, {0x11112222, 0x33330000});
        vec(view + 0x04, {1.0f, 2.0f, 3.0f});
        vec(view + 0x10, {-100.0f, 200.0f, 300.0f});
    }
    void vec(uint32_t at, Vec v) {
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(at + 4 * i, v[i]);
    }
    Vec vec(uint32_t at) { return {h.rdram.f32(at), h.rdram.f32(at + 4), h.rdram.f32(at + 8)}; }
    void call(velkor_func_t* f) { h.args({view}).call(f, changes); }
};

struct Eased {
    uint32_t at;
    float goal, fraction;
};
std::vector<Eased> eased(const gvda::testing::CallList& calls) {
    std::vector<Eased> out;
    // Goal and fraction travel as bits in integer registers and are turned back into floats here.
    for (const auto& c : calls) out.push_back({c.a[0], bits_to_f32(c.a[1]), bits_to_f32(c.a[2])});
    return out;
}
// EXPECT_EQ on vectors of Eased needs this operator; it compares floats exactly, with no
// tolerance.
bool operator==(const Eased& a, const Eased& b) { return a.at == b.at && a.goal == b.goal && a.fraction == b.fraction; }
std::ostream& operator<<(std::ostream& o, const Eased& e) { return o << std::hex << e.at << std::dec << " " << e.goal << " " << e.fraction; }

} // namespace

TEST(Group16_145, SavingTheViewKeepsTheEyeAndTheFocusColumn) {
    StepKit k;
    Fake<fn::func_8029051C> clear_lean;
    k.call(func_80290864);
    ASSERT_EQ(clear_lean.calls().size(), 1u);
    EXPECT_EQ(clear_lean.calls()[0].a[0], view);
    EXPECT_EQ(k.vec(0x8033C828), (Vec{-100.0f, 200.0f, 300.0f}));
    // Mixes two sources: x 10 and z 30 come from the target, y 2 from the view's own focus.
    EXPECT_EQ(k.vec(0x8033C834), (Vec{10.0f, 2.0f, 30.0f}));
}

TEST(Group16_145, EffectPresetsOne) {
    StepKit k;
    Fake<fn::func_8027F8B8> effect;
    Fake<fn::func_8029ABB0> second;
    // The log is shared by the fakes, so after this clear a size of two also rules out calls to
    // the kit's helpers.
    call_log().clear();
    k.call(func_80290A5C);
    ASSERT_EQ(call_log().size(), 2u);
    EXPECT_EQ(call_log()[0].callee, fn::func_8027F8B8);
    EXPECT_EQ(call_log()[0].a[0], 1u);
    EXPECT_EQ(call_log()[1].callee, fn::func_8029ABB0);
    EXPECT_EQ(call_log()[1].a[0], 1u);
}

TEST(Group16_145, TheEmptyStepChangesNothing) {
    StepKit k;
    for (uint32_t at = 0; at < 0x70; at += 4) k.h.rdram.write_words(view + at, {0xA5A5A5A5}); // a write of any value shows
    for (uint32_t at = 0x8033C590; at < 0x8033CBD4; at += 4) k.h.rdram.write_words(at, {0xA5A5A5A5}); // and the view's globals
    // Bypasses k.call, which would permit writes to the listed ranges. Without ranges the call
    // itself does the checking, as the test has no expectations.
    k.h.args({view}).call(func_80290C1C);
}

TEST(Group16_145, PathsMoveTheEyeThenTheFocus) {
    StepKit k;
    Fake<fn::func_802882E4> path;
    k.call(func_80290EB0);
    ASSERT_EQ(path.calls().size(), 2u);
    EXPECT_EQ(path.calls()[0].a, (std::array<uint32_t, 4>{view + 0x10, 0x8032EFA0, 0x8033CA50, 0x8033CA54}));
    // Both calls get the same last two addresses; only the output and the path differ.
    EXPECT_EQ(path.calls()[1].a, (std::array<uint32_t, 4>{view + 0x04, 0x8032EFF0, 0x8033CA50, 0x8033CA54}));
}

TEST(Group16_145, TheViewStartsAtTheFirstPathPoints) {
    StepKit k;
    k.h.rdram.write(0x8032EFA0, {0x00, 0x05, 0xFF, 0x38, 0x01, 0x2C, 0xFE, 0x0C});  // (-200, 300, -500)
    k.h.rdram.write(0x8032EFF0, {0x00, 0x05, 0x00, 0x64, 0xFF, 0x9C, 0x03, 0xE8});  // (100, -100, 1000)
    Fake<fn::func_8029053C> stick;
    k.call(func_80290F8C);
    // The focus ends 80 above its path point in y (-100 to -20), and the eye below 150 beyond its
    // own in z (-500 to -350).
    EXPECT_EQ(k.vec(view + 0x04), (Vec{100.0f, -20.0f, 1000.0f}));
    EXPECT_EQ(k.vec(view + 0x10), (Vec{-200.0f, 300.0f, -350.0f}));
    ASSERT_EQ(stick.calls().size(), 1u);
    EXPECT_EQ(stick.calls()[0].a[0], view);
    EXPECT_EQ(static_cast<int16_t>(stick.calls()[0].a[1]), -2048);
    EXPECT_EQ(static_cast<int16_t>(stick.calls()[0].a[2]), 8192);
    EXPECT_EQ(static_cast<int16_t>(stick.calls()[0].a[3]), -8192);
    EXPECT_EQ(static_cast<int16_t>(stick.calls()[0].stack[0]), 8192);
}

TEST(Group16_145, EyeAndFocusApproachTheirFixedPoints) {
    StepKit k;
    // These two fractions are read from memory; planting different values shows which axis uses
    // which.
    k.h.rdram.write_f32(0x803373C4, 0.375f);
    k.h.rdram.write_f32(0x803373C8, 0.625f);
    Fake<fn::func_8029AB94> setting;
    k.call(func_802916B8);
    ASSERT_EQ(setting.calls().size(), 1u);
    EXPECT_EQ(setting.calls()[0].a[0], 2u);
    EXPECT_EQ(eased(k.ease.calls()), (std::vector<Eased>{{view + 0x10, -250, 0.2f}, {view + 0x14, 966, 0.1f}, {view + 0x18, -1111, 0.375f},
                                                         {view + 0x04, 233, 0.2f}, {view + 0x08, 1068, 0.1f}, {view + 0x0C, -1298, 0.625f}}));
    // Shows the eye really moved: -100 plus 0.2 of the -150 left to go is about -130.
    EXPECT_EQ(k.h.rdram.f32(view + 0x10), -100.0f + 0.2f * (-250.0f + 100.0f));
}

TEST(Group16_145, TheScriptsStepsAndEvents) {
    // the steps that run on a frame, by the player's rule
    struct Case {
        int16_t frame;
        std::vector<uint32_t> ran;
        uint32_t event;
    };
    // The table pins the edges of the step ranges: 0x8029184C still runs on 499 but not on 500,
    // where 0x802917E4 takes over and is still running at 0x7FFF. Frame 709 shows that the event
    // belongs to 710 alone.
    const Case cases[] = {
        {0, {0x80290E74, 0x802917E4, 0x8029184C}, 0}, {1, {0x8029184C}, 0}, {499, {0x8029184C}, 0},
        {500, {0x802917E4}, 0},  {600, {0x802917E4}, 8}, {608, {0x802917E4}, 8}, {624, {0x802917E4}, 8},
        {710, {0x802917E4}, 8},  {709, {0x802917E4}, 0}, {0x7FFF, {0x802917E4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        StepKit k;
        k.h.rdram.write({frame}, {static_cast<uint8_t>(static_cast<uint16_t>(c.frame) >> 8), static_cast<uint8_t>(c.frame)});
        std::vector<uint32_t> ran;
        Fake<fn::func_8029A2F8> run{[&](uint8_t* r, velkor_context* ctx) {
            EXPECT_EQ(gpr(ctx, reg::a1), view);
            const int16_t f = lh(r, frame), first = static_cast<int16_t>(gpr(ctx, reg::a2)), last = static_cast<int16_t>(gpr(ctx, reg::a3));
            // Both ends are inclusive, and a last frame of -1 means no end.
            if (first <= f && (last == -1 || f <= last)) ran.push_back(gpr(ctx, reg::a0));
            sub16::returns_v0(ctx, 0);
        }};
        Fake<fn::func_8029A37C> event{[](uint8_t* r, velkor_context* ctx) {
            if (lh(r, frame) == static_cast<int16_t>(gpr(ctx, reg::a1))) sw(r, 0x8033CBCC, gpr(ctx, reg::a0));
            sub16::returns_v0(ctx, 0);
        }};
        k.call(func_80291870);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(k.h.rdram.word(0x8033CBCC), c.event);
        // The script makes all four event calls on each frame; matching the frame is left to the
        // callee.
        EXPECT_EQ(event.calls().size(), 4u);
    }
}

TEST(Group16_145, TurnAnglesFromTheTargetsYaw) {
    StepKit k;
    k.vec(0x8033CAAC, {5.0f, 6.0f, 7.0f});
    Fake<fn::func_8037897C> set3{[](uint8_t* r, velkor_context* c) {
        for (uint32_t i = 0; i < 3; ++i) sh(r, gpr(c, reg::a0) + 2 * i, static_cast<uint16_t>(gpr(c, reg::a1 + static_cast<int>(i))));
        sub16::returns_v0(c, gpr(c, reg::a0));
    }};
    k.h.rdram.write(0x8033CA7C, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
    k.call(func_80291AB4);
    ASSERT_EQ(set3.calls().size(), 1u);
    // Only the middle half takes the target's angle, 0x2222. The other two must be written as
    // zero, which the non-zero bytes planted above make visible.
    EXPECT_EQ(k.h.rdram.read(0x8033CA7C, 6), (std::vector<uint8_t>{0, 0, 0x22, 0x22, 0, 0}));
    EXPECT_EQ(k.vec(0x8033CAAC), (Vec{0.0f, 0.0f, 0.0f}));
}

TEST(Group16_145, SwaySettlesAndTheEyeDriftsTowardTheTarget) {
    StepKit k;
    k.vec(0x8033CAAC, {5.0f, 6.0f, 7.0f}); // its z is the sway at 0x8033CAB4
    // Replaces the 7 just written as z, so one step of 2 gives 3.
    k.h.rdram.write_f32(0x8033CAB4, 5.0f);
    k.call(func_80291B68);
    EXPECT_EQ(k.h.rdram.f32(0x8033CAB4), 3.0f);
    ASSERT_EQ(k.step.calls().size(), 1u);
    EXPECT_EQ(k.step.calls()[0].a[2], f32_to_bits(2.0f));
    // x drops from 5 to 0 at once: the only step_toward call is the one that moved z.
    EXPECT_EQ(k.vec(0x8033CAAC), (Vec{0.0f, 6.0f, 3.0f}));
    EXPECT_EQ(eased(k.ease.calls()), (std::vector<Eased>{{view + 0x10, 10.0f, 0.01f}, {view + 0x18, 30.0f, 0.01f}}));
    EXPECT_EQ(k.h.rdram.f32(view + 0x14), 200.0f);
}

TEST(Group16_145, TheFarPointAndItsHeightsApproach) {
    StepKit k;
    k.h.rdram.write_f32(0x803373D8, 0.125f);
    k.h.rdram.write_f32(0x8033CB1C, -1.0f);
    k.h.rdram.write_f32(0x8033CB20, 0.0f);
    k.call(func_80291E84);
    EXPECT_EQ(eased(k.ease.calls()),
              (std::vector<Eased>{{0x8033CAF4, -600, 0.05f}, {0x8033CAF8, 0, 0.05f}, {0x8033CAFC, -400, 0.125f}}));
    ASSERT_EQ(k.step.calls().size(), 2u);
    EXPECT_EQ(k.step.calls()[0].a[0], 0x8033CB1Cu);
    EXPECT_EQ(k.step.calls()[0].a[1], f32_to_bits(0.0f));
    EXPECT_EQ(k.step.calls()[0].a[2], f32_to_bits(2.0f));
    EXPECT_EQ(k.step.calls()[1].a[0], 0x8033CB20u);
    EXPECT_EQ(k.step.calls()[1].a[1], f32_to_bits(-200.0f));
    EXPECT_EQ(k.step.calls()[1].a[2], f32_to_bits(6.0f));
    // From -1 a step of 2 would pass the goal, so the value stops at 0; the one below has 200 to
    // go and moves the full 6.
    EXPECT_EQ(k.h.rdram.f32(0x8033CB1C), 0.0f);
    EXPECT_EQ(k.h.rdram.f32(0x8033CB20), -6.0f);
}
