// View sequence steps (0x802942F0-0x80295E8C).
#include "game_test_kit.h"
#include "16b_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using sub16b::Step;

namespace {

// Covers scripts that can end themselves by writing the frame counter, along with the anchor,
// far-eye and request steps. ScriptKit plants a frame of 12 and flags of 0x0002, so a test can
// tell an untouched value from one the script wrote. A script's steps are only recorded, which
// leaves the closing logic to be driven by planted words and faked answers. The posting step and
// the request script meet at the half at 0x8033CB9C: the step sets it to 3, and the script reads
// it to decide whether the request can be over.
constexpr uint32_t view = 0x80300000;
constexpr uint32_t target = 0x80300100;
constexpr uint32_t flags = 0x8033C84A;
constexpr uint32_t frame = 0x8033CA5C;

// The byte at 0x8032DF5C takes the request's result, and the word at 0x8033C5A4 is a float that
// the far-eye step sets.
const std::initializer_list<Range> changes = {{view, 0x40}, {flags, 2}, {0x8033C5A4, 4}, {0x8033CA50, 0x180}, {0x8032DF5C, 1}};

using Vec = std::array<float, 3>;

struct ScriptKit {
    Harness h;
    sub16b::ScriptRecorder script{view};
    std::vector<Step>& steps = script.steps;
    Fake<fn::func_80378800> copy{sub16b::copy_vec3};
    ScriptKit() {
        h.rdram.write_words(0x8032DF60, {target});
        vec(target + 4, {10.0f, 20.0f, 30.0f});
        vec(view + 0x04, {1.0f, 2.0f, 3.0f});
        vec(view + 0x10, {-100.0f, 200.0f, 300.0f});
        h.rdram.write({flags}, {0x00, 0x02});
        h.rdram.write({frame}, {0x00, 0x0C});
    }
    void vec(uint32_t at, Vec v) {
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(at + 4 * i, v[i]);
    }
    Vec vec(uint32_t at) { return {h.rdram.f32(at), h.rdram.f32(at + 4), h.rdram.f32(at + 8)}; }
    void call(velkor_func_t* f) { h.args({view}).call(f, changes); }
};

} // namespace

TEST(Group16_147, TheScriptThatHoldsOnItsWord) {
    // 0x80000000 is negative as a signed word and has an empty low half, so it catches a test for
    // greater than zero or for part of the word.
    for (uint32_t hold : {0u, 1u, 0x80000000u}) {
        ScriptKit k;
        k.h.rdram.write_words(0x8033CBC8, {hold});
        k.call(func_802942F0);
        EXPECT_EQ(k.steps, (std::vector<Step>{{0x80293FCC, 0, 0}, {0x8029410C, 30, 30}, {0x80294024, 0, -1}, {0x80294088, 0, 29},
                                              {0x802940CC, 30, -1}, {0x802942CC, 30, -1}}));
        EXPECT_EQ(k.h.rdram.half(flags), 0x0003u);
        EXPECT_EQ(k.script.view_flags_at_steps, std::vector<uint16_t>(6, 0x0003));
        // A non-zero word moves the frame to 0x7FFF, the largest signed half; zero leaves it at
        // 12.
        EXPECT_EQ(k.h.rdram.half(frame), hold != 0 ? 0x7FFFu : 0x000Cu);
    }
}

TEST(Group16_147, TwoPlainScripts) {
    {
        ScriptKit k;
        k.call(func_80294A14);
        EXPECT_EQ(k.steps, (std::vector<Step>{{0x80294718, 0, 0}, {0x802947A4, 0, 140}, {0x802948A0, 141, -1}}));
        EXPECT_EQ(k.h.rdram.half(flags), 0x0003u);
        EXPECT_EQ(k.script.view_flags_at_steps, std::vector<uint16_t>(3, 0x0003)); // bit 0x0001 set first
    }
    {
        ScriptKit k;
        // Checks the flags during the call, which proves that bit 0x0001 is set before the curve
        // is chosen, though after the steps.
        Fake<fn::func_80288888> curve{[](uint8_t* r, velkor_context*) { EXPECT_EQ(lhu(r, flags), 0x0003u); }};
        k.call(func_80294DB4);
        EXPECT_EQ(k.steps, (std::vector<Step>{{0x80294CC4, 0, 0}, {0x80294D48, 0, -1}}));
        EXPECT_EQ(k.script.view_flags_at_steps, std::vector<uint16_t>(2, 0x0002)); // bit 0x0001 set after the steps
        ASSERT_EQ(curve.calls().size(), 1u);
        EXPECT_EQ(curve.calls()[0].a[0] & 0xFF, 1u);
    }
}

