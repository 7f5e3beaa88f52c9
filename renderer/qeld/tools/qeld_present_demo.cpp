// Presents a moving test pattern through the present queue: a window, the Vulkan device, a
// render target filled through the buffer uploader each frame, and the "QELD Present" thread
// showing it (and the frame dump recording it when QELD_FRAME_DUMP is set).
//
//   qeld_present_demo [--frames N] [--size WxH] [--resize-at K] [--filtering M] [--validate] [--ui]
//                     [--inspector INI] [--hold]
//
// --resize-at makes the window 640 x 360 before picture K; --filtering is the screen pass's mode
// (0 nearest, 1 linear, 2 pixel scaling, the default); --ui draws a UI document over the
// pattern through the draw hook; --inspector presses F1 through the application's event filter
// at the start, a third and two thirds of the way (open, close, open again with the settings
// file INI) and builds the game editor each frame while it is open; --hold keeps the last picture
// on screen after printing "QELD demo: holding the last picture" until the window is asked to
// quit (SIGTERM or closing it), for screenshots. Prints a summary line; the exit
// status is 0 when every picture was shown and (with --validate) the validation layer was
// silent.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qeld/buffer_uploader.h"
#include "qeld/frame_dump.h"
#include "qeld/game_editor.h"
#include "qeld/inspector.h"
#include "qeld/present_queue.h"
#include "qeld/render_target.h"
#include "qeld/shaderlib/shader_library.h"
#include "demo_support.h"
#include "test_pattern.h"
#include "ui_overlay.h"
#include "workload_counter.h"

namespace {

using QELD::demo::validationErrors;

/// Builds the game editor when the present queue holds an inspector, as the renderer thread does.
void buildInspectorFrame(QELD::PresentQueue& presentQueue, QELD::GameEditorTargets& editor, uint64_t& built) {
    {
        // The lock covers only the null test and is released before drawGameEditor runs, so the
        // editor is not drawn under it. Without an open inspector nothing is built and the counter
        // stays as it was.
        std::lock_guard lock(presentQueue.inspectorMutex);
        if (presentQueue.inspector == nullptr) return;
    }
    QELD::drawGameEditor(editor);
    built++;
}

/// The frames the open inspector recorded; 0 when none is open.
uint64_t inspectorRecordedFrames(QELD::PresentQueue& presentQueue) {
    // Held over both the null test and the read, so the inspector cannot be swapped in between by
    // code that takes the same mutex.
    std::lock_guard lock(presentQueue.inspectorMutex);
    return presentQueue.inspector != nullptr ? presentQueue.inspector->recordedFrames() : 0;
}

// The defaults describe a run without arguments: 120 pictures of 320 x 240. A resizeAt of 0 means
// no resize, since frames count from 1, and an empty inspectorIni leaves the inspector out.
struct Options {
    uint32_t frames = 120;
    uint32_t width = 320;
    uint32_t height = 240;
    uint32_t resizeAt = 0;
    uint32_t filtering = 2;
    bool validate = false;
    bool ui = false;
    bool hold = false;
    std::string inspectorIni;
};

// Reads the arguments from left to right, so a repeated option keeps its last value. On false,
// options may already be partly filled; main then prints the usage and exits with 2.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i++) {
        const std::string argument = argv[i];
        // An option that needs a value but stands last fails this test, falls through the chain to
        // the final else and is refused like an unknown one.
        const bool hasValue = i + 1 < argc;
        if (argument == "--frames" && hasValue) {
            options.frames = uint32_t(strtoul(argv[++i], nullptr, 10));
        } else if (argument == "--size" && hasValue) {
            // Both numbers must be read: "640x480" passes, while "640" fills only the width and is
            // refused.
            if (sscanf(argv[++i], "%ux%u", &options.width, &options.height) != 2) return false;
        } else if (argument == "--resize-at" && hasValue) {
            options.resizeAt = uint32_t(strtoul(argv[++i], nullptr, 10));
        } else if (argument == "--filtering" && hasValue) {
            options.filtering = uint32_t(strtoul(argv[++i], nullptr, 10));
            // Checked here because main narrows the value to uint8_t, where 256 would turn into 0.
            if (options.filtering > 2) return false;
        } else if (argument == "--validate") {
            options.validate = true;
        } else if (argument == "--ui") {
            options.ui = true;
        } else if (argument == "--hold") {
            options.hold = true;
        } else if (argument == "--inspector" && hasValue) {
            options.inspectorIni = argv[++i];
        } else {
            return false;
        }
    }
    // The VI below can describe pictures up to 1023 lines; heights are multiples of four.
    return options.width > 0 && options.width <= 4096 && options.height > 0 && options.height <= 1020 &&
           options.height % 4 == 0;
}

