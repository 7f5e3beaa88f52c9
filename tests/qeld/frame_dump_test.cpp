// The frame dump's settings, its downsampling and its bounded queue with a joinable writer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "qeld/frame_dump.h"
#include "temp_folder.h"

namespace QELD::test {
namespace {

TEST(FrameDumpSettings, ParsesTheThreeVariables) {
    // The first argument is the folder and switches the dump on. Null or empty means no settings,
    // whatever the other two hold.
    EXPECT_FALSE(parseFrameDumpSettings(nullptr, nullptr, nullptr).has_value());
    EXPECT_FALSE(parseFrameDumpSettings("", "1-2", "30").has_value());
    struct Case {
        const char* seconds;
        const char* rate;
        double start, end;
        int32_t expectedRate;
    };
    // An end of 1e30 means the window stays open. A single number sets only the start, and text
    // that is not a number falls back to the defaults instead of rejecting the settings.
    const Case cases[] = {
        {nullptr, nullptr, 0.0, 1e30, 0},
        {"2.5-7", "30", 2.5, 7.0, 30},
        {"3", "-5", 3.0, 1e30, 0}, // a negative rate keeps the display's own
        {"x", "0", 0.0, 1e30, 0},
    };
    for (const Case& c : cases) {
        auto settings = parseFrameDumpSettings("/tmp/dump", c.seconds, c.rate);
        ASSERT_TRUE(settings.has_value());
        EXPECT_EQ(settings->folder, "/tmp/dump");
        EXPECT_DOUBLE_EQ(settings->startSeconds, c.start);
        EXPECT_DOUBLE_EQ(settings->endSeconds, c.end);
        EXPECT_EQ(settings->rate, c.expectedRate);
    }
}

TEST(FrameDownsample, HalvesWideFramesAndAveragesBlocks) {
    struct Case {
        uint32_t width, height, expectedWidth, expectedHeight;
    };
    // One factor, the width divided by 640 and rounded up, shrinks both directions. 641 gives 2,
    // and 641 / 2 = 320 drops the odd last column; 1921 gives 4, so the picture becomes 480 wide
    // and its 6 lines become 1. A width of 640 gives 1 and is kept.
    for (const Case& c : {Case{1280, 4, 640, 2}, Case{641, 4, 320, 2}, Case{640, 3, 640, 3}, Case{1921, 6, 480, 1}}) {
        const uint32_t pitch = c.width * 4;
        std::vector<uint8_t> pixels(size_t(pitch) * c.height);
        // The values differ from byte to byte and wrap at 256, so a wrong offset, pitch or channel
        // shows up in the averages.
        for (size_t i = 0; i < pixels.size(); i++) pixels[i] = uint8_t(i * 7);
        uint32_t w = 0, h = 0;
        std::vector<uint8_t> rgb;
        downsampleFrame(pixels.data(), c.width, c.height, pitch, false, &w, &h, rgb);
        EXPECT_EQ(w, c.expectedWidth) << c.width;
        EXPECT_EQ(h, c.expectedHeight) << c.width;
        ASSERT_EQ(rgb.size(), size_t(w) * h * 3);
        // The last output pixel against a direct average of its block.
        const uint32_t n = (c.width + 639) / 640;
        // Source pixels are four bytes apart but only three channels are written, so the fourth is
        // left out of the output.
        for (int channel = 0; channel < 3; channel++) {
            uint32_t sum = 0;
            for (uint32_t y = 0; y < n; y++)
                for (uint32_t x = 0; x < n; x++)
                    sum += pixels[size_t((h - 1) * n + y) * pitch + size_t((w - 1) * n + x) * 4 + channel];
            // The average is an integer division that rounds down, and the output rows are packed
            // without padding, so the last pixel is the last three bytes.
            EXPECT_EQ(rgb[rgb.size() - 3 + channel], sum / (n * n)) << c.width << " channel " << channel;
        }
    }
}

TEST(FrameDownsample, WidePixelsUseTheHighBytes) {
    // One 16-bit RGBA pixel: the high byte of each channel is kept.
    const uint8_t pixel[8] = {0x11, 0xA0, 0x22, 0xB0, 0x33, 0xC0, 0x44, 0xD0};
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgb;
    // The pitch is in bytes: four channels of two bytes make 8 for this single pixel. The low byte
    // comes first in memory, so the bytes at odd offsets are kept.
    downsampleFrame(pixel, 1, 1, 8, true, &w, &h, rgb);
    ASSERT_EQ(rgb.size(), 3u);
    EXPECT_EQ(rgb[0], 0xA0);
    EXPECT_EQ(rgb[1], 0xB0);
    EXPECT_EQ(rgb[2], 0xC0);
}

// Collects the headers of a dump by hopping from record to record. Each record is a header
// followed by width * height * 3 bytes of picture. A file that can't be opened yields an empty
// list, because the first read fails.
std::vector<FrameDumpHeader> readHeaders(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<FrameDumpHeader> headers;
    FrameDumpHeader header;
    // The bytes go straight into the struct, so the file has to hold the header in exactly its
    // memory layout. A partial header at the end stops the loop and is not added.
    while (in.read(reinterpret_cast<char*>(&header), sizeof(header))) {
        headers.push_back(header);
        // Converting the width first makes the whole product use the wide offset type instead of
        // 32 bits.
        in.seekg(std::streamoff(header.width) * header.height * 3, std::ios::cur);
    }
    return headers;
}

TEST(FrameDump, NinthRecordIsDroppedAndCountedAndTheRestAreWrittenAtTheEnd) {
    TempFolder folder;
    FrameDumpSettings settings;
    settings.folder = folder.path() / "dump";
    auto dump = FrameDump::create(settings);
    ASSERT_NE(dump, nullptr);
    EXPECT_TRUE(std::filesystem::exists(settings.folder / "sides.tsv"));
    // With the writer held back nothing leaves the queue, so the ninth call is sure to find it
    // full. Without the pause the number of drops would depend on thread timing.
    dump->pauseWriter();
    const std::vector<uint8_t> pixels(4 * 4 * 4, 0x40);
    for (uint64_t id = 1; id <= 9; id++) dump->queueFrame(pixels.data(), 4, 4, 16, false, id, 0, 1);
    EXPECT_EQ(dump->queuedRecords(), FrameDump::MaxQueuedRecords);
    EXPECT_EQ(dump->droppedFrames(), 1u);
    // The queue has to be empty before the next frame goes in; otherwise that frame could be
    // dropped too and the counts below would change.
    dump->resumeWriter();
    while (dump->queuedRecords() != 0) std::this_thread::yield();
    dump->queueFrame(pixels.data(), 4, 4, 16, false, 10, 0, 1);
    dump.reset(); // drains the queue, then joins the writer

    const std::vector<FrameDumpHeader> headers = readHeaders(settings.folder / "frames.bin");
    ASSERT_EQ(headers.size(), 9u);
    for (const FrameDumpHeader& header : headers) {
        EXPECT_EQ(std::string(header.magic, 4), "QEFD");
        EXPECT_EQ(header.width, 4u);
    }
    // The drop count is taken when a frame is queued, not when it is written. Record 8 was queued
    // before the drop and still says 0, although it was written afterwards; record 10 is the first
    // to say 1.
    EXPECT_EQ(headers[7].presentId, 8u);
    EXPECT_EQ(headers[7].droppedFrames, 0u);
    EXPECT_EQ(headers[8].presentId, 10u);
    EXPECT_EQ(headers[8].droppedFrames, 1u);
    // The bound checks the unit as well: a clock value in seconds would be about a thousand times
    // smaller and fail.
    EXPECT_GT(headers[8].wallClockMs, 1600000000000ull);
}

TEST(FrameDump, CaptureWindowSelectsRecords) {
    TempFolder folder;
    FrameDumpSettings settings;
    settings.folder = folder.path();
    settings.startSeconds = 1000.0; // long after the first picture
    auto dump = FrameDump::create(settings);
    ASSERT_NE(dump, nullptr);
    const std::vector<uint8_t> pixels(16, 0);
    // This is the first picture, so its time in the window is about 0 seconds, well short of the
    // start at 1000, and no record is made.
    dump->queueFrame(pixels.data(), 2, 2, 8, false, 1, 0, 1);
    // Destroying the dump joins the writer, so the file is final when it is read.
    dump.reset();
    EXPECT_TRUE(readHeaders(folder.path() / "frames.bin").empty());
}

TEST(FrameDump, UnwritableFolderSaysSoAndMakesNoDump) {
    TempFolder folder;
    const std::filesystem::path file = folder.path() / "a-file";
    // The temporary stream closes at the end of this statement, which leaves a regular file in
    // place before create() runs.
    std::ofstream(file) << "x";
    FrameDumpSettings settings;
    settings.folder = file / "dump"; // a folder under a regular file cannot exist
    testing::internal::CaptureStderr();
    auto dump = FrameDump::create(settings);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dump, nullptr);
    EXPECT_NE(output.find("QELD_FRAME_DUMP: can't write to " + (settings.folder / "frames.bin").string()),
              std::string::npos)
        << output;
}

TEST(FrameDump, CreateReadsTheEnvironment) {
    // A value inherited from the shell would make create() return a dump, so the variable is
    // cleared first.
    unsetenv("QELD_FRAME_DUMP");
    EXPECT_EQ(FrameDump::create(), nullptr);
    TempFolder folder;
    setenv("QELD_FRAME_DUMP", folder.path().c_str(), 1);
    setenv("QELD_FRAME_DUMP_RATE", "-5", 1);
    // Declared after the folder, the dump is destroyed before it, so the writer has ended by the
    // time the folder object goes away.
    auto dump = FrameDump::create();
    // Both variables are cleared before the assertion, because a failed ASSERT leaves the test at
    // once and they would leak into later tests of the same process.
    unsetenv("QELD_FRAME_DUMP");
    unsetenv("QELD_FRAME_DUMP_RATE");
    ASSERT_NE(dump, nullptr);
    EXPECT_EQ(dump->settings().rate, 0);
}

} // namespace
} // namespace QELD::test
