// Draws workloads through the workload queue and shows them through the present queue: a
// producer at the game's rate fills one 320 x 240 framebuffer pair per workload, the "QELD
// Workload" thread draws each as a real frame and, below the target rate, as interpolated
// frames, and the "QELD Present" thread shows every picture (the frame dump records them when
// QELD_FRAME_DUMP is set). Each workload fills its picture with a flat colour encoding its id,
// with white marks over it: a 16x16 square in each corner of the 4:3 screen and a strip 8 rows
// high across its middle from edge to edge.
//
//   qeld_workload_demo [--rate R] [--target F] [--frames N] [--expand] [--downsample N] [--no-idle-work]
//                      [--no-frame-skip] [--validate]
//
// --expand widens the picture to the window's aspect ratio (the corner squares stay on the 4:3
// screen, the strip reaches the window's edges); --downsample N draws at N times the scale and
// shows the pictures box-filtered down (the Graphics tab's Original resolution with that
// downsampling quality); --no-idle-work keeps the "QELD Idle" thread from dispatching;
// --no-frame-skip draws every interpolated frame however late it is (the frame budget's clock
// stands still).
// Prints a summary line; the exit status is 0 when every workload was shown and (with
// --validate) the validation layer was silent.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "demo_support.h"
#include "qeld/frame_dump.h"
#include "workload_rig.h"

