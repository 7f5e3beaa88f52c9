// The workload demo in a window of a virtual display on the software Vulkan driver with the
// validation layer: a 30 Hz producer for a 60 Hz target shows two pictures per workload; widened
// to the 16:9 window and drawn at twice the scale, each picture is shown whole, box-filtered down.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "program_run.h"
#include "qeld/frame_dump.h"
#include "temp_folder.h"

namespace QELD::test {
namespace {

/// The pixels of a record, RGB rows.
struct Record {
    FrameDumpHeader header;
    std::vector<uint8_t> rgb;
    const uint8_t* at(uint32_t x, uint32_t y) const { return &rgb[(size_t(y) * header.width + x) * 3]; }
};

bool readRecord(std::ifstream& in, Record& record) {
    if (!in.read(reinterpret_cast<char*>(&record.header), sizeof(record.header))) return false;
    record.rgb.resize(size_t(record.header.width) * record.header.height * 3);
    return bool(in.read(reinterpret_cast<char*>(record.rgb.data()), std::streamsize(record.rgb.size())));
}

/// The colour a workload fills its picture with: red and green its id.
std::vector<uint8_t> idColour(uint64_t id) { return {uint8_t(id), uint8_t(id >> 8), 0}; }

/// Whether `pixel` is `colour`, each channel within `within`.
bool near(const uint8_t* pixel, const std::vector<uint8_t>& colour, int within = 0) {
    for (int c = 0; c < 3; c++) {
        if (std::abs(int(pixel[c]) - int(colour[c])) > within) return false;
    }
    return true;
}

const std::vector<uint8_t> White = {255, 255, 255};

/// The demo's marks on a 4:3 picture: a 16x16 square in each corner, a strip across rows 116-123.
bool inMarks(uint32_t x, uint32_t y) {
    const bool corner = (x < 16 || x >= 304) && (y < 16 || y >= 224);
    return corner || (y >= 116 && y < 124);
}

/// Runs of the demo at 30 Hz for 60 with the validation layer and the frame dump on.
class WorkloadDemo : public testing::Test {
protected:
    /// Runs the demo for `frames` workloads with the `extra` options into a folder of its own; the
    /// test skips without a display and fails when the demo does.
    void run(uint32_t frames, const std::vector<std::string>& extra) {
        folder = std::make_unique<velkor::test::TempFolder>("workload_demo");
        velkor::test::RunOptions options;
        // No frame is left out for time: every workload shows two pictures, however slow the machine.
        options.args = {"--rate", "30", "--target", "60", "--frames", std::to_string(frames),
                        "--no-idle-work", "--no-frame-skip", "--validate"};
        options.args.insert(options.args.end(), extra.begin(), extra.end());
        // Tests run headless; the demo needs the real window system of the display it was given.
        options.env = {"QELD_FRAME_DUMP=" + folder->path().string(), "QELD_FRAME_DUMP_RATE=60",
                       "SDL_VIDEODRIVER=x11"};
        velkor::test::ProgramRun program(QELD_WORKLOAD_DEMO_PATH, folder->path(), options);
        const int exitCode = program.wait_exit(std::chrono::minutes(3));
        output = program.output();
        if (exitCode == 3) GTEST_SKIP() << "No display for the demo's window (run through xvfb-run): " << output;
        ASSERT_EQ(exitCode, 0) << output;
    }
    std::ifstream frames() const { return std::ifstream(folder->path() / "frames.bin", std::ios::binary); }

