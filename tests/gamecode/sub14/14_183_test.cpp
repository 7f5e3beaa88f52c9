// Music requests and the game-facing sound helpers.
#include "game_test_kit.h"

#include <array>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Start of the music request stack, an array of two-byte entries with the piece number first. The
// tests below count `count` in entries, not bytes. Slot 0 is the entry that plays, so entry i has
// its number at stack + 2i and its second byte at stack + 2i + 1.
constexpr uint32_t stack = 0x80364B88;
constexpr uint32_t count = 0x8033323B;
// Number of the music now playing, with 255 meaning none. It lies below sound_globals, so tests
// that expect it to change list current_range separately.
constexpr uint32_t current = 0x803331AF;
// The volume-cap byte that the volume routine func_80320F68 reads.
constexpr uint32_t volume_cap = 0x8033322C;
// State of the second piece: bit 7 is set once it has started, and the low seven bits hold its
// level.
constexpr uint32_t second = 0x80364B81;
// Covers 0x80333228 to 0x8033323B inclusive, so `count` is its last byte.
constexpr Range sound_globals{0x80333228, 0x14};
constexpr Range stack_range{0x80364B80, 0x20};
constexpr Range current_range{current, 1};

// Packs the first three argument registers into one array, so that a test compares them in a
// single expectation. The fourth register is left out.
std::array<uint32_t, 3> args3(const gvda::testing::Call& c) { return {c.a[0], c.a[1], c.a[2]}; }

} // namespace

// Both arguments carry extra high bits. 0x100 has a zero low byte and must count as number 0,
// which a test of the whole register would miss; likewise 0x50014 must reach the callee as 0x14.
TEST(Group14_183, StartMusicMarksNumberZeroAsNone) {
    for (uint32_t number : {0x100u, 5u}) {
        SCOPED_TRACE(number);
        Fake<fn::func_8031E578> start;
        Harness h;
        // The seed 3 differs from both 255 and the requested 5, so the second pass shows that a
        // nonzero request leaves this byte as it was.
        h.rdram.write(current, {3});
        h.args({number, 0x50014}).call(func_80320678, {current_range});
        EXPECT_EQ(h.rdram.byte(current), (number & 0xFF) == 0 ? 255u : 3u);
        ASSERT_EQ(start.calls().size(), 1u);
        EXPECT_EQ(start.calls()[0].a[0], number & 0xFF);
        EXPECT_EQ(start.calls()[0].a[1], 0x14u);
    }
}

