// Per-note synthesis commands.
#include "sound_support.h"

#include <vector>

using namespace gvda;
using namespace sound_test;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Runs the translated routines that turn playing notes into an audio command list and compares
// their output word by word with hand-worked commands. Synth plants note, sound, sample and
// codebook records in emulated memory and puts fakes in place of the routines called on the way,
// so the list depends on planted values alone. A test sets the note fields it varies, calls run or
// one routine directly, then checks the list and the fields written back to the note. Those fields
// matter as much as the commands, because position, fraction and flags carry over into the next
// update.
constexpr uint32_t notes = 0x80260000;
constexpr uint32_t list = 0x80270000;
constexpr uint32_t out = 0x80280000;
constexpr uint32_t state = 0x80261000;
// The records form a chain: a note points to sound, whose first word points to sample_rec, which
// holds the addresses of the data, the loop record and the codebook.
constexpr uint32_t sound = 0x80262000, sample_rec = 0x80262100, loop_rec = 0x80262200, book = 0x80262300;
constexpr uint32_t book2 = 0x80262400;
// Loads start on a 16-byte boundary, so with this address the first load begins at data - 3 and
// the decoder's input starts 3 bytes into the loaded block. An aligned address would give 0 for
// both and could not show an error in that offset.
constexpr uint32_t data = 0x80263003; // misaligned by 3
// Audio commands carry physical addresses, so expected words drop the 0x80000000 base that the CPU
// side uses.
constexpr uint32_t p(uint32_t vram) { return vram - 0x80000000u; }

// Mixer writer stand-in: one marker command naming the mixing mode and the volume block.
void mixer_marker(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a0);
    sw(rdram, at, 0x03000000 | stack_arg(rdram, ctx, 0));
    // The tested code chooses where the volume block lies, so tests take its address from the
    // recorded call's stack[1] and put it into the expected command.
    sw(rdram, at + 4, stack_arg(rdram, ctx, 1));
    // The caller goes on writing at the returned pointer; it must lie just past the 8 bytes
    // written here or commands would overlap or leave a gap.
    set_gpr(ctx, reg::v0, at + 8);
}

// One instance is one emulated machine with `count` notes. The fakes are members, so they stay in
// place as long as the object lives, and their recorded calls show which arguments the synthesis
// passed.
struct Synth : Harness {
    Fake<fn::func_803160DC> resample{resample_commands};
    Fake<fn::func_8031619C> mixer{mixer_marker};
    // The stereo effect writes its commands (one marker here) and returns the pointer after them.
    Fake<fn::func_803166FC> effect{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t at = gpr(ctx, reg::a0);
        sw(rdram, at, 0x0E000000 | stack_arg(rdram, ctx, 0));
        sw(rdram, at + 4, gpr(ctx, reg::a1));
        set_gpr(ctx, reg::v0, at + 8);
    }};
    // Returning the requested address unchanged makes the load commands name the sample data
    // itself, so expectations can be worked out from `data`.
    Fake<fn::func_80318300> fetch{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0)); }};
    explicit Synth(uint32_t count = 1) {
        rdram.write_words(0x80222610, {notes});
        rdram.write_words(0x80226B70, {count});
        // Rate limits as threshold and replacement pairs: in the one-pass range a rate above 1.2
        // becomes 1.1, in the two-pass range a rate from 3.0 on becomes 3.2. The replacements
        // differ from the thresholds so that a test can tell which was applied.
        rdram.plant_table<float>(0x80338DA0, {1.2f, 1.1f, 3.0f, 3.2f});
        // Status 2 for bank 4, the bank that set_note gives its notes. With status 1 a note is
        // left out of the list.
        rdram.write(0x802214D0 + 4, {2});
        // Sample: data at `data`, loop record, codebook of order 2 with 3 predictors.
        rdram.write_words(sound, {sample_rec});
        rdram.write_words(sample_rec, {0, data, loop_rec, book});
        rdram.write_words(book, {2, 3});
        rdram.write_words(book2, {2, 4});
    }
    uint32_t note(uint32_t i) { return notes + 192 * i; }
    // Byte 0 holds the flags: 0x80 enables the note and 0x40 marks its first update. Byte 5 is the
    // synthetic waveform's length, 64, and byte 7 the bank, 4. A `snd` of 0 selects the synthetic
    // waveform instead of a sample. The position counts whole samples and the fraction is its
    // 16-bit remainder.
    void set_note(uint32_t i, uint8_t flags, float rate, uint32_t snd, uint32_t position = 0, uint16_t fraction = 0) {
        const uint32_t n = note(i);
        rdram.write(n, {flags, 0, 0, 0, 0, 64, 0, 4});
        rdram.write_words(n + 0x14, {position});
        rdram.plant_table<uint16_t>(n + 0x20, {fraction});
        rdram.write_words(n + 0x24, {snd});
        rdram.write_words(n + 0x34, {state, f32_to_bits(rate)});
    }
    void loop(uint32_t start, uint32_t end, uint32_t count) { rdram.write_words(loop_rec, {start, end, count}); }
    std::vector<Command> run(uint32_t chunk) {
        // The ranges list the memory the routine may change: the command list, four notes, and the
        // word that marks a bank whose status is 1. The result in v0 is the end of the list, which
        // bounds the commands read back.
        args({out, chunk, list}).sets({reg::v0}).call(func_80315590, {{list, 0x1000}, {notes, 192 * 4}, {0x80332E50, 4}});
        return read_commands(*this, list, v0());
    }
};

