// The "Game editor" window built headless on a bare inspector (no renderer backend), driven
// through the inspector's SDL event feed: each tab's text against its golden, and what the
// controls change and publish.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <initializer_list>
#include <string>

#include "fake_render.h"
#include "qeld/game_editor.h"
#include "qeld/inspector.h"
#include "qeld/present_queue.h"
#include "qeld/shared_queue_resources.h"

namespace QELD::test {
namespace {

/// An item's id from its window name and the labels of the id scopes down to it.
ImGuiID itemId(std::initializer_list<const char*> path) {
    ImGuiID id = 0;
    bool first = true;
    for (const char* label : path) {
        id = first ? ImHashStr(label) : ImHashStr(label, 0, id);
        first = false;
    }
    return id;
}

ImGuiID configurationItem(const char* label) { return itemId({"Game editor", "##tabs", "Configuration", label}); }

/// Item `index` of an open combo's list (the list scopes each item by its index).
ImGuiID comboItem(int index, const char* label) {
    return ImHashStr(label, 0, ImHashData(&index, sizeof(index), ImHashStr("##Combo_00")));
}

struct EditorFixture {
    PresentQueue queue;
    FakeDevice device;
    SharedQueueResources shared;
    UserConfiguration config;
    EmulatorConfiguration emulator;
    EnhancementConfiguration enhancement;
    InspectorStateMembers members;
    bool hardwareResolve = false;
    std::atomic<bool> ubershadersOnly{false}, ubershadersVisible{true};
    Profiler present{120}, rendererCPU{120}, rendererGPU{120}, matching{120}, workload{120}, displayList{120},
        updateScreen{120};
    int multisamplingUpdates = 0;
    GameEditorTargets targets;
    std::string clipboard;

    EditorFixture() {
        gameEditorFirstColorFormat() = 3;
        config.graphicsAPI = UserConfiguration::GraphicsAPI::Vulkan;
        config.hardwareResolve = UserConfiguration::HardwareResolve::Disabled;
        device.capabilities.sampleLocations = true;
        device.description.vendorId = 0x10005;
        device.description.driverVersion = 0x5801;
        queue.inspector = std::make_unique<Inspector>(nullptr, nullptr, 1, nullptr);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 3000);
        io.ClipboardUserData = &clipboard;
        io.SetClipboardTextFn = [](void* user, const char* text) { *static_cast<std::string*>(user) = text; };
        for (int i = 0; i < 120; i++) {
            present.logValue(16.0);
            rendererCPU.logValue(2.0);
            rendererGPU.logValue(4.0);
            matching.logValue(0.5);
            workload.logValue(8.0);
            displayList.logValue(1.0);
            updateScreen.logValue(0.25);
            members.displayListCPUTimer.logValue(10.0);
            members.updateScreenCPUTimer.logValue(20.0);
            members.updateScreenVIChangedTimer.logValue(40.0);
        }
        targets.presentQueue = &queue;
        targets.device = &device;
        targets.graphicsAPI = 1;
        targets.windowRefreshRate = 60;
        targets.sharedFrameState = &shared;
        targets.userConfiguration = &config;
        targets.emulatorConfiguration = &emulator;
        targets.enhancementConfiguration = &enhancement;
        targets.hardwareResolve = &hardwareResolve;
        targets.specializedShaderCount = 7;
        targets.ubershadersOnly = &ubershadersOnly;
        targets.ubershadersVisible = &ubershadersVisible;
        targets.profilers = {&present, &rendererCPU, &rendererGPU, &matching, &workload, &displayList, &updateScreen};
        targets.updateMultisampling = [this] { multisamplingUpdates++; };
        targets.members = &members;
        frame(); // the window appears and takes its size
        frame();
    }

    Inspector& inspector() { return *queue.inspector; }
    void frame() { drawGameEditor(targets); }

    /// The text the tab shows (two frames: the first brings it to the front).
    std::string tabText(const char* tab) {
        for (int i = 0; i < 2; i++) {
            std::lock_guard lock(queue.inspectorMutex);
            inspector().newFrame();
            if (i == 1) ImGui::LogToClipboard();
            const GameEditorChanges changes = buildGameEditor(targets, tab);
            if (i == 1) ImGui::LogFinish();
            inspector().endFrame();
            handOnGameEditorChanges(targets, changes, config.msaaSampleCount());
        }
        return clipboard;
    }

    void send(uint32_t type, int x, int y) {
        SDL_Event event = {};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        inspector().filterEvent(event);
    }

