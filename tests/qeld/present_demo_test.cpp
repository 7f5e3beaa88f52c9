// The present demo on the software Vulkan driver with the validation layer, in a window of a
// virtual display: pictures, a resize, and the frame dump's records.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "eventually.h"
#include "program_run.h"
#include "qeld/frame_dump.h"
#include "screenshot.h"
#include "temp_folder.h"
#include "test_pattern.h"

namespace QELD::test {
namespace {

// An exit code of -1 means that the demo could not be started or did not exit normally, for
// example because a signal ended it.
struct RunResult {
    int exitCode = -1;
    std::string output;
};

/// Runs the demo with `arguments` (stderr joined to stdout) and an optional dump folder.
RunResult runDemo(const std::string& arguments, const char* dumpFolder) {
    // The child inherits this process's environment. Without a dump folder the variable is
    // removed, so a value set outside the tests can't switch dumping on.
    if (dumpFolder != nullptr) setenv("QELD_FRAME_DUMP", dumpFolder, 1); else unsetenv("QELD_FRAME_DUMP");
    // Tests run headless; the demo needs the real window system of the display it was given.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // The command goes through the shell, which splits the arguments at spaces, so a path
    // containing one would need quoting by the caller.
    const std::string command = std::string(QELD_PRESENT_DEMO_PATH) + " " + arguments + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    // Output is read to its end before pclose, so the demo can't block on a full pipe while the
    // test waits for it to exit.
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0) result.output.append(buffer, count);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    unsetenv("QELD_FRAME_DUMP");
    return result;
}

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper function it
// would leave only the helper and the test would go on. The demo reports a missing display with
// exit code 3.
#define SKIP_WITHOUT_DISPLAY(result)                                                                           \
    if ((result).exitCode == 3) GTEST_SKIP() << "No display for the demo's window (run through xvfb-run): "    \
                                             << (result).output

TEST(PresentDemo, Presents120FramesAndAResizeLeadsToExactlyOneResize) {
    const RunResult result = runDemo("--validate --frames 120 --resize-at 60", nullptr);
    SKIP_WITHOUT_DISPLAY(result);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // One summary line carries the frame count, the resize count, the final size and the error
    // count, so a second resize or a dropped frame breaks the match.
    EXPECT_NE(result.output.find("presented 120 of 120 frames (120 drawn), 1 resizes after the first, swap chain "
                                 "640x360, 0 validation errors"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("Vulkan validation error"), std::string::npos) << result.output;
}

TEST(PresentDemo, EveryFilteringModePresentsThroughTheScreenPass) {
    for (const char* mode : {"0", "1", "2"}) {
        const RunResult result = runDemo(std::string("--validate --frames 30 --filtering ") + mode, nullptr);
        SKIP_WITHOUT_DISPLAY(result);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find("presented 30 of 30 frames (30 drawn)"), std::string::npos) << result.output;
        // The count equals the number of frames, so a picture that bypassed the screen pass would
        // show up here even though it was presented.
        EXPECT_NE(result.output.find(std::string("30 pictures through the screen pass in filtering mode ") + mode),
                  std::string::npos)
            << result.output;
        EXPECT_EQ(result.output.find("Vulkan validation error"), std::string::npos) << result.output;
    }
}

TEST(PresentDemo, UiDocumentIsDrawnOverThePatternThroughTheDrawHook) {
    const RunResult result = runDemo("--validate --frames 120 --ui", nullptr);
    SKIP_WITHOUT_DISPLAY(result);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("presented 120 of 120 frames (120 drawn)"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("0 validation errors"), std::string::npos) << result.output;
    // The presented count alone would pass if the UI drew nothing, so the hook's own count must
    // match it.
    EXPECT_NE(result.output.find("the UI drew 120 frames"), std::string::npos) << result.output;
}

TEST(PresentDemo, GameEditorOpensClosesAndReopensWithItsSettingsFileAndDrawsWithoutValidationMessages) {
    TempFolder folder;
    const std::filesystem::path ini = folder.path() / "qeld-imgui.ini";
    const RunResult result = runDemo("--validate --frames 30 --inspector " + ini.string(), nullptr);
    SKIP_WITHOUT_DISPLAY(result);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("presented 30 of 30 frames (30 drawn), 0 resizes after the first, swap chain "
                                 "1280x720, 0 validation errors"),
              std::string::npos)
        << result.output;
    // Open for frames 1-9 and 20-30: every built frame is recorded by the present thread.
    EXPECT_NE(result.output.find("F1 pressed 3 times, 20 inspector frames built, 20 recorded"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("Vulkan validation error"), std::string::npos) << result.output;
    // The folder was empty before the run, so a section for this window can only have been written
    // by the demo.
    std::ifstream in(ini);
    const std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("[Window][Game editor]"), std::string::npos) << settings;
}

