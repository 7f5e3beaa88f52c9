// The renderer application on the software Vulkan driver with the validation layer, headless
// (the offscreen window leaves the swap chain empty, so every present is skipped while the ids
// advance): set-up results and fall-backs, graphics tasks, shutdown, device-loss restarts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "eventually.h"
#include "qeld/app/application.h"
#include "output_capture.h"
#include "own_process.h"
#include "qeld/platform.h"
#include "scoped_env.h"
#include "temp_folder.h"
#include "ui_assets.h"
#include "velkorui/config_tabs.h"
#include "velkorui/qeld_context.h"
#include "velkorui/ui.h"
#include "vulkan_fixture.h"

namespace QELD {
namespace {

using namespace std::chrono_literals;
using Result = Application::SetupResult;
using API = UserConfiguration::GraphicsAPI;

/// An interface without devices.
class NoDeviceInterface : public vlarn::RenderInterface {
public:
    std::unique_ptr<vlarn::RenderDevice> createDevice(const std::string&) override { return nullptr; }
    const std::vector<std::string>& getDeviceNames() const override { return names_; }
    const vlarn::RenderInterfaceCapabilities& getCapabilities() const override { return capabilities_; }

private:
    std::vector<std::string> names_;
    vlarn::RenderInterfaceCapabilities capabilities_;
};

// The platform's interfaces with only the Vulkan one replaced, so an application made by Rig::make
// runs under the validation options unless a test passes its own factory.
GraphicsInterfaceFactory validatingFactory() {
    GraphicsInterfaceFactory factory = GraphicsInterfaceFactory::platform();
    factory.createVulkan = [] { return vlarn::CreateVulkanInterface(vlarn::test::validationOptions()); };
    return factory;
}

/// The platform's interfaces with the Vulkan loader missing.
GraphicsInterfaceFactory missingLoaderFactory() {
    GraphicsInterfaceFactory factory = GraphicsInterfaceFactory::platform();
    factory.createVulkan = [] {
        vlarn::VulkanInterfaceOptions options;
        // No library exists at this path, so loading fails the same way on a machine that has a
        // Vulkan loader installed.
        options.loaderPath = "/nonexistent/libvulkan.so.1";
        return vlarn::CreateVulkanInterface(options);
    };
    return factory;
}

/// The runtime's side of an application: registers, interrupt checks and a configuration.
struct Rig {
    uint32_t vi[14] = {};
    uint32_t dp[8] = {};
    uint32_t mi = 0;
    int interruptChecks = 0;

    /// A 16-bit 320-pixel picture whose origin alternates between two framebuffers at each call:
    /// the next screen update sees new registers and presents.
    void nextPicture() {
        vi[0] = 2;
        // The counter is read before it is raised: the first call gives 0x200000 + 640, the second
        // 0x100000 + 640, the third the first value again. 640 bytes are one line of 320 pixels at
        // two bytes each.
        vi[1] = (pictures++ & 1) != 0 ? 0x100000 + 640 : 0x200000 + 640;
        vi[2] = 320;
        vi[9] = 0x006C02EC;
        vi[10] = 0x002501FF;
        vi[12] = 0x200;
        vi[13] = 0x400;
    }
    uint32_t pictures = 0;

