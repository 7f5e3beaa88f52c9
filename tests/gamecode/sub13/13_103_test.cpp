// Frame display-list routines and reset wipe.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// This word holds the address where the next display-list command goes. The tests plant the
// address of an empty buffer there and expect it to move on by exactly the number of bytes
// appended.
constexpr uint32_t dl_head = 0x8033B06C;
constexpr uint32_t buffer = 0x80200000;
constexpr uint32_t viewport = 0x80300000;

// Scale sits at +0 and translation at +8, both in quarters of a pixel: 640 means 160 pixels. The x
// and y edges come from translation minus scale and translation plus scale.
void write_viewport(Harness& h, int16_t sx, int16_t sy, int16_t tx, int16_t ty) {
    h.rdram.plant_table<int16_t>(viewport, {sx, sy, 0x1FF, 0, tx, ty, 0x1FF, 0});
}

std::vector<uint32_t> words(Harness& h, uint32_t at, uint32_t count) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < count; ++i) {
        out.push_back(h.rdram.word(at + 4 * i));
    }
    return out;
}

} // namespace

TEST(Group13_103, FillRectangleOfAViewport) {
    struct Case {
        int16_t sx, sy, tx, ty;
        uint32_t left, top, right, bottom; // low 10 bits
    };
    // The edges lie inside the viewport: left is (tx - sx) / 4 + 1 and right is (tx + sx) / 4 - 2.
    // For 400 and 600 that is 50 + 1 = 51 and 250 - 2 = 248. In the last case (40 - 101) / 4
    // truncates to -15, giving -14, where rounding down would give -15.
    const Case cases[] = {
        {640, 480, 640, 480, 1, 1, 318, 238},
        {400, 300, 600, 500, 51, 51, 248, 198},
        // Translation below scale: negative left and top, truncated toward zero.
        {101, 100, 40, 40, static_cast<uint32_t>(-14) & 0x3FF, static_cast<uint32_t>(-14) & 0x3FF, 33, 33},
    };
    for (const Case& c : cases) {
        Harness h;
        write_viewport(h, c.sx, c.sy, c.tx, c.ty);
        h.rdram.write_words(dl_head, {buffer});
        // The pairs give the address and byte length of what the routine writes: the list head and
        // fourteen words. A change in the number of commands has to be made here, in the pointer
        // check and in the word count below.
        h.args({viewport, 0x12345678}).call(func_80247620, {{dl_head, 4}, {buffer, 56}});
        EXPECT_EQ(h.rdram.word(dl_head), buffer + 56);
        // The lower right corner goes in the first word of the rectangle and the upper left in the
        // second, x from bit 14 and y from bit 2. A negative edge has to be cut to 10 bits, or its
        // sign bits would run into the command byte. The 0xBA001402 setting made before the
        // rectangle is put to 0 after it.
        const std::vector<uint32_t> expected = {0xE7000000, 0,
                                                0xB900031D, 0x0F0A4000,
                                                0xBA001402, 0x00300000,
                                                0xF7000000, 0x12345678,
                                                0xF6000000 | c.right << 14 | c.bottom << 2, c.left << 14 | c.top << 2,
                                                0xE7000000, 0,
                                                0xBA001402, 0};
        EXPECT_EQ(words(h, buffer, 14), expected) << c.sx << "," << c.tx;
    }
}

TEST(Group13_103, ScissorOfAViewport) {
    struct Case {
        int16_t sx, sy, tx, ty;
        uint32_t word0, word1;
    };
    // Edges are pixels times 4 in 12-bit fields. The right edge is (tx + sx) / 4 - 1, one more
    // than for the filled rectangle: 320 - 1 = 319, written as 1276. The negative left edge -14
    // becomes -56 before it is cut to 12 bits.
    const Case cases[] = {
        {640, 480, 640, 480, 0xED000000 | 4 << 12 | 4, 1276 << 12 | 956},
        {400, 300, 600, 500, 0xED000000 | 204 << 12 | 204, 996 << 12 | 796},
        {101, 100, 40, 40, 0xED000000 | (static_cast<uint32_t>(-56) & 0xFFF) << 12 | (static_cast<uint32_t>(-56) & 0xFFF),
         136 << 12 | 136},
    };
    for (const Case& c : cases) {
        Harness h;
        write_viewport(h, c.sx, c.sy, c.tx, c.ty);
        h.rdram.write_words(dl_head, {buffer});
        h.args({viewport}).call(func_802479BC, {{dl_head, 4}, {buffer, 8}});
        EXPECT_EQ(h.rdram.word(dl_head), buffer + 8);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ(words(h, buffer, 2), (std::vector<uint32_t>{c.word0, c.word1}));
    }
}

