// Sound requests, background-music volume and task address conversion.
#include "game_test_kit.h"
#include "gvda/records.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Records start here and are 320 bytes apart. The tests rely on the first word, the floats at
// +0x18 and +0x20, and the 16 channel pointers from +0x2C.
constexpr uint32_t players = 0x80222618;
constexpr uint32_t empty_channel = 0x80225BD8;
constexpr uint32_t banks = 0x80361FB8;
constexpr uint32_t player0_sequence = 0x803331AC;
constexpr uint32_t sequence_volumes = 0x80333188;
// This byte and cap_40 are neighbours, so one two-byte write starting here sets both.
constexpr uint32_t limit_1 = 0x80364B82;
constexpr uint32_t limit_2 = 0x8033322C;
constexpr uint32_t cap_40 = 0x80364B83;
constexpr uint32_t cap_20 = 0x80333220;

// A bank takes 1120 bytes, which is 40 entries of 28. Entry 7 of bank 2 is therefore at banks +
// 2240 + 196.
uint32_t entry(uint32_t bank, uint32_t index) { return banks + 1120 * bank + 28 * index; }

} // namespace

// The mask holds two bits per slot, slot 0 lowest. Field 0 gives 1.0, fields 1 and 3 give the
// amount over 127, and field 2 gives one minus that. The sign of the amount is dropped, except for
// -128, which has no positive counterpart in eight bits and so yields about -1.008 and 2.008.
TEST(Group12_161, ChannelScalesFollowTheTwoBitFields) {
    struct Case {
        int8_t amount;
        float on, complement;
    };
    const Case cases[] = {
        {64, static_cast<float>(64 / 127.0), static_cast<float>(1.0 - 64 / 127.0)},
        {-64, static_cast<float>(64 / 127.0), static_cast<float>(1.0 - 64 / 127.0)},
        {-128, static_cast<float>(-128 / 127.0), static_cast<float>(1.0 + 128 / 127.0)}, // stays -128
        // In single: 1.0f - 8 / 127.0f is 0x3F6FDFC0; done in double and rounded it is 0x3F6FDFBF.
        {8, 8 / 127.0f, bits_to_f32(0x3F6FDFC0)},
    };
    for (const Case& c : cases) {
        Harness h;
        // Player 2 matches the 0x102 passed below, because only the low byte selects the player.
        const uint32_t player = players + 320 * 2;
        constexpr uint32_t channels = 0x80300000;
        for (uint32_t n = 0; n < 16; ++n) {
            h.rdram.write_words(player + 0x2C + 4 * n, {n == 5 ? empty_channel : channels + 0x100 * n});
            // -7.0 is a result no case can produce, so a channel that was skipped stands out from
            // one that was written.
            h.rdram.write_f32(channels + 0x100 * n + 0x1C, -7.0f);
        }
        h.rdram.write_f32(empty_channel + 0x1C, -7.0f);
        // Slots 0..4: fields 0, 1, 2, 3, 0; slot 5 (empty) field 2; the rest 0.
        const uint32_t mask = 0b10'00'11'10'01'00;
        // The cast through uint8_t passes -64 as 0xC0 without sign extension, so the function has
        // to restore the sign itself. The listed range spans the 16 channels and leaves out the
        // empty one.
        h.args({0x102, mask, static_cast<uint32_t>(static_cast<uint8_t>(c.amount))}).call(func_80320D70,
                                                                                          {{channels, 0x1000}});
        const float expected[] = {1.0f, c.on, c.complement, c.on, 1.0f};
        for (uint32_t n = 0; n < 5; ++n) {
            EXPECT_EQ(h.rdram.f32(channels + 0x100 * n + 0x1C), expected[n]) << n;
        }
        // Slot 5 has field 2 and would have received the complement if the empty channel were not
        // recognised.
        EXPECT_EQ(h.rdram.f32(empty_channel + 0x1C), -7.0f);
        EXPECT_EQ(h.rdram.f32(channels + 0x100 * 15 + 0x1C), 1.0f);
    }
}

