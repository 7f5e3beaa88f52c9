// Controller input state.
#include "scene_test_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::Logged;
using menu_test::logged;
using scene_test::b;

namespace {

// The live block and its copy are 0xF8 bytes apart, so a field added at +0xF8 or beyond would run
// into the copy.
constexpr uint32_t state = 0x801B9AB0;
constexpr uint32_t copy = 0x801B9BA8;
constexpr uint32_t root = 0x80290000, owner = 0x80291000;
// The two ranges hold all the memory that the tests read back after a call: the input state, pad
// bytes and selection in the first, the flags of both selectable views in the second.
constexpr Range segment{0x801A8000, 0x16000};
constexpr Range views{0x80292000, 0x100};


struct Input {
    Harness h;
    Fake<fn::func_8018C920> meters_off;
    Fake<fn::func_8018C938> meters_on;
    // The baseline puts the cursor in the middle of a 320 x 240 owner. The last press is dated
    // -1000 so that a first press does not count as a double one: at frame 100 the gap is 1100.
    Input() {
        h.rdram.write_words(state + 0xF0, {copy});
        h.rdram.write_words(state + 0xD0, {160, 120});
        h.rdram.write_words(state + 0xDC, {static_cast<uint32_t>(-1000)});
        h.rdram.write_words(0x801A886C, {root});
        h.rdram.write_words(root + 0x88, {owner});
        h.rdram.plant_table<float>(owner + 0x3C, {0.0f, 0.0f});
        h.rdram.plant_table<float>(owner + 0x54, {320.0f, 240.0f});
        // These two doubles scale the stick for the cursor, 0.5 for x and 0.25 for y; the expected
        // cursor positions depend on them.
        h.rdram.write_f64(0x801B9978, 0.5);
        h.rdram.write_f64(0x801B9980, 0.25);
    }
    // Lays out one 6-byte pad record, buttons high byte first and the stick as signed bytes, so -3
    // is stored as 0xFD. Nothing reacts until frame() runs.
    void pad(uint16_t buttons, int8_t x = 0, int8_t y = 0) {
        h.rdram.write(0x801BB000, {static_cast<uint8_t>(buttons >> 8), static_cast<uint8_t>(buttons),
                                   static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 0});
    }
    void frame() { h.call(func_801A2984, {segment, views}); }
    uint32_t word(uint32_t at) { return h.rdram.word(state + at); }
};

} // namespace

TEST(Group11_172, TheControllersAreOpened) {
    Harness h;
    Fake<fn::osCreateMesgQueue_velkor> create;
    Fake<fn::osSetEventMesg_velkor> event;
    Fake<fn::osContInit_velkor> init;
    Fake<fn::osContStartReadData_velkor> read;
    // The seventh byte is a guard: clearing must stop after the six bytes of one pad record.
    h.rdram.write(0x801BB018, {1, 2, 3, 4, 5, 6, 7});
    h.call(func_801A4468, {segment});
    // The order matters: the queue has to exist before the event is tied to it, and osContInit
    // waits on that queue for its answer. All four calls must name the same queue.
    EXPECT_EQ(logged({{fn::osCreateMesgQueue_velkor, 3}, {fn::osSetEventMesg_velkor, 3}, {fn::osContInit_velkor, 3},
                      {fn::osContStartReadData_velkor, 1}}),
              (std::vector<Logged>{{fn::osCreateMesgQueue_velkor, {0x801BE9C0, 0x801BE9D8, 10}},
                                   {fn::osSetEventMesg_velkor, {5, 0x801BE9C0, 0x33333333}},
                                   {fn::osContInit_velkor, {0x801BE9C0, 0x801BAFF0, 0x801BB030}},
                                   {fn::osContStartReadData_velkor, {0x801BE9C0}}}));
    EXPECT_EQ(h.rdram.read(0x801BB018, 7), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 7}));
}

