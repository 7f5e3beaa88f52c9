// The screen update of each VI on the recording backend: what it pushes to the present queue
// (the raw RDRAM image, a framebuffer the CPU drew into, nothing for a picture below 16 bits),
// instant present from the full sync, the debugger's replay, and VI registers of any value; and
// the CPU's draws into frames copied to RAM, drawn into their targets by the next list's first
// pair or by the present.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "debugger_workload_fixture.h"
#include "dl_kit.h"
#include "editor_fixture.h"
#include "eventually.h"
#include "fake_render.h"
#include "qeld/dl/debugger_view.h"
#include "qeld/dl/framebuffer_input.h"
#include "qeld/platform.h"
#include "workload_rig.h"

namespace QELD::test {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t Framebuffer16 = 0x100000, ListAddress = 0x10000;

/// A displaying VI of a 320-pixel-wide picture at `origin` (16-bit unless `status` says otherwise).
VI pictureVI(uint32_t origin, uint32_t status = 2) {
    VI vi;
    vi.status = status;
    vi.origin = origin;
    vi.width = 320;
    vi.horizontalVideo = 0x006C02EC;
    vi.verticalVideo = 0x002501FF;
    vi.xScaleRegister = 0x200;
    vi.yScaleRegister = 0x400;
    return vi;
}

/// A list filling the 320x240 16-bit image at `address` green, then a full sync.
ListBuilder fillList(uint32_t address) {
    ListBuilder list;
    list.setColorImage(0, 2, 320, address)
        .raw(0xED000000, (320u * 4) << 12 | 240 * 4)
        .raw(0xEF300000, 0)
        .raw(0xF7000000, 0x07C107C1)
        .raw(0xF6000000 | 319u << 14 | 239u << 2, 0)
        .fullSync()
        .end();
    return list;
}

/// A state beside a present queue that is never started: its pushes do not wait.
struct ScreenUpdate : testing::Test {
    ScreenUpdate() {
        StateSetup setup = s.stateSetup();
        setup.presentQueue = &presentQueue;
        s.setup(setup);
        rig.useF3D();
    }
    void setPresentationMode(uint32_t mode) {
        StateSetup setup = s.stateSetup();
        setup.enhancementConfiguration.presentationMode = mode;
        s.setup(setup);
    }
    const PresentQueue::Present& lastPush() { return presentQueue.slot(presentQueue.latestPresentIndex()); }

