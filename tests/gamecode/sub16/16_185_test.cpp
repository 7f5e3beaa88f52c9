// Audio memory, audio reset and sound-data loading.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t heap = 0x80220EC8; // the engine heap
constexpr uint32_t marker = 0x80335004;
constexpr uint32_t config = 0x803332A0;
constexpr uint32_t reverb = 0x80220DB0;
// This word holds the address of the voice array, not the array itself. Voices sit 0xC0 bytes
// apart, so voice n starts at that address plus n * 0xC0.
constexpr uint32_t voices_word = 0x80222610;
constexpr uint32_t voice_count = 0x80226B70;
constexpr uint32_t updates_byte = 0x80226B7E;

// A heap header is start, next free address and size in bytes, followed by a word planted as 0.
// The free address moves up as blocks are handed out, so the limit a request is tested against is
// start + size, not next + size.
void plant_heap(Harness& h, uint32_t at, uint32_t start, uint32_t next, uint32_t size) {
    h.rdram.write_words(at, {start, next, size, 0});
}

} // namespace

TEST(Group16_185, HeapAllocationRoundsTo16ZeroFillsAndRefusesPastTheEnd) {
    struct Case {
        // An expected address of 0 stands for a refused request, and next_after then equals next.
        // For 17 bytes at 0x802000F0 the rounded size is 32, which would end at 0x80200110, past
        // the limit of 0x80200100.
        uint32_t next, request, expected, next_after;
    } cases[] = {
        {0x802000F0, 16, 0x802000F0, 0x80200100}, // ends exactly at start + size
        {0x802000F0, 17, 0, 0x802000F0},          // one byte more fails and changes nothing
        {0x80200000, 1, 0x80200000, 0x80200010},
        {0x80200010, 0x40, 0x80200010, 0x80200050},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_heap(h, heap, 0x80200000, c.next, 0x100);
        // The area starts as all ones so that both effects show: granted words must turn to 0, and
        // words outside the grant must keep their ones.
        for (uint32_t i = 0; i < 0x100; i += 4) {
            h.rdram.write_words(0x80200000 + i, {0xFFFFFFFF});
        }
        h.args({heap, c.request}).sets({reg::v0}).call(func_80317040, {{heap + 4, 4}, {0x80200000, 0x100}});
        EXPECT_EQ(h.v0(), c.expected);
        EXPECT_EQ(h.rdram.word(heap + 4), c.next_after);
        for (uint32_t at = 0x80200000; at < 0x80200100; at += 4) {
            // The window spans the rounded size, so a request for 1 byte must clear 16. For the
            // refused request next_after equals c.next, the window is empty, and the whole area
            // must be unchanged.
            const bool taken = at >= c.next && at < c.next_after;
            EXPECT_EQ(h.rdram.word(at), taken ? 0u : 0xFFFFFFFFu) << std::hex << at;
        }
    }
}