    // The record holds raw pointers into this Rig and a callback on it. The Rig must therefore
    // stay in place and outlive the application, which is why the tests declare it first.
    Core core() {
        Core record;
        record.dpRegisters = dp;
        record.miInterruptRegister = &mi;
        record.viRegisters = vi;
        record.checkInterrupts = [this] { interruptChecks++; };
        return record;
    }
    // Only constructs the application and picks the API; setup is left to the caller, who can
    // still change the clock, the hooks or the configuration before it.
    std::unique_ptr<Application> make(API api, GraphicsInterfaceFactory factory = validatingFactory()) {
        auto app = std::make_unique<Application>(core(), ApplicationPathsRequest{}, std::move(factory));
        app->userConfig.graphicsAPI = api;
        return app;
    }
};

/// stdout and stderr of a call.
struct Captured {
    std::string out, err;
};
// Runs f while both streams are captured and reads them after it returns, so the texts hold what f
// printed from start to end.
template <typename F> Captured capture(F&& f) {
    velkor::test::OutputCapture output;
    f();
    Captured c;
    c.out = output.out();
    c.err = output.err();
    return c;
}

TEST(ApplicationSetup, LoaderMissingUnderAutomaticFallsBackThenFails) {
    Rig rig;
    const GraphicsInterfaceFactory factory = missingLoaderFactory();
    auto app = rig.make(API::Automatic, factory);
    Result result = Result::Success;
    const Captured c = capture([&] { result = app->setup(0); });
    EXPECT_EQ(result, Result::GraphicsAPINotFound);
    const size_t fallback = c.err.find("Unable to initialize a Vulkan device. Falling back to D3D12.\n");
    ASSERT_NE(fallback, std::string::npos) << c.err;
    // The search starts at the fall-back message, so the final failure has to be reported after it
    // and not before.
    EXPECT_NE(c.err.find("Unable to initialize graphics API.\n", fallback), std::string::npos) << c.err;
    // The API tried last stays recorded even though setup failed.
    EXPECT_EQ(app->resolvedGraphicsApi, API::D3D12);
}

TEST(ApplicationSetup, MetalAndNoDeviceResults) {
    Rig rig;
    auto metal = rig.make(API::Metal);
    Captured c = capture([&] { EXPECT_EQ(metal->setup(0), Result::InvalidGraphicsAPI); });
    EXPECT_NE(c.err.find("Metal is not supported on this platform. Please select a different Graphics API.\n"),
              std::string::npos);

    // Starts from an empty factory, not the platform's: the interface without devices is the only
    // one this application can get. An interface is made but createDevice gives null, which must
    // be told apart from a missing API.
    GraphicsInterfaceFactory factory;
    factory.createVulkan = [] { return std::make_unique<NoDeviceInterface>(); };
    auto noDevice = rig.make(API::Vulkan, factory);
    c = capture([&] { EXPECT_EQ(noDevice->setup(0), Result::GraphicsDeviceNotFound); });
    EXPECT_NE(c.err.find("Unable to find compatible graphics device.\n"), std::string::npos) << c.err;
}

/// Puts the process-wide render hooks back as they were when it goes: a context registers the
/// interface's own, which every later application of the process would run.
class ScopedRenderHooks {
public:
    // Reads the four hooks at construction, so the object has to be made before whatever replaces
    // them.
    ScopedRenderHooks()
        : init_(getRenderHookInit()), draw_(getRenderHookDraw()), deinit_(getRenderHookDeinit()),
          deviceReset_(getRenderHookDeviceReset()) {}
    ~ScopedRenderHooks() {
        setRenderHooks(init_, draw_, deinit_);
        setRenderHookDeviceReset(deviceReset_);
    }
    // A copy would put the same hooks back a second time, at a moment when others may have been
    // registered.
    ScopedRenderHooks(const ScopedRenderHooks&) = delete;
    ScopedRenderHooks& operator=(const ScopedRenderHooks&) = delete;

private:
    RenderHookInit init_;
    RenderHookDraw draw_;
    RenderHookDeinit deinit_;
    RenderHookDeviceReset deviceReset_;
};

TEST(ApplicationSetup, ContextOfAFailedSetupIsNotReady) {
    // Declared first and so destroyed last: the hooks come back after the context is gone.
    const ScopedRenderHooks hooks;
    velkor::test::TempFolder folder("qeld_context_failed");
    // Sends the context's data folder into the temporary one, so the user's own configuration is
    // neither read nor written.
    const velkor::test::ScopedEnv data_home("XDG_DATA_HOME", folder.path().c_str());
    const GraphicsInterfaceFactory factory = missingLoaderFactory();
    velkor::test::OutputCapture capturedErr(false, true);
    velkorui::renderer::QELDContext context(nullptr, {}, 2, false, factory);
    capturedErr.err();
    EXPECT_FALSE(context.is_ready());
    EXPECT_EQ(context.get_setup_result(), 3u);
    // The API number is readable after a failed setup too: 1 here, against 2 in
    // AnUnchangedConfigurationChangesNothing, where setup succeeds.
    EXPECT_EQ(context.get_graphics_api(), 1u);
}

TEST(ApplicationSetup, OnTheSoftwareDriverPresentsAreSkippedWhileIdsAdvance) {
    Rig rig;
    auto app = rig.make(API::Automatic);
    Captured c = capture([&] { ASSERT_EQ(app->setup(0), Result::Success); });
    EXPECT_NE(c.out.find("Device Vendor: 0x10005\n"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("Device Name: "), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("Driver Version: 0x"), std::string::npos) << c.out;
    EXPECT_EQ(app->resolvedGraphicsApi, API::Vulkan);
    // Two thirds of the dedicated memory, but at least 512 MiB: 6 GiB gives 4 GiB, while 600 MiB
    // would give 400 MiB and is raised to 512. The floor applies below 768 MiB.
    EXPECT_EQ(app->textureCache->replacementMemoryBudget(),
              std::max<uint64_t>(app->device->getDescription().dedicatedVideoMemory * 2 / 3, 512ull << 20));
    EXPECT_GE(app->rasterShaderCache->compileThreadCount(), 1u);
    EXPECT_EQ(app->rasterShaderCache->device(), app->device.get());
    for (uint32_t frame = 1; frame <= 5; frame++) {
        // Each round changes the origin first, so its updateScreen issues one present; five rounds
        // end at present id 5.
        rig.nextPicture();
        app->state->rdp.setColorImage(0, 2, 320, 0x100000);
        app->state->rdp.fillRect(0, 0, 1280, 960);
        app->state->fullSync();
        app->updateScreen();
    }
    // Presents are handled on the queue's own thread, so the id is compared only after waiting for
    // it.
    app->presentQueue->waitForPresentId(5);
    EXPECT_EQ(app->presentQueue->presentedId(), 5u);
    // The count follows the id: read it once the thread stopped.
    app->workloadQueue->stop();
    app->presentQueue->stop();
    EXPECT_EQ(app->presentQueue->statistics().skippedPresents, 5u);
    EXPECT_EQ(app->state->frameCounter, 5u);
    app->end();
    EXPECT_EQ(app->device, nullptr);
}

TEST(ApplicationSetup, ADamagedConfigurationStaysAndAMissingOneIsWritten) {
    velkor::test::TempFolder folder("qeld_configuration");
    Rig rig;
    ApplicationPathsRequest paths{"qeld", folder.path() / "damaged", true};
    {
        // The inner block destroys this application before the next one is made on the same rig.
        Application app(rig.core(), paths, validatingFactory());
        const std::string damaged = "{\"configuration\": {\"resolution\": ";
        // The path is known once the application is constructed, and the file has to be there
        // before setup reads it. The temporary stream closes at the end of this statement, so the
        // text is on disk by then.
        std::ofstream(app.appPaths.configurationPath, std::ios::binary) << damaged;
        app.configurationOverride = [](UserConfiguration& config) {
            config.antialiasing = UserConfiguration::Antialiasing::MSAA4X;
        };
        velkor::test::OutputCapture capturedErr(false, true);
        ASSERT_EQ(app.setup(0), Result::Success);
        capturedErr.err();
        std::ifstream in(app.appPaths.configurationPath, std::ios::binary);
        // Compared byte for byte: a file that cannot be parsed must not be replaced by defaults,
        // or the user would lose what could still be repaired by hand.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
        // The host's settings stand over the file's (lavapipe has no 4x here: antialiasing
        // is then switched off, as for any unsupported count).
        const uint32_t both = app.device->getSampleCountsSupported(vlarn::RenderFormat::R8G8B8A8_UNORM) &
                              app.device->getSampleCountsSupported(vlarn::RenderFormat::D32_FLOAT);
        // Colour and depth must both offer four samples. With masks 5 and 1, both is 1, the 4 bit
        // is clear and None is expected; with 5 and 5 it is MSAA4X.
        EXPECT_EQ(app.userConfig.antialiasing, (both & 4) != 0 ? UserConfiguration::Antialiasing::MSAA4X
                                                              : UserConfiguration::Antialiasing::None);
    }
    // Nothing has been written in this folder, so setup has to create the file, and reading it
    // back must give a default configuration.
    paths.directory = folder.path() / "fresh";
    Application fresh(rig.core(), paths, validatingFactory());
    ASSERT_EQ(fresh.setup(0), Result::Success);
    UserConfiguration written;
    EXPECT_EQ(loadUserConfigurationFile(fresh.appPaths.configurationPath, written), UserConfigurationFileState::Loaded);
    EXPECT_EQ(written, UserConfiguration());
}

TEST(ApplicationTasks, APausedStateTurnsATaskIntoTheDPInterruptOnly) {
    Rig rig;
    auto app = rig.make(API::Vulkan);
    velkor::test::OutputCapture capturedOut(true, false);
    ASSERT_EQ(app->setup(0), Result::Success);
    capturedOut.out();
    app->state->inspector.debugger.paused = true;
    // While paused the list is neither counted nor interpreted, yet the DP interrupt is still
    // raised and checked once, so a game waiting for it can go on.
    app->processDisplayLists(nullptr, 0x1000, 0, true);
    EXPECT_EQ(rig.mi, MiInterruptDP);
    EXPECT_EQ(rig.interruptChecks, 1);
    EXPECT_EQ(app->state->displayListCounter, 0u);
    // Cleared by hand so that the next comparison sees only the bits raised by the second call.
    rig.mi = 0;
    app->state->inspector.debugger.paused = false;
    app->processDisplayLists(nullptr, 0x1000, 0, true);
    // Exactly the SP bit: as the list is not walked, no command in it can raise the DP interrupt
    // as well.
    EXPECT_EQ(rig.mi, MiInterruptSP);
    EXPECT_EQ(rig.interruptChecks, 2);
    // No microcode was detected: the list is counted, not walked.
    EXPECT_EQ(app->state->displayListCounter, 1u);
}

TEST(ApplicationTasks, WhilePausedAScreenUpdateDrawsTheLastWorkloadAgainAndPresentsNothingNew) {
    Rig rig;
    auto app = rig.make(API::Vulkan);
    velkor::test::OutputCapture capturedOut(true, false);
    ASSERT_EQ(app->setup(0), Result::Success);
    capturedOut.out();
    InspectorStateMembers& members = app->state->inspector;
    for (uint32_t frame = 1; frame <= 2; frame++) {
        rig.nextPicture();
        app->state->rdp.setColorImage(0, 2, 320, 0x100000);
        app->state->rdp.fillRect(0, 0, 1280, 960);
        app->state->fullSync();
        app->updateScreen();
    }
    app->presentQueue->waitForPresentId(2);
    // The timer logs one entry for each screen update made while running, so two frames leave the
    // index at 2. The paused updates below must not move it.
    EXPECT_EQ(members.updateScreenCPUTimer.historyIndex(), 2u);

    members.debugger.paused = true;
    members.debugger.interpolationWeight = 0.5f;
    const uint64_t workloadsBefore = app->state->lastWorkloadId();
    // Each paused update submits a workload marked as a repeat, so two calls raise the workload id
    // by 2. The present id stays at 2.
    app->updateScreen();
    app->updateScreen();
    const Workload& last = app->workloadQueue->workload(app->workloadQueue->lastWorkloadIndex());
    EXPECT_TRUE(last.repeat);
    // The repeat takes its weight from the debugger's setting. 0.5 is exact in binary, so a plain
    // comparison is enough.
    EXPECT_EQ(last.repeatWeight, 0.5f);
    EXPECT_EQ(app->state->lastWorkloadId(), workloadsBefore + 2);
    EXPECT_EQ(app->state->lastPresentId(), 2u);
    EXPECT_EQ(members.updateScreenCPUTimer.historyIndex(), 2u);
    // A task while paused interprets nothing, so it logs no display-list time.
    app->processDisplayLists(nullptr, 0x1000, 0, true);
    EXPECT_EQ(members.displayListCPUTimer.historyIndex(), 0u);

    members.debugger.paused = false;
    app->processDisplayLists(nullptr, 0x1000, 0, true);
    EXPECT_EQ(members.displayListCPUTimer.historyIndex(), 1u);
    // New registers are needed here: the present id moves to 3 because this update sees another
    // origin.
    rig.nextPicture();
    app->updateScreen();
    EXPECT_EQ(app->state->lastPresentId(), 3u);
    EXPECT_EQ(members.updateScreenCPUTimer.historyIndex(), 3u);
    app->end();
}

TEST(ApplicationShutdown, EndWithBothThreadsBlockedReturns) {
    Rig rig;
    auto app = rig.make(API::Vulkan);
    velkor::test::OutputCapture capturedOut(true, false);
    ASSERT_EQ(app->setup(0), Result::Success);
    capturedOut.out();
    // The present waits for a workload that never comes; the workload for a present never shown.
    PresentQueue::Present& present = app->presentQueue->writeSlot();
    // The two queues are left waiting for ids nobody will produce: present 1 needs workload 99,
    // workload 1 needs present 99. Both entries are filled completely before commitPresent and
    // advanceToNextWorkload hand them to the threads.
    present.presentId = 1;
    present.waitWorkloadId = 99;
    app->presentQueue->commitPresent();
    Workload& workload = app->workloadQueue->workload(app->workloadQueue->currentWorkloadIndex());
    workload.begin(nullptr);
    workload.workloadId = 1;
    workload.presentId = 99;
    app->workloadQueue->advanceToNextWorkload();
    // Gives both threads time to take their entry and reach the wait. Without it end could run
    // before they block, and the case under test would not occur.
    std::this_thread::sleep_for(100ms);
    // Blocked threads would keep it forever.
    auto ended = std::async(std::launch::async, [&] { app->end(); });
    // Returns as soon as end has finished, so the long bound costs time only when shutdown hangs.
    ASSERT_EQ(ended.wait_for(velkor::test::hang_bound), std::future_status::ready) << "end never returned";
    EXPECT_EQ(app->workloadQueue, nullptr);
    EXPECT_EQ(app->presentQueue, nullptr);
}

TEST(ApplicationShutdown, EndAndSetUpAgainTwiceInARow) {
    Rig rig;
    auto app = rig.make(API::Vulkan);
    velkor::test::OutputCapture capturedOut(true, false);
    // A round sets up twice, first plainly and then with restarting on, as after a lost device;
    // the flag is cleared before the second end. The second round starts from an application that
    // has already been through both paths.
    for (int round = 0; round < 2; round++) {
        ASSERT_EQ(app->setup(0), Result::Success) << round;
        app->end();
        app->restarting = true;
        ASSERT_EQ(app->setup(0), Result::Success) << round;
        app->restarting = false;
        app->end();
    }
    capturedOut.out();
}

/// The device-reset hook's calls: whether the interface and the device were given.
std::vector<std::pair<bool, bool>> g_resets;

// Fixture for the restart tests. It records the calls of the device-reset hook in g_resets and
// supplies a clock in nanoseconds, so a minute between two losses takes no real time.
class DeviceLoss : public testing::Test {
protected:
    void SetUp() override {
        // In this style the child process starts the test program afresh instead of going on from
        // a fork, which would copy a process whose driver and queue threads are running without
        // those threads.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The list is shared by all tests of the process, so entries of an earlier one have to go
        // before the calls are compared.
        g_resets.clear();
        setRenderHookDeviceReset([](vlarn::RenderInterface* i, vlarn::RenderDevice* d) {
            g_resets.push_back({i != nullptr, d != nullptr});
        });
    }
    void TearDown() override { setRenderHookDeviceReset(nullptr); }

    /// An application set up on a clock the test moves.
    std::unique_ptr<Application> start(Rig& rig) {
        auto app = rig.make(API::Vulkan);
        // The callback reads the fixture's member, so advancing now takes effect at once. The
        // application must not outlive the fixture; the tests keep it in a local variable.
        app->clock = [this] { return now; };
        velkor::test::OutputCapture capturedOut(true, false);
        EXPECT_EQ(app->setup(0), Result::Success);
        capturedOut.out();
        return app;
    }

    /// Restarts once, then is lost again `after` ns later; never returns.
    void loseTwiceWithin(uint64_t after, const std::filesystem::path& marker) {
        Rig rig;
        auto app = start(rig);
        // The hook runs in the death test's child, whose memory the parent cannot see; a file is
        // the trace that remains after the exit.
        app->preExitHook = [marker] { std::ofstream(marker) << "saved"; };
        app->restartAfterDeviceLost();
        now += after;
        app->restartAfterDeviceLost();
        // Reached only if the second loss did not end the process. Neither this text nor code 3
        // matches what the test expects, so it fails clearly.
        fprintf(stderr, "FAILED: still running\n");
        std::exit(3);
    }

    // 1000 seconds, in nanoseconds.
    uint64_t now = 1'000'000'000'000ull;
};

/// Draws and shows frames for two seconds while the device is lost after half a second; exits 0
/// when the restart happened once and presents went on.
[[noreturn]] void runThroughADeviceLoss() {
    // Must be set before setup makes the device. The function runs in the death test's child, so
    // the variable does not reach other tests.
    setenv("VLARN_LOSE_DEVICE_AFTER", "0.5", 1);
    Rig rig;
    auto app = rig.make(API::Vulkan);
    // The exit codes tell the failures apart: 2 for setup, 4 for the conditions checked at the
    // end.
    if (app->setup(0) != Result::Success) std::exit(2);
    // Until the restart has shown a few frames (a busy machine takes longer to make the new device).
    const auto end = std::chrono::steady_clock::now() + velkor::test::hang_bound;
    uint64_t presentsAfterRestart = 0;
    // Goes on until more than 10 updates have followed the restart and the frame counter is past
    // 20, or until the time limit. At 16 ms a round, about 31 rounds at most fit before the loss.
    while (std::chrono::steady_clock::now() < end && !(presentsAfterRestart > 10 && app->state->frameCounter > 20)) {
        rig.nextPicture();
        app->state->rdp.setColorImage(0, 2, 320, 0x100000);
        app->state->rdp.fillRect(0, 0, 1280, 960);
        app->state->fullSync();
        app->updateScreen();
        // Counts the updates that return with the restart already done, including the one during
        // which it happened.
        if (app->restartedOnce) presentsAfterRestart++;
        std::this_thread::sleep_for(16ms);
    }
    const uint64_t frames = app->state->frameCounter;
    // The last present may still be in the queue. Without this wait the comparison of presentedId
    // with lastPresentId could fail on a healthy run.
    app->presentQueue->waitForPresentId(app->state->lastPresentId());
    // One restart calls the hook twice: first with neither interface nor device, then with both
    // new ones. A second restart would add another pair and fail the comparison.
    const std::vector<std::pair<bool, bool>> resets = {{false, false}, {true, true}};
    // Asks for more than 5 updates where the loop aims at more than 10, so a slow machine stopped
    // by the time limit can still pass.
    const bool ok = app->restartedOnce && presentsAfterRestart > 5 &&
                    app->presentQueue->presentedId() == app->state->lastPresentId() && frames > 20 &&
                    g_resets == resets;
    app->end();
    fprintf(stderr, "frames %llu, after the restart %llu\n", (unsigned long long)frames,
            (unsigned long long)presentsAfterRestart);
    std::exit(ok && !testing::Test::HasFailure() ? 0 : 4);
}

constexpr uint64_t Second = 1'000'000'000ull;

TEST_F(DeviceLoss, ALossLaterThanAMinuteAfterARestartRestartsAgain) {
    Rig rig;
    auto app = start(rig);
    // An arbitrary count, set by hand, which both restarts have to carry over.
    app->state->frameCounter = 7;
    velkor::test::OutputCapture capturedOut(true, false);
    velkor::test::OutputCapture capturedErr(false, true);
    app->restartAfterDeviceLost();
    // One second past the minute, so the second loss counts as a new one and not as a failure of
    // the replacement device.
    now += 61 * Second;
    app->restartAfterDeviceLost();
    capturedOut.out();
    // The renderer's own lines (the window system adds its own).
    std::istringstream lines(capturedErr.err());
    std::string err;
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 matches only at the start of the line. getline removed the line
        // break, so it is added again.
        if (line.rfind("QELD", 0) == 0) err += line + "\n";
    }
    const std::string cycle =
        "QELD: the graphics device was lost; starting again on a new one.\nQELD: going on with the new device.\n";
    // Exactly two cycles: a missing, repeated or additional renderer line breaks the equality.
    EXPECT_EQ(err, cycle + cycle);
    EXPECT_EQ(app->state->frameCounter, 7u);
    EXPECT_TRUE(app->restartedOnce);
    // The clock has moved since the first restart, so this shows that the second one recorded its
    // own time.
    EXPECT_EQ(app->restartTime, now);
    const std::vector<std::pair<bool, bool>> expected = {{false, false}, {true, true}, {false, false}, {true, true}};
    EXPECT_EQ(g_resets, expected);
}

TEST_F(DeviceLoss, ALossWithinAMinuteOfARestartEndsTheGameAfterThePreExitHook) {
    // The death test's child runs this body again: it takes the parent's path from the environment and
    // makes no folder of its own (it exits without unwinding, so one would be left behind).
    const char* given = getenv("APP_TEST_HOOK_MARKER");
    // Optional, so that the parent alone makes a folder and still keeps it until the test ends.
    std::optional<velkor::test::TempFolder> folder;
    if (given == nullptr) folder.emplace("device_loss_exit");
    const std::filesystem::path marker = given != nullptr ? std::filesystem::path(given) : folder->path() / "hook_ran";
    // Set before EXPECT_EXIT starts the child, which inherits it and so writes to the parent's
    // path.
    const velkor::test::ScopedEnv marker_env("APP_TEST_HOOK_MARKER", marker.c_str());
    // 59.5 seconds lie within the minute, and the message gives whole seconds cut off: 59, where
    // rounding would print 60. The closing $ allows no output after it.
    EXPECT_EXIT(loseTwiceWithin(59 * Second + Second / 2, marker), testing::ExitedWithCode(1),
                "QELD: the graphics device that replaced a lost one was lost too, 59 s after it was made; the game "
                "ends.\n$");
    // Only the parent gets this far; the file shows that the hook ran before the child exited.
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(DeviceLoss, OnTheDriverTheLostDeviceIsReplacedAndPresentsGoOn) {
    // The middle of the pattern lets other lines, such as the driver's, stand between the two
    // messages but keeps their order.
    EXPECT_EXIT(runThroughADeviceLoss(), testing::ExitedWithCode(0),
                "QELD: the graphics device was lost; starting again on a new one.\n(.|\n)*QELD: going on with the new "
                "device.\n");
}

/// Runs the test in folder with the interface's fonts and assets, as the program starts the
/// renderer; the previous working folder comes back at the end.
class InterfaceFolder {
public:
    // The old working folder is stored before the change, since the destructor needs it to go
    // back.
    explicit InterfaceFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        velkor::test::link_ui_assets(folder);
        std::filesystem::current_path(folder);
        velkorui::programconfig::set_program_name("Gorvanda: Velkored");
        velkorui::register_primary_font("VelkorSans-Regular.ttf", "DejaVu Sans");
    }
    ~InterfaceFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

TEST(ContextOnTheDriver, AnUnchangedConfigurationChangesNothing) {
    // The settings registry is loaded once per process.
    VELKOR_TEST_IN_OWN_PROCESS();
    velkor::test::TempFolder folder("qeld_context");
    const velkor::test::ScopedEnv data_home("XDG_DATA_HOME", folder.path().c_str());
    // Declared after the temporary folder, so its destructor leaves that folder before it is
    // removed.
    InterfaceFolder interface_folder(folder.path());
    // The interface starts with the renderer; the settings are loaded before it, as in the program.
    velkorui::config::finalize();
    velkor::test::OutputCapture capturedOut(true, false);
    velkorui::renderer::QELDContext context(nullptr, {}, 2, false, validatingFactory());
    capturedOut.out();
    ASSERT_TRUE(context.is_ready());
    EXPECT_EQ(context.get_graphics_api(), 2u);
    EXPECT_EQ(velkorui::renderer::get_display_format_mode(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "qeld" / "qeld.json"));
    Application& app = *context.app;
    // A value that neither configuration below produces: if it survives, the call did not touch
    // the setting.
    app.userConfig.resolutionMultiplier = 7.0;
    {
        std::lock_guard lock(app.sharedFrameState->configurationMutex);
        // Cleared under the mutex that guards the shared state, so a change flagged during setup
        // is not taken for one made by the calls below.
        app.sharedFrameState->configurationChanged = false;
    }
    ostrakern::renderer::GraphicsConfig config;
    config.res_option = 2;
    // Old and new are the same object, so there is no difference to apply: the result is false,
    // and 7.0 and the cleared flag remain.
    EXPECT_FALSE(context.apply_graphics_config(config, config));
    EXPECT_EQ(app.userConfig.resolutionMultiplier, 7.0);
    {
        std::lock_guard lock(app.sharedFrameState->configurationMutex);
        EXPECT_FALSE(app.sharedFrameState->configurationChanged);
    }
    ostrakern::renderer::GraphicsConfig changed = config;
    changed.res_option = 1;
    // Option 1 differs from the previous 2, so it is applied: the multiplier becomes 2.0, the
    // resolution Manual, and both change flags are raised for the renderer.
    EXPECT_TRUE(context.apply_graphics_config(config, changed));
    EXPECT_EQ(app.userConfig.resolutionMultiplier, 2.0);
    {
        std::lock_guard lock(app.sharedFrameState->configurationMutex);
        EXPECT_TRUE(app.sharedFrameState->configurationChanged);
        EXPECT_EQ(app.sharedFrameState->configuration.resolution, UserConfiguration::Resolution::Manual);
        EXPECT_TRUE(app.sharedFrameState->resolutionChanged);
    }
    EXPECT_EQ(context.get_resolution_factor(), 2.0f);
    EXPECT_GE(context.send_dummy_workload(0x100000), 0.0);
    // Id 1 shows that the dummy is the first workload: neither setup nor the configuration calls
    // submitted one.
    EXPECT_EQ(app.state->lastWorkloadId(), 1u);
    context.stop();
}

} // namespace
} // namespace QELD
