#pragma once
// The "Game editor" built headless on a bare inspector (no renderer backend), driven through the
// inspector's SDL event feed, with a texture cache on the recording backend.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "fake_render.h"
#include "qeld/file_dialog.h"
#include "qeld/game_editor.h"
#include "qeld/inspector.h"
#include "qeld/present_queue.h"
#include "qeld/shaderlib/shader_library.h"
#include "qeld/shared_queue_resources.h"
#include "qeld/textures/texture_cache.h"

namespace QELD::test {


/// An item's id from its window name and the labels of the id scopes down to it.
inline ImGuiID itemId(std::initializer_list<const char*> path) {
    ImGuiID id = 0;
    bool first = true;
    for (const char* label : path) {
        id = first ? ImHashStr(label) : ImHashStr(label, 0, id);
        first = false;
    }
    return id;
}

inline ImGuiID configurationItem(const char* label) { return itemId({"Game editor", "##tabs", "Configuration", label}); }

/// Item `index` of an open combo's list (the list scopes each item by its index).
inline ImGuiID comboItem(int index, const char* label) {
    return ImHashStr(label, 0, ImHashData(&index, sizeof(index), ImHashStr("##Combo_00")));
}

struct EditorFixture {
    PresentQueue queue;
    FakeDevice device;
    vlarn::RenderWorker textureDirect{&device, "Texture Direct", vlarn::RenderCommandListType::DIRECT};
    vlarn::RenderWorker textureCopy{&device, "Texture Copy", vlarn::RenderCommandListType::COPY};
    ShaderLibrary library{false, false};
    std::unique_ptr<TextureCache> textureCache;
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
    std::function<void()> alsoDraw;

    EditorFixture() {
        gameEditorFirstColorFormat() = 3;
        library.textureDecodePipeline = std::make_unique<FakePipeline>();
        library.textureDecodeLayout = std::make_unique<FakePipelineLayout>();
        textureCache = std::make_unique<TextureCache>(&textureDirect, &textureCopy, 1, &library);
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
        targets.textureCache = textureCache.get();
        targets.ubershadersOnly = &ubershadersOnly;
        targets.ubershadersVisible = &ubershadersVisible;
        targets.profilers = {&present, &rendererCPU, &rendererGPU, &matching, &workload, &displayList, &updateScreen};
        targets.updateMultisampling = [this] { multisamplingUpdates++; };
        targets.members = &members;
        frame(); // the window appears and takes its size
        frame();
        ImGui::SetWindowSize("Game editor", ImVec2(1200, 1000)); // room for the rows of buttons
        frame();
    }

    ~EditorFixture() {
        setFileDialogOverride({});
        device.fenceGate.open();
        textureCache.reset();
    }

    Inspector& inspector() { return *queue.inspector; }
    /// One frame; `alsoDraw` adds a window after the editor's.
    void frame() {
        if (!alsoDraw) {
            drawGameEditor(targets);
            return;
        }
        GameEditorChanges changes;
        {
            std::lock_guard lock(queue.inspectorMutex);
            inspector().newFrame();
            changes = buildGameEditor(targets, nullptr);
            alsoDraw();
            inspector().endFrame();
        }
        handOnGameEditorChanges(targets, changes, config.msaaSampleCount());
    }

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

    /// Moves the mouse down `window` until `id` is hovered, first along its left edge, then across
    /// each line; false when it never is.
    bool hover(const char* window, ImGuiID id) {
        if (hoverAlong(window, id, 40, 0)) return true;
        for (int x = 80; x < 1280; x += 40) {
            if (hoverAlong(window, id, x, 6)) return true;
        }
        return false;
    }
    bool hoverAlong(const char* window, ImGuiID id, int dx, int step) {
        ImGuiWindow* found = ImGui::FindWindowByName(window);
        if (found == nullptr || dx >= int(found->Size.x)) return false;
        const int x = int(found->Pos.x) + dx;
        // A popup grows to its contents over its first frames.
        for (int y = int(found->Pos.y); y < int(found->Pos.y + found->Size.y); y += step == 0 ? 3 : step) {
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

} // namespace QELD::test
