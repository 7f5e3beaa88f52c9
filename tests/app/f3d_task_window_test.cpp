// A graphics task drawn end to end through the application's set-up with a window, on the
// software Vulkan driver with the validation layer under a virtual display: a synthetic F3D task
// (its microcode found by name) fills a 320x240 16-bit framebuffer, draws a textured quad and a
// texture rectangle; the full sync copies the frame into RDRAM, which must match the golden
// picture, and the VI update that shows the framebuffer presents the workload; a CPU draw into it
// is drawn into its target by the present, and a picture no workload drew is shown from RDRAM.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dl_kit.h"
#include "eventually.h"
#include "qeld/app/application.h"
#include "qeld/fb/framebuffer_manager.h"
#include "screenshot.h"
#include "strict_validation.h"

namespace QELD::test {
namespace {

using namespace TexturedQuad;

constexpr uint32_t ListAddress = 0x60000;
constexpr uint32_t TextAddress = 0x1000, DataAddress = 0x3000;

/// The RGBA16 framebuffer in RDRAM as RGB8 (alpha dropped: the picture compared).
velkor::test::Screenshot framebufferPicture(const RDRAMImage& rdram) {
    std::vector<uint8_t> bytes(size_t(Width) * Height * 2);
    copyFromRDRAM(rdram.data(), rdram.size(), ColorImage, bytes.data(), bytes.size());
    velkor::test::Screenshot picture;
    picture.width = Width;
    picture.height = Height;
    picture.rgb.resize(size_t(Width) * Height * 3);
    for (size_t p = 0; p < size_t(Width) * Height; p++) {
        const uint32_t c = uint32_t(bytes[2 * p]) << 8 | bytes[2 * p + 1];
        picture.rgb[3 * p] = uint8_t(widen5(c >> 11));
        picture.rgb[3 * p + 1] = uint8_t(widen5((c >> 6) & 31));
        picture.rgb[3 * p + 2] = uint8_t(widen5((c >> 1) & 31));
    }
    return picture;
}

/// The application set up with a window on the software driver, with the runtime's registers.
class F3DTaskInAWindow : public testing::Test {
protected:
    void SetUp() override {
        if (!velkor::test::can_take_screenshots()) GTEST_SKIP() << "the image converter is not installed";
        display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display (run through with_display.sh)";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        Core core;
        core.rdram = rdram.data();
        core.dpRegisters = dp;
        core.miInterruptRegister = &mi;
        core.viRegisters = vi;
        made = std::make_unique<Application>(core, ApplicationPathsRequest{}, validatingFactory());
        made->userConfig.graphicsAPI = UserConfiguration::GraphicsAPI::Vulkan;
        ASSERT_EQ(made->setup(0), Application::SetupResult::Success);
        ASSERT_NE(made->appWindow, nullptr);
    }

    /// VI registers showing the 16-bit framebuffer, its origin one row in.
    void showFramebuffer() {
        vi[0] = 2;
        vi[1] = ColorImage + Width * 2;
        vi[2] = Width;
        vi[9] = 0x006C02EC;
        vi[10] = 0x002501FF;
        vi[12] = 0x200;
        vi[13] = 0x400;
    }

    const char* display = nullptr;
    RDRAMImage rdram{State::kDefaultRDRAMSize};
    uint32_t vi[14] = {}, dp[8] = {}, mi = 0;
    std::unique_ptr<Application> made;
};

TEST_F(F3DTaskInAWindow, TheFrameReachesRDRAMAsTheGoldenPictureAndItsVIUpdatePresentsTheWorkload) {
    Application& app = *made;
    // "Render to RAM" is on by default, so every frame is copied into RDRAM.
    EXPECT_TRUE(app.state->copyFramesToRAM());

    writeSyntheticUCode(rdram, TextAddress, DataAddress, 1, "RSP SW Version: 2.0D, 04-01-96");
    writeScene(rdram);
    const float perspective[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, -1}, {0, 0, -2, 0}};
    writeFixedMatrix(rdram, MatrixAddress, perspective);
    ListBuilder list;
    appendCommands(list, {0, 0});
    // The same tile, two pixels a texel, in the top-left corner: (16, 16) to (48, 48).
    list.textureRect(16 * 4, 16 * 4, 48 * 4, 48 * 4, 0, 0, 0, 0x200, 0x200);
    list.fullSync().end();
    rdram.writeWords(ListAddress, list.words());