    Rig rig{4u << 20};
    State& s = *rig.state;
    /// Outlives the present queue, whose RAM uploads are made on it.
    FakeDevice device;
    PresentQueue presentQueue;
};

TEST_F(ScreenUpdate, AVISequencePushesOnlyWhatChanged) {
    const VI shown = pictureVI(Framebuffer16 + 640);
    const size_t imageBytes = size_t(320) * shown.visibleSize().height * 2;
    struct Step {
        const char* name;
        VI vi;
        uint32_t cpuWrites;
        uint64_t pushes;
        size_t rawBytes;
    };
    const Step steps[] = {
        {"a 16-bit picture no workload drew: its raw image", shown, 0, 1, imageBytes},
        {"the same VI over the same bytes", shown, 0, 1, imageBytes},
        {"the same VI after the CPU drew: the raw image again", shown, 1, 2, imageBytes},
        {"an 8-bit picture nothing drew", pictureVI(0x200000, 1), 0, 2, 0},
        {"the 8-bit picture elsewhere", pictureVI(0x240000, 1), 1, 2, 0},
        {"no picture: the new registers", VI{}, 0, 3, 0},
    };
    for (const Step& step : steps) {
        if (step.cpuWrites != 0) rig.rdram.setWord(step.vi.framebufferAddress() + 64, 0xDEADBEEF + s.presentCounter);
        s.updateScreen(step.vi, false);
        EXPECT_EQ(s.presentCounter, step.pushes) << step.name;
        if (s.presentCounter == step.pushes && step.rawBytes != 0) {
            EXPECT_EQ(lastPush().workloadData.size(), step.rawBytes) << step.name;
            EXPECT_EQ(lastPush().presentId, step.pushes) << step.name;
            EXPECT_FALSE(lastPush().useFallback) << step.name;
        }
    }
    // The raw image is the picture in console byte order.
    uint8_t expected[4];
    copyFromRDRAM(rig.rdram.data(), rig.rdram.size(), Framebuffer16 + 64, expected, 4);
    s.updateScreen(pictureVI(Framebuffer16 + 640), false);
    ASSERT_EQ(lastPush().workloadData.size(), imageBytes);
    EXPECT_EQ(std::memcmp(lastPush().workloadData.data() + 64, expected, 4), 0);
}

TEST_F(ScreenUpdate, TheRawImageStaysInsideRDRAMAndAnEmptyPictureTakesNone) {
    const uint32_t end = rig.rdram.size();
    struct Case {
        const char* name;
        VI vi;
        size_t bytes;
    };
    VI noWidth = pictureVI(0x100000);
    noWidth.width = 0;
    VI noLines = pictureVI(0x100000);
    noLines.verticalVideo = 0x01FF01FF;
    const Case cases[] = {
        {"ten rows before the end", pictureVI(end - 640 * 9), size_t(640) * 10},
        {"one row before the end", pictureVI(end), 640},
        {"past the end", pictureVI(end + 6400), 0},
        {"a 32-bit picture at the end", pictureVI(end - 1280 * 3, 3), size_t(1280) * 4},
        {"zero width", noWidth, 0},
        {"zero height", noLines, 0},
    };
    for (const Case& c : cases) {
        rig.rdram.setWord(end - 4, rig.rdram.word(end - 4) + 1);
        s.updateScreen(c.vi, false);
        EXPECT_EQ(lastPush().workloadData.size(), c.bytes) << c.name;
    }
}

TEST_F(ScreenUpdate, RandomVIRegistersPushInsideRDRAM) {
    XorShift random{0x2545F4914F6CDD1Dull};
    for (uint32_t i = 0; i < 3000; i++) {
        VI vi = randomVI(random);
        if (i % 3 == 0) vi.origin = rig.rdram.size() - 4 * (random.next() % 4096);
        s.updateScreen(vi, false);
        ASSERT_LE(lastPush().workloadData.size(), rig.rdram.size());
    }
}

TEST_F(ScreenUpdate, WithInstantPresentTheVIOnlyRecordsAndTheFullSyncPresents) {
    setPresentationMode(2);
    const VI shown = pictureVI(Framebuffer16 + 640);
    s.updateScreen(shown, false);
    EXPECT_EQ(s.presentCounter, 0u);
    EXPECT_EQ(s.viState.shown[0].address, Framebuffer16);
    // A workload without pairs presents nothing; one drawing the shown framebuffer presents it.
    s.fullSync();
    EXPECT_EQ(s.presentCounter, 0u);
    rig.run(ListAddress, fillList(Framebuffer16));
    EXPECT_EQ(s.presentCounter, 1u);
    EXPECT_EQ(lastPush().vi.origin, shown.origin);
    // A workload drawing another framebuffer presents nothing.
    rig.run(ListAddress, fillList(0x200000));
    EXPECT_EQ(s.presentCounter, 1u);
    // While the present queue is paused (F3) the full sync does not present.
    presentQueue.diagnosticFlag = true;
    rig.run(ListAddress, fillList(Framebuffer16));
    EXPECT_EQ(s.presentCounter, 1u);
}

TEST(ScreenUpdateWithoutRDRAM, NothingIsReadFromAStateWithoutRDRAM) {
    State s{Core{}};
    EXPECT_EQ(s.rdramSize, 0u);
    PresentQueue presentQueue;
    StateSetup setup;
    setup.presentQueue = &presentQueue;
    s.setup(setup);
    s.rdp.setColorImage(0, 2, 320, Framebuffer16);
    s.rdp.fillRect(0, 0, 1280, 960);
    s.fullSync();
    s.updateScreen(pictureVI(Framebuffer16 + 640), false);
    s.updateScreen(pictureVI(0x200000 + 640), false);
    EXPECT_EQ(s.presentCounter, 2u);
    EXPECT_TRUE(presentQueue.slot(presentQueue.latestPresentIndex()).workloadData.empty());
}

/// The state with a started workload queue on the recording backend.
struct ScreenUpdateWithQueue : ScreenUpdate {
    ScreenUpdateWithQueue() {
        {
            std::lock_guard lock(shared.configurationMutex);
            shared.configuration = UserConfiguration();
            shared.configurationChanged = true;
        }
        queue.onRenderFrame = [this](uint64_t workloadId, uint32_t) {
            std::lock_guard lock(framesMutex);
            frames.push_back(workloadId);
        };
        queue.setup(queueRig.setup(&presentQueue, &shared));
        StateSetup setup = s.stateSetup();
        setup.workloadQueue = &queue;
        setup.worker = &stateWorker;
        setup.shaderLibrary = &queueRig.shaderLibrary;
        setup.clock = [this] { return clockNs.load(); };
        s.setup(setup);
    }
    ~ScreenUpdateWithQueue() override {
        queue.stop();
        // The framebuffer records hold uploads made on the device.
        s.framebufferManager = FramebufferManager();
    }
    void drawAndWait(uint32_t address) {
        rig.run(ListAddress, fillList(address));
        queue.waitForProcessedWorkload(s.lastWorkloadId());
        queue.waitForIdle();
    }
    std::vector<uint64_t> framesDrawn() {
        std::lock_guard lock(framesMutex);
        return frames;
    }