TEST(Group13_103, FrameEndSyncsAndEndsTheList) {
    for (uint8_t flag : {0, 1}) {
        // The two outer fakes read the list head at the moment they are called, which pins the
        // four words between them. The final memory alone could not show that order.
        Fake<fn::func_8024784C> before([](uint8_t* rdram, velkor_context*) {
            EXPECT_EQ(lw(rdram, dl_head), buffer); // nothing appended yet
        });
        Fake<fn::func_8027F460> stamps;
        Fake<fn::func_80247B3C> after([](uint8_t* rdram, velkor_context*) {
            EXPECT_EQ(lw(rdram, dl_head), buffer + 16);
        });
        Harness h;
        h.rdram.write_words(dl_head, {buffer});
        h.rdram.write(0x8032D594, {flag});
        h.call(func_80247D14, {{dl_head, 4}, {buffer, 16}});
        EXPECT_EQ(words(h, buffer, 4), (std::vector<uint32_t>{0xE9000000, 0, 0xB8000000, 0}));
        std::vector<fn::Id> expected = {fn::func_8024784C, fn::func_80247B3C};
        // A nonzero flag adds one call between the other two; the words appended stay the same.
        if (flag != 0) {
            expected.insert(expected.begin() + 1, fn::func_8027F460);
        }
        std::vector<fn::Id> seen;
        for (const auto& call : gvda::testing::call_log()) {
            seen.push_back(call.callee);
        }
        // The whole log is compared, so an additional call or a changed order fails too.
        EXPECT_EQ(seen, expected);
    }
}

// Step k blacks out lines k, k + 15, ..., k + 225 of the shown framebuffer (the third
// when none is recorded); from step 15 on, or without the reset flag, only the two waits.
TEST(Group13_103, ResetWipeStepsBlackOutEveryFifteenthLine) {
    constexpr uint32_t frame = 0x80300000;
    constexpr uint32_t frame_bytes = 640 * 240;
    struct Case {
        uint8_t reset;
        int8_t step;
        uint16_t shown;
        bool wipes;
    };
    const Case cases[] = {{1, 0, 2, true}, {1, 14, 0, true}, {1, 3, 3, true}, {1, 15, 2, false}, {1, 100, 2, false},
                          {0, 3, 2, false}};
    for (const Case& c : cases) {
        Fake<fn::func_80322F40_velkor> hook;
        Fake<fn::osRecvMesg_velkor> receive;
        Harness h;
        // Table entries without bit 31: the routine sets it. Entry 1 is the one shown as 2.
        const uint32_t entry = c.shown != 0 ? c.shown - 1u : 2u;
        // The other entries point elsewhere, so picking the wrong one would leave the frame at
        // 0xFF and fail the line checks.
        std::vector<uint32_t> table = {0x00100000, 0x00100000, 0x00100000};
        table[entry] = frame & 0x7FFFFFFF;
        h.rdram.write_words(0x8033B050, {table[0], table[1], table[2]});
        h.rdram.write(0x8032D584, {c.reset});
        h.rdram.write(0x8032D588, {static_cast<uint8_t>(c.step)});
        h.rdram.plant_table<uint16_t>(0x8032D5D8, {c.shown});
        h.rdram.write(frame, std::vector<uint8_t>(frame_bytes + 640, 0xFF)); // and the line past the frame, kept
        h.call(func_80247DB4, {{frame, frame_bytes}, {0x8032D588, 1}});

        ASSERT_EQ(receive.calls().size(), 2u);
        for (const auto& call : receive.calls()) {
            EXPECT_EQ((std::array<uint32_t, 3>{call.a[0], call.a[1], call.a[2]}),
                      (std::array<uint32_t, 3>{0x8033B010, 0x8033AF5C, 1}));
        }
        EXPECT_EQ(hook.calls().size(), 1u);
        // The counter moves only on a call that wipes, so it comes to rest at 15.
        EXPECT_EQ(static_cast<int8_t>(h.rdram.byte(0x8032D588)), c.wipes ? c.step + 1 : c.step);
        const std::vector<uint8_t> after = h.rdram.read(frame, frame_bytes);
        for (uint32_t line = 0; line < 240; ++line) {
            const bool black = c.wipes && line % 15 == static_cast<uint32_t>(c.step);
            const std::vector<uint8_t> expected(640, black ? 0 : 0xFF);
            ASSERT_EQ(std::vector<uint8_t>(after.begin() + 640 * line, after.begin() + 640 * (line + 1)), expected)
                << "line " << line << " at step " << int{c.step};
        }
    }
}

