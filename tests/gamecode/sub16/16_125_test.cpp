// The player's step sequence driven by the state argument, and the handler of state 0x0386.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t ps = 0x8033B170;
constexpr uint32_t body = 0x8033D488;
constexpr uint32_t body_state = 0x8033B3B0;
constexpr gvda::testing::Range player_area{ps, 0xC8};

// One row gives the state before the call, the answers of the faked queries, and what must be left
// afterwards. Steps are stored at ps + 0x1C and may advance within a single call.
struct StepCase {
    const char* what;
    uint32_t code, step;
    // The frame that the faked animation player reports. It is signed, since some rows use -1 to
    // test the lower edge of a frame window.
    int16_t frame;
    // Answers of the three faked queries. The hit answer matters in step 1 from frame 2 on: at
    // frame 1 a hit of 1 still gives result 0.
    uint32_t near_end, ended, hit;
    uint16_t input;
    // expected
    uint32_t animation; // 0: none
    uint32_t step_after, flags_after;
    uint8_t body_byte;
    uint32_t entered; // 0: none
    // The value 1 is a marker for the routine called once per state, not a sound number; other
    // non-zero values are passed to the sound routine directly.
    uint32_t sound;   // 0: none; 1: the once-per-state sound
    uint32_t result;
};

} // namespace

// Steps 0 to 2, 3 to 5, and 6 form a chain, with step 9 apart. Steps 0 and 3 play their sound and
// pass straight on to 1 and 4; steps 2 and 5 advance when input bit 0x2000 is set. The flag
// written to ps + 0x04 depends on a frame window: in step 6 frames 0 and 7 set 0x200000 while -1
// and 8 do not, and in step 9 frames 2 and 7 set 0x400000 while 1 and 8 do not.
TEST(Group16_125, StepSequence) {
    const StepCase cases[] = {
        {"step 0 starts with its sound", 0, 0, 0, 0, 0, 0, 0, 103, 1, 0, 0, 0, 0x241E8081, 0},
        {"step 1 active", 0, 1, 2, 0, 0, 0, 0, 103, 1, 0x100000, 0, 0, 0, 0},
        {"step 1 near its end", 0, 1, 5, 1, 0, 0, 0, 103, 2, 0x100000, 4, 0, 0, 0},
        {"step 1 hit", 0, 1, 2, 1, 0, 1, 0, 103, 2, 0, 0, 0, 0, 1},
        {"step 2 chained", 0, 2, 0, 0, 0, 0, 0x2000, 105, 3, 0x100000, 0, 0, 0, 0},
        {"step 2 ended, plain", 0, 2, 3, 0, 1, 0, 0, 105, 2, 0, 0, 0x0C400201, 0, 0},
        {"step 2 ended, 0x400", 0x400, 2, 3, 0, 1, 0, 0, 105, 2, 0, 0, 0x04000440, 0, 0},
        {"step 3 sound", 0, 3, 0, 0, 0, 0, 0, 104, 4, 0, 0, 0, 0x24248081, 0},
        {"step 4 near its end", 0, 4, 1, 1, 0, 0, 0, 104, 5, 0x100000, 68, 0, 0, 0},
        {"step 5 chained", 0, 5, 1, 0, 0, 0, 0x2000, 106, 6, 0, 0, 0, 0, 0},
        {"step 6 first frame", 0, 6, 0, 0, 0, 0, 0, 102, 6, 0x200000, 134, 0, 1, 0},
        {"step 6 frame 7", 0, 6, 7, 0, 0, 0, 0, 102, 6, 0x200000, 0, 0, 1, 0},
        {"step 6 frame 8 ended", 0, 6, 8, 0, 1, 0, 0, 102, 6, 0, 0, 0x0C400201, 1, 0},
        {"step 9 active", 0, 9, 2, 0, 0, 0, 0, 113, 9, 0x400000, 0, 0, 1, 0},
        {"step 9 ended, 0x400", 0x400, 9, 8, 0, 1, 0, 0, 113, 9, 0, 0, 0x04808459, 1, 0},
        {"step 9 ended, plain", 0, 9, 1, 0, 1, 0, 0, 113, 9, 0, 0, 0x0C008220, 1, 0},
        {"step 7: nothing", 0, 7, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0},
        {"step 8: nothing", 0, 8, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0},
        {"step 10: nothing", 0, 10, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0},
        {"step 1 at frame 1 asks nothing", 0, 1, 1, 0, 0, 1, 0, 103, 1, 0, 0, 0, 0, 0},
        {"step 2 at frame -1", 0, 2, -1, 0, 0, 0, 0, 105, 2, 0x100000, 0, 0, 0, 0},
        {"step 4 at frame 0", 0, 4, 0, 0, 0, 0, 0, 104, 4, 0, 0, 0, 0, 0},
        {"step 5 at frame 0", 0, 5, 0, 0, 0, 0, 0, 106, 5, 0x100000, 0, 0, 0, 0},
        {"step 6 at frame -1", 0, 6, -1, 0, 0, 0, 0, 102, 6, 0, 0, 0, 1, 0},
        {"step 9 at frame 7", 0, 9, 7, 0, 0, 0, 0, 113, 9, 0x400000, 0, 0, 1, 0},
    };
    for (const StepCase& c : cases) {
        // The fake delivers the frame both in memory and as its result, so the routine may read it
        // from either place. The store keeps 16 bits, and the result is sign-extended, so -1 is
        // 0xFFFF in one and 0xFFFFFFFF in the other.
        Fake<fn::func_802509B8> play([&](uint8_t* r, velkor_context* ctx) {
            sh(r, body + 0x40, static_cast<uint16_t>(c.frame));
            set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(c.frame)));
        });
        Fake<fn::func_8025097C> near([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.near_end); });
        Fake<fn::func_80250940> ended([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.ended); });
        Fake<fn::func_8024CC7C> hit([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.hit); });
        Fake<fn::func_80251444> once;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_80252CF4> set;
        Harness h;
        // Bit 0x400 of this word chooses the state entered at the end of steps 2 and 9: step 2
        // goes to 0x04000440 instead of 0x0C400201, and step 9 to 0x04808459 instead of
        // 0x0C008220.
        h.rdram.write_words(ps + 0x0C, {c.code});
        h.rdram.write_words(ps + 0x1C, {c.step});
        h.rdram.write(ps + 0x02, {static_cast<uint8_t>(c.input >> 8), static_cast<uint8_t>(c.input)});
        h.rdram.write_words(ps + 0x88, {body});
        h.rdram.write_words(ps + 0x98, {body_state});
        // The halfword at body + 0x40 is listed because the fake animation player writes it during
        // the call.
        h.args({ps}).sets({reg::v0}).call(func_80274F10, {player_area, {body + 0x40, 2}, {body_state, 0x28}});
        EXPECT_EQ(h.v0(), c.result) << c.what;
        for (const auto& call : gvda::testing::call_log()) {
            // The sound routine takes a sound number first, so it is exempt from the check for ps.
            if (call.callee != fn::func_8031EB00) {
                EXPECT_EQ(call.a[0], ps) << c.what << " " << call.callee;
            }
        }
        ASSERT_EQ(play.calls().size(), c.animation != 0 ? 1u : 0u) << c.what;
        if (c.animation != 0) {
            EXPECT_EQ(play.calls()[0].a[1], c.animation) << c.what;
        }
        EXPECT_EQ(h.rdram.word(ps + 0x1C), c.step_after) << c.what;
        EXPECT_EQ(h.rdram.word(ps + 0x04), c.flags_after) << c.what;
        // This byte changes when a step starts or nears its end: the rows expect 4 after step 1,
        // 68 after step 4, and 134 on frame 0 of step 6. On a hit in step 1 it stays 0 even though
        // the step is near its end.
        EXPECT_EQ(h.rdram.byte(body_state + 0x0B), c.body_byte) << c.what;
        ASSERT_EQ(set.calls().size(), c.entered != 0 ? 1u : 0u) << c.what;
        if (c.entered != 0) {
            EXPECT_EQ(set.calls()[0].a[1], c.entered) << c.what;
            EXPECT_EQ(set.calls()[0].a[2], 0u);
        }
        if (c.sound == 1) {
            ASSERT_EQ(once.calls().size(), 1u) << c.what;
            EXPECT_EQ(once.calls()[0].a[1], 0x241F8081u);
            EXPECT_EQ(once.calls()[0].a[2], 1u);
        } else {
            EXPECT_TRUE(once.calls().empty()) << c.what;
            ASSERT_EQ(sound.calls().size(), c.sound != 0 ? 1u : 0u) << c.what;
            if (c.sound != 0) {
                EXPECT_EQ(sound.calls()[0].a[0], c.sound);
                EXPECT_EQ(sound.calls()[0].a[1], body + 0x54);
            }
        }
    }
}