    /// Three framebuffers with the renderer a whole frame loop behind: frames 1 and 2 presented as
    /// drawn, frame 6 (the third framebuffer) drawn ahead of its swap. `notePresent` then records
    /// each later present's workload, counted from before the three.
    void presentTheThirdFrameAheadOfItsSwap() {
        for (const VI& vi : {first, second, third}) s.updateScreen(vi, false);
        pictureBase = s.lastWorkloadId();
        presentsSeen = s.presentCounter;
        for (const uint32_t address : {Framebuffer16, Second, Third}) drawAndWait(address);
        s.updateScreen(first, false);
        notePresent();
        drawAndWait(Framebuffer16);
        notePresent();
        s.updateScreen(second, false);
        notePresent();
        drawAndWait(Second);
        notePresent();
        drawAndWait(Third);
        notePresent();
        s.updateScreen(third, false);
        notePresent();
    }
    void notePresent() {
        if (s.presentCounter == presentsSeen) return;
        presentsSeen = s.presentCounter;
        pictures.push_back(lastPush().workloadId - pictureBase);
    }
    static constexpr uint32_t Second = 0x200000, Third = 0x300000;
    const VI first = pictureVI(Framebuffer16 + 640), second = pictureVI(Second + 640), third = pictureVI(Third + 640);
    uint64_t pictureBase = 0, presentsSeen = 0;
    std::vector<uint64_t> pictures;

