// Mode selection and mode-switch wrappers of the mode record.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Gives the raw bits of a float, because a float that follows an integer argument travels in a1 to
// a3 as a plain word and the tests compare those registers as integers.
uint32_t fb(float v) { return f32_to_bits(v); }
// Narrows to 16 bits and widens again with the sign, the form a signed half takes in a 32-bit
// register: sx(-2172) is 0xFFFFF784.
uint32_t sx(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }
constexpr uint32_t M = 0x80203000, P = 0x80202000;
constexpr uint32_t flags = 0x8033C84A, yaw_offset = 0x8033C772, pending = 0x8032DF50;

// The functions reach the subject through the pointer at 0x8032DF60, so the pointer has to be
// planted along with the block itself. The state is the full word at offset 0 and the kind is a
// signed half at offset 0x1E.
void subject(Harness& h, uint32_t state, int16_t kind) {
    h.rdram.write_words(0x8032DF60, {P});
    h.rdram.write_words(P, {state});
    half(h, P + 0x1E, kind);
}

} // namespace

TEST(Group15_124, ChooseMode) {
    // Each row holds the inputs, then the expected result in v0. The inputs land in three places:
    // preset, request and mode in the record, kind and state in the subject, and pending, place,
    // previous and window at fixed addresses.
    struct Case {
        const char* name;
        uint8_t preset, pending, request, mode;
        int16_t kind;
        uint32_t place, state, previous;
        int16_t window;
        uint32_t v0;
        int pair;  // 0 none, 130 or 140: the pair handed to func_8028C26C
    };
    // Most rows set pending to 9, so a result of 9 means that no later rule replaced it. Rows that
    // satisfy two rules fix the precedence: window 211 beats kind 5 (134, not 139), state 0x1307
    // beats window 220 (175, not 134), and kind 9 beats state 0x1307 (142, not 175). The window
    // rows pin the range to 211 through 252, with 210, 253 and -40 falling outside.
    const std::vector<Case> cases = {
        {"preset wins", 5, 9, 2, 0, 6, 0x41, 0x1307, 0, 220, 5, 0},
        {"pending taken", 0, 9, 0, 0, 0, 0, 0x0C400201, 0, 0, 9, 0},
        {"nothing at all", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"kind 6, place 0x41, request 1", 0, 9, 1, 0, 6, 0x41, 0, 0, 0, 131, 130},
        {"kind 6, place 0x41, request 0", 0, 9, 0, 0, 6, 0x41, 0, 0, 0, 141, 140},
        {"kind 6, place 0x61, mode 0x11", 0, 9, 0, 0x11, 6, 0x61, 0, 0, 0, 141, 140},
        {"kind 6, place 0x61, mode 4", 0, 9, 0, 4, 6, 0x61, 0, 0, 0, 141, 140},
        {"kind 6, place 0x61, request 2", 0, 9, 2, 3, 6, 0x61, 0, 0, 0, 141, 140},
        {"kind 6, place 0x61, otherwise", 0, 9, 1, 3, 6, 0x61, 0, 0, 0, 131, 130},
        {"kind 6, another place", 0, 9, 0, 0x11, 6, 0x42, 0, 0, 0, 131, 130},
        {"kind 5", 0, 9, 0, 0, 5, 0, 0, 0, 0, 139, 0},
        {"kind 1", 0, 9, 0, 0, 1, 0, 0, 0, 0, 133, 0},
        {"window 211", 0, 9, 0, 0, 5, 0, 0, 0, 211, 134, 0},
        {"window 210", 0, 9, 0, 0, 0, 0, 0, 0, 210, 9, 0},
        {"window 252", 0, 9, 0, 0, 0, 0, 0, 0, 252, 134, 0},
        {"window 253", 0, 9, 0, 0, 0, 0, 0, 0, 253, 9, 0},
        {"window negative", 0, 9, 0, 0, 0, 0, 0, 0, -40, 9, 0},
        {"state over the pair", 0, 9, 0, 0, 6, 0x41, 0x1928, 0, 0, 135, 140},
        {"state over the window", 0, 9, 0, 0, 0, 0, 0x1307, 0, 220, 175, 0},
        {"0x1331 with request", 0, 9, 1, 0, 0, 0, 0x1331, 0, 0, 140, 0},
        {"0x1331 without", 0, 9, 0, 0, 0, 0, 0x1331, 0, 0, 149, 0},
        {"0x192B near 30", 0, 9, 0, 0, 0, 0, 0x192B, 30, 0, 157, 0},
        {"0x192B near 33", 0, 9, 0, 0, 0, 0, 0x192B, 33, 0, 157, 0},
        {"0x192B near 34", 0, 9, 0, 0, 0, 0, 0x192B, 34, 0, 157, 0},
        {"0x192B far", 0, 9, 0, 0, 0, 0, 0x192B, 31, 0, 169, 0},
        {"0x192C near", 0, 9, 0, 0, 0, 0, 0x192C, 34, 0, 158, 0},
        {"0x192C far", 0, 9, 0, 0, 0, 0, 0x192C, 35, 0, 170, 0},
        {"kind 9 over the state", 0, 9, 0, 0, 9, 0, 0x1307, 0, 0, 142, 0},
        {"kind 10", 0, 9, 0, 0, 10, 0, 0, 0, 0, 174, 0},
        {"kind 11", 0, 9, 0, 0, 11, 0, 0, 0, 0, 172, 0},
        {"kind 12", 0, 9, 0, 0, 12, 0, 0, 0, 0, 177, 0},
        {"kind 13", 0, 9, 0, 0, 13, 0, 0, 0, 0, 178, 0},
        {"kind 14", 0, 9, 0, 0, 14, 0, 0, 0, 0, 9, 0},
        {"kind 8", 0, 9, 0, 0, 8, 0, 0, 0, 0, 9, 0},
    };
    // The entries that give 9 are neighbours of matching states: 0x21310 and 0x21317 sit just
    // outside the run 0x21311 to 0x21316, and 0x1308 follows 0x1307. They would fail if a range
    // were made one too wide.
    const std::vector<std::pair<uint32_t, uint32_t>> states = {
        {0x1307, 175}, {0x132E, 151}, {0x1926, 160}, {0x1928, 135}, {0x21311, 152}, {0x21312, 155},
        {0x21313, 152}, {0x21314, 156}, {0x21315, 153}, {0x21316, 154}, {0x300032C7, 159}, {0x1308, 9},
        {0x21317, 9}, {0x21310, 9}};
    std::vector<Case> all = cases;
    for (const auto& [state, mode] : states) {
        // Everything but the state is neutral here and pending is 9, so the result can come only
        // from the state or from that fallback.
        all.push_back({"state table", 0, 9, 0, 0, 0, 0, state, 0, 0, mode, 0});
    }
    for (const Case& c : all) {
        SCOPED_TRACE(::testing::Message() << c.name << " " << std::hex << c.state);
        // Answers with the second of the two modes plus extra bits above the low byte. For the
        // pair 130 and 131 it returns 0x383, and the expected 131 shows that the caller keeps just
        // the low byte.
        Fake<fn::func_8028C26C> pick([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, gpr(ctx, reg::a1) | 0x300);
        });
        Fake<fn::func_8028C18C> other(gives(0x77));
        Harness h;
        h.rdram.write(M, {c.mode});
        h.rdram.write(M + 0x30, {c.preset});
        h.rdram.write(M + 0x64, {c.request});
        h.rdram.write(pending, {c.pending});
        subject(h, c.state, c.kind);
        // Two adjacent words: place goes to 0x8032DF38 and previous to 0x8032DF3C. The 0x192B and
        // 0x192C rows depend on the second one, where 30, 33 and 34 count as near and 31 and 35 do
        // not.
        h.rdram.write_words(0x8032DF38, {c.place, c.previous});
        half(h, 0x8033C5F0, c.window);
        h.sets({reg::v0}).args({M}).call(func_8028C2C8, {{M + 0x64, 1}, {pending, 1}});
        EXPECT_EQ(h.v0(), c.v0);
        // The request is used up on every path, even when a preset decides the result before the
        // request could matter.
        EXPECT_EQ(h.rdram.byte(M + 0x64), 0u);
        // A preset leaves the pending mode in place for a later call. Without one, the pending
        // mode is consumed even if another rule overrides it.
        EXPECT_EQ(h.rdram.byte(pending), c.preset ? c.pending : 0u);
        // The pair is still handed over when the state overrides its answer afterwards: with state
        // 0x1928 the call for 140 and 141 takes place, yet the result is 135.
        ASSERT_EQ(pick.calls().size(), c.pair ? 1u : 0u);
        if (c.pair) {
            EXPECT_EQ(pick.calls()[0].a[0], static_cast<uint32_t>(c.pair));
            EXPECT_EQ(pick.calls()[0].a[1], static_cast<uint32_t>(c.pair + 1));
        }
        EXPECT_TRUE(other.calls().empty());
    }
    // These two states pass the whole decision to func_8028C18C. The fake returns 0x177 and 0x77
    // is expected, so this path narrows to a byte as well.
    for (const uint32_t state : {0x1302u, 0x1303u}) {
        Fake<fn::func_8028C18C> other(gives(0x177));
        Harness h;
        subject(h, state, 0);
        h.sets({reg::v0}).args({M}).call(func_8028C2C8);
        EXPECT_EQ(h.v0(), 0x77u);
        ASSERT_EQ(other.calls().size(), 1u);
        EXPECT_EQ(other.calls()[0].a[0], M);
    }
}

