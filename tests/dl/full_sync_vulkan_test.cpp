// A display list drawn end to end on the software Vulkan driver with the validation layer: RDP
// commands fill a 16-bit framebuffer and draw a shaded triangle, or an F3D list draws a textured
// quad through a projection; the full sync hands the workload and its draw input to the "QELD
// Workload" thread, and the pair's target (read back, or copied into RDRAM) holds
// what was drawn (copied into RDRAM by the next write check); the multisampling is rebuilt between
// draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dl_kit.h"
#include "eventually.h"
#include "qeld/dl/framebuffer_input.h"
#include "qeld/textures/tmem_decoder.h"
#include "vulkan_fixture.h"
#include "workload_rig.h"

namespace QELD::test {
namespace {

constexpr uint32_t Width = 320, Height = 240, ColorImage = 0x100000, ListAddress = 0x60000;

/// A 16 x 16 fill of 16-bit colour `colour` in the top-left corner of the colour image, nothing else.
std::vector<uint32_t> cornerFill(uint32_t colour) {
    return {
        0xFF100000 | (Width - 1), ColorImage,   0xED000000, (Width * 4) << 12 | Height * 4,
        0xEF300000,               0,            0xF7000000, colour << 16 | colour,
        0xF6000000 | 15u << 14 | 15u << 2, 0,   0xE9000000, 0,
    };
}

/// The copy to RAM a full sync put off reaches RDRAM at the next write check, which the next list
/// and the next screen update make first.
void finishCopy(Rig& rig) { rig.state->checkFramebufferWrites(false); }

class FullSyncVulkanTest : public vlarn::test::VulkanTest {
protected:
    void SetUp() override {
        VulkanTest::SetUp();
        if (HasFatalFailure()) return;
        worker = std::make_unique<vlarn::RenderWorker>(device.get(), "Workload Graphics",
                                                       vlarn::RenderCommandListType::DIRECT);
        queueRig = std::make_unique<demo::WorkloadQueueRig>(renderInterface.get(), device.get(), worker.get());
        ASSERT_TRUE(queueRig->shaderLibraryReady);
        ASSERT_TRUE(queueRig->shaderLibrary.setupCommonShaders(renderInterface.get(), device.get(),
                                                               vlarn::RenderMultisampling{}));
        queueRig->rasterShaderCache.setup(device.get(), vlarn::RenderShaderFormat::SPIRV, &queueRig->shaderLibrary,
                                          vlarn::RenderMultisampling{});
        ASSERT_NE(queueRig->rasterShaderCache.uberShader(), nullptr);
        queueRig->rasterShaderCache.uberShader()->waitForPipelines();
        UserConfiguration config;
        config.resolution = UserConfiguration::Resolution::Manual;
        config.resolutionMultiplier = 1.0;
        {
            std::lock_guard lock(shared.configurationMutex);
            shared.configuration = config;
            shared.configurationChanged = true;
        }
        queue = std::make_unique<WorkloadQueue>();
        WorkloadQueueSetup queueSetup = queueRig->setup(&presentQueue, &shared);
        // The frame budget's clock stands still: no frame is ever late, so every in-between frame
        // counted here is drawn however slow the machine is.
        queueSetup.clock = [] { return uint64_t(0); };
        queue->setup(queueSetup);
        StateSetup setup = rig.state->stateSetup();
        setup.workloadQueue = queue.get();
        setup.rasterShaderCache = &queueRig->rasterShaderCache;
        setup.textureCache = &queueRig->textureCache;
        rig.state->setup(setup);
    }
    void TearDown() override {
        queue.reset();
        // The framebuffer records hold their read-backs on the device.
        rig.state->framebufferManager = FramebufferManager();
        queueRig.reset();
        worker.reset();
        VulkanTest::TearDown();
    }

    /// The colour target of the framebuffer at `address` (the pair's) as RGBA8.
    /// Runs raw RDP words `w` as one list and waits until its workload is drawn.
    void runRawAndWait(const std::vector<uint32_t>& w) {
        rig.rdram.writeWords(ListAddress, w);
        const uint64_t id = queue->processedWorkloadId() + 1;
        rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4));
        queue->waitForProcessedWorkload(id);
        queue->waitForIdle();
        finishCopy(rig);
    }

    /// The last interpolation target that holds a picture, or null.
    RenderTarget* lastInterpolationTarget() {
        RenderTarget* last = nullptr;
        std::lock_guard lock(shared.presentMutex);
        for (RenderTarget* target : shared.interpolationTargets) {
            if (target != nullptr && !target->isEmpty()) last = target;
        }
        return last;
    }

    /// Paints `target` opaque red, as a real frame unlike the halfway one would leave it.
    void paintRed(RenderTarget& target) {
        std::lock_guard gpu(queue->gpuMutex());
        vlarn::RenderWorkerExecution execution(worker.get());
        target.makeTextureFramebuffer(worker.get());
        const vlarn::RenderTextureBarrier toWrite = {target.texture.get(), vlarn::RenderTextureLayout::COLOR_WRITE};
        worker->commandList->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toWrite, 1);
        worker->commandList->setFramebuffer(target.textureFramebuffer.get());
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        worker->commandList->clearColor(0, red, nullptr, 0);
        const vlarn::RenderTextureBarrier toRead = {target.texture.get(), vlarn::RenderTextureLayout::SHADER_READ};
        worker->commandList->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
    }

    std::vector<uint8_t> readTarget(uint32_t address = ColorImage) {
        RenderTarget* target = nullptr;
        {
            std::lock_guard lock(shared.renderTargetMutex);
            target = shared.targetPool->findColorTarget(address);
        }
        return readPixels(target);
    }

    /// A single-sampled `Width` x `Height` target as RGBA8; empty without one.
    std::vector<uint8_t> readPixels(const RenderTarget* target) { return readPixels(target, Width, Height); }
    /// A single-sampled target of `width` x `height` as RGBA8; empty without one.
    std::vector<uint8_t> readPixels(const RenderTarget* target, uint32_t width, uint32_t height) {
        if (target == nullptr || target->isEmpty()) return {};
        EXPECT_EQ(target->width, width);
        EXPECT_EQ(target->height, height);
        auto buffer =
            device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(uint64_t(width) * height * 4));
        {
            std::lock_guard gpu(queue->gpuMutex());
            vlarn::RenderWorkerExecution execution(worker.get());
            vlarn::RenderCommandList* list = worker->commandList.get();
            const vlarn::RenderTextureBarrier toCopy = {target->texture.get(), vlarn::RenderTextureLayout::COPY_SOURCE};
            list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
            list->copyTextureRegion(vlarn::RenderTextureCopyLocation::PlacedFootprint(
                                        buffer.get(), vlarn::RenderFormat::R8G8B8A8_UNORM, width, height, 1, width),
                                    vlarn::RenderTextureCopyLocation::Subresource(target->texture.get()), 0, 0, 0,
                                    nullptr);
        }
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        std::memcpy(pixels.data(), buffer->map(), pixels.size());
        buffer->unmap();
        return pixels;
    }

    Rig rig{4u << 20};
    std::unique_ptr<vlarn::RenderWorker> worker;
    std::unique_ptr<demo::WorkloadQueueRig> queueRig;
    SharedQueueResources shared;
    // Never set up: its waits for present ids return at once.
    PresentQueue presentQueue;
    std::unique_ptr<WorkloadQueue> queue;
};

/// RDP commands: an opaque green fill of the whole image, then a shaded triangle (10.5, 10),
/// (10.5, 40), (30, 20) of constant colour (255, 64, 0, 255), and a full sync.
std::vector<uint32_t> fillAndTriangle() {
    std::vector<uint32_t> w = {
        0xFF100000 | (Width - 1), ColorImage,                      // RGBA16 colour image
        0xED000000, (Width * 4) << 12 | Height * 4,                // scissor over the image
        0xEF300000, 0,                                             // fill mode
        0xF7000000, 0x07C107C1,                                    // opaque green
        0xF6000000 | (Width - 1) << 14 | (Height - 1) << 2, 0,     // the whole image
        0xEF000000, 0,                                             // one cycle, no blending
        0xFCFFFFFF, 0xFFFE793C,                                    // shade colour
    };
    std::vector<uint32_t> triangle(24, 0);
    triangle[0] = 0x0C000000 | 40 * 4;
    triangle[1] = (20u * 4) << 16 | 10 * 4;
    triangle[2] = 30u << 16;
    triangle[4] = 10u << 16 | 0x8000;
    triangle[8] = 255u << 16 | 64;
    triangle[9] = 0u << 16 | 255;
    w.insert(w.end(), triangle.begin(), triangle.end());
    w.insert(w.end(), {0xE9000000, 0});
    return w;
}

/// Outside the triangle's box, away from its edges.
bool inBackground(uint32_t x, uint32_t y) { return x < 9 || x > 31 || y < 9 || y > 41; }

/// The RGBA8 pixel at (x, y) of a `Width`-wide picture.
std::vector<uint32_t> rgbaAt(const std::vector<uint8_t>& pixels, uint32_t x, uint32_t y) {
    const uint8_t* p = &pixels[(size_t(y) * Width + x) * 4];
    return std::vector<uint32_t>(p, p + 4);
}