// The target is the smallest of the limits in force, or 255 when there is none. A zero limit byte
// counts as no request, and bit 7 of a limit is not part of its value: 0x9E gives 30, and with
// 0x94 (20) beside it the result is 20. The two flags add ceilings of 40 and 20. Sequences 255 and
// 26 return 255 whatever the limits say, without touching the player.
TEST(Group12_161, BackgroundVolumeTargetFromTheLimitRequests) {
    struct Case {
        uint8_t sequence, limit1, limit2, cap40;
        uint16_t cap20;
        uint32_t target;
    };
    const Case cases[] = {
        {3, 0, 0, 0, 0, 255},    {3, 0x9E, 0, 0, 0, 30},  {3, 0x9E, 0x94, 0, 0, 20},
        {3, 0x14, 0x9E, 0, 0, 20}, {3, 0, 0x85, 0, 0, 5}, {3, 0, 0, 1, 0, 40},
        {3, 0x10, 0, 1, 1, 16},  {3, 0, 0, 1, 4, 20},     {255, 0x10, 0, 0, 0, 255},
        {26, 0x10, 0, 0, 0, 255},
    };
    for (const Case& c : cases) {
        // The restore fades from the volume +0x20 holds when it runs.
        float volume_at_restore = -1.0f;
        Fake<fn::func_8031E6A4> restore(
            [&](uint8_t* rdram, velkor_context*) { volume_at_restore = lwc1(rdram, players + 0x20); });
        Fake<fn::func_8031E710> fade;
        Harness h;
        h.rdram.write(player0_sequence, {c.sequence});
        h.rdram.write(limit_1, {c.limit1, c.cap40});
        h.rdram.write(limit_2, {c.limit2});
        h.rdram.plant_table<uint16_t>(cap_20, {c.cap20});
        // The table is indexed by sequence number, so sequence 3 has a normal volume of 100 out of
        // 127.
        h.rdram.write(sequence_volumes + 3, {100});
        // A nonzero first word marks the player as enabled. The next test leaves it unset and
        // expects no fade call.
        h.rdram.write_words(players, {0x80000000});
        h.rdram.write_f32(players + 0x18, 0.5f);
        // Since this is already nonzero, the 0.5 at +0x18 must not replace it when a limit
        // applies.
        h.rdram.write_f32(players + 0x20, 0.25f);
        // Only the low 16 bits are the fade time, so both fakes should receive 0x32 and not
        // 0x10032.
        h.args({0x10032}).sets({reg::v0}).call(func_80320F68, {{players + 0x20, 4}});
        EXPECT_EQ(h.v0(), c.target) << int(c.limit1) << " " << int(c.limit2);
        if (c.sequence != 3) {
            EXPECT_TRUE(gvda::testing::call_log().empty());
            EXPECT_EQ(h.rdram.f32(players + 0x20), 0.25f);
        } else if (c.target == 255) {
            ASSERT_EQ(restore.calls().size(), 1u);
            EXPECT_EQ(restore.calls()[0].a[0], 0u);
            EXPECT_EQ(restore.calls()[0].a[1], 0x32u);
            EXPECT_EQ(h.rdram.f32(players + 0x20), static_cast<float>(100 / 127.0));
            EXPECT_EQ(volume_at_restore, static_cast<float>(100 / 127.0));
            EXPECT_TRUE(fade.calls().empty());
        } else {
            ASSERT_EQ(fade.calls().size(), 1u);
            EXPECT_TRUE(restore.calls().empty());
            EXPECT_EQ(fade.calls()[0].a[0], 0u);
            EXPECT_EQ(fade.calls()[0].a[1], 0x32u);
            EXPECT_EQ(fade.calls()[0].a[2], c.target);
            EXPECT_EQ(h.rdram.f32(players + 0x20), 0.25f);
        }
    }
}

// With a limit active and +0x20 at zero, the value at +0x18 is copied to +0x20 only if the 16-bit
// fade time is nonzero. Of the three times, just 50 qualifies.
TEST(Group12_161, SilentBackgroundTakesItsNormalVolumeOnlyWithAFade) {
    for (uint32_t time : {0u, 50u, 0x10000u}) { // 0x10000: a fade time of 0 in the low 16 bits
        Fake<fn::func_8031E710> fade;
        Harness h;
        h.rdram.write(player0_sequence, {3});
        h.rdram.write(limit_1, {40});
        h.rdram.write_f32(players + 0x18, 0.75f); // player disabled: no fade call
        h.args({time}).call(func_80320F68, {{players + 0x20, 4}});
        EXPECT_EQ(h.rdram.f32(players + 0x20), time == 50 ? 0.75f : 0.0f);
        EXPECT_TRUE(fade.calls().empty());
    }
}

