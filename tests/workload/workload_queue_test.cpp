// The workload ring, the "QELD Workload" and "QELD Idle" threads and their shutdown, on the
// recording backend with a present queue beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <future>
#include <thread>

#include "eventually.h"
#include "fake_render.h"
#include "qeld/fb/multisampling.h"
#include "qeld/fb/raster_shader_uber.h"
#include "match_fixture.h"
#include "watchdog.h"
#include "workload_rig.h"

namespace QELD::test {
namespace {

using namespace std::chrono_literals;

class WorkloadQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        swapChain = std::make_unique<FakeSwapChain>(&device.log, &windowSize, nullptr);
        presentWorker =
            std::make_unique<vlarn::RenderWorker>(&device, "Present Graphics", vlarn::RenderCommandListType::DIRECT);
        workloadWorker =
            std::make_unique<vlarn::RenderWorker>(&device, "Workload Graphics", vlarn::RenderCommandListType::DIRECT);
        rig = std::make_unique<demo::WorkloadQueueRig>(nullptr, &device, workloadWorker.get());
        presentQueue = std::make_unique<PresentQueue>();
        queue = std::make_unique<WorkloadQueue>();
        configure(UserConfiguration());
    }
    void TearDown() override {
        // Each queue wakes the other's waiters as it stops: both live until both stopped.
        if (presentQueue != nullptr) presentQueue->stop();
        queue.reset();
        presentQueue.reset();
    }

    /// The user's choices as the application hands them on; idle work is off unless asked.
    void configure(UserConfiguration config, bool idleWork = false) {
        config.idleWorkActive = idleWork;
        std::lock_guard lock(shared.configurationMutex);
        shared.configuration = config;
        shared.configurationChanged = true;
    }

    void startPresentQueue() {
        PresentQueueContext context;
        context.device = &device;
        context.swapChain = swapChain.get();
        context.presentWorker = presentWorker.get();
        context.workloadQueue = queue.get();
        context.sharedResources = &shared;
        presentQueue->setup(context);
    }

    void startWorkloadQueue(uint32_t samples = 1, std::optional<bool> idleDispatches = std::nullopt) {
        WorkloadQueueSetup setup = rig->setup(presentQueue.get(), &shared);
        setup.multisampling.sampleCount = samples;
        setup.idleDispatches = idleDispatches;
        setup.clock = [this] { return clockNs.load(); };
        queue->setup(setup);
    }

    /// Fills the current workload as the state would and hands it over.
    void submit(uint64_t workloadId, uint64_t presentId) {
        demo::fillOnePairWorkload(queue->workload(queue->currentWorkloadIndex()), workloadId, presentId, 30, 0x100000);
        queue->advanceToNextWorkload();
    }

    /// Both queues at a 60 Hz output, where workloads at 30 Hz get an interpolated frame each.
    void startAt60Hz(uint32_t samples = 1) {
        UserConfiguration config;
        config.refreshRate = UserConfiguration::RefreshRate::Manual;
        config.refreshRateTarget = 60;
        configure(config);
        startPresentQueue();
        startWorkloadQueue(samples);
    }

    /// Submits workloads 1 to `count` (filled by `fill`, else as `submit` fills them), presenting
    /// each once it is processed, and waits for the workload thread to be idle; returns the ring
    /// slots they took.
    std::vector<uint32_t> presentWorkloads(uint64_t count,
                                           const std::function<void(uint32_t slot, uint64_t id)>& fill = nullptr) {
        std::vector<uint32_t> slots;
        for (uint64_t id = 1; id <= count; id++) {
            slots.push_back(queue->currentWorkloadIndex());
            if (fill) {
                fill(slots.back(), id);
                queue->advanceToNextWorkload();
            } else {
                submit(id, id - 1);
            }
            queue->waitForProcessedWorkload(id);
            PresentQueue::Present& present = presentQueue->writeSlot();
            present.vi.status = 3;
            present.vi.horizontalVideo = (108u << 16) | 748u;
            present.presentId = id;
            present.workloadId = id;
            present.waitWorkloadId = id;
            presentQueue->commitPresent();
            presentQueue->waitForPresentId(id);
        }
        queue->waitForIdle();
        return slots;
    }

    /// Fills workload `id` at ring slot `slot` with two pairs filling the screen: framebuffer
    /// `first`, then `second`.
    void fillTwoPairs(uint32_t slot, uint64_t id, uint32_t first, uint32_t second) {
        Workload& workload = queue->workload(slot);
        demo::fillOnePairWorkload(workload, id, id - 1, 30, first);
        FramebufferWorkloadInput& input = queue->drawInput(slot);
        demo::addWholeFill(workload, input, 0x3412A0FF);
        workload.framebufferPairs.resize(2, workload.framebufferPairs[0]);
        workload.framebufferPairs[1].colorAddress = second;
        workload.framebufferPairCount = 2;
        input.pairs.push_back(input.pairs[0]);
    }