    vlarn::RenderWorker worker{&device, "Workload Graphics", vlarn::RenderCommandListType::DIRECT};
    vlarn::RenderWorker stateWorker{&device, "Framebuffer Graphics", vlarn::RenderCommandListType::DIRECT};
    demo::WorkloadQueueRig queueRig{nullptr, &device, &worker};
    SharedQueueResources shared;
    WorkloadQueue queue;
    std::mutex framesMutex;
    std::vector<uint64_t> frames;
    /// The state's clock: a held present's wait for its frame runs out only when a test moves it.
    std::atomic<uint64_t> clockNs{1'000'000'000};
};

// With the render hook at full sync the frame's read-back is submitted and left running: the full
// sync returns before anyone waited for its fence. The next list's write check waits for it and
// writes the rows into RDRAM.
TEST_F(ScreenUpdateWithQueue, TheLateCopysReadBackIsLeftRunningAndFinishedByTheWriteCheck) {
    // Nothing but the write check may wait for the workload worker: no idle work.
    {
        std::lock_guard lock(shared.configurationMutex);
        shared.configuration.idleWorkActive = false;
    }
    struct HookReset {
        ~HookReset() { setRenderHooks(nullptr, nullptr, nullptr); }
    } hookReset;
    uint32_t hookCalls = 0;
    setRenderHooks(nullptr, [&](vlarn::RenderCommandList*, vlarn::RenderFramebuffer*) { hookCalls++; }, nullptr);
    s.renderHookEnabled = true;
    EmulatorConfiguration config;
    config.renderToRAM = true;
    config.renderHookAtFullSync = true;
    s.setEmulatorConfiguration(config);
    constexpr uint32_t Marked = Framebuffer16 + 640 * 100;
    rig.rdram.setWord(Marked, 0xDEADBEEF);

    const size_t waitsBefore = device.log.count("waitFence");
    rig.run(ListAddress, fillList(Framebuffer16));
    EXPECT_EQ(hookCalls, 1u);
    EXPECT_TRUE(queue.readbackPending()) << "the full sync returned before the read-back was waited for";
    ASSERT_EQ(s.writeCheckAddresses.size(), 1u);
    EXPECT_EQ(rig.rdram.word(Marked), 0xDEADBEEFu);

    // As the next list starts.
    const size_t waitsAfterDrawing = device.log.count("waitFence");
    s.checkFramebufferWrites(true);
    EXPECT_FALSE(queue.readbackPending());
    EXPECT_EQ(device.log.count("waitFence"), waitsAfterDrawing + 1) << "the read-back's fence, waited for here";
    EXPECT_GT(waitsAfterDrawing, waitsBefore) << "the workload's own frame";
    EXPECT_TRUE(s.writeCheckAddresses.empty());
    // The recording backend's read-back holds zeros.
    EXPECT_EQ(rig.rdram.word(Marked), 0u);
}

TEST_F(ScreenUpdateWithQueue, AFramebufferTheCPURedrewIsUploadedAgainAndPresented) {
    drawAndWait(Framebuffer16);
    const VI shown = pictureVI(Framebuffer16 + 640);
    s.updateScreen(shown, false);
    EXPECT_EQ(s.presentCounter, 1u);
    EXPECT_TRUE(lastPush().fbOperations.empty());
    EXPECT_TRUE(lastPush().workloadData.empty()) << "a drawn framebuffer is not taken raw";
    EXPECT_EQ(lastPush().workloadId, s.lastWorkloadId());
    s.updateScreen(shown, false);
    EXPECT_EQ(s.presentCounter, 1u);

    rig.rdram.setWord(Framebuffer16 + 1000, 0x12345678);
    s.updateScreen(shown, false);
    EXPECT_EQ(s.presentCounter, 2u);
    EXPECT_EQ(lastPush().fbOperations.size(), 1u);
    EXPECT_EQ(presentQueue.ramUploadsInUse(), 1u) << "held until the slot is shown";
    EXPECT_EQ(lastPush().workloadData.size(), size_t(320) * shown.visibleSize().height * 2);
    const Framebuffer* framebuffer = s.framebufferManager.find(Framebuffer16);
    ASSERT_NE(framebuffer, nullptr);
    EXPECT_EQ(framebuffer->ramHash, framebuffer->hashRAM(rig.rdram.data(), rig.rdram.size()));
    // Uploaded once: the next VI finds it as uploaded.
    s.updateScreen(shown, false);
    EXPECT_EQ(s.presentCounter, 2u);
}

// The game may swap to a framebuffer before it hands over the frame that draws it (its task still
// waits in the game's own scheduler): the present of what the framebuffer held before, shown
// already, waits for the full sync that draws it, and for a few screen updates at the most.
TEST_F(ScreenUpdateWithQueue, ASwapAheadOfItsFrameIsPresentedByTheFullSyncThatDrawsIt) {
    // Both framebuffers shown once, then drawn and presented as drawn.
    drawAndWait(Framebuffer16);
    drawAndWait(Second);
    s.updateScreen(first, false);
    s.updateScreen(second, false);
    drawAndWait(Framebuffer16);
    s.updateScreen(first, false);
    drawAndWait(Second);
    s.updateScreen(second, false);
    ASSERT_EQ(s.presentCounter, 4u);

    s.updateScreen(first, false);
    EXPECT_EQ(s.presentCounter, 4u) << "the present showed a picture presented already";
    drawAndWait(Framebuffer16);
    EXPECT_EQ(s.presentCounter, 5u) << "the full sync that draws the framebuffer did not present it";
    EXPECT_EQ(lastPush().vi.origin, first.origin);
    EXPECT_EQ(lastPush().waitWorkloadId, s.lastWorkloadId());

    // A framebuffer shown again without a new frame, its drawing older than the one presented:
    // once a task that does not draw it has come, the newest picture is shown again, once.
    const uint64_t newest = s.lastWorkloadId();
    for (uint32_t update = 0; update < 6; update++) s.updateScreen(second, false);
    EXPECT_EQ(s.presentCounter, 5u);
    drawAndWait(0x380000);
    for (uint32_t update = 0; update < 3; update++) s.updateScreen(second, false);
    EXPECT_EQ(s.presentCounter, 6u);
    EXPECT_EQ(lastPush().vi.origin, first.origin);
    EXPECT_EQ(lastPush().waitWorkloadId, newest);
}

// With three framebuffers the renderer may run a whole frame loop behind, each swap reaching it
// before the frame that draws its framebuffer, and then get a frame ahead of its swap: a swap to a
// framebuffer whose last drawing is older than a picture presented already waits for the full sync
// that draws it, so the pictures never go back.
TEST_F(ScreenUpdateWithQueue, ASwapToAFramebufferOlderThanAPresentedPictureWaitsForItsFrame) {
    presentTheThirdFrameAheadOfItsSwap();
    ASSERT_EQ(pictures, (std::vector<uint64_t>{1, 2, 6}));

    s.updateScreen(first, false);
    notePresent();
    EXPECT_EQ(pictures.size(), 3u) << "the present showed frame " << pictures.back() << " after frame 6";
    drawAndWait(Framebuffer16);
    notePresent();
    EXPECT_EQ(pictures, (std::vector<uint64_t>{1, 2, 6, 7}));
    EXPECT_EQ(lastPush().vi.origin, first.origin);
}

// The renderer a whole frame loop behind, as above, and the frame of the swap later still: the
// present waits while no task has come since the swap. A task that does not draw the framebuffer,
// or a long wait without any (the game stopped drawing), shows the newest picture again, never
// the framebuffer's older drawing; the frame's full sync then presents it.
enum class Meanwhile { Nothing, OtherTask, LongWait };
struct LateFrameRow {
    const char* name;
    uint32_t lateUpdates;
    Meanwhile meanwhile;
    std::vector<uint64_t> pictures;
};
void PrintTo(const LateFrameRow& row, std::ostream* out) { *out << row.name; }
struct LateFrame : ScreenUpdateWithQueue, testing::WithParamInterface<LateFrameRow> {};

TEST_P(LateFrame, APresentedPictureIsNeverFollowedByAnOlderOne) {
    const LateFrameRow& row = GetParam();
    constexpr uint32_t Offscreen = 0x380000;
    presentTheThirdFrameAheadOfItsSwap();
    ASSERT_EQ(pictures, (std::vector<uint64_t>{1, 2, 6}));
    // The swap to the first framebuffer, whose drawing (frame 4) is older than frame 6.
    for (uint32_t update = 0; update < row.lateUpdates; update++) {
        if (update == 2 && row.meanwhile == Meanwhile::OtherTask) drawAndWait(Offscreen);
        if (update == 2 && row.meanwhile == Meanwhile::LongWait) clockNs += State::HeldPresentTimeoutNs;
        s.updateScreen(first, false);
        notePresent();
        if (pictures.size() == 4 && row.meanwhile != Meanwhile::Nothing) {
            EXPECT_EQ(lastPush().vi.origin, third.origin) << "the newest picture shown again";
        }
    }
    drawAndWait(Framebuffer16);
    notePresent();
    s.updateScreen(first, false);
    notePresent();
    for (size_t i = 1; i < pictures.size(); i++) {
        EXPECT_GE(pictures[i], pictures[i - 1]) << "present " << i + 1 << " showed frame " << pictures[i]
                                                << " after frame " << pictures[i - 1];
    }
    EXPECT_EQ(pictures, row.pictures);
    EXPECT_EQ(lastPush().vi.origin, first.origin);
}

INSTANTIATE_TEST_SUITE_P(ScreenUpdateWithQueue, LateFrame,
                         testing::Values(LateFrameRow{"OneUpdateLate", 1, Meanwhile::Nothing, {1, 2, 6, 7}},
                                         LateFrameRow{"SixUpdatesLate", 6, Meanwhile::Nothing, {1, 2, 6, 7}},
                                         LateFrameRow{"ATaskOfAnotherFramebuffer", 6, Meanwhile::OtherTask,
                                                      {1, 2, 6, 6, 8}},
                                         LateFrameRow{"NoTaskFor250ms", 6, Meanwhile::LongWait, {1, 2, 6, 6, 7}}),
                         [](const testing::TestParamInfo<LateFrameRow>& info) { return info.param.name; });

// With three framebuffers the game hands in its next frame before the VI shows the one it drew
// last: the present names the workload that drew the framebuffer it shows (whose pictures it
// shows), not the last one handed in.
TEST_F(ScreenUpdateWithQueue, APresentNamesTheWorkloadThatDrewTheFramebufferItShows) {
    drawAndWait(Framebuffer16);
    s.updateScreen(pictureVI(Framebuffer16 + 640), false);
    EXPECT_EQ(lastPush().waitWorkloadId, s.lastWorkloadId()) << "a framebuffer shown the first time";
    drawAndWait(Second);
    s.updateScreen(pictureVI(Second + 640), false);
    EXPECT_EQ(lastPush().waitWorkloadId, s.lastWorkloadId());
    drawAndWait(Framebuffer16);
    const uint64_t drewShown = s.lastWorkloadId();
    drawAndWait(Second);
    s.updateScreen(pictureVI(Framebuffer16 + 640), false);
    EXPECT_EQ(s.presentCounter, 3u);
    EXPECT_EQ(lastPush().workloadId, drewShown);
    EXPECT_EQ(lastPush().waitWorkloadId, drewShown);
}

/// The barrier commands of the recorded submissions that draw from `upload` into `target`.
size_t drawsFromUpload(FakeDevice& device, const RAMUpload* upload, const RenderTarget* target) {
    size_t count = 0;
    for (const FakeSubmission& submission : device.submissionLog.copy()) {
        for (const FakeCommand& command : submission.commands) {
            bool into = false, from = false;
            for (const vlarn::RenderTextureBarrier& barrier : command.textureBarriers) {
                into = into || (barrier.texture == target->texture.get() &&
                                barrier.layout == vlarn::RenderTextureLayout::COLOR_WRITE);
                from = from || barrier.texture == upload->colorImage.get();
            }
            count += into && from;
        }
    }
    return count;
}

// After a frame copied to RAM, the CPU draws into it: the next display list uploads it, its
// first pair starts with the RAM change (drawn into the framebuffer's target with the pair's
// tile copies) and the Debugger tab lists it; a list after no CPU draw starts with none.
TEST_F(ScreenUpdateWithQueue, TheNextListStartsWithTheRAMChangeOfAFramebufferTheCPUDrewInto) {
    drawAndWait(Framebuffer16);
    rig.rdram.setWord(Framebuffer16 + 1000, 0x12345678);
    EditorFixture editor;
    DebuggerWorkloadView view;
    std::vector<FramebufferOperation> starts;
    const RAMUpload* upload = nullptr;
    std::string text;
    s.fullSyncHook = [&](State& state) {
        pairStartOperations(state.workload(), 0, state.workloadTileCopies, starts);
        upload = starts.empty() ? nullptr : state.framebufferManager.ramUploads.find(starts[0].uploadId);
        editor.targets.members = &state.inspector;
        editor.targets.workload = view.fill(state.workload(), state.workloadTileCopies, 0);
        editor.tabText("Debugger");
        DebuggerFixture::setOpen({0}, framebufferPairLabel(0).c_str());
        text = editor.tabText("Debugger");
    };
    drawAndWait(0x200000);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].type, FramebufferOperation::RAMChange);
    EXPECT_EQ(starts[0].address, Framebuffer16);
    ASSERT_NE(upload, nullptr) << "the upload stays until the workload is drawn";
    for (const char* line : {"WriteChanges", "Address: 0x00100000"}) EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_NE(text.find("Tile ID: " + std::to_string(starts[0].uploadId)), std::string::npos) << text;
    RenderTarget* target = nullptr;
    {
        std::lock_guard lock(shared.renderTargetMutex);
        target = shared.targetPool->findColorTarget(Framebuffer16);
    }
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(drawsFromUpload(device, upload, target), 1u);

