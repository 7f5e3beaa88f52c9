/*
 * Draws the in-game settings and debugging window with ImGui and passes the edits made there on to
 * the renderer. drawGameEditor runs one frame: under the inspector mutex, buildGameEditor lays out
 * the tabs, and most widgets write straight into the configuration objects the targets point to.
 * What was touched comes back as change flags. handOnGameEditorChanges then copies the touched
 * configurations into the shared queue resources under the configuration mutex. After that,
 * takeAppliedConfigurationChange reports once when the user configuration handed on has been
 * marked as applied.
 */
#include "qeld/game_editor.h"

#include <cstring>
#include <mutex>

#include <imgui.h>

#include "qeld/file_dialog.h"
#include "qeld/inspector.h"
#include "qeld/draw_call_library_window.h"
#include "qeld/mini_plot.h"
#include "qeld/preset_draw_call.h"
#include "qeld/present_queue.h"
#include "qeld/screen_pass.h"
#include "qeld/shaderlib/render_target_formats.h"
#include "qeld/shared_queue_resources.h"
#include "qeld/textures/texture_cache.h"
#include "widgets.h"

namespace QELD {

namespace {

using UC = UserConfiguration;

using ChangeFlags = GameEditorChanges;

// The blank line goes above the heading only between groups, so the first group starts flush with
// the top of the tab.
void groupHeading(const char* heading, bool first) {
    if (!first) ImGui::NewLine();
    ImGui::Separator();
    ImGui::TextUnformatted(heading);
    ImGui::Separator();
}

// Shown for the graphics API and the color format, the two settings here whose note depends on
// comparing the chosen value with the one in use since startup or since the first draw.
const char* const RestartNote = "You must restart the application for this change to be applied.";

// Edits the user configuration in place. The results are gathered with |= and not with ||, because
// || would stop calling widgets after the first change and they would vanish for that frame.
void drawUserConfiguration(GameEditorTargets& targets, ChangeFlags& changes) {
    UC& config = *targets.userConfiguration;
    bool changed = false;
    static const char* const apis[] = {"D3D12", "Vulkan", "Metal", "Automatic"};
    changed |= enumCombo("Graphics API", config.graphicsAPI, apis, 4);
    // A choice of Metal gets its own message in place of the restart note. Other choices are
    // resolved before the comparison, so Automatic asks for a restart only when it resolves to a
    // different API than the running one.
    if (config.graphicsAPI == UC::GraphicsAPI::Metal) {
        ImGui::TextUnformatted("This API is not available on this platform!");
    } else if (uint32_t(UC::resolveGraphicsAPI(config.graphicsAPI)) != targets.graphicsAPI) {
        ImGui::TextUnformatted(RestartNote);
    }

    static const char* const resolutions[] = {"Original", "Window Integer Scale", "Manual"};
    // Kept in its own variable because the result feeds two flags: the general change flag and the
    // narrower resolution flag set further down.
    const bool resolutionMode = enumCombo("Resolution Mode", config.resolution, resolutions, 3);
    bool multiplier = false;
    // The mode is read after its combo was drawn, so choosing Manual brings up the multiplier
    // field within the same frame.
    if (config.resolution == UC::Resolution::Manual) {
        multiplier = ImGui::InputDouble("Resolution Multiplier", &config.resolutionMultiplier, 0.0, 0.0, "%.6f");
    }
    changed |= resolutionMode | multiplier;
    changed |= ImGui::InputInt("Downsample Multiplier", &config.downsampleMultiplier, 1, 100);

    // Indexed directly by the enumerator value, both for the preview text and for the entries, so
    // the order must follow UC::Antialiasing.
    static const char* const antialiasing[] = {"None", "MSAA 2X", "MSAA 4X", "MSAA 8X"};
    // Without a device, or on one lacking sample locations, the whole combo is greyed out and the
    // stored setting stays as it is.
    const bool sampleLocations = targets.device != nullptr && targets.device->getCapabilities().sampleLocations;
    ImGui::BeginDisabled(!sampleLocations);
    // A stored value outside 0 to 3 falls back to entry 0 for display only, which keeps the label
    // lookup inside the array. A value of 7 shows "None" while the configuration still holds 7.
    const int current = int(config.antialiasing) >= 0 && int(config.antialiasing) < 4 ? int(config.antialiasing) : 0;
    if (ImGui::BeginCombo("Antialiasing", antialiasing[current])) {
        // Color and depth are drawn with the same sample count, so both formats have to support
        // it. The color format depends on whether HDR is in use. With no device the mask is 1,
        // which admits only a count of one.
        const vlarn::RenderSampleCounts colorCounts =
            targets.device != nullptr ? targets.device->getSampleCountsSupported(RenderTargetFormats::colorBufferFormat(targets.usesHDR)) : 1;
        const vlarn::RenderSampleCounts depthCounts =
            targets.device != nullptr ? targets.device->getSampleCountsSupported(RenderTargetFormats::depthBufferFormat()) : 1;
        for (int i = 0; i < 4; i++) {
            const uint32_t samples = UC::antialiasingSampleCount(UC::Antialiasing(i));
            // A sample count doubles as its own bit in the masks. With color support 7 (1, 2 and
            // 4) and depth support 15, a count of 8 gives 7 & 15 & 8 = 0 and the entry is left
            // out.
            if ((colorCounts & depthCounts & samples) == 0) continue;
            const bool selected = i == current;
            if (ImGui::Selectable(antialiasing[i], selected)) {
                config.antialiasing = UC::Antialiasing(i);
                changed = true;
            }
            // Puts the keyboard focus on the current entry when the list opens.
            if (selected) ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();

    static const char* const filterings[] = {"Nearest", "Linear", "Pixel Scaling"};
    changed |= enumCombo("Filtering", config.filtering, filterings, 3);
    static const char* const aspects[] = {"Original", "Expand", "Manual"};
    const bool aspectMode = enumCombo("Aspect Ratio Mode", config.aspectRatio, aspects, 3);
    bool aspectTarget = false;
    if (config.aspectRatio == UC::AspectRatio::Manual) {
        aspectTarget = ImGui::InputDouble("Aspect Ratio", &config.aspectTarget, 0.0, 0.0, "%.6f");
    }
    changed |= aspectMode | aspectTarget;
    // Only the main resolution and aspect ratio settings count as a resolution change. The
    // downsample multiplier and the extended GBI aspect ratio set just the general flag.
    changes.resolution = resolutionMode || multiplier || aspectMode || aspectTarget;
    changed |= enumCombo("Extended GBI Aspect Ratio Mode", config.extAspectRatio, aspects, 3);
    if (config.extAspectRatio == UC::AspectRatio::Manual) {
        changed |= ImGui::InputDouble("Extended GBI Aspect Ratio", &config.extAspectTarget, 0.0, 0.0, "%.6f");
    }
    static const char* const upscales[] = {"Original", "Scaled Only", "All"};
    changed |= enumCombo("Upscale 2D Mode", config.upscale2D, upscales, 3);
    static const char* const rates[] = {"Original", "Display", "Manual"};
    changed |= enumCombo("Refresh Rate Mode", config.refreshRate, rates, 3);
    if (config.refreshRate == UC::RefreshRate::Manual) {
        changed |= ImGui::InputInt("Refresh Rate Target", &config.refreshRateTarget, 1, 100);
    }

    // The reference reaches a value that outlives the frame. On the first draw it still holds 3
    // and takes over the configured format; later draws compare against that remembered value.
    int32_t& firstColorFormat = gameEditorFirstColorFormat();
    if (firstColorFormat == 3) firstColorFormat = int32_t(config.internalColorFormat);
    static const char* const colorFormats[] = {"Standard", "High", "Automatic"};
    // This combo may change the format only after the first value has been recorded above. In the
    // opposite order, an edit during the very first frame would be taken for the starting format
    // and the note would not appear.
    changed |= enumCombo("Color Format", config.internalColorFormat, colorFormats, 3);
    if (int32_t(config.internalColorFormat) != firstColorFormat) ImGui::TextUnformatted(RestartNote);

    static const char* const resolves[] = {"Disabled", "Enabled", "Automatic"};
    // Besides the stored setting, this choice drives a live switch outside the configuration. The
    // switch is written only when the combo changes, and it may be absent.
    if (enumCombo("Hardware Resolve", config.hardwareResolve, resolves, 3)) {
        // Automatic counts as enabled here.
        if (targets.hardwareResolve != nullptr) *targets.hardwareResolve = config.hardwareResolve != UC::HardwareResolve::Disabled;
        changed = true;
    }
    changed |= ImGui::Checkbox("Three-Point Filtering", &config.threePointFiltering);
    changed |= ImGui::Checkbox("High Performance State", &config.idleWorkActive);
    // Assigned once at the end, after the widgets above have added their results. The flag makes
    // handOnGameEditorChanges validate and publish the whole user configuration, not just the
    // edited field.
    changes.userConfig = changed;
}

// Same pattern as the user configuration: the checkboxes edit the fields directly, and one flag
// covers the group, so a single click hands on the complete emulator configuration.
void drawEmulatorConfiguration(EmulatorConfiguration& config, ChangeFlags& changes) {
    bool changed = false;
    ImGui::TextUnformatted("Dither");
    ImGui::Indent();
    changed |= ImGui::Checkbox("Post Blend Noise", &config.postBlendNoise);
    changed |= ImGui::Checkbox("Post Blend Noise Negative", &config.postBlendNoiseNegative);
    ImGui::Unindent();
    ImGui::TextUnformatted("Framebuffer");
    ImGui::Indent();
    changed |= ImGui::Checkbox("Render to RAM", &config.renderToRAM);
    changed |= ImGui::Checkbox("Copy with GPU", &config.copyWithGPU);
    ImGui::Unindent();
    changes.emulator = changed;
}

// A touched widget sets one flag for the whole group, whichever heading it sits under. The
// headings "Framebuffer" and "Textures" are plain text and take no part in widget IDs.
void drawEnhancementConfiguration(EnhancementConfiguration& config, ChangeFlags& changes) {
    bool published = false;
    ImGui::TextUnformatted("Framebuffer");
    ImGui::Indent();
    published |= ImGui::Checkbox("Reinterpretation Fix ULS", &config.reinterpretationFixULS);
    ImGui::Unindent();
    ImGui::TextUnformatted("Presentation");
    ImGui::Indent();
    static const char* const modes[] = {"Console", "Skip Buffering", "Present Early"};
    // ImGui::Combo needs an int to write to while the field is a uint32_t, so the mode goes
    // through a local copy and is stored back only on a change. The part of the label after ##
    // belongs to the widget ID and is not displayed.
    int mode = int(config.presentationMode);
    if (ImGui::Combo("Mode##Presentation", &mode, modes, 3)) {
        config.presentationMode = uint32_t(mode);
        published = true;
    }
    published |= ImGui::Checkbox("Remove Black Borders", &config.removeBlackBorders);
    ImGui::Unindent();
    ImGui::TextUnformatted("Rect");
    ImGui::Indent();
    published |= ImGui::Checkbox("Fix LR with Scissor", &config.rectFixLRWithScissor);
    ImGui::Unindent();
    ImGui::TextUnformatted("F3DEX");
    ImGui::Indent();
    published |= ImGui::Checkbox("Force Branch", &config.f3dexForceBranch);
    ImGui::Unindent();
    ImGui::TextUnformatted("S2DEX");
    ImGui::Indent();
    published |= ImGui::Checkbox("Fix Bilerp Mismatch", &config.s2dexFixBilerpMismatch);
    published |= ImGui::Checkbox("Framebuffer Fast Path", &config.s2dexFramebufferFastPath);
    ImGui::Unindent();
    ImGui::TextUnformatted("Textures");
    ImGui::Indent();
    published |= ImGui::Checkbox("Scale LOD", &config.texturesScaleLOD);
    ImGui::Unindent();
    changes.enhancement = published;
}

// Both the emulator and the enhancement configuration are dereferenced without a test, so the
// targets must supply them whenever this tab is drawn.
void drawConfigurationTab(GameEditorTargets& targets, ChangeFlags& changes) {
    groupHeading("User Configuration (persistent)", true);
    drawUserConfiguration(targets, changes);
    groupHeading("Emulator Configuration (not persistent)", false);
    drawEmulatorConfiguration(*targets.emulatorConfiguration, changes);
    groupHeading("Enhancement Configuration (not persistent)", false);
    drawEnhancementConfiguration(*targets.enhancementConfiguration, changes);
}

/// Asks for files (or folders) until the user cancels.
std::vector<ReplacementDirectory> chooseUntilCancelled(bool folders) {
    // The dialog reports a cancel as an empty path, which is the only way out of the loop. Files
    // picked before the cancel are kept in the order they were picked; a cancel at the first
    // dialog returns an empty list.
    std::vector<ReplacementDirectory> chosen;
    for (;;) {
        const std::filesystem::path path = folders ? pickFolder() : openFile({{"QDZ Files", "qdz"}});
        if (path.empty()) return chosen;
        chosen.push_back({path, std::string()});
    }
}

// Needs a texture cache; buildGameEditor tests the pointer before it opens the tab. The state is
// read first, then the widgets are drawn, and the cache is changed only in response to a widget.
void drawTexturesTab(GameEditorTargets& targets) {
    TextureCache& cache = *targets.textureCache;
    InspectorStateMembers& members = *targets.members;
    const std::vector<ReplacementDirectory> loaded = cache.loadedDirectories();
    // std::pair holds copies of both values, so nothing here refers into the texture table once
    // the callback has returned.
    const auto [singleDirectory, defaults] = cache.withTextureTable([](TextureTable& table) {
        return std::pair(table.replacementMap.singleDirectory, table.replacementMap.database.configuration);
    });
    for (const ReplacementDirectory& directory : loaded) {
        // Paths are UTF-8 bytes here.
        ImGui::Text("Texture replacement path: %s", directory.dirOrZipPath.string().c_str());
    }
    if (!loaded.empty()) {
        // The defaults can be edited only while a single directory is loaded. Otherwise the combos
        // stay visible but disabled, and the line further down explains why.
        ImGui::BeginDisabled(!singleDirectory);
        static const char* const shifts[] = {"None", "Half"};
        // The combo edits a copy, and the setter is called only on a change, so the cache is not
        // told about a new default on every frame.
        ReplacementShift shift = defaults.defaultShift;
        if (enumCombo("Default Shift", shift, shifts, 2)) cache.setReplacementDefaultShift(shift);
        static const char* const operations[] = {"Preload", "Stream", "Stall"};
        ReplacementOperation operation = defaults.defaultOperation;
        if (enumCombo("Default Operation", operation, operations, 3)) cache.setReplacementDefaultOperation(operation);
        // Read again because the copy in defaults was taken before the combo could change the
        // operation. The warning below therefore looks at the present value.
        const ReplacementOperation current = cache.withTextureTable(
            [](TextureTable& table) { return table.replacementMap.database.configuration.defaultOperation; });
        if (current != ReplacementOperation::Stream) {
            ImGui::TextUnformatted("Operation modes other than 'Stream' are not good for performance.");
            ImGui::TextUnformatted("Only set this if you know what you're doing!");
        }
        ImGui::EndDisabled();
        if (!singleDirectory) {
            ImGui::TextUnformatted("Properties can only be edited when loading a texture pack as a single directory.");
        }
    }
    // A negative height means all the remaining space minus 64 pixels, which keeps room for the
    // button rows below. The child itself stays empty.
    ImGui::BeginChild("##textureReplacements", ImVec2(0.0f, -64.0f));
    ImGui::EndChild();

    // Taken once before the buttons, so the label drawn and the action carried out further down
    // agree on whether dumping is on.
    const bool dumping = !members.textureDumpDirectory.empty();
    // The results are stored first and acted on afterwards, so the whole row has been submitted
    // before a handler opens a file dialog.
    const bool loadPack = ImGui::Button("Load pack");
    ImGui::SameLine();
    const bool loadDirectory = ImGui::Button("Load directory");
    ImGui::SameLine();
    const bool saveDirectory = ImGui::Button("Save directory");
    ImGui::SameLine();
    const bool dumpButton = ImGui::Button(dumping ? "Stop dumping textures" : "Start dumping textures");
    // At most one button reports a click in a frame, so an else-if chain is enough. A cancelled
    // dialog gives an empty path and leaves the loaded textures as they were.
    if (loadPack) {
        const std::filesystem::path path = openFile({{"QDZ Files", "qdz"}});
        if (!path.empty()) cache.loadReplacementDirectory({path, std::string()});
    } else if (loadDirectory) {
        const std::filesystem::path path = pickFolder();
        if (!path.empty()) cache.loadReplacementDirectory({path, std::string()});
    } else if (saveDirectory) {
        cache.saveReplacementDatabase();
    } else if (dumpButton) {
        // A non-empty folder is what marks dumping as active, so clearing it stops the dump.
        // Starting also forgets the hashes recorded earlier, so a new dump does not begin with the
        // record of the last one.
        if (dumping) {
            members.textureDumpDirectory.clear();
        } else {
            // A cancel stores an empty folder, which leaves dumping off.
            members.textureDumpDirectory = pickFolder();
            members.dumpedTextureHashes.clear();
        }
    }
    // This test and the one for unloading use the state read at the top of the tab. A pack loaded
    // by a button above changes which buttons appear from the next frame on.
    if (singleDirectory) {
        ImGui::SameLine();
        if (ImGui::Button("Remove unused entries")) cache.removeUnusedReplacements();
    }
    if (!loaded.empty()) {
        ImGui::SameLine();
        if (ImGui::Button("Unload textures")) cache.clearReplacementDirectories();
    }
    const bool loadPacks = ImGui::Button("Load packs");
    ImGui::SameLine();
    const bool loadDirectories = ImGui::Button("Load directories");
    if (loadPacks || loadDirectories) {
        // The flag selects the dialog: folders when "Load directories" was pressed, pack files
        // otherwise. The whole selection goes to the cache in one call, and an immediate cancel
        // changes nothing.
        const std::vector<ReplacementDirectory> chosen = chooseUntilCancelled(loadDirectories);
        if (!chosen.empty()) cache.loadReplacementDirectories(chosen);
    }
}

// The format has to take exactly two doubles, first the milliseconds and then the rate derived
// from them. An average of 16 ms gives 1000 / 16 = 62.5 FPS.
void averageLine(const char* format, const Profiler* profiler) {
    const double average = profiler != nullptr ? profiler->average() : 0.0;
    ImGui::Text(format, average, 1000.0 / average);
}

// Shows timings, memory figures and device facts, and holds two live shader switches. Like the
// other tabs, it copes with several optional targets by leaving out the lines that need them.
void drawRenderTab(GameEditorTargets& targets) {
    const GameEditorProfilers& p = targets.profilers;
    InspectorStateMembers& m = *targets.members;
    // The position in this list picks the color of a series in the plot. Profilers taken from the
    // targets may be null, in which case the plot draws no line for them. A third value of true
    // starts the series hidden until its legend entry is clicked.
    const MiniPlotSeries series[] = {
        {"Present", p.present},
        {"Renderer (CPU)", p.rendererCPU},
        {"Renderer (GPU)", p.rendererGPU},
        {"Matching", p.matching},
        {"Workload", p.workload},
        {"Display List (API)", p.displayListAPI},
        {"Display List (CPU)", &m.displayListCPUTimer},
        {"Update Screen (API)", p.updateScreenAPI, true},
        {"Update Screen (VI Changed)", &m.updateScreenVIChangedTimer},
        {"Update Screen (CPU)", &m.updateScreenCPUTimer},
    };
    // The plot returns false when its area is scrolled out of view, and then the averages and the
    // texture memory lines are left out as well.
    if (MiniPlot::plot("Frametimes", "ms", series)) {
        averageLine("Average Present (OS): %fms (%.1f FPS)\n", p.present);
        averageLine("Average Renderer (CPU): %fms (%.1f FPS)\n", p.rendererCPU);
        averageLine("Average Renderer (GPU): %fms (%.1f FPS)\n", p.rendererGPU);
        averageLine("Average Matching (CPU): %fms (%.1f FPS)\n", p.matching);
        averageLine("Average Workload: %fms (%.1f FPS)\n", p.workload);
        averageLine("Average Display List (API): %fms (%.1f FPS)\n", p.displayListAPI);
        averageLine("Average Display List (CPU): %fms (%.1f FPS)\n", &m.displayListCPUTimer);
        averageLine("Average Update Screen (API): %fms (%.1f FPS)\n", p.updateScreenAPI);
        averageLine("Average Update Screen (VI Changed): %fms (%.1f FPS)\n", &m.updateScreenVIChangedTimer);
        averageLine("Average Update Screen (CPU): %fms (%.1f FPS)\n", &m.updateScreenCPUTimer);
        if (targets.textureCache != nullptr) {
            // A factor to multiply by, not a byte count: 268435456 bytes times MB gives 256.0.
            constexpr double MB = 1.0 / (1024.0 * 1024.0);
            const TextureCache::MemoryStats stats = targets.textureCache->getMemoryStats();
            ImGui::NewLine();
            ImGui::Text("Texture Pool Used: %.1f MB\n", double(stats.used) * MB);
            ImGui::Text("Texture Pool Cached: %.1f MB\n", double(stats.cached) * MB);
            ImGui::Text("Texture Pool Limit: %1.f MB\n", double(stats.limit) * MB);
            // The stream time is divided by 1000 to reach milliseconds, so a value of 2500 is
            // shown as 2.5 ms.
            ImGui::Text("Average Texture Stream: %fms\n", double(targets.textureCache->getAverageStreamTime()) / 1000.0);
        }
    }
    ImGui::NewLine();
    ImGui::Text("Specialized Shaders: %u", targets.specializedShaderCount);
    ImGui::NewLine();
    // Written back every frame, changed or not.
    if (targets.ubershadersOnly != nullptr) {
        // The checkbox needs a plain bool to point at, so the shared value is loaded into a local
        // one and exchanged back afterwards.
        bool value = targets.ubershadersOnly->load();
        ImGui::Checkbox("Ubershaders Only", &value);
        targets.ubershadersOnly->exchange(value);
    }
    if (targets.ubershadersVisible != nullptr) {
        bool value = targets.ubershadersVisible->load();
        ImGui::Checkbox("Ubershaders Visible", &value);
        targets.ubershadersVisible->exchange(value);
    }
    ImGui::NewLine();
    static const char* const apis[] = {"Graphics API: D3D12", "Graphics API: Vulkan", "Graphics API: Metal"};
    // The index is tested first, so a value of 3 or more reads "Unknown" instead of running past
    // the three labels.
    ImGui::TextUnformatted(targets.graphicsAPI < 3 ? apis[targets.graphicsAPI] : "Graphics API: Unknown");
    ImGui::Text("Display Refresh Rate (OS): %d\n", int(targets.windowRefreshRate));
    // Everything below comes from the device, so the tab ends here without one.
    if (targets.device == nullptr) return;
    const vlarn::RenderDeviceCapabilities& caps = targets.device->getCapabilities();
    // The swap chain is asked for its rate only if the device reports display timing; the window's
    // own rate above is shown in either case.
    if (caps.displayTiming && targets.swapChain != nullptr) {
        ImGui::Text("Display Refresh Rate (RHI): %d\n", int(targets.swapChain->getRefreshRate()));
    }
    const vlarn::RenderDeviceDescription& description = targets.device->getDescription();
    ImGui::Text("Vendor ID: 0x%08x", description.vendorId);
    // The cast makes the argument match %llx whatever 64-bit type the driver version uses.
    ImGui::Text("Driver Version: 0x%016llx", (unsigned long long)description.driverVersion);
    ImGui::Text("Raytracing: %d", int(caps.raytracing));
    ImGui::Text("Raytracing State Update: %d", int(caps.raytracingStateUpdate));
    ImGui::Text("Sample Locations: %d", int(caps.sampleLocations));
    ImGui::Text("Descriptor Indexing: %d", int(caps.descriptorIndexing));
    ImGui::Text("Scalar Block Layout: %d", int(caps.scalarBlockLayout));
    ImGui::Text("Sampler Mirror Clamp To Edge: %d", int(caps.samplerMirrorClampToEdge));
    ImGui::Text("Present Wait: %d", int(caps.presentWait));
    ImGui::Text("Display Timing: %d", int(caps.displayTiming));
    ImGui::Text("Prefer HDR: %d", int(caps.preferHDR));
}

/// The right click's position in native output pixels of the game image.
void pickUnderCursor(GameEditorTargets& targets) {
    float sx = 1.0f, sy = 1.0f;
    {
        // The lock covers only the copying of the two scale values and is released before the
        // layout work and the search for draw calls.
        std::lock_guard lock(targets.sharedFrameState->mutex);
        sx = targets.sharedFrameState->resolutionScale[0];
        sy = targets.sharedFrameState->resolutionScale[1];
    }
    const VISize output = targets.vi.visibleSize();
    // With no visible picture there is nothing to pick, and a zero size must not reach the
    // viewport calculation.
    if (output.width == 0 || output.height == 0) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Where the screen pass shows the whole visible picture in the window.
    VIState picture;
    // Only the size is filled in; the rest of the state keeps its defaults. Going through the
    // screen pass's own calculation keeps picking in line with where the picture is shown.
    picture.width = float(output.width);
    picture.height = float(output.height);
    const float unscaled[2] = {1.0f, 1.0f};
    const VIScreenPass::Placement placement =
        VIScreenPass::computeViewport(uint32_t(display.x), uint32_t(display.y), picture, unscaled, 1, true);
    // No part of the picture is on screen, so the viewport cannot be used to convert the cursor
    // position.
    if (!placement.visible) return;
    const vlarn::RenderViewport& viewport = placement.viewport;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    float x = 0.0f, y = 0.0f;
    // The last two arguments are outputs. Window coordinates go in together with the viewport, the
    // resolution scale and the native size, and the debugger receives the converted position.
    cursorToNativePixels(mouse.x, mouse.y, viewport.x, viewport.y, viewport.width, viewport.height, sx, sy,
                         float(output.width), float(output.height), x, y);
    targets.members->debugger.pickDrawCalls(targets.workload, x, y);
}

} // namespace

// Handing out a reference to one function-local value lets other code read or preset the same
// format. The value 3 means not recorded yet, as the real choices are 0 to 2.
int32_t& gameEditorFirstColorFormat() {
    static int32_t format = 3;
    return format;
}

// Must run between the inspector's newFrame and endFrame. It handles camera and picking input
// first, then the tabs, then the preset library. It edits the configurations in place but
// publishes nothing; the returned flags tell the caller what to hand on.
GameEditorChanges buildGameEditor(GameEditorTargets& targets, const char* selectTab) {
    GameEditorChanges changes;
    InspectorStateMembers& members = *targets.members;
    // A one-shot signal: it is cleared here after switching off the free camera, so the camera can
    // be turned on again later while the inspector stays open.
    if (targets.inspectorOpened != nullptr && *targets.inspectorOpened) {
        members.debugger.freeCamera = false;
        *targets.inspectorOpened = false;
    }
    const ImGuiIO& io = ImGui::GetIO();
    if (members.debugger.freeCamera) {
        FreeCameraInput input;
        input.mouseX = int32_t(io.MousePos.x);
        input.mouseY = int32_t(io.MousePos.y);
        input.displayWidth = int32_t(io.DisplaySize.x);
        input.displayHeight = int32_t(io.DisplaySize.y);
        // Tells the camera when ImGui itself is using the mouse, for example while a window is
        // being dragged.
        input.wantsMouse = io.WantCaptureMouse;
        input.middleButtonHeld = ImGui::IsMouseDown(ImGuiMouseButton_Middle);
        // KeysDown is indexed by SDL scancode here, so the input backend has to fill the array
        // with the same indices.
        input.leftCtrlHeld = io.KeysDown[SDL_SCANCODE_LCTRL];
        input.leftAltHeld = io.KeysDown[SDL_SCANCODE_LALT];
        members.debugger.updateFreeCamera(members.freeCameraLastCursor, input);
    }
    // Only clicks on the game image count, not those ImGui claims for its windows. The false
    // argument turns off repeat, so holding the button picks once.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Right, false) && !io.WantCaptureMouse) pickUnderCursor(targets);
    // Runs on every frame, after a possible new pick, and is needed even without a click because
    // an open popup lives on across frames. Its result brings the debugger tab to the front below.
    const bool picked = members.debugger.drawCallIndexPopup(targets.workload);

    // A null name selects no tab, which leaves the choice to the user. A name has to match the
    // tab's label exactly, since the comparison is by whole string.
    const auto tabFlags = [selectTab](const char* tab) {
        return selectTab != nullptr && strcmp(selectTab, tab) == 0 ? ImGuiTabItemFlags_SetSelected : 0;
    };
    // ImGui requires End after every Begin, even when it returns false for a collapsed window.
    // EndTabBar and EndTabItem must be called only when their begin call returned true, which is
    // why they sit inside the branches.
    if (ImGui::Begin("Game editor")) {
        if (ImGui::BeginTabBar("##tabs")) {
            if (ImGui::BeginTabItem("Configuration", nullptr, tabFlags("Configuration"))) {
                drawConfigurationTab(targets, changes);
                ImGui::EndTabItem();
            }
            // The pointer is tested first, so without a cache the tab is not submitted at all and
            // does not show in the bar.
            if (targets.textureCache != nullptr && ImGui::BeginTabItem("Textures", nullptr, tabFlags("Textures"))) {
                drawTexturesTab(targets);
                ImGui::EndTabItem();
            }
            // A draw call picked in the popup takes precedence over the name the caller asked for.
            const ImGuiTabItemFlags debuggerFlags = picked ? ImGuiTabItemFlags_SetSelected : tabFlags("Debugger");
            if (ImGui::BeginTabItem("Debugger", nullptr, debuggerFlags)) {
                DrawCallKey key;
                bool createPreset = false;
                // The last two arguments are filled in by the tab: the flag says whether a preset
                // was requested, and the key is read only in that case.
                members.debugger.drawDebuggerTab(targets.vi, targets.workload, targets.framebufferManager,
                                                 targets.textureCache, key, createPreset);
                if (createPreset && targets.drawCallPresetLibrary != nullptr) targets.drawCallPresetLibrary->createFromDrawCall(key);
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Render", nullptr, tabFlags("Render"))) {
                drawRenderTab(targets);
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
    }
    ImGui::End();
    // The library is a window of its own outside the editor's Begin and End, so it is drawn even
    // while the editor is collapsed. It needs all three preset objects.
    if (targets.drawCallPresetLibrary != nullptr && targets.drawCallPresets != nullptr && targets.materialPresets != nullptr) {
        drawDrawCallLibrary(*targets.drawCallPresetLibrary, *targets.drawCallPresets, *targets.materialPresets);
    }
    return changes;
}

// Publishes what the editor changed. The caller passes the sample count from before the edits,
// because the configuration has already been modified in place by now.
void handOnGameEditorChanges(GameEditorTargets& targets, const GameEditorChanges& changes, uint32_t samplesBefore) {
    UserConfiguration& config = *targets.userConfiguration;
    // Rebuilding for a new sample count is triggered by comparing the counts, not by a flag, so
    // unrelated edits do not cause it. The callback is optional and runs before the configuration
    // mutex is taken.
    if (config.msaaSampleCount() != samplesBefore && targets.updateMultisampling) targets.updateMultisampling();
    SharedQueueResources& shared = *targets.sharedFrameState;
    if (changes.userConfig) {
        targets.members->userConfigurationChanged = true;
        // Validation comes before the copy, so the shared configuration receives the validated
        // values. The editor's own object is the one corrected, and the widgets show the result on
        // the next frame.
        config.validate();
        std::lock_guard lock(shared.configurationMutex);
        shared.configuration = config;
        shared.configurationChanged = true;
        shared.resolutionChanged = changes.resolution;
        // Reset under the same lock as the copy, so an earlier completed change cannot be taken
        // for this one. takeAppliedConfigurationChange waits for this flag to turn true.
        shared.configurationApplied = false;
    }
    // The enhancement and emulator copies are taken under the configuration mutex too, but they
    // leave the changed and applied flags alone, as those track the user configuration only.
    if (changes.enhancement) {
        std::lock_guard lock(shared.configurationMutex);
        shared.enhancementConfiguration = *targets.enhancementConfiguration;
    }
    if (changes.emulator) {
        std::lock_guard lock(shared.configurationMutex);
        shared.emulatorConfiguration = *targets.emulatorConfiguration;
    }
}

// Runs one editor frame from start to hand-over. With no inspector present it returns before
// touching any configuration.
void drawGameEditor(GameEditorTargets& targets) {
    GameEditorChanges changes;
    uint32_t samplesBefore = 1;
    {
        // Held while the interface is built, so the inspector stays in place for the whole frame.
        // The scope ends before the hand-over, so neither the multisampling callback nor the
        // configuration mutex is entered with this lock held.
        std::lock_guard lock(targets.presentQueue->inspectorMutex);
        Inspector* inspector = targets.presentQueue->inspector.get();
        if (inspector == nullptr) return;
        // Has to be read before the build, which writes the new antialiasing mode straight into
        // the same object.
        samplesBefore = targets.userConfiguration->msaaSampleCount();
        inspector->newFrame();
        changes = buildGameEditor(targets, nullptr);
        inspector->endFrame();
    }
    handOnGameEditorChanges(targets, changes, samplesBefore);
}

// Returns true once for each completed hand-over and false while nothing is pending or the change
// has not been applied yet. A pending change stays pending, so the call can simply be repeated.
bool takeAppliedConfigurationChange(InspectorStateMembers& members, SharedQueueResources& sharedFrameState) {
    // Checked first to avoid taking the mutex in the usual case where nothing was edited.
    if (!members.userConfigurationChanged) return false;
    {
        std::lock_guard lock(sharedFrameState.configurationMutex);
        if (!sharedFrameState.configurationApplied) return false;
    }
    members.userConfigurationChanged = false;
    return true;
}

} // namespace QELD