    /// Where one pair of a frame drew: the workload's own target, an interpolation target, or a
    /// target of the interpolated frames' pool.
    enum class DrawnInto { Own, Interpolation, InterpolatedPool, Other };
    using PairsDrawn = std::vector<std::pair<uint32_t, DrawnInto>>;

    /// Draws three 30 Hz workloads of two pairs (an offscreen framebuffer, then the shown one) at
    /// 60 Hz with `samples`, and checks the pairs each real and interpolated frame recorded, and
    /// that every interpolation target holds a single-sampled picture.
    void expectPairsDrawn(uint32_t samples, const PairsDrawn& real, const PairsDrawn& interpolated) {
        constexpr uint32_t Offscreen = 0x200000, Shown = 0x100000;
        std::mutex framesMutex;
        std::vector<PairsDrawn> frames;
        std::vector<uint32_t> frameIndices;
        auto classify = [&](const RenderTarget* target, uint32_t address) {
            {
                std::lock_guard lock(shared.presentMutex);
                for (const RenderTarget* t : shared.interpolationTargets) {
                    if (t == target) return DrawnInto::Interpolation;
                }
            }
            const RenderTargetKey key = {address, uint32_t(demo::ScreenWidth), 3, RenderTarget::Color};
            if (queue->interpolatedFrameTarget(key) == target) return DrawnInto::InterpolatedPool;
            std::lock_guard lock(shared.renderTargetMutex);
            return shared.targetPool->findColorTarget(address) == target ? DrawnInto::Own : DrawnInto::Other;
        };
        // The pairs of a frame, read as the next one starts and once idle.
        auto readPairs = [&] {
            PairsDrawn drawn;
            for (const FramebufferPairParams& pair : queue->drawnPairs()) {
                drawn.emplace_back(pair.pairIndex, classify(pair.targets.colorTarget, pair.pairIndex == 0 ? Offscreen : Shown));
            }
            std::lock_guard lock(framesMutex);
            frames.push_back(drawn);
        };
        queue->onRenderFrame = [&](uint64_t, uint32_t frameIndex) {
            if (!frameIndices.empty()) readPairs();
            frameIndices.push_back(frameIndex);
        };
        startAt60Hz(samples);
        presentWorkloads(3, [&](uint32_t slot, uint64_t id) { fillTwoPairs(slot, id, Offscreen, Shown); });
        readPairs();
        ASSERT_EQ(frames.size(), frameIndices.size());
        EXPECT_EQ(frameIndices, (std::vector<uint32_t>{0, 1, 0, 1, 0, 1}));
        for (size_t f = 0; f < frames.size(); f++) {
            EXPECT_EQ(frames[f], frameIndices[f] == 0 ? real : interpolated) << "frame " << f;
        }
        std::lock_guard lock(shared.presentMutex);
        uint32_t drawnInto = 0;
        for (const RenderTarget* target : shared.interpolationTargets) {
            ASSERT_NE(target, nullptr);
            if (target->isEmpty()) continue;
            drawnInto++;
            EXPECT_EQ(target->multisampling.sampleCount, 1u);
            EXPECT_EQ(target->width, demo::ScreenWidth);
        }
        EXPECT_GT(drawnInto, 0u) << "drawn or resolved into";
    }

    /// Records each frame's workload id and frame index as the frame starts, then calls `then`.
    void recordFrames(std::function<void(uint64_t, uint32_t)> then = nullptr) {
        queue->onRenderFrame = [this, then](uint64_t workloadId, uint32_t frameIndex) {
            {
                std::lock_guard lock(framesMutex_);
                frames_.emplace_back(workloadId, frameIndex);
            }
            if (then) then(workloadId, frameIndex);
        };
    }
    std::vector<std::pair<uint64_t, uint32_t>> recordedFrames() {
        std::lock_guard lock(framesMutex_);
        return frames_;
    }

    Watchdog watchdog;
    /// The workload queue's clock (nanoseconds): it stands still unless a test moves it, so no
    /// frame is left out for the machine's speed.
    std::atomic<uint64_t> clockNs{0};
    FakeDevice device;
    FakeWindowSize windowSize;
    SharedQueueResources shared;
    std::unique_ptr<FakeSwapChain> swapChain;
    std::unique_ptr<vlarn::RenderWorker> presentWorker;
    std::unique_ptr<vlarn::RenderWorker> workloadWorker;
    std::unique_ptr<demo::WorkloadQueueRig> rig;
    std::unique_ptr<PresentQueue> presentQueue;
    std::unique_ptr<WorkloadQueue> queue;

private:
    std::mutex framesMutex_;
    std::vector<std::pair<uint64_t, uint32_t>> frames_;
};