namespace {

// One configuration: 32000 Hz, 16 voices, reverb factor 2 and length 0x100, and the
// cache sizes; the heap-split routines' fakes give the engine heap its space.
struct ResetRig {
    // The fakes are members, so they stay in place for as long as the rig exists. A test that
    // needs other behaviour from one of them declares its own fake for the same routine after
    // building the rig.
    Harness h;
    Fake<fn::func_803178EC> quarter;
    Fake<fn::func_80317914> wait;
    Fake<fn::osRecvMesg_velkor> receive;
    // Echoes the requested rate as the result, so the sizes derived from the rate rest on exactly
    // 32000.
    Fake<fn::osAiSetFrequency_velkor> frequency{[](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0));
    }};
    // Writes the engine heap's header in the order of plant_heap: start, next, size. The addresses
    // expected by the tests count up from this 0x80230000, so changing it shifts the command
    // lists, voices and reverb buffers alike.
    Fake<fn::func_80317184> root_split{[](uint8_t* rdram, velkor_context*) {
        sw(rdram, heap + 0, 0x80230000);
        sw(rdram, heap + 4, 0x80230000);
        sw(rdram, heap + 8, 0x10000);
    }};
    Fake<fn::func_80317200> cache_split;
    Fake<fn::func_8031727C> persistent_split;
    Fake<fn::func_80317338> temporary_split;
    Fake<fn::func_80316E80> clear_states;
    Fake<fn::func_8031ADAC> voice_init;
    Fake<fn::func_8031A2B4> free_voices;
    Fake<fn::func_80318634> finish;
    Fake<fn::func_80322F40_velkor> hook;

    // The second word packs the voice count 0x10, the factor and the length: factor 2 and length
    // 0x100 give 0x10020100. The length is cast to 16 unsigned bits first, because a negative
    // value would otherwise sign-extend and overwrite the two upper bytes in the OR.
    ResetRig(uint8_t factor, int16_t length) {
        h.rdram.write_words(config, {32000, 0x10000000u | (uint32_t{factor} << 16) | static_cast<uint16_t>(length),
                                     0x12340055, 0x1000, 0x2000, 0x3000, 0x4000});
        h.rdram.write_words(0x80220EA8 + 8, {0x40000}); // size of the root heap
        // This float, the halfword 48 and the 0.5 below feed the tempo base, together with the
        // updates per frame that the reset works out itself.
        h.rdram.write_f32(0x80338E00, 1000.0f);
        h.rdram.write(0x80334FF4, {0, 48});
        h.rdram.write_f32(0x80338E04, 0.5f);
        // The rounding mode decides the tempo result: 166.67 becomes 167 here, while truncation
        // would give 166.
        ctc1(0); // nearest
    }
    // The second range runs to 0x80260000, so besides the engine heap it takes in the old voices
    // at 0x80240000 and the three copy buffers that plant_old_engine sets up.
    void run() {
        h.args({config}).call(func_80317948, {{0x80220000, 0x10000}, {0x80230000, 0x30000}, {marker, 4}});
    }
};

} // namespace

