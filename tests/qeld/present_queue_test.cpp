// The present queue and its thread on the recording backend, with an injected clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "eventually.h"
#include "fake_render.h"
#include "qeld/platform.h"
#include "qeld/present_queue.h"
#include "qeld/render_target.h"
#include "workload_counter.h"

namespace QELD::test {
namespace {

using namespace std::chrono_literals;

/// A clock that only moves when the present thread sleeps (or a test advances it). A sleep ends
/// `overshootNs` after its target, as a real one ends a little late.
struct FakeClock {
    std::atomic<uint64_t> nowNs{1000000000};
    std::atomic<uint32_t> sleeps{0};
    uint64_t overshootNs = 0;
    uint64_t now() const { return nowNs.load(); }
    void sleepUntil(uint64_t target) {
        sleeps++;
        if (target > nowNs) nowNs = target + overshootNs;
    }
};

class FakeWindow : public PresentWindow {
public:
    uint32_t detectRefreshRate() override { return 60; }
    bool windowMoved() override { return false; }
};

class PresentQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        swapChain = std::make_unique<FakeSwapChain>(&device.log, &windowSize, [this] { return clock.now(); });
        worker = std::make_unique<vlarn::RenderWorker>(&device, "Present Graphics", vlarn::RenderCommandListType::DIRECT);
        context.appWindow = &window;
        context.device = &device;
        context.swapChain = swapChain.get();
        context.presentWorker = worker.get();
        context.workloadQueue = &workloads;
        context.sharedResources = &shared;
        context.clock = [this] { return clock.now(); };
        context.sleepUntil = [this](uint64_t target) { clock.sleepUntil(target); };
        queue = std::make_unique<PresentQueue>();
    }
    void TearDown() override {
        queue.reset();
        worker.reset();
    }

    /// Fills the slot at the write cursor with a displaying VI and commits it.
    void commit(uint64_t presentId, uint64_t workloadId) {
        PresentQueue::Present& present = queue->writeSlot();
        present.vi = VI();
        present.vi.status = 3;
        present.vi.horizontalVideo = (108u << 16) | 748u;
        present.presentId = presentId;
        present.workloadId = workloadId;
        present.waitWorkloadId = workloadId;
        present.repeated = false;
        queue->commitPresent();
    }

    /// Waits for `presentId`; false when it never came.
    bool presented(uint64_t presentId) {
        if (!velkor::test::eventually([&] { return queue->presentedId() >= presentId; })) return false;
        queue->waitForPresentId(presentId);
        return true;
    }

    FakeDevice device;
    FakeWindowSize windowSize;
    FakeWindow window;
    FakeClock clock;
    WorkloadCounter workloads;
    SharedQueueResources shared;
    std::unique_ptr<FakeSwapChain> swapChain;
    std::unique_ptr<vlarn::RenderWorker> worker;
    PresentQueueContext context;
    std::unique_ptr<PresentQueue> queue;
};

TEST_F(PresentQueueTest, TwoCommitsBeforeTheThreadWakesSkipTheFirst) {
    workloads.setRendered(2);
    queue->profilingEnabled = true;
    commit(1, 1);
    commit(2, 2);
    testing::internal::CaptureStdout();
    queue->setup(context);
    ASSERT_TRUE(presented(2));
    queue->stop();
    const std::string output = testing::internal::GetCapturedStdout();
    const PresentQueue::Statistics stats = queue->statistics();
    EXPECT_EQ(stats.skippedPresents, 1u);
    EXPECT_EQ(stats.drawnPictures, 1u);
    EXPECT_EQ(stats.presentCalls, 1u);
    EXPECT_EQ(stats.droppedReports, 1u);
    EXPECT_NE(output.find("QELD: present dropped (it waited "), std::string::npos) << output;
}