    const uint64_t workloadsBefore = app.workloadQueue->processedWorkloadId();
    app.state->rsp.reset();
    app.interpreter->loadUCodeGBI(TextAddress, DataAddress, true);
    app.processDisplayLists(rdram.data(), ListAddress, 0, true);
    EXPECT_EQ(mi & MiInterruptSP, MiInterruptSP);
    const uint64_t workload = app.state->lastWorkloadId();
    EXPECT_EQ(workload, workloadsBefore + 1) << "the task's one full sync hands on one workload";
    app.workloadQueue->waitForProcessedWorkload(workload);
    EXPECT_GE(app.workloadQueue->processedWorkloadId(), workload);

    // The copy reaches RDRAM at the next write check, which the next VI update or list makes first.
    app.state->checkFramebufferWrites(false);
    const velkor::test::Screenshot got = framebufferPicture(rdram);
    ASSERT_TRUE(velkor::test::write_png(QELD_GOT_PICTURE, got)) << QELD_GOT_PICTURE;
    const velkor::test::Screenshot golden = velkor::test::read_png(QELD_GOLDEN_PICTURE);
    ASSERT_EQ(golden.width, Width) << "no golden picture; the frame drawn is in " << QELD_GOT_PICTURE;
    ASSERT_EQ(golden.height, Height);
    ASSERT_EQ(golden.rgb.size(), got.rgb.size());
    // The fill shows exactly; elsewhere every channel within one 5-bit step, but for the edges.
    const uint8_t green[3] = {0, 255, 0};
    uint32_t background = 0, backgroundWrong = 0, offByMore = 0;
    for (size_t p = 0; p < size_t(Width) * Height; p++) {
        const uint8_t* g = &golden.rgb[3 * p];
        const uint8_t* o = &got.rgb[3 * p];
        const bool isBackground = g[0] == green[0] && g[1] == green[1] && g[2] == green[2];
        const uint32_t x = uint32_t(p % Width), y = uint32_t(p / Width);
        const bool awayFromDrawing = (x < 94 || x >= 226 || y < 54 || y >= 186) && (x < 14 || x >= 50 || y < 14 || y >= 50);
        if (isBackground && awayFromDrawing) {
            background++;
            if (o[0] != g[0] || o[1] != g[1] || o[2] != g[2]) backgroundWrong++;
        }
        for (int k = 0; k < 3; k++) {
            if (std::abs(int(o[k]) - int(g[k])) > 8) {
                offByMore++;
                break;
            }
        }
    }
    EXPECT_GT(background, Width * Height / 2);
    EXPECT_EQ(backgroundWrong, 0u);
    EXPECT_LE(offByMore, Width * Height / 200) << "see " << QELD_GOT_PICTURE;

    // The VI shows the framebuffer (its origin one row in): one present naming the workload.
    showFramebuffer();
    const uint64_t presentsBefore = app.state->lastPresentId();
    app.updateScreen();
    const uint64_t presentId = app.state->lastPresentId();
    ASSERT_EQ(presentId, presentsBefore + 1);
    const PresentQueue::Present& present = app.presentQueue->slot(app.presentQueue->latestPresentIndex());
    EXPECT_EQ(present.presentId, presentId);
    EXPECT_EQ(present.workloadId, workload);
    EXPECT_TRUE(present.workloadData.empty()) << "a framebuffer a workload drew is shown from its target";
    app.presentQueue->waitForPresentId(presentId);
    EXPECT_GE(app.presentQueue->presentedId(), presentId);
    // The same registers again: nothing changed, nothing new is presented.
    app.updateScreen();
    EXPECT_EQ(app.state->lastPresentId(), presentId);

