// A workload drawn by the "QELD Workload" thread on the software Vulkan driver with the
// validation layer: its target has the frame's scale and holds what the pair's draws put there.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "vulkan_fixture.h"
#include "watchdog.h"
#include "workload_rig.h"

namespace QELD::test {
namespace {

class RenderFrameVulkanTest : public vlarn::test::VulkanTest {
protected:
    void SetUp() override {
        VulkanTest::SetUp();
        if (HasFatalFailure()) return;
        worker = std::make_unique<vlarn::RenderWorker>(device.get(), "Workload Graphics",
                                                       vlarn::RenderCommandListType::DIRECT);
        rig = std::make_unique<demo::WorkloadQueueRig>(renderInterface.get(), device.get(), worker.get());
        ASSERT_TRUE(rig->shaderLibraryReady);
        queue = std::make_unique<WorkloadQueue>();
    }
    void TearDown() override {
        queue.reset();
        presentQueue.reset();
        rig.reset();
        worker.reset();
        VulkanTest::TearDown();
    }

    /// Reads a 4-byte-a-pixel texture back.
    std::vector<uint8_t> readBack(vlarn::RenderTexture* texture, uint32_t width, uint32_t height) {
        const uint32_t pitch = width * 4;
        auto buffer = device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(uint64_t(pitch) * height));
        {
            std::lock_guard gpu(queue->gpuMutex());
            vlarn::RenderWorkerExecution execution(worker.get());
            vlarn::RenderCommandList* list = worker->commandList.get();
            const vlarn::RenderTextureBarrier toCopy = {texture, vlarn::RenderTextureLayout::COPY_SOURCE};
            list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
            list->copyTextureRegion(vlarn::RenderTextureCopyLocation::PlacedFootprint(
                                        buffer.get(), vlarn::RenderFormat::R8G8B8A8_UNORM, width, height, 1, width),
                                    vlarn::RenderTextureCopyLocation::Subresource(texture), 0, 0, 0, nullptr);
        }
        std::vector<uint8_t> pixels(size_t(pitch) * height);
        memcpy(pixels.data(), buffer->map(), pixels.size());
        buffer->unmap();
        return pixels;
    }

    void start(bool idleWork) {
        UserConfiguration config;
        config.resolution = UserConfiguration::Resolution::Manual;
        config.resolutionMultiplier = 2.0;
        config.idleWorkActive = idleWork;
        {
            std::lock_guard lock(shared.configurationMutex);
            shared.configuration = config;
            shared.configurationChanged = true;
        }
        WorkloadQueueSetup setup = rig->setup(presentQueue.get(), &shared);
        // The software driver is a device of CPU type, where the idle thread sends nothing unless
        // asked: asked here, so that the validation layer sees the dispatch beside the frames.
        if (idleWork) setup.idleDispatches = true;
        queue->setup(setup);
    }

    /// Hands over one workload of a 320 x 240 pair, filled with `fill` (RGBA8) when not 0, and
    /// waits until it was drawn.
    Workload& drawOne(uint64_t workloadId, uint32_t fill = 0) {
        const uint32_t index = queue->currentWorkloadIndex();
        Workload& workload = queue->workload(index);
        demo::fillOnePairWorkload(workload, workloadId, 0, 30, 0x100000);
        FramebufferWorkloadInput& input = queue->drawInput(index);
        if (fill != 0) {
            demo::addWholeFill(workload, input, fill);
        } else {
            input = FramebufferWorkloadInput{};
        }
        workload.drawData.positions.assign(300, {1.0f, 2.0f, 3.0f});
        workload.drawData.transformIndices.assign(300, 0);
        workload.drawData.triangleIndices.assign(300, 1);
        queue->advanceToNextWorkload();
        queue->waitForProcessedWorkload(workloadId);
        queue->waitForIdle();
        return workload;
    }

    /// Pixels of the 640 x 480 colour target at `address` that are not `rgba`; every pixel when
    /// there is no such target.
    size_t pixelsOtherThan(uint32_t address, const uint8_t rgba[4]) {
        RenderTarget* target = nullptr;
        {
            std::lock_guard lock(shared.renderTargetMutex);
            target = shared.targetPool != nullptr ? shared.targetPool->findColorTarget(address) : nullptr;
        }
        if (target == nullptr) return size_t(640) * 480;
        const std::vector<uint8_t> pixels = readBack(target->texture.get(), 640, 480);
        size_t wrong = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) wrong += memcmp(&pixels[i], rgba, 4) != 0;
        return wrong;
    }

    Watchdog watchdog;
    std::unique_ptr<vlarn::RenderWorker> worker;
    std::unique_ptr<demo::WorkloadQueueRig> rig;
    SharedQueueResources shared;
    // Never set up: its waits for present ids return at once.
    std::unique_ptr<PresentQueue> presentQueue = std::make_unique<PresentQueue>();
    std::unique_ptr<WorkloadQueue> queue;
};