std::vector<Command> tail(uint32_t chunk) {
    // The two output channels lie at 0x4C0 and 0x600 in working memory with 2 bytes per sample.
    // Interleaving doubles the size, hence 2 * chunk before it and 4 * chunk for the save.
    return {{0x08000000, 2 * chunk}, {0x0D000000, 0x04C00600}, {0x08000000, 4 * chunk}, {0x06000000, p(out)}};
}

std::vector<Command> with_tail(std::vector<Command> body, uint32_t chunk) {
    const auto t = tail(chunk);
    body.insert(body.end(), t.begin(), t.end());
    return body;
}

// Resample (by func_803160DC) and mix (marker) of note i.
std::vector<Command> resample_and_mix(uint32_t input, uint32_t flags, uint32_t pitch, uint32_t chunk, uint32_t mode,
                                      uint32_t block) {
    // The resampler writes to working memory 0 and keeps its state at 0x20 of the note's state
    // buffer. `input` varies because decoded data may begin some samples after 0x180.
    return {{0x08000000 | input, 2 * chunk}, {0x05000000 | flags << 16 | pitch, p(state) + 0x20}, {0x03000000 | mode, block}};
}

} // namespace

// The waveform is 64 samples (128 bytes), loaded once at 0x180 and repeated behind itself until
// position + needed samples are covered.
TEST(Group12_159, SyntheticWaveform) {
    struct Case {
        uint32_t position, needed;
        uint8_t length;
        uint32_t position_after;
        std::vector<uint32_t> copies;
    };
    // The position is first reduced by the length: 70 becomes 6, and 40 with length 32 becomes 8.
    // Then 60 + 10 = 70 samples need one more copy, 6 + 10 fit into the first 64, and 0 + 200 need
    // three copies for 256. Exactly 64 needs none.
    const Case cases[] = {{60, 10, 64, 60, {0x200}},
                          {70, 10, 64, 6, {}},
                          {0, 200, 64, 0, {0x200, 0x280, 0x300}},
                          {40, 30, 32, 8, {}},
                          {0, 64, 64, 0, {}}};
    for (const Case& c : cases) {
        Synth h;
        h.set_note(0, 0x80, 1.0f, 0, c.position);
        h.rdram.write(h.note(0) + 5, {c.length});
        h.args({list, h.note(0), c.needed}).sets({reg::v0}).call(func_80316010, {{list, 0x100}, {h.note(0) + 0x14, 4}});
        std::vector<Command> expected = {{0x08000180, 128}, {0x04000000, p(state) + 0x110}};
        for (uint32_t g : c.copies) expected.push_back({0x0A000180, g << 16 | 128});
        EXPECT_EQ(read_commands(h, list, h.v0()), expected) << c.position << " " << c.needed;
        EXPECT_EQ(h.rdram.word(h.note(0) + 0x14), c.position_after);
    }
}

