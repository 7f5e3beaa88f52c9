// Animation selection and frame stepping.
#include "game_test_kit.h"
#include "layout_kit.h"

using namespace gvda;
using gvda::testing::Harness;
using gvda::testing::LayoutServices;

namespace {

constexpr uint32_t record = 0x80220000;
// The animation state sits at +0x38 of the record. Selection takes the record's address, while
// frame stepping takes that of the state itself.
constexpr uint32_t sub = record + 0x38;
constexpr uint32_t header = 0x80240100;
constexpr uint32_t list = 0x80240000;
constexpr uint32_t stamp = 0x8032DF08; // the u16 update-pass count
constexpr uint32_t out = 0x80230000;

// The end is exclusive: with end 10 the last frame is 9. In flags, 1 stops at the edge instead of
// wrapping, 2 plays backward and 4 freezes the frame.
void plant_header(Harness& h, int16_t flags, int16_t start, int16_t loop, int16_t end) {
    h.rdram.plant_table<int16_t>(header, {flags, 0, start, loop, end});
}
// List 0x0E000000 -> 0x80240000 holding header 0x0E000100.
void plant_list(Harness& h) {
    // Segment 0x0E maps to physical 0x00240000, so the list's entry 0x0E000100 resolves to
    // 0x80240100, the header.
    h.rdram.write_words(gvda::testing::segment_table + 4 * 0x0E, {0x00240000});
    h.rdram.write_words(list, {0x0E000100});
}
void plant_state(Harness& h, uint32_t hdr, int16_t frame, uint16_t last_stamp, int32_t fixed, int32_t step) {
    // The header address is at +4, frame and stamp share the word at +8, the 16.16 position is at
    // +0x0C and the step at +0x10. The filler at +0 lets the selection tests see the halfword at
    // +2 being zeroed.
    h.rdram.write_words(sub, {0x12345678, hdr, static_cast<uint32_t>(static_cast<uint16_t>(frame)) << 16 | last_stamp,
                              static_cast<uint32_t>(fixed), static_cast<uint32_t>(step)});
}

} // namespace

TEST(Group17_110, NextFrameWrapsClampsAndKeepsTheFraction) {
    struct Case {
        const char* what;
        int16_t flags;
        int16_t frame;
        int32_t fixed, step;
        int16_t expected;
        uint32_t written;
    };
    // A step of 0 moves the stored frame by one and ignores the fixed position: frame 6 backward
    // gives 5 despite 0x7FFF7FFF. A non-zero step works on the fixed position: 0x9C000 + 0x8000 =
    // 0xA4000 is frame 10, which reaches the end and returns to loop frame 2 with fraction 0x4000,
    // giving 0x24000. Backward, 0x20000 - 0x8000 = 0x18000 falls below frame 2 and becomes
    // 0x98000.
    const Case cases[] = {
        {"forward wraps to the loop start", 0, 9, 0x00090000, 0, 2, 0x00020000},
        {"forward clamps", 1, 9, 0x00090000, 0, 9, 0x00090000},
        {"forward inside", 0, 4, 0x00044000, 0x8000, 4, 0x0004C000},
        {"forward fixed step wraps, fraction kept", 0, 9, 0x0009C000, 0x8000, 2, 0x00024000},
        {"backward wraps to the end", 2, 2, 0x00020000, 0x8000, 9, 0x00098000},
        {"backward clamps at the loop start", 3, 2, 0x00020000, 0, 2, 0x00020000},
        {"backward whole frames", 2, 6, 0x7FFF7FFF, 0, 5, 0x00050000},
        {"backward onto the loop start", 2, 3, 0x00030000, 0, 2, 0x00020000},
        {"forward onto the last frame", 0, 8, 0x00080000, 0, 9, 0x00090000},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_header(h, c.flags, 0, 2, 10);
        plant_state(h, header, c.frame, 7, c.fixed, c.step);
        h.rdram.write_words(0x8032DF08, {0x00000008});
        h.args({sub, out}).sets({reg::v0});
        h.call(func_8037C844, {{out, 4}});
        // The full 64-bit register is compared, so the frame must come back sign-extended.
        EXPECT_EQ(h.ctx->gpr[reg::v0], static_cast<uint64_t>(static_cast<int64_t>(c.expected))) << c.what;
        EXPECT_EQ(h.rdram.word(out), c.written) << c.what;
        EXPECT_EQ(h.rdram.word(sub + 0x0C), static_cast<uint32_t>(c.fixed)); // the state is not written
    }
}

TEST(Group17_110, AnUnchangedStampOrAFrozenAnimationReturnsTheStoredFrame) {
    struct Case {
        int16_t flags;
        uint16_t stamp;
        uint32_t a1;
    };
    // A step of one whole frame would give 7 if either check were missed. The last case passes a
    // null a1: the frame is still returned, but the fixed position is not stored.
    for (const Case& c : {Case{0, 7, out}, Case{4, 8, out}, Case{4, 8, 0}}) {
        Harness h;
        plant_header(h, c.flags, 0, 2, 10);
        plant_state(h, header, 6, 7, 0x00061234, 0x10000);
        h.rdram.plant_table<uint16_t>(stamp, {c.stamp});
        h.args({sub, c.a1}).sets({reg::v0});
        h.call(func_8037C844, {{out, 4}});
        EXPECT_EQ(h.v0(), 6u);
        EXPECT_EQ(h.rdram.word(out), c.a1 != 0 ? 0x00061234u : 0u);
    }
}