    /// Moves the mouse down `window` until `id` is hovered; false when it never is.
    bool hover(const char* window, ImGuiID id) {
        ImGuiWindow* found = ImGui::FindWindowByName(window);
        if (found == nullptr) return false;
        const int x = int(found->Pos.x) + 40;
        // A popup grows to its contents over its first frames.
        for (int y = int(found->Pos.y); y < int(found->Pos.y + found->Size.y); y += 3) {
            send(SDL_MOUSEMOTION, x, y);
            frame();
            if (ImGui::GetCurrentContext()->HoveredId == id) return true;
        }
        return false;
    }

    /// Clicks the item `id` of `window`.
    void click(const char* window, ImGuiID id) {
        ASSERT_TRUE(hover(window, id)) << window;
        const ImVec2 at = ImGui::GetIO().MousePos;
        send(SDL_MOUSEBUTTONDOWN, int(at.x), int(at.y));
        frame();
        send(SDL_MOUSEBUTTONUP, int(at.x), int(at.y));
        frame();
    }

    /// Opens the combo `label` of the "Configuration" tab and chooses item `index`, `item`.
    void choose(const char* label, int index, const char* item) {
        click("Game editor", configurationItem(label));
        click("##Combo_00", comboItem(index, item));
    }
};

TEST(GameEditor, ConfigurationTabTextMatchesItsGolden) {
    EditorFixture fixture;
    EXPECT_EQ(fixture.tabText("Configuration"), R"(Game editor
Configuration
--------------------------------
User Configuration (persistent)
--------------------------------

{ Vulkan } Graphics API
{ Window Integer Scale } Resolution Mode
{ 1 } [ - ] [ + ] Downsample Multiplier
{ None } Antialiasing
{ Pixel Scaling } Filtering
{ Original } Aspect Ratio Mode
{ Original } Extended GBI Aspect Ratio Mode
{ Scaled Only } Upscale 2D Mode
{ Original } Refresh Rate Mode
{ Automatic } Color Format
{ Disabled } Hardware Resolve
[x] Three-Point Filtering
[x] High Performance State
--------------------------------
Emulator Configuration (not persistent)
--------------------------------
Dither
[x] Post Blend Noise
[ ] Post Blend Noise Negative
Framebuffer
[x] Render to RAM
[x] Copy with GPU
--------------------------------
Enhancement Configuration (not persistent)
--------------------------------
Framebuffer
[x] Reinterpretation Fix ULS
Presentation
{ Skip Buffering } Mode
[x] Remove Black Borders
Rect
[x] Fix LR with Scissor
F3DEX
[ ] Force Branch
S2DEX
[x] Fix Bilerp Mismatch
[x] Framebuffer Fast Path
Textures
[ ] Scale LOD Render
)");
}

TEST(GameEditor, RenderTabTextMatchesItsGolden) {
    EditorFixture fixture;
    EXPECT_EQ(fixture.tabText("Render"), R"(Game editor
Configuration Render
Average Present (OS): 16.000000ms (62.5 FPS)

Average Renderer (CPU): 2.000000ms (500.0 FPS)

Average Renderer (GPU): 4.000000ms (250.0 FPS)

Average Matching (CPU): 0.500000ms (2000.0 FPS)

Average Workload: 8.000000ms (125.0 FPS)

Average Display List (API): 1.000000ms (1000.0 FPS)

Average Display List (CPU): 10.000000ms (100.0 FPS)

Average Update Screen (API): 0.250000ms (4000.0 FPS)

Average Update Screen (VI Changed): 40.000000ms (25.0 FPS)

Average Update Screen (CPU): 20.000000ms (50.0 FPS)

Specialized Shaders: 7
[ ] Ubershaders Only
[x] Ubershaders Visible
Graphics API: Vulkan
Display Refresh Rate (OS): 60

Vendor ID: 0x00010005
Driver Version: 0x0000000000005801
Raytracing: 0
Raytracing State Update: 0
Sample Locations: 1
Descriptor Indexing: 0
Scalar Block Layout: 0
Sampler Mirror Clamp To Edge: 0
Present Wait: 0
Display Timing: 0
Prefer HDR: 0
)");
}

TEST(GameEditor, MetalShowsItsNoteUntilTheChoiceIsValidatedToAutomatic) {
    EditorFixture fixture;
    fixture.config.graphicsAPI = UserConfiguration::GraphicsAPI::Metal; // shown as it stands while unchanged
    EXPECT_NE(fixture.tabText("Configuration").find("{ Metal } Graphics API\nThis API is not available on this platform!"),
              std::string::npos);
    fixture.config.graphicsAPI = UserConfiguration::GraphicsAPI::Vulkan;
    fixture.choose("Graphics API", 2, "Metal");
    EXPECT_EQ(fixture.config.graphicsAPI, UserConfiguration::GraphicsAPI::Automatic);
    const std::string text = fixture.tabText("Configuration");
    EXPECT_NE(text.find("{ Automatic } Graphics API\n{"), std::string::npos) << text;
    std::lock_guard lock(fixture.shared.configurationMutex);
    EXPECT_EQ(fixture.shared.configuration.graphicsAPI, UserConfiguration::GraphicsAPI::Automatic);
    EXPECT_TRUE(fixture.shared.configurationChanged);
    EXPECT_FALSE(fixture.shared.resolutionChanged);
    EXPECT_FALSE(fixture.shared.configurationApplied);
}

TEST(GameEditor, ForceBranchAlonePublishesNothingAndScaleLODPublishesTheWholeEnhancementConfiguration) {
    EditorFixture fixture;
    fixture.click("Game editor", configurationItem("Force Branch"));
    EXPECT_TRUE(fixture.enhancement.f3dexForceBranch);
    EXPECT_EQ(fixture.shared.enhancementConfiguration, EnhancementConfiguration());
    fixture.click("Game editor", configurationItem("Scale LOD"));
    EXPECT_TRUE(fixture.shared.enhancementConfiguration.f3dexForceBranch);
    EXPECT_TRUE(fixture.shared.enhancementConfiguration.texturesScaleLOD);
    EXPECT_FALSE(fixture.shared.configurationChanged); // not the user configuration
}

TEST(GameEditor, EmulatorCheckboxesPublishAllFiveBytes) {
    EditorFixture fixture;
    fixture.emulator.reserved = 9;
    fixture.click("Game editor", configurationItem("Copy with GPU"));
    EXPECT_EQ(fixture.shared.emulatorConfiguration, (EmulatorConfiguration{true, false, true, false, 9}));
}

TEST(GameEditor, AutomaticHardwareResolveSetsTheFlagAtOnce) {
    EditorFixture fixture;
    fixture.choose("Hardware Resolve", 2, "Automatic");
    EXPECT_TRUE(fixture.hardwareResolve);
    fixture.choose("Hardware Resolve", 0, "Disabled");
    EXPECT_FALSE(fixture.hardwareResolve);
}

TEST(GameEditor, TheColorFormatNoteComesAndGoesAgainstTheFirstSeenFormat) {
    EditorFixture fixture;
    const char* note = "{ High } Color Format\nYou must restart the application for this change to be applied.";
    fixture.choose("Color Format", 1, "High");
    EXPECT_NE(fixture.tabText("Configuration").find(note), std::string::npos);
    fixture.choose("Color Format", 2, "Automatic");
    EXPECT_EQ(fixture.tabText("Configuration").find("You must restart"), std::string::npos);
}

TEST(GameEditor, ResolutionChoicesAreFlaggedAsResolutionChanges) {
    EditorFixture fixture;
    fixture.choose("Resolution Mode", 2, "Manual");
    std::lock_guard lock(fixture.shared.configurationMutex);
    EXPECT_TRUE(fixture.shared.resolutionChanged);
    EXPECT_EQ(fixture.shared.configuration.resolution, UserConfiguration::Resolution::Manual);
}

TEST(GameEditor, TheFileIsSavedOnlyAfterTheWorkloadSideAppliedTheChange) {
    EditorFixture fixture;
    EXPECT_FALSE(takeAppliedConfigurationChange(fixture.members, fixture.shared));
    fixture.click("Game editor", configurationItem("Three-Point Filtering"));
    EXPECT_TRUE(fixture.members.userConfigurationChanged);
    EXPECT_FALSE(takeAppliedConfigurationChange(fixture.members, fixture.shared));
    {
        std::lock_guard lock(fixture.shared.configurationMutex);
        fixture.shared.configurationApplied = true; // as the workload thread does
    }
    EXPECT_TRUE(takeAppliedConfigurationChange(fixture.members, fixture.shared));
    EXPECT_FALSE(takeAppliedConfigurationChange(fixture.members, fixture.shared));
}

TEST(GameEditor, OpeningTheInspectorClearsTheFreeCameraAndNothingIsBuiltWithoutOne) {
    EditorFixture fixture;
    bool opened = true;
    fixture.targets.inspectorOpened = &opened;
    fixture.members.debugger.freeCamera = true;
    fixture.frame();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(fixture.members.debugger.freeCamera);
    fixture.queue.inspector.reset();
    fixture.members.userConfigurationChanged = false;
    fixture.frame(); // returns at once
    EXPECT_FALSE(fixture.members.userConfigurationChanged);
}

} // namespace
} // namespace QELD::test