// The block holds the volumes used last (0x9C) followed by the new ones (0x3C), so the mixer has
// both ends of a change. The new pair then replaces the old one for the next update.
TEST(Group12_159, VolumesGoToTheMixerAsABlock) {
    Synth h;
    const uint32_t n = h.note(0);
    h.rdram.plant_table<uint16_t>(n + 0x3C, {0x1111, 0x2222});
    h.rdram.plant_table<uint16_t>(n + 0x9C, {0x3333, 0x4444});
    std::vector<uint16_t> block;
    // This local fake receives the call in place of the one inside Synth. It reads the block
    // during the call, when the contents are as the mixer sees them.
    Fake<fn::func_8031619C> mixer([&](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t k = 0; k < 8; k += 2) block.push_back(lhu(rdram, stack_arg(rdram, ctx, 1) + k));
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) + 8);
    });
    h.args({list, n, 160, 0x12345}).stack_args({2}).sets({reg::v0}).call(func_80316138, {{n + 0x9C, 4}});
    ASSERT_EQ(mixer.calls().size(), 1u);
    // The fourth argument arrives as 0x2345: only the low 16 bits of 0x12345 are passed on.
    EXPECT_EQ(mixer.calls()[0].a, (std::array<uint32_t, 4>{list, n, 160, 0x2345}));
    EXPECT_EQ(mixer.calls()[0].stack[0], 2u);
    EXPECT_EQ(block, (std::vector<uint16_t>{0x3333, 0x4444, 0x1111, 0x2222}));
    EXPECT_EQ(h.rdram.half(n + 0x9C), 0x1111u);
    EXPECT_EQ(h.rdram.half(n + 0x9E), 0x2222u);
    EXPECT_EQ(h.v0(), list + 8);
}

// Three ways to be left out: no flags, a bank that is not ready, and the first-update bit without
// the enable bit. The output commands are still written, so an update without notes stays a
// complete list.
TEST(Group12_159, NoActiveNoteGivesOnlyTheOutputCommands) {
    Synth h(3);
    h.set_note(0, 0x00, 1.0f, 0);
    h.set_note(1, 0x80, 1.0f, 0);
    h.rdram.write(h.note(1) + 7, {6}); // bank 6: status 1
    h.rdram.write(0x802214D0 + 6, {1});
    h.set_note(2, 0x40, 1.0f, 0);
    EXPECT_EQ(h.run(160), tail(160));
    // The skipped note's bank is recorded in this word: 256 * 6 + 1 under the top byte 1 gives
    // 0x01000601.
    EXPECT_EQ(h.rdram.word(0x80332E50), 0x01000000u + 256 * 6 + 1);
    // A status byte of 0x80 or more is at least 2 read unsigned: the note plays, nothing is marked.
    Synth loaded;
    loaded.set_note(0, 0x80, 1.0f, 0);
    loaded.rdram.write(loaded.note(0) + 7, {6});
    loaded.rdram.write(0x802214D0 + 6, {0x82});
    loaded.run(160);
    EXPECT_EQ(loaded.resample.calls().size(), 1u);
    EXPECT_EQ(loaded.rdram.word(0x80332E50), 0u);
}

TEST(Group12_159, RatePassesAndPitch) {
    struct Case {
        float rate;
        float stored;
        uint32_t pitch;
    };
    // Pitch is the rate times 32768, cut to an integer. Rates from 2.0 on are halved first, since
    // 16 bits cannot hold 2.0 * 32768 = 65536. The cases at 1.2 and 3.0 sit on the thresholds: 1.2
    // is kept, 3.0 is replaced by 3.2 and then halved to 1.6.
    const Case cases[] = {
        {1.0f, 1.0f, 0x8000}, {1.5f, 1.1f, static_cast<uint32_t>(trunc_w(1.1f * 32768.0f))},
        {1.2f, 1.2f, static_cast<uint32_t>(trunc_w(1.2f * 32768.0f))},
        {2.0f, 2.0f, 0x8000}, // exactly 2.0 takes the two-pass path, halved
        {3.0f, 3.2f, static_cast<uint32_t>(trunc_w(1.6f * 32768.0f))},
        {0.3f, 0.3f, static_cast<uint32_t>(trunc_w(0.3f * 32768.0f))},
    };
    for (const Case& c : cases) {
        Synth h;
        h.set_note(0, 0x80, c.rate, 0, 0, 0x1234);
        h.run(160);
        EXPECT_EQ(h.rdram.f32(h.note(0) + 0x38), c.stored) << c.rate;
        ASSERT_EQ(h.resample.calls().size(), 1u);
        EXPECT_EQ(h.resample.calls()[0].a[3], c.pitch) << c.rate;
        // Each output sample advances by 2 * pitch in 16.16 form. At rate 0.3 the pitch is 9830,
        // so t = 4660 + 320 * 9830 = 3150260: position 48 and fraction 4532. Losing the fraction
        // between updates would make the pitch drift.
        const uint32_t t = 0x1234 + 2 * 160 * c.pitch;
        EXPECT_EQ(h.rdram.half(h.note(0) + 0x20), t & 0xFFFF);
        EXPECT_EQ(h.rdram.word(h.note(0) + 0x14), t >> 16); // the synthetic position moves by n
    }
}