// The marker is not planted, which makes this a first reset. plant_old_engine plants 1 there to
// select the path that tears a running engine down first.
TEST(Group16_185, FirstResetBuildsTheEngineForTheConfiguration) {
    ResetRig rig(2, 0x100);
    Harness& h = rig.h;
    rig.run();

    EXPECT_TRUE(rig.wait.calls().empty()); // no tear-down
    EXPECT_TRUE(rig.quarter.calls().empty());
    // A first reset leaves the marker at 0, whereas a later one ends by storing a nonzero value in
    // it.
    EXPECT_EQ(h.rdram.word(marker), 0u);
    EXPECT_EQ(h.rdram.word(0x80226B64), 32000u);
    EXPECT_EQ(h.rdram.word(0x80226B74), 544u); // 533 rounded up to 16
    EXPECT_EQ(h.rdram.word(0x80226B78), 528u);
    EXPECT_EQ(h.rdram.byte(updates_byte), 4u);
    EXPECT_EQ(h.rdram.word(voice_count), 16u);
    EXPECT_EQ(h.rdram.byte(0x80220EA2), 2u);
    EXPECT_EQ(h.rdram.byte(0x80220EA3), 1u);
    EXPECT_EQ(h.rdram.half(0x80220EA0), 0x0055u);
    EXPECT_EQ(h.rdram.half(0x80226B7C), 167u); // 1000 * 4 / 48 / 0.5 = 166.67, nearest
    // 16 * 20 * 4 + 320 is 1600, from 16 voices and 4 updates. It is a count of 8-byte commands
    // and sets the size of the two command lists checked below.
    EXPECT_EQ(h.rdram.word(0x80226B6C), 16u * 20 * 4 + 320);
    EXPECT_EQ(h.rdram.word(0x80226938), 0u);

    // Heap split: P = 0x3000, T = 0x7000.
    EXPECT_EQ(h.rdram.word(0x80221498), 0x40000u - 0x3000 - 0x7000 - 256);
    // P is 0x1000 + 0x2000 and T is 0x3000 + 0x4000, the last four configuration words. Their sum
    // is this 0xA000, and what the root heap has left after both and 256 bytes more is the word
    // checked before it.
    EXPECT_EQ(h.rdram.word(0x802214A4), 0xA000u);
    // Two big-endian words read as bytes: P, then T.
    EXPECT_EQ(h.rdram.read(0x802214A8, 8), (std::vector<uint8_t>{0, 0, 0x30, 0, 0, 0, 0x70, 0}));
    EXPECT_EQ(h.rdram.word(0x802214B0), 0x1000u);
    EXPECT_EQ(h.rdram.word(0x802214B4), 0x2000u);
    EXPECT_EQ(h.rdram.word(0x802214B8), 0u);
    EXPECT_EQ(h.rdram.word(0x802214C0), 0x3000u);
    EXPECT_EQ(h.rdram.word(0x802214C4), 0x4000u);
    EXPECT_EQ(h.rdram.word(0x802214C8), 0u);

    // Engine heap from 0x80230000: two command lists of 1600 * 8 bytes, then 16 voices.
    EXPECT_EQ(h.rdram.word(0x80226B90), 0x80230000u);
    // Each list takes 1600 * 8 = 0x3200 bytes, so the second starts at 0x80233200 and the voices
    // at 0x80236400. Allocation order matters, since each address follows from the blocks before
    // it.
    EXPECT_EQ(h.rdram.word(0x80226B94), 0x80233200u);
    EXPECT_EQ(h.rdram.word(voices_word), 0x80236400u);

    // Reverb: two 0x200-byte buffers, four of 32 bytes, then 640-byte pairs per update.
    EXPECT_EQ(h.rdram.byte(reverb + 0x0), 1u);
    EXPECT_EQ(h.rdram.byte(reverb + 0x1), 8u);
    EXPECT_EQ(h.rdram.byte(reverb + 0x2), 2u);
    EXPECT_EQ(h.rdram.half(reverb + 0x4), 0x1234u);
    EXPECT_EQ(h.rdram.half(reverb + 0x6), 0x4000u);
    EXPECT_EQ(h.rdram.word(reverb + 0x10), 0x100u);
    // The 16 voices take 16 * 0xC0 = 0xC00 bytes, which puts the first reverb buffer at
    // 0x80237000. A length of 0x100 counts 2-byte samples, hence the step of 0x200 to the next
    // buffer.
    EXPECT_EQ(h.rdram.word(reverb + 0x14), 0x80237000u);
    EXPECT_EQ(h.rdram.word(reverb + 0x18), 0x80237200u);
    EXPECT_EQ(h.rdram.word(reverb + 0x1C), 0x80237400u);
    // The last of the four 32-byte buffers: 0x80237400 + 3 * 32. The per-update buffers begin
    // right after it, at 0x80237480.
    EXPECT_EQ(h.rdram.word(reverb + 0x28), 0x80237460u);
    EXPECT_EQ(h.rdram.word(reverb + 0x30), 0x80237480u);
    EXPECT_EQ(h.rdram.word(reverb + 0x34), 0x80237480u + 320);
    EXPECT_EQ(h.rdram.word(reverb + 0x80), 0x80237700u);
    EXPECT_EQ(h.rdram.word(reverb + 0x84), 0x80237700u + 320);
    // Records are 20 bytes apart, so +60 is the fourth and last update. An update uses two
    // 640-byte pairs, 0x500 bytes together, one for the table at +0x30 and one for the table at
    // +0x80.
    EXPECT_EQ(h.rdram.word(reverb + 0x30 + 60), 0x80237480u + 3 * 0x500);
    EXPECT_EQ(h.rdram.word(reverb + 0x80 + 60), 0x80237700u + 3 * 0x500);

    // The log must match in full, so an extra, missing or reordered call fails. The root split has
    // to come before the others because it supplies the engine heap from which later blocks are
    // taken.
    const std::vector<fn::Id> order = {fn::osAiSetFrequency_velkor, fn::func_80317184, fn::func_80317200,
                                       fn::func_8031727C,          fn::func_80317338, fn::func_80316E80,
                                       fn::func_8031ADAC,          fn::func_8031A2B4, fn::func_80318634,
                                       fn::func_80322F40_velkor};
    std::vector<fn::Id> seen;
    for (const auto& call : call_log()) {
        seen.push_back(call.callee);
    }
    EXPECT_EQ(seen, order);
    EXPECT_EQ(rig.frequency.calls()[0].a[0], 32000u);
    EXPECT_EQ(rig.root_split.calls()[0].a[0], 0x80221498u);
    EXPECT_EQ(rig.temporary_split.calls()[0].a[0], 0x802214C0u);
    EXPECT_EQ(rig.finish.calls()[0].a[0], 16u);
}