TEST_F(WorkloadQueueTest, ProducerBlocksWhileTheNextSlotIsTheLastFinished) {
    startPresentQueue();
    startWorkloadQueue();
    EXPECT_EQ(queue->finishedWorkloadIndex(), 3u);
    // The thread waits for present 1 before drawing the first workload. Two handed workloads
    // and the one being filled are three unfinished: the next hand-over waits.
    submit(1, 1);
    submit(2, 1);
    EXPECT_EQ(queue->currentWorkloadIndex(), 2u);
    auto third = std::async(std::launch::async, [&] { submit(3, 1); });
    EXPECT_EQ(third.wait_for(50ms), std::future_status::timeout) << "the third hand-over did not wait";
    EXPECT_EQ(queue->processedWorkloadId(), 0u);

    PresentQueue::Present& present = presentQueue->writeSlot();
    present.presentId = 1;
    present.waitWorkloadId = 0;
    presentQueue->commitPresent();
    ASSERT_EQ(third.wait_for(velkor::test::hang_bound), std::future_status::ready)
        << "the third hand-over never returned once the first workload was drawn";
    queue->waitForProcessedWorkload(3);
    queue->waitForIdle();
    EXPECT_EQ(queue->finishedWorkloadIndex(), 2u);
    EXPECT_EQ(queue->lastWorkloadIndex(), 2u);
    EXPECT_EQ(rig->textureCache.lockCount(), 0);
}

// A present still to be shown holds back only a workload that draws the framebuffer it shows.
TEST_F(WorkloadQueueTest, APresentHoldsBackOnlyAWorkloadThatDrawsTheFramebufferItShows) {
    startPresentQueue();
    startWorkloadQueue();
    // 32-bit pictures of 320 pixels: the framebuffer is the origin less one row.
    const auto commitShowing = [&](uint64_t id, uint32_t framebuffer, uint64_t waitWorkloadId) {
        PresentQueue::Present& present = presentQueue->writeSlot();
        present.vi.status = 3;
        present.vi.width = 320;
        present.vi.origin = framebuffer + 320 * 4;
        present.vi.horizontalVideo = (108u << 16) | 748u;
        present.presentId = id;
        present.workloadId = waitWorkloadId;
        present.waitWorkloadId = waitWorkloadId;
        presentQueue->commitPresent();
    };
    // Present 1 shows framebuffer 0x200000 once workload 1 is drawn, which draws 0x100000.
    commitShowing(1, 0x200000, 1);
    submit(1, 1);
    auto drawn = std::async(std::launch::async, [&] { queue->waitForProcessedWorkload(1); });
    ASSERT_EQ(drawn.wait_for(velkor::test::hang_bound), std::future_status::ready)
        << "the workload waited for a present of another framebuffer";
    presentQueue->waitForPresentId(1);
    // Present 2 shows 0x100000 once workload 3 is drawn: workload 2, which draws 0x100000, waits.
    commitShowing(2, 0x100000, 3);
    submit(2, 2);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(queue->processedWorkloadId(), 1u) << "the workload drew a target a present still to be shown reads";
}

TEST_F(WorkloadQueueTest, RepeatDrawsAgainWithoutFinishing) {
    std::mutex framesMutex;
    std::vector<uint64_t> frames;
    queue->onRenderFrame = [&](uint64_t workloadId, uint32_t) {
        std::lock_guard lock(framesMutex);
        frames.push_back(workloadId);
    };
    startPresentQueue();
    startWorkloadQueue();
    submit(1, 0);
    queue->waitForProcessedWorkload(1);
    queue->waitForIdle();
    EXPECT_EQ(queue->finishedWorkloadIndex(), 0u);

    queue->workload(queue->lastWorkloadIndex()).repeat = true;
    queue->repeatLastWorkload();
    ASSERT_TRUE(velkor::test::eventually([&] {
        std::lock_guard lock(framesMutex);
        return frames.size() == 2;
    })) << "the repeated workload was never drawn";
    queue->waitForIdle();
    EXPECT_EQ(queue->finishedWorkloadIndex(), 0u);
    std::lock_guard lock(framesMutex);
    EXPECT_EQ(frames, (std::vector<uint64_t>{1, 1}));
}

TEST_F(WorkloadQueueTest, BothQueuesStopWhicheverStopsFirst) {
    for (bool workloadFirst : {true, false}) {
        SCOPED_TRACE(workloadFirst ? "workload queue first" : "present queue first");
        SetUp();
        startPresentQueue();
        startWorkloadQueue();
        // The workload thread waits for present 5; the present thread for workload 7.
        submit(1, 5);
        PresentQueue::Present& present = presentQueue->writeSlot();
        present.presentId = 1;
        present.waitWorkloadId = 7;
        presentQueue->commitPresent();
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(queue->processedWorkloadId(), 0u);

        auto stopped = std::async(std::launch::async, [&] {
            if (workloadFirst) {
                queue->stop();
                presentQueue->stop();
            } else {
                presentQueue->stop();
                queue->stop();
            }
        });
        ASSERT_EQ(stopped.wait_for(velkor::test::hang_bound), std::future_status::ready) << "a stop never returned";
        EXPECT_FALSE(queue->isRunning());
        EXPECT_FALSE(presentQueue->isRunning());
        // Waiters return at once afterwards.
        queue->waitForProcessedWorkload(100);
        TearDown();
    }
}