TEST(Group16_147, TheAnchorTurnsWithTheTarget) {
    ScriptKit k;
    Fake<fn::func_8028CBF0> turned;
    k.call(func_80294CC4);
    ASSERT_EQ(turned.calls().size(), 1u);
    EXPECT_EQ(turned.calls()[0].a, (std::array<uint32_t, 4>{0x8033CAD0, target + 4, 0x8032F1F0, target + 0x10}));
    // The view's focus is saved here unchanged; the faked turn writes nothing, so the anchor
    // itself isn't checked.
    EXPECT_EQ(k.vec(0x8033CA64), (Vec{1.0f, 2.0f, 3.0f}));
}

TEST(Group16_147, TheFarEyeLooksAtTheAnchor) {
    ScriptKit k;
    k.vec(0x8033CAD0, {7.0f, 8.0f, 9.0f});
    Fake<fn::func_8029AB94> setting;
    // Stands in for the measurement from the anchor to the target: it writes a distance and two
    // angles through pointers, the last of which arrives on the stack.
    Fake<fn::func_8037A69C> measure{[](uint8_t* r, velkor_context* c) {
        EXPECT_EQ(gpr(c, reg::a0), 0x8033CAD0u);
        EXPECT_EQ(gpr(c, reg::a1), target + 4);
        // the console faults on a word or half store off its alignment
        EXPECT_EQ(gpr(c, reg::a2) % 4, 0u);
        EXPECT_EQ(gpr(c, reg::a3) % 2, 0u);
        EXPECT_EQ(stack_arg(r, c, 0) % 2, 0u);
        // The step must not use this distance or the angle 0x0777: it places the eye at 2000 with
        // a first angle of 0. Only 0x9234 is carried over.
        swc1(r, gpr(c, reg::a2), 55.0f);
        sh(r, gpr(c, reg::a3), 0x0777);
        sh(r, stack_arg(r, c, 0), 0x9234);
    }};
    Fake<fn::func_8037A788> place{[](uint8_t* r, velkor_context* c) {
        const uint32_t out = gpr(c, reg::a1);
        swc1(r, out, 41.0f);
        swc1(r, out + 4, 42.0f);
        swc1(r, out + 8, 43.0f);
    }};
    k.call(func_80295580);
    ASSERT_EQ(setting.calls().size(), 1u);
    EXPECT_EQ(setting.calls()[0].a[0] & 0xFF, 2u);
    EXPECT_EQ(k.h.rdram.f32(0x8033C5A4), 45.0f);
    // Holds the eye from before the call, so the step has to save it before the new one is placed;
    // the same goes for the focus on the next line.
    EXPECT_EQ(k.vec(0x8033CAF4), (Vec{-100.0f, 200.0f, 300.0f}));
    EXPECT_EQ(k.vec(0x8033CB18), (Vec{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(k.vec(view + 4), (Vec{7.0f, 8.0f, 9.0f}));
    ASSERT_EQ(place.calls().size(), 1u);
    EXPECT_EQ(place.calls()[0].a[0], 0x8033CAD0u);
    EXPECT_EQ(place.calls()[0].a[1], view + 0x10);
    EXPECT_EQ(place.calls()[0].a[2], f32_to_bits(2000.0f));
    EXPECT_EQ(place.calls()[0].a[3] & 0xFFFF, 0u);
    EXPECT_EQ(place.calls()[0].stack[0] & 0xFFFF, 0x9234u);
    // The fake put y at 42, so the step adds 500 after the placement.
    EXPECT_EQ(k.vec(view + 0x10), (Vec{41.0f, 542.0f, 43.0f}));
}

TEST(Group16_147, PostingTheRequest) {
    struct Case {
        uint8_t id;
        int16_t parameter;
        bool marked;
    };
    // Only id 163 takes the marked call. The negative parameters check that the half is
    // sign-extended: 0xFFFF must arrive as -1, not 65535.
    for (const Case& c : {Case{163, 5, true}, Case{162, 5, false}, Case{150, -1, false}, Case{163, -2, true}}) {
        SCOPED_TRACE(int(c.id));
        ScriptKit k;
        k.h.rdram.write({view + 0x30}, {c.id});
        k.h.rdram.write({0x8033C690}, {static_cast<uint8_t>(static_cast<uint16_t>(c.parameter) >> 8), static_cast<uint8_t>(c.parameter)});
        Fake<fn::func_802D8D48> marked;
        Fake<fn::func_802D8C88> plain;
        k.call(func_80295E24);
        const auto& used = c.marked ? marked.calls() : plain.calls();
        ASSERT_EQ(used.size(), 1u);
        EXPECT_EQ(static_cast<int32_t>(used[0].a[0]), c.parameter);
        // The other callee must stay unused, so a request is never posted twice.
        EXPECT_EQ((c.marked ? plain.calls() : marked.calls()).size(), 0u);
        EXPECT_EQ(k.h.rdram.half(0x8033CB9C), 3u);
    }
}

// A script run ends only when the service reports -1 and the posted half is not zero. Before
// posting, -1 alone means nothing has started. An answer's low byte is stored as the result even
// while the request is served: 0x12345602 gives 0x02.
TEST(Group16_147, TheRequestScriptReportsHowItEnded) {
    struct Case {
        const char* what;
        uint8_t id;
        uint32_t answer;
        int16_t served, posted;
        uint8_t result;
        bool ends;
    };
    const Case cases[] = {
        {"still served", 150, 0, 4, 3, 0x77, false},
        {"an answer while served", 150, 0x12345602, 4, 3, 0x02, false},
        {"not posted yet", 150, 0x0101, -1, 0, 0x01, false},
        {"done, not 163", 150, 0x0102, -1, 3, 3, true},
        {"done, 163 keeps the answer", 163, 0x0102, -1, 3, 0x02, true},
        {"done, 163 without an answer", 163, 0, -1, 3, 0x77, true},
        {"posted with another value", 150, 0, -1, 1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptKit k;
        k.h.rdram.write({view + 0x30}, {c.id});
        k.h.rdram.write_words(0x803314A0, {c.answer});
        k.h.rdram.write({0x8033CB9C}, {static_cast<uint8_t>(static_cast<uint16_t>(c.posted) >> 8), static_cast<uint8_t>(c.posted)});
        // 0x77 matches no answer or fixed result used here, so finding it afterwards means the
        // byte was left alone.
        k.h.rdram.write({0x8032DF5C}, {0x77});
        // Widened with its sign, because -1 has to reach the script as 0xFFFFFFFF.
        Fake<fn::func_802D8C6C> served{[&](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, static_cast<uint32_t>(static_cast<int32_t>(c.served))); }};
        Fake<fn::func_802908E8> restore;
        Fake<fn::func_8028603C> transition;
        Fake<fn::func_80290BD8> music;
        k.call(func_80295E8C);
        EXPECT_EQ(k.steps, (std::vector<Step>{{0x80295A58, 0, 0}, {0x80295BF0, 0, -1}, {0x80295E24, 10, 10}}));
        EXPECT_EQ(k.h.rdram.byte(0x8032DF5C), c.result);
        EXPECT_EQ(k.h.rdram.half(frame), c.ends ? 0x7FFFu : 0x000Cu);
        // Ending adds 0x4000 to the flags; bit 0x0001 is set in either case.
        EXPECT_EQ(k.h.rdram.half(flags), c.ends ? 0x4003u : 0x0003u);
        // The three closing calls are made once each, and not at all while the request goes on.
        ASSERT_EQ(restore.calls().size(), c.ends ? 1u : 0u);
        ASSERT_EQ(transition.calls().size(), c.ends ? 1u : 0u);
        ASSERT_EQ(music.calls().size(), c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_EQ(restore.calls()[0].a[0], view);
            EXPECT_EQ(transition.calls()[0].a[0], view);
            EXPECT_EQ(transition.calls()[0].a[1], 15u);
            EXPECT_EQ(music.calls()[0].a[0], view);
        }
    }
}