// Factor 1 needs the two main buffers but none of the 32-byte or per-update ones. A length of 0
// leaves the reverb without buffers whatever the factor is.
TEST(Group16_185, ReverbStopsAfterItsBuffersForFactorOneAndIsOffWithoutALength) {
    {
        ResetRig rig(1, 0x80);
        // Distinct filler bytes show which fields a factor of 1 leaves alone: +0x0 and +0x6 keep
        // theirs, while +0x1 and +0x4 are written.
        rig.h.rdram.write(reverb, {0xAA, 0xAA, 0xAA, 0xAA, 0xBB, 0xBB, 0xCC, 0xCC});
        rig.run();
        EXPECT_EQ(rig.h.rdram.byte(reverb + 0x0), 0xAAu); // not switched on
        EXPECT_EQ(rig.h.rdram.byte(reverb + 0x1), 8u);
        EXPECT_EQ(rig.h.rdram.half(reverb + 0x4), 0x1234u);
        EXPECT_EQ(rig.h.rdram.half(reverb + 0x6), 0xCCCCu);
        // Length 0x80 takes 0x100 bytes, so the second buffer follows the first at 0x80237000 +
        // 0x100.
        EXPECT_EQ(rig.h.rdram.word(reverb + 0x18), 0x80237100u);
        EXPECT_EQ(rig.h.rdram.word(reverb + 0x1C), 0u);
        EXPECT_EQ(rig.h.rdram.byte(0x80220EA3), 0u);
    }
    {
        ResetRig rig(4, 0);
        rig.h.rdram.write(reverb, {0xAA, 0xAA, 0xAA, 0xAA});
        rig.run();
        EXPECT_EQ(rig.h.rdram.byte(reverb + 0x1), 0u);
        EXPECT_EQ(rig.h.rdram.byte(reverb + 0x0), 0xAAu);
        EXPECT_EQ(rig.h.rdram.word(reverb + 0x14), 0u);
        // The code for the factor is stored even though the reverb is off. It is the power of two:
        // 2 gives 1, 4 gives 2, 8 gives 3 and 16 gives 4, while 1 and the unlisted 3 both give 0.
        EXPECT_EQ(rig.h.rdram.byte(0x80220EA3), 2u);
    }
    // the other codes; the tempo base is a signed halfword (-48 gives -167)
    for (const auto& [factor, code] : {std::pair<uint8_t, uint8_t>{8, 3}, {16, 4}, {3, 0}}) {
        SCOPED_TRACE(int(factor));
        ResetRig rig(factor, 0);
        // 0xFFD0 is -48 as a signed halfword. Read as unsigned it would be 65488 and the tempo
        // base would come out near 0 instead of -167.
        rig.h.rdram.write(0x80334FF4, {0xFF, 0xD0});
        rig.run();
        EXPECT_EQ(rig.h.rdram.byte(0x80220EA3), code);
        EXPECT_EQ(rig.h.rdram.half(0x80226B7C), static_cast<uint16_t>(-167));
    }
}

namespace {

constexpr uint32_t old_voices = 0x80240000;

// Plants the state a running engine leaves behind: three voices, two copies in progress and three
// filled buffers. Call it after building the rig and before run, since the reset reads these words
// before replacing them.
void plant_old_engine(Harness& h) {
    h.rdram.write_words(marker, {1});
    h.rdram.write_words(voices_word, {old_voices});
    // The fade walks this old count of 3, not the 16 voices of the new configuration, which
    // replaces it later in the same call.
    h.rdram.write_words(voice_count, {3});
    h.rdram.write(updates_byte, {4});
    // voice 0 plays and may fade, voice 1 plays without its +0x55, voice 2 is silent.
    h.rdram.write_words(old_voices + 0x000, {0x80000000});
    h.rdram.write(old_voices + 0x054, {0x01, 0x01});
    h.rdram.write_words(old_voices + 0x0C0, {0x80000000});
    h.rdram.write(old_voices + 0x114, {0x01, 0x00});
    // All bits but the top one are set, so a check for a nonzero word would wrongly take this
    // voice as playing.
    h.rdram.write_words(old_voices + 0x180, {0x7FFFFFFF});
    h.rdram.write(old_voices + 0x1D4, {0x01, 0x01});
    h.rdram.write_words(0x80226B84, {2}); // two copies under way
    h.rdram.write_words(0x80226C40, {0x80250000, 0x80251000, 0x80252000});
    // The three words mark the start of the cleared block, its last word at +0x9FC and the first
    // word beyond it at +0xA00.
    for (uint32_t b : {0x80250000u, 0x80251000u, 0x80252000u}) {
        h.rdram.write_words(b, {0x11111111});
        h.rdram.write_words(b + 0x9FC, {0x22222222});
        h.rdram.write_words(b + 0xA00, {0x33333333});
    }
}

} // namespace