// A copy-to-RAM workload with a separate pass at pair 1: the thread draws pair 0, says so and
// waits; the pass after it is drawn once released, and a stop ends the wait. A repeated
// workload is drawn in one pass.
TEST_F(WorkloadQueueTest, ASeparatePassWaitsForItsReleaseAndAStopEndsTheWait) {
    startPresentQueue();
    startWorkloadQueue();
    auto submitTwoPairs = [&](uint64_t id) {
        Workload& workload = queue->workload(queue->currentWorkloadIndex());
        demo::fillOnePairWorkload(workload, id, 0, 30, 0x100000);
        workload.framebufferPairs.push_back(workload.framebufferPairs[0]);
        workload.framebufferPairs[1].colorAddress = 0x200000;
        workload.framebufferPairCount = 2;
        workload.copyToRAM = true;
        workload.separatePassStarts = {1};
        queue->advanceToNextWorkload();
    };
    submitTwoPairs(1);
    queue->waitForDrawnPairs(1, 1);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(queue->processedWorkloadId(), 0u) << "the second pass waits";
    queue->releasePairs(1, 1);
    queue->waitForProcessedWorkload(1);
    EXPECT_EQ(queue->processedWorkloadId(), 1u);

    // The same workload drawn again needs no release.
    queue->waitForIdle();
    Workload& last = queue->workload(queue->lastWorkloadIndex());
    last.repeat = true;
    last.workloadId = 2;
    queue->repeatLastWorkload();
    queue->waitForProcessedWorkload(2);
    EXPECT_EQ(queue->processedWorkloadId(), 2u);

    submitTwoPairs(3);
    queue->waitForDrawnPairs(3, 1);
    auto stopped = std::async(std::launch::async, [&] { queue->stop(); });
    ASSERT_EQ(stopped.wait_for(velkor::test::hang_bound), std::future_status::ready)
        << "the thread never left its wait";
    // Waiters return at once afterwards.
    queue->waitForDrawnPairs(4, 1);
}

TEST_F(WorkloadQueueTest, InterpolatedFramesFillThePresentSlot) {
    recordFrames();
    startAt60Hz();
    presentWorkloads(3);
    {
        std::lock_guard lock(shared.presentMutex);
        const PresentSlot& slot = shared.activePresentSlot();
        EXPECT_EQ(slot.frameCount, 2u);
        EXPECT_EQ(slot.submittedCount, 1u);
        EXPECT_EQ(shared.interpolationTargets.size(), 2u);
    }
    {
        std::lock_guard lock(shared.mutex);
        EXPECT_EQ(shared.comparedRate, 30u);
        EXPECT_EQ(shared.targetRate, 60u);
    }
    {
        std::lock_guard lock(shared.configurationMutex);
        EXPECT_TRUE(shared.configurationApplied);
    }
    const std::vector<std::pair<uint64_t, uint32_t>> expected = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}};
    EXPECT_EQ(recordedFrames(), expected);
}

// Two workloads before the next present (the game drew twice between screen updates): the present
// that comes waits for the second, so the first one's pictures are never shown and the second is
// drawn without waiting for them; the present then shows the second.
TEST_F(WorkloadQueueTest, AWorkloadOfTheSamePresentAsTheOneBeforeIsDrawnWithoutWaitingForItsPictures) {
    recordFrames();
    startAt60Hz();
    presentWorkloads(1);
    submit(2, 1);
    submit(3, 1);
    auto drawn = std::async(std::launch::async, [&] { queue->waitForProcessedWorkload(3); });
    ASSERT_EQ(drawn.wait_for(velkor::test::hang_bound), std::future_status::ready)
        << "the second workload of the present waited for pictures no present shows";
    PresentQueue::Present& present = presentQueue->writeSlot();
    present.vi.status = 3;
    present.vi.horizontalVideo = (108u << 16) | 748u;
    present.presentId = 2;
    present.workloadId = 3;
    present.waitWorkloadId = 3;
    presentQueue->commitPresent();
    presentQueue->waitForPresentId(2);
    queue->waitForIdle();
    const std::vector<std::pair<uint64_t, uint32_t>> expected = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}};
    EXPECT_EQ(recordedFrames(), expected);
}