    // The CPU draws into the shown frame: its upload is drawn into the target by the present.
    rdram.setWord(ColorImage + Width * 2 * 100, 0xF801F801);
    app.updateScreen();
    ASSERT_EQ(app.state->lastPresentId(), presentId + 1);
    app.presentQueue->waitForPresentId(presentId + 1);
    app.presentQueue->waitForPresentThread();
    EXPECT_EQ(app.presentQueue->statistics().appliedRAMUploads, 1u);
    EXPECT_EQ(app.presentQueue->ramUploadsInUse(), 0u);
    // A picture no workload drew: converted from RDRAM into the present's own target and shown.
    const uint64_t rawBefore = app.presentQueue->statistics().rawImagePresents;
    vi[1] = 0x300000 + Width * 2;
    for (uint32_t i = 0; i < Width * Height / 2; i++) rdram.setWord(0x300000 + 4 * i, 0x07C107C1);
    app.updateScreen();
    ASSERT_EQ(app.state->lastPresentId(), presentId + 2);
    EXPECT_FALSE(app.presentQueue->slot(app.presentQueue->latestPresentIndex()).workloadData.empty());
    app.presentQueue->waitForPresentId(presentId + 2);
    app.presentQueue->waitForPresentThread();
    EXPECT_EQ(app.presentQueue->statistics().rawImagePresents, rawBefore + 1);