// The return value is the upper half of the word at +0x14 of the entry named by the bank's first
// index byte. The three output bytes receive the number of live index bytes, the bank's byte from
// 0x803331CC, and the low byte of the returned value: 0x1234ABCD gives 0x1234 and 0x34.
TEST(Group12_161, BankReport) {
    Harness h;
    constexpr uint32_t out = 0x80300000;
    // Bank 2: four first-index bytes read from 0x80361FA8 + 2 on, two of them live.
    h.rdram.write(0x803331D8 + 2, {4});
    h.rdram.write(0x803331CC + 2, {9});
    h.rdram.write(0x80361FA8 + 2, {7, 255, 255, 3});
    h.rdram.write_words(entry(2, 7) + 0x14, {0x1234ABCD});
    h.args({0x302, out, out + 1, out + 2}).sets({reg::v0}).call(func_80321398, {{out, 3}});
    EXPECT_EQ(h.v0(), 0x1234u);
    EXPECT_EQ(h.rdram.byte(out + 0), 2u);
    EXPECT_EQ(h.rdram.byte(out + 1), 9u);
    EXPECT_EQ(h.rdram.byte(out + 2), 0x34u);

    // With the first index at 255 no entry is read, and 255 is reported in both places. The live
    // count still includes the remaining 3, so it drops to 1, not 0.
    h.rdram.write(0x80361FA8 + 2, {255});
    h.args({2, out, out + 1, out + 2}).sets({reg::v0}).call(func_80321398, {{out, 3}});
    EXPECT_EQ(h.v0(), 255u);
    EXPECT_EQ(h.rdram.byte(out + 0), 1u);
    EXPECT_EQ(h.rdram.byte(out + 2), 255u);
}

// Byte +0x1B of an entry holds the index of the next one, and 255 ends the list. Entry 0 serves
// only as the head: the walk goes 0, 5, 2, and entry 0 is neither stopped nor cleared.
TEST(Group12_161, ClearingABankStopsEachListedSoundThenClearsIt) {
    std::vector<uint32_t> seen_words;
    Fake<fn::func_8031EF6C> stop([&](uint8_t* rdram, velkor_context* ctx) {
        // Reading the word inside the fake captures it at the moment of the stop call, which shows
        // whether the clearing came too early.
        seen_words.push_back(lw(rdram, entry(gpr(ctx, reg::a0), gpr(ctx, reg::a1)) + 0x14));
    });
    Harness h;
    h.rdram.write(entry(4, 0) + 0x1B, {5});
    h.rdram.write(entry(4, 5) + 0x1B, {2});
    h.rdram.write(entry(4, 2) + 0x1B, {255});
    h.rdram.write_words(entry(4, 5) + 0x14, {0x00550000});
    h.rdram.write_words(entry(4, 2) + 0x14, {0x00220000});
    h.rdram.write_words(entry(4, 0) + 0x14, {0x00110000});
    h.args({0x104}).call(func_80321668, {{entry(4, 5) + 0x14, 4}, {entry(4, 2) + 0x14, 4}});
    ASSERT_EQ(stop.calls().size(), 2u);
    EXPECT_EQ(stop.calls()[0].a[0], 4u);
    EXPECT_EQ(stop.calls()[0].a[1], 5u);
    EXPECT_EQ(stop.calls()[1].a[1], 2u);
    EXPECT_EQ(seen_words, (std::vector<uint32_t>{0x00550000, 0x00220000})); // cleared after the stop
    EXPECT_EQ(h.rdram.word(entry(4, 5) + 0x14), 0u);
    EXPECT_EQ(h.rdram.word(entry(4, 0) + 0x14), 0x00110000u);

    // A list that loops ends at the bank's entry count.
    h.rdram.write(entry(4, 2) + 0x1B, {5});
    h.args({4}).call(func_80321668, {{entry(4, 5) + 0x14, 4}, {entry(4, 2) + 0x14, 4}});
    // Entries 5 and 2 now point at each other, so the walk runs the full 1120 / 28 = 40 steps. The
    // fake still counts the 2 calls from the first run.
    EXPECT_EQ(stop.calls().size(), 2u + 40u);
}

TEST(Group12_161, ClearsBanksOneFourSixAndResetsThePlayers) {
    Fake<fn::func_80321668> clear;
    Fake<fn::func_8031BE44> reset;
    Harness h;
    h.call(func_8032171C);
    ASSERT_EQ(clear.calls().size(), 3u);
    EXPECT_EQ(clear.calls()[0].a[0], 1u);
    EXPECT_EQ(clear.calls()[1].a[0], 4u);
    EXPECT_EQ(clear.calls()[2].a[0], 6u);
    h.call(func_803217A8);
    ASSERT_EQ(reset.calls().size(), 3u);
    for (uint32_t n = 0; n < 3; ++n) EXPECT_EQ(reset.calls()[n].a[0], players + 320 * n);
}