// A present shows the pictures of the workload that drew its framebuffer while the next ones are
// drawn: the workload that takes that slot next waits until the present has shown them, then
// fills it.
TEST_F(WorkloadQueueTest, AWorkloadTakesASlotOnlyOnceThePresentShowingItIsDone) {
    recordFrames();
    UserConfiguration config;
    config.refreshRate = UserConfiguration::RefreshRate::Manual;
    config.refreshRateTarget = 60;
    configure(config);
    startWorkloadQueue(); // no present thread: the test shows the slots
    for (uint64_t id = 1; id <= 2; id++) {
        submit(id, id - 1);
        queue->waitForProcessedWorkload(id);
    }
    queue->waitForIdle();
    int32_t first = -1;
    {
        std::lock_guard lock(shared.presentMutex);
        first = shared.slotOfWorkload(1);
        ASSERT_GE(first, 0);
        EXPECT_EQ(shared.presentSlots[first].frameCount, 2u);
        shared.presentSlots[first].showing = 1;
    }
    submit(3, 2);
    ASSERT_TRUE(velkor::test::eventually([&] { return queue->shownSlotWaits() == 1; }))
        << "workload 3 filled the slot a present was showing";
    {
        std::lock_guard lock(shared.presentMutex);
        EXPECT_EQ(shared.presentSlots[first].workloadId, 1u);
        EXPECT_EQ(shared.presentSlots[first].submittedCount, 1u) << "workload 1's interpolated frame";
        shared.presentSlots[first].showing = 0;
    }
    shared.presentCondition.notify_all();
    queue->waitForProcessedWorkload(3);
    queue->waitForIdle();
    {
        std::lock_guard lock(shared.presentMutex);
        EXPECT_EQ(shared.presentSlots[first].workloadId, 3u);
    }
    const std::vector<std::pair<uint64_t, uint32_t>> expected = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}};
    EXPECT_EQ(recordedFrames(), expected);
}

// A workload whose real frame took its whole period (the clock moves on while it is drawn) has
// its in-between frame left out, and counted; the workloads before and after it keep theirs.
TEST_F(WorkloadQueueTest, AnInterpolatedFrameIsLeftOutOnceItsWorkloadsPeriodRanOut) {
    recordFrames([this](uint64_t workloadId, uint32_t frameIndex) {
        if (workloadId == 2 && frameIndex == 0) clockNs += 34'000'000; // past a 30 Hz period
    });
    startAt60Hz();
    presentWorkloads(3);
    EXPECT_EQ(queue->skippedFrames(), 1u);
    const std::vector<std::pair<uint64_t, uint32_t>> expected = {{1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}};
    EXPECT_EQ(recordedFrames(), expected);
}

// Workloads at 30 Hz shown at 60, each with two pairs filling the screen: an offscreen
// framebuffer, then the shown one. Every frame records both pairs; the interpolated frames keep
// the real frame's targets as it left them (for copies to RAM and its own present). Below two
// samples an interpolated frame draws the shown framebuffer straight into its interpolation
// target; with more, each frame's shown target is resolved into one.
TEST_F(WorkloadQueueTest, EveryFrameDrawsEveryPairSingleSampled) {
    expectPairsDrawn(1, {{0, DrawnInto::Own}, {1, DrawnInto::Own}},
                     {{0, DrawnInto::InterpolatedPool}, {1, DrawnInto::Interpolation}});
}

TEST_F(WorkloadQueueTest, EveryFrameDrawsEveryPairMultisampled) {
    expectPairsDrawn(4, {{0, DrawnInto::Own}, {1, DrawnInto::Own}},
                     {{0, DrawnInto::InterpolatedPool}, {1, DrawnInto::InterpolatedPool}});
}

TEST_F(WorkloadQueueTest, InterpolatedFramesUploadTheWorldTransformsAndViewProjectionsOfTheirWorkloads) {
    startAt60Hz();
    const std::vector<uint32_t> slots = presentWorkloads(3);
    // Workloads at 30 Hz shown at 60: each has an interpolated frame, whose world matrices (the
    // workload's identity at least) reach a buffer of their own.
    for (uint32_t slot : slots) {
        const WorkloadWorldTransformSet::Output& out = queue->worldTransformSet().output(slot);
        EXPECT_EQ(out.world.size(), queue->workload(slot).drawData.transforms.size()) << slot;
        EXPECT_FALSE(out.world.empty()) << slot;
        EXPECT_NE(out.worldBuffers.defaultBuffer, nullptr) << slot;
        EXPECT_NE(out.inverseTransposeBuffers.defaultBuffer, nullptr) << slot;
        const WorkloadProjectionSet::Output& projections = queue->projectionSet().output(slot);
        EXPECT_EQ(projections.viewProjection.size(), queue->workload(slot).drawData.projectionTransforms.size()) << slot;
        EXPECT_NE(projections.viewProjectionBuffers.defaultBuffer, nullptr) << slot;
    }
}