TEST(Group12_159, SyntheticNoteFirstUpdateAndMixingModes) {
    struct Case {
        uint16_t d0c, d0e, d10, d12;
        uint8_t stereo;
        uint32_t mode;
    };
    // The halfwords at 0x0C and 0x0E choose the mode for a plain note, those at 0x10 and 0x12 for
    // a stereo one. The first of a pair gives mode 1 and the second mode 2; when both are set, as
    // in the third case, mode 1 wins.
    const Case cases[] = {{0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 1}, {0, 0, 1, 1, 1, 1}, {0, 1, 0, 0, 0, 2}, {0, 0, 0, 3, 1, 2}};
    for (const Case& c : cases) {
        Synth h;
        h.set_note(0, 0xC0, 1.0f, 0, 99, 0x5555);
        h.rdram.plant_table<uint16_t>(h.note(0) + 0x0C, {c.d0c, c.d0e, c.d10, c.d12});
        h.rdram.write(h.note(0) + 1, {c.stereo});
        const auto got = h.run(160);
        // First update: position and fraction restart at 0; 160 samples from position 0.
        const uint32_t block = h.mixer.calls().at(0).stack[1];
        // 160 samples from position 0 need three blocks of 64: the loaded one and two copies. Had
        // the planted position 99 been used, it would have become 35 and 195 samples would need a
        // third copy.
        std::vector<Command> expected = {{0x08000180, 128}, {0x04000000, p(state) + 0x110}, {0x0A000180, 0x0200 << 16 | 128},
                                         {0x0A000180, 0x0280 << 16 | 128}};
        const auto rm = resample_and_mix(0x180, 1, 0x8000, 160, c.mode, block);
        expected.insert(expected.end(), rm.begin(), rm.end());
        // The stereo effect comes after the mixer's commands and before the output commands.
        if (c.stereo) expected.push_back({0x0E000000 | c.mode, h.note(0)});
        EXPECT_EQ(got, with_tail(expected, 160)) << c.mode;
        EXPECT_EQ(h.rdram.byte(h.note(0)), 0x80u);
        EXPECT_EQ(h.rdram.word(h.note(0) + 0x14), 160u);
        // At rate 1 the advance is 160 whole samples, so a fraction other than 0 here would mean
        // that 0x5555 had not been cleared.
        EXPECT_EQ(h.rdram.half(h.note(0) + 0x20), 0u);
        ASSERT_EQ(h.effect.calls().size(), c.stereo ? 1u : 0u);
        if (c.stereo) {
            EXPECT_EQ(h.effect.calls()[0].a[1], h.note(0));
            // The length goes to the effect in bytes: 160 samples of 2 bytes.
            EXPECT_EQ(h.effect.calls()[0].a[2], 320u);
            EXPECT_EQ(h.effect.calls()[0].a[3], 1u);
            EXPECT_EQ(h.effect.calls()[0].stack[0], c.mode);
        }
    }
}

