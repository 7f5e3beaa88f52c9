// Sound requests and sequence-player volume control.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Checks how sound requests are queued, how the entries of a source are stopped, and how mute,
// ceiling and fade-out act on the three sequence players. The tests write flags, links and
// counters into simulated memory, call one function and compare the memory and the recorded calls
// of its fakes. Some cases call twice without a reset, because the outcome depends on state left
// by the first call, such as the request count or the fade-out flag.
constexpr uint32_t requests = 0x80361498;
constexpr uint32_t request_count = 0x80332F44;
constexpr uint32_t p0 = 0x80222618;
constexpr uint32_t entries = 0x80361FB8;
constexpr uint32_t fadeout_done = 0x8033321C;

// A bank is 0x460 bytes, which is 40 entries of 28 bytes, so indexes run from 0 to 39. Bank 3,
// index 5 is at 0x80361FB8 + 0xD20 + 0x8C = 0x80362D64.
uint32_t entry(uint32_t bank, uint32_t index) { return entries + 0x460 * bank + 28 * index; }

} // namespace

TEST(Group16_188, SoundRequestsFillARingOf256) {
    Harness h;
    // Starting at 0xFE reaches the wrap on the second request. The count is a single byte, so 0xFF
    // + 1 becomes 0 and matches the 0x800 / 8 = 256 slots.
    h.rdram.write(request_count, {0xFE});
    const uint32_t source = 0x8033D488 + 0x54;
    h.args({0x30380081, source}).sets({reg::v0}).call(func_8031EB00, {{requests, 0x800}, {request_count, 1}});
    // The result is the slot that was filled, which is the count before it goes up.
    EXPECT_EQ(h.v0(), 0xFEu);
    EXPECT_EQ(h.rdram.word(requests + 8 * 0xFE), 0x30380081u);
    EXPECT_EQ(h.rdram.word(requests + 8 * 0xFE + 4), source);
    h.args({0x11, 0x22}).call(func_8031EB00, {{requests, 0x800}, {request_count, 1}});
    EXPECT_EQ(h.v0(), 0xFFu);
    EXPECT_EQ(h.rdram.byte(request_count), 0u); // wrapped
    h.args({0x33, 0x44}).call(func_8031EB00, {{requests, 0x800}, {request_count, 1}});
    EXPECT_EQ(h.v0(), 0u); // the 257th request overwrites the first
    EXPECT_EQ(h.rdram.word(requests), 0x33u);
    EXPECT_EQ(h.rdram.word(requests + 4), 0x44u);
    EXPECT_EQ(h.rdram.byte(request_count), 1u);
}

TEST(Group16_188, StoppingASourceHandlesEachOfItsEntriesInListOrder) {
    constexpr uint32_t source = 0x80300054, other = 0x80300354;
    std::vector<std::pair<uint32_t, uint32_t>> undone;
    Fake<fn::func_8031EF6C> undo([&](uint8_t* r, velkor_context* c) {
        undone.emplace_back(gpr(c, reg::a0), gpr(c, reg::a1));
        EXPECT_NE(lw(r, entry(gpr(c, reg::a0), gpr(c, reg::a1)) + 0x14), 0u); // cleared after the call
    });
    Harness h;
    // Byte +0x1B links to the next entry and 0xFF ends the list. The ten heads need an end marker,
    // since a link of 0 would lead back to the head.
    for (uint32_t b = 0; b < 10; ++b) {
        h.rdram.write(entry(b, 0) + 0x1B, {0xFF});
    }
    // Bank 3: 0 -> 5 -> 2 -> 9 -> end; entries 5 and 9 hold the source.
    const std::pair<uint32_t, uint8_t> links[] = {{0, 5}, {5, 2}, {2, 9}, {9, 0xFF}};
    for (const auto& [i, next] : links) {
        h.rdram.write(entry(3, i) + 0x1B, {next});
        h.rdram.write_words(entry(3, i) + 0x14, {0x10});
    }
    h.rdram.write_words(entry(3, 5), {source});
    h.rdram.write_words(entry(3, 2), {other});
    h.rdram.write_words(entry(3, 9), {source});
    h.rdram.write_words(entry(3, 0), {source}); // the head is not an entry of the list
    // Bank 7: one entry of the source.
    h.rdram.write(entry(7, 0) + 0x1B, {4});
    h.rdram.write(entry(7, 4) + 0x1B, {0xFF});
    h.rdram.write_words(entry(7, 4), {source});
    h.rdram.write_words(entry(7, 4) + 0x14, {0x10});
    h.args({source}).call(func_80321584, {{entries, 0x460 * 10}});
    EXPECT_EQ(undone, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 5}, {3, 9}, {7, 4}}));
    EXPECT_EQ(h.rdram.word(entry(3, 5) + 0x14), 0u);
    EXPECT_EQ(h.rdram.word(entry(3, 9) + 0x14), 0u);
    EXPECT_EQ(h.rdram.word(entry(3, 2) + 0x14), 0x10u);
    EXPECT_EQ(h.rdram.word(entry(3, 0) + 0x14), 0x10u);
    EXPECT_EQ(h.rdram.word(entry(7, 4) + 0x14), 0u);

    undone.clear();
    h.args({0x80300999}).call(func_80321584); // no entry holds it: nothing changes
    EXPECT_TRUE(undone.empty());
}

