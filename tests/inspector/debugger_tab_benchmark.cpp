// One "Debugger" tab frame built headless for a workload of 2,000 draw calls with the colouring
// by transform groups on and 20 nodes open. Target: under 2 ms.
#include <benchmark/benchmark.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <string>
#include <vector>

#include "qeld/debugger_state.h"
#include "qeld/debugger_tab.h"
#include "qeld/inspector.h"
#include "qeld/preset_draw_call.h"
#include "qeld/vi.h"

namespace {

using namespace QELD;

void DebuggerTabFrame(benchmark::State& state) {
    // The inspector has to exist before the ImGui::GetIO calls below, which need a current ImGui
    // context. Clearing IniFilename then keeps ImGui from reading or writing a settings file, so
    // saved window state can't influence a run.
    Inspector inspector(nullptr, nullptr, 1, nullptr);
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().DisplaySize = ImVec2(1280, 720);

    constexpr uint32_t CallCount = 2000;
    std::vector<FramebufferPair> pairs(2);
    std::vector<DrawCall> calls(CallCount);
    std::vector<RDPTile> rdpTiles(CallCount);
    std::vector<MatrixGroup> groups(16);
    std::vector<uint32_t> modelGroups(64);
    for (uint32_t g = 0; g < groups.size(); g++) groups[g].identifier = g * 7;
    for (uint32_t m = 0; m < modelGroups.size(); m++) modelGroups[m] = m % groups.size();
    for (uint32_t i = 0; i < CallCount; i++) {
        calls[i].minModelMatrix = uint16_t(i % modelGroups.size());
        calls[i].triangleCount = 12;
        calls[i].tileIndex = i;
        calls[i].tileCount = 1;
        // Calls 0 to 999 go to the first pair and 1000 to 1999 to the second. Each pair gets its
        // single projection on its first call.
        const uint32_t d = i < CallCount / 2 ? 0 : 1;
        if (pairs[d].projectionCount == 0) pairs[d].addProjection(0, 1);
        pairs[d].projections[0].drawCalls.push_back(i);
    }
    DebuggerWorkload workload;
    workload.framebufferPairs = pairs;
    workload.drawCalls = calls;
    workload.rdpTiles = rdpTiles;
    workload.transformGroups = groups;
    workload.modelGroupIndices = modelGroups;

    DebuggerState debugger;
    debugger.viewTransformGroups = true;
    VI vi;
    DrawCallKey key;
    bool createPreset = false;
    const auto frame = [&] {
        inspector.newFrame();
        ImGui::SetNextWindowSize(ImVec2(1200, 700));
        ImGui::Begin("Game editor");
        debugger.drawDebuggerTab(vi, workload, nullptr, nullptr, key, createPreset);
        ImGui::End();
        inspector.endFrame();
    };
    // A first frame creates the tab's child window; without it the search below finds nothing and
    // child stays null.
    frame();
    // Open the first pair, its projection and eighteen of its calls.
    ImGuiWindow* child = nullptr;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (strstr(window->Name, "##debugger") != nullptr) child = window;
    }
    // Repeats the hash ImGui computes for PushID(int), so the IDs built here equal those the tab
    // pushes per pair, projection and call. The label is hashed last, with that scope as its seed.
    const auto scope = [](ImGuiID seed, int index) { return ImHashData(&index, sizeof(index), seed); };
    const ImGuiID pairScope = scope(child->ID, 0);
    child->StateStorage.SetInt(ImHashStr("Framebuffers #0", 0, pairScope), 1);
    const ImGuiID projectionScope = scope(pairScope, 0);
    child->StateStorage.SetInt(ImHashStr("Perspective #0", 0, projectionScope), 1);
    // Pair, projection and eighteen calls make the twenty open nodes. The stored 1 means open and
    // persists between frames, so the timed loop needs no further setup.
    for (int i = 0; i < 18; i++) {
        const std::string label = "Call #" + std::to_string(i);
        child->StateStorage.SetInt(ImHashStr(label.c_str(), 0, scope(projectionScope, i)), 1);
    }
    for (auto _ : state) frame();
}
BENCHMARK(DebuggerTabFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