// A compressed frame is 9 bytes and yields 16 samples, so 160 samples need 10 frames or 90 bytes.
// Two updates run on the same note to show what changes after the first one.
TEST(Group12_159, CompressedSampleOnePass) {
    Synth h;
    h.loop(0, 1000, 0);
    h.set_note(0, 0xC0, 1.0f, sound);
    auto got = h.run(160);
    const uint32_t m = data & 15;
    uint32_t block = h.mixer.calls().at(0).stack[1];
    // The codebook size is order * predictors * 16 = 96 bytes, read from behind its two header
    // words. Compressed data goes to 0x3F0 and decoded samples to 0x180.
    std::vector<Command> expected = {
        {0x0B000000 | (2 * 3 * 16), p(book + 8)},
        {0x080003F0, 0 << 16 | (m + 90)}, {0x04000000, p(data - m)},                  // 10 frames from frame 0
        {0x08000000 | (0x3F0 + m), 0x180 << 16 | 320}, {0x01010000, p(state)},        // first decode
    };
    auto rm = resample_and_mix(0x180, 1, 0x8000, 160, 0, block);
    expected.insert(expected.end(), rm.begin(), rm.end());
    EXPECT_EQ(got, with_tail(expected, 160));
    EXPECT_EQ(h.fetch.calls().at(0).a, (std::array<uint32_t, 4>{data, 90, 1, h.note(0) + 3}));
    EXPECT_EQ(h.rdram.word(h.note(0) + 0x14), 160u);

    // The next update continues at frame 10; its data begins 2 k = 32 bytes in.
    got = h.run(160);
    block = h.mixer.calls().at(1).stack[1];
    // 90 bytes after an address ending in 3 the remainder is 13, so the load grows to 103 bytes
    // while the fetch still asks for 90.
    const uint32_t m1 = (data + 90) & 15;
    expected = {{0x0B000000 | 96, p(book + 8)},
                {0x080003F0, m1 + 90}, {0x04000000, p(data + 90 - m1)},
                {0x08000000 | (0x3F0 + m1), 0x180 << 16 | 320}, {0x01000000, p(state)}};
    // The position is now a multiple of 16, and outside a first update k = 0 counts as 16. The
    // decoder puts its 16 saved samples ahead of the new ones, so the input starts 32 bytes later.
    rm = resample_and_mix(0x180 + 32, 0, 0x8000, 160, 0, block);
    expected.insert(expected.end(), rm.begin(), rm.end());
    EXPECT_EQ(got, with_tail(expected, 160));
    EXPECT_EQ(h.fetch.calls().at(1).a[0], data + 90);
    EXPECT_EQ(h.fetch.calls().at(1).a[2], 0u);
}

TEST(Group12_159, CompressedSampleFromInsideAFrame) {
    // Position 37, no loop restart pending: k = 5 stays (only k = 0 becomes 16), skip 11; 149
    // samples after the skip need 10 frames from frame (37 - 5 + 16) / 16 = 3, overshoot 11.
    Synth h;
    h.loop(0, 1000, 0);
    h.set_note(0, 0x80, 1.0f, sound, 37);
    const auto got = h.run(160);
    // Frame 3 starts at 3 * 9 = 27 bytes. Samples 37 to 47 belong to frame 2, which is not decoded
    // again: they come from the decoder's saved state, whose 16 samples land first at 0x180, so
    // reading starts at sample 5 of them.
    const uint32_t m = (data + 27) & 15;
    const uint32_t block = h.mixer.calls().at(0).stack[1];
    std::vector<Command> expected = {
        {0x0B000000 | 96, p(book + 8)},
        {0x080003F0, m + 90}, {0x04000000, p(data + 27 - m)},
        {0x08000000 | (0x3F0 + m), 0x180 << 16 | 320}, {0x01000000, p(state)},
    };
    const auto rm = resample_and_mix(0x180 + 10, 0, 0x8000, 160, 0, block); // the data begins 2 k in
    expected.insert(expected.end(), rm.begin(), rm.end());
    EXPECT_EQ(got, with_tail(expected, 160));
    EXPECT_EQ(h.fetch.calls().at(0).a, (std::array<uint32_t, 4>{data + 27, 90, 0, h.note(0) + 3}));
    EXPECT_EQ(h.rdram.word(h.note(0) + 0x14), 197u);
}