TEST(Group16_188, StoppingASourceEndsOnABrokenList) {
    Fake<fn::func_8031EF6C> undo;
    Harness h;
    for (uint32_t b = 0; b < 10; ++b) {
        h.rdram.write(entry(b, 0) + 0x1B, {0xFF});
    }
    h.rdram.write(entry(1, 0) + 0x1B, {3});
    // Entry 3 would keep the walk going forever, so it has to give up after 40 steps, the size of
    // a bank. Entry 3 holds the source, which makes 40 undo calls.
    h.rdram.write(entry(1, 3) + 0x1B, {3}); // links to itself
    h.rdram.write_words(entry(1, 3), {0x80300054});
    // The link must be checked before use: 200 * 28 equals 5 * 0x460, so it would name the head of
    // bank 7. This bank adds no undo call.
    h.rdram.write(entry(2, 0) + 0x1B, {200}); // past the bank
    ::testing::internal::CaptureStderr();
    h.args({0x80300054}).call(func_80321584, {{entries, 0x460 * 10}});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("sound entry list"), std::string::npos);
    EXPECT_EQ(undo.calls().size(), 40u);
}

TEST(Group16_188, ChannelFadeOfAllSixteenChannels) {
    Fake<fn::func_80320734> fade;
    Harness h;
    // The upper bits are set on purpose to show the narrowing: the player and the volume are cut
    // to a byte, 2 and 0x7F, and the time to a halfword, 0x3E8 = 1000.
    h.args({0x102, 0x17F, 0x103E8}).call(func_803206BC);
    ASSERT_EQ(fade.calls().size(), 16u);
    for (uint32_t ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(fade.calls()[ch].a, (std::array<uint32_t, 4>{2, ch, 0x7F, 1000})) << ch;
    }
}

TEST(Group16_188, MuteBitFollowsBitZeroOfTheFlag) {
    Harness h;
    h.rdram.write(p0, {0x80});
    h.rdram.write(p0 + 0x140, {0xFF});
    h.rdram.write(p0 + 0x280, {0x00});
    // The first argument has no effect on the result. Bit 0 of 3 sets bit 5 in the three players,
    // enabled or not, while the 2 passed below has bit 0 clear and so clears it.
    h.args({0x1234, 3}).call(func_803210D4, {{p0, 0x2C0}});
    EXPECT_EQ(h.rdram.byte(p0), 0xA0u);
    EXPECT_EQ(h.rdram.byte(p0 + 0x140), 0xFFu);
    EXPECT_EQ(h.rdram.byte(p0 + 0x280), 0x20u);
    h.args({0, 2}).call(func_803210D4, {{p0, 0x2C0}});
    EXPECT_EQ(h.rdram.byte(p0), 0x80u);
    EXPECT_EQ(h.rdram.byte(p0 + 0x140), 0xDFu);
    EXPECT_EQ(h.rdram.byte(p0 + 0x280), 0x00u);
}