// The stamp compared with +0x0A is the counter the animation stamp writes, not the halfword after it.
TEST(Group17_110, TheStampComparedIsTheUpdatePassCount) {
    struct Case {
        const char* what;
        uint16_t count, next_half;
        bool advances;
    };
    // Each case puts 7 in just one of the two halfwords, so reading the wrong one reverses the
    // outcome. Advancing from frame 6 with step 0 gives 0x00070000, which drops the fraction
    // 0x1234.
    const Case cases[] = {
        {"count equals the stamp", 7, 0x0055, false},
        {"only the next halfword equals the stamp", 8, 7, true},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_header(h, 0, 0, 2, 10);
        plant_state(h, header, 6, 7, 0x00061234, 0);
        h.rdram.plant_table<uint16_t>(0x8032DF08, {c.count, c.next_half});
        h.args({sub, out}).sets({reg::v0});
        h.call(func_8037C844, {{out, 4}});
        EXPECT_EQ(h.v0(), c.advances ? 7u : 6u) << c.what;
        EXPECT_EQ(h.rdram.word(out), c.advances ? 0x00070000u : 0x00061234u) << c.what;
    }
    // A stamp above 0x7FFF matches its count: both are read unsigned.
    Harness h;
    plant_header(h, 0, 0, 2, 10);
    plant_state(h, header, 6, 0x8001, 0x00061234, 0);
    h.rdram.plant_table<uint16_t>(0x8032DF08, {0x8001, 0});
    h.args({sub, out}).sets({reg::v0});
    h.call(func_8037C844, {{out, 4}});
    EXPECT_EQ(h.v0(), 6u);
}

TEST(Group17_110, SelectionStartsANewAnimationAndLeavesTheCurrentOne) {
    for (int16_t flags : {0, 2}) {
        LayoutServices s;
        Harness h;
        plant_list(h);
        plant_header(h, flags, 5, 0, 20);
        plant_state(h, 0, 99, 7, 0x11111111, 0x22222222);
        h.args({record, 0x0E000000});
        h.call(func_8037C658, {{sub, 0x14}});
        EXPECT_EQ(h.rdram.word(sub + 4), header);
        // The stored frame is one short of the start, so that the first step lands on it: start 5
        // gives 4 forward and 6 backward.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(sub + 8)), flags ? 6 : 4);
        EXPECT_EQ(h.rdram.word(sub + 0x10), 0u);
        EXPECT_EQ(h.rdram.half(sub + 2), 0u);
        EXPECT_EQ(h.rdram.word(sub + 0x0C), 0x11111111u);

        // Selected again: untouched.
        h.rdram.write_words(sub + 0x10, {0x33});
        h.args({record, 0x0E000000});
        // No writable range is given, so selecting the current animation must keep the planted
        // step of 0x33, which a fresh start would reset to 0.
        h.call(func_8037C658);
    }
}

TEST(Group17_110, SelectionWithAStepStartsOneStepAwayAndAlwaysSetsTheStep) {
    struct Case {
        int16_t flags;
        uint32_t fixed;
    };
    // The position lies one step from start 5: 0x50000 - 0x4000 = 0x4C000 forward, 0x50000 +
    // 0x4000 = 0x54000 backward. The stored frame is the whole part, 4 or 5.
    for (const Case& c : {Case{0, 0x0004C000}, Case{2, 0x00054000}}) {
        LayoutServices s;
        Harness h;
        plant_list(h);
        plant_header(h, c.flags, 5, 0, 20);
        plant_state(h, 0, 99, 7, 0x11111111, 0);
        h.args({record, 0x0E000000, 0x4000});
        h.call(func_8037C708, {{sub, 0x14}});
        EXPECT_EQ(h.rdram.word(sub + 4), header);
        EXPECT_EQ(h.rdram.word(sub + 0x0C), c.fixed);
        EXPECT_EQ(h.rdram.half(sub + 8), c.fixed >> 16);
        EXPECT_EQ(h.rdram.word(sub + 0x10), 0x4000u);
        EXPECT_EQ(h.rdram.half(sub + 2), 0u);

        // The current animation again: only the step changes.
        h.args({record, 0x0E000000, 0x30000});
        // Only the step word may change, so a restart that rewrote the frame or the position would
        // fail.
        h.call(func_8037C708, {{sub + 0x10, 4}});
        EXPECT_EQ(h.rdram.word(sub + 0x10), 0x30000u);
        EXPECT_EQ(h.rdram.word(sub + 0x0C), c.fixed);
    }
}