    std::unique_ptr<velkor::test::TempFolder> folder;
    std::string output;
};

TEST_F(WorkloadDemo, ThirtyHertzForSixtyShowsTwoPicturesPerWorkload) {
    run(120, {});
    if (IsSkipped() || HasFatalFailure()) return;
    unsigned long long shown = 0, drawn = 0, skippedPresents = 0, skippedFrames = 0;
    unsigned errors = 0;
    const size_t summary = output.find("QELD workload demo: ");
    ASSERT_NE(summary, std::string::npos) << output;
    ASSERT_EQ(sscanf(output.c_str() + summary,
                     "QELD workload demo: %llu of 120 workloads shown at 30 Hz for 60 Hz, %llu pictures drawn, %llu "
                     "presents skipped, %llu frames skipped for time, %u validation errors",
                     &shown, &drawn, &skippedPresents, &skippedFrames, &errors),
              5)
        << output;
    EXPECT_EQ(shown, 120u);
    EXPECT_EQ(skippedPresents, 0u);
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(skippedFrames, 0u);
    EXPECT_EQ(drawn, 240u) << "each workload shows two pictures";

    // Each workload's pictures in order, each its id's colour with the white marks over it (the
    // same in both pictures).
    std::ifstream in = frames();
    Record record;
    const FrameDumpHeader& header = record.header;
    uint64_t records = 0, pairs = 0, lastId = 0;
    int32_t lastIndex = -1;
    while (readRecord(in, record)) {
        SCOPED_TRACE(testing::Message() << "record " << records);
        ASSERT_EQ(std::string(header.magic, 4), "QEFD");
        ASSERT_EQ(header.width, 320u);
        ASSERT_EQ(header.height, 240u);
        if (header.presentId == lastId) {
            EXPECT_EQ(header.frameIndex, lastIndex + 1);
            EXPECT_EQ(header.frameCount, 2);
            pairs++;
        } else {
            EXPECT_EQ(header.presentId, lastId + 1);
            EXPECT_EQ(header.frameIndex, 0);
        }
        lastId = header.presentId;
        lastIndex = header.frameIndex;
        size_t wrong = 0;
        for (uint32_t y = 0; y < header.height; y++) {
            for (uint32_t x = 0; x < header.width; x++) {
                wrong += !near(record.at(x, y), inMarks(x, y) ? White : idColour(lastId));
            }
        }
        EXPECT_EQ(wrong, 0u);
        records++;
    }
    EXPECT_EQ(lastId, 120u);
    EXPECT_EQ(records, drawn);
    EXPECT_EQ(pairs, drawn - 120);
}

// Aspect Ratio "Expand" in the 1280x720 window with Downsampling 2x: the target is drawn at
// (2 x 4/3, 2) and the present shows it through its box-filtered copy, which the frame dump
// records whole: 427 x 240 (853 / 2 rounded up, the last pixel the block of column 852 alone),
// the corner squares on the 4:3 screen in its middle (x 53 to 69 and 357 to 373, their edges half
// covered pixels), the strip from edge to edge. The demo's first workloads, drawn before its first
// present told the window's size, are whole 4:3 pictures.
TEST_F(WorkloadDemo, ExpandWithDownsamplingShowsTheWholeWidenedPicture) {
    run(10, {"--expand", "--downsample", "2"});
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_EQ(output.find("vlarn:"), std::string::npos) << "the render interface reported misuse:\n" << output;

    std::ifstream in = frames();
    Record record;
    uint64_t records = 0, widened = 0;
    while (readRecord(in, record)) {
        SCOPED_TRACE(testing::Message() << "record " << records);
        records++;
        ASSERT_EQ(record.header.height, 240u);
        const std::vector<uint8_t> background = idColour(record.header.presentId);
        if (record.header.width == 320 && widened == 0) {
            size_t wrong = 0;
            for (uint32_t y = 0; y < 240; y++) {
                for (uint32_t x = 0; x < 320; x++) wrong += !near(record.at(x, y), inMarks(x, y) ? White : background);
            }
            EXPECT_EQ(wrong, 0u);
            continue;
        }
        ASSERT_EQ(record.header.width, 427u);
        widened++;
        std::vector<uint8_t> half(3);
        for (int c = 0; c < 3; c++) half[c] = uint8_t((background[c] + 255) / 2);
        for (const uint32_t y : {0u, 8u, 15u, 224u, 232u, 239u}) {
            for (const uint32_t x : {54u, 61u, 68u, 358u, 365u, 372u}) {
                EXPECT_TRUE(near(record.at(x, y), White)) << x << "," << y;
            }
            for (const uint32_t x : {0u, 40u, 52u, 70u, 200u, 356u, 374u, 425u, 426u}) {
                EXPECT_TRUE(near(record.at(x, y), background)) << x << "," << y;
            }
            // The squares' edges fall inside a pixel of the copy: half of it each.
            for (const uint32_t x : {53u, 69u, 357u, 373u}) EXPECT_TRUE(near(record.at(x, y), half, 1)) << x << "," << y;
        }
        for (const uint32_t x : {0u, 200u, 426u}) {
            EXPECT_TRUE(near(record.at(x, 116), White)) << x;
            EXPECT_TRUE(near(record.at(x, 123), White)) << x;
            EXPECT_TRUE(near(record.at(x, 60), background)) << x;
        }
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(records, 20u) << "two pictures for each of the ten workloads";
    EXPECT_GE(widened, 16u);
}

} // namespace
} // namespace QELD::test