TEST(Group16_188, CeilingOfPlayerZeroIsLiftedOnceTheSecondPlayerIsIdle) {
    // Work is done only when player 1 lacks bit 7 and the ceiling is nonzero. The start call also
    // needs the flag and a sequence such as 11 or 19, but not 12, and the fade needs a target
    // other than 0xFF as well.
    struct Case {
        const char* what;
        uint8_t player1, cap, flag, sequence, target;
        std::vector<fn::Id> calls;
    } cases[] = {
        {"player 1 busy", 0x80, 5, 1, 19, 0x40, {}},
        {"player 1 has other bits only", 0x7F, 5, 0, 19, 0x40, {fn::func_80320F68}},
        {"no ceiling", 0x00, 0, 1, 19, 0x40, {}},
        {"ceiling only", 0x00, 5, 0, 19, 0x40, {fn::func_80320F68}},
        {"another sequence", 0x00, 5, 1, 12, 0x40, {fn::func_80320F68}},
        {"sequence 11, no target", 0x00, 5, 1, 11, 0xFF, {fn::func_80320F68, fn::func_80320544}},
        {"sequence 19 and a target", 0x00, 5, 1, 19, 0x40,
         {fn::func_80320F68, fn::func_80320544, fn::func_8031E710}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80320F68> volume;
        Fake<fn::func_80320544> start;
        Fake<fn::func_8031E710> fade;
        Harness h;
        h.rdram.write(p0 + 0x140, {c.player1});
        h.rdram.write(0x8033322C, {c.cap});
        h.rdram.write(0x80364B82, {c.flag});
        h.rdram.write(0x80333230, {c.sequence});
        h.rdram.write(0x80333234, {c.target});
        h.call(func_80321D9C, {{0x8033322C, 1}});
        std::vector<fn::Id> seen;
        for (const auto& call : call_log()) {
            seen.push_back(call.callee);
        }
        EXPECT_EQ(seen, c.calls) << c.what;
        // The ceiling is cleared exactly when the volume call is made, so a repeated call would
        // find nothing to lift.
        EXPECT_EQ(h.rdram.byte(0x8033322C), c.calls.empty() ? c.cap : 0u) << c.what;
        if (!volume.calls().empty()) {
            EXPECT_EQ(volume.calls()[0].a[0], 50u);
        }
        if (!start.calls().empty()) {
            EXPECT_EQ((std::array<uint32_t, 3>{start.calls()[0].a[0], start.calls()[0].a[1], start.calls()[0].a[2]}),
                      (std::array<uint32_t, 3>{1, c.sequence, 1}));
        }
        if (!fade.calls().empty()) {
            EXPECT_EQ((std::array<uint32_t, 3>{fade.calls()[0].a[0], fade.calls()[0].a[1], fade.calls()[0].a[2]}),
                      (std::array<uint32_t, 3>{1, 1, 0x40}));
        }
    }
}

TEST(Group16_188, FadeOutOfAllSequencesHappensOnce) {
    // The channel time is the halfword frame count divided by 16 and rounded down: 0x10064 is cut
    // to 100, giving 6, and 15 gives 0. Players 0 and 1 are silenced only if their bit 7 is set.
    struct Case {
        uint8_t p0_flags, p1_flags;
        uint32_t frames;
        std::vector<uint32_t> silenced;
        uint32_t channel_frames;
    } cases[] = {
        {0x80, 0x80, 0x10064, {0, 1}, 6}, // 100 frames as a halfword
        {0x7F, 0x80, 15, {1}, 0},         // fewer than 16 frames: channels get 0; player 0 without bit 7
        {0x80, 0x00, 32, {0}, 2},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8031E578> silence;
        Fake<fn::func_80320734> channel;
        Harness h;
        h.rdram.write(p0, {c.p0_flags});
        h.rdram.write(p0 + 0x140, {c.p1_flags});
        h.args({c.frames}).call(func_80321F9C, {{fadeout_done, 1}});
        std::vector<uint32_t> silenced;
        for (const auto& call : silence.calls()) {
            silenced.push_back(call.a[0]);
            EXPECT_EQ(call.a[1], c.frames & 0xFFFF);
        }
        EXPECT_EQ(silenced, c.silenced);
        // The channel fades go to player 2 with a target volume of 0, whatever the flags of
        // players 0 and 1 are.
        std::vector<uint32_t> channels;
        for (const auto& call : channel.calls()) {
            channels.push_back(call.a[1]);
            EXPECT_EQ(call.a[0], 2u);
            EXPECT_EQ(call.a[2], 0u);
            EXPECT_EQ(call.a[3], c.channel_frames);
        }
        EXPECT_EQ(channels, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 8, 9})); // channel 7 keeps its volume
        EXPECT_EQ(h.rdram.byte(fadeout_done), 1u);
        // The flag set by the first call is still in memory, so this call has to return without
        // touching a player or a channel.
        h.args({c.frames}).call(func_80321F9C);
        EXPECT_TRUE(call_log().empty()); // done already
    }
}