TEST(Group16_185, LaterResetFadesVoicesWaitsDrainsCopiesAndMarksTheEngine) {
    ResetRig rig(2, 0x100);
    Harness& h = rig.h;
    plant_old_engine(h);
    std::vector<uint32_t> waits, markers;
    // Takes the place of the rig's own wait fake and records the marker at the time of each wait,
    // which shows when the reset changes it. Silencing the voices on the third call lets the voice
    // loop end there.
    Fake<fn::func_80317914> wait([&](uint8_t* rdram, velkor_context* ctx) {
        waits.push_back(gpr(ctx, reg::a0));
        markers.push_back(lw(rdram, marker));
        if (waits.size() == 3) {
            sw(rdram, old_voices, 0); // the last voices fall silent
            sw(rdram, old_voices + 0xC0, 0);
        }
    });
    // Odd polls report an empty queue with -1 and even polls deliver a message with 0. Two pending
    // copies therefore take four polls, and a failed poll must not lower the count.
    int polls = 0;
    Fake<fn::osRecvMesg_velkor> receive([&](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, ++polls % 2 == 0 ? 0 : 0xFFFFFFFF);
    });
    EXPECT_EQ(h.rdram.half(old_voices + 0x62), 0u);
    rig.run();

    EXPECT_EQ(h.rdram.half(old_voices + 0x62), 0x2000u); // 0x8000 / 4
    // Bit 0x10 is added to the 0x01 already there. Voices 1 and 2 below keep 0x01: one lacks its
    // +0x55 byte, the other is not playing.
    EXPECT_EQ(h.rdram.byte(old_voices + 0x54), 0x11u);
    EXPECT_EQ(h.rdram.half(old_voices + 0xC0 + 0x62), 0u);
    EXPECT_EQ(h.rdram.byte(old_voices + 0x114), 0x01u);
    EXPECT_EQ(h.rdram.byte(old_voices + 0x1D4), 0x01u);
    // Three waits of 1 cover the fading voices, then two waits of 3 follow.
    EXPECT_EQ(waits, (std::vector<uint32_t>{1, 1, 1, 3, 3}));
    // The marker still reads 1 in the first wait of 3 and has changed by the second. The value
    // expected at the end of this test is stored after that last wait.
    EXPECT_EQ(markers, (std::vector<uint32_t>{1, 1, 1, 1, 0x19710515}));
    EXPECT_EQ(rig.quarter.calls().size(), 2u);
    ASSERT_EQ(receive.calls().size(), 4u);
    for (const auto& call : receive.calls()) {
        EXPECT_EQ(call.a[0], 0x80225CE8u);
        EXPECT_EQ(call.a[2], 0u); // never blocks
    }
    EXPECT_EQ(h.rdram.word(0x80226B84), 0u);
    for (uint32_t b : {0x80250000u, 0x80251000u, 0x80252000u}) {
        EXPECT_EQ(h.rdram.word(b), 0u);
        EXPECT_EQ(h.rdram.word(b + 0x9FC), 0u);
        EXPECT_EQ(h.rdram.word(b + 0xA00), 0x33333333u);
    }
    EXPECT_EQ(h.rdram.word(marker), 0x76557364u);
}

