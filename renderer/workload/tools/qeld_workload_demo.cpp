// Draws workloads through the workload queue and shows them through the present queue: a
// producer at the game's rate fills one 320 x 240 framebuffer pair per workload, the "QELD
// Workload" thread draws each as a real frame and, below the target rate, as interpolated
// frames, and the "QELD Present" thread shows every picture (the frame dump records them when
// QELD_FRAME_DUMP is set). Each picture is a flat colour encoding its workload and frame.
//
//   qeld_workload_demo [--rate R] [--target F] [--frames N] [--validate]
//
// Prints a summary line; the exit status is 0 when every workload was shown and (with
// --validate) the validation layer was silent.
#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "demo_support.h"
#include "qeld/application_window.h"
#include "qeld/frame_dump.h"
#include "qeld/workload/workload_queue.h"

namespace {

struct Options {
    uint32_t rate = 30;
    uint32_t target = 60;
    uint32_t frames = 120;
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
        } else if (argument == "--validate") {
            options.validate = true;
        } else {
            return false;
        }
    }
    return options.rate > 0 && options.rate <= 1000 && options.target <= 1000 && options.frames > 0;
}

constexpr uint32_t ScreenWidth = 320;
constexpr uint32_t ScreenHeight = 240;

/// Fills the queue's current workload as the state would for one frame of the game.
void fillWorkload(QELD::Workload& workload, uint64_t id, uint32_t rate, uint32_t address) {
    workload.begin(nullptr);
    workload.workloadId = id;
    // The present shown last before this workload.
    workload.presentId = id - 1;
    workload.rate = rate;
    workload.screen = {ScreenWidth, ScreenHeight};
    QELD::FramebufferPair& pair = workload.framebufferPairs[0];
    pair.colorAddress = address;
    pair.depthAddress = address + ScreenWidth * ScreenHeight * 4;
    pair.width = uint16_t(ScreenWidth);
    pair.size = 3;
    pair.scissor = QELD::FixedRect(0, 0, int32_t(ScreenWidth) * 4, int32_t(ScreenHeight) * 4);
    workload.framebufferPairCount = 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        fprintf(stderr, "usage: qeld_workload_demo [--rate R] [--target F] [--frames N] [--validate]\n");
        return 2;
    }
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker can neither name nor suppress frames of a driver that was unloaded with
    // its instance; sanitized builds keep the driver mapped until the process ends.
    for (const char* name : {"libvulkan_lvp.so", "libVkLayer_khronos_validation.so"}) {
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
    }
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "QELD demo: no display (%s).\n", SDL_GetError());
        return 3;
    }
    int status = 1;
    {
        QELD::ApplicationWindow window;
        if (!window.setup("QELD workload demo", nullptr)) return 3;
        const vlarn::RenderWindow renderWindow = window.renderWindow();
        if (renderWindow.system == vlarn::RenderWindowSystem::UNKNOWN) {
            fprintf(stderr, "QELD demo: the window has no X11 or Wayland handle.\n");
            return 3;
        }
        vlarn::VulkanInterfaceOptions interfaceOptions;
        interfaceOptions.validation = options.validate;
        interfaceOptions.debugCallback = options.validate ? QELD::demo::validationCallback : nullptr;
        std::unique_ptr<vlarn::RenderInterface> renderInterface = vlarn::CreateVulkanInterface(interfaceOptions);
        if (renderInterface == nullptr) return 4;
        std::unique_ptr<vlarn::RenderDevice> device = renderInterface->createDevice("");
        if (device == nullptr) return 4;

        auto presentWorker =
            std::make_unique<vlarn::RenderWorker>(device.get(), "Present Graphics", vlarn::RenderCommandListType::DIRECT);
        auto workloadWorker =
            std::make_unique<vlarn::RenderWorker>(device.get(), "Workload Graphics", vlarn::RenderCommandListType::DIRECT);
        vlarn::RenderSwapChainDescription description;
        description.window = renderWindow;
        description.format = vlarn::RenderFormat::B8G8R8A8_UNORM;
        description.textureCount = 3;
        description.presentWait = device->getCapabilities().presentWait;
        description.maxFrameLatency = 1;
        std::unique_ptr<vlarn::RenderSwapChain> swapChain = presentWorker->commandQueue->createSwapChain(description);
        if (swapChain == nullptr) return 4;

        std::unique_ptr<QELD::FrameDump> frameDump = QELD::FrameDump::create();
        QELD::SharedQueueResources shared;
        if (frameDump != nullptr) {
            shared.frameDumpRate = uint32_t(frameDump->settings().rate);
            swapChain->setVsyncEnabled(false);
        }
        {
            QELD::UserConfiguration config;
            config.resolution = QELD::UserConfiguration::Resolution::Original;
            config.refreshRate = options.target != 0 ? QELD::UserConfiguration::RefreshRate::Manual
                                                     : QELD::UserConfiguration::RefreshRate::Original;
            config.refreshRateTarget = int32_t(options.target);
            std::lock_guard lock(shared.configurationMutex);
            shared.configuration = config;
            shared.configurationChanged = true;
        }
        auto shaderLibrary = std::make_unique<QELD::ShaderLibrary>(false, false);
        shaderLibrary->setup(device.get());
        QELD::TextureCache textureCache;
        QELD::RasterShaderCache rasterShaderCache;

        const QELD::VI vi = QELD::demo::patternVI(0x100000, ScreenWidth, ScreenHeight);
        const uint32_t address = vi.framebufferAddress();
        QELD::PresentQueue::Statistics statistics;
        uint64_t workloadsShown = 0;
        uint64_t skippedFrames = 0;
        {
            QELD::BufferUploader drawUploader(workloadWorker.get());
            QELD::BufferUploader transformUploader(workloadWorker.get());
            QELD::BufferUploader idleUploader(workloadWorker.get());
            QELD::PresentQueue presentQueue;
            QELD::WorkloadQueue workloadQueue;
            QELD::PresentQueueContext context;
            context.appWindow = &window;
            context.device = device.get();
            context.swapChain = swapChain.get();
            context.presentWorker = presentWorker.get();
            context.workloadQueue = &workloadQueue;
            context.sharedResources = &shared;
            context.frameDump = frameDump.get();
            presentQueue.setup(context);

            QELD::WorkloadQueueSetup setup;
            setup.device = device.get();
            setup.worker = workloadWorker.get();
            setup.drawDataUploader = &drawUploader;
            setup.transformUploader = &transformUploader;
            setup.idleUploader = &idleUploader;
            setup.presentQueue = &presentQueue;
            setup.sharedResources = &shared;
            setup.rasterShaderCache = &rasterShaderCache;
            setup.textureCache = &textureCache;
            setup.shaderLibrary = shaderLibrary.get();
            workloadQueue.setup(setup);

            const auto period = std::chrono::nanoseconds(1000000000ull / options.rate);
            const auto start = std::chrono::steady_clock::now();
            for (uint64_t id = 1; id <= options.frames; id++) {
                SDL_PumpEvents();
                std::this_thread::sleep_until(start + period * (id - 1));
                // A game runs one present ahead of the screen at most.
                presentQueue.waitForPresentId(id - 1);
                fillWorkload(workloadQueue.workload(workloadQueue.currentWorkloadIndex()), id, options.rate, address);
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
                // The last present's interpolated pictures follow its first.
                std::unique_lock lock(shared.presentMutex);
                shared.presentCondition.wait_for(lock, std::chrono::seconds(2), [&] {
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
        shaderLibrary.reset();
        printf("QELD workload demo: %llu of %u workloads shown at %u Hz for %u Hz, %llu pictures drawn, %llu presents "
               "skipped, %llu frames skipped for time, %u validation errors\n",
               (unsigned long long)workloadsShown, options.frames, options.rate, options.target,
               (unsigned long long)statistics.drawnPictures, (unsigned long long)statistics.skippedPresents,
               (unsigned long long)skippedFrames, QELD::demo::validationErrors.load());
        fflush(stdout);
        status = (workloadsShown == options.frames && QELD::demo::validationErrors == 0) ? 0 : 1;

        frameDump.reset();
        swapChain.reset();
        workloadWorker.reset();
        presentWorker.reset();
        device.reset();
        renderInterface.reset();
    }
    SDL_Quit();
    return status;
}