TEST(Group13_103, SoundModeFromTheTable) {
    // Only the low 16 bits count, so 0x10001 acts as mode 1. They are compared unsigned: taken as
    // signed, 0xFFFF would be -1 and pass a check for below 3.
    for (uint32_t mode : {0u, 1u, 2u, 3u, 0x10001u, 0xFFFFu}) {
        Fake<fn::func_8032231C> set_mode;
        Harness h;
        h.rdram.plant_table<int16_t>(0x8032D628, {7, -3, 12, 99});
        h.args({mode}).call(func_80248E08);
        const uint32_t n = mode & 0xFFFF;
        if (n >= 3) {
            EXPECT_TRUE(set_mode.calls().empty()) << mode;
            continue;
        }
        ASSERT_EQ(set_mode.calls().size(), 1u);
        const int16_t expected[] = {7, -3, 12};
        // The table entry is sign-extended, so -3 arrives as 0xFFFFFFFD. The fourth entry, 99,
        // lies past the accepted modes.
        EXPECT_EQ(set_mode.calls()[0].a[0], static_cast<uint32_t>(int32_t{expected[n]}));
    }
}

// Requested on the first call of each run with the record's byte at 2.
TEST(Group13_103, OneShotSoundOncePerRun) {
    constexpr uint32_t record = 0x80300000;
    constexpr uint32_t player_object = 0x80340000;
    Fake<fn::func_8031EB00> sound;
    Harness h;
    h.rdram.write_words(0x8033B1F8, {player_object});
    h.rdram.write_words(0x80361318, {record});
    // The byte at 0x8032D6C0 remembers that the sound was requested. It is set while the record's
    // byte is 2 and cleared by another value, which allows the next request.
    const auto step = [&](uint8_t byte) {
        h.rdram.write(record + 7, {byte});
        h.call(func_80248FEC, {{0x8032D6C0, 1}});
    };
    step(2);
    step(2);
    EXPECT_EQ(h.rdram.byte(0x8032D6C0), 1u);
    step(1);
    EXPECT_EQ(h.rdram.byte(0x8032D6C0), 0u);
    step(2);
    // A null record counts as a byte other than 2 and clears the memory as well. The calls see 2,
    // 2, 1, 2 and null, which makes two requests.
    h.rdram.write_words(0x80361318, {0});
    h.call(func_80248FEC, {{0x8032D6C0, 1}});
    EXPECT_EQ(h.rdram.byte(0x8032D6C0), 0u);
    ASSERT_EQ(sound.calls().size(), 2u);
    for (const auto& call : sound.calls()) {
        EXPECT_EQ(call.a[0], 0x39280081u);
        EXPECT_EQ(call.a[1], player_object + 0x54);
    }
}

TEST(Group13_103, MusicChangeRemembersTheValue) {
    Fake<fn::func_803219AC> music;
    Harness h;
    // The upper half of the argument is dropped: 0x1234 is both passed on and stored as a
    // halfword.
    h.args({0xABCD1234}).call(func_802492D0, {{0x8032D608, 2}});
    ASSERT_EQ(music.calls().size(), 1u);
    EXPECT_EQ((std::array<uint32_t, 3>{music.calls()[0].a[0], music.calls()[0].a[1], music.calls()[0].a[2]}),
              (std::array<uint32_t, 3>{0, 0x1234, 0}));
    EXPECT_EQ(h.rdram.half(0x8032D608), 0x1234u);
}