/// Takes what the present hands to the render-target storage's RAM upload.
class RecordingPictureUpload : public RDRAMPictureUpload {
public:
    bool record(vlarn::RenderWorker*, RAMUpload& upload, const uint8_t* bytes, uint32_t width, uint32_t rows,
                uint32_t siz) override {
        const size_t count = (size_t(width) << (siz - 1)) * rows;
        calls.push_back({std::vector<uint8_t>(bytes, bytes + count), width, rows, siz, upload.colorImage.get()});
        return true;
    }
    struct Call {
        std::vector<uint8_t> bytes;
        uint32_t width, rows, siz;
        const vlarn::RenderTexture* image;
    };
    std::vector<Call> calls;
};

// The raw picture of a framebuffer no workload drew goes through the RAM upload in whole rows (a
// short last row padded black) and is drawn from the upload's image into the present's own
// target of that size, which the screen pass shows; a picture below 16 bits or without bytes
// takes nothing.
TEST_F(PresentQueueTest, TheRawPictureOfAFramebufferNoWorkloadDrewIsUploadedIntoATargetAndShown) {
    struct Case {
        uint32_t status, width;
        std::vector<uint8_t> bytes;
        /// The rows handed to the upload, back to back; empty when nothing is uploaded.
        std::vector<uint8_t> rows;
    } cases[] = {
        {2, 2, {0xF8, 0x00, 0x07, 0xC0, 0x00, 0x3E, 0xFF, 0xFF}, {0xF8, 0x00, 0x07, 0xC0, 0x00, 0x3E, 0xFF, 0xFF}},
        {2, 2, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 0, 0, 0}},
        {3, 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {2, 2, {}, {}},
        {1, 4, {1, 2, 3, 4}, {}},
    };
    ShaderLibrary library(false, false);
    RecordingPictureUpload upload;
    context.shaderLibrary = &library;
    context.pictureUpload = &upload;
    workloads.setRendered(100);
    queue->setup(context);
    uint64_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        const size_t callsBefore = upload.calls.size();
        PresentQueue::Present& present = queue->writeSlot();
        present.vi = VI();
        present.vi.status = c.status;
        present.vi.width = c.width;
        present.vi.horizontalVideo = (108u << 16) | 748u;
        present.workloadData = c.bytes;
        present.presentId = ++id;
        present.repeated = false;
        queue->commitPresent();
        ASSERT_TRUE(presented(id));
        queue->waitForPresentThread();
        ASSERT_EQ(upload.calls.size() - callsBefore, c.rows.empty() ? 0u : 1u);
        if (c.rows.empty()) continue;
        const RecordingPictureUpload::Call& call = upload.calls.back();
        const uint32_t rowBytes = c.width << (c.status - 1);
        EXPECT_EQ(call.bytes, c.rows);
        EXPECT_EQ(call.width, c.width);
        EXPECT_EQ(call.rows, c.rows.size() / rowBytes);
        EXPECT_EQ(call.siz, c.status);
        // The upload's image is drawn into a colour target of the picture's size.
        const FakeTexture* drawn = nullptr;
        for (const FakeSubmission& submission : device.submissionLog.copy()) {
            for (const FakeCommand& command : submission.commands) {
                const auto from = std::find_if(command.textureBarriers.begin(), command.textureBarriers.end(),
                                               [&](const auto& b) { return b.texture == call.image; });
                if (from == command.textureBarriers.end()) continue;
                for (const vlarn::RenderTextureBarrier& barrier : command.textureBarriers) {
                    if (barrier.layout == vlarn::RenderTextureLayout::COLOR_WRITE) {
                        drawn = static_cast<const FakeTexture*>(barrier.texture);
                    }
                }
            }
        }
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->desc.width, c.width);
        EXPECT_EQ(drawn->desc.height, call.rows);
    }
    queue->stop();
    EXPECT_EQ(queue->statistics().rawImagePresents, 3u);
}

