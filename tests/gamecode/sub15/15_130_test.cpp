// Sequence frame scheduler, sequence word, and the effect-kind dispatch.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <map>
#include <memory>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;
using namespace gvda::testing::sub15;

namespace {

uint32_t sx(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }
constexpr uint32_t M = 0x80203000, P = 0x80202000, X = 0x80204000;
constexpr uint32_t counter = 0x8033CA5C, piece = 0x80290E74;

} // namespace

TEST(Group15_130, FrameWindow) {
    struct Case {
        int16_t t, first, last;
        bool runs;
    };
    // The window is inclusive at both ends and compared as signed halfwords. A last frame of -1
    // means no end; -2 is an ordinary bound, so -0x8000 to -2 contains -0x8000 but 0 to -2 is
    // empty. A counter of -0x8000 falls below a window that starts at 0, even one without an end.
    const std::vector<Case> cases = {
        {0, 0, 0, true},         {1, 0, 0, false},        {-1, 0, 0, false},      {0, 0, -1, true},
        {5000, 0, -1, true},     {299, 300, -1, false},   {300, 300, -1, true},   {301, 300, -1, true},
        {299, 0, 299, true},     {300, 0, 299, false},    {-0x8000, 0, -1, false}, {-0x8000, -0x8000, -1, true},
        {-0x8000, -0x8000, -2, true}, {0, 0, -2, false},  {40, 40, 40, true},     {41, 40, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.t << " in " << c.first << ".." << c.last);
        std::vector<std::array<uint32_t, 2>> seen;
        IndirectFake run(piece, [&](uint8_t*, velkor_context* ctx) {
            seen.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1)});
            // Leaves a value in v0, so the 0 expected below has to be set by the scheduler itself.
            set_gpr(ctx, reg::v0, 0x55);
        });
        Harness h;
        half(h, counter, c.t);
        // The flipped bits lie above bit 15, so the scheduler must read only the low halves: for
        // -1 the word becomes 0xFFF8FFFF, whose low half is still -1.
        h.sets({reg::v0}).args({piece, M, sx(c.first) ^ 0x10000, sx(c.last) ^ 0x70000}).call(func_8029A2F8);
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(seen.size(), c.runs ? 1u : 0u);
        if (c.runs) {
            EXPECT_EQ(seen[0][0], M);
            // The piece is entered with M in a1 as well, the register in which the scheduler
            // received it.
            EXPECT_EQ(seen[0][1], M);
        }
    }
}