TEST_F(WorkloadQueueTest, AnInterpolatedFrameWhoseTilesScrolledUploadsTheScrolledCorners) {
    // The upload of each frame's RDP tiles, read as the next frame starts and once idle.
    struct Upload {
        uint64_t workloadId;
        uint32_t frameIndex;
        float uls, lrs, listUls;
    };
    std::vector<Upload> uploads;
    uint64_t drawnId = 0;
    uint32_t drawnFrame = 0;
    auto readUpload = [&] {
        const FramebufferWorkloadInput& drawn = queue->drawnInput();
        const auto* buffer = static_cast<const FakeBuffer*>(drawn.buffers.rdpTiles);
        if (drawnId == 0 || buffer == nullptr || drawn.tiles.rdpTileCount != 1) return;
        RDPTile tile;
        std::memcpy(&tile, buffer->storage.data(), sizeof(tile));
        uploads.push_back({drawnId, drawnFrame, tile.uls, tile.lrs, drawn.tiles.rdpTiles[0].uls});
    };
    queue->onRenderFrame = [&](uint64_t workloadId, uint32_t frameIndex) {
        readUpload();
        drawnId = workloadId;
        drawnFrame = frameIndex;
    };
    startAt60Hz();
    // A tile scrolling 4 quarter texels a workload at 30 Hz, shown at 60.
    nlohmann::json scrolling = readFixture("scrolling_tile.json");
    presentWorkloads(3, [&](uint32_t slot, uint64_t id) {
        const float s = 4.0f * float(id - 1);
        scrolling["tiles"][0]["coords"] = {s, 0, s + 64, 64};
        Workload& workload = queue->workload(slot);
        loadWorkload(scrolling, workload);
        workload.workloadId = id;
        workload.presentId = id - 1;
        workload.rate = 30;
        workload.screen = {demo::ScreenWidth, demo::ScreenHeight};
        FramebufferPair& pair = workload.framebufferPairs[0];
        pair.size = 3;
        pair.scissor = FixedRect(0, 0, int32_t(demo::ScreenWidth) * 4, int32_t(demo::ScreenHeight) * 4);
        FramebufferWorkloadInput& input = queue->drawInput(slot);
        demo::addWholeFill(workload, input, 0x3412A0FF);
        input.rdpTiles = {readRDPTile(workload.drawData.tileParams[0])};
        input.tileSources.resize(1);
        input.drawCalls[0].firstTile = 0;
        input.drawCalls[0].tileCount = 1;
    });
    readUpload();
    // The first frame of each workload is the interpolated one, halfway from the previous corners;
    // the real frame draws the workload's own. A scroll is known from the third workload on.
    struct Expected {
        uint64_t workloadId;
        uint32_t frameIndex;
        float uls;
    };
    const Expected expected[] = {{1, 0, 0}, {1, 1, 0}, {2, 0, 4}, {2, 1, 4}, {3, 0, 6}, {3, 1, 8}};
    ASSERT_EQ(uploads.size(), std::size(expected));
    for (size_t i = 0; i < uploads.size(); i++) {
        const Upload& u = uploads[i];
        EXPECT_EQ(u.workloadId, expected[i].workloadId) << i;
        EXPECT_EQ(u.frameIndex, expected[i].frameIndex) << i;
        EXPECT_EQ(u.uls, expected[i].uls) << i;
        EXPECT_EQ(u.lrs, expected[i].uls + 64) << i;
        // The per-draw tile records read the same tiles as the GPU.
        EXPECT_EQ(u.listUls, expected[i].uls) << i;
    }
}

TEST_F(WorkloadQueueTest, ARealFrameWithAFreeCameraDrawsItsProjectionFromTheCamera) {
    startPresentQueue();
    startWorkloadQueue();
    const uint32_t slot = queue->currentWorkloadIndex();
    Workload& workload = queue->workload(slot);
    demo::fillOnePairWorkload(workload, 1, 0, 60, 0x100000);
    FramebufferPair& pair = workload.framebufferPairs[0];
    pair.projections[pair.addProjection(0, 1)].scissor = pair.scissor;
    workload.cameraOverride.active = true;
    workload.cameraOverride.groupIndex = workload.drawData.projectionGroupIndices[0];
    workload.cameraOverride.view[3][0] = 5.0f;
    queue->advanceToNextWorkload();
    queue->waitForProcessedWorkload(1);
    queue->waitForIdle();
    // Not interpolated and at the game's aspect, yet the camera's view reaches the GPU.
    const WorkloadProjectionSet::Output& out = queue->projectionSet().output(slot);
    ASSERT_FALSE(out.viewProjection.empty());
    EXPECT_EQ(out.viewProjection[0][3][0], 5.0f);
    EXPECT_NE(out.viewProjectionBuffers.defaultBuffer, nullptr);
}