TEST_F(PresentQueueTest, FullRingBlocksTheCommitterUntilASlotIsReleased) {
    queue->setup(context);
    // The thread takes the first slot and waits for its workload; three slots are then in use.
    commit(1, 5);
    commit(2, 5);
    commit(3, 5);
    std::atomic<bool> committed{false};
    std::thread producer([&] {
        commit(4, 5);
        committed = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(committed.load());
    workloads.setRendered(5);
    ASSERT_TRUE(presented(4));
    producer.join();
    EXPECT_TRUE(committed.load());
}

TEST_F(PresentQueueTest, WaitForPresentIdReturnsOnceStopped) {
    queue->setup(context);
    auto waiter = std::async(std::launch::async, [&] { queue->waitForPresentId(100); });
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
    queue->stop();
    EXPECT_EQ(waiter.wait_for(velkor::test::hang_bound), std::future_status::ready) << "the wait never returned";
    // And at once afterwards.
    auto late = std::async(std::launch::async, [&] { queue->waitForPresentId(200); });
    EXPECT_EQ(late.wait_for(velkor::test::hang_bound), std::future_status::ready) << "a later wait never returned";
}

TEST_F(PresentQueueTest, ZeroSizedWindowSkipsEveryPresentWhileIdsAdvance) {
    windowSize.width = 0;
    windowSize.height = 0;
    workloads.setRendered(100);
    queue->setup(context);
    for (uint64_t id = 1; id <= 10; id++) {
        commit(id, id);
        ASSERT_TRUE(presented(id)) << id;
    }
    queue->stop();
    EXPECT_EQ(device.log.count("present"), 0u);
    EXPECT_EQ(device.log.count("acquire"), 0u);
    EXPECT_EQ(queue->statistics().drawnPictures, 0u);
    EXPECT_EQ(queue->statistics().resizes, 0u);
}

TEST_F(PresentQueueTest, TheDrawHookRunsEveryPresentWithAnImageOrWithNone) {
    struct Case {
        uint32_t width, height;
        bool image;
    };
    for (const Case& c : {Case{0, 0, false}, Case{640, 480, true}}) {
        SCOPED_TRACE(c.width);
        TearDown();
        SetUp();
        windowSize.width = c.width;
        windowSize.height = c.height;
        std::mutex mutex;
        std::vector<bool> calls;
        setRenderHooks(nullptr,
                       [&](vlarn::RenderCommandList* list, vlarn::RenderFramebuffer* framebuffer) {
                           std::lock_guard lock(mutex);
                           // Both or neither.
                           EXPECT_EQ(list == nullptr, framebuffer == nullptr);
                           calls.push_back(list != nullptr);
                       },
                       nullptr);
        workloads.setRendered(100);
        queue->setup(context);
        for (uint64_t id = 1; id <= 5; id++) {
            commit(id, id);
            ASSERT_TRUE(presented(id)) << id;
        }
        queue->stop();
        setRenderHooks(nullptr, nullptr, nullptr);
        EXPECT_EQ(calls, std::vector<bool>(5, c.image));
    }
}

TEST_F(PresentQueueTest, WindowResizeMakesOneIdleWaitAndOneResizeBeforeTheNextDraw) {
    workloads.setRendered(100);
    queue->setup(context);
    commit(1, 1);
    ASSERT_TRUE(presented(1));
    const PresentQueue::Statistics before = queue->statistics();
    EXPECT_EQ(before.resizes, 1u);
    {
        std::lock_guard lock(shared.mutex);
        EXPECT_EQ(shared.swapChainWidth, 320u);
        shared.swapChainSizeChanged = false;
        EXPECT_EQ(shared.displayRate, 60u);
    }
    windowSize.width = 640;
    windowSize.height = 360;
    for (uint64_t id = 2; id <= 4; id++) {
        commit(id, id);
        ASSERT_TRUE(presented(id));
    }
    queue->stop();
    const PresentQueue::Statistics after = queue->statistics();
    EXPECT_EQ(after.resizes - before.resizes, 1u);
    EXPECT_EQ(after.idleWaits - before.idleWaits, 1u);
    EXPECT_EQ(after.drawnPictures, 4u);
    std::lock_guard lock(shared.mutex);
    EXPECT_EQ(shared.swapChainWidth, 640u);
    EXPECT_EQ(shared.swapChainHeight, 360u);
    EXPECT_TRUE(shared.swapChainSizeChanged);
    // The resize came before the draw that followed it.
    const std::vector<std::string> calls = device.log.calls();
    size_t resizes = 0;
    for (size_t i = 0; i < calls.size(); i++) {
        if (calls[i] != "resize" || ++resizes != 2) continue;
        ASSERT_GE(i, 2u);
        EXPECT_EQ(calls[i - 1], "waitFence"); // the idle wait
        EXPECT_EQ(calls[i - 2], "execute");
    }
    EXPECT_EQ(resizes, 2u);
}

TEST_F(PresentQueueTest, GeneratedFramesArePacedOnePeriodApart) {
    struct Case {
        uint32_t targetRate;
        uint64_t expectedGap;
    };
    for (const Case& c : {Case{60, 1000000000ull / 60}, Case{0, 0}}) {
        SCOPED_TRACE(c.targetRate);
        SetUp();
        workloads.setRendered(100);
        {
            std::lock_guard lock(shared.mutex);
            shared.targetRate = c.targetRate;
        }
        {
            std::lock_guard lock(shared.presentMutex);
            shared.activePresentSlot() = PresentSlot{0, 3, 3, 0, 1};
        }
        queue->setup(context);
        commit(1, 1);
        ASSERT_TRUE(presented(1));
        {
            // The present counts as shown with the set's first frame; the others follow it.
            std::unique_lock lock(shared.presentMutex);
            ASSERT_TRUE(shared.presentCondition.wait_for(
                lock, velkor::test::hang_bound, [&] { return shared.activePresentSlot().presentedCount >= 3; }))
                << "the set's other frames were never shown";
        }
        queue->stop();
        const std::vector<uint64_t> times = swapChain->presentTimesCopy();
        ASSERT_EQ(times.size(), 3u);
        EXPECT_EQ(times[1] - times[0], c.expectedGap);
        EXPECT_EQ(times[2] - times[1], c.expectedGap);
        EXPECT_EQ(clock.sleeps.load(), c.targetRate == 0 ? 0u : 2u);
        {
            std::lock_guard lock(shared.presentMutex);
            EXPECT_EQ(shared.activePresentSlot().presentedCount, 3u);
        }
        TearDown();
        clock.sleeps = 0;
    }
}

TEST_F(PresentQueueTest, LateSleepsDoNotAddUpIntoLatency) {
    // A game at 30 frames a second interpolated to 60: every present has two pictures and comes
    // 1/30 s after the one before. Each sleep ends 0.1 ms late.
    constexpr uint64_t period = 1000000000ull / 60;
    clock.overshootNs = 100000;
    workloads.setRendered(100);
    {
        std::lock_guard lock(shared.mutex);
        shared.targetRate = 60;
        shared.comparedRate = 30;
    }
    queue->setup(context);
    const uint64_t start = clock.now();
    std::vector<uint64_t> commits;
    for (uint64_t id = 1; id <= 12; ++id) {
        const uint32_t slot = uint32_t(id & 1);
        {
            std::lock_guard lock(shared.presentMutex);
            shared.presentSlots[slot] = PresentSlot{0, 2, 2, 0, id};
            shared.currentPresentSlot = slot;
        }
        const uint64_t commitAt = start + (id - 1) * 2 * period;
        ASSERT_LE(clock.now(), commitAt) << "present " << id - 1 << " still showed at the next one's commit";
        clock.nowNs = commitAt;
        commits.push_back(commitAt);
        commit(id, id);
        ASSERT_TRUE(presented(id));
        std::unique_lock lock(shared.presentMutex);
        ASSERT_TRUE(shared.presentCondition.wait_for(
            lock, velkor::test::hang_bound, [&] { return shared.presentSlots[slot].presentedCount >= 2; }));
    }
    queue->stop();
    const std::vector<uint64_t> times = swapChain->presentTimesCopy();
    ASSERT_EQ(times.size(), 2 * commits.size());
    for (size_t n = 0; n < commits.size(); ++n) {
        EXPECT_EQ(times[2 * n], commits[n]) << "present " << n + 1 << "'s first picture waited";
        EXPECT_EQ(times[2 * n + 1], commits[n] + period + clock.overshootNs) << "present " << n + 1;
    }
}

TEST_F(PresentQueueTest, ASetThatEndsWithoutItsFrameShowsNoMorePictures) {
    workloads.setRendered(100);
    {
        std::lock_guard lock(shared.mutex);
        shared.interpolationMode = 1;
    }
    {
        std::lock_guard lock(shared.presentMutex);
        shared.activePresentSlot() = PresentSlot{0, 0, 3, 0, 1};
    }
    queue->setup(context);
    commit(1, 1);
    ASSERT_TRUE(presented(1));
    {
        // The first interpolated frame comes; the set then ends without the second.
        std::lock_guard lock(shared.presentMutex);
        shared.activePresentSlot().submittedCount = 1;
    }
    shared.presentCondition.notify_all();
    {
        std::unique_lock lock(shared.presentMutex);
        ASSERT_TRUE(shared.presentCondition.wait_for(
            lock, velkor::test::hang_bound, [&] { return shared.activePresentSlot().presentedCount == 2; }))
            << "the first interpolated frame was never shown";
        shared.activePresentSlot().complete = 1;
    }
    shared.presentCondition.notify_all();
    commit(2, 1);
    ASSERT_TRUE(presented(2));
    queue->stop();
    // Two of the first set's three pictures, then the second present's one.
    EXPECT_EQ(queue->statistics().drawnPictures, 3u);
}

// A present shows the frames of the workload it names (the one that drew the framebuffer it
// shows), though a later workload fills the current slot already; one naming a workload no slot
// holds shows its one picture.
TEST_F(PresentQueueTest, APresentShowsTheFramesOfTheWorkloadItNames) {
    workloads.setRendered(100);
    {
        std::lock_guard lock(shared.mutex);
        shared.interpolationMode = 1;
    }
    {
        std::lock_guard lock(shared.presentMutex);
        shared.presentSlots[0] = PresentSlot{0, 1, 2, 0, 5};
        shared.presentSlots[1] = PresentSlot{0, 1, 2, 0, 6};
        shared.currentPresentSlot = 1;
    }
    queue->setup(context);
    commit(1, 5);
    ASSERT_TRUE(presented(1));
    queue->waitForPresentThread();
    {
        std::lock_guard lock(shared.presentMutex);
        EXPECT_EQ(shared.presentSlots[0].presentedCount, 2u) << "the named workload's frames";
        EXPECT_EQ(shared.presentSlots[1].presentedCount, 0u) << "the later workload's";
        EXPECT_EQ(shared.presentSlots[0].showing, 0u) << "given back once shown";
    }
    EXPECT_EQ(queue->statistics().drawnPictures, 2u);
    commit(2, 7);
    ASSERT_TRUE(presented(2));
    queue->stop();
    EXPECT_EQ(queue->statistics().drawnPictures, 3u);
    std::lock_guard lock(shared.presentMutex);
    EXPECT_EQ(shared.presentSlots[1].presentedCount, 0u);
}

TEST_F(PresentQueueTest, LatestPresentIndexWrapsAndRepeatShowsTheNewestAgain) {
    EXPECT_EQ(queue->latestPresentIndex(), 3u);
    workloads.setRendered(100);
    queue->setup(context);
    commit(1, 1);
    ASSERT_TRUE(presented(1));
    EXPECT_EQ(queue->latestPresentIndex(), 0u);
    queue->waitForPresentThread();
    PresentQueue::Present& latest = queue->slot(queue->latestPresentIndex());
    latest.presentId = 2;
    latest.repeated = true;
    queue->repeatLatestPresent();
    ASSERT_TRUE(presented(2));
    queue->stop();
    EXPECT_EQ(queue->statistics().drawnPictures, 2u);
}

// A repeat shows the newest present once more without giving its slot back a second time, so the
// ring keeps its room; before any present there is nothing to repeat.
TEST_F(PresentQueueTest, ARepeatShowsTheNewestAgainAndKeepsTheRingsRoom) {
    workloads.setRendered(100);
    queue->setup(context);
    queue->repeatLatestPresent();
    commit(1, 1);
    ASSERT_TRUE(presented(1));
    queue->waitForPresentThread();
    EXPECT_EQ(queue->statistics().drawnPictures, 1u);
    queue->repeatLatestPresent();
    ASSERT_TRUE(velkor::test::eventually([&] { return queue->statistics().drawnPictures >= 2; }))
        << "the repeat was never drawn";
    EXPECT_EQ(queue->statistics().drawnPictures, 2u);
    // Released twice, the slot would leave the ring looking full at the second of these commits.
    std::thread producer([&] {
        for (uint64_t id = 2; id <= 5; id++) {
            commit(id, id);
            presented(id);
        }
    });
    EXPECT_TRUE(presented(5));
    queue->stop();
    producer.join();
    EXPECT_EQ(queue->statistics().drawnPictures, 6u);
}

// Shutdown returns whatever the thread waits on.
TEST_F(PresentQueueTest, ShutdownReturnsWhateverTheThreadWaitsOn) {
    enum class Wait { EmptyRing, Workload, GeneratedFrames, FullRingProducer };
    for (Wait wait : {Wait::EmptyRing, Wait::Workload, Wait::GeneratedFrames, Wait::FullRingProducer}) {
        SCOPED_TRACE(int(wait));
        SetUp();
        std::thread producer;
        if (wait == Wait::GeneratedFrames) {
            workloads.setRendered(100);
            std::lock_guard lock(shared.presentMutex);
            shared.activePresentSlot() = PresentSlot{0, 1, 4, 0, 1};
        }
        queue->setup(context);
        if (wait == Wait::Workload || wait == Wait::GeneratedFrames) commit(1, wait == Wait::Workload ? 500 : 1);
        if (wait == Wait::FullRingProducer) {
            for (uint64_t id = 1; id <= 3; id++) commit(id, 500);
            producer = std::thread([&] { commit(4, 500); });
        }
        std::this_thread::sleep_for(30ms);
        auto stopped = std::async(std::launch::async, [&] {
            queue->stop();
            if (producer.joinable()) producer.join();
        });
        ASSERT_EQ(stopped.wait_for(velkor::test::hang_bound), std::future_status::ready) << "the stop never returned";
        EXPECT_FALSE(queue->isRunning());
        TearDown();
    }
}

TEST_F(PresentQueueTest, TheLastTurnPutsAnImageIntoThePresentLayoutWithAFiniteAcquire) {
    workloads.setRendered(100);
    queue->setup(context);
    commit(1, 1);
    ASSERT_TRUE(presented(1));
    queue->stop();
    EXPECT_EQ(device.log.count("tryAcquire"), 1u);
    EXPECT_EQ(swapChain->presentThreadName, "QELD Present");
    EXPECT_EQ(device.log.calls().back(), "waitFence");
}

// The colour target of one framebuffer, as the workload side's pool finds it.
class OneTargetLookup : public ColorTargetLookup {
public:
    RenderTarget* findColorTarget(uint32_t address) override {
        return target != nullptr && target->address == address ? target.get() : nullptr;
    }
    std::unique_ptr<RenderTarget> target;
};

// A screen update's RAM upload of a framebuffer the CPU redrew, carried by a slot's operation
// list: drawn into the framebuffer's target once (a skipped present too), then given back; a
// repeated slot draws nothing again, and a failed recording leaves no entry in use.
TEST_F(PresentQueueTest, ASlotsRAMUploadIsDrawnIntoItsTargetOnceAndGivenBack) {
    constexpr uint32_t Address = 0x100000;
    ShaderLibrary library(false, false);
    context.shaderLibrary = &library;
    OneTargetLookup pool;
    pool.target = std::make_unique<RenderTarget>(Address, RenderTarget::Color, vlarn::RenderMultisampling{}, false);
    pool.target->resize(worker.get(), 32, 8);
    shared.targetPool = &pool;
    std::vector<const vlarn::RenderTexture*> uploaded;
    auto record = [&](uint32_t address, bool succeeds) {
        return queue->recordRAMUpload(&device, address, 32, 8, false, [&, succeeds](RAMUpload& upload) {
            uploaded.push_back(upload.colorImage.get());
            return succeeds;
        });
    };
    // The present worker's draws from an upload's colour image into the target.
    auto drawsIntoTarget = [&] {
        size_t count = 0;
        for (const FakeSubmission& submission : device.submissionLog.copy()) {
            for (const FakeCommand& command : submission.commands) {
                bool target = false, source = false;
                for (const vlarn::RenderTextureBarrier& barrier : command.textureBarriers) {
                    target = target || (barrier.texture == pool.target->texture.get() &&
                                        barrier.layout == vlarn::RenderTextureLayout::COLOR_WRITE);
                    source = source || std::find(uploaded.begin(), uploaded.end(), barrier.texture) != uploaded.end();
                }
                count += target && source;
            }
        }
        return count;
    };
    auto commitWith = [&](uint64_t presentId, uint64_t operation) {
        queue->writeSlot().fbOperations = {operation};
        commit(presentId, presentId);
    };

    EXPECT_EQ(record(Address, false), 0u);
    EXPECT_EQ(queue->ramUploadsInUse(), 0u);
    // Two commits before the thread starts: the first is skipped, its upload drawn all the same.
    workloads.setRendered(100);
    commitWith(1, record(Address, true));
    commitWith(2, record(Address + 0x10000, true));
    EXPECT_EQ(queue->ramUploadsInUse(), 2u);
    queue->setup(context);
    ASSERT_TRUE(presented(2));
    queue->waitForPresentThread();
    EXPECT_EQ(queue->statistics().skippedPresents, 1u);
    EXPECT_EQ(queue->statistics().appliedRAMUploads, 1u) << "the second names a framebuffer without a target";
    EXPECT_EQ(drawsIntoTarget(), 1u);
    EXPECT_EQ(queue->ramUploadsInUse(), 0u);
    EXPECT_TRUE(queue->slot(0).fbOperations.empty());

    const uint64_t third = record(Address, true);
    commitWith(3, third);
    ASSERT_TRUE(presented(3));
    queue->waitForPresentThread();
    EXPECT_EQ(drawsIntoTarget(), 2u);
    EXPECT_EQ(queue->ramUploadsInUse(), 0u);
    // Shown again with its list as the producer left it: nothing is drawn a second time.
    PresentQueue::Present& latest = queue->slot(queue->latestPresentIndex());
    latest.fbOperations = {third};
    latest.presentId = 4;
    latest.repeated = true;
    queue->repeatLatestPresent();
    ASSERT_TRUE(presented(4));
    queue->waitForPresentThread();
    EXPECT_EQ(drawsIntoTarget(), 2u);
    // A slot committed as a repeat keeps its entry, and showing it again draws it no second time.
    queue->writeSlot().repeated = true;
    queue->writeSlot().fbOperations = {record(Address, true)};
    queue->writeSlot().presentId = 5;
    queue->writeSlot().waitWorkloadId = 5;
    queue->commitPresent();
    ASSERT_TRUE(presented(5));
    queue->waitForPresentThread();
    queue->slot(queue->latestPresentIndex()).presentId = 6;
    queue->repeatLatestPresent();
    ASSERT_TRUE(presented(6));
    queue->waitForPresentThread();
    queue->stop();
    EXPECT_EQ(queue->statistics().appliedRAMUploads, 3u);
    EXPECT_EQ(drawsIntoTarget(), 3u);
    EXPECT_EQ(queue->ramUploadsInUse(), 1u);
    shared.targetPool = nullptr;
}

// Entries by operation id: a free entry of the same size is taken over under the new id, free
// entries of other sizes go when one is made, entries in use stay.
TEST(RAMUploadResources, AFreeEntryOfTheSizeIsTakenOverAndFreeOnesOfOtherSizesGo) {
    FakeDevice device;
    RAMUploadResources map;
    const RAMUpload* first = map.getOrCreate(1, &device, 32, 8, false).upload.get();
    map.getOrCreate(2, &device, 16, 8, false);
    map.getOrCreate(3, &device, 64, 8, false);
    map.release(1);
    map.release(2);
    EXPECT_EQ(map.inUse(), 1u);
    EXPECT_EQ(map.getOrCreate(4, &device, 32, 8, false).upload.get(), first);
    EXPECT_EQ(map.find(1), nullptr);
    EXPECT_EQ(map.find(2), nullptr) << "a free entry of another size";
    ASSERT_NE(map.find(3), nullptr);
    EXPECT_TRUE(map.find(3)->inUse);
    EXPECT_EQ(map.size(), 2u);
    map.releaseAll();
    EXPECT_EQ(map.inUse(), 0u);
    map.getOrCreate(5, &device, 32, 8, true);
    EXPECT_EQ(map.size(), 1u) << "free entries of another colour format go too";
    map.clear();
}

// A pool of one colour and one depth target per address, as the workload side keeps them.
class TwoKindLookup : public ColorTargetLookup {
public:
    RenderTarget* findColorTarget(uint32_t address) override { return find(colors, address); }
    RenderTarget* findDepthTarget(uint32_t address) override { return find(depths, address); }
    std::vector<std::unique_ptr<RenderTarget>> colors, depths;

private:
    static RenderTarget* find(const std::vector<std::unique_ptr<RenderTarget>>& targets, uint32_t address) {
        for (const auto& target : targets) {
            if (target->address == address) return target.get();
        }
        return nullptr;
    }
};

TEST(PresentedTarget, TheDebuggersViewedImageWinsWhileItExistsThenTheFallbackThenTheVIs) {
    TwoKindLookup lookup;
    const vlarn::RenderMultisampling one;
    for (uint32_t address : {0x100000u, 0x200000u}) {
        lookup.colors.push_back(std::make_unique<RenderTarget>(address, RenderTarget::Color, one, false));
    }
    lookup.depths.push_back(std::make_unique<RenderTarget>(0x300000, RenderTarget::Depth, one, false));
    vlarn::RenderMultisampling four;
    four.sampleCount = 4;
    lookup.depths.push_back(std::make_unique<RenderTarget>(0x400000, RenderTarget::Depth, four, false));
    // The depth target the pairs drew into, and one multisampled.
    RenderTarget drawn(0, RenderTarget::Depth, one, false), drawnFour(0, RenderTarget::Depth, four, false);
    drawn.texture = std::make_unique<FakeTexture>();
    drawnFour.texture = std::make_unique<FakeTexture>();
    SharedQueueResources shared;
    shared.targetPool = &lookup;
    PresentQueue::Present present;
    present.vi.origin = 0x100000;
    present.fallbackAddress = 0x200000;
    struct Case {
        DebuggerTargetView view;
        bool useFallback;
        RenderTarget* expected;
        bool viewed;
    } cases[] = {
        {{}, false, lookup.colors[0].get(), false},
        {{}, true, lookup.colors[1].get(), false},
        {{true, 0x200000, false}, false, lookup.colors[1].get(), true},
        {{true, 0x300000, true}, true, lookup.depths[0].get(), true},
        // A colour image at a depth address, or a depth image never drawn: the frame as usual.
        {{true, 0x300000, false}, false, lookup.colors[0].get(), false},
        {{true, 0x100000, true}, true, lookup.colors[1].get(), false},
        // A multisampled depth image cannot be shown.
        {{true, 0x400000, true}, false, lookup.colors[0].get(), false},
        // What the pairs drew wins over the pool's image of that address, for a depth view only.
        {{true, 0x300000, true, &drawn}, false, &drawn, true},
        {{true, 0x200000, false, &drawn}, false, lookup.colors[1].get(), true},
        {{true, 0x300000, true, &drawnFour}, false, lookup.colors[0].get(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.view.address << " depth " << c.view.depth);
        shared.debuggerTargetView = c.view;
        present.useFallback = c.useFallback;
        bool viewed = !c.viewed;
        EXPECT_EQ(findPresentedTarget(shared, present, viewed), c.expected);
        EXPECT_EQ(viewed, c.viewed);
    }
    shared.targetPool = nullptr;
    bool viewed = true;
    EXPECT_EQ(findPresentedTarget(shared, present, viewed), nullptr);
    EXPECT_FALSE(viewed);
}

} // namespace
} // namespace QELD::test