// The limit keeps a stuck voice from hanging the reset. The rig's own wait fake changes nothing,
// so voices 0 and 1 keep playing throughout.
TEST(Group16_185, VoicesThatNeverFallSilentStillEndAfter241Waits) {
    ResetRig rig(2, 0x100);
    plant_old_engine(rig.h);
    rig.h.rdram.write_words(0x80226B84, {0});
    rig.run();
    // 241 waits of 1 for the voices plus the two closing waits of 3.
    ASSERT_EQ(rig.wait.calls().size(), 243u);
    for (size_t i = 0; i < 241; ++i) {
        EXPECT_EQ(rig.wait.calls()[i].a[0], 1u);
    }
    EXPECT_EQ(rig.wait.calls()[241].a[0], 3u);
    EXPECT_EQ(rig.wait.calls()[242].a[0], 3u);
    EXPECT_TRUE(rig.receive.calls().empty());
}

TEST(Group16_185, ALaterResetWaitsOneFrameEvenWhenNoVoicePlays) {
    ResetRig rig(2, 0x100);
    plant_old_engine(rig.h);
    // Voices 0 and 1 lose their top bit here and voice 2 never had it, so no voice plays. The
    // single wait of 1 shows that the loop waits first and tests afterwards.
    rig.h.rdram.write_words(old_voices, {0x7FFFFFFF});
    rig.h.rdram.write_words(old_voices + 0xC0, {0});
    rig.h.rdram.write_words(0x80226B84, {0});
    rig.run();
    std::vector<uint32_t> waits;
    for (const auto& call : rig.wait.calls()) waits.push_back(call.a[0]);
    EXPECT_EQ(waits, (std::vector<uint32_t>{1, 3, 3}));
}

// Offsets become addresses by adding a base, and a flag byte in each instrument, percussion entry
// and sample prevents a second addition when the same item is reached again by another path.
TEST(Group16_185, BankRelocationMakesOffsetsAbsoluteOnce) {
    constexpr uint32_t bank = 0x80200000, sample_bank = 0x80400000;
    Harness h;
    h.rdram.write_words(bank, {0x40, 0x80, 0x200, 0x80}); // percussion list, three instruments (the first twice)
    h.rdram.write_words(bank + 0x40, {0x100, 0x100});   // the same entry twice
    // The zero words matter: an offset of 0 means none and must stay 0 instead of turning into the
    // bank's own address. The sample at 0x140 is also used by the percussion entry, so it is
    // reached twice.
    h.rdram.write_words(bank + 0x80, {0, 0x1A0, 0x140, 0, 0x160, 0, 0, 0});
    h.rdram.write_words(bank + 0x100, {0, 0x140, 0, 0x180}); // entry: flag byte +0x2
    // The word at +0x4 is relative to the sample bank, while +0x8 and +0xC are relative to the
    // bank itself.
    h.rdram.write_words(bank + 0x140, {0, 0x20, 0x1C0, 0x1E0});
    h.rdram.write_words(bank + 0x160, {0, 0, 0x1C0, 0});
    h.rdram.write_words(bank + 0x200, {0x01000000, 0x44, 0x48}); // an instrument relocated already
    h.args({bank, sample_bank, 3, 2}).call(func_803188F4, {{bank, 0x210}}); // counts that tell a2 from a3

    const std::vector<std::pair<uint32_t, uint32_t>> words = {
        {bank, bank + 0x40},          {bank + 4, bank + 0x80},         {bank + 8, bank + 0x200},
        {bank + 0xC, bank + 0x80},
        {bank + 0x204, 0x44},         {bank + 0x208, 0x48},
        {bank + 0x40, bank + 0x100},  {bank + 0x44, bank + 0x100},     {bank + 0x104, bank + 0x140},
        {bank + 0x10C, bank + 0x180}, {bank + 0x84, bank + 0x1A0},     {bank + 0x88, bank + 0x140},
        {bank + 0x90, bank + 0x160},  {bank + 0x98, 0},                {bank + 0x144, sample_bank + 0x20},
        {bank + 0x148, bank + 0x1C0}, {bank + 0x14C, bank + 0x1E0},    {bank + 0x164, 0},
        {bank + 0x168, bank + 0x1C0}, {bank + 0x16C, 0},
    };
    // A failure prints the offset from the bank, which matches the layout planted above.
    for (const auto& [at, value] : words) {
        EXPECT_EQ(h.rdram.word(at), value) << std::hex << at - bank;
    }
    EXPECT_EQ(h.rdram.byte(bank + 0x80), 1u);  // instrument flag
    EXPECT_EQ(h.rdram.byte(bank + 0x102), 1u); // percussion flag
    EXPECT_EQ(h.rdram.byte(bank + 0x141), 1u); // sample flags
    EXPECT_EQ(h.rdram.byte(bank + 0x161), 1u);
}

