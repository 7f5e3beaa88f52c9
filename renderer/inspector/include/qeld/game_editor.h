#pragma once
// The inspector's "Game editor" window: the renderer's configurations, its texture packs, the
// frame debugger, its timings and device facts, the free camera and the picking of draw calls
// under a right click. Changes reach the
// workload side only through the shared frame state.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>

#include "qeld/debugger_state.h"
#include "qeld/debugger_tab.h"
#include "qeld/preset_draw_call.h"
#include "qeld/profiler.h"
#include "qeld/user_configuration.h"
#include "qeld/vi.h"
#include "vlarn/render_interface.h"

namespace QELD {

class FramebufferManager;
class PresentQueue;
class TextureCache;
struct SharedQueueResources;

/// The renderer state's members that exist for the inspector; all used on the state's thread.
struct InspectorStateMembers {
    std::set<uint64_t> dumpedTextureHashes;
    std::array<int32_t, 2> freeCameraLastCursor = {0, 0};
    DebuggerState debugger;
    Profiler displayListCPUTimer{120};
    Profiler updateScreenCPUTimer{120};
    Profiler updateScreenVIChangedTimer{120};
    std::filesystem::path textureDumpDirectory;
    /// Set when the editor changed the user configuration; cleared once the file is saved.
    bool userConfigurationChanged = false;
};

/// The ten timings of the "Render" tab, in its order.
struct GameEditorProfilers {
    const Profiler* present = nullptr;
    const Profiler* rendererCPU = nullptr;
    const Profiler* rendererGPU = nullptr;
    const Profiler* matching = nullptr;
    const Profiler* workload = nullptr;
    const Profiler* displayListAPI = nullptr;
    const Profiler* updateScreenAPI = nullptr;
};

/// What the window reaches of the renderer; set up once by the state, not owned.
struct GameEditorTargets {
    /// Its `inspectorMutex` guards the inspector; the window does nothing while it holds none.
    PresentQueue* presentQueue = nullptr;
    /// Set by F1 when an inspector was just made; cleared by the window's next frame.
    bool* inspectorOpened = nullptr;
    vlarn::RenderDevice* device = nullptr;
    vlarn::RenderSwapChain* swapChain = nullptr;
    /// The API the inspector runs on (0 D3D12, 1 Vulkan).
    uint32_t graphicsAPI = 1;
    /// The application window's display refresh rate.
    uint32_t windowRefreshRate = 0;
    SharedQueueResources* sharedFrameState = nullptr;
    UserConfiguration* userConfiguration = nullptr;
    EmulatorConfiguration* emulatorConfiguration = nullptr;
    EnhancementConfiguration* enhancementConfiguration = nullptr;
    /// The shader library's flags: HDR render targets (read) and hardware resolve (written).
    bool usesHDR = false;
    bool* hardwareResolve = nullptr;
    uint32_t specializedShaderCount = 0;
    /// The packs of the "Textures" tab and the pool counters of the "Render" tab.
    TextureCache* textureCache = nullptr;
    std::atomic<bool>* ubershadersOnly = nullptr;
    std::atomic<bool>* ubershadersVisible = nullptr;
    GameEditorProfilers profilers;
    /// Rebuilds what depends on the sample count once the antialiasing choice changed.
    std::function<void()> updateMultisampling;
    InspectorStateMembers* members = nullptr;
    /// The current VI registers and the current workload, for the picking and the "Debugger" tab.
    VI vi;
    DebuggerWorkload workload;
    /// The tile copies the "Debugger" tab looks up.
    FramebufferManager* framebufferManager = nullptr;
    /// Takes the draw-call preset the "Debugger" tab creates.
    DrawCallPresetLibrary* drawCallPresetLibrary = nullptr;
    /// The library the "Draw call library" window edits (with the library editor above), and the
    /// material presets it offers; the window is drawn only with both libraries and the editor.
    DrawCallPresets* drawCallPresets = nullptr;
    const MaterialPresets* materialPresets = nullptr;
};

/// What the "Configuration" tab changed in one frame.
struct GameEditorChanges {
    bool userConfig = false;
    bool resolution = false;
    bool emulator = false;
    bool enhancement = false;
};

/// Draws the window for one frame inside a new inspector frame, then hands the changes on.
/// Nothing happens while the present queue holds no inspector.
void drawGameEditor(GameEditorTargets& targets);
/// The window's part inside an open inspector frame: the free camera, the picking and the window
/// itself; `selectTab` names a tab to bring to the front this frame (or null).
GameEditorChanges buildGameEditor(GameEditorTargets& targets, const char* selectTab);
/// Rebuilds for a new sample count, then validates and publishes what changed.
void handOnGameEditorChanges(GameEditorTargets& targets, const GameEditorChanges& changes, uint32_t samplesBefore);

/// After a display list: when the editor changed the configuration and the workload side has
/// applied it, clears the change and returns true (the caller writes the configuration file).
bool takeAppliedConfigurationChange(InspectorStateMembers& members, SharedQueueResources& sharedFrameState);

/// The colour format the "Configuration" tab saw first (3 until it is first drawn).
int32_t& gameEditorFirstColorFormat();

} // namespace QELD