// The sample ends after 100 of the 160 samples. The rest of the buffer has to be cleared, because
// the resampler still reads all 160 and would otherwise play whatever was left there.
TEST(Group12_159, SampleEndWithoutLoopClearsTheRestAndDisablesTheNote) {
    Synth h;
    h.loop(0, 100, 0);
    h.set_note(0, 0xC0, 1.0f, sound);
    const auto got = h.run(160);
    const uint32_t m = data & 15;
    const uint32_t block = h.mixer.calls().at(0).stack[1];
    // Seven frames would decode to 112 samples, but the decoder is given 200 bytes, the 100
    // samples that exist. Clearing starts right behind them, and 200 + 120 makes up the full 320
    // bytes.
    std::vector<Command> expected = {
        {0x0B000000 | 96, p(book + 8)},
        {0x080003F0, m + 63}, {0x04000000, p(data - m)},                   // 100 samples: 7 frames
        {0x08000000 | (0x3F0 + m), 0x180 << 16 | 200}, {0x01010000, p(state)},
        {0x02000000 | (0x180 + 200), 120},                                 // the 60 samples left
    };
    const auto rm = resample_and_mix(0x180, 1, 0x8000, 160, 0, block);
    expected.insert(expected.end(), rm.begin(), rm.end());
    EXPECT_EQ(got, with_tail(expected, 160));
    EXPECT_EQ(h.rdram.word(h.note(0) + 0x14), 0u);
    EXPECT_EQ(h.rdram.byte(h.note(0)), 0x10u); // finished, disabled, first-update bit cleared
}

// A count of 0xFFFFFFFF repeats without end. The update plays samples 0 to 99 and fills the
// remaining 60 from sample 20 on, in a second decode.
TEST(Group12_159, LoopRestartWithinAnUpdate) {
    Synth h;
    h.loop(20, 100, 0xFFFFFFFF);
    h.set_note(0, 0xC0, 1.0f, sound);
    const auto got = h.run(160);
    const uint32_t m0 = data & 15, m1 = (data + 18) & 15;
    const uint32_t block = h.mixer.calls().at(0).stack[1];
    // The second decode cannot write straight after the 200 bytes: it goes to the next multiple of
    // 32, 224, and the final move closes the gap. The move starts 2 * 4 = 8 bytes in, where sample
    // 20 lies within the restored state. That state must be named before the decode that uses it.
    std::vector<Command> expected = {
        {0x0B000000 | 96, p(book + 8)},
        {0x080003F0, m0 + 63}, {0x04000000, p(data - m0)},
        {0x08000000 | (0x3F0 + m0), 0x180 << 16 | 200}, {0x01010000, p(state)},
        // Restart at 20: k = 4, skip 12, 60 left: 3 frames from frame 2; loop state first.
        {0x080003F0, m1 + 27}, {0x04000000, p(data + 18 - m1)},
        {0x0F000000, p(loop_rec + 0x10)},
        {0x08000000 | (0x3F0 + m1), (0x180 + 224) << 16 | 96}, {0x01020000, p(state)},
        {0x0A000000 | (0x180 + 224 + 8), (0x180 + 200) << 16 | 120},
    };
    const auto rm = resample_and_mix(0x180, 1, 0x8000, 160, 0, block);
    expected.insert(expected.end(), rm.begin(), rm.end());
    EXPECT_EQ(got, with_tail(expected, 160));
    EXPECT_EQ(h.fetch.calls().at(1).a, (std::array<uint32_t, 4>{data + 18, 27, 0, h.note(0) + 3}));
    // The position is counted from the loop start: 20 + 60 = 80.
    EXPECT_EQ(h.rdram.word(h.note(0) + 0x14), 80u);
    EXPECT_EQ(h.rdram.byte(h.note(0)), 0x80u);
}