// The low byte of the request picks an entry in a 170-byte table, and that entry picks a word in a
// second table, which is what gets queued. An entry of 255 queues nothing, yet index 11 shows that
// the jingle call is made regardless. Index 8 also starts a sequence.
TEST(Group12_161, TabledSoundRequests) {
    struct Case {
        uint32_t a0;
        uint8_t sound; // table entry of the index used
        bool queued, sequence, jingle;
    };
    const Case cases[] = {
        {0x105, 4, true, false, false}, {200, 9, true, false, false}, // 200 uses entry 0
        {7, 255, false, false, false},  {8, 2, true, true, false},
        {11, 255, false, false, true},  {12, 3, true, false, true},
        {169, 6, true, false, false},   {170, 7, true, false, false}, // 170 is past the table
        {0x1008, 2, true, true, false}, // only the low byte is the index
    };
    for (const Case& c : cases) {
        Fake<fn::func_8031EB00> queue;
        Fake<fn::func_80320544> start;
        Fake<fn::func_803220F0> jingle;
        Harness h;
        // Repeats the index rule so that the entry is planted where the function will read it: 169
        // stays 169, while 170 and 200 become 0.
        const uint32_t index = (c.a0 & 0xFF) >= 170 ? 0 : c.a0 & 0xFF;
        h.rdram.write(0x80332E58 + index, {c.sound});
        if (c.sound != 255) h.rdram.write_words(0x80332F04 + 4 * c.sound, {0x70010081u + c.sound});
        h.args({c.a0}).call(func_803218F4);
        ASSERT_EQ(queue.calls().size(), c.queued ? 1u : 0u) << c.a0;
        if (c.queued) {
            EXPECT_EQ(queue.calls()[0].a[0], 0x70010081u + c.sound);
            EXPECT_EQ(queue.calls()[0].a[1], 0x803331F0u);
        }
        ASSERT_EQ(start.calls().size(), c.sequence ? 1u : 0u);
        if (c.sequence) {
            // The fourth argument is compared with itself, so only the first three are pinned
            // down.
            EXPECT_EQ(start.calls()[0].a, (std::array<uint32_t, 4>{1, 16, 0, start.calls()[0].a[3]}));
            const auto& log = gvda::testing::call_log();
            ASSERT_EQ(log.size(), 2u);
            EXPECT_EQ(log[0].callee, fn::func_8031EB00); // queued before the sequence starts
            EXPECT_EQ(log[1].callee, fn::func_80320544);
        }
        EXPECT_EQ(jingle.calls().size(), c.jingle ? 1u : 0u) << c.a0;
    }
}

// The mode replaces the upper nibble and the lower one survives, so 0xA7 with mode 2 becomes 0x27.
// The second address receives the plain mode.
TEST(Group12_161, SoundModeGoesToTheUpperNibble) {
    Harness h;
    h.rdram.write(0x80333218, {0xA7});
    h.args({2}).call(func_8032231C, {{0x80333218, 1}, {0x80226B7F, 1}});
    EXPECT_EQ(h.rdram.byte(0x80333218), 0x27u);
    EXPECT_EQ(h.rdram.byte(0x80226B7F), 2u);
}

TEST(Group12_161, TaskCopyHasPhysicalNonZeroAddresses) {
    // The fake has to really move the bytes, because the address words are checked in the copy
    // afterwards.
    Fake<fn::func_80324910> copy([](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t k = 0; k < gpr(ctx, reg::a2); ++k) {
            sb(rdram, gpr(ctx, reg::a1) + k, lbu(rdram, gpr(ctx, reg::a0) + k));
        }
    });
    Fake<fn::osVirtualToPhysical_velkor> physical(
        [](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) - 0x80000000); });
    Harness h;
    constexpr uint32_t task = 0x80300000;
    for (uint32_t k = 0; k < 16; ++k) h.rdram.write_words(task + 4 * k, {0x80100000 + 4 * k});
    // A zero word must stay zero. Passing it through the fake conversion would give 0x80000000 and
    // a seventh call.
    h.rdram.write_words(task + 0x20, {0});
    h.args({task}).sets({reg::v0}).call(func_80322940, {{0x80364C20, 64}});
    // The result is the address of the copy, not of the task passed in.
    EXPECT_EQ(h.v0(), 0x80364C20u);
    ASSERT_EQ(copy.calls().size(), 1u);
    EXPECT_EQ(copy.calls()[0].a[0], task);
    EXPECT_EQ(copy.calls()[0].a[2], 64u);
    EXPECT_EQ(physical.calls().size(), 6u);
    for (uint32_t k = 0; k < 16; ++k) {
        // Listed offsets lose the 0x80000000 base, so 0x80100010 at 0x10 becomes 0x00100010. The
        // other words must arrive exactly as they were.
        const uint32_t offset = 4 * k;
        const bool address = offset == 0x10 || offset == 0x18 || offset == 0x28 || offset == 0x2C ||
                             offset == 0x30 || offset == 0x38;
        const uint32_t original = offset == 0x20 ? 0 : 0x80100000 + offset;
        EXPECT_EQ(h.rdram.word(0x80364C20 + offset), address ? original - 0x80000000 : original) << offset;
    }
}