TEST(Group15_130, SequenceWord) {
    for (const int16_t t : {int16_t{119}, int16_t{120}, int16_t{121}, int16_t{-0x8000}}) {
        Harness h;
        half(h, counter, t);
        h.rdram.write_words(0x8033CBCC, {3});
        // The low half of the frame argument is 0x78 = 120, and its upper half must be ignored.
        // The word is written on that frame alone; func_8029C254 in 15_131_test.cpp reads this
        // word and clears it.
        h.sets({reg::v0}).args({6, 0x00010078}).call(func_8029A37C, {{0x8033CBCC, 4}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.word(0x8033CBCC), t == 120 ? 6u : 3u) << t;
    }
}

// A script run frame by frame through the real scheduler: the pieces that run on each frame, in order.
TEST(Group15_130, ScriptOnHandMadeFrames) {
    const std::vector<uint32_t> pieces = {0x802926DC, 0x802927D0, 0x80292868, 0x80292974, 0x80292A20, 0x80292A4C};
    for (const uint32_t state : {0x1302u, 0x1303u}) {
        SCOPED_TRACE(state);
        // State 0x1303 delays the later windows by 30 frames, which moves the switch from 32/33 to
        // 62/63 and the single frame 40 to 70. The starts of the first three pieces are not
        // shifted.
        const int k = state == 0x1303 ? 30 : 0;
        std::vector<std::unique_ptr<IndirectFake>> fakes;
        std::vector<uint32_t> ran;
        for (const uint32_t p : pieces) {
            // Held through unique_ptr so that the growing vector does not move a live fake. p is
            // captured by copy, as each fake needs its own address, while ran is shared to record
            // the order across them.
            fakes.push_back(std::make_unique<IndirectFake>(p, [&ran, p](uint8_t*, velkor_context* ctx) {
                EXPECT_EQ(gpr(ctx, reg::a0), M);
                ran.push_back(p);
            }));
        }
        Fake<fn::func_80288888> preset;
        // The frames straddle the switch of both states, 32/33 and 62/63. Frame -0x8000 expects no
        // piece at all, not even the one without an end frame.
        for (const int frame : {-0x8000, 0, 1, 32, 33, 34, 40, 62, 63, 64, 70, 71}) {
            SCOPED_TRACE(frame);
            ran.clear();
            Harness h;
            h.rdram.write_words(0x8032DF60, {P});
            h.rdram.write_words(P, {state});
            half(h, counter, static_cast<int16_t>(frame));
            h.args({M}).call(func_80292A80, {{0x8033C84A, 2}});
            std::vector<uint32_t> expected;
            if (frame == 0) {
                expected.push_back(pieces[0]);
            }
            if (frame >= 0) {
                expected.push_back(pieces[1]);
            }
            if (frame >= 0 && frame <= 32 + k) {
                expected.push_back(pieces[2]);
            }
            if (frame >= 33 + k) {
                expected.push_back(pieces[3]);
            }
            if (frame == 33 + k) {
                expected.push_back(pieces[4]);
            }
            if (frame == 40 + k) {
                expected.push_back(pieces[5]);
            }
            EXPECT_EQ(ran, expected);
        }
    }
}

TEST(Group15_130, PathScriptEnds) {
    // func_80291354: frame 0 the start piece, frames 0-299 the first piece, from 300 the two late pieces.
    const std::vector<uint32_t> pieces = {0x802911C8, 0x80291208, 0x802912B8, 0x8029127C};
    std::vector<std::unique_ptr<IndirectFake>> fakes;
    std::vector<uint32_t> ran;
    for (const uint32_t p : pieces) {
        fakes.push_back(std::make_unique<IndirectFake>(p, [&ran, p](uint8_t*, velkor_context*) { ran.push_back(p); }));
    }
    Fake<fn::func_8029053C> limit;
    for (const int frame : {0, 299, 300, 1000}) {
        ran.clear();
        Harness h;
        h.rdram.write_words(0x8032DF24, {X});
        half(h, counter, static_cast<int16_t>(frame));
        h.args({M}).call(func_80291354, {{M + 4, 12}});
        const std::vector<uint32_t> expected = frame == 0     ? std::vector<uint32_t>{pieces[0], pieces[1]}
                                               : frame == 299 ? std::vector<uint32_t>{pieces[1]}
                                                              : std::vector<uint32_t>{pieces[2], pieces[3]};
        EXPECT_EQ(ran, expected) << frame;
    }
}

TEST(Group15_130, EffectKindDispatch) {
    // Kinds 0, 3, 8 and 14 are absent because they have no handler, and 13 because it is checked
    // by its value instead of by a call.
    const std::map<int, fn::Id> handlers = {{1, fn::func_8029A64C},  {2, fn::func_8029A6F4},  {4, fn::func_8029A8D0},
                                            {5, fn::func_8029A5E8},  {6, fn::func_8029A60C},  {7, fn::func_8029A9A4},
                                            {9, fn::func_8029A968},  {10, fn::func_8029A858}, {11, fn::func_8029A894},
                                            {12, fn::func_8029A694}};
    // The handler fakes all store the same 40.0, so the value shows that a handler ran and the
    // call log shows which one.
    auto to_40 = [](uint8_t* rdram, velkor_context* ctx) {
        EXPECT_EQ(gpr(ctx, reg::a0), 0x8033B170u);
        swc1(rdram, 0x8033C5A4, 40.0f);
    };
    for (const uint32_t code : {1u, 0u, 2u}) {
        for (int kind = 0; kind <= 14; ++kind) {
            SCOPED_TRACE(::testing::Message() << "code " << code << " kind " << kind);
            Fake<fn::func_8029A64C> h1(to_40);
            Fake<fn::func_8029A6F4> h2(to_40);
            Fake<fn::func_8029A8D0> h4(to_40);
            Fake<fn::func_8029A5E8> h5(to_40);
            Fake<fn::func_8029A60C> h6(to_40);
            Fake<fn::func_8029A9A4> h7(to_40);
            Fake<fn::func_8029A968> h9(to_40);
            Fake<fn::func_8029A858> h10(to_40);
            Fake<fn::func_8029A894> h11(to_40);
            Fake<fn::func_8029A694> h12(to_40);
            float seen = 0.0f;
            Fake<fn::func_8029A4D0> oscillate([&](uint8_t* rdram, velkor_context* ctx) {
                EXPECT_EQ(gpr(ctx, reg::a0), X);
                // Reading the copy from inside the fake shows that it is made before func_8029A4D0
                // runs; the -1.0 planted below shows that it is made even when no handler ran.
                seen = lwc1(rdram, X + 0x1C);
            });
            Harness h;
            h.rdram.write(0x8033C5A0, {static_cast<uint8_t>(kind)});
            h.rdram.write_f32(0x8033C5A4, 12.5f);
            h.rdram.write_f32(X + 0x1C, -1.0f);
            h.sets({reg::v0}).args({code, X}).call(func_8029AA3C, {{0x8033C5A4, 4}, {X + 0x1C, 4}});
            EXPECT_EQ(h.v0(), 0u);
            // Only code 1 dispatches. With codes 0 and 2, or a kind without a handler, the planted
            // 12.5 stays, but the copy and the call to func_8029A4D0 still happen.
            const bool runs = code == 1 && (handlers.count(kind) != 0 || kind == 13);
            // Kind 13 leaves 29.0, the value func_8029A670 stores when called alone at the end of
            // this test, and it adds nothing to the log.
            const float value = !runs ? 12.5f : kind == 13 ? 29.0f : 40.0f;
            EXPECT_EQ(h.rdram.f32(0x8033C5A4), value);
            EXPECT_EQ(seen, value);
            ASSERT_EQ(oscillate.calls().size(), 1u);
            std::vector<fn::Id> order;
            for (const auto& c : call_log()) {
                order.push_back(c.callee);
            }
            std::vector<fn::Id> expected;
            if (runs && kind != 13) {
                expected.push_back(handlers.at(kind));
            }
            expected.push_back(fn::func_8029A4D0);
            EXPECT_EQ(order, expected);
        }
    }
    Harness h;
    h.call(func_8029A670, {{0x8033C5A4, 4}});
    EXPECT_EQ(h.rdram.f32(0x8033C5A4), 29.0f);
}