// Removal searches the counted entries for the low byte of the number, closes the gap and lowers
// the count. What happens to the music depends on whether slot 0 was the one removed.
TEST(Group14_183, RequestStackRemoval) {
    struct Case {
        const char* name;
        // Raw stack bytes, two per entry, so {7, 1, 9, 2, 4, 3} is the three entries (7, 1), (9,
        // 2) and (4, 3).
        std::vector<uint8_t> entries;
        uint8_t n;
        uint32_t number;
        uint8_t want_n;
        std::vector<uint8_t> want_entries;
        std::vector<std::array<uint32_t, 3>> starts; // func_80320544
        bool stops;
    };
    // Removing 0x109 matches entry 9: (4, 3) moves down over it, and the vacated last slot keeps
    // its number 4 but gets a zero second byte, giving 7, 1, 4, 3, 4, 0. Removing slot 0 promotes
    // 9 and starts it. With a count of 0, the 7 still in memory is not matched.
    const Case cases[] = {
        {"middle entry", {7, 1, 9, 2, 4, 3}, 3, 0x109, 2, {7, 1, 4, 3, 4, 0}, {}, false},
        {"top entry, next plays", {7, 1, 9, 2, 4, 3}, 3, 7, 2, {9, 2, 4, 3, 4, 0}, {{0, 9, 0}}, false},
        {"last entry", {7, 1, 9, 2, 4, 3}, 3, 4, 2, {7, 1, 9, 2, 4, 0}, {}, false},
        {"absent", {7, 1, 9, 2, 4, 3}, 3, 5, 3, {7, 1, 9, 2, 4, 3}, {}, false},
        {"only entry stops the music", {7, 1}, 1, 7, 0, {7, 0}, {}, true},
        {"empty stack", {7, 1}, 0, 7, 0, {7, 1}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80320544> start;
        Fake<fn::func_8031E578> stop;
        Harness h;
        h.rdram.write(stack, std::span<const uint8_t>(c.entries));
        h.rdram.write(count, {c.n});
        h.args({c.number}).call(func_80321BAC, {stack_range, sound_globals, current_range});
        EXPECT_EQ(h.rdram.byte(count), c.want_n);
        EXPECT_EQ(h.rdram.read(stack, c.entries.size()), c.want_entries);
        ASSERT_EQ(start.calls().size(), c.starts.size());
        for (size_t i = 0; i < c.starts.size(); ++i) {
            EXPECT_EQ(args3(start.calls()[i]), c.starts[i]);
        }
        ASSERT_EQ(stop.calls().size(), c.stops ? 1u : 0u);
        if (c.stops) {
            EXPECT_EQ(stop.calls()[0].a[0], 0u);
            EXPECT_EQ(stop.calls()[0].a[1], 20u);
            // The faked stop has no body, so this 255 is written by the game code that leads up to
            // it.
            EXPECT_EQ(h.rdram.byte(current), 255u);
        }
    }
}

// Two routines that work on the same stack: one cuts it down to its first entry, the other stops
// the music if a given key matches.
TEST(Group14_183, StackTrimAndConditionalStop) {
    // Counts 0, 1 and 4 become 0, 1 and 1: the trim lowers a count above one but does not raise an
    // empty stack to one.
    for (uint8_t n : {0, 1, 4}) {
        Harness h;
        h.rdram.write(count, {n});
        h.call(func_80321D38, {sound_globals});
        EXPECT_EQ(h.rdram.byte(count), n == 0 ? 0u : 1u);
    }
    struct Case {
        uint8_t n, key;
        bool stops;
    };
    // The first and third cases differ only in the count, so a matching key left behind in an
    // empty stack must not stop anything.
    const Case cases[] = {{2, 6, true}, {2, 5, false}, {0, 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Fake<fn::func_8031E578> stop;
        Harness h;
        h.rdram.write(count, {c.n});
        // This address is stack + 3, the second byte of entry 1, which is the last entry when the
        // count is 2.
        h.rdram.write(0x80364B8B, {c.key});
        // The low byte of 0x306 is the key 6, and 0x7001E must reach the stop as 0x1E.
        h.args({0x306, 0x7001E}).call(func_80321CE4, {current_range});
        ASSERT_EQ(stop.calls().size(), c.stops ? 1u : 0u);
        if (c.stops) {
            EXPECT_EQ(stop.calls()[0].a[0], 0u);
            EXPECT_EQ(stop.calls()[0].a[1], 0x1Eu);
        }
    }
}

// Starts a second piece beside the current music, or changes the level if bit 7 of `second` shows
// that it is already running.
TEST(Group14_183, SecondPieceStartAndLevel) {
    struct Case {
        const char* name;
        uint8_t current, second_before;
        uint32_t level2;
        uint8_t want_second;
        std::vector<fn::Id> calls;
        uint8_t want_last_level, want_last_music;
    };
    constexpr fn::Id F68 = fn::func_80320F68, S544 = fn::func_80320544, E710 = fn::func_8031E710;
    // Both blocked cases make no calls. A start sends the extra level call for 10 but not for 128
    // or 200. When the piece already runs, 255 means leave it alone, so even the remembered level
    // stays put.
    const Case cases[] = {
        {"no music", 255, 0, 10, 0, {}, 0xEE, 0xEE},
        {"music 2", 2, 0, 10, 0, {}, 0xEE, 0xEE},
        {"start, quiet", 5, 0, 10, 40 + 128, {F68, S544, E710}, 10, 0x23},
        {"start, full", 5, 0, 200, 40 + 128, {F68, S544}, 200, 0x23},
        {"start, at 128", 5, 0, 128, 40 + 128, {F68, S544}, 128, 0x23},
        {"re-level", 5, 0x99, 10, 40 + 128, {F68, E710}, 10, 0xEE},
        {"re-level with 255", 5, 0x99, 255, 0x99, {}, 0xEE, 0xEE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80320F68> fade;
        Fake<fn::func_80320544> start;
        Fake<fn::func_8031E710> level;
        Harness h;
        // A nonzero half here makes the clearing visible. It is expected in every case, including
        // those where nothing starts.
        h.rdram.write(0x80333228, {0x12, 0x34});
        h.rdram.write(current, {c.current});
        h.rdram.write(second, {c.second_before});
        // 0xEE marks the remembered music and level bytes, so a case that must not write them can
        // be told from one that does.
        h.rdram.write(0x80333233, {0xEE});
        h.rdram.write(0x80333237, {0xEE});
        // The low bytes are the music 0x23, the level 0x28 (40, stored as 40 + 128), level2 and
        // 0x64.
        h.args({0x123, 0x128, 0x100 | c.level2, 0x30064}).call(func_80321E48, {sound_globals, stack_range});
        EXPECT_EQ(h.rdram.half(0x80333228), 0u);
        EXPECT_EQ(h.rdram.byte(second), c.want_second);
        EXPECT_EQ(h.rdram.byte(0x80333237), c.want_last_level);
        EXPECT_EQ(h.rdram.byte(0x80333233), c.want_last_music);
        ASSERT_EQ(call_log().size(), c.calls.size());
        // The log is shared by the three fakes, so this checks the order between different callees
        // as well as their number.
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(call_log()[i].callee, c.calls[i]);
        }
        for (const auto& f : fade.calls()) {
            EXPECT_EQ(f.a[0], 0x64u);
        }
        for (const auto& s : start.calls()) {
            EXPECT_EQ(args3(s), (std::array<uint32_t, 3>{1, 0x23, 0x32}));
        }
        for (const auto& l : level.calls()) {
            EXPECT_EQ(args3(l), (std::array<uint32_t, 3>{1, 0x64, c.level2}));
        }
    }
}

TEST(Group14_183, Jingles) {
    struct Case {
        velkor_func_t* func;
        uint32_t number;
        uint8_t level;
    };
    // These routines take no arguments; the number and level are built into each one.
    const Case cases[] = {
        {func_80322078, 1, 128}, {func_803220B4, 29, 128}, {func_803220F0, 27, 148}, {func_8032212C, 18, 148}, {func_803221B8, 20, 148},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Fake<fn::func_80320544> start;
        // The volume routine takes its cap from the byte when it runs.
        Fake<fn::func_80320F68> fade([&](uint8_t* rdram, velkor_context*) { EXPECT_EQ(lbu(rdram, volume_cap), c.level); });
        Harness h;
        h.call(c.func, {{volume_cap, 1}});
        EXPECT_EQ(h.rdram.byte(volume_cap), c.level);
        ASSERT_EQ(start.calls().size(), 1u);
        EXPECT_EQ(args3(start.calls()[0]), (std::array<uint32_t, 3>{1, c.number, 0}));
        ASSERT_EQ(fade.calls().size(), 1u);
        EXPECT_EQ(fade.calls()[0].a[0], 50u);
        // Each fake was called once, so finding the start at index 0 puts the volume routine after
        // it.
        EXPECT_EQ(call_log()[0].callee, fn::func_80320544);
    }
}

TEST(Group14_183, ChannelFlagBitFollowsBitZero) {
    constexpr uint32_t channel = 0x802229D8 + 192;
    struct Case {
        uint8_t before;
        uint32_t a2;
        uint8_t after;
    };
    // Bit 4 of the flag byte copies bit 0 of a2 and the other bits stay: 0x81 with 1 gives 0x91,
    // and 0xFF with 0xFE gives 0xEF.
    const Case cases[] = {{0x81, 0x01, 0x91}, {0x91, 0x02, 0x81}, {0xFF, 0xFE, 0xEF}, {0x00, 0x03, 0x10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.before));
        Harness h;
        // player 2, channel 5
        h.rdram.write_words(0x80222644 + 0x140 * 2 + 4 * 5, {channel});
        // The 0x5A next to the flag byte would be damaged by a store wider than one byte.
        h.rdram.write(channel, {c.before, 0x5A});
        h.args({0x302, 0x105, c.a2}).call(func_80321864, {{channel, 1}});
        EXPECT_EQ(h.rdram.byte(channel), c.after);
        EXPECT_EQ(h.rdram.byte(channel + 1), 0x5Au);
    }
    // A table slot that points to 0x80225BD8 is skipped: a2 is 1, so an ordinary channel would
    // have become 0x10.
    Harness h;
    h.rdram.write_words(0x80222644, {0x80225BD8});
    h.rdram.write(0x80225BD8, {0x00});
    h.args({0, 0, 1}).call(func_80321864);
    EXPECT_EQ(h.rdram.byte(0x80225BD8), 0u);
}

TEST(Group14_183, TheSoundFrameUpdateRunsItsThreeStepsInOrder) {
    Fake<fn::func_8032080C> fades;
    Fake<fn::func_80321D9C> ceiling;
    // Faked so that a call to it would show in the log; the expected total of three proves that
    // this update does not make one.
    Fake<fn::func_8031FDAC> interpreter;
    Harness h;
    h.call(func_803208EC);
    const auto& log = call_log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].callee, fn::func_8032080C);
    EXPECT_EQ(log[0].a[0], 0u);
    EXPECT_EQ(log[1].callee, fn::func_8032080C);
    EXPECT_EQ(log[1].a[0], 2u);
    EXPECT_EQ(log[2].callee, fn::func_80321D9C);
}