TEST_F(FullSyncVulkanTest, AFillAndAShadedTriangleReachThePairsTarget) {
    runRawAndWait(fillAndTriangle());
    const std::vector<uint8_t> pixels = readTarget();
    ASSERT_EQ(pixels.size(), size_t(Width) * Height * 4);
    auto at = [&](uint32_t x, uint32_t y) { return rgbaAt(pixels, x, y); };
    const std::vector<uint32_t> green = {0, 255, 0, 255}, shade = {255, 64, 0, 255};
    // Inside the triangle, away from its edges, and the background all around it.
    EXPECT_EQ(at(14, 20), shade);
    EXPECT_EQ(at(12, 35), shade);
    EXPECT_EQ(at(24, 20), shade);
    uint32_t wrong = 0;
    for (uint32_t y = 0; y < Height; y++) {
        for (uint32_t x = 0; x < Width; x++) {
            if (!inBackground(x, y)) continue;
            if (at(x, y) != green && wrong++ < 4) ADD_FAILURE() << "background pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0u);
}

using TexturedQuad::MatrixAddress;
using TexturedQuad::paletteEntry;
using TexturedQuad::paletteIndex;
using TexturedQuad::widen5;

TEST_F(FullSyncVulkanTest, ATexturedQuadShowsItsTexelsWhereEachProjectionAndTheGamesScreenEditsPutThem) {
    rig.useF3D();
    TexturedQuad::writeScene(rig.rdram);
    struct Case {
        const char* name;
        float projection[4][4];
        uint32_t type;
        // Screen edits of the four corners moving the quad by this many pixels.
        int32_t moved[2];
    };
    const float perspective[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, -1}, {0, 0, -2, 0}};
    const Case cases[] = {
        {"perspective, w = -z", {}, Perspective, {0, 0}},
        {"orthographic", {{0.2f, 0, 0, 0}, {0, 0.2f, 0, 0}, {0, 0, -0.1f, 0}, {0, 0, 0, 1}}, Orthographic, {0, 0}},
        {"perspective, the corners moved by the game", {}, Perspective, {40, -24}},
    };
    auto makeList = [&](const int32_t (&moved)[2]) {
        ListBuilder list;
        TexturedQuad::appendCommands(list, moved);
        list.fullSync().end();
        return list;
    };

    // The CPU model: 8 pixels a texel from (96, 56); the texture scale 0xFFFF leaves s and t a
    // hair short of 16. Pixels within a pixel of the quad's edges, or whose sampling positions
    // could fall on either side of a texel edge, are left out.
    const double texelsPerPixel = 16.0 * 0xFFFF / 65536.0 / 128.0;
    const std::vector<uint32_t> green = {0, 255, 0, 255};
    auto expectedAt = [&](uint32_t x, uint32_t y, std::vector<uint32_t>& expected) {
        // Quad coordinates, from its unmoved corners.
        const bool inside = x >= 96 && x < 224 && y >= 56 && y < 184;
        const bool nearEdge = x >= 94 && x < 226 && y >= 54 && y < 186;
        if (!inside) {
            expected = green;
            return !nearEdge;
        }
        const double s = (x + 0.5 - 96) * texelsPerPixel, t = (y + 0.5 - 56) * texelsPerPixel;
        const double fs = s - std::floor(s), ft = t - std::floor(t);
        if (fs < 0.15 || fs > 0.85 || ft < 0.15 || ft > 0.85 || x < 97 || x > 222 || y < 57 || y > 182) return false;
        const uint16_t c = paletteEntry(paletteIndex(uint32_t(s), uint32_t(t)));
        expected = {widen5(c >> 11), widen5((c >> 6) & 31), widen5((c >> 1) & 31), 255};
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFixedMatrix(rig.rdram, MatrixAddress, c.type == Perspective ? perspective : c.projection);
        const uint64_t id = queue->processedWorkloadId() + 1;
        rig.run(ListAddress, makeList(c.moved));
        queue->waitForProcessedWorkload(id);
        queue->waitForIdle();
        const FramebufferWorkloadInput& input = queue->drawInput(queue->lastWorkloadIndex());
        ASSERT_EQ(input.pairs.size(), 1u);
        ASSERT_EQ(input.pairs[0].projections.size(), 2u);
        EXPECT_EQ(input.pairs[0].projections[1].type, c.type);

        const std::vector<uint8_t> pixels = readTarget();
        ASSERT_EQ(pixels.size(), size_t(Width) * Height * 4);
        uint32_t wrong = 0, checked = 0;
        std::vector<uint32_t> expected;
        for (uint32_t y = 0; y < Height; y++) {
            for (uint32_t x = 0; x < Width; x++) {
                if (!expectedAt(uint32_t(int32_t(x) - c.moved[0]), uint32_t(int32_t(y) - c.moved[1]), expected)) continue;
                checked++;
                const uint8_t* p = &pixels[(size_t(y) * Width + x) * 4];
                const std::vector<uint32_t> got = {p[0], p[1], p[2], p[3]};
                if (got != expected && wrong++ < 6) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << testing::PrintToString(got)
                                  << ", expected " << testing::PrintToString(expected);
                }
            }
        }
        EXPECT_EQ(wrong, 0u);
        // Six of every eight columns and rows of each texel.
        EXPECT_GE(checked, 16u * 16u * 30u);
    }
}

/// Draws `fillAndTriangle` with copy-to-RAM over RDRAM filled with another pattern, and checks
/// that the full sync left the frame in RDRAM, as the console's 16-bit pixels.
void expectFrameCopiedToRAM(Rig& rig) {
    // What RDRAM held before: the copy must replace all of it.
    for (uint32_t a = 0; a < Width * Height * 2; a += 4) rig.rdram.setWord(ColorImage + a, 0x12345678);
    rig.state->copyToRAMDefault = true;
    const std::vector<uint32_t> w = fillAndTriangle();
    rig.rdram.writeWords(ListAddress, w);
    rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4));
    finishCopy(rig);

    std::vector<uint8_t> bytes(size_t(Width) * Height * 2);
    ASSERT_EQ(copyFromRDRAM(rig.rdram.data(), rig.rdram.size(), ColorImage, bytes.data(), bytes.size()), bytes.size());
    auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &bytes[(size_t(y) * Width + x) * 2];
        return uint32_t(p[0]) << 8 | p[1];
    };
    uint32_t wrong = 0;
    for (uint32_t y = 0; y < Height; y++) {
        for (uint32_t x = 0; x < Width; x++) {
            if (inBackground(x, y) && pixel(x, y) != 0x07C1 && wrong++ < 4) {
                ADD_FAILURE() << "background pixel " << x << "," << y << " is " << std::hex << pixel(x, y);
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
    // (255, 64, 0, 255) in 5 bits a channel, inside the triangle.
    for (const auto& [x, y] : {std::pair{14u, 20u}, {12u, 35u}, {24u, 20u}}) EXPECT_EQ(pixel(x, y), 0xFA01u) << x << "," << y;
    // The screen update then knows the framebuffer as drawn: no upload, no CPU draw.
    const Framebuffer* framebuffer = rig.state->framebufferManager.find(ColorImage);
    ASSERT_NE(framebuffer, nullptr);
    EXPECT_EQ(framebuffer->ramHash, framebuffer->hashRAM(rig.rdram.data(), rig.rdram.size()));
}

TEST_F(FullSyncVulkanTest, WithCopyToRAMTheFrameIsReadBackIntoRDRAM) { expectFrameCopiedToRAM(rig); }

// The full sync hands a copy-to-RAM workload on and returns, so the game's DP done follows, while
// the workload thread has not drawn it yet; the next write check copies the frame.
TEST_F(FullSyncVulkanTest, AFullSyncWithCopyToRAMReturnsBeforeItsWorkloadIsDrawn) {
    std::mutex mutex;
    std::condition_variable released;
    bool drawing = false;
    queue->onRenderFrame = [&](uint64_t, uint32_t) {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return drawing; });
    };
    rig.state->copyToRAMDefault = true;
    const std::vector<uint32_t> w = fillAndTriangle();
    rig.rdram.writeWords(ListAddress, w);
    auto synced = std::async(std::launch::async, [&] { rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4)); });
    const bool returned = synced.wait_for(velkor::test::hang_bound) == std::future_status::ready;
    {
        std::lock_guard lock(mutex);
        drawing = true;
    }
    released.notify_all();
    ASSERT_TRUE(returned) << "the full sync waited for the workload thread to draw its frame";
    finishCopy(rig);
    for (const auto& [x, y] : {std::pair{14u, 20u}, {12u, 35u}, {24u, 20u}}) {
        const uint32_t address = ColorImage + (y * Width + x) * 2;
        EXPECT_EQ(rig.rdram.word(address & ~3u) >> ((address & 2) != 0 ? 0 : 16) & 0xFFFF, 0xFA01u) << x << "," << y;
    }
}

/// Output at 2 Hz, where workloads at 1 Hz (the full sync's rate override) get one in-between
/// frame each; at 30 and 60 a software-drawn frame can outlast its half period and be skipped.
void interpolateAtTwiceTheRate(SharedQueueResources& shared) {
    std::lock_guard lock(shared.configurationMutex);
    shared.configuration.refreshRate = UserConfiguration::RefreshRate::Manual;
    shared.configuration.refreshRateTarget = 2;
    shared.configurationChanged = true;
}