// Bit 0 of the flags selects gradual movement. With it clear the height jumps to the target; with
// it set the height moves by at most one step and stops at the target instead of passing it.
TEST(Group15_124, HeightStep) {
    struct Case {
        uint16_t flags;
        float height, target, step, after;
    };
    // From 10 towards 50 a step of 5 gives 15, and from 80 it gives 75. From 48 or 52 the target
    // is closer than a step, so the result is 50 exactly. The last row sets bits 1 to 7 but not
    // bit 0, and 80 still jumps to 50.
    for (const Case& c : std::vector<Case>{{0x0000, 10.0f, 50.0f, 5.0f, 50.0f},
                                           {0x0001, 10.0f, 50.0f, 5.0f, 15.0f},
                                           {0x0001, 48.0f, 50.0f, 5.0f, 50.0f},
                                           {0x0001, 45.0f, 50.0f, 5.0f, 50.0f},
                                           {0x0001, 80.0f, 50.0f, 5.0f, 75.0f},
                                           {0x0001, 52.0f, 50.0f, 5.0f, 50.0f},
                                           {0x0001, 50.0f, 50.0f, 5.0f, 50.0f},
                                           {0x00FE, 80.0f, 50.0f, 5.0f, 50.0f}}) {
        SCOPED_TRACE(::testing::Message() << c.height << " to " << c.target);
        Harness h;
        half(h, flags, static_cast<int16_t>(c.flags));
        h.rdram.write_f32(M + 0x14, c.height);
        h.args({M, fb(c.target), fb(c.step)}).call(func_8028C8F0, {{M + 0x14, 4}});
        EXPECT_EQ(h.rdram.f32(M + 0x14), c.after);
        // In the o32 calling convention the caller reserves home slots for a0 to a3 at the bottom
        // of its frame, so a1 belongs at sp + 4 and a2 at sp + 8. The function is expected to
        // spill both arguments there.
        const uint32_t sp = gpr(h.ctx.get(), reg::sp);
        EXPECT_EQ(h.rdram.word(sp + 4), fb(c.target));
        EXPECT_EQ(h.rdram.word(sp + 8), fb(c.step));
    }
}