namespace {

constexpr uint32_t seq_table = 0x80210000;
constexpr uint32_t seq_rom = 0x00500000;
constexpr uint32_t seq_address = 0x80280000;
constexpr uint32_t player = 0x80222618;

// Entries are 8 bytes long and start 4 bytes into the table, so number 3 is at seq_table + 28: ROM
// address first, then length.
void plant_sequence(Harness& h, uint32_t number, uint32_t length) {
    h.rdram.write_words(0x80226B4C, {seq_table});
    h.rdram.write_words(seq_table + 8 * number + 4, {seq_rom, length});
}

} // namespace

// The state byte is indexed by sequence number from 0x80221510: 0 is not loaded, 1 is loading and
// 2 is loaded.
TEST(Group16_185, SequenceLoadReservesCopiesAndMarksItLoaded) {
    // The second pass makes the reservation fail with 0. The routine must then return 0 and
    // neither copy nor mark anything.
    for (uint32_t reserved : {seq_address, 0u}) {
        Fake<fn::func_803173FC> reserve([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, reserved); });
        Fake<fn::func_80318040> copy;
        Harness h;
        plant_sequence(h, 3, 0x50);
        h.args({3, 1}).sets({reg::v0}).call(func_80318DC4, {{0x80221513, 1}});
        EXPECT_EQ(h.v0(), reserved);
        ASSERT_EQ(reserve.calls().size(), 1u);
        // The size is (0x50 + 30) & ~15 = 0x60, so even a length that is already a multiple of 16
        // grows by 16.
        EXPECT_EQ(reserve.calls()[0].a, (std::array<uint32_t, 4>{0x80220F28, 1, 0x60, 1}));
        EXPECT_EQ(reserve.calls()[0].stack[0], 3u);
        if (reserved == 0) {
            EXPECT_TRUE(copy.calls().empty());
            EXPECT_EQ(h.rdram.byte(0x80221513), 0u);
            continue;
        }
        ASSERT_EQ(copy.calls().size(), 1u);
        EXPECT_EQ(copy.calls()[0].a[0], seq_rom);
        EXPECT_EQ(copy.calls()[0].a[1], seq_address);
        EXPECT_EQ(copy.calls()[0].a[2], 0x60u);
        EXPECT_EQ(h.rdram.byte(0x80221513), 2u);
    }
}

TEST(Group16_185, PlayerSequenceLoadCopiesTheHeadAndStartsTheTail) {
    Fake<fn::func_803173FC> reserve([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, seq_address); });
    Fake<fn::func_80318040> copy;
    Fake<fn::osCreateMesgQueue_velkor> queue;
    Fake<fn::func_803180C4> tail;
    Harness h;
    plant_sequence(h, 5, 0x100);
    // Bit 0x10 is clear at first, so the 0x91 expected below shows it being set with the other
    // bits kept.
    h.rdram.write(player, {0x81});
    // A nonzero filler proves that the message slot is cleared.
    h.rdram.write_words(player + 0xE8, {0xDEADBEEF});
    h.args({5, 0, player}).sets({reg::v0}).call(func_80318E70, {{0x80221515, 1}, {player, 4}, {player + 0xE8, 4}});
    EXPECT_EQ(h.v0(), seq_address);
    // 0x100 becomes 0x110. The first 64 bytes are copied at once and the remaining 0xD0 are
    // started separately, which is why the state ends at 1 and not 2.
    const uint32_t size = (0x100 + 30) & ~15u;
    ASSERT_EQ(copy.calls().size(), 1u);
    EXPECT_EQ(copy.calls()[0].a[2], 64u);
    ASSERT_EQ(queue.calls().size(), 1u);
    // An OSMesgQueue is 24 bytes, so its one-message buffer at +0xE8 directly follows the queue at
    // +0xD0.
    EXPECT_EQ(queue.calls()[0].a[0], player + 0xD0);
    EXPECT_EQ(queue.calls()[0].a[1], player + 0xE8);
    EXPECT_EQ(queue.calls()[0].a[2], 1u);
    EXPECT_EQ(h.rdram.word(player + 0xE8), 0u);
    EXPECT_EQ(h.rdram.byte(player), 0x91u);
    ASSERT_EQ(tail.calls().size(), 1u);
    EXPECT_EQ(tail.calls()[0].a, (std::array<uint32_t, 4>{seq_rom + 64, seq_address + 64, size - 64, player + 0xEC}));
    EXPECT_EQ(tail.calls()[0].stack[0], player + 0xD0);
    EXPECT_EQ(h.rdram.byte(0x80221515), 1u);
}