// The input bits are tested in a fixed order. 0x040C holds three of them and 0x0400 wins; without
// it, 0x000C goes by 0x0004 ahead of 0x0008. With none of the three, the stationary routine runs
// with animation 90 and the follow-up state 0x0C400201.
TEST(Group16_125, StateHandler0386) {
    struct Case {
        uint16_t input;
        uint32_t entered;
    } cases[] = {{0x040C, 0x00020226}, {0x000C, 0x0100088C}, {0x0008, 0x00000050}, {0x0001, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Fake<fn::func_80274EB0> stationary([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Harness h;
        h.rdram.write(ps + 0x02, {static_cast<uint8_t>(c.input >> 8), static_cast<uint8_t>(c.input)});
        h.args({ps}).sets({reg::v0}).call(func_802759B4);
        // The stationary fake answers 1, yet the expected result in that row is 0, so the handler
        // must not pass its answer on. After a state change the result is 1.
        EXPECT_EQ(h.v0(), c.entered != 0 ? 1u : 0u);
        for (const auto& call : gvda::testing::call_log()) {
            EXPECT_EQ(call.a[0], ps) << call.callee;
        }
        if (c.entered != 0) {
            ASSERT_EQ(set.calls().size(), 1u);
            EXPECT_EQ(set.calls()[0].a[1], c.entered);
            EXPECT_EQ(set.calls()[0].a[2], 0u);
            EXPECT_TRUE(stationary.calls().empty());
        } else {
            ASSERT_EQ(stationary.calls().size(), 1u);
            EXPECT_EQ(stationary.calls()[0].a[1], 90u);
            EXPECT_EQ(stationary.calls()[0].a[2], 0x0C400201u);
        }
    }
}