// The function writes through a pointer to a half: 0 for state 0x1320 and 0x8000, half a turn, for
// the others. State 0x21320 shares its low 16 bits with 0x1320 but gives 0x8000, so the full word
// has to be compared.
TEST(Group15_124, HalfTurnBySubjectState) {
    for (const auto& [state, value] : std::vector<std::pair<uint32_t, uint16_t>>{
             {0x1320, 0}, {0x1321, 0x8000}, {0x21320, 0x8000}}) {
        Harness h;
        subject(h, state, 0);
        // A starting value that is neither result, so that a missing write shows up in both
        // outcomes.
        half(h, M + 2, 0x1234);
        h.args({M + 2}).call(func_8028CDEC, {{M + 2, 2}});
        EXPECT_EQ(h.rdram.half(M + 2), value);
    }
}

TEST(Group15_124, TurnGatedSwitch) {
    // The results fit d = a - b + 0x4000 taken as a signed 16-bit number, where a and b are the
    // two headings. At d <= 0 the mode changes at once; at d > 0 the change goes through
    // func_80286088.
    struct Case {
        const char* name;
        uint8_t mode;
        int16_t a, b;
        bool at_once, switched;
    };
    // For a = 0 and b = 0x3FFF, d is 1 and the gradual switch is used; b = 0x4000 gives 0 and the
    // immediate one. With a = 0x7000 and b = -0x4000 the sum is 0xF000, which reads as -0x1000 in
    // 16 bits, so that row also switches at once.
    for (const Case& c : std::vector<Case>{{"already mode 1", 1, 0, 0, false, false},
                                           {"d = 0 switches at once", 4, 0, 0x4000, true, false},
                                           {"d negative", 4, 0, 0x5000, true, false},
                                           {"d positive", 4, 0, 0x3FFF, false, true},
                                           {"d wraps", 4, 0x7000, -0x4000, true, false},
                                           {"d = 1", 4, 0x1001, 0x5000, false, true}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::array<float, 3>> firsts;
        size_t n = 0;
        Fake<fn::func_8028AAD8> heading([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t p = gpr(ctx, reg::a0);
            // The points are copied during the call, since the first one is a temporary whose
            // contents may be gone once the function returns.
            firsts.push_back({lwc1(rdram, p), lwc1(rdram, p + 4), lwc1(rdram, p + 8)});
            // The first call yields a and later ones b. The exclusive or disturbs bits above the
            // low half, so a caller that used the full register instead of 16 bits would get a
            // wrong difference.
            set_gpr(ctx, reg::v0, sx(n++ == 0 ? c.a : c.b) ^ 0x30000);
        });
        Fake<fn::func_80286088> to_mode;
        Harness h;
        h.rdram.write(M, {c.mode});
        subject(h, 0, 0);
        h.rdram.write_words(P + 4, {fb(1.0f), fb(2.0f), fb(3.0f)});
        h.rdram.write_words(M + 0x28, {fb(-7.0f), fb(9.0f)});
        half(h, flags, 0x0103);
        half(h, yaw_offset, 0x1234);
        // The frame count carries a stray high half: 0x0001002D has to arrive at func_80286088 as
        // 0x2D, which is 45.
        h.args({M, 0x0001002D}).call(func_8028D698, {{M, 1}, {flags, 2}, {yaw_offset, 2}});
        EXPECT_EQ(h.rdram.byte(M), c.at_once ? 1u : c.mode);
        // Only the immediate switch clears bit 0 of the flags, turning 0x0103 into 0x0102.
        EXPECT_EQ(h.rdram.half(flags), c.at_once ? 0x0102u : 0x0103u);
        // The yaw offset is reset on both kinds of switch, but a record already in mode 1 is left
        // alone.
        EXPECT_EQ(h.rdram.half(yaw_offset), c.mode == 1 ? 0x1234u : 0u);
        ASSERT_EQ(to_mode.calls().size(), c.switched ? 1u : 0u);
        if (c.switched) {
            EXPECT_EQ(to_mode.calls()[0].a[0], M);
            EXPECT_EQ(to_mode.calls()[0].a[1], 1u);
            EXPECT_EQ(to_mode.calls()[0].a[2], 45u);
        }
        ASSERT_EQ(heading.calls().size(), c.mode == 1 ? 0u : 2u);
        if (c.mode != 1) {
            EXPECT_EQ(heading.calls()[0].a[1], P + 4);
            // The first point is mixed from two sources: x and z come from M + 0x28 and M + 0x2C,
            // while the height is the subject's own.
            EXPECT_EQ(firsts[0], (std::array<float, 3>{-7.0f, 2.0f, 9.0f}));
            EXPECT_EQ(heading.calls()[1].a[0], M + 4);
            EXPECT_EQ(heading.calls()[1].a[1], M + 0x10);
        }
    }
}

TEST(Group15_124, SwitchWrappers) {
    // These wrappers supply a fixed mode and frame count to func_80286088. They differ in flags
    // too: func_8028E01C also sets bit 0x1000, while the other two leave 0x0102 as it was.
    struct Case {
        velkor_func_t* func;
        uint32_t mode, frames;
        uint16_t flags_after;
    };
    for (const Case& c : std::vector<Case>{{func_8028DC70, 16, 60, 0x0102}, {func_8028E01C, 1, 90, 0x1102},
                                           {func_8028E064, 16, 90, 0x0102}}) {
        Fake<fn::func_80286088> to_mode;
        Harness h;
        half(h, flags, 0x0102);
        h.args({M}).call(c.func, {{flags, 2}});
        ASSERT_EQ(to_mode.calls().size(), 1u);
        EXPECT_EQ(to_mode.calls()[0].a[0], M);
        EXPECT_EQ(to_mode.calls()[0].a[1], c.mode);
        EXPECT_EQ(to_mode.calls()[0].a[2], c.frames);
        EXPECT_EQ(h.rdram.half(flags), c.flags_after);
    }
    // The limit works in one direction, as a signed comparison: 15019 and 32767 come down to
    // 15018, while -20000 stays.
    for (const int16_t v : {int16_t{15018}, int16_t{15019}, int16_t{32767}, int16_t{-20000}, int16_t{0}}) {
        Harness h;
        half(h, yaw_offset, v);
        h.call(func_8028DFE8, {{yaw_offset, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(yaw_offset)), v > 15018 ? 15018 : v);
    }
    Harness h;
    // Starting with all bits set shows that exactly one bit, 0x0010, is cleared.
    half(h, flags, static_cast<int16_t>(0xFFFF));
    h.call(func_8028EC2C, {{flags, 2}});
    EXPECT_EQ(h.rdram.half(flags), 0xFFEFu);
}

TEST(Group15_124, FixedPoints) {
    // The field changed is the answer faked for func_8028D44C. In func_8028E674 an answer of 1
    // starts the 20-frame transition and both 0 and 2 do not, so the test is for equality with 1
    // and not for a nonzero value.
    struct Case {
        const char* name;
        velkor_func_t* func;
        int16_t x, y, z;
        uint32_t changed;
        bool transition, request;
    };
    for (const Case& c : std::vector<Case>{{"E524", func_8028E524, 956, 440, 1994, 1, false, false},
                                           {"E674 changed", func_8028E674, -2172, 200, 675, 1, true, false},
                                           {"E674 same", func_8028E674, -2172, 200, 675, 0, false, false},
                                           {"E674 other result", func_8028E674, -2172, 200, 675, 2, false, false},
                                           {"E9A0", func_8028E9A0, 3493, 440, 617, 1, false, false},
                                           {"E9D8 changed", func_8028E9D8, 3493, 440, 617, 1, true, false},
                                           {"E9D8 same", func_8028E9D8, 3493, 440, 617, 0, false, false}}) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8028D44C> aim(gives(c.changed));
        Fake<fn::func_8028603C> start;
        Harness h;
        h.args({M}).call(c.func);
        ASSERT_EQ(aim.calls().size(), 1u);
        EXPECT_EQ(aim.calls()[0].a[0], M);
        EXPECT_EQ(aim.calls()[0].a[1], sx(c.x));
        EXPECT_EQ(aim.calls()[0].a[2], sx(c.y));
        EXPECT_EQ(aim.calls()[0].a[3], sx(c.z));
        ASSERT_EQ(start.calls().size(), c.transition ? 1u : 0u);
        if (c.transition) {
            EXPECT_EQ(start.calls()[0].a[0], M);
            EXPECT_EQ(start.calls()[0].a[1], 20u);
        }
    }
    // The check runs inside the fake because order matters: the request byte must already be 1
    // when func_8028E524 is entered, which a check after the return could not prove.
    Fake<fn::func_8028E524> fixed([](uint8_t* rdram, velkor_context* ctx) {
        EXPECT_EQ(lbu(rdram, gpr(ctx, reg::a0) + 0x64), 1u);
    });
    Harness h;
    h.args({M}).call(func_8028E55C, {{M + 0x64, 1}});
    ASSERT_EQ(fixed.calls().size(), 1u);
    EXPECT_EQ(fixed.calls()[0].a[0], M);
}

// Only mode 13 leads back. It loads two stored floats into M + 0x14 and 0x8033C6C0 and then calls
// func_8028D658; modes 12 and 4 keep their old values and make no call.
TEST(Group15_124, BackToModeFour) {
    for (const uint8_t mode : {uint8_t{13}, uint8_t{4}, uint8_t{12}}) {
        SCOPED_TRACE(mode);
        Fake<fn::func_8028D658> four;
        Harness h;
        h.rdram.write(M, {mode});
        h.rdram.write_words(0x80337394, {fb(321.5f), fb(-12.25f)});
        h.rdram.write_words(M + 0x14, {fb(1.0f)});
        h.rdram.write_words(0x8033C6C0, {fb(2.0f)});
        h.args({M}).call(func_8028E8CC, {{M + 0x14, 4}, {0x8033C6C0, 4}});
        ASSERT_EQ(four.calls().size(), mode == 13 ? 1u : 0u);
        EXPECT_EQ(h.rdram.f32(M + 0x14), mode == 13 ? 321.5f : 1.0f);
        EXPECT_EQ(h.rdram.f32(0x8033C6C0), mode == 13 ? -12.25f : 2.0f);
        if (mode == 13) {
            EXPECT_EQ(four.calls()[0].a[0], M);
        }
    }
    // Unlike func_8028E8CC, func_8028E974 is called here without any mode being prepared, and it
    // passes the record straight on.
    Fake<fn::func_8028D658> four;
    Harness h;
    h.args({M}).call(func_8028E974);
    ASSERT_EQ(four.calls().size(), 1u);
    EXPECT_EQ(four.calls()[0].a[0], M);
}
