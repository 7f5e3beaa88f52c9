#pragma once
// The renderer application: owns every renderer object, builds them in a fixed order with the
// graphics-API fall-backs and driver workarounds, runs graphics tasks and screen updates,
// starts again on a new device when the device is lost, and tears everything down.
// Every operation runs on the runtime's Gfx Thread.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "qeld/application_window.h"
#include "qeld/buffer_uploader.h"
#include "qeld/core.h"
#include "qeld/dl/debugger_view.h"
#include "qeld/dl/interpreter.h"
#include "qeld/dl/state.h"
#include "qeld/fb/picture_upload.h"
#include "qeld/fb/raster_shader_cache.h"
#include "qeld/file_dialog.h"
#include "qeld/frame_dump.h"
#include "qeld/game_editor.h"
#include "qeld/present_queue.h"
#include "qeld/profiler.h"
#include "qeld/render_worker.h"
#include "qeld/shaderlib/shader_library.h"
#include "qeld/shared_queue_resources.h"
#include "qeld/textures/texture_cache.h"
#include "qeld/user_configuration.h"
#include "qeld/workload/workload_queue.h"

namespace QELD {

/// Makes the graphics interfaces; tests put their own in.
struct GraphicsInterfaceFactory {
    std::function<std::unique_ptr<vlarn::RenderInterface>()> createVulkan;
    std::function<std::unique_ptr<vlarn::RenderInterface>()> createD3D12;
    /// The platform's own interfaces.
    static GraphicsInterfaceFactory platform();
};

/// Where the application keeps its configuration.
struct ApplicationPathsRequest {
    std::string appName;
    /// Empty: the user's application-data folder of `appName`.
    std::filesystem::path directory;
    bool useConfigurationFile = false;
};

class Application : public ApplicationWindow::Listener {
public:
    enum class SetupResult : int32_t {
        Success = 0,
        DynamicLibrariesNotFound = 1,
        InvalidGraphicsAPI = 2,
        GraphicsAPINotFound = 3,
        GraphicsDeviceNotFound = 4,
    };

    /// A lost device replaced less than this long ago ends the process.
    static constexpr uint64_t RestartGuardNs = 60'000'000'000ull;
    /// How long the pre-exit hook may take before the process ends anyway.
    static constexpr uint64_t PreExitHookTimeoutMs = 2000;
    static constexpr uint32_t BufferUploaderCount = 6;

    Application(const Core& core, const ApplicationPathsRequest& pathsRequest,
                GraphicsInterfaceFactory interfaceFactory = GraphicsInterfaceFactory::platform());
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    SetupResult setup(uint32_t threadId);
    /// Reads and validates the configuration file, writing the defaults only when none exists;
    /// false unless a file was read.
    bool loadConfiguration();
    /// Writes the configuration file; false when there is no path or the write failed.
    bool saveConfiguration();
    void setFullScreen(bool fullScreen);
    /// Hands the user configuration to the workload side, marking the resolution as changed.
    void updateUserConfig(bool resolutionChanged);
    /// Hands the present mode to the workload side.
    void updateEmulatorConfig();
    /// Hands the emulation and enhancement switches the inspector published to the state
    /// (copy-to-RAM and "Force Branch" among them).
    void takePublishedConfigurations();

    void processDisplayLists(uint8_t* rdram, uint32_t displayListAddress, uint32_t rdpEnd, bool isHLE);
    /// Restarts after a lost device, then shows the VI registers.
    void updateScreen();
    void updateMultisampling();
    void restartAfterDeviceLost();
    [[noreturn]] void exitAfterDeviceLost(const char* reason);
    /// Stops every renderer thread, then releases everything `setup` made.
    void end();

    bool usesWindowMessageFilter() override { return developerMode; }
    bool sdlEventFilter(SDL_Event* event) override;
    bool windowMessageFilter(uint32_t, uint64_t, int64_t) override { return false; }

    Core core;
    GraphicsInterfaceFactory interfaceFactory;
    UserConfiguration userConfig;
    /// Applied over the loaded configuration: the host's own settings of the same values.
    std::function<void(UserConfiguration&)> configurationOverride;
    bool setFlagA = false;
    bool flagB = false;
    bool developerMode = false;
    bool flagC = true;
    bool flagD = true;
    int32_t presentMode = 2;
    ApplicationPathsRequest pathsRequest;
    ApplicationPaths appPaths;
    bool inspectorOpened = false;
    /// The two non-persistent configurations the inspector edits.
    EmulatorConfiguration emulatorConfig;
    EnhancementConfiguration enhancementConfig;

    std::unique_ptr<Interpreter> interpreter;
    std::unique_ptr<State> state;
    std::unique_ptr<ApplicationWindow> appWindow;
    std::unique_ptr<vlarn::RenderInterface> renderInterface;
    std::unique_ptr<vlarn::RenderDevice> device;
    std::unique_ptr<vlarn::RenderSwapChain> swapChain;
    std::unique_ptr<vlarn::RenderWorker> framebufferGraphicsWorker;
    std::array<std::unique_ptr<BufferUploader>, BufferUploaderCount> bufferUploaders;
    std::unique_ptr<vlarn::RenderWorker> textureDirectWorker;
    std::unique_ptr<vlarn::RenderWorker> textureCopyWorker;
    std::unique_ptr<vlarn::RenderWorker> workloadGraphicsWorker;
    std::unique_ptr<vlarn::RenderWorker> presentGraphicsWorker;
    std::unique_ptr<RasterShaderCache> rasterShaderCache;
    std::unique_ptr<TextureCache> textureCache;
    std::unique_ptr<ShaderLibrary> shaderLibrary;
    std::unique_ptr<WorkloadQueue> workloadQueue;
    /// The present's RAM upload of a picture no workload drew; freed after the present queue.
    std::unique_ptr<FramebufferPictureUpload> pictureUpload;
    std::unique_ptr<PresentQueue> presentQueue;
    std::unique_ptr<SharedQueueResources> sharedFrameState;
    /// Made when "QELD_FRAME_DUMP" asks for one; kept across a device-loss restart.
    std::unique_ptr<FrameDump> frameDump;
    vlarn::RenderMultisampling multisampling;
    bool usesHDR = false;

    /// Successful set-ups so far; a restart makes every renderer object anew.
    uint64_t setupCount = 0;
    uint32_t threadId = 0;
    bool restarting = false;
    bool restartedOnce = false;
    uint64_t restartTime = 0;
    uint32_t threadsAvailable = 1;
    UserConfiguration::GraphicsAPI resolvedGraphicsApi = UserConfiguration::GraphicsAPI::Vulkan;
    Profiler displayListProfiler{120};
    Profiler screenUpdateProfiler{120};
    /// What the game editor reaches; filled at set-up, the VI and refresh rate at each screen update.
    GameEditorTargets gameEditor;
    /// The workload as the editor last saw it.
    DebuggerWorkloadView debuggerView;

    /// Nanoseconds of the monotonic clock, which the workload queue's frame budget is measured on
    /// too (tests put their own in).
    std::function<uint64_t()> clock;
    /// Run before the process ends after a lost device, for at most `PreExitHookTimeoutMs`.
    std::function<void()> preExitHook;
    /// Shows the "Graphics device lost" box; none when empty.
    std::function<void(const char* title, const char* text)> messageBox;

private:
    /// Makes the interface and the device of `resolvedGraphicsApi`; either may stay null.
    void createInterfaceAndDevice();
    /// Success with both, else the failure (printed).
    SetupResult reportMissingInterfaceOrDevice() const;
    void printDeviceDescription() const;
};

} // namespace QELD
