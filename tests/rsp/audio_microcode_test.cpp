/*
 * Runs short audio command lists through the microcode and checks what they leave in DMEM and
 * RDRAM. A test puts its input in RDRAM through the fixture, queues commands that load it into
 * DMEM and process it there, then calls run() and reads the result. Order within the list matters:
 * a buffer setting holds for the commands after it, so it is queued before the command that uses
 * it. DMEM is reached through static fixture functions and is common to all fixtures, while the
 * RDRAM array belongs to one fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <ostream>
#include <string>

#include "audio_fixture.h"

using namespace rsp_test;

namespace {

constexpr uint32_t kBase = 0x5C0;  // buffer offsets in commands are relative to this

// Fills `count` samples of DMEM buffer `offset` with values from `f`.
template <typename F> void fill(uint16_t offset, uint32_t count, F f) {
    for (uint32_t i = 0; i < count; i++) AudioFixture::set_d16(kBase + offset + 2 * i, int16_t(f(i)));
}

// The offset counts bytes but the index counts samples: at(0x100, 16) reads DMEM 0x5C0 + 0x100 +
// 32 = 0x6E0.
int16_t at(uint16_t offset, uint32_t index) { return AudioFixture::d16(kBase + offset + 2 * index); }

} // namespace

TEST(AudioMicrocode, CommandListIsFetchedInChunksOf320Bytes) {
    AudioFixture f;
    // Forty commands of 8 bytes fill the 320-byte command buffer at 0x380 exactly. Each carries
    // its index, so entries kept from the first chunk can be told from the one the second chunk
    // overwrites.
    for (uint32_t i = 0; i < 40; i++) f.command(NOOP, i, 0x1000 + i);
    f.command(NOOP, 0xABCD, 0x5555);  // the 41st command lands alone in the second chunk
    ASSERT_TRUE(f.run());
    // The second chunk rewrote only the first 8 bytes of the command buffer.
    EXPECT_EQ((AudioFixture::d16(0x382) & 0xFFFF), 0xABCD);
    EXPECT_EQ(uint16_t(AudioFixture::d16(0x386)), 0x5555);
    // Entry 1 starts at 0x388 and entry 39 at 0x380 + 39 * 8 = 0x4B8. Both must still hold their
    // first-chunk values, 0x1001 and 0x1000 + 39 = 0x1027.
    EXPECT_EQ(uint16_t(AudioFixture::d16(0x38E)), 0x1001);
    EXPECT_EQ(uint16_t(AudioFixture::d16(0x4BE)), 0x1027);
}

TEST(AudioMicrocode, EmptyListEndsAtOnce) {
    AudioFixture f;
    EXPECT_TRUE(f.run());
}

TEST(AudioMicrocode, SegmentedLoadReadsFromBasePlusOffsetAligned) {
    AudioFixture f;
    for (uint32_t j = 0; j < 64; j++) f.put8(0x400000 + j, uint8_t(0x80 + j));
    // The top byte of an address word picks the segment and the low 24 bits are added to its base:
    // 0x3FFF00 + 0x105 = 0x400005.
    f.set_segment(3, 0x3FFF00);
    f.set_buffers(0x000, 0x100, 16);
    f.command(LOADBUFF, 0, (3u << 24) | 0x105);  // 0x400005: the DMA clears the low 3 bits
    ASSERT_TRUE(f.run());
    for (uint32_t j = 0; j < 16; j++) EXPECT_EQ(AudioFixture::d8(kBase + j), uint8_t(0x80 + j)) << j;
    // The source goes on with non-zero bytes after the sixteenth, so a load that ran past its
    // count would show here.
    EXPECT_EQ(AudioFixture::d8(kBase + 16), 0);
}

TEST(AudioMicrocode, SaveBufferWritesCountBytes) {
    AudioFixture g;
    for (uint32_t j = 0; j < 32; j++) g.put8(0x600000 + j, uint8_t(j + 1));
    // LOADBUFF writes to the first offset and SAVEBUFF reads from the second, so giving 0x40 twice
    // lets one setting serve both commands.
    g.set_buffers(0x40, 0x40, 24);
    g.command(LOADBUFF, 0, 0x600000);
    g.command(SAVEBUFF, 0, 0x500000);
    ASSERT_TRUE(g.run());
    for (uint32_t j = 0; j < 24; j++) EXPECT_EQ(g.get8(0x500000 + j), uint8_t(j + 1)) << j;
    EXPECT_EQ(g.get8(0x500000 + 24), 0);
}

struct BufferCase {
    const char* name;
    uint32_t count;         // bytes given to the command
    uint32_t expect_bytes;  // bytes it must touch
};

// GoogleTest prints the parameter of a failing case through this operator; without it the struct
// would appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const BufferCase& c) { return os << c.name; }

class ClearBuffer : public testing::TestWithParam<BufferCase> {};

TEST_P(ClearBuffer, ClearsWholeBlocksOf16) {
    AudioFixture f;
    // Pre-fill through a load so the clear acts on known bytes.
    for (uint32_t j = 0; j < 96; j++) f.put8(0x600000 + j, 0xEE);
    f.set_buffers(0x100, 0, 96);
    f.command(LOADBUFF, 0, 0x600000);
    f.command(CLEARBUFF, 0x100, GetParam().count);
    ASSERT_TRUE(f.run());
    // The 96 bytes filled exceed the largest expected clear, 80, so each case also checks that the
    // bytes past the rounded count keep 0xEE.
    for (uint32_t j = 0; j < 96; j++) {
        EXPECT_EQ(AudioFixture::d8(kBase + 0x100 + j), j < GetParam().expect_bytes ? 0 : 0xEE) << j;
    }
}

// Counts round up to blocks of 16 and zero stays zero: 17 gives (17 + 15) / 16 = 2 blocks, or 32
// bytes. The names end up in the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Counts, ClearBuffer,
                         testing::Values(BufferCase{"zero", 0, 0}, BufferCase{"one", 1, 16},
                                         BufferCase{"sixteen", 16, 16}, BufferCase{"seventeen", 17, 32},
                                         BufferCase{"eighty", 80, 80}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioMicrocode, CopyBufferRoundsUpTo16) {
    AudioFixture f;
    for (uint32_t j = 0; j < 64; j++) f.put8(0x600000 + j, uint8_t(j + 1));
    f.set_buffers(0, 0, 64);
    f.command(LOADBUFF, 0, 0x600000);
    // The first word holds the source, the second the destination and the byte count. The count 20
    // becomes 32, so bytes 32 to 39 of the destination stay zero although the source has 33 to 40
    // there.
    f.command(DMEMMOVE, 0x000, (0x200u << 16) | 20);
    ASSERT_TRUE(f.run());
    for (uint32_t j = 0; j < 40; j++) {
        EXPECT_EQ(AudioFixture::d8(kBase + 0x200 + j), j < 32 ? uint8_t(j + 1) : 0) << j;
    }
}

TEST(AudioMicrocode, InterleaveAlternatesTheTwoSources) {
    AudioFixture f;
    for (uint32_t j = 0; j < 16; j++) f.put16(0x600000 + 2 * j, uint16_t(100 + j));
    for (uint32_t j = 0; j < 16; j++) f.put16(0x600040 + 2 * j, uint16_t(200 + j));
    f.set_buffers(0x000, 0x300, 32);
    f.command(LOADBUFF, 0, 0x600000);
    f.set_buffers(0x040, 0x300, 32);
    f.command(LOADBUFF, 0, 0x600040);
    // For INTERLEAVE the count is in bytes per source: 16 bytes are 8 samples from each side and
    // 32 bytes of output. The sources come from the command itself, so only the output offset and
    // the count matter here.
    f.set_buffers(0, 0x300, 16);
    f.command(INTERLEAVE, 0, (0x000u << 16) | 0x040);
    ASSERT_TRUE(f.run());
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_EQ(at(0x300, 2 * i), 100 + int(i));
        EXPECT_EQ(at(0x300, 2 * i + 1), 200 + int(i));
    }
    EXPECT_EQ(at(0x300, 16), 0) << "count 16 writes exactly 32 bytes";
}

struct MixCase {
    const char* name;
    // Q15 and read as signed by the command: 0x4000 is one half and 0x8000 is minus one.
    uint16_t gain;
    int16_t src;
    int16_t dst;
    int16_t expect;
};

std::ostream& operator<<(std::ostream& os, const MixCase& c) { return os << c.name; }

class Mix : public testing::TestWithParam<MixCase> {};

TEST_P(Mix, AddsScaledSourceWithSaturation) {
    const MixCase& c = GetParam();
    AudioFixture f;
    for (uint32_t j = 0; j < 16; j++) {
        f.put16(0x600000 + 2 * j, uint16_t(c.src));
        f.put16(0x600040 + 2 * j, uint16_t(c.dst));
    }
    f.set_buffers(0x000, 0, 32);
    f.command(LOADBUFF, 0, 0x600000);
    f.set_buffers(0x100, 0, 32);
    f.command(LOADBUFF, 0, 0x600040);
    f.set_buffers(0, 0, 32);
    f.command(MIXER, c.gain, (0x000u << 16) | 0x100);
    ASSERT_TRUE(f.run());
    for (uint32_t j = 0; j < 16; j++) EXPECT_EQ(at(0x100, j), c.expect) << j;
}

// The product is rounded before it is added: 1000 * 0x7FFF * 2 + 0x8000, shifted right by 16, is
// 1000, so unity gain loses nothing here. In the last case -32768 times minus one gives 32768,
// which no 16-bit sample can hold; it has to survive until the sum with 32767 is clamped.
INSTANTIATE_TEST_SUITE_P(
    Gains, Mix,
    testing::Values(MixCase{"unity", 0x7FFF, 1000, 50, 1050}, MixCase{"negative_unity", 0x8001, 1000, 50, -950},
                    MixCase{"minus_one", 0x8000, 1000, 50, -950}, MixCase{"half", 0x4000, 1000, 0, 500},
                    MixCase{"zero_gain", 0, 1000, 77, 77}, MixCase{"saturate_high", 0x7FFF, 30000, 30000, 32767},
                    MixCase{"saturate_low", 0x7FFF, -30000, -30000, -32768},
                    MixCase{"minus_saturates", 0x8000, -32768, 32767, 32767}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioMicrocode, MixWithCountZeroDoesNothing) {
    AudioFixture f;
    f.set_buffers(0, 0, 0);
    f.command(MIXER, 0x7FFF, (0x000u << 16) | 0x100);
    ASSERT_TRUE(f.run());
    EXPECT_EQ(at(0x100, 0), 0);
}

namespace {

// One ADPCM frame: the header and 16 nibbles.
void put_frame(AudioFixture& f, uint32_t address, uint8_t scale, uint8_t predictor, const int8_t nibbles[16]) {
    // Scale in the high half, predictor in the low half; with the 8 bytes of nibbles a frame takes
    // 9 bytes.
    f.put8(address, uint8_t((scale << 4) | predictor));
    for (uint32_t i = 0; i < 8; i++) {
        // The earlier sample goes into the high half. Masking keeps the two's complement bits of
        // negative values, so the pair 7, -8 packs to 0x78.
        f.put8(address + 1 + i, uint8_t(((nibbles[2 * i] & 0xF) << 4) | (nibbles[2 * i + 1] & 0xF)));
    }
}

} // namespace

TEST(AudioMicrocode, AdpcmWithZeroCodebookGivesTheScaledNibbles) {
    const int8_t nibbles[16] = {0, 1, -1, 7, -8, 3, -3, 2, 5, -5, 6, -6, 4, -4, 1, -2};
    // 12 is the largest scale at which each nibble still fits a sample: -8 * 4096 = -32768. No
    // expected value is therefore clamped.
    for (uint8_t scale : {0, 3, 11, 12}) {
        AudioFixture f;
        put_frame(f, 0x600000, scale, 2, nibbles);
        // Frames follow each other without padding, so the second starts 9 bytes on. Both together
        // take 18 bytes, which the load below covers with 24.
        put_frame(f, 0x600009, scale, 2, nibbles);
        f.set_buffers(0x000, 0, 24);
        f.command(LOADBUFF, 0, 0x600000);
        f.command(LOADADPCM, 0x100, 0x700000);  // an all-zero codebook
        f.set_buffers(0x000, 0x100, 64);
        // Stale state in RDRAM and in the state slot, which the init flag must not use.
        for (uint32_t i = 0; i < 16; i++) {
            f.put16(0x800000 + 2 * i, uint16_t(0x1111 * (i + 1)));
            AudioFixture::set_d16(kBase + 0x100 + 2 * i, int16_t(0x0101 * (i + 1)));
        }
        f.command(ADPCM, 0x010000, 0x800000);   // init: zero state
        ASSERT_TRUE(f.run());
        for (uint32_t i = 0; i < 16; i++) ASSERT_EQ(at(0x100, i), 0) << "state";
        for (uint32_t frame = 0; frame < 2; frame++) {
            for (uint32_t i = 0; i < 16; i++) {
                // Output begins with 16 state samples, so frame 0 starts at index 16. With all
                // coefficients zero the prediction vanishes and only the scaled nibble is left.
                EXPECT_EQ(at(0x100, 16 + frame * 16 + i), nibbles[i] * (1 << scale)) << int(scale) << " " << i;
            }
        }
        // The last 32 output bytes become the state in RDRAM.
        for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(int16_t(f.get16(0x800000 + 2 * i)), nibbles[i] * (1 << scale));
    }
}

TEST(AudioMicrocode, AdpcmPredictorUsesPreviousSamples) {
    // Codebook row 1 entry 0 = 0x0800 (one half in Q11 is 0x400; 0x800 is one): the first
    // output of a zero frame repeats the last state sample.
    const int8_t zeros[16] = {};
    AudioFixture f;
    put_frame(f, 0x600000, 0, 0, zeros);
    // The second row of a book starts 16 bytes in and weights the newest state sample: 1234 *
    // 0x800 >> 11 = 1234.
    f.put16(0x700000 + 16, 0x0800);
    for (uint32_t i = 0; i < 16; i++) f.put16(0x800000 + 2 * i, uint16_t(i == 15 ? 1234 : 0));
    f.set_buffers(0x000, 0, 16);
    f.command(LOADBUFF, 0, 0x600000);
    f.command(LOADADPCM, 32, 0x700000);
    f.command(SETLOOP, 0, 0x800000);
    f.set_buffers(0x000, 0x100, 32);
    // The address in this command is only where the new state is written. Its RDRAM was not
    // filled, so taking the state from there would not give 1234.
    f.command(ADPCM, 0x020000, 0x900000);  // loop: state from the loop address
    ASSERT_TRUE(f.run());
    EXPECT_EQ(at(0x100, 15), 1234);
    EXPECT_EQ(at(0x100, 16), 1234);
}

TEST(AudioMicrocode, AdpcmInitDecodesFromZeroWhateverStateIsStored) {
    // With the predictor of AdpcmPredictorUsesPreviousSamples the first output of a zero frame
    // repeats the last state sample: 1234 from the stored state, 0 after init.
    struct Case {
        uint32_t flags;
        int16_t last_state;
    } cases[] = {{0x00, 1234}, {0x01, 0}};
    const int8_t zeros[16] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        AudioFixture f;
        put_frame(f, 0x600000, 0, 0, zeros);
        f.put16(0x700000 + 16, 0x0800);
        // The first fifteen samples are all different, 7 to 105, so a state copied to the wrong
        // place shows up. Their coefficients are zero, so they must not affect the decoded output.
        for (uint32_t i = 0; i < 16; i++) f.put16(0x800000 + 2 * i, uint16_t(i == 15 ? 1234 : 7 * (i + 1)));
        f.set_buffers(0x000, 0, 16);
        f.command(LOADBUFF, 0, 0x600000);
        f.command(LOADADPCM, 32, 0x700000);
        f.set_buffers(0x000, 0x100, 32);
        f.command(ADPCM, c.flags << 16, 0x800000);
        ASSERT_TRUE(f.run());
        for (uint32_t i = 0; i < 15; i++) EXPECT_EQ(at(0x100, i), c.flags ? 0 : int(7 * (i + 1))) << "state " << i;
        EXPECT_EQ(at(0x100, 15), c.last_state);
        EXPECT_EQ(at(0x100, 16), c.last_state) << "first output";
        for (uint32_t i = 17; i < 32; i++) EXPECT_EQ(at(0x100, i), 0) << "output " << i;
    }
}

TEST(AudioMicrocode, AdpcmCountZeroLeavesOnlyTheState) {
    AudioFixture f;
    for (uint32_t i = 0; i < 16; i++) f.put16(0x800000 + 2 * i, uint16_t(i + 1));
    f.set_buffers(0x000, 0x100, 0);
    f.command(ADPCM, 0, 0x800000);
    ASSERT_TRUE(f.run());
    // The state is still loaded into the output buffer when there is no frame to decode.
    for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(at(0x100, i), int(i + 1));
    EXPECT_EQ(at(0x100, 16), 0);
}

TEST(AudioMicrocode, ResampleKeepsAConstantConstant) {
    AudioFixture f;
    for (uint32_t j = 0; j < 128; j++) f.put16(0x600000 + 2 * j, 1000);
    f.put16(0xA00000, 1000);  // the previous call's last inputs
    f.put16(0xA00002, 1000);
    f.put16(0xA00004, 1000);
    f.put16(0xA00006, 1000);
    // The step is twice the pitch in 1/65536 of a sample: 0x8000 advances by one input sample per
    // output and 0x2000 by a quarter. The state written by one run, fraction included, feeds the
    // next, so later pitches can start between two samples.
    for (uint16_t pitch : {0x8000, 0x5555, 0x9C40, 0x2000}) {
        f.list.clear();
        // The input starts at 0x040 because the resampler puts its four history samples in the 8
        // bytes before it. At offset 0 they would land on the end of the coefficient table.
        f.set_buffers(0x040, 0, 256);
        f.command(LOADBUFF, 0, 0x600000);
        f.set_buffers(0x040, 0x300, 128);
        f.command(RESAMPLE, pitch, 0xA00000);
        ASSERT_TRUE(f.run());
        for (uint32_t i = 0; i < 64; i++) ASSERT_EQ(at(0x300, i), 1000) << pitch << " " << i;
    }
}

TEST(AudioMicrocode, ResampleOfARampIsMonotonic) {
    AudioFixture f;
    // Linear interpolation between the two middle samples. The last row, 63, gives 511 and 32256,
    // so both taps stay within 16 bits and their sum is 0x7FFF in each row.
    f.set_resample_taps([](uint32_t row, int16_t taps[4]) {
        taps[0] = 0;
        taps[1] = int16_t(0x7FFF - row * 512);
        taps[2] = int16_t(row * 512);
        taps[3] = 0;
    });
    for (uint32_t j = 0; j < 128; j++) f.put16(0x600000 + 2 * j, uint16_t(j * 100));
    f.set_buffers(0x040, 0, 256);
    f.command(LOADBUFF, 0, 0x600000);
    f.set_buffers(0x040, 0x300, 128);
    // Init flag with pitch 0x6000, a step of 0.75 samples. The history is zero, so the ramp starts
    // from silence and still rises.
    f.command(RESAMPLE, 0x010000 | 0x6000, 0xA00000);
    ASSERT_TRUE(f.run());
    for (uint32_t i = 1; i < 64; i++) EXPECT_LE(at(0x300, i - 1), at(0x300, i)) << i;
    // A constant output would pass the loop above; this makes sure that the ramp really came
    // through.
    EXPECT_GT(at(0x300, 63), at(0x300, 8));
}

TEST(AudioMicrocode, UnitFilterPassesInputThrough) {
    AudioFixture f;
    for (uint32_t j = 0; j < 32; j++) f.put16(0x600000 + 2 * j, uint16_t(int16_t(j * 37 - 500)));
    f.set_buffers(0x000, 0, 64);
    f.command(LOADBUFF, 0, 0x600000);
    // The filter reads its feedback coefficients from the same DMEM table as the ADPCM codebook,
    // hence the same load command.
    f.command(LOADADPCM, 16, 0x700000);  // zero feedback coefficients
    f.set_buffers(0x000, 0x100, 64);
    f.command(POLEF, 0x012000, 0xB00000);  // init, gain 0x2000 x 4 = one
    ASSERT_TRUE(f.run());
    for (uint32_t j = 0; j < 32; j++) EXPECT_EQ(at(0x100, j), int16_t(j * 37 - 500)) << j;
}

TEST(AudioMicrocode, SilenceStaysSilentThroughEveryStage) {
    AudioFixture f;
    f.set_buffers(0x000, 0x100, 64);
    f.command(ADPCM, 0x010000, 0x800000);
    f.set_buffers(0x100, 0x200, 64);
    f.command(RESAMPLE, 0x017000, 0xA00000);
    f.set_buffers(0x200, 0x300, 64);
    f.command(POLEF, 0x012000, 0xB00000);
    // Volumes and gains are non-zero, so the zeros expected below come from the silent input and
    // not from a muted mixer.
    f.command(SETVOL, 0x060000 | 0x7000, 0);
    f.command(SETVOL, 0x040000 | 0x7000, 0);
    f.command(SETVOL, 0x080000 | 0x7FFF, 0x4000);
    f.command(SETBUFF, 0x080000 | 0x500, (0x600u << 16) | 0x700);
    f.set_buffers(0x300, 0x400, 64);
    f.command(ENVMIXER, 0x010000, 0xC00000);
    ASSERT_TRUE(f.run());
    for (uint16_t buffer : {0x100, 0x200, 0x300, 0x400, 0x500, 0x600, 0x700}) {
        for (uint32_t i = 0; i < 32; i++) ASSERT_EQ(at(buffer, i), 0) << buffer << " " << i;
    }
}

TEST(AudioMicrocode, EnvelopeRampsReachTheirTargets) {
    AudioFixture f;
    // Five buffers of 320 bytes are used, placed so that none overlaps: the input at 0x000, the
    // dry pair at 0x180 and 0x300, the wet pair at 0x480 and 0x600.
    for (uint32_t j = 0; j < 160; j++) f.put16(0x600000 + 2 * j, 0x4000);
    f.set_buffers(0x000, 0, 320);
    f.command(LOADBUFF, 0, 0x600000);
    f.command(SETVOL, 0x060000 | 0x1000, 0);           // left volume
    f.command(SETVOL, 0x040000 | 0x7000, 0);           // right volume
    // 0x11000 is a factor of 1.0625 per sample. From 0x1000 to 0x6000 takes about 30 steps, and
    // the falling side at 0.875 about 10, so both settle well before sample 159.
    f.command(SETVOL, 0x020000 | 0x6000, 0x00011000);  // left target and rising rate
    f.command(SETVOL, 0x000000 | 0x2000, 0x0000E000);  // right target and falling rate
    f.command(SETVOL, 0x080000 | 0x7FFF, 0x7FFF);      // dry and wet gains
    f.command(SETBUFF, 0x080000 | 0x300, (0x480u << 16) | 0x600);
    f.set_buffers(0x000, 0x180, 320);
    f.command(ENVMIXER, 0x010000, 0xC00000);
    ASSERT_TRUE(f.run());
    // Rising left side: increasing output that settles at target x input.
    for (uint32_t i = 1; i < 160; i++) ASSERT_LE(at(0x180, i - 1), at(0x180, i)) << i;
    // Input times volume in Q15: 0x4000 * 0x6000 >> 15 = 0x3000. The gain of 0x7FFF, just under
    // one, then takes off one more, giving 12287.
    const int settled_left = (0x4000 * 0x6000) >> 15;
    EXPECT_NEAR(at(0x180, 159), (settled_left * 0x7FFF) >> 15, 1);
    // Falling right side settles at its target.
    for (uint32_t i = 1; i < 160; i++) ASSERT_GE(at(0x300, i - 1), at(0x300, i)) << i;
    const int settled_right = (0x4000 * 0x2000) >> 15;
    EXPECT_NEAR(at(0x300, 159), (settled_right * 0x7FFF) >> 15, 1);
    // The wet buffers receive the same voices.
    EXPECT_EQ(at(0x480, 159), at(0x180, 159));
    EXPECT_EQ(at(0x600, 159), at(0x300, 159));
    // The state went back to RDRAM: the next call continues at the target.
    EXPECT_EQ(int16_t(f.get16(0xC00000)), 0x6000);
}

TEST(AudioMicrocode, UnknownJumpTargetDumpsRegistersAndFails) {
    AudioFixture f;
    f.command(NOOP, 0, 0);
    // The dump prints r24 and r25, which hold the two words of the current command, so the
    // expected 10123456 shows both the command number and its operand.
    f.command(BADJUMP, 0x123456, 0x789ABCDE);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(f.run());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Unhandled jump target 0x1FF0 in microcode aspMain_run, coming from [") , std::string::npos) << out;
    EXPECT_NE(out.find("aspMain_rsp"), std::string::npos);
    EXPECT_NE(out.find("Register dump: r0  = 00000000 r1  = "), std::string::npos);
    EXPECT_NE(out.find("\n               r24 = 10123456 r25 = 789ABCDE"), std::string::npos) << out;
    size_t lines = 0;
    for (char c : out) lines += c == '\n';
    // One line for the message and four for the 32 registers, eight to a line.
    EXPECT_EQ(lines, 5u);
    EXPECT_EQ(err, "RSP ucode 2 exited unexpectedly. exit_reason: 3\n");
}

TEST(AudioMicrocode, HostileFieldsStayInsideDmemAndRdram) {
    // Offsets near the top of DMEM, the largest counts and every segment: everything
    // wraps inside DMEM and the 24-bit RDRAM range (checked under ASan). A load this long
    // overwrites the command buffer, so how the list ends is left open.
    AudioFixture f;
    // The commands address RDRAM with 24 bits, so the part from 0x1000000 on must keep this
    // pattern.
    std::fill(f.rdram.begin() + 0x1000000, f.rdram.end(), 0xCC);
    // Base plus the largest offset is 0xFFFFF0 + 0xFFFFFF = 0x1FFFFEF, beyond 24 bits, so the sum
    // has to wrap.
    f.set_segment(0xFF, 0xFFFFF0);
    f.set_buffers(0xFFFF, 0xFFF0, 0xFFFF);
    f.command(LOADBUFF, 0, 0xFFFFFFFF);
    f.command(SAVEBUFF, 0, 0xFF0FFFF8);
    f.command(CLEARBUFF, 0xFFFF, 0xFFFF);
    f.command(DMEMMOVE, 0xFFF0, 0xFFFFFFFF);
    f.command(INTERLEAVE, 0, 0xFFFFFFFF);
    f.command(MIXER, 0x7FFF, 0xFFFFFFFF);
    f.command(LOADADPCM, 0xFFFF, 0xFFFFFFFF);
    f.command(ADPCM, 0x000000, 0xFFFFFFFF);
    f.command(RESAMPLE, 0x02FFFF, 0xFFFFFFFF);
    f.command(POLEF, 0x00FFFF, 0xFFFFFFFF);
    f.command(ENVMIXER, 0x000000, 0xFFFFFFFF);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The result is ignored on purpose, and output is captured so that a possible register dump
    // does not clutter the log.
    f.run();
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    for (size_t i = 0x1000000; i < f.rdram.size(); i++) ASSERT_EQ(f.rdram[i], 0xCC) << i;
}