TEST_F(WorkloadQueueTest, ReleaseSampleDependentFreesTheTargetsWhileWorkloadsFlow) {
    startPresentQueue();
    startWorkloadQueue();
    const auto hasTarget = [&] {
        std::lock_guard lock(shared.renderTargetMutex);
        return shared.targetPool != nullptr && shared.targetPool->findColorTarget(0x100000) != nullptr;
    };
    submit(1, 0);
    queue->waitForProcessedWorkload(1);
    queue->waitForIdle();
    EXPECT_TRUE(hasTarget());
    queue->releaseSampleDependent();
    EXPECT_FALSE(hasTarget());

    std::atomic<bool> releasing{true};
    std::thread releaser([&] {
        while (releasing) queue->releaseSampleDependent();
    });
    for (uint64_t id = 2; id <= 30; id++) {
        submit(id, 0);
        queue->waitForProcessedWorkload(id);
    }
    releasing = false;
    releaser.join();
    queue->waitForIdle();
    submit(31, 0);
    queue->waitForProcessedWorkload(31);
    queue->waitForIdle();
    EXPECT_TRUE(hasTarget());
}

// Each workload draws a framebuffer of its own before the shown one: a target no workload drew in
// the last 128 is freed (with its cached framebuffers), the rest stay.
TEST_F(WorkloadQueueTest, TargetsNoWorkloadDrewIn128WorkloadsAreFreed) {
    constexpr uint32_t Shown = 0x100000;
    auto offscreen = [](uint64_t id) { return uint32_t(0x400000 + id * 0x40000); };
    startPresentQueue();
    startWorkloadQueue();
    presentWorkloads(130, [&](uint32_t slot, uint64_t id) { fillTwoPairs(slot, id, offscreen(id), Shown); });
    std::lock_guard lock(shared.renderTargetMutex);
    auto& pool = static_cast<RenderTargetManager&>(*shared.targetPool);
    auto live = [&](uint32_t address) {
        return pool.find({address, uint32_t(demo::ScreenWidth), 3, RenderTarget::Color}) != nullptr;
    };
    // Workload 130 is the last: workloads 1 and 2 are 128 or more behind it.
    EXPECT_FALSE(live(offscreen(1)));
    EXPECT_FALSE(live(offscreen(2)));
    EXPECT_TRUE(live(offscreen(3)));
    EXPECT_TRUE(live(offscreen(130)));
    EXPECT_TRUE(live(Shown));
    EXPECT_TRUE(pool.spares.empty()) << "retired and freed at once";
    EXPECT_EQ(pool.targets.size(), 128u + 1u);
}

// The published "Post Blend Noise" switches reach the pairs: a draw with RGB dither 2 and no depth
// compare or update is followed by the first and second noise passes, with "Negative" by the third,
// and by none with noise off; draws that dither otherwise or use depth never are.
TEST_F(WorkloadQueueTest, PostBlendNoiseFollowsThePublishedSwitches) {
    ::testing::internal::CaptureStderr();
    rig->rasterShaderCache.setup(&device, vlarn::RenderShaderFormat::SPIRV, &rig->shaderLibrary,
                                 makeMultisampling(1, false));
    RasterShaderUber* uber = rig->rasterShaderCache.uberShader();
    if (uber != nullptr) uber->waitForPipelines();
    ::testing::internal::GetCapturedStderr();
    ASSERT_NE(uber, nullptr);
    // The recording backend makes no pipelines: these stand for the three noise pipelines.
    uber->postBlendNoisePipelineFirst = std::make_unique<FakePipeline>();
    uber->postBlendNoisePipelineSecond = std::make_unique<FakePipeline>();
    uber->postBlendNoisePipelineThird = std::make_unique<FakePipeline>();
    const void* first = uber->postBlendNoisePipelineFirst.get();
    const void* second = uber->postBlendNoisePipelineSecond.get();
    const void* third = uber->postBlendNoisePipelineThird.get();
    struct Case {
        const char* name;
        bool noise, negative;
        std::vector<const void*> passes;
    };
    const Case cases[] = {
        {"noise", true, false, {first, second}},
        {"noise, negative", true, true, {third}},
        {"off", false, false, {}},
        {"negative alone", false, true, {}},
    };
    // The noise pipelines each workload's frames bound.
    auto noiseBound = [&] {
        std::vector<const void*> bound;
        for (const FakeSubmission& submission : device.submissionLog.copy()) {
            for (const FakeCommand& command : submission.all(FakeCommand::Kind::SetPipeline)) {
                if (command.object == first || command.object == second || command.object == third) {
                    bound.push_back(command.object);
                }
            }
        }
        std::lock_guard lock(device.submissionLog.mutex);
        device.submissionLog.submissions.clear();
        return bound;
    };
    std::vector<std::vector<const void*>> bound;
    startPresentQueue();
    startWorkloadQueue();
    presentWorkloads(std::size(cases), [&](uint32_t slot, uint64_t id) {
        if (id > 1) bound.push_back(noiseBound());
        const Case& c = cases[id - 1];
        {
            std::lock_guard lock(shared.configurationMutex);
            shared.emulatorConfiguration.postBlendNoise = c.noise;
            shared.emulatorConfiguration.postBlendNoiseNegative = c.negative;
        }
        Workload& workload = queue->workload(slot);
        demo::fillOnePairWorkload(workload, id, id - 1, 30, 0x100000);
        FramebufferWorkloadInput& input = queue->drawInput(slot);
        demo::addWholeFill(workload, input, 0);
        // One cycle with RGB dither 2: no depth, then Z compare, then Z update; then the magic square.
        PairDrawCall call = input.drawCalls[0];
        call.triangleCount = 2;
        input.drawCalls.clear();
        for (const auto& [omL, omH] : {std::pair{0u, 2u << 6}, {0x10u, 2u << 6}, {0x20u, 2u << 6}, {0u, 0u}}) {
            call.params = {0, 0, omL, omH, 0};
            input.drawCalls.push_back(call);
        }
        input.pairs[0].projections[0].drawCalls = {0, 1, 2, 3};
        workload.drawCallKeys.assign(input.drawCalls.size(), call.params);
        workload.drawData.drawCallParams.resize(input.drawCalls.size());
    });
    bound.push_back(noiseBound());
    ASSERT_EQ(bound.size(), std::size(cases));
    for (size_t i = 0; i < bound.size(); i++) EXPECT_EQ(bound[i], cases[i].passes) << cases[i].name;
}