// With exactly 64 bytes nothing is left for a tail. The queue is then not created, and the state
// goes straight to 2.
TEST(Group16_185, ShortPlayerSequenceLoadsInOneCopy) {
    Fake<fn::func_803173FC> reserve([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, seq_address); });
    Fake<fn::func_80318040> copy;
    Fake<fn::osCreateMesgQueue_velkor> queue;
    Fake<fn::func_803180C4> tail;
    Harness h;
    plant_sequence(h, 5, 34); // 64 bytes with the rounding
    h.args({5, 0, player}).sets({reg::v0}).call(func_80318E70, {{0x80221515, 1}});
    ASSERT_EQ(copy.calls().size(), 1u);
    EXPECT_EQ(copy.calls()[0].a[2], 64u);
    EXPECT_TRUE(queue.calls().empty());
    EXPECT_TRUE(tail.calls().empty());
    EXPECT_EQ(h.rdram.byte(0x80221515), 2u);
}

TEST(Group16_185, BanksOfASequenceAreLookedUpOrLoadedInListOrder) {
    constexpr uint32_t lists = 0x80211000;
    // Only bank 7 is found. Bank 8 counts as resident but its lookup returns 0, which forces a
    // load after the lookup.
    Fake<fn::func_8031782C> lookup([](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a2) == 7 ? 0x80290000 : 0);
    });
    Fake<fn::func_80318B30> load([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x802A0000 + gpr(ctx, reg::a0)); });
    Harness h;
    h.rdram.write_words(0x80226B58, {lists});
    // The table starts with one halfword per sequence, so sequence 5 is at +10. Its offset 0x20
    // leads to a count of 3 and then the bank numbers.
    h.rdram.write(lists + 10, {0, 0x20});
    h.rdram.write(lists + 0x20, {3, 7, 8, 9});
    h.rdram.write(0x802214D0 + 7, {3, 2, 1}); // 2 or more is resident
    // An odd address, so the bank number has to be stored as a single byte.
    constexpr uint32_t out = 0x80200003;
    h.args({5, out}).sets({reg::v0}).call(func_803190F4, {{out, 1}});
    // Both the returned address and the stored number belong to the last bank of the list, 9. It
    // has state 1, so it is loaded without a lookup.
    EXPECT_EQ(h.v0(), 0x802A0009u);
    EXPECT_EQ(h.rdram.byte(out), 9u);
    std::vector<std::pair<fn::Id, uint32_t>> seen;
    for (const auto& call : call_log()) {
        // The lookup takes the bank number in a2 and the load takes it in a0.
        seen.emplace_back(call.callee, call.callee == fn::func_8031782C ? call.a[2] : call.a[0]);
        EXPECT_EQ(call.a[1], 2u);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<fn::Id, uint32_t>>{
                        {fn::func_8031782C, 7}, {fn::func_8031782C, 8}, {fn::func_80318B30, 8}, {fn::func_80318B30, 9}}));
    EXPECT_EQ(lookup.calls()[0].a[0], 0x802210F8u);
}

// Neither call names a memory range or a result register, since these routines have no effect to
// expect.
TEST(Group16_185, EmptyRoutinesChangeNothing) {
    Harness h;
    h.call(func_803173F4);
    h.call(func_803188EC);
}