// With interpolation the workload's own picture is its last frame, drawn at full weight (the first
// is halfway from the previous workload): copy-to-RAM reads that one. The test repaints the
// picture that frame left and reads back again: RDRAM takes the repainted picture, while the
// first frame's own target keeps what it drew.
TEST_F(FullSyncVulkanTest, WithInterpolationTheFrameAtFullWeightIsCopiedToRAM) {
    interpolateAtTwiceTheRate(shared);
    std::atomic<uint32_t> interpolatedFrames{0};
    queue->onRenderFrame = [&](uint64_t, uint32_t frameIndex) {
        if (frameIndex > 0) interpolatedFrames++;
    };
    rig.state->refreshRateOverride = 1;
    expectFrameCopiedToRAM(rig);
    queue->waitForIdle();
    ASSERT_EQ(interpolatedFrames.load(), 1u);

    RenderTarget* last = lastInterpolationTarget();
    ASSERT_NE(last, nullptr) << "the shown framebuffer's last frame is in an interpolation target";
    paintRed(*last);
    Framebuffer* framebuffer = rig.state->framebufferManager.find(ColorImage);
    ASSERT_NE(framebuffer, nullptr);
    ASSERT_EQ(queue->readBackFramebuffers({{framebuffer, Height, false}}), 1u);
    ASSERT_TRUE(rig.state->framebufferManager.readbackRowsTo(*framebuffer, rig.rdram.data(), rig.rdram.size(),
                                                             ColorImage, 0, Height));
    std::vector<uint8_t> bytes(size_t(Width) * Height * 2);
    ASSERT_EQ(copyFromRDRAM(rig.rdram.data(), rig.rdram.size(), ColorImage, bytes.data(), bytes.size()), bytes.size());
    uint32_t wrong = 0;
    for (size_t p = 0; p < size_t(Width) * Height; p++) wrong += (uint32_t(bytes[2 * p]) << 8 | bytes[2 * p + 1]) != 0xF801;
    EXPECT_EQ(wrong, 0u);
    const std::vector<uint8_t> first = readTarget();
    ASSERT_EQ(first.size(), size_t(Width) * Height * 4);
    const uint8_t* background = &first[(size_t(100) * Width + 100) * 4];
    EXPECT_EQ(std::vector<uint32_t>(background, background + 4), (std::vector<uint32_t>{0, 255, 0, 255}));
}

// The first frame of an interpolated workload is the halfway one, drawn into the framebuffer's own
// target: the next list that draws into that framebuffer without clearing it starts from the real
// frame, which the copy left in RDRAM (here painted red, unlike the halfway frame's green).
TEST_F(FullSyncVulkanTest, AfterAnInterpolatedFrameTheNextListStartsFromTheRealFrame) {
    interpolateAtTwiceTheRate(shared);
    rig.state->copyToRAMDefault = true;
    rig.state->refreshRateOverride = 1;
    const std::vector<uint32_t> w = fillAndTriangle();
    rig.rdram.writeWords(ListAddress, w);
    rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4));
    queue->waitForAllFrames(rig.state->lastWorkloadId());
    RenderTarget* last = lastInterpolationTarget();
    ASSERT_NE(last, nullptr) << "the shown framebuffer's last frame is in an interpolation target";
    paintRed(*last);
    finishCopy(rig);

    runRawAndWait(cornerFill(0x07C1));
    const std::vector<uint8_t> pixels = readTarget();
    ASSERT_EQ(pixels.size(), size_t(Width) * Height * 4);
    EXPECT_EQ(rgbaAt(pixels, 5, 5), (std::vector<uint32_t>{0, 255, 0, 255})) << "the fill";
    for (const auto& [x, y] : {std::pair{100u, 100u}, {14u, 20u}, {319u, 239u}}) {
        EXPECT_EQ(rgbaAt(pixels, x, y), (std::vector<uint32_t>{255, 0, 0, 255})) << x << "," << y;
    }
}

constexpr uint32_t DepthImage = 0x140000, Untouched = 0x1234;

/// `fillAndTriangle` over depth image `DepthImage` with the triangle Z-buffered at a constant Z
/// of 0.375 and other mode L `otherModeLow` for it.
std::vector<uint32_t> depthTestedTriangle(uint32_t otherModeLow) {
    std::vector<uint32_t> w = fillAndTriangle();
    // The shaded triangle becomes a shaded, Z-buffered one: Z words z, dz/dx, dz/de, dz/dy.
    const size_t triangle = w.size() - 26;
    EXPECT_EQ(w[triangle] >> 24, 0x0Cu);
    w[triangle] |= 0x01000000;
    w.insert(w.end() - 2, {0x30000000, 0, 0, 0});
    w.insert(w.begin() + 2, {0xFE000000, DepthImage});
    const size_t modes = 12;
    EXPECT_EQ(w[modes], 0xEF000000u);
    w[modes + 1] = otherModeLow;
    return w;
}

/// `depthTestedTriangle` drawn with copy-to-RAM over a depth image holding `before`: its bytes in
/// RDRAM after the full sync.
std::vector<uint8_t> drawDepthTriangle(Rig& rig, uint32_t otherModeLow, uint16_t before) {
    const std::vector<uint32_t> w = depthTestedTriangle(otherModeLow);
    rig.state->copyToRAMDefault = true;
    for (uint32_t a = 0; a < Width * Height * 2; a += 4) rig.rdram.setWord(DepthImage + a, before * 0x10001u);
    rig.rdram.writeWords(ListAddress, w);
    rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4));
    finishCopy(rig);
    std::vector<uint8_t> bytes(size_t(Width) * Height * 2);
    EXPECT_EQ(copyFromRDRAM(rig.rdram.data(), rig.rdram.size(), DepthImage, bytes.data(), bytes.size()), bytes.size());
    return bytes;
}

uint32_t depthAt(const std::vector<uint8_t>& bytes, uint32_t x, uint32_t y) {
    const uint8_t* p = &bytes[(size_t(y) * Width + x) * 2];
    return uint32_t(p[0]) << 8 | p[1];
}

