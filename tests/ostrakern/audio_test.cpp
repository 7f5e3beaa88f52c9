/*
 * Checks the audio interface from the game's side, queueing buffers by console address and asking
 * how much sound is left, and from the host's side through recording callbacks. The callbacks
 * write to file-level variables, which the tests then compare with expected samples, rates and
 * byte counts. SetUp clears the recordings and installs the callbacks again before each fixture
 * test, as both outlast a single test. A last test checks address translation, which needs no
 * callbacks.
 */
#include "ostrakern/audio.h"
#include "ostrakern/ostrakern.h"
#include "velkor/recomp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "own_process.h"

namespace {

std::vector<std::vector<int16_t>> queued;
std::vector<uint32_t> frequencies;
// The frame count the host pretends to have left. SetUp doesn't reset it, so a test that depends
// on it sets it first.
uint32_t frames_left = 0;

// Copies the samples, so the checks don't depend on the buffer staying valid after the callback
// returns.
void record_samples(int16_t* samples, uint32_t count) { queued.emplace_back(samples, samples + count); }
uint32_t report_frames() { return frames_left; }
void record_frequency(uint32_t frequency) { frequencies.push_back(frequency); }

class AudioInterface : public testing::Test {
protected:
    void SetUp() override {
        queued.clear();
        frequencies.clear();
        ostrakern::set_audio_callbacks({record_samples, report_frames, record_frequency});
    }

    uint8_t* rdram() { return memory_.data(); }

    // 16 MiB, so reads just past the console's 8 MiB stay inside the block.
    std::vector<uint8_t> memory_ = std::vector<uint8_t>(16 << 20);
};

} // namespace

TEST_F(AudioInterface, BuffersMustEndInsideTheEightMebibytesAndTheWarningComesOnce) {
    // The warning is printed once a process.
    VELKOR_TEST_IN_OWN_PROCESS();
    struct Case {
        uint32_t address;
        uint32_t size;
        bool queued;
        std::string warning;
    };
    // The order matters: the second row must be the first rejection, as it uses up the single
    // warning. RDRAM ends at 0x80000000 + 8 MiB = 0x80800000, so 0x807FFF00 + 0x100 just fits and
    // 0x101 is one byte too many. Addresses from 0xA0000000 reach the same memory, while
    // 0x00001000 and 0xC0001000 lie outside both accepted ranges.
    const Case cases[] = {
        {0x80800000 - 0x100, 0x100, true, ""},
        {0x80800000 - 0x100, 0x101, false,
         "ostrakern: a sound buffer outside RDRAM (0x807FFF00, 257 bytes) isn't played\n"},
        {0x80800000, 4, false, ""}, // dropped too, but the warning is printed only once
        {0x80800000, 0, true, ""},  // empty at the very end: accepted, nothing to play
        {0xA0001000, 8, true, ""},
        {0x00001000, 8, false, ""},
        {0xC0001000, 8, false, ""},
        {0x80001000, 1, true, ""}, // accepted, but no whole sample
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address << " " << c.size);
        queued.clear();
        testing::internal::CaptureStderr();
        ostrakern::queue_audio_buffer(rdram(), c.address, c.size);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
        // An accepted buffer of 0 or 1 bytes holds no whole 16-bit sample, so the callback isn't
        // called for it.
        EXPECT_EQ(queued.size(), c.queued && c.size >= 2 ? 1u : 0u);
        if (!queued.empty()) {
            EXPECT_EQ(queued[0].size(), c.size / 2);
        }
    }
}

TEST_F(AudioInterface, FramesPlayLeftThenRightAndAnOddSizeLosesItsLastByte) {
    const uint32_t buffer = 0x80300000;
    const int16_t game_order[] = {100, -100, 200, -200, 300};
    for (uint32_t i = 0; i < 5; ++i) {
        velkor::store_u16(rdram(), buffer + 2 * i, uint16_t(game_order[i]));
    }
    // This fills the sixth sample's place. The buffer covers 11 bytes, so 11 / 2 = 5 samples are
    // played and 0x7777 must not show up.
    velkor::store_u16(rdram(), buffer + 10, 0x7777);
    ostrakern::queue_audio_buffer(rdram(), buffer, 11);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0], (std::vector<int16_t>{100, -100, 200, -200, 300}));
}

TEST_F(AudioInterface, RemainingBytesLeaveALeadOfOneSixtiethOfASecond) {
    struct Case {
        uint32_t rate;
        uint32_t frames;
        uint32_t bytes;
    };
    // A frame is 4 bytes and the lead taken off is rate / 60. For 300 frames at 48000 that is 1200
    // - 800 = 400. With 200 frames nothing is left, and with 100 the result stops at 0 instead of
    // wrapping. At 32000 the lead 533.3 is rounded down to 533.
    const Case cases[] = {
        {48000, 300, 400}, {48000, 200, 0}, {48000, 100, 0}, {32000, 200, 800 - 533}, {22050, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.frames << " frames");
        ostrakern::set_audio_frequency(c.rate);
        frames_left = c.frames;
        EXPECT_EQ(ostrakern::get_remaining_audio_bytes(), c.bytes);
    }
    // The host is told of each call, even when the rate is unchanged.
    EXPECT_EQ(frequencies, (std::vector<uint32_t>{48000, 48000, 48000, 32000, 22050}));

    // With no callbacks installed the queries must still answer. The rate was last 22050, so 48000
    // shows that init_audio() sets it anew.
    ostrakern::set_audio_callbacks({});
    ostrakern::init_audio();
    EXPECT_EQ(ostrakern::get_audio_frequency(), 48000u);
    EXPECT_EQ(ostrakern::get_remaining_audio_bytes(), 0u);
}

TEST(VirtualToPhysical, OnlyKseg0AndKseg1LoseTheirTopBits) {
    // Addresses from 0x80000000 to 0xBFFFFFFF lose their top three bits, so 0xBFFFFFFF becomes
    // 0x1FFFFFFF. The neighbours on either side, 0x7FFFFFFF and 0xC0001234, come back unchanged.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x80001234, 0x1234},       {0xA0001234, 0x1234},       {0xBFFFFFFF, 0x1FFFFFFF},
        {0xC0001234, 0xC0001234},   {0x7FFFFFFF, 0x7FFFFFFF},   {0x00001234, 0x00001234},
    };
    for (const auto& [address, physical] : cases) {
        EXPECT_EQ(ostrakern::virtual_to_physical(address), physical) << std::hex << address;
    }
}