TEST_F(RenderFrameVulkanTest, APairAtScaleTwoHoldsItsFill) {
    start(false);
    const Workload& workload = drawOne(0x1234, 0x3412A0FF);

    EXPECT_EQ(rig->textureCache.lockCount(), 0);
    RenderTarget* target = nullptr;
    {
        std::lock_guard lock(shared.renderTargetMutex);
        ASSERT_NE(shared.targetPool, nullptr);
        target = shared.targetPool->findColorTarget(0x100000);
        ASSERT_NE(target, nullptr);
    }
    EXPECT_EQ(target->width, 640u);
    EXPECT_EQ(target->height, 480u);
    EXPECT_EQ(target->resolutionScale[0], 2.0f);
    EXPECT_EQ(target->format, vlarn::RenderFormat::R8G8B8A8_UNORM);
    const std::vector<uint8_t> pixels = readBack(target->texture.get(), 640, 480);
    const uint8_t expected[4] = {0x34, 0x12, 0xA0, 0xFF};
    size_t wrong = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) wrong += memcmp(&pixels[i], expected, 4) != 0;
    EXPECT_EQ(wrong, 0u);
    // The draw data went to the GPU and its output buffers were sized.
    EXPECT_NE(workload.drawBuffers[0].defaultBuffer, nullptr);
    EXPECT_EQ(workload.drawRanges[0].first, 900u);
    EXPECT_EQ(workload.outputBuffers[0].capacity, 7424u);
}

} // namespace
} // namespace QELD::test

namespace QELD::test {
namespace {

// A target made for a pair that draws nothing holds opaque black, not what its memory had.
TEST_F(RenderFrameVulkanTest, ANewTargetWithoutDrawsIsBlack) {
    start(false);
    drawOne(7);
    RenderTarget* target = nullptr;
    {
        std::lock_guard lock(shared.renderTargetMutex);
        target = shared.targetPool->findColorTarget(0x100000);
        ASSERT_NE(target, nullptr);
    }
    const std::vector<uint8_t> pixels = readBack(target->texture.get(), 640, 480);
    const uint8_t expected[4] = {0, 0, 0, 0xFF};
    size_t wrong = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) wrong += memcmp(&pixels[i], expected, 4) != 0;
    EXPECT_EQ(wrong, 0u);
}

// The input a slot kept from the workload it held before is not drawn into the next one.
TEST_F(RenderFrameVulkanTest, AStaleInputOfTheSlotDrawsNothing) {
    start(false);
    for (uint64_t id = 1; id <= WorkloadQueue::WorkloadCount; id++) drawOne(id, 0x3412A0FF);
    Workload& workload = queue->workload(queue->currentWorkloadIndex());
    demo::fillOnePairWorkload(workload, 5, 0, 30, 0x200000);
    queue->advanceToNextWorkload();
    queue->waitForProcessedWorkload(5);
    queue->waitForIdle();
    RenderTarget* target = nullptr;
    {
        std::lock_guard lock(shared.renderTargetMutex);
        target = shared.targetPool->findColorTarget(0x200000);
        ASSERT_NE(target, nullptr);
    }
    const std::vector<uint8_t> pixels = readBack(target->texture.get(), 640, 480);
    const uint8_t black[4] = {0, 0, 0, 0xFF};
    size_t wrong = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) wrong += memcmp(&pixels[i], black, 4) != 0;
    EXPECT_EQ(wrong, 0u);
}

// The debugger's settings carried by a workload: two whole fills with the view cut off after the
// first, which is highlighted, and its pair chosen as the image to show.
TEST_F(RenderFrameVulkanTest, TheDebuggersHighlightCutOffAndViewedPairReachTheFrame) {
    start(false);
    const uint32_t index = queue->currentWorkloadIndex();
    Workload& workload = queue->workload(index);
    demo::fillOnePairWorkload(workload, 3, 0, 30, 0x100000);
    FramebufferWorkloadInput& input = queue->drawInput(index);
    demo::addWholeFill(workload, input, 0x3412A0FF);
    input.drawCalls.push_back(input.drawCalls[0]);
    input.drawCalls[1].drawIndex = 1;
    input.drawCalls[1].fillValue = 0xFF0000FF;
    input.pairs[0].projections[0].drawCalls.push_back(1);
    workload.drawCallKeys.push_back(workload.drawCallKeys[0]);
    workload.drawData.drawCallParams.resize(2);
    workload.drawCallHighlights = {0xFF00FFFF, 0};
    workload.debuggerView.viewDrawCall = 0;
    workload.debuggerView.viewFramebuffer = 0;
    queue->advanceToNextWorkload();
    queue->waitForProcessedWorkload(3);
    queue->waitForIdle();

    {
        std::lock_guard lock(shared.renderTargetMutex);
        EXPECT_TRUE(shared.debuggerTargetView.active);
        EXPECT_EQ(shared.debuggerTargetView.address, 0x100000u);
        EXPECT_FALSE(shared.debuggerTargetView.depth);
    }
    const uint8_t magenta[4] = {0xFF, 0x00, 0xFF, 0xFF};
    EXPECT_EQ(pixelsOtherThan(0x100000, magenta), 0u);
}

// The idle dispatch and the frames share the worker; the validation layer checks both.
TEST_F(RenderFrameVulkanTest, IdleDispatchesBetweenFrames) {
    start(true);
    for (uint64_t id = 1; id <= 5; id++) {
        drawOne(id);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(rig->textureCache.lockCount(), 0);
    EXPECT_NE(rig->shaderLibrary.idlePipeline, nullptr);
}

} // namespace
} // namespace QELD::test
