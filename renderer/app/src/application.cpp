/*
 * Builds the renderer on a graphics device, feeds it display lists and screen updates, and
 * replaces the whole set when the device is lost. `setup` makes the objects from the device
 * outwards and links them by plain pointers, so `end` stops the queues first and then frees users
 * before what they use. Display lists go through `interpreter` into `state`, which is set up with
 * the workload and present queues; `updateScreen` passes on the VI registers. Settings travel
 * through `sharedFrameState`: configurations under `configurationMutex`, frame values under
 * `mutex`. A restart is `end` followed by `setup` with `restarting` set, which keeps the window,
 * the configuration and the frame dump.
 */
#include "qeld/app/application.h"

#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <future>
#include <thread>

#include <velkor/platform/clock.h>

#include "qeld/app/setup_choices.h"
#include "qeld/fb/multisampling.h"
#include "qeld/platform.h"
#include "qeld/shaderlib/render_target_formats.h"
#include "vlarn_d3d12/d3d12_interface.h"

namespace QELD {

using API = UserConfiguration::GraphicsAPI;

// Both entries are filled, so with this factory a null interface means that creation failed, not
// that a function was missing.
GraphicsInterfaceFactory GraphicsInterfaceFactory::platform() {
    return {[] { return vlarn::CreateVulkanInterface(); }, [] { return vlarn::CreateD3D12Interface(); }};
}

// Only paths and the thread count are settled here; no window or device exists until `setup`. The
// configuration folder is created at once so that a later save has somewhere to write, and a
// failure to create it is not reported here because the error-code overloads do not throw for it.
Application::Application(const Core& coreIn, const ApplicationPathsRequest& request, GraphicsInterfaceFactory factory)
    : core(coreIn), interfaceFactory(std::move(factory)), pathsRequest(request) {
    clock = &velkor::platform::monotonic_ns;
    // The standard lets `hardware_concurrency` return 0 when the count is unknown; that becomes 1,
    // so `chooseThreadCounts` gets at least one thread.
    const unsigned hardwareThreads = std::thread::hardware_concurrency();
    threadsAvailable = hardwareThreads == 0 ? 1 : hardwareThreads;
    if (pathsRequest.useConfigurationFile) {
        const std::filesystem::path base =
            pathsRequest.directory.empty() ? localAppDataPath(pathsRequest.appName) : pathsRequest.directory;
        appPaths.setup(base);
        std::error_code error;
        if (!base.empty() && !std::filesystem::is_directory(std::filesystem::symlink_status(base, error))) {
            std::filesystem::create_directories(base, error);
        }
    }
}

// Leaving the teardown to the members would free them in reverse order of declaration,
// `sharedFrameState` before the two queues that point to it. `end` imposes the right order, and is
// skipped when nothing it has to stop or release is left, as after an earlier `end`.
Application::~Application() {
    if (device != nullptr || workloadQueue != nullptr || presentQueue != nullptr || state != nullptr) end();
}

// `setup` ignores the result: without a file it goes on with the values in `userConfig`.
bool Application::loadConfiguration() {
    if (!pathsRequest.useConfigurationFile || appPaths.configurationPath.empty()) return false;
    return loadOrCreateUserConfigurationFile(appPaths.configurationPath, userConfig) ==
           UserConfigurationFileState::Loaded;
}

bool Application::saveConfiguration() {
    if (!pathsRequest.useConfigurationFile || appPaths.configurationPath.empty()) return false;
    return saveUserConfigurationFile(appPaths.configurationPath, userConfig);
}

void Application::setFullScreen(bool fullScreen) {
    if (appWindow != nullptr) appWindow->setFullScreen(fullScreen);
}

// Before `setup` there is nobody to tell and the call does nothing; no change is lost, since
// `setup` publishes `userConfig` itself.
void Application::updateUserConfig(bool resolutionChanged) {
    if (sharedFrameState == nullptr) return;
    std::lock_guard lock(sharedFrameState->configurationMutex);
    sharedFrameState->configuration = userConfig;
    sharedFrameState->configurationChanged = true;
    sharedFrameState->resolutionChanged = resolutionChanged;
}

// `extraWord` is guarded by `mutex`, not by the `configurationMutex` that `updateUserConfig`
// takes. A mode set before `setup` is picked up there.
void Application::updateEmulatorConfig() {
    if (sharedFrameState == nullptr) return;
    std::lock_guard lock(sharedFrameState->mutex);
    sharedFrameState->extraWord = uint32_t(presentMode);
}

// The old device goes before the interface that made it, and both are gone before new ones are
// asked for. Callers must hold nothing made from the old device.
void Application::createInterfaceAndDevice() {
    device.reset();
    renderInterface.reset();
    // Anything but Vulkan selects D3D12 here; `setup` has turned other values away before it calls
    // this.
    const auto& create = resolvedGraphicsApi == API::Vulkan ? interfaceFactory.createVulkan : interfaceFactory.createD3D12;
    // An empty factory function counts as an API that is not there: the interface stays null, and
    // so does the device.
    if (create) renderInterface = create();
    if (renderInterface != nullptr) device = renderInterface->createDevice("");
}

// The interface is tested first because a null one leaves the device null too; the other order
// would report a missing API as a missing device.
Application::SetupResult Application::reportMissingInterfaceOrDevice() const {
    if (renderInterface == nullptr) {
        fprintf(stderr, "Unable to initialize graphics API.\n");
        return SetupResult::GraphicsAPINotFound;
    }
    if (device == nullptr) {
        fprintf(stderr, "Unable to find compatible graphics device.\n");
        return SetupResult::GraphicsDeviceNotFound;
    }
    return SetupResult::Success;
}

// Needs a device, so `setup` calls it only after `reportMissingInterfaceOrDevice` returned
// success. The flush gets the lines out even if the process dies later in the set-up.
void Application::printDeviceDescription() const {
    const vlarn::RenderDeviceDescription& description = device->getDescription();
    printf("Device Name: %s\n", description.name.c_str());
    printf("Device Vendor: 0x%X\n", description.vendorId);
    printf("Driver Version: 0x%" PRIx64 "\n", description.driverVersion);
    fflush(stdout);
}

// A failure returns at once and leaves what was made so far in place; the destructor's `end` copes
// with such a partial set. The order below is binding: the device is final before anything is
// built on it, and the queues exist before the state that is given them.
Application::SetupResult Application::setup(uint32_t threadIdIn) {
    if (!loadDynamicLibraries()) {
        fprintf(stderr, "Failed to load dynamic libraries. Make sure the dependencies are next to the Plugin's DLL.\n");
        return SetupResult::DynamicLibrariesNotFound;
    }
    threadId = threadIdIn;
    // On a restart `userConfig` is kept as it stands, so changes made while running survive the
    // lost device and are not replaced by the file or the host's override.
    if (!restarting) {
        loadConfiguration();
        if (configurationOverride) configurationOverride(userConfig);
    }

    // `end` frees the state but not the interpreter, so a restart must replace the interpreter too
    // or give it the new state; here both are new.
    interpreter = std::make_unique<Interpreter>();
    state = std::make_unique<State>(core);
    interpreter->setState(state.get());

    // `end` leaves the window alone, so a restart draws into the same one. A window supplied by
    // the host in `core.window` is used in place of one made here.
    if (!restarting) {
        appWindow = std::make_unique<ApplicationWindow>();
        if (core.window != nullptr) {
            appWindow->setup(static_cast<SDL_Window*>(core.window), this);
        } else {
            appWindow->setup("QELD", this);
        }
    }
    // Must come before `storeDisplayRate` below, which publishes the rate found here.
    appWindow->detectRefreshRate();

    // Resolved from the configuration at each set-up, so a fall-back taken on an earlier device
    // does not carry over into a restart.
    resolvedGraphicsApi = UserConfiguration::resolveGraphicsAPI(userConfig.graphicsAPI);
    if (device == nullptr) {
        if (resolvedGraphicsApi == API::Metal) {
            fprintf(stderr, "Metal is not supported on this platform. Please select a different Graphics API.\n");
            return SetupResult::InvalidGraphicsAPI;
        }
        if (resolvedGraphicsApi != API::D3D12 && resolvedGraphicsApi != API::Vulkan) {
            fprintf(stderr, "Unknown Graphics API specified in configuration.\n");
            return SetupResult::InvalidGraphicsAPI;
        }
        createInterfaceAndDevice();
        // Only the automatic choice may change API; an API the user named fails instead of being
        // swapped silently. For example, Automatic resolved to D3D12 without a device tries Vulkan
        // once, and if that gives no device either, the check below ends the set-up.
        if (device == nullptr && userConfig.graphicsAPI == API::Automatic) {
            if (resolvedGraphicsApi == API::D3D12) {
                fprintf(stderr, "Unable to initialize a D3D12 device. Falling back to Vulkan.\n");
                resolvedGraphicsApi = API::Vulkan;
            } else {
                fprintf(stderr, "Unable to initialize a Vulkan device. Falling back to D3D12.\n");
                resolvedGraphicsApi = API::D3D12;
            }
            createInterfaceAndDevice();
        }
    }
    if (const SetupResult missing = reportMissingInterfaceOrDevice(); missing != SetupResult::Success) return missing;
    printDeviceDescription();

    // The lambda reads `device` and `resolvedGraphicsApi` when it is called, so a call made after
    // the device was replaced describes the new one.
    auto choiceInput = [&] {
        DeviceChoiceInput input;
        input.configuredApi = userConfig.graphicsAPI;
        input.resolvedApi = resolvedGraphicsApi;
        input.vendorId = device->getDescription().vendorId;
        input.driverVersion = device->getDescription().driverVersion;
        input.deviceName = device->getDescription().name;
        input.internalColorFormat = userConfig.internalColorFormat;
        input.hardwareResolve = userConfig.hardwareResolve;
        input.dedicatedVideoMemory = device->getDescription().dedicatedVideoMemory;
        return input;
    };
    // Decided on the first device and API, before the workaround may replace them; `usesHDR`
    // further down is decided on the pair that is kept.
    const bool hardwareResolve = hardwareResolveEnabled(choiceInput());
    // This has to happen before the hooks and workers get the device, because
    // `createInterfaceAndDevice` destroys the old one. There is no way back: if Vulkan gives no
    // device, the set-up fails.
    if (needsVulkanWorkaround(choiceInput())) {
        printf("Falling back to Vulkan due to device workaround.\n");
        fflush(stdout);
        resolvedGraphicsApi = API::Vulkan;
        createInterfaceAndDevice();
        if (const SetupResult missing = reportMissingInterfaceOrDevice(); missing != SetupResult::Success) {
            return missing;
        }
        printDeviceDescription();
    }
    // Needs the final device, since the colour format, the sample count check and the shader
    // library below all depend on it.
    usesHDR = hdrEnabled(choiceInput());

    // The hook's owner sees one init, then for each restart a reset with null pointers from `end`
    // and a reset with the new pair here. It comes before the renderer's own workers are made.
    if (restarting) {
        if (getRenderHookDeviceReset()) getRenderHookDeviceReset()(renderInterface.get(), device.get());
    } else if (getRenderHookInit()) {
        getRenderHookInit()(renderInterface.get(), device.get());
    }

    framebufferGraphicsWorker =
        std::make_unique<vlarn::RenderWorker>(device.get(), "Framebuffer Graphics", vlarn::RenderCommandListType::DIRECT);
    // All the uploaders are built on the framebuffer worker, including those handed to the
    // workload queue, so `end` frees them before that worker.
    for (auto& uploader : bufferUploaders) uploader = std::make_unique<BufferUploader>(framebufferGraphicsWorker.get());
    textureDirectWorker =
        std::make_unique<vlarn::RenderWorker>(device.get(), "Texture Direct", vlarn::RenderCommandListType::DIRECT);
    textureCopyWorker =
        std::make_unique<vlarn::RenderWorker>(device.get(), "Texture Copy", vlarn::RenderCommandListType::COPY);
    workloadGraphicsWorker =
        std::make_unique<vlarn::RenderWorker>(device.get(), "Workload Graphics", vlarn::RenderCommandListType::DIRECT);
    presentGraphicsWorker =
        std::make_unique<vlarn::RenderWorker>(device.get(), "Present Graphics", vlarn::RenderCommandListType::DIRECT);

    // The swap chain is made by the present worker's command queue and must be released before
    // that worker. It may come out null, which is why the uses below test it.
    const vlarn::RenderDeviceCapabilities& capabilities = device->getCapabilities();
    const SwapChainChoice swapChoice =
        chooseSwapChain(userConfig.displayBuffering, capabilities.presentWait, resolvedGraphicsApi);
    vlarn::RenderSwapChainDescription swapDescription;
    swapDescription.window = appWindow->renderWindow();
    swapDescription.format = capabilities.preferredSwapChainFormat;
    swapDescription.textureCount = swapChoice.textureCount;
    swapDescription.presentWait = swapChoice.presentWait;
    swapDescription.maxFrameLatency = swapChoice.maxFrameLatency;
    swapChain = presentGraphicsWorker->commandQueue->createSwapChain(swapDescription);
    // The swap chain takes the window's size now, so that the first workloads are drawn at the
    // window's shape rather than waiting for the first present to learn it (a minimised window
    // leaves it to the present thread's resize).
    if (swapChain != nullptr && swapChain->needsResize()) swapChain->resize();

    // The sample count is tested as a bit in both masks. With colour mask 0x7, depth mask 0xF and
    // 8 samples configured, 0x7 & 0xF & 8 is 0 and antialiasing is switched off.
    const uint32_t sampleCount = userConfig.msaaSampleCount();
    const vlarn::RenderSampleCounts colorCounts =
        device->getSampleCountsSupported(RenderTargetFormats::colorBufferFormat(usesHDR));
    const vlarn::RenderSampleCounts depthCounts =
        device->getSampleCountsSupported(RenderTargetFormats::depthBufferFormat());
    // This changes `userConfig` itself, so `msaaSampleCount` is asked again on the next line and
    // the copies published below carry the lowered setting.
    if ((colorCounts & depthCounts & sampleCount) == 0) userConfig.antialiasing = UserConfiguration::Antialiasing::None;
    multisampling = makeMultisampling(userConfig.msaaSampleCount(), capabilities.sampleLocations);

    shaderLibrary = std::make_unique<ShaderLibrary>(usesHDR, hardwareResolve);
    // If the first call fails, the common shaders are not tried. Either failure only prints a
    // message and the set-up still succeeds.
    if (!shaderLibrary->setup(renderInterface.get(), device.get()) ||
        !shaderLibrary->setupCommonShaders(renderInterface.get(), device.get(), multisampling)) {
        fprintf(stderr, "QELD: the built-in shaders could not all be made; some passes will not draw.\n");
    }
    const ThreadCounts threads = chooseThreadCounts(threadsAvailable);
    rasterShaderCache = std::make_unique<RasterShaderCache>(threads.rasterA, threads.rasterB);
    rasterShaderCache->setup(device.get(), renderInterface->getCapabilities().shaderFormat, shaderLibrary.get(),
                             multisampling);
    textureCache = std::make_unique<TextureCache>(textureDirectWorker.get(), textureCopyWorker.get(), threads.textures,
                                                  shaderLibrary.get());
    textureCache->setTexturePoolLimit(replacementMemoryBudget(device->getDescription().dedicatedVideoMemory));

    // All three are constructed before any is set up, because the two queues point to each other
    // and both to the shared resources.
    workloadQueue = std::make_unique<WorkloadQueue>();
    presentQueue = std::make_unique<PresentQueue>();
    sharedFrameState = std::make_unique<SharedQueueResources>();
    {
        std::lock_guard lock(sharedFrameState->configurationMutex);
        sharedFrameState->configuration = userConfig;
        sharedFrameState->configurationChanged = true;
    }
    {
        // The lock differs from the block above: these frame values belong to `mutex`.
        std::lock_guard lock(sharedFrameState->mutex);
        sharedFrameState->extraWord = uint32_t(presentMode);
        // Pictures presented before the first workload (raw RDRAM images) are filtered as configured too.
        sharedFrameState->filtering = uint8_t(userConfig.filtering);
        if (swapChain != nullptr) {
            // The comparison must come before the new size is stored, or it would never find a
            // change.
            sharedFrameState->swapChainSizeChanged = sharedFrameState->swapChainWidth != swapChain->getWidth() ||
                                                     sharedFrameState->swapChainHeight != swapChain->getHeight();
            sharedFrameState->swapChainWidth = swapChain->getWidth();
            sharedFrameState->swapChainHeight = swapChain->getHeight();
        }
    }
    // A restart finds the old dump and goes on with it. `create` may give none, and then the rate
    // and vsync are left alone; with a dump, vsync is off so that presents are not held to the
    // display's rate.
    if (frameDump == nullptr) frameDump = FrameDump::create();
    if (frameDump != nullptr) {
        sharedFrameState->frameDumpRate = uint32_t(frameDump->settings().rate);
        if (swapChain != nullptr) swapChain->setVsyncEnabled(false);
    }
    sharedFrameState->storeDisplayRate(appWindow->refreshRate());

    // The structures from here to `stateSetup` carry plain pointers and own nothing. The
    // application keeps the objects alive until `end` has stopped both queues.
    PresentQueueContext presentContext;
    presentContext.appWindow = appWindow.get();
    presentContext.device = device.get();
    presentContext.swapChain = swapChain.get();
    presentContext.presentWorker = presentGraphicsWorker.get();
    presentContext.workloadQueue = workloadQueue.get();
    presentContext.sharedResources = sharedFrameState.get();
    presentContext.shaderLibrary = shaderLibrary.get();
    presentContext.frameDump = frameDump.get();
    // Made before `presentQueue->setup`, which is handed the pointer, and after the shader library
    // it is built on.
    pictureUpload = std::make_unique<FramebufferPictureUpload>(shaderLibrary.get());
    presentContext.pictureUpload = pictureUpload.get();
    WorkloadQueueSetup workloadSetup;
    workloadSetup.device = device.get();
    workloadSetup.worker = workloadGraphicsWorker.get();
    workloadSetup.drawDataUploader = bufferUploaders[0].get();
    workloadSetup.transformUploader = bufferUploaders[1].get();
    workloadSetup.idleUploader = bufferUploaders[2].get();
    workloadSetup.presentQueue = presentQueue.get();
    workloadSetup.sharedResources = sharedFrameState.get();
    workloadSetup.rasterShaderCache = rasterShaderCache.get();
    workloadSetup.textureCache = textureCache.get();
    workloadSetup.shaderLibrary = shaderLibrary.get();
    workloadSetup.multisampling = multisampling;
    workloadSetup.clock = clock;
    workloadQueue->setup(workloadSetup);
    presentQueue->setup(presentContext);

    // The state comes last because it is handed both queues, already set up, along with the caches
    // they share.
    StateSetup stateSetup;
    stateSetup.interpreter = interpreter.get();
    stateSetup.device = device.get();
    stateSetup.worker = framebufferGraphicsWorker.get();
    stateSetup.workloadQueue = workloadQueue.get();
    stateSetup.presentQueue = presentQueue.get();
    stateSetup.sharedResources = sharedFrameState.get();
    stateSetup.textureCache = textureCache.get();
    stateSetup.rasterShaderCache = rasterShaderCache.get();
    stateSetup.shaderLibrary = shaderLibrary.get();
    stateSetup.frameDump = frameDump.get();
    stateSetup.clock = clock;
    stateSetup.enhancementConfiguration = enhancementConfig;
    stateSetup.emulatorConfiguration = emulatorConfig;
    stateSetup.multisampling = multisampling;
    stateSetup.userConfiguration = userConfig;
    // Developer mode is taken from the member, not from the configuration.
    // `takePublishedConfigurations` does the same before it compares, so the switch alone never
    // looks like a published change unless it really changed.
    stateSetup.userConfiguration.developerMode = developerMode;
    state->setup(stateSetup);
    {
        // Without this the first display list would read default values from the shared resources,
        // find them different from the state's and overwrite the configured ones.
        std::lock_guard lock(sharedFrameState->configurationMutex);
        sharedFrameState->emulatorConfiguration = emulatorConfig;
        sharedFrameState->enhancementConfiguration = enhancementConfig;
    }
    // Refilled at each set-up, since a restart replaces most of the objects these pointers lead
    // to; those into the application itself, such as `&userConfig`, stay the same.
    gameEditor.presentQueue = presentQueue.get();
    gameEditor.inspectorOpened = &inspectorOpened;
    gameEditor.device = device.get();
    gameEditor.swapChain = swapChain.get();
    gameEditor.graphicsAPI = uint32_t(resolvedGraphicsApi);
    gameEditor.sharedFrameState = sharedFrameState.get();
    gameEditor.userConfiguration = &userConfig;
    gameEditor.emulatorConfiguration = &emulatorConfig;
    gameEditor.enhancementConfiguration = &enhancementConfig;
    gameEditor.usesHDR = shaderLibrary->usesHDR;
    gameEditor.hardwareResolve = &shaderLibrary->hardwareResolve;
    gameEditor.ubershadersOnly = &workloadQueue->ubershadersOnly;
    gameEditor.ubershadersVisible = &workloadQueue->ubershadersVisible;
    gameEditor.profilers = {&presentQueue->presentProfiler(),          &workloadQueue->renderTimeProfiler(),
                            &workloadQueue->gpuTimeProfiler(),         &workloadQueue->matchingTimeProfiler(),
                            &workloadQueue->workloadTimeProfiler(),    &displayListProfiler,
                            &screenUpdateProfiler};
    gameEditor.updateMultisampling = [this] { updateMultisampling(); };
    gameEditor.members = &state->inspector;
    gameEditor.textureCache = textureCache.get();
    gameEditor.framebufferManager = &state->framebufferManager;
    // The editor is built at the end of each frame's command stream.
    state->fullSyncHook = [this](State&) {
        // Tested per frame, so developer mode can be switched while running without setting the
        // hook again. The hook belongs to `state` and goes with it in `end`, so its captured
        // `this` stays valid.
        if (!developerMode) return;
        gameEditor.specializedShaderCount = rasterShaderCache->shaderCount();
        if (appWindow != nullptr) gameEditor.windowRefreshRate = appWindow->refreshRate();
        runInspectorFrame(*state, gameEditor, debuggerView);
    };
    // Reached only on success, so a rise in the count tells that the renderer objects were
    // replaced.
    setupCount++;
    return SetupResult::Success;
}

// Runs one list from start to end on the calling thread and needs a successful `setup`. With
// `isHLE` the interpreter reads display list commands at the address; otherwise the address and
// `rdpEnd` bound a range of RDP commands.
void Application::processDisplayLists(uint8_t* /*rdram: the state's*/, uint32_t displayListAddress, uint32_t rdpEnd, bool isHLE) {
    // The list is dropped while paused, but the DP interrupt is still raised so that a game
    // waiting for it goes on.
    if (state->inspector.debugger.paused) {
        state->raiseDPInterrupt();
        return;
    }
    // Settings are taken once before the list, so a change published while it runs waits for the
    // next one.
    takePublishedConfigurations();
    if (isHLE) {
        displayListProfiler.start();
        timedDisplayList(state->inspector, [&] {
            interpreter->processDisplayLists(displayListAddress,
                                             reinterpret_cast<const GBICommand*>(state->fromRDRAM(displayListAddress)));
        });
        displayListProfiler.end();
        // One entry of the inspector's ring per list.
        displayListProfiler.log();
        // Cleared after logging, so that the next entry holds one list's time and not a running
        // sum.
        displayListProfiler.reset();
        // Raised once the interpreter has returned, to signal that the task is over; the RDP
        // branch raises no SP interrupt here.
        raiseInterrupt(core, MiInterruptSP);
    } else {
        timedDisplayList(state->inspector, [&] {
            interpreter->processRDPLists(displayListAddress, state->fromRDRAM(displayListAddress),
                                         state->fromRDRAM(rdpEnd));
        });
    }
    // The request is cleared even if the write failed, so a failing save is not repeated at each
    // list.
    if (state->saveConfigurationRequested) {
        saveConfiguration();
        state->saveConfigurationRequested = false;
    }
    // The inspector's changes are written once the workload side has taken them.
    if (sharedFrameState != nullptr && takeAppliedConfigurationChange(state->inspector, *sharedFrameState)) {
        saveConfiguration();
    }
}

// Copies the three configurations under the lock and compares them after releasing it, so the
// state's setters do not run with `configurationMutex` held. A setter is called only for a
// configuration that differs from the one the state has.
void Application::takePublishedConfigurations() {
    if (sharedFrameState == nullptr) return;
    EmulatorConfiguration emulator;
    EnhancementConfiguration enhancements;
    UserConfiguration user;
    {
        std::lock_guard lock(sharedFrameState->configurationMutex);
        emulator = sharedFrameState->emulatorConfiguration;
        enhancements = sharedFrameState->enhancementConfiguration;
        user = sharedFrameState->configuration;
    }
    // The state's draw keys follow the published user configuration (2-D upscaling, three-point
    // filtering) from the next list on.
    user.developerMode = developerMode;
    if (!(user == state->stateSetup().userConfiguration)) state->setUserConfiguration(user);
    if (!(emulator == state->stateSetup().emulatorConfiguration)) state->setEmulatorConfiguration(emulator);
    if (!(enhancements == state->stateSetup().enhancementConfiguration)) {
        state->setEnhancementConfiguration(enhancements);
    }
}

// A lost device is dealt with first, so the rest of the update works on the new objects; a restart
// that fails does not return here.
void Application::updateScreen() {
    if (device != nullptr && device->isLost()) restartAfterDeviceLost();
    // Repeated at each update so that a change of `developerMode` takes effect.
    if (appWindow != nullptr) appWindow->installSdlEventFilter(developerMode);
    screenUpdateProfiler.end();
    VI vi;
    // Without registers, `vi` keeps its defaults and the update still runs.
    if (core.viRegisters != nullptr) {
        const uint32_t* r = core.viRegisters;
        vi.status = r[0];
        // The masks keep the bits the register fields use: an origin of 0x80123456 becomes
        // 0x123456, and a vertical sync of 0x20D stays 525.
        vi.origin = r[1] & 0xFFFFFF;
        vi.width = r[2] & 0xFFF;
        vi.verticalInterrupt = r[3] & 0x3FF;
        vi.currentLine = r[4] & 0x3FF;
        vi.burst = r[5];
        vi.verticalSync = r[6] & 0x3FF;
        vi.horizontalSync = r[7];
        vi.leap = r[8];
        vi.horizontalVideo = r[9];
        vi.verticalVideo = r[10];
        vi.verticalBurst = r[11];
        vi.xScaleRegister = r[12];
        vi.yScaleRegister = r[13];
    }
    gameEditor.vi = vi;
    // While paused no new frame comes: the last one is drawn again with the debugger's settings.
    if (repeatPausedFrame(*state, gameEditor, debuggerView, developerMode)) return;
    timedScreenUpdate(*state, vi);
}

// Needs a finished set-up, and does nothing on a device without programmable sample locations. It
// empties the pipeline of work, then rebuilds whatever depends on the sample count.
void Application::updateMultisampling() {
    if (device == nullptr || !device->getCapabilities().sampleLocations) return;
    // The last workload must be through, then the workload queue idle and the present thread done,
    // before the shaders they may be using are cleared.
    workloadQueue->waitForProcessedWorkload(state->lastWorkloadId());
    workloadQueue->waitForIdle();
    presentQueue->waitForPresentThread();
    // The queue is emptied before the shaders, so that waiting compiles for the old sample count
    // do not refill the cleared cache.
    rasterShaderCache->clearQueue();
    rasterShaderCache->clearShaders();
    UserConfiguration stateConfiguration = userConfig;
    stateConfiguration.developerMode = developerMode;
    // The state gets the new antialiasing setting before it rebuilds; the resulting multisampling
    // is then read back from it, so that the shaders below are made for the same one.
    state->setUserConfiguration(stateConfiguration);
    state->rebuildMultisampling();
    multisampling = state->stateSetup().multisampling;
    shaderLibrary->setupCommonShaders(renderInterface.get(), device.get(), multisampling);
    rasterShaderCache->setup(device.get(), renderInterface->getCapabilities().shaderFormat, shaderLibrary.get(),
                             multisampling);
    {
        std::lock_guard lock(sharedFrameState->configurationMutex);
        sharedFrameState->configurationChanged = true;
    }
    // Waits for the uber pipelines so that drawing does not resume before they are ready.
    if (rasterShaderCache->uberShader() != nullptr) rasterShaderCache->uberShader()->waitForPipelines();
}

// The first loss always gets a restart. After that the guard applies: with a restart finished at
// 100 s, a loss at 130 s is 30 s later and ends the process, while one at 165 s starts again and
// renews the time.
void Application::restartAfterDeviceLost() {
    const uint64_t now = clock();
    if (restartedOnce && now - restartTime < RestartGuardNs) {
        char reason[128];
        snprintf(reason, sizeof(reason), "the graphics device that replaced a lost one was lost too, %d s after it was made",
                 int((now - restartTime) / 1'000'000'000ull));
        exitAfterDeviceLost(reason);
    }
    fprintf(stderr, "QELD: the graphics device was lost; starting again on a new one.\n");
    // Saved here because `end` destroys the state; putting it back afterwards lets the frame count
    // run on instead of starting at 0.
    const uint64_t frameCounter = state != nullptr ? state->frameCounter : 0;
    // Must be set across both calls: `end` then keeps the frame dump and sends a reset to the hook
    // instead of deinit, and `setup` keeps the configuration and the window.
    restarting = true;
    end();
    const SetupResult result = setup(threadId);
    restarting = false;
    if (result != SetupResult::Success) {
        fprintf(stderr, "QELD could not start again on a new graphics device (%d).\n", int(result));
        exitAfterDeviceLost("no new graphics device could be set up");
    }
    state->frameCounter = frameCounter;
    restartedOnce = true;
    // Read again after the set-up, so the guard counts from when the new device was ready and a
    // slow set-up does not use it up.
    restartTime = clock();
    fprintf(stderr, "QELD: going on with the new device.\n");
}

// Leaves through `_exit`, which runs no destructors or exit handlers, so nothing waits on the lost
// device. It does not flush the output streams either, hence the explicit flushes.
void Application::exitAfterDeviceLost(const char* reason) {
    fprintf(stderr, "QELD: %s; the game ends.\n", reason);
    fflush(stderr);
    if (preExitHook) {
        // The hook writes what the player would lose; a hook that hangs cannot keep the process.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        // The thread is detached and may outlast this function, so it holds its own copy of the
        // hook and a share of the promise. A future from a promise does not block when destroyed,
        // unlike one from `std::async`, so the time limit holds.
        std::thread([hook = preExitHook, done] {
            hook();
            done->set_value();
        }).detach();
        finished.wait_for(std::chrono::milliseconds(PreExitHookTimeoutMs));
    }
    // Shown after the hook has had its time, because the box may stay open until the player closes
    // it.
    if (messageBox) {
        messageBox("Graphics device lost",
                   "The game lost its graphics device and couldn't go on with a new one, so it has to close.\n\n"
                   "Updating the graphics driver may help, or choosing the other Graphics API in the Graphics "
                   "settings.");
    }
    fflush(stdout);
    fflush(stderr);
    _exit(1);
}

// Works on a partial set-up too, since each step tests for null or resets a pointer that may be
// empty. The window and the interpreter are left; the interpreter must not be used again until
// `setup` has replaced it.
void Application::end() {
    // Every thread stops before anything it uses goes; uber pipelines still being made are given up
    // so that a thread waiting for them is not held.
    if (rasterShaderCache != nullptr && rasterShaderCache->uberShader() != nullptr) {
        rasterShaderCache->uberShader()->cancelCreation();
    }
    if (workloadQueue != nullptr) workloadQueue->stop();
    if (presentQueue != nullptr) presentQueue->stop();
    // The state goes first as it was given both queues; the picture upload waits until the present
    // queue that uses it is gone.
    state.reset();
    workloadQueue.reset();
    presentQueue.reset();
    pictureUpload.reset();
    if (!restarting) frameDump.reset();
    // The hook is told while the device still exists, so its owner can release what it made there.
    // Deinit is sent only when there is a device, so a set-up that never got one sends none.
    if (restarting) {
        if (getRenderHookDeviceReset()) getRenderHookDeviceReset()(nullptr, nullptr);
    } else if (device != nullptr && getRenderHookDeinit()) {
        getRenderHookDeinit()();
    }
    // From here users go before what they use: uploaders before the framebuffer worker, the
    // texture cache before its two workers, the swap chain before the present worker whose queue
    // made it, and the device and its interface last.
    for (auto& uploader : bufferUploaders) uploader.reset();
    sharedFrameState.reset();
    rasterShaderCache.reset();
    textureCache.reset();
    framebufferGraphicsWorker.reset();
    textureDirectWorker.reset();
    textureCopyWorker.reset();
    swapChain.reset();
    workloadGraphicsWorker.reset();
    presentGraphicsWorker.reset();
    shaderLibrary.reset();
    device.reset();
    renderInterface.reset();
}

// The targets are gathered afresh for each event, because `end` and a restart change the pointers.
// Events can arrive before `setup` is through, as the window gets its listener before the device
// is made, so most targets may be null.
bool Application::sdlEventFilter(SDL_Event* event) {
    ApplicationInputTargets targets;
    targets.developerMode = developerMode;
    targets.presentQueue = presentQueue.get();
    targets.stateMade = state != nullptr;
    targets.textureCacheDiagnosticFlag = textureCache != nullptr ? textureCache->replacementsEnabledFlag() : nullptr;
    targets.device = device.get();
    targets.swapChain = swapChain.get();
    targets.graphicsApi = uint32_t(resolvedGraphicsApi);
    targets.sdlWindow = appWindow != nullptr ? appWindow->sdlWindow() : nullptr;
    targets.inspectorLayoutPath = appPaths.imguiSettingsPath;
    targets.inspectorOpened = &inspectorOpened;
    return filterApplicationEvent(targets, *event);
}

} // namespace QELD
