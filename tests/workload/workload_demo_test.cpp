// The workload demo in a window of a virtual display on the software Vulkan driver with the
// validation layer: a 30 Hz producer for a 60 Hz target shows two pictures per workload.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "program_run.h"
#include "qeld/frame_dump.h"
#include "temp_folder.h"

namespace QELD::test {
namespace {

TEST(WorkloadDemo, ThirtyHertzForSixtyShowsTwoPicturesPerWorkload) {
    velkor::test::TempFolder folder("workload_demo");
    velkor::test::RunOptions options;
    // No frame is left out for time: every workload shows two pictures, however slow the machine.
    options.args = {"--rate", "30", "--target", "60", "--frames", "120",
                    "--no-idle-work", "--no-frame-skip", "--validate"};
    // Tests run headless; the demo needs the real window system of the display it was given.
    options.env = {"QELD_FRAME_DUMP=" + folder.path().string(), "QELD_FRAME_DUMP_RATE=60", "SDL_VIDEODRIVER=x11"};
    velkor::test::ProgramRun run(QELD_WORKLOAD_DEMO_PATH, folder.path(), options);
    const int exitCode = run.wait_exit(std::chrono::minutes(3));
    if (exitCode == 3) GTEST_SKIP() << "No display for the demo's window (run through xvfb-run): " << run.output();
    ASSERT_EQ(exitCode, 0) << run.output();
    unsigned long long shown = 0, drawn = 0, skippedPresents = 0, skippedFrames = 0;
    unsigned errors = 0;
    const size_t summary = run.output().find("QELD workload demo: ");
    ASSERT_NE(summary, std::string::npos) << run.output();
    ASSERT_EQ(sscanf(run.output().c_str() + summary,
                     "QELD workload demo: %llu of 120 workloads shown at 30 Hz for 60 Hz, %llu pictures drawn, %llu "
                     "presents skipped, %llu frames skipped for time, %u validation errors",
                     &shown, &drawn, &skippedPresents, &skippedFrames, &errors),
              5)
        << run.output();
    EXPECT_EQ(shown, 120u);
    EXPECT_EQ(skippedPresents, 0u);
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(skippedFrames, 0u);
    EXPECT_EQ(drawn, 240u) << "each workload shows two pictures";

    // Each workload's pictures in order, each a flat colour: red and green the workload id (its
    // fill, the same in both pictures).
    std::ifstream in(folder.path() / "frames.bin", std::ios::binary);
    FrameDumpHeader header;
    uint64_t records = 0, pairs = 0, lastId = 0;
    int32_t lastIndex = -1;
    while (in.read(reinterpret_cast<char*>(&header), sizeof(header))) {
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
        std::vector<uint8_t> rgb(size_t(header.width) * header.height * 3);
        ASSERT_TRUE(in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())));
        const uint8_t expected[3] = {uint8_t(lastId), uint8_t(lastId >> 8), 0};
        size_t wrong = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) wrong += memcmp(&rgb[i], expected, 3) != 0;
        EXPECT_EQ(wrong, 0u);
        records++;
    }
    EXPECT_EQ(lastId, 120u);
    EXPECT_EQ(records, drawn);
    EXPECT_EQ(pairs, drawn - 120);
}

} // namespace
} // namespace QELD::test