    drawAndWait(0x200000);
    EXPECT_TRUE(starts.empty());
}

/// With the present queue started as well: its thread shows the pushes.
struct ScreenUpdateWithPresent : ScreenUpdateWithQueue {
    ScreenUpdateWithPresent() {
        PresentQueueContext context;
        context.device = &device;
        context.swapChain = &swapChain;
        context.presentWorker = &presentWorker;
        context.workloadQueue = &queue;
        context.sharedResources = &shared;
        context.shaderLibrary = &queueRig.shaderLibrary;
        presentQueue.setup(context);
    }
    ~ScreenUpdateWithPresent() override { presentQueue.stop(); }
    void shown(uint64_t presentId) {
        presentQueue.waitForPresentId(presentId);
        presentQueue.waitForPresentThread();
    }

    FakeWindowSize windowSize;
    FakeSwapChain swapChain{&device.log, &windowSize, {}};
    vlarn::RenderWorker presentWorker{&device, "Present Graphics", vlarn::RenderCommandListType::DIRECT};
};

// The screen update's upload of a framebuffer the CPU redrew reaches the present through the
// slot's operations: drawn into the framebuffer's target once, given back, and not drawn again
// when the debugger's replay shows that slot once more.
TEST_F(ScreenUpdateWithPresent, ACPURedrawIsDrawnIntoTheTargetByThePresentOnce) {
    drawAndWait(Framebuffer16);
    const VI vi = pictureVI(Framebuffer16 + 640);
    s.updateScreen(vi, false);
    shown(1);
    EXPECT_EQ(presentQueue.statistics().appliedRAMUploads, 0u);

    rig.rdram.setWord(Framebuffer16 + 1000, 0x12345678);
    s.updateScreen(vi, false);
    ASSERT_EQ(s.presentCounter, 2u);
    shown(2);
    EXPECT_EQ(presentQueue.statistics().appliedRAMUploads, 1u);
    EXPECT_EQ(presentQueue.ramUploadsInUse(), 0u);
    EXPECT_TRUE(presentQueue.slot(1).fbOperations.empty());

    s.inspector.debugger.paused = true;
    s.updateScreen(vi, false);
    ASSERT_EQ(s.presentCounter, 3u);
    shown(3);
    EXPECT_EQ(presentQueue.presentedId(), 3u);
    EXPECT_EQ(presentQueue.statistics().appliedRAMUploads, 1u);
}