TEST(Group11_172, ButtonsAndSticksAreRead) {
    Input in;
    // Leftover nines prove that the zeros expected at +0x4C and +0x50 are really written. The old
    // stick values 3 and -4 feed the differences, taken as old minus new: 3 - (-3) = 6 and -4 - 4
    // = -8.
    in.h.rdram.write_words(state + 0x4C, {9, 9});
    in.h.rdram.write_words(state + 0xC8, {3, static_cast<uint32_t>(-4)});
    in.pad(0xCF3F, -3, 4); // A B, pad all, C all, L R; not START, not Z
    in.frame();
    // The first four fields keep the masked button bit itself, such as 0x0200, while the other
    // pressed buttons are stored as 1.
    const std::pair<uint32_t, uint32_t> want[] = {
        {0x08, 0x0200}, {0x0C, 0x0100}, {0x10, 0x0800}, {0x14, 0x0400}, {0x18, 1}, {0x1C, 1}, {0x20, 1}, {0x24, 1},
        {0x34, 1},      {0x38, 1},      {0x44, 1},      {0x48, 1},      {0x4C, 0}, {0x50, 0},
        {0xC8, static_cast<uint32_t>(-3)}, {0xCC, 4}, {0xC0, 6}, {0xC4, static_cast<uint32_t>(-8)},
    };
    for (const auto& [at, value] : want) {
        EXPECT_EQ(in.word(at), value) << std::hex << at;
    }
    EXPECT_EQ(in.h.rdram.f32(state + 0x7C), -3.0f);
    EXPECT_EQ(in.h.rdram.f32(state + 0x80), 4.0f);
    // One button alone sets only its field.
    in.pad(0x0002);
    in.frame();
    for (const uint32_t at : {0x08u, 0x0Cu, 0x10u, 0x14u, 0x1Cu, 0x20u, 0x24u, 0x34u, 0x38u, 0x44u, 0x48u}) {
        EXPECT_EQ(in.word(at), 0u) << std::hex << at;
    }
    EXPECT_EQ(in.word(0x18), 1u);
    // The raw record is kept as well, in the same six bytes that opening the controllers clears.
    EXPECT_EQ(in.h.rdram.read(0x801BB018, 6), in.h.rdram.read(0x801BB000, 6));
}

// With no button down the update would clear +0x14, so finding 0x77 in the copy shows that copying
// came first. The counter agrees: 41 in the copy, 42 in the live block. The pointer at +0xF0 is
// copied along with the rest.
TEST(Group11_172, TheStateIsCopiedBeforeTheUpdate) {
    Input in;
    in.h.rdram.write_words(state + 0x14, {0x77});
    in.h.rdram.write_words(state + 0xE8, {41});
    in.pad(0);
    in.frame();
    EXPECT_EQ(in.h.rdram.word(copy + 0x14), 0x77u);
    EXPECT_EQ(in.h.rdram.word(copy + 0xE8), 41u);
    EXPECT_EQ(in.h.rdram.word(copy + 0xF0), copy);
    EXPECT_EQ(in.word(0xE8), 42u);
}

// In the word at +0xD8, bit 31 means held and bit 28 newly pressed. Bits 30, 29 and 25 are planted
// set and must be cleared, and the remaining bits must survive.
TEST(Group11_172, APressIsNewOnlyInItsFirstFrame) {
    Input in;
    in.h.rdram.write_words(state + 0xD8, {0x6FFFFFFF}); // bits 29, 30 and 25 among the rest
    in.pad(0x8000);
    in.h.rdram.write_words(state + 0xE8, {100});
    in.frame();
    EXPECT_EQ(in.word(0xD8) & 0xF2000000u, 0x90000000u);
    EXPECT_EQ(in.word(0xD8) & 0x0DFFFFFFu, 0x0DFFFFFFu);
    EXPECT_EQ(in.word(0xB8), 160u);
    // The press is dated with the counter before it is incremented, so 100 and not 101.
    EXPECT_EQ(in.word(0xDC), 100u);
    in.frame();
    EXPECT_EQ(in.word(0xD8) & 0xF0000000u, 0x80000000u);
    // The date moves on while the button is held and stops on release, so a later gap is measured
    // from the last held frame, not from the first.
    EXPECT_EQ(in.word(0xDC), 101u);
    in.pad(0);
    in.frame();
    EXPECT_EQ(in.word(0xD8) & 0xF0000000u, 0u);
    EXPECT_EQ(in.word(0xDC), 101u);
}

// The gap must be below ten: a press at frame 59 after one at 50 sets bit 25, one at frame 60 does
// not.
TEST(Group11_172, ADoublePressComesWithinTenFrames) {
    for (const auto& [gap, twice] : {std::pair{9u, true}, {10u, false}}) {
        Input in;
        in.h.rdram.write_words(state + 0xDC, {50});
        in.h.rdram.write_words(state + 0xE8, {50 + gap});
        in.pad(0x8000);
        in.frame();
        EXPECT_EQ((in.word(0xD8) & 0x02000000u) != 0, twice) << gap;
    }
}

TEST(Group11_172, StartTogglesOncePerPress) {
    // One Input serves the whole sequence, because a toggle needs the previous frame: holding and
    // releasing leave the value alone, and the second press returns it to 0.
    Input in;
    for (const auto& [buttons, want] : {std::pair<uint16_t, uint32_t>{0x1000, 1}, {0x1000, 1}, {0, 1}, {0x1000, 0}}) {
        in.pad(buttons);
        in.frame();
        EXPECT_EQ(in.word(0x54), want);
    }
}