/// The demo's one target, shown for its address.
class SingleTarget : public QELD::ColorTargetLookup {
public:
    // Keeps a plain pointer and owns nothing, so the render target has to outlive its use through
    // this lookup.
    explicit SingleTarget(QELD::RenderTarget* target) : target_(target) {}
    // Matches the start address exactly; an address further inside the target finds nothing.
    QELD::RenderTarget* findColorTarget(uint32_t address) override {
        return address == target_->address ? target_ : nullptr;
    }

private:
    QELD::RenderTarget* target_;
};

} // namespace

// Sets up the graphics, then for each frame fills the pixels, uploads them, copies them into the
// render target and commits a present. Exits with 2 for bad arguments, 3 without a display or
// window, 4 when the device, swap chain or shader library fails, and 1 when the run finishes but
// its final check does not hold.
int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        fprintf(stderr, "usage: qeld_present_demo [--frames N] [--size WxH] [--resize-at K] [--filtering M] "
                        "[--validate] [--ui] [--inspector INI] [--hold]\n");
        return 2;
    }
    if (!QELD::demo::startVideo()) return 3;
    int status = 1;
    {
        // This block ends before SDL_Quit, so the window, the device and everything made from them
        // are destroyed while SDL is still running.
        QELD::demo::DemoGraphics graphics;
        // open returns 0 on success; any other value is already the exit status.
        if (const int failed = graphics.open("QELD present demo", options.validate)) return failed;
        // These are references for short names; graphics remains the owner and frees them in its
        // destructor.
        QELD::ApplicationWindow& window = graphics.window;
        std::unique_ptr<vlarn::RenderDevice>& device = graphics.device;
        std::unique_ptr<vlarn::RenderWorker>& presentWorker = graphics.presentWorker;
        std::unique_ptr<vlarn::RenderWorker>& workloadWorker = graphics.workloadWorker;
        std::unique_ptr<vlarn::RenderSwapChain>& swapChain = graphics.swapChain;

        QELD::ShaderLibrary shaderLibrary(false, false);
        if (!shaderLibrary.setup(graphics.renderInterface.get(), device.get())) return 4;

        std::unique_ptr<QELD::FrameDump> frameDump = QELD::FrameDump::create();
        QELD::SharedQueueResources shared;
        shared.filtering = uint8_t(options.filtering);
        // When a dump is recorded, its rate is shared and vsync is turned off before the present
        // queue starts using the swap chain.
        if (frameDump != nullptr) {
            shared.frameDumpRate = uint32_t(frameDump->settings().rate);
            swapChain->setVsyncEnabled(false);
        }

        // framebufferAddress steps back one row of width * 4 bytes from a 32-bit VI's origin, so
        // the added row cancels out. At width 320 the origin is 0x100500 and the target's address
        // 0x100000.
        const uint32_t origin = 0x100000 + options.width * 4;
        const QELD::VI vi = QELD::demo::patternVI(origin, options.width, options.height);
        auto renderTarget = std::make_unique<QELD::RenderTarget>(vi.framebufferAddress(), QELD::RenderTarget::Color,
                                                                 vlarn::RenderMultisampling(), false);
        renderTarget->setupColor(workloadWorker.get(), options.width, options.height);
        vlarn::RenderTexture* target = renderTarget->texture.get();
        // The lookup finds the target only because it was created with the very address that
        // vi.framebufferAddress returns.
        SingleTarget targetPool(renderTarget.get());
        shared.targetPool = &targetPool;

        QELD::WorkloadCounter workloads;
        // The counters and statistics live outside the block below because the summary prints them
        // after the present queue is gone.
        uint32_t inspectorPresses = 0;
        uint64_t inspectorFrames = 0, inspectorRecorded = 0;
        QELD::BufferPair pixelBuffers;
        QELD::PresentQueue::Statistics statistics;
        uint32_t swapChainWidth = 0, swapChainHeight = 0;
        std::unique_ptr<QELD::demo::UiOverlay> ui;
        if (options.ui) ui = std::make_unique<QELD::demo::UiOverlay>(graphics.renderInterface.get(), device.get());
        {
            // The uploader and the present queue last only for this block, so both are destroyed
            // before the UI, the frame dump, the render target and the pixel buffers they work
            // with.
            QELD::BufferUploader uploader(workloadWorker.get());
            QELD::PresentQueue presentQueue;
            QELD::PresentQueueContext context;
            context.appWindow = &window;
            context.device = device.get();
            context.swapChain = swapChain.get();
            context.presentWorker = presentWorker.get();
            context.workloadQueue = &workloads;
            context.sharedResources = &shared;
            context.shaderLibrary = &shaderLibrary;
            context.frameDump = frameDump.get();
            // The context carries raw pointers. What they point to is declared before the queue
            // and therefore outlives it.
            presentQueue.setup(context);

            QELD::ApplicationInputTargets inputTargets;
            inputTargets.developerMode = true;
            inputTargets.presentQueue = &presentQueue;
            inputTargets.stateMade = true;
            inputTargets.device = device.get();
            inputTargets.swapChain = swapChain.get();
            inputTargets.graphicsApi = 1;
            inputTargets.sdlWindow = window.sdlWindow();
            inputTargets.inspectorLayoutPath = options.inspectorIni;
            const bool withInspector = !options.inspectorIni.empty();
            QELD::UserConfiguration configuration;
            QELD::EmulatorConfiguration emulatorConfiguration;
            QELD::EnhancementConfiguration enhancementConfiguration;
            QELD::InspectorStateMembers inspectorMembers;
            // One flag for two users: both the event filter's targets and the editor's targets
            // hold its address, so they agree on whether the inspector is open.
            bool inspectorOpened = false;
            bool hardwareResolve = false;
            std::atomic<bool> ubershadersOnly{false}, ubershadersVisible{false};
            inputTargets.inspectorOpened = &inspectorOpened;
            QELD::GameEditorTargets editor;
            editor.presentQueue = &presentQueue;
            editor.inspectorOpened = &inspectorOpened;
            editor.device = device.get();
            editor.swapChain = swapChain.get();
            editor.graphicsAPI = 1;
            editor.windowRefreshRate = window.refreshRate();
            editor.sharedFrameState = &shared;
            editor.userConfiguration = &configuration;
            editor.emulatorConfiguration = &emulatorConfiguration;
            editor.enhancementConfiguration = &enhancementConfiguration;
            editor.hardwareResolve = &hardwareResolve;
            editor.ubershadersOnly = &ubershadersOnly;
            editor.ubershadersVisible = &ubershadersVisible;
            editor.profilers.present = &presentQueue.presentProfiler();
            editor.members = &inspectorMembers;
            editor.vi = vi;
            // A made-up key press that goes straight to filterApplicationEvent and never through
            // SDL's event queue. Only the type and the scancode are set; the rest is zero.
            SDL_Event f1 = {};
            f1.type = SDL_KEYDOWN;
            f1.key.keysym.scancode = SDL_SCANCODE_F1;

            // One tightly packed value per pixel, allocated once and rewritten for each frame.
            std::vector<uint32_t> pixels(size_t(options.width) * options.height);
            // The frame number doubles as present id and workload id. Counting from 1 makes the
            // first wait ask for id 0, before anything was committed.
            for (uint64_t frame = 1; frame <= options.frames; frame++) {
                // SDL wants its events pumped on the thread that started video, which is this one.
                SDL_PumpEvents();
                if (options.resizeAt != 0 && frame == options.resizeAt) SDL_SetWindowSize(window.sdlWindow(), 640, 360);
                // The target is rewritten only once the previous picture is on screen.
                presentQueue.waitForPresentId(frame - 1);
                // After the previous picture, so each built inspector frame is presented while open.
                if (withInspector && (frame == 1 || frame == options.frames / 3 || frame == options.frames * 2 / 3)) {
                    // Taken before the press, because a press that closes the inspector ends
                    // access to its count. With 120 frames the presses fall on 1, 40 and 80: the
                    // first inspector's count is added at 40, and the second one's after the loop.
                    // In very short runs the points coincide; 3 frames give 1, 1 and 2, so two
                    // presses.
                    inspectorRecorded += inspectorRecordedFrames(presentQueue);
                    // Counts only the presses for which the filter returned true.
                    if (QELD::filterApplicationEvent(inputTargets, f1)) inspectorPresses++;
                }
                // Runs after the press, so an inspector opened in this frame also gets its first
                // editor frame here.
                if (withInspector) buildInspectorFrame(presentQueue, editor, inspectorFrames);
                for (uint32_t y = 0; y < options.height; y++) {
                    for (uint32_t x = 0; x < options.width; x++) {
                        // The pixel is passed as bytes in memory order, which is how the
                        // R8G8B8A8_UNORM copy below reads it, whatever the byte order of the
                        // integer.
                        QELD::testPatternPixel(x, y, frame, reinterpret_cast<uint8_t*>(&pixels[size_t(y) * options.width + x]));
                    }
                }
                // Describes the whole picture as width * height elements of four bytes. The upload
                // only points at pixels, which must stay unchanged until the uploader is done with
                // them.
                QELD::BufferUpload upload;
                upload.data = pixels.data();
                upload.count = pixels.size();
                upload.stride = sizeof(uint32_t);
                upload.bufferPair = &pixelBuffers;
                uploader.submitUploads(workloadWorker.get(), {upload});
                // The uploader has to finish with pixels before its copies are recorded below and
                // before the next frame overwrites them.
                uploader.waitUntilIdle();
                {
                    // The inner block bounds this execution, so it has ended before setRendered
                    // reports the frame.
                    vlarn::RenderWorkerExecution execution(workloadWorker.get());
                    vlarn::RenderCommandList* list = workloadWorker->commandList.get();
                    // The upload's own barriers enclose its copies. Only after all three calls can
                    // pixelBuffers.defaultBuffer serve as the source of the texture copy.
                    uploader.recordBarriersBefore(workloadWorker.get());
                    uploader.recordCopies(workloadWorker.get());
                    uploader.recordBarriersAfter(workloadWorker.get());
                    // The texture must be in the copy destination layout for the copy. After the
                    // first frame it arrives here in the shader read layout set further down.
                    const vlarn::RenderTextureBarrier toCopy = {target, vlarn::RenderTextureLayout::COPY_DEST};
                    list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
                    // The footprint's row width equals the picture width, matching the unpadded
                    // rows of pixels.
                    list->copyTextureRegion(vlarn::RenderTextureCopyLocation::Subresource(target),
                                            vlarn::RenderTextureCopyLocation::PlacedFootprint(
                                                pixelBuffers.defaultBuffer.get(), vlarn::RenderFormat::R8G8B8A8_UNORM,
                                                options.width, options.height, 1, options.width),
                                            0, 0, 0, nullptr);
                    // Makes the target readable by shaders again, since the present thread's
                    // screen pass samples it.
                    const vlarn::RenderTextureBarrier toRead = {target, vlarn::RenderTextureLayout::SHADER_READ};
                    list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
                }
                // Comes before the commit, so the workload id that the present waits for has
                // already been reported.
                workloads.setRendered(frame);

                // Refers to the queue's own slot, so every field has to be set before
                // commitPresent hands it over.
                QELD::PresentQueue::Present& present = presentQueue.writeSlot();
                present.vi = vi;
                present.presentId = frame;
                present.workloadId = frame;
                present.waitWorkloadId = frame;
                present.repeated = false;
                presentQueue.commitPresent();
            }
            // Lets the last picture reach the screen; the loop itself waits only for the one
            // before it.
            presentQueue.waitForPresentId(options.frames);
            if (options.hold) {
                printf("QELD demo: holding the last picture\n");
                // Piped output is buffered, so without the flush a script waiting for this line
                // would not see it while the demo holds.
                fflush(stdout);
                // The video subsystem turns SIGTERM into a quit event.
                SDL_Event event;
                // Stays true once set: the inner loop drains all pending events, and those after
                // the quit event must not clear it.
                bool quit = false;
                while (!quit) {
                    while (SDL_PollEvent(&event)) quit |= event.type == SDL_QUIT;
                    // Keeps the wait from using a full processor core.
                    SDL_Delay(10);
                }
            }
            // Stopped before the final counts are read, so the present thread no longer changes
            // them.
            presentQueue.stop();
            // Adds the count of an inspector that is still open at the end, which no later press
            // collects.
            inspectorRecorded += inspectorRecordedFrames(presentQueue);
            statistics = presentQueue.statistics();
            // Declared last in the block, so the lock is released before the present queue is
            // destroyed.
            std::lock_guard lock(shared.mutex);
            swapChainWidth = shared.swapChainWidth;
            swapChainHeight = shared.swapChainHeight;
        }
        // A skipped present counts as shown, so the total can reach the requested number although
        // fewer pictures were drawn.
        const uint64_t shown = statistics.drawnPictures + statistics.skippedPresents;
        // The first resize is not reported: 2 prints as 1. The test for 0 keeps the unsigned
        // subtraction from wrapping around.
        printf("QELD demo: presented %llu of %u frames (%llu drawn), %llu resizes after the first, swap chain %ux%u, "
               "%u validation errors\n",
               (unsigned long long)shown, options.frames, (unsigned long long)statistics.drawnPictures,
               (unsigned long long)(statistics.resizes > 0 ? statistics.resizes - 1 : 0), swapChainWidth,
               swapChainHeight, validationErrors.load());
        printf("QELD demo: %llu pictures through the screen pass in filtering mode %u\n",
               (unsigned long long)statistics.screenPassPictures, options.filtering);
        if (ui != nullptr) printf("QELD demo: the UI drew %u frames\n", ui->drawnFrames());
        if (!options.inspectorIni.empty()) {
            printf("QELD demo: F1 pressed %u times, %llu inspector frames built, %llu recorded\n", inspectorPresses,
                   (unsigned long long)inspectorFrames, (unsigned long long)inspectorRecorded);
        }
        fflush(stdout);
        // Success needs every frame accounted for, every drawn picture passed through the screen
        // pass, and no validation errors. Without --validate the callback is not installed and the
        // error count stays 0.
        status = (shown == options.frames && statistics.screenPassPictures == statistics.drawnPictures &&
                  validationErrors == 0)
                     ? 0
                     : 1;
        // Freed by hand while the device still exists, and after the present queue that could draw
        // with it is gone.
        ui.reset();

        frameDump.reset();
        // Cleared before the target is freed, so shared never offers a lookup that leads to a dead
        // target.
        shared.targetPool = nullptr;
        renderTarget.reset();
        // Assigning an empty pair releases the upload buffers ahead of the device.
        pixelBuffers = QELD::BufferPair();
    }
    SDL_Quit();
    return status;
}