namespace {

struct Options {
    uint32_t rate = 30;
    uint32_t target = 60;
    uint32_t frames = 120;
    bool expand = false;
    uint32_t downsample = 1;
    bool idleWork = true;
    bool frameSkip = true;
    bool validate = false;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i++) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--rate" && hasValue) {
            options.rate = uint32_t(strtoul(argv[++i], nullptr, 10));
        } else if (argument == "--target" && hasValue) {
            options.target = uint32_t(strtoul(argv[++i], nullptr, 10));
        } else if (argument == "--frames" && hasValue) {
            options.frames = uint32_t(strtoul(argv[++i], nullptr, 10));
        } else if (argument == "--expand") {
            options.expand = true;
        } else if (argument == "--downsample" && hasValue) {
            options.downsample = uint32_t(strtoul(argv[++i], nullptr, 10));
        } else if (argument == "--no-idle-work") {
            options.idleWork = false;
        } else if (argument == "--no-frame-skip") {
            options.frameSkip = false;
        } else if (argument == "--validate") {
            options.validate = true;
        } else {
            return false;
        }
    }
    return options.rate > 0 && options.rate <= 1000 && options.target <= 1000 && options.frames > 0 &&
           options.downsample >= 1 && options.downsample <= 32;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        fprintf(stderr,
                "usage: qeld_workload_demo [--rate R] [--target F] [--frames N] [--expand] [--downsample N (1-32)] "
                "[--no-idle-work] [--no-frame-skip] [--validate]\n");
        return 2;
    }
    if (!QELD::demo::startVideo()) return 3;
    int status = 1;
    {
        QELD::demo::DemoGraphics graphics;
        if (const int failed = graphics.open("QELD workload demo", options.validate)) return failed;
        vlarn::RenderSwapChain* swapChain = graphics.swapChain.get();

        std::unique_ptr<QELD::FrameDump> frameDump = QELD::FrameDump::create();
        QELD::SharedQueueResources shared;
        if (frameDump != nullptr) {
            shared.frameDumpRate = uint32_t(frameDump->settings().rate);
            swapChain->setVsyncEnabled(false);
        }
        {
            QELD::UserConfiguration config;
            config.resolution = QELD::UserConfiguration::Resolution::Original;
            if (options.downsample > 1) {
                config.resolution = QELD::UserConfiguration::Resolution::Manual;
                config.resolutionMultiplier = double(options.downsample);
                config.downsampleMultiplier = int32_t(options.downsample);
            }
            if (options.expand) config.aspectRatio = QELD::UserConfiguration::AspectRatio::Expand;
            config.refreshRate = options.target != 0 ? QELD::UserConfiguration::RefreshRate::Manual
                                                     : QELD::UserConfiguration::RefreshRate::Original;
            config.refreshRateTarget = int32_t(options.target);
            config.idleWorkActive = options.idleWork;
            std::lock_guard lock(shared.configurationMutex);
            shared.configuration = config;
            shared.configurationChanged = true;
        }
        const QELD::VI vi = QELD::demo::patternVI(0x100000, QELD::demo::ScreenWidth, QELD::demo::ScreenHeight);
        const uint32_t address = vi.framebufferAddress();
        QELD::PresentQueue::Statistics statistics;
        uint64_t workloadsShown = 0;
        uint64_t skippedFrames = 0;
        {
            QELD::demo::WorkloadQueueRig rig(graphics.renderInterface.get(), graphics.device.get(),
                                            graphics.workloadWorker.get());
            if (!rig.shaderLibraryReady) return 4;
            QELD::PresentQueue presentQueue;
            QELD::WorkloadQueue workloadQueue;
            QELD::PresentQueueContext context;
            context.appWindow = &graphics.window;
            context.device = graphics.device.get();
            context.swapChain = swapChain;
            context.presentWorker = graphics.presentWorker.get();
            context.workloadQueue = &workloadQueue;
            context.sharedResources = &shared;
            context.frameDump = frameDump.get();
            // The screen pass draws with the rig's built-in shaders.
            context.shaderLibrary = &rig.shaderLibrary;
            presentQueue.setup(context);
            QELD::WorkloadQueueSetup workloadSetup = rig.setup(&presentQueue, &shared);
            if (!options.frameSkip) workloadSetup.clock = [] { return uint64_t(0); };
            workloadQueue.setup(workloadSetup);

            const auto period = std::chrono::nanoseconds(1000000000ull / options.rate);
            const auto start = std::chrono::steady_clock::now();
            for (uint64_t id = 1; id <= options.frames; id++) {
                SDL_PumpEvents();
                std::this_thread::sleep_until(start + period * (id - 1));
                // A game runs one present ahead of the screen at most.
                presentQueue.waitForPresentId(id - 1);
                // The workload follows the present shown last.
                const uint32_t index = workloadQueue.currentWorkloadIndex();
                QELD::Workload& workload = workloadQueue.workload(index);
                QELD::demo::fillOnePairWorkload(workload, id, id - 1, options.rate, address);
                // Red and green the id's two low bytes.
                QELD::FramebufferWorkloadInput& input = workloadQueue.drawInput(index);
                QELD::demo::addWholeFill(workload, input,
                                         uint32_t(id & 0xFF) << 24 | uint32_t((id >> 8) & 0xFF) << 16 | 0xFF);
                QELD::demo::addMarks(workload, input);
                workloadQueue.advanceToNextWorkload();

                QELD::PresentQueue::Present& present = presentQueue.writeSlot();
                present.vi = vi;
                present.presentId = id;
                present.workloadId = id;
                present.waitWorkloadId = id;
                present.repeated = false;
                presentQueue.commitPresent();
            }
            presentQueue.waitForPresentId(options.frames);
            {
                // The last present's interpolated pictures follow its first (a minute only catches a
                // hang).
                std::unique_lock lock(shared.presentMutex);
                shared.presentCondition.wait_for(lock, std::chrono::minutes(1), [&] {
                    const QELD::PresentSlot& slot = shared.activePresentSlot();
                    return slot.presentedCount >= slot.frameCount || slot.complete != 0;
                });
            }
            workloadsShown = presentQueue.presentedId();
            skippedFrames = workloadQueue.skippedFrames();
            workloadQueue.stop();
            presentQueue.stop();
            statistics = presentQueue.statistics();
        }
        printf("QELD workload demo: %llu of %u workloads shown at %u Hz for %u Hz, %llu pictures drawn, %llu presents "
               "skipped, %llu frames skipped for time, %u validation errors\n",
               (unsigned long long)workloadsShown, options.frames, options.rate, options.target,
               (unsigned long long)statistics.drawnPictures, (unsigned long long)statistics.skippedPresents,
               (unsigned long long)skippedFrames, QELD::demo::validationErrors.load());
        fflush(stdout);
        status = (workloadsShown == options.frames && QELD::demo::validationErrors == 0) ? 0 : 1;

        frameDump.reset();
    }
    SDL_Quit();
    return status;
}