/// The inside points of the triangle hold `inside`, everything outside its box `outside`.
void expectDepthImage(const std::vector<uint8_t>& bytes, uint32_t inside, uint32_t outside) {
    for (const auto& [x, y] : {std::pair{14u, 20u}, {12u, 35u}, {24u, 20u}}) {
        EXPECT_EQ(depthAt(bytes, x, y), inside) << x << "," << y;
    }
    uint32_t wrong = 0;
    for (uint32_t y = 0; y < Height; y++) {
        for (uint32_t x = 0; x < Width; x++) {
            if (inBackground(x, y) && depthAt(bytes, x, y) != outside && wrong++ < 4) {
                ADD_FAILURE() << "background depth " << x << "," << y << " is " << std::hex << depthAt(bytes, x, y);
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

void setResolutionMultiplier(SharedQueueResources& shared, double multiplier) {
    std::lock_guard lock(shared.configurationMutex);
    shared.configuration.resolutionMultiplier = multiplier;
    shared.configurationChanged = true;
}

// Copy-to-RAM in each depth mode: a pair that compares or writes depth leaves its depth image in
// RDRAM in the 16-bit depth encoding (3 exponent bits, 11 mantissa bits, 2 delta bits).
TEST_F(FullSyncVulkanTest, APairThatUsesDepthLeavesItsDepthImageInRDRAM) {
    struct Case {
        const char* name;
        uint32_t otherModeLow;
        // The depth image before, as the game left it.
        uint16_t before;
        uint16_t inside, outside;
    };
    // 0.375 is 98304 of 2^18 - 1: exponent 0, mantissa 98304 >> 6. The far plane (1.0) is the
    // largest value, exponent 7 and mantissa 0x7FF.
    const Case cases[] = {
        {"no depth", 0x00, Untouched, Untouched, Untouched},
        {"compare and update over the far plane", 0x30, 0xFFFC, 0x600 << 2, 0xFFFC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectDepthImage(drawDepthTriangle(rig, c.otherModeLow, c.before), c.inside, c.outside);
        const Framebuffer* record = rig.state->framebufferManager.find(DepthImage);
        EXPECT_EQ(record != nullptr && record->usedAsDepth, c.otherModeLow != 0);
    }
}

// At other scales the depth under each console pixel's centre reaches RDRAM unchanged: every pixel
// away from the triangle's edges holds what it holds at scale 1.
TEST_F(FullSyncVulkanTest, ScaledDepthTargetsLeaveTheSameDepthValuesInRDRAMAsAtScaleOne) {
    const std::vector<uint8_t> native = drawDepthTriangle(rig, 0x30, 0xFFFC);
    expectDepthImage(native, 0x600 << 2, 0xFFFC);
    auto awayFromEdges = [&](uint32_t x, uint32_t y) {
        for (uint32_t v = std::max(y, 1u) - 1; v <= std::min(y + 1, Height - 1); v++) {
            for (uint32_t u = std::max(x, 1u) - 1; u <= std::min(x + 1, Width - 1); u++) {
                if (depthAt(native, u, v) != depthAt(native, x, y)) return false;
            }
        }
        return true;
    };
    for (const double multiplier : {2.0, 1.5}) {
        SCOPED_TRACE(testing::Message() << "scale " << multiplier);
        setResolutionMultiplier(shared, multiplier);
        const std::vector<uint8_t> scaled = drawDepthTriangle(rig, 0x30, 0xFFFC);
        expectDepthImage(scaled, 0x600 << 2, 0xFFFC);
        uint32_t wrong = 0, compared = 0;
        for (uint32_t y = 0; y < Height; y++) {
            for (uint32_t x = 0; x < Width; x++) {
                if (!awayFromEdges(x, y)) continue;
                compared++;
                if (depthAt(scaled, x, y) != depthAt(native, x, y) && wrong++ < 4) {
                    ADD_FAILURE() << "depth " << x << "," << y << " is " << std::hex << depthAt(scaled, x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_GT(compared, Width * Height * 99 / 100);
        queue->waitForIdle();
        ASSERT_NE(queue->sharedDepthTarget(), nullptr);
        EXPECT_EQ(queue->sharedDepthTarget()->width, uint32_t(Width * multiplier)) << "made again at the scale";
    }
}

// The game clears its depth image by filling it as the colour image: that pair clears the depth
// target the next pair compares against, and the depth image in RDRAM holds the fill where the
// triangle of `fillAndTriangle` (Z 0.375, compare and update) does not cover it.
TEST_F(FullSyncVulkanTest, AFillOfTheDepthImageClearsTheDepthThatTheNextPairCompares) {
    const std::vector<uint32_t> w = depthTestedTriangle(0x30);
    struct Case {
        const char* name;
        uint16_t fill;
        bool triangleDrawn;
        uint16_t inside;
    };
    // 0 is the nearest depth: nothing passes the compare against it.
    const Case cases[] = {
        {"cleared to the nearest depth", 0x0000, false, 0x0000},
        {"cleared to the far plane", 0xFFFC, true, 0x600 << 2},
    };
    rig.state->copyToRAMDefault = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t a = 0; a < Width * Height * 2; a += 4) rig.rdram.setWord(DepthImage + a, 0x12341234);
        std::vector<uint32_t> list = {
            0xFE000000, DepthImage,                                 // depth image
            0xFF100000 | (Width - 1), DepthImage,                   // drawn as the colour image
            0xED000000, (Width * 4) << 12 | Height * 4,
            0xEF300000, 0,
            0xF7000000, uint32_t(c.fill) << 16 | c.fill,
            0xF6000000 | (Width - 1) << 14 | (Height - 1) << 2, 0,
            0xE7000000, 0,
        };
        list.insert(list.end(), w.begin(), w.end());
        rig.rdram.writeWords(ListAddress, list);
        rig.runRaw(ListAddress, 0, uint32_t(list.size() * 4));
        finishCopy(rig);

        std::vector<uint8_t> depth(size_t(Width) * Height * 2), color(depth.size());
        ASSERT_EQ(copyFromRDRAM(rig.rdram.data(), rig.rdram.size(), DepthImage, depth.data(), depth.size()),
                  depth.size());
        ASSERT_EQ(copyFromRDRAM(rig.rdram.data(), rig.rdram.size(), ColorImage, color.data(), color.size()),
                  color.size());
        auto at = [](const std::vector<uint8_t>& bytes, uint32_t x, uint32_t y) {
            const uint8_t* p = &bytes[(size_t(y) * Width + x) * 2];
            return uint32_t(p[0]) << 8 | p[1];
        };
        for (const auto& [x, y] : {std::pair{14u, 20u}, {12u, 35u}, {24u, 20u}}) {
            EXPECT_EQ(at(depth, x, y), c.inside) << x << "," << y;
            EXPECT_EQ(at(color, x, y), c.triangleDrawn ? 0xFA01u : 0x07C1u) << x << "," << y;
        }
        uint32_t wrong = 0;
        for (uint32_t y = 0; y < Height; y++) {
            for (uint32_t x = 0; x < Width; x++) {
                if (inBackground(x, y) && at(depth, x, y) != c.fill && wrong++ < 4) {
                    ADD_FAILURE() << "background depth " << x << "," << y << " is " << std::hex << at(depth, x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// A framebuffer's target holds what RDRAM held before its first pair draws: the colour the CPU
// left around a small fill, and the depth a Z-compared triangle is tested against.
TEST_F(FullSyncVulkanTest, ANewTargetStartsFromTheRDRAMContentsOfItsFramebuffer) {
    constexpr uint32_t Blue16 = 0x003F;
    for (uint32_t a = 0; a < Width * Height * 2; a += 4) rig.rdram.setWord(ColorImage + a, Blue16 * 0x10001u);
    runRawAndWait(cornerFill(0xF801));
    const std::vector<uint8_t> pixels = readTarget();
    ASSERT_EQ(pixels.size(), size_t(Width) * Height * 4);
    auto at = [&](uint32_t x, uint32_t y) { return rgbaAt(pixels, x, y); };
    EXPECT_EQ(at(5, 5), (std::vector<uint32_t>{255, 0, 0, 255})) << "the fill";
    for (const auto& [x, y] : {std::pair{100u, 100u}, {16u, 5u}, {319u, 239u}}) {
        EXPECT_EQ(at(x, y), (std::vector<uint32_t>{0, 0, 255, 255})) << x << "," << y;
    }

    // The nearest depth everywhere: the triangle at Z 0.375 fails the compare.
    for (uint32_t a = 0; a < Width * Height * 2; a += 4) rig.rdram.setWord(DepthImage + a, 0);
    rig.state->copyToRAMDefault = true;
    const std::vector<uint32_t> w = depthTestedTriangle(0x30);
    rig.rdram.writeWords(ListAddress, w);
    rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4));
    finishCopy(rig);
    auto pixel = [&](uint32_t image, uint32_t x, uint32_t y) {
        const uint32_t address = image + (y * Width + x) * 2;
        return rig.rdram.word(address & ~3u) >> ((address & 2) != 0 ? 0 : 16) & 0xFFFF;
    };
    for (const auto& [x, y] : {std::pair{14u, 20u}, {12u, 35u}, {24u, 20u}}) {
        EXPECT_EQ(pixel(ColorImage, x, y), 0x07C1u) << x << "," << y;
        EXPECT_EQ(pixel(DepthImage, x, y), 0u) << x << "," << y;
    }

    // The CPU clears the depth image to the far plane between the frames: the triangle passes.
    for (uint32_t a = 0; a < Width * Height * 2; a += 4) rig.rdram.setWord(DepthImage + a, 0xFFFCFFFC);
    rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4));
    finishCopy(rig);
    for (const auto& [x, y] : {std::pair{14u, 20u}, {12u, 35u}, {24u, 20u}}) {
        EXPECT_EQ(pixel(ColorImage, x, y), 0xFA01u) << x << "," << y;
        EXPECT_EQ(pixel(DepthImage, x, y), 0x600u << 2) << x << "," << y;
    }
    EXPECT_EQ(pixel(DepthImage, 100, 100), 0xFFFCu);
}

// A target made again at a new scale starts from its framebuffer's RDRAM, never black: with copy
// to RAM the pattern round a 16 x 16 fill survives in RDRAM and in the target, from the workload's
// snapshot; without a snapshot the next full sync uploads all rows.
TEST_F(FullSyncVulkanTest, ATargetMadeAgainAtANewScaleKeepsItsFramebuffersRDRAM) {
    constexpr uint32_t Side = 64;
    // Opaque colours whose channels are 0 or 31, exact at every step.
    auto pattern = [](uint32_t x, uint32_t y) {
        const uint32_t c = (x / 4 + 3 * (y / 4)) % 7 + 1;
        return uint16_t(((c & 1) ? 0xF800 : 0) | ((c & 2) ? 0x07C0 : 0) | ((c & 4) ? 0x003E : 0) | 1);
    };
    const std::vector<uint32_t> fill = {
        0xFF100000 | (Side - 1), ColorImage,   0xED000000, (Side * 4) << 12 | Side * 4,
        0xEF300000,              0,            0xF7000000, 0xF801F801,
        0xF6000000 | 15u << 14 | 15u << 2, 0,  0xE9000000, 0,
    };
    auto expected = [&](uint32_t x, uint32_t y) { return x < 16 && y < 16 ? uint16_t(0xF801) : pattern(x, y); };
    auto rgba = [](uint16_t c) {
        return std::vector<uint32_t>{widen5(c >> 11), widen5((c >> 6) & 31), widen5((c >> 1) & 31), 255};
    };
    struct Case {
        const char* name;
        bool copyToRAM, copyWithGPU;
        // Frames drawn at scale 2 before the target holds the pattern.
        uint32_t framesAtTwo;
    };
    const Case cases[] = {
        {"copy to RAM, snapshot", true, true, 1},
        {"copy to RAM without GPU copies, snapshot", true, false, 1},
        {"no copy to RAM, snapshot", false, true, 1},
        {"no snapshot: the next full sync uploads every row", false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.state->framebufferManager = FramebufferManager();
        EmulatorConfiguration emulator;
        emulator.renderToRAM = c.copyToRAM;
        emulator.copyWithGPU = c.copyWithGPU;
        rig.state->setEmulatorConfiguration(emulator);
        for (uint32_t y = 0; y < Side; y++) {
            for (uint32_t x = 0; x < Side; x += 2) {
                rig.rdram.setWord(ColorImage + (y * Side + x) * 2, uint32_t(pattern(x, y)) << 16 | pattern(x + 1, y));
            }
        }
        setResolutionMultiplier(shared, 1.0);
        runRawAndWait(fill);
        setResolutionMultiplier(shared, 2.0);
        for (uint32_t frame = 0; frame < c.framesAtTwo; frame++) runRawAndWait(fill);

        uint32_t wrong = 0;
        if (c.copyToRAM) {
            for (uint32_t y = 0; y < Side; y++) {
                for (uint32_t x = 0; x < Side; x++) {
                    const uint32_t address = ColorImage + (y * Side + x) * 2;
                    const uint32_t got = rig.rdram.word(address & ~3u) >> ((address & 2) != 0 ? 0 : 16) & 0xFFFF;
                    if (got != expected(x, y) && wrong++ < 4) {
                        ADD_FAILURE() << "RDRAM " << x << "," << y << " is " << std::hex << got;
                    }
                }
            }
        }
        RenderTarget* target = nullptr;
        {
            std::lock_guard lock(shared.renderTargetMutex);
            target = shared.targetPool->findColorTarget(ColorImage);
        }
        const std::vector<uint8_t> pixels = readPixels(target, 2 * Side, 2 * Side);
        ASSERT_EQ(pixels.size(), size_t(4) * Side * Side * 4);
        for (uint32_t y = 0; y < 2 * Side; y++) {
            for (uint32_t x = 0; x < 2 * Side; x++) {
                const uint8_t* p = &pixels[(size_t(y) * 2 * Side + x) * 4];
                const std::vector<uint32_t> got = {p[0], p[1], p[2], p[3]};
                if (got != rgba(expected(x / 2, y / 2)) && wrong++ < 8) {
                    ADD_FAILURE() << "target " << x << "," << y << " is " << testing::PrintToString(got);
                }
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// With the state's own worker the next list after a copy to RAM starts with the RAM changes of
// the colour framebuffers the CPU wrote; a depth image the CPU wrote is uploaded before its pair
// draws instead, and the colour one not a second time.
TEST_F(FullSyncVulkanTest, AfterACopyToRAMTheCPUsWritesReachTheTargetsOnceEach) {
    vlarn::RenderWorker stateWorker(device.get(), "Framebuffer Graphics", vlarn::RenderCommandListType::DIRECT);
    StateSetup setup = rig.state->stateSetup();
    setup.worker = &stateWorker;
    setup.shaderLibrary = &queueRig->shaderLibrary;
    rig.state->setup(setup);
    const std::vector<uint8_t> drawn = drawDepthTriangle(rig, 0x30, 0xFFFC);
    expectDepthImage(drawn, 0x600 << 2, 0xFFFC);

    // The CPU writes a colour pixel and the nearest depth everywhere: the triangle fails the compare.
    rig.rdram.setWord(ColorImage + (100 * Width + 100) * 2, 0xF801F801);
    for (uint32_t a = 0; a < Width * Height * 2; a += 4) rig.rdram.setWord(DepthImage + a, 0);
    std::vector<FramebufferOperation> starts;
    rig.state->fullSyncHook = [&](State& state) {
        pairStartOperations(state.workload(), 0, state.workloadTileCopies, starts);
    };
    const std::vector<uint32_t> w = depthTestedTriangle(0x30);
    rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4));
    finishCopy(rig);
    rig.state->fullSyncHook = nullptr;
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].type, uint32_t(FramebufferOperation::RAMChange));
    EXPECT_EQ(starts[0].address, ColorImage);
    const FramebufferWorkloadInput& input = queue->drawInput(queue->lastWorkloadIndex());
    ASSERT_EQ(input.ramUploads.size(), 1u);
    EXPECT_TRUE(input.ramUploads[0].depth);
    std::vector<uint8_t> depth(size_t(Width) * Height * 2);
    ASSERT_EQ(copyFromRDRAM(rig.rdram.data(), rig.rdram.size(), DepthImage, depth.data(), depth.size()), depth.size());
    expectDepthImage(depth, 0, 0);
    const uint32_t colour = rig.rdram.word(ColorImage + (20 * Width + 14) * 2);
    EXPECT_EQ(colour >> 16, 0x07C1u) << "the triangle is not drawn";
    rig.state->framebufferManager = FramebufferManager();
}

TEST_F(FullSyncVulkanTest, APairOfFewerRowsKeepsTheTargetAndTheRowsItDoesNotDraw) {
    const std::vector<uint32_t> whole = fillAndTriangle();
    rig.rdram.writeWords(ListAddress, whole);
    rig.runRaw(ListAddress, 0, uint32_t(whole.size() * 4));
    // Opaque red over the top 16 rows only.
    const std::vector<uint32_t> top = {
        0xFF100000 | (Width - 1), ColorImage,   0xED000000, (Width * 4) << 12 | 16 * 4,
        0xEF300000,               0,            0xF7000000, 0xF801F801,
        0xF6000000 | (Width - 1) << 14 | 15 << 2, 0, 0xE9000000, 0,
    };
    rig.rdram.writeWords(ListAddress, top);
    rig.runRaw(ListAddress, 0, uint32_t(top.size() * 4));
    queue->waitForProcessedWorkload(rig.state->lastWorkloadId());
    queue->waitForIdle();
    const std::vector<uint8_t> pixels = readTarget();
    ASSERT_EQ(pixels.size(), size_t(Width) * Height * 4);
    auto at = [&](uint32_t x, uint32_t y) { return rgbaAt(pixels, x, y); };
    EXPECT_EQ(at(100, 5), (std::vector<uint32_t>{255, 0, 0, 255}));
    EXPECT_EQ(at(100, 100), (std::vector<uint32_t>{0, 255, 0, 255})) << "the first list's fill stays";
    EXPECT_EQ(at(14, 20), (std::vector<uint32_t>{255, 64, 0, 255})) << "so does its triangle";
}

TEST_F(FullSyncVulkanTest, ScaledTargetsAreReadBackAtTheCentreOfEachConsolePixel) {
    for (const double multiplier : {2.0, 3.0, 1.5}) {
        SCOPED_TRACE(testing::Message() << "scale " << multiplier);
        setResolutionMultiplier(shared, multiplier);
        expectFrameCopiedToRAM(rig);
        queue->waitForIdle();
        std::lock_guard lock(shared.renderTargetMutex);
        const RenderTarget* target = shared.targetPool->findColorTarget(ColorImage);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->width, uint32_t(Width * multiplier)) << "drawn at the scale";
    }
}

TEST_F(FullSyncVulkanTest, RebuildingTheMultisamplingRemakesTheSharedDepthTargetAndTheFixtureStillDraws) {
    const std::vector<uint32_t> w = fillAndTriangle();
    rig.rdram.writeWords(ListAddress, w);
    rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4));
    queue->waitForProcessedWorkload(rig.state->lastWorkloadId());
    queue->waitForIdle();
    ASSERT_NE(queue->sharedDepthTarget(), nullptr);
    EXPECT_EQ(queue->sharedDepthTarget()->width, Width);
    EXPECT_EQ(queue->sharedDepthTarget()->multisampling.sampleCount, 1u);

    const bool locations = device->getCapabilities().sampleLocations;
    UserConfiguration config = rig.state->stateSetup().userConfiguration;
    for (const auto antialiasing : {UserConfiguration::Antialiasing::MSAA4X, UserConfiguration::Antialiasing::None}) {
        config.antialiasing = antialiasing;
        rig.state->setUserConfiguration(config);
        rig.state->rebuildMultisampling();
        const uint32_t samples = locations ? config.msaaSampleCount() : 1;
        EXPECT_EQ(queue->targetMultisampling().sampleCount, samples);
        EXPECT_EQ(rig.state->sampleCountLog2, samples == 4 ? 2u : 0u);
        EXPECT_EQ(queue->sharedDepthTarget(), nullptr) << "made again by the next draw";
    }
    rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4));
    queue->waitForProcessedWorkload(rig.state->lastWorkloadId());
    queue->waitForIdle();
    ASSERT_NE(queue->sharedDepthTarget(), nullptr);
    EXPECT_EQ(queue->sharedDepthTarget()->multisampling.sampleCount, 1u);
    const std::vector<uint8_t> pixels = readTarget();
    ASSERT_EQ(pixels.size(), size_t(Width) * Height * 4);
    const uint8_t* inside = &pixels[(size_t(20) * Width + 14) * 4];
    const uint8_t* outside = &pixels[(size_t(100) * Width + 100) * 4];
    EXPECT_EQ(std::vector<uint32_t>(inside, inside + 4), (std::vector<uint32_t>{255, 64, 0, 255}));
    EXPECT_EQ(std::vector<uint32_t>(outside, outside + 4), (std::vector<uint32_t>{0, 255, 0, 255}));
}

// Two pairs in one frame: the first fills framebuffer A (RGBA16) with one colour left of x = 160
// and another right of it; the second loads 32x16 texels of A around that edge, read with the
// load's format and pixel size, and draws them 1:1 and undithered into B.
constexpr uint32_t SecondImage = 0x200000, Red16 = 0xF801, Blue16 = 0x003F;
constexpr uint32_t BlockW = 32, BlockH = 16, BlockY = 100, DrawX = 20, DrawY = 30;

/// The first load texel column: 16 texels left of the colour edge.
uint32_t blockX(uint32_t loadSiz) { return (160u << 2 >> loadSiz) - 16; }

/// The first pair alone: A filled with `left` left of x = 160 and `right` from there on.
std::vector<uint32_t> fillA(uint32_t left, uint32_t right) {
    return {
        0xFF100000 | (Width - 1), ColorImage,
        0xED000000, (Width * 4) << 12 | Height * 4,
        0xEF300000, 0,                                              // fill mode
        0xF7000000, left << 16 | left,
        0xF6000000 | 159u << 14 | (Height - 1) << 2, 0,
        0xF7000000, right << 16 | right,
        0xF6000000 | (Width - 1) << 14 | (Height - 1) << 2, 160u << 14,
        0xE7000000, 0,
    };
}

/// The second pair alone: B filled black, then `drawnWidth` columns of the block of A drawn into
/// it, wrapping at 1 << `masks` texels (0: clamped).
std::vector<uint32_t> sampleAIntoB(uint32_t loadFmt, uint32_t loadSiz, uint32_t drawnWidth = BlockW, uint32_t masks = 0) {
    const uint32_t line = ((BlockW << loadSiz) >> 1) / 8, x = blockX(loadSiz);
    const uint32_t sl = x * 4, tl = BlockY * 4, sh = (x + BlockW - 1) * 4, th = (BlockY + BlockH - 1) * 4;
    const uint32_t x0 = DrawX * 4, y0 = DrawY * 4, x1 = (DrawX + drawnWidth) * 4, y1 = (DrawY + BlockH) * 4;
    const uint32_t format = loadFmt << 21 | loadSiz << 19;
    return {
        0xFF100000 | (Width - 1), SecondImage,
        0xED000000, (Width * 4) << 12 | Height * 4,
        0xEF300000, 0,
        0xF7000000, 0x00010001,                                     // opaque black
        0xF6000000 | (Width - 1) << 14 | (Height - 1) << 2, 0,
        0xE7000000, 0,
        0xEF0000F0, 0,                                              // one cycle, point sampled, no dither
        0xFCFFFFFF, 0xFFFCF279,                                     // texel 0 straight out
        0xFD000000 | format | ((Width * 4 >> loadSiz) - 1), ColorImage,
        0xF5000000 | format | line << 9, 0x07000000,
        0xE6000000, 0,
        0xF4000000 | sl << 12 | tl, 0x07000000 | sh << 12 | th,
        0xE7000000, 0,
        0xF5000000 | format | line << 9, masks << 4,
        0xF2000000 | sl << 12 | tl, sh << 12 | th,
        0xE4000000 | x1 << 12 | y1, x0 << 12 | y0,
        (x << 5) << 16 | (BlockY << 5), 1u << 26 | 1u << 10,
        0xE9000000, 0,
    };
}

std::vector<uint32_t> fillThenSample(uint32_t loadFmt, uint32_t loadSiz, uint32_t left = Red16, uint32_t right = Blue16) {
    std::vector<uint32_t> w = fillA(left, right);
    const std::vector<uint32_t> b = sampleAIntoB(loadFmt, loadSiz);
    w.insert(w.end(), b.begin(), b.end());
    return w;
}

/// Every pixel of the `columns` drawn columns of the block shows RGB `texel(i)` of its load texel
/// column i, and the pixels around it B's black; reports the first few that do not.
void expectBlock(const std::vector<uint8_t>& pixels, std::vector<uint32_t> (*texel)(uint32_t, uint32_t, uint32_t),
                 uint32_t left, uint32_t right, uint32_t columns = BlockW) {
    ASSERT_EQ(pixels.size(), size_t(Width) * Height * 4);
    uint32_t wrong = 0;
    for (uint32_t y = DrawY - 1; y <= DrawY + BlockH; y++) {
        for (uint32_t x = DrawX - 1; x <= DrawX + columns; x++) {
            const bool inside = x >= DrawX && x < DrawX + columns && y >= DrawY && y < DrawY + BlockH;
            const std::vector<uint32_t> expected = inside ? texel(x - DrawX, left, right) : std::vector<uint32_t>{0, 0, 0};
            const uint8_t* p = &pixels[(size_t(y) * Width + x) * 4];
            const std::vector<uint32_t> got(p, p + 3);
            if (got != expected && wrong++ < 4) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << testing::PrintToString(got) << ", expected "
                              << testing::PrintToString(expected);
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

/// Load texel i of the block as RGBA16: the colour of A's pixel.
std::vector<uint32_t> rgba16Texel(uint32_t i, uint32_t left, uint32_t right) {
    const uint32_t v = i < 16 ? left : right;
    auto channel = [](uint32_t bits) { return (bits * 255 + 15) / 31; };
    return {channel(v >> 11 & 31), channel(v >> 6 & 31), channel(v >> 1 & 31)};
}

/// Load texel i as I8: each 16-bit pixel is two intensities, its high byte first.
std::vector<uint32_t> i8Texel(uint32_t i, uint32_t left, uint32_t right) {
    const uint32_t v = ((i < 16 ? left : right) >> ((i & 1) == 0 ? 8 : 0)) & 0xFF;
    return {v, v, v};
}

// With copy-to-RAM a pair that samples a framebuffer no tile copy covers is drawn in a pass of its
// own, after the pairs before it reached RDRAM: its texture, hashed from RDRAM then, shows the
// first pair's colours and not what RDRAM held before the frame. Without batching ("Copy with
// GPU" off, which makes no tile copies either) every pair is its own pass.
TEST_F(FullSyncVulkanTest, APairInASeparatePassSamplesWhatTheEarlierPairsLeftInRDRAM) {
    struct Case {
        const char* name;
        bool batching;
        uint32_t drawnWidth, masks;
        std::vector<uint32_t> passStarts;
        size_t operations;
    };
    const Case cases[] = {
        {"40 columns wrapping at 64: the tile copy falls short", true, BlockW + 8, 6, {1}, 1},
        {"no batching", false, BlockW, 0, {1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorConfiguration config;
        config.copyWithGPU = c.batching;
        rig.state->setEmulatorConfiguration(config);
        // Opaque green in A until the first pair's frame replaces it.
        for (uint32_t a = 0; a < Width * Height * 2; a += 4) rig.rdram.setWord(ColorImage + a, 0x07C107C1);
        std::vector<uint32_t> w = fillA(Red16, Blue16);
        const std::vector<uint32_t> b = sampleAIntoB(0, 2, c.drawnWidth, c.masks);
        w.insert(w.end(), b.begin(), b.end());
        rig.rdram.writeWords(ListAddress, w);
        rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4));
        queue->waitForIdle();
        const Workload& workload = queue->workload(queue->lastWorkloadIndex());
        EXPECT_EQ(workload.separatePassStarts, c.passStarts);
        const FramebufferWorkloadInput& input = queue->drawInput(queue->lastWorkloadIndex());
        ASSERT_EQ(input.pairs.size(), 2u);
        EXPECT_EQ(input.pairs[1].operations.size(), c.operations);
        expectBlock(readTarget(SecondImage), rgba16Texel, Red16, Blue16, c.drawnWidth);
    }
}

// Drawn pass by pass and shown at twice its rate: each pass after the first samples what the real
// frame drew (not the last in-between frame, which holds the previous workload's colours), and the
// in-between frames follow the last pass. Two workloads with A's colours swapped.
TEST_F(FullSyncVulkanTest, WithInterpolationEachPassSamplesWhatTheRealFrameLeftInRDRAM) {
    interpolateAtTwiceTheRate(shared);
    std::atomic<uint32_t> interpolatedFrames{0};
    queue->onRenderFrame = [&](uint64_t, uint32_t frameIndex) {
        if (frameIndex > 0) interpolatedFrames++;
    };
    EmulatorConfiguration config;
    config.copyWithGPU = false;
    rig.state->setEmulatorConfiguration(config);
    rig.state->refreshRateOverride = 1;
    const uint32_t colours[][2] = {{Red16, Blue16}, {Blue16, Red16}};
    for (uint32_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        std::vector<uint32_t> w = fillA(colours[i][0], colours[i][1]);
        const std::vector<uint32_t> b = sampleAIntoB(0, 2);
        w.insert(w.end(), b.begin(), b.end());
        rig.rdram.writeWords(ListAddress, w);
        rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4));
        queue->waitForAllFrames(rig.state->lastWorkloadId());
        queue->waitForIdle();
        // The first workload's last frame is its in-between one, drawn at full weight.
        if (i == 0) {
            ASSERT_EQ(interpolatedFrames.load(), 1u);
        }
        EXPECT_EQ(queue->workload(queue->lastWorkloadIndex()).separatePassStarts, std::vector<uint32_t>{1});
        expectBlock(readTarget(SecondImage), rgba16Texel, colours[i][0], colours[i][1]);
    }
}

TEST_F(FullSyncVulkanTest, APairSamplingAnEarlierPairsFramebufferShowsItsColoursThroughATileCopy) {
    struct Case {
        const char* name;
        uint32_t fmt, siz;
        uint32_t operations;
        std::vector<uint32_t> (*texel)(uint32_t, uint32_t, uint32_t);
    };
    const Case cases[] = {
        {"RGBA16 as drawn: a tile copy", 0, 2, 1, rgba16Texel},
        {"I8 of the 16-bit pixels: a reinterpretation", 4, 1, 2, i8Texel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> w = fillThenSample(c.fmt, c.siz);
        rig.rdram.writeWords(ListAddress, w);
        const uint64_t epoch = rig.state->framebufferManager.currentEpoch();
        rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4));
        queue->waitForProcessedWorkload(rig.state->lastWorkloadId());
        queue->waitForIdle();
        EXPECT_EQ(rig.state->framebufferManager.currentEpoch(), epoch + 1) << "one frame, one epoch";
        const FramebufferWorkloadInput& input = queue->drawInput(queue->lastWorkloadIndex());
        ASSERT_EQ(input.pairs.size(), 2u);
        EXPECT_TRUE(input.pairs[0].operations.empty());
        ASSERT_EQ(input.pairs[1].operations.size(), c.operations);
        EXPECT_EQ(input.pairs[1].operations.back().type,
                  uint32_t(c.operations == 1 ? FramebufferOperation::TileCopyMake : FramebufferOperation::Reinterpretation));
        expectBlock(readTarget(SecondImage), c.texel, Red16, Blue16);
    }
}

TEST_F(FullSyncVulkanTest, ExactSixteenBitColoursComeBackUnchangedThroughAReinterpretation) {
    // Channels a step off 0 and 31 and in between (their 8-bit forms round both ways), both alphas.
    const uint32_t colours[][2] = {{0x0843, 0x7BDE}, {0x8C63, 0x4211}, {0xF7BD, 0x0001}, {0x1084, 0xEF7B}};
    for (const auto& pair : colours) {
        SCOPED_TRACE(testing::Message() << std::hex << pair[0] << " and " << pair[1]);
        const std::vector<uint32_t> w = fillThenSample(4, 1, pair[0], pair[1]);
        rig.rdram.writeWords(ListAddress, w);
        rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4));
        queue->waitForProcessedWorkload(rig.state->lastWorkloadId());
        queue->waitForIdle();
        expectBlock(readTarget(SecondImage), i8Texel, pair[0], pair[1]);
    }
}

// A frame at another scale that only samples A: A's target grows for the copy, and what it shows
// comes from A's RDRAM as the frame before left it.
TEST_F(FullSyncVulkanTest, ATargetGrownForATileCopyStartsFromItsFramebuffersRDRAM) {
    rig.state->copyToRAMDefault = true;
    const std::vector<uint32_t> first = fillThenSample(0, 2);
    rig.rdram.writeWords(ListAddress, first);
    rig.runRaw(ListAddress, 0, uint32_t(first.size() * 4));
    auto pixel = [&](uint32_t address, uint32_t x, uint32_t y) {
        uint8_t p[2];
        copyFromRDRAM(rig.rdram.data(), rig.rdram.size(), address + (y * Width + x) * 2, p, 2);
        return uint32_t(p[0]) << 8 | p[1];
    };
    ASSERT_EQ(pixel(ColorImage, 150, BlockY), Red16) << "A is in RDRAM";
    ASSERT_EQ(pixel(ColorImage, 170, BlockY), Blue16);
    {
        std::lock_guard lock(shared.configurationMutex);
        shared.configuration.resolutionMultiplier = 2.0;
        shared.configurationChanged = true;
    }
    const std::vector<uint32_t> second = sampleAIntoB(0, 2);
    rig.rdram.writeWords(ListAddress, second);
    rig.runRaw(ListAddress, 0, uint32_t(second.size() * 4));
    queue->waitForIdle();
    const FramebufferWorkloadInput& input = queue->drawInput(queue->lastWorkloadIndex());
    ASSERT_EQ(input.pairs.size(), 1u);
    ASSERT_EQ(input.pairs[0].operations.size(), 1u);
    EXPECT_EQ(input.pairs[0].operations[0].type, uint32_t(FramebufferOperation::TileCopyMake))
        << "a copy of an earlier epoch is made again";
    {
        std::lock_guard lock(shared.renderTargetMutex);
        const RenderTarget* target = shared.targetPool->findColorTarget(ColorImage);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->width, 2 * Width) << "grown for the copy";
    }
    uint32_t wrong = 0;
    for (uint32_t y = DrawY - 1; y <= DrawY + BlockH; y++) {
        for (uint32_t x = DrawX - 1; x <= DrawX + BlockW; x++) {
            const bool inside = x >= DrawX && x < DrawX + BlockW && y >= DrawY && y < DrawY + BlockH;
            const uint32_t expected = !inside ? 0x0001 : x - DrawX < 16 ? Red16 : Blue16;
            if (pixel(SecondImage, x, y) != expected && wrong++ < 4) {
                ADD_FAILURE() << "B at " << x << "," << y << " is " << std::hex << pixel(SecondImage, x, y)
                              << ", expected " << expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// A workload shown at twice its rate: its in-between frame draws both pairs again into targets of
// its own and makes the tile copy again from its own picture of A, so B's block shows A's colours
// there too, while the real frame's targets keep what it drew.
TEST_F(FullSyncVulkanTest, AnInterpolatedFramesSamplingPairShowsTheEarlierPairsColours) {
    interpolateAtTwiceTheRate(shared);
    std::atomic<uint32_t> interpolatedFrames{0};
    // Set before a frame is drawn: the queue reads it on its thread.
    queue->onRenderFrame = [&](uint64_t, uint32_t frameIndex) {
        if (frameIndex > 0) interpolatedFrames++;
    };
    const std::vector<uint32_t> w = fillThenSample(0, 2);
    rig.rdram.writeWords(ListAddress, w);
    rig.state->refreshRateOverride = 1;
    rig.runRaw(ListAddress, 0, uint32_t(w.size() * 4));
    queue->waitForAllFrames(rig.state->lastWorkloadId());
    queue->waitForIdle();
    ASSERT_EQ(interpolatedFrames.load(), 1u);

    // B is the shown framebuffer: the in-between frame drew it into an interpolation target.
    std::vector<const RenderTarget*> drawn;
    {
        std::lock_guard lock(shared.presentMutex);
        for (const RenderTarget* target : shared.interpolationTargets) {
            if (target != nullptr && !target->isEmpty()) drawn.push_back(target);
        }
    }
    ASSERT_EQ(drawn.size(), 1u);
    {
        SCOPED_TRACE("the in-between frame");
        expectBlock(readPixels(drawn[0]), rgba16Texel, Red16, Blue16);
    }
    SCOPED_TRACE("the real frame");
    expectBlock(readTarget(SecondImage), rgba16Texel, Red16, Blue16);
}

// A 16-bit YUV texture loaded from RDRAM and drawn 1:1 by a texture rectangle whose texture filter
// converts (the other mode's conversion field 0) with SETCONVERT's K0-K5: the pixels, the CPU
// decoder's table of the same TMEM and the values worked out by hand from the conversion formula
// (see the TMEM decoder's test) agree. The colour image is 32-bit, so nothing is dithered.
TEST_F(FullSyncVulkanTest, YUVTexelsAreConvertedWithTheDrawsConstantsAsTheCPUDecoderConvertsThem) {
    constexpr uint32_t TexAddress = 0x300000, TW = 8, TH = 2, X = 40, Y = 20;
    // Texel pairs U, Y0, V, Y1 in RDRAM order, four a row.
    const uint8_t pairs[8][4] = {{128, 16, 128, 235}, {200, 150, 60, 90}, {40, 120, 220, 200}, {90, 60, 90, 255},
                                 {255, 128, 0, 0},    {0, 77, 255, 180},  {150, 210, 170, 33}, {110, 99, 140, 101}};
    const std::vector<std::vector<uint32_t>> byHand = {
        {16, 16, 16, 16},     {235, 235, 235, 235}, {57, 173, 255, 150}, {0, 113, 215, 90},
        {246, 86, 0, 120},    {255, 166, 47, 200},  {8, 99, 0, 60},      {203, 255, 189, 255},
        {0, 174, 255, 128},   {0, 46, 221, 0},      {251, 32, 0, 77},    {255, 135, 0, 180},
        {255, 174, 248, 210}, {91, 0, 71, 33},      {115, 97, 68, 99},   {117, 99, 70, 101},
    };
    for (uint32_t p = 0; p < 8; p++) {
        rig.rdram.setWord(TexAddress + 4 * p, uint32_t(pairs[p][0]) << 24 | uint32_t(pairs[p][1]) << 16 |
                                                  uint32_t(pairs[p][2]) << 8 | pairs[p][3]);
    }
    const int32_t k[6] = {175, 0x200 - 43, 0x200 - 89, 222, 114, 42};
    const uint32_t yuv16 = 1u << 21 | 2u << 19, line = TW * 2 / 8;
    const uint32_t lr = (TW - 1) * 4 << 12 | (TH - 1) * 4;
    const std::vector<uint32_t> w = {
        0xFF180000 | (Width - 1), ColorImage,                   // RGBA32 colour image
        0xED000000, (Width * 4) << 12 | Height * 4,
        0xEF300000, 0,
        0xF7000000, 0x000000FF,                                 // opaque black
        0xF6000000 | (Width - 1) << 14 | (Height - 1) << 2, 0,
        0xE7000000, 0,
        0xEF0000F0, 0,                                          // one cycle, point sampled, converting
        0xFCFFFFFF, 0xFFFCF279,                                 // texel 0 straight out
        0xEC000000 | uint32_t(k[0]) << 13 | uint32_t(k[1]) << 4 | uint32_t(k[2]) >> 5,
        uint32_t(k[2] & 31) << 27 | uint32_t(k[3]) << 18 | uint32_t(k[4]) << 9 | uint32_t(k[5]),
        0xFD000000 | yuv16 | (TW - 1), TexAddress,
        0xF5000000 | yuv16 | line << 9, 0x07000000,
        0xE6000000, 0,
        0xF4000000, 0x07000000 | lr,
        0xE7000000, 0,
        0xF5000000 | yuv16 | line << 9, 0,
        0xF2000000, lr,
        0xE4000000 | (X + TW) * 4 << 12 | (Y + TH) * 4, X * 4 << 12 | Y * 4,
        0, 1u << 26 | 1u << 10,
        0xE9000000, 0,
    };
    runRawAndWait(w);

    TileDescriptor tile;
    tile.fmt = 1;
    tile.siz = 2;
    tile.line = line;
    std::vector<uint8_t> cpu(TW * TH * 4);
    ASSERT_EQ(decodeTMEM(rig.state->rdp.tmem, tile, TW, TH, 0, cpu.data(), k), TMEMDecodeResult::Ok);
    const std::vector<uint8_t> pixels = readTarget();
    ASSERT_EQ(pixels.size(), size_t(Width) * Height * 4);
    for (uint32_t t = 0; t < TH; t++) {
        for (uint32_t s = 0; s < TW; s++) {
            const std::vector<uint32_t>& expected = byHand[t * TW + s];
            const auto texel = cpu.begin() + (t * TW + s) * 4;
            EXPECT_EQ(std::vector<uint32_t>(texel, texel + 4), expected) << "CPU texel " << s << "," << t;
            EXPECT_EQ(rgbaAt(pixels, X + s, Y + t), expected) << "pixel of texel " << s << "," << t;
        }
    }
}

// Texture rectangles at multipliers 1-4 in each 2-D mode: a scaled one (dsdx 0.75), 1:1 ones from
// s = 0 and s = 0.75, a mirrored one (dsdx -1 from s = 15) and a copy-mode one, point sampled from
// a 16 x 16 texture whose texel (s, t) has red 2s and green 2t + 1 (5 bits). Not upscaled, each
// console pixel shows what it shows at 1x, blown up pixel for pixel; upscaled, each target pixel
// shows the texel at its own position; every rectangle covers all target pixels of its console
// pixels (copy mode's lower-right edge included).
TEST_F(FullSyncVulkanTest, RectanglesAboveNativeResolutionShowTheirTexelsAsAtOneOrAtTheirOwnPositions) {
    constexpr uint32_t Side = 64, Rows = 32, TexAddress = 0x300000, X = 4, W = 12, H = 4;
    using Upscale2D = UserConfiguration::Upscale2D;
    for (uint32_t t = 0; t < 16; t++) {
        for (uint32_t s = 0; s < 16; s += 2) {
            auto texel = [&](uint32_t u) { return uint32_t(2 * u) << 11 | uint32_t(2 * t + 1) << 6 | 15u << 1 | 1u; };
            rig.rdram.setWord(TexAddress + (t * 16 + s) * 2, texel(s) << 16 | texel(s + 1));
        }
    }
    struct Rect {
        const char* name;
        bool copy;
        int32_t s;      // 10.5
        int16_t dsdx;   // 5.10
        bool scaled;    // steps other than +-1.0
    };
    const Rect rects[] = {
        {"scaled, dsdx 0.75", false, 0, 0x300, true},
        {"1:1 from s = 0", false, 0, 0x400, false},
        {"1:1 from s = 0.75", false, 24, 0x400, false},
        {"mirrored from s = 15", false, 15 * 32, -0x400, false},
        {"copy mode", true, 0, 0x1000, false},
    };
    auto top = [](uint32_t r) { return 2 + 6 * r; };
    std::vector<uint32_t> w = {
        0xFF180000 | (Side - 1), ColorImage,                   // RGBA32: nothing dithered
        0xED000000, (Side * 4) << 12 | Rows * 4,
        0xEF300000, 0,
        0xF7000000, 0x000000FF,                                // opaque black
        0xF6000000 | (Side - 1) << 14 | (Rows - 1) << 2, 0,
        0xE7000000, 0,
        0xFCFFFFFF, 0xFFFCF279,                                // texel 0 straight out
        0xFD100000 | 15, TexAddress,                           // RGBA16, 16 wide
        0xF5100000 | 4u << 9, 0x07000000,
        0xE6000000, 0,
        0xF4000000, 0x07000000 | (15u * 4) << 12 | 15u * 4,
        0xE7000000, 0,
        0xF5100000 | 4u << 9, 2u << 18 | 2u << 8,              // clamped both ways
        0xF2000000, (15u * 4) << 12 | 15u * 4,
    };
    for (uint32_t r = 0; r < std::size(rects); r++) {
        const Rect& rect = rects[r];
        // Copy mode's lower-right edge is the last pixel's (the command adds three quarters).
        const uint32_t lrx = rect.copy ? (X + W - 1) * 4 : (X + W) * 4;
        const uint32_t lry = rect.copy ? (top(r) + H - 1) * 4 : (top(r) + H) * 4;
        w.insert(w.end(), {rect.copy ? 0xEF2000F0u : 0xEF0000F0u, 0, 0xE4000000 | lrx << 12 | lry,
                           X * 4 << 12 | top(r) * 4, uint32_t(rect.s) << 16,
                           uint32_t(uint16_t(rect.dsdx)) << 16 | 0x400});
        w.insert(w.end(), {0xE7000000, 0});
    }
    w.insert(w.end(), {0xE9000000, 0});

    // The texel of rectangle r at console coordinates (u, v) from its corner, clamped to the tile.
    auto texelAt = [&](const Rect& rect, double u, double v) {
        const double step = rect.copy ? 1.0 : rect.dsdx / 1024.0;
        auto texel = [](double coordinate) { return std::clamp<int64_t>(std::llround(coordinate * 32.0) >> 5, 0, 15); };
        const int64_t s = texel(rect.s / 32.0 + u * step), t = texel(v);
        return std::vector<uint32_t>{widen5(uint32_t(2 * s)), widen5(uint32_t(2 * t + 1)), widen5(15)};
    };
    for (const Upscale2D mode : {Upscale2D::Original, Upscale2D::ScaledOnly, Upscale2D::All}) {
        UserConfiguration user = rig.state->stateSetup().userConfiguration;
        user.upscale2D = mode;
        rig.state->setUserConfiguration(user);
        for (const uint32_t k : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", scale " << k);
            setResolutionMultiplier(shared, double(k));
            runRawAndWait(w);
            RenderTarget* target = nullptr;
            {
                std::lock_guard lock(shared.renderTargetMutex);
                target = shared.targetPool->findColorTarget(ColorImage);
            }
            const std::vector<uint8_t> pixels = readPixels(target, Side * k, Rows * k);
            ASSERT_EQ(pixels.size(), size_t(Side) * Rows * k * k * 4);
            uint32_t wrong = 0;
            for (uint32_t y = 0; y < Rows * k; y++) {
                for (uint32_t x = 0; x < Side * k; x++) {
                    std::vector<uint32_t> expected = {0, 0, 0};
                    const char* in = "background";
                    for (uint32_t r = 0; r < std::size(rects); r++) {
                        const Rect& rect = rects[r];
                        if (x < X * k || x >= (X + W) * k || y < top(r) * k || y >= (top(r) + H) * k) continue;
                        const bool upscaled = mode == Upscale2D::All || (mode == Upscale2D::ScaledOnly && rect.scaled);
                        in = rect.name;
                        expected = upscaled ? texelAt(rect, (double(x) - X * k) / k, (double(y) - top(r) * k) / k)
                                            : texelAt(rect, double(x / k - X), double(y / k - top(r)));
                    }
                    const uint8_t* p = &pixels[(size_t(y) * Side * k + x) * 4];
                    const std::vector<uint32_t> got = {p[0], p[1], p[2]};
                    if (got != expected && wrong++ < 6) {
                        ADD_FAILURE() << in << ": pixel " << x << "," << y << " is " << testing::PrintToString(got)
                                      << ", expected " << testing::PrintToString(expected);
                    }
                }
            }
            EXPECT_EQ(wrong, 0u);
        }
    }
}

} // namespace
} // namespace QELD::test