/// The screen while the demo holds its last picture; empty when the demo could not show one.
velkor::test::Screenshot heldPicture(const std::vector<std::string>& arguments, std::string& output) {
    std::vector<std::string> args = {"--frames", "30", "--hold"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    velkor::test::ProgramRun run(QELD_PRESENT_DEMO_PATH, std::filesystem::current_path(),
                                 {args, {"SDL_VIDEODRIVER=x11"}, 0});
    velkor::test::Screenshot shot;
    // The line tells that the last picture is up; a screenshot taken earlier could catch an
    // unfinished window.
    if (run.wait_for_output("QELD demo: holding the last picture\n", std::chrono::seconds(60))) {
        shot = velkor::test::take_screenshot(getenv("DISPLAY"));
    }
    // Sent even when the line never came, since a demo that is still holding its picture would not
    // end by itself.
    run.signal(SIGTERM);
    const int status = run.wait_exit(velkor::test::hang_bound);
    output = run.output() + "\nexit status " + std::to_string(status);
    // A picture from a run that ended badly is dropped, so the caller's check for an empty one
    // fails and prints the output with the exit status.
    if (status != 0) shot.rgb.clear();
    return shot;
}

TEST(PresentDemo, TheGameEditorChangesThePictureOnScreen) {
    // Has to come before heldPicture, which passes the value of DISPLAY straight to the screenshot
    // helper.
    if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "No display (run through xvfb-run).";
    if (!velkor::test::can_take_screenshots()) GTEST_SKIP() << "xwd or convert is not installed.";
    TempFolder folder;
    std::string plainOutput, editorOutput;
    const velkor::test::Screenshot plain = heldPicture({}, plainOutput);
    const velkor::test::Screenshot editor =
        heldPicture({"--inspector", (folder.path() / "qeld-imgui.ini").string()}, editorOutput);
    ASSERT_FALSE(plain.rgb.empty()) << plainOutput;
    ASSERT_FALSE(editor.rgb.empty()) << editorOutput;
    // The pattern is on screen in both; the editor's window covers part of it in one.
    EXPECT_GT(velkor::test::lit_pixels(plain), 10000u) << plainOutput;
    // The pattern depends on the present number, and both runs stop after 30 frames, so the
    // difference comes from the editor and not from the pattern having moved on.
    EXPECT_GT(velkor::test::differing_pixels(plain, editor), 1000u) << editorOutput;
    EXPECT_NE(editorOutput.find("F1 pressed 3 times"), std::string::npos) << editorOutput;
}

TEST(PresentDemo, FrameDumpRecordsAreHalvedAveragesOfThePattern) {
    TempFolder folder;
    const RunResult result = runDemo("--validate --frames 12 --size 1280x720", folder.path().c_str());
    SKIP_WITHOUT_DISPLAY(result);
    ASSERT_EQ(result.exitCode, 0) << result.output;

    std::ifstream in(folder.path() / "frames.bin", std::ios::binary);
    FrameDumpHeader header;
    uint64_t records = 0, previousId = 0;
    // The file is a plain run of records, each a header followed by width * height * 3 bytes, here
    // 640 * 360 * 3 = 691200. The loop ends when no full header is left; the checks below catch a
    // file that ends too early.
    while (in.read(reinterpret_cast<char*>(&header), sizeof(header))) {
        records++;
        ASSERT_EQ(std::string(header.magic, 4), "QEFD");
        ASSERT_EQ(header.width, 640u); // 1280 wide, so n = 2
        ASSERT_EQ(header.height, 360u);
        EXPECT_EQ(header.frameIndex, 0);
        EXPECT_EQ(header.frameCount, 1);
        // Numbers must rise but may have gaps, because not every present has to be recorded.
        // Starting from 0 requires the first one to be at least 1.
        EXPECT_GT(header.presentId, previousId);
        previousId = header.presentId;
        std::vector<uint8_t> rgb(size_t(header.width) * header.height * 3);
        ASSERT_TRUE(in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())));
        // Mismatches are counted and checked once per record; a check per channel could print
        // hundreds of thousands of messages.
        size_t mismatches = 0;
        for (uint32_t y = 0; y < header.height; y++) {
            for (uint32_t x = 0; x < header.width; x++) {
                uint32_t sums[3] = {0, 0, 0};
                for (uint32_t by = 0; by < 2; by++) {
                    for (uint32_t bx = 0; bx < 2; bx++) {
                        uint8_t rgba[4];
                        testPatternPixel(x * 2 + bx, y * 2 + by, header.presentId, rgba);
                        for (int c = 0; c < 3; c++) sums[c] += rgba[c];
                    }
                }
                for (int c = 0; c < 3; c++) {
                    // The average of each 2 by 2 block is rounded down: a sum of 43 gives 10, not
                    // 11.
                    mismatches += rgb[(size_t(y) * header.width + x) * 3 + c] != sums[c] / 4;
                }
            }
        }
        EXPECT_EQ(mismatches, 0u) << "record of present " << header.presentId;
    }
    // At least 8 of the 12 presents must be recorded, which leaves room for skipped ones. The last
    // must be among them.
    EXPECT_GE(records, 8u);
    EXPECT_EQ(previousId, 12u); // the last picture is written at the end
}

TEST(PresentDemo, UnwritableDumpFolderPrintsItsMessageAndTheProgramRuns) {
    TempFolder folder;
    const std::filesystem::path file = folder.path() / "a-file";
    std::ofstream(file) << "x";
    // The parent is a regular file, so the folder can't be created even by a root user, whom file
    // permissions would not stop.
    const std::string dump = (file / "dump").string();
    const RunResult result = runDemo("--frames 10", dump.c_str());
    SKIP_WITHOUT_DISPLAY(result);
    // A dump that can't be written must not change the outcome: the demo still exits with 0 and
    // presents every frame.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("QELD_FRAME_DUMP: can't write to " + dump + "/frames.bin"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("presented 10 of 10 frames"), std::string::npos) << result.output;
}

} // namespace
} // namespace QELD::test