TEST_F(WorkloadQueueTest, IdleThreadDispatchesOnlyWhileActiveAndTheGpuIsFree) {
    rig->shaderLibrary.idlePipeline = std::make_unique<FakePipeline>();
    startPresentQueue();
    startWorkloadQueue();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(device.log.count("dispatch"), 0u);

    configure(UserConfiguration(), true);
    submit(1, 0);
    queue->waitForProcessedWorkload(1);
    ASSERT_TRUE(velkor::test::eventually([&] { return device.log.count("dispatch") >= 3; })) << "no third dispatch";
    {
        std::lock_guard gpu(queue->gpuMutex());
        const size_t held = device.log.count("dispatch");
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(device.log.count("dispatch"), held);
    }
    ASSERT_TRUE(velkor::test::eventually([&] { return device.log.count("dispatch") >= 6; }))
        << "no dispatch once the GPU was free again";

    configure(UserConfiguration(), false);
    submit(2, 0);
    queue->waitForProcessedWorkload(2);
    queue->waitForIdle();
    // One dispatch may have passed the flag before it changed, never a second.
    const size_t stopped = device.log.count("dispatch");
    std::this_thread::sleep_for(30ms);
    EXPECT_LE(device.log.count("dispatch"), stopped + 1);
}

// The idle work on, by the type of device the render interface reports: a device of CPU type has no
// clocks to hold up and gets no dispatch unless the setup asks for it; every other type does.
struct IdleDeviceCase {
    vlarn::RenderDeviceType type;
    std::optional<bool> asked; // the setup's choice
    bool dispatches;
};

void PrintTo(const IdleDeviceCase& c, std::ostream* out) {
    *out << "device type " << int(c.type) << (c.asked ? (*c.asked ? ", asked" : ", refused") : "")
         << (c.dispatches ? ", dispatches" : ", no dispatch");
}

class IdleDeviceTypeTest : public WorkloadQueueTest, public ::testing::WithParamInterface<IdleDeviceCase> {};

TEST_P(IdleDeviceTypeTest, IdleThreadDispatchesOnEveryDeviceButOneOfCpuType) {
    device.description.type = GetParam().type;
    rig->shaderLibrary.idlePipeline = std::make_unique<FakePipeline>();
    configure(UserConfiguration(), true);
    startPresentQueue();
    startWorkloadQueue(1, GetParam().asked);
    submit(1, 0);
    queue->waitForProcessedWorkload(1);
    queue->waitForIdle();
    if (GetParam().dispatches) {
        EXPECT_TRUE(velkor::test::eventually([&] { return device.log.count("dispatch") >= 3; })) << "no third dispatch";
    } else {
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(device.log.count("dispatch"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(DeviceTypes, IdleDeviceTypeTest,
                         ::testing::Values(IdleDeviceCase{vlarn::RenderDeviceType::CPU, std::nullopt, false},
                                           IdleDeviceCase{vlarn::RenderDeviceType::DISCRETE, std::nullopt, true},
                                           IdleDeviceCase{vlarn::RenderDeviceType::INTEGRATED, std::nullopt, true},
                                           IdleDeviceCase{vlarn::RenderDeviceType::CPU, true, true},
                                           IdleDeviceCase{vlarn::RenderDeviceType::DISCRETE, false, false}),
                         [](const ::testing::TestParamInfo<IdleDeviceCase>& info) {
                             const char* type = info.param.type == vlarn::RenderDeviceType::CPU        ? "Cpu"
                                                : info.param.type == vlarn::RenderDeviceType::DISCRETE ? "Discrete"
                                                                                                       : "Integrated";
                             const char* asked = !info.param.asked ? "" : *info.param.asked ? "Asked" : "Refused";
                             return std::string(type) + asked;
                         });

} // namespace
} // namespace QELD::test