TEST_F(ScreenUpdateWithQueue, TheDebuggersReplayRunsTheLastWorkloadAndPresentAgain) {
    drawAndWait(Framebuffer16);
    const VI shown = pictureVI(Framebuffer16 + 640);
    s.updateScreen(shown, false);
    const uint64_t workloadId = s.lastWorkloadId();
    ASSERT_EQ(framesDrawn(), std::vector<uint64_t>{workloadId});

    s.inspector.debugger.paused = true;
    s.updateScreen(shown, false);
    EXPECT_EQ(s.lastWorkloadId(), workloadId + 1);
    EXPECT_EQ(s.presentCounter, 2u);
    const PresentQueue::Present& replayed = lastPush();
    EXPECT_TRUE(replayed.repeated);
    EXPECT_EQ(replayed.presentId, 2u);
    EXPECT_EQ(replayed.workloadId, workloadId + 1);
    const Workload& workload = queue.workload(queue.lastWorkloadIndex());
    EXPECT_TRUE(workload.repeat);
    EXPECT_EQ(workload.workloadId, workloadId + 1);
    EXPECT_TRUE(velkor::test::eventually([&] { return framesDrawn().size() >= 2; })) << "the replay was never drawn";
    EXPECT_EQ(framesDrawn(), (std::vector<uint64_t>{workloadId, workloadId + 1}));
}

TEST_F(ScreenUpdateWithQueue, AReplayReturnsOnceTheQueuesStopped) {
    drawAndWait(Framebuffer16);
    s.inspector.debugger.paused = true;
    // Waits for a workload that never comes: the stop ends them.
    s.workloadCounter += 5;
    std::thread stopper([&] {
        std::this_thread::sleep_for(20ms);
        queue.stop();
    });
    s.updateScreen(pictureVI(Framebuffer16 + 640), false);
    stopper.join();
    EXPECT_FALSE(queue.isRunning());
}

} // namespace
} // namespace QELD::test