// Selection 0 means no view, and selection n uses table entry n - 1. Bit 0x0800 marks the selected
// view and is removed from the other, so 0xFFFF becomes 0xF7FF with its other bits intact.
TEST(Group11_172, ZStepsTheSelectionAndWraps) {
    Input in;
    const uint32_t v1 = 0x80292000, v2 = 0x80292080;
    in.h.rdram.write_words(0x801BD930, {v1, v2});
    in.h.rdram.write_words(0x801A8880, {2});
    in.h.rdram.write_words(v1 + 0x34, {0xFFFF});
    in.h.rdram.write_words(v2 + 0x34, {0x0800});
    for (const uint32_t want : {1u, 2u, 0u}) {
        in.pad(0x2000);
        in.frame();
        EXPECT_EQ(in.h.rdram.word(0x801A8884), want);
        EXPECT_EQ(in.h.rdram.word(v1 + 0x34), want == 1 ? 0xFFFFu : 0xF7FFu);
        EXPECT_EQ(in.h.rdram.word(v2 + 0x34), want == 2 ? 0x0800u : 0u);
        EXPECT_EQ(call_log().back().callee, want != 0 ? fn::func_8018C920 : fn::func_8018C938);
        // Z is let go for a frame so that the next step starts from a new press.
        in.pad(0);
        in.frame();
    }
    // A negative selection becomes the count.
    in.h.rdram.write_words(0x801A8884, {static_cast<uint32_t>(-1)});
    // The pad is still released here, so the negative value is corrected without a press of Z.
    in.frame();
    EXPECT_EQ(in.h.rdram.word(0x801A8884), 2u);
}

// A deflection of 5 is ignored, but beyond that the full value counts: 6 moves x by 3, not by the
// half pixel left after subtracting 5. Truncation follows the sum, so 160 - 3.5 gives 156.
TEST(Group11_172, TheStickMovesTheCursorPast5) {
    struct Case {
        int8_t x, y;
        uint32_t cx, cy;
    };
    // 160 + x / 2 and 120 - y / 4, truncated.
    const Case cases[] = {{5, -5, 160, 120}, {6, -6, 163, 121}, {-7, 9, 156, 117}, {-5, 5, 160, 120}};
    for (const Case& c : cases) {
        Input in;
        in.pad(0, c.x, c.y);
        in.frame();
        EXPECT_EQ(in.word(0xD0), c.cx) << int(c.x);
        EXPECT_EQ(in.word(0xD4), c.cy) << int(c.y);
    }
}

// The near bounds are the owner's corner plus 16, and the stored result is truncated: 283 is cut
// to 282.5 and kept as 282.
TEST(Group11_172, TheCursorStaysInsideTheRootViewsOwner) {
    struct Case {
        int32_t x, y, cx, cy;
    };
    // Owner at (10.5, 20.25), 320 x 240: x in [26.5, 282.5], y in [36.25, 228.25].
    const Case cases[] = {{0, 0, 26, 36}, {400, 400, 282, 228}, {27, 37, 27, 37}, {282, 228, 282, 228}, {283, 229, 282, 228}};
    for (const Case& c : cases) {
        Input in;
        in.h.rdram.plant_table<float>(owner + 0x3C, {10.5f, 20.25f});
        in.h.rdram.write_words(state + 0xD0, {static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y)});
        in.pad(0);
        in.frame();
        EXPECT_EQ(static_cast<int32_t>(in.word(0xD0)), c.cx) << c.x;
        EXPECT_EQ(static_cast<int32_t>(in.word(0xD4)), c.cy) << c.y;
    }
    // The far bounds are (x + width) - 48 and (y + height) - 32 in that order: x -45.72 and width 588.72 give 495.0,
    // y 9.27 and height 515.73 give 493.0 (x + (width - 48) and y + (height - 32) are 494.99997 and 492.99997,
    // truncated 494 and 492).
    Input in;
    in.h.rdram.plant_table<float>(owner + 0x3C, {-45.72f, 9.27f});
    in.h.rdram.plant_table<float>(owner + 0x54, {588.72f, 515.73f});
    // Both start values lie just past the expected bounds, so the clamp has to act and its
    // rounding shows in the result.
    in.h.rdram.write_words(state + 0xD0, {496, 494});
    in.pad(0);
    in.frame();
    EXPECT_EQ(static_cast<int32_t>(in.word(0xD0)), 495);
    EXPECT_EQ(static_cast<int32_t>(in.word(0xD4)), 493);
}