    // The inspector switches "Render to RAM" off and "Force Branch" on: the next task's state
    // takes both.
    EXPECT_FALSE(app.state->rsp.branchesForced());
    {
        std::lock_guard lock(app.sharedFrameState->configurationMutex);
        app.sharedFrameState->emulatorConfiguration.renderToRAM = false;
        app.sharedFrameState->enhancementConfiguration.f3dexForceBranch = true;
    }
    rdram.writeWords(ListAddress, ListBuilder().end().words());
    app.processDisplayLists(rdram.data(), ListAddress, 0, true);
    EXPECT_FALSE(app.state->copyFramesToRAM());
    EXPECT_TRUE(app.state->rsp.branchesForced());
    app.end();
}

/// The window's pixel at picture point (x, y) of a 320 x 240 picture fitted into it, centred.
struct WindowPicture {
    const velkor::test::Screenshot& shot;
    int left, top, width, height;
    const uint8_t* at(float x, float y) const {
        const float scale = std::min(width / 320.0f, height / 240.0f);
        const int px = left + int((width - 320.0f * scale) / 2 + x * scale);
        const int py = top + int((height - 240.0f * scale) / 2 + y * scale);
        if (px < 0 || py < 0 || px >= int(shot.width) || py >= int(shot.height)) return nullptr;
        return &shot.rgb[(size_t(py) * shot.width + size_t(px)) * 3];
    }
};

// The debugger's "View Depth Buffer" on screen: a paused frame of one pair, a triangle of
// constant Z 0.375 drawn with depth compare and update over a depth image the CPU cleared, shows grey,
// its depth in every channel: the far plane (white) off the triangle, 0.375 on it.
TEST_F(F3DTaskInAWindow, TheDepthViewShowsThePairsDepthImageGrey) {
    Application& app = *made;

    // RDP commands: a green fill, then a shaded, Z-buffered triangle (42, 40), (120, 80),
    // (42, 160) at Z 0.375.
    constexpr uint32_t DepthImage = 0x140000;
    std::vector<uint32_t> w = {
        0xFF100000 | (Width - 1), ColorImage, 0xFE000000, DepthImage,
        0xED000000, (Width * 4) << 12 | Height * 4,
        0xEF300000, 0, 0xF7000000, 0x07C107C1, 0xF6000000 | (Width - 1) << 14 | (Height - 1) << 2, 0,
        0xEF000000, 0x30, 0xFCFFFFFF, 0xFFFE793C,
    };
    std::vector<uint32_t> triangle(28, 0);
    triangle[0] = 0x0D000000 | 160 * 4;
    triangle[1] = (80u * 4) << 16 | 40 * 4;
    triangle[2] = 120u << 16;
    triangle[4] = 42u << 16;
    triangle[8] = 255u << 16 | 64;
    triangle[9] = 0u << 16 | 255;
    triangle[24] = 0x30000000;
    w.insert(w.end(), triangle.begin(), triangle.end());
    w.insert(w.end(), {0xE9000000, 0});
    rdram.writeWords(ListAddress, w);
    // The CPU cleared the depth image to the far plane, as the game does: the pair starts from it.
    rdram.writeWords(DepthImage, std::vector<uint32_t>(Width * Height / 2, 0xFFFCFFFCu));
    app.processDisplayLists(rdram.data(), ListAddress, ListAddress + uint32_t(w.size() * 4), false);
    app.workloadQueue->waitForProcessedWorkload(app.state->lastWorkloadId());

    showFramebuffer();
    app.updateScreen();
    app.presentQueue->waitForPresentId(app.state->lastPresentId());

    DebuggerState& debugger = app.state->inspector.debugger;
    debugger.paused = true;
    debugger.viewFramebuffer = 0;
    debugger.viewDepth = true;
    app.updateScreen();
    app.workloadQueue->waitForProcessedWorkload(app.state->lastWorkloadId());
    app.presentQueue->waitForPresentId(app.state->lastPresentId());
    {
        std::lock_guard lock(app.sharedFrameState->renderTargetMutex);
        EXPECT_TRUE(app.sharedFrameState->debuggerTargetView.depth);
        EXPECT_EQ(app.sharedFrameState->debuggerTargetView.address, DepthImage);
    }

    int left = 0, top = 0, width = 0, height = 0;
    SDL_GetWindowPosition(app.appWindow->sdlWindow(), &left, &top);
    SDL_GetWindowSize(app.appWindow->sdlWindow(), &width, &height);
    ASSERT_GT(width, 0);
    // The picture reaches the screen a moment after its present.
    const uint8_t grey = uint8_t(std::lround(0.375 * 255));
    const std::pair<float, float> on[] = {{60, 100}, {80, 90}, {50, 130}}, off[] = {{100, 140}, {240, 120}, {30, 20}};
    velkor::test::Screenshot shot;
    auto shows = [&](const uint8_t* p, uint8_t value) {
        return p != nullptr && std::abs(int(p[0]) - value) <= 2 && p[0] == p[1] && p[1] == p[2];
    };
    velkor::test::eventually([&] {
        shot = velkor::test::take_screenshot(display);
        const WindowPicture picture{shot, left, top, width, height};
        bool all = !shot.rgb.empty();
        for (const auto& [x, y] : on) all = all && shows(picture.at(x, y), grey);
        for (const auto& [x, y] : off) all = all && shows(picture.at(x, y), 255);
        return all;
    });
    ASSERT_FALSE(shot.rgb.empty());
    const WindowPicture picture{shot, left, top, width, height};
    auto text = [](const uint8_t* p) {
        return p == nullptr ? std::string("outside the screen")
                            : std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
    };
    for (const auto& [x, y] : on) EXPECT_TRUE(shows(picture.at(x, y), grey)) << x << "," << y << ": " << text(picture.at(x, y));
    for (const auto& [x, y] : off) EXPECT_TRUE(shows(picture.at(x, y), 255)) << x << "," << y << ": " << text(picture.at(x, y));

    // The colour image again once the depth view is off.
    debugger.viewDepth = false;
    app.updateScreen();
    app.workloadQueue->waitForProcessedWorkload(app.state->lastWorkloadId());
    {
        std::lock_guard lock(app.sharedFrameState->renderTargetMutex);
        EXPECT_FALSE(app.sharedFrameState->debuggerTargetView.depth);
        EXPECT_EQ(app.sharedFrameState->debuggerTargetView.drawnDepth, nullptr);
    }
    app.end();
}

} // namespace
} // namespace QELD::test