// At a rate of 2.0 the note uses twice the chunk in input samples. Each pass decodes about half of
// them and shrinks them by nearly 2 (0xFF60 / 0x8000), and one last resampling runs over the
// joined result.
TEST(Group12_159, TwoPasses) {
    for (uint32_t chunk : {160u, 161u}) {
        Synth h;
        h.loop(0, 10000, 0);
        h.set_note(0, 0xC0, 2.0f, sound);
        const auto got = h.run(chunk);
        // Each pass takes an even number of samples, and the two add up to 2 * chunk: 160 + 160
        // for 160, 160 + 162 for 161.
        const uint32_t w0 = chunk & ~1u, w1 = chunk & 1 ? w0 + 2 : w0;
        const uint32_t m0 = data & 15;
        const uint32_t f0 = (w0 + 15) / 16;
        std::vector<Command> expected = {
            {0x0B000000 | 96, p(book + 8)},
            {0x080003F0, m0 + 9 * f0}, {0x04000000, p(data - m0)},
            {0x08000000 | (0x3F0 + m0), 0x180 << 16 | (2 * 16 * f0)}, {0x01010000, p(state)},
            {0x08000000 | 0x180, 0x020 << 16 | (w0 + 4)}, {0x0501FF60, p(state) + 0xF0},
        };
        // Pass 1 decodes the next w1 samples (no codebook reload), then moves them behind pass 0's.
        EXPECT_EQ(h.fetch.calls().size(), 2u);
        EXPECT_EQ(h.fetch.calls().at(1).a[0], data + 9 * (w0 / 16)); // frame 10: 160 samples on
        ASSERT_GE(got.size(), expected.size());
        EXPECT_EQ(std::vector<Command>(got.begin(), got.begin() + expected.size()), expected) << chunk;
        // The pass-1 resampling (its data 2 k = 32 bytes in) and move, then the output resampling from 36.
        const size_t r = got.size() - 4 - 3;
        EXPECT_EQ(got[r - 3], (Command{0x08000000 | (0x180 + 32), 0x160 << 16 | (w1 + 8)}));
        EXPECT_EQ(got[r - 2], (Command{0x0501FF60, p(state) + 0xF0}));
        // The move starts at 0x164, not 0x160, and so drops the first two samples of pass 1. The
        // last resampling reads from 36 = 0x20 + 4 and drops two of pass 0 likewise, which leaves
        // the two parts joined without a gap.
        EXPECT_EQ(got[r - 1], (Command{0x0A000164, (0x20 + w0 + 4) << 16 | (w1 + 4)}));
        EXPECT_EQ(got[r], (Command{0x08000000 | 36, 2 * chunk}));
        EXPECT_EQ(h.rdram.word(h.note(0) + 0x14), w0 + w1);
    }
}

// Notes 0 and 1 share a sound, while note 2 has its own sound and sample record. What decides
// about a reload is the codebook's address, not the sound.
TEST(Group12_159, CodebookLoadedOncePerUpdate) {
    for (bool same : {true, false}) {
        Synth h(3);
        h.loop(0, 1000, 0);
        h.set_note(0, 0x80, 1.0f, sound);
        h.set_note(1, 0x80, 1.0f, sound);
        constexpr uint32_t sound2 = 0x80262500, sample2 = 0x80262600;
        h.rdram.write_words(sound2, {sample2});
        h.rdram.write_words(sample2, {0, data, loop_rec, same ? book : book2});
        h.set_note(2, 0x80, 1.0f, sound2);
        const auto got = h.run(160);
        std::vector<Command> books;
        for (const Command& c : got) {
            if (c.first >> 24 == 0x0B) books.push_back(c);
        }
        std::vector<Command> expected = {{0x0B000000 | 96, p(book + 8)}};
        // The second codebook has 4 predictors: 2 * 4 * 16 = 128 bytes.
        if (!same) expected.push_back({0x0B000000 | 128, p(book2 + 8)});
        EXPECT_EQ(books, expected);
    }
}

// Start and end are both 100, so a restart adds no samples and repeating it could never fill the
// update. The note is ended as if the sample had run out.
TEST(Group12_159, ALoopThatProducesNothingEndsTheNote) {
    Synth h;
    h.loop(100, 100, 1);
    h.set_note(0, 0x80, 1.0f, sound, 100);
    h.run(160);
    EXPECT_EQ(h.rdram.byte(h.note(0)), 0x10u);
    EXPECT_EQ(h.rdram.word(h.note(0) + 0x14), 0u);
}

TEST(Group12_159, WantedSamplesEndingAtTheLoopEndReachTheEnd) {
    // 160 samples wanted from position 0 of a loop 0-160: the update reaches the loop end, so a sample
    // without repeats ends and a looping one starts again at the loop start with its state pending.
    struct Case {
        uint32_t count;
        uint8_t flags;
        uint32_t position;
    };
    // 0xA0 is the enable bit with 0x20, the pending loop restart; 0x10 is a finished note. The
    // first-update bit is gone in both cases.
    for (const Case c : {Case{0, 0x10, 0}, Case{0xFFFFFFFF, 0xA0, 0}}) {
        Synth h;
        h.loop(0, 160, c.count);
        h.set_note(0, 0xC0, 1.0f, sound);
        h.run(160);
        EXPECT_EQ(h.rdram.byte(h.note(0)), c.flags) << c.count;
        EXPECT_EQ(h.rdram.word(h.note(0) + 0x14), c.position) << c.count;
    }
}
