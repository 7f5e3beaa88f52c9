// One "Game editor" frame with the Configuration tab in front, built headless on a bare inspector.
// Target: under 1 ms.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include "qeld/game_editor.h"
#include "qeld/inspector.h"
#include "qeld/present_queue.h"
#include "qeld/shared_queue_resources.h"

namespace {

void GameEditorConfigurationFrame(benchmark::State& state) {
    QELD::PresentQueue queue;
    queue.inspector = std::make_unique<QELD::Inspector>(nullptr, nullptr, 1, nullptr);
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().DisplaySize = ImVec2(1280, 720);
    QELD::SharedQueueResources shared;
    QELD::UserConfiguration configuration;
    QELD::EmulatorConfiguration emulator;
    QELD::EnhancementConfiguration enhancement;
    QELD::InspectorStateMembers members;
    QELD::GameEditorTargets targets;
    targets.presentQueue = &queue;
    targets.sharedFrameState = &shared;
    targets.userConfiguration = &configuration;
    targets.emulatorConfiguration = &emulator;
    targets.enhancementConfiguration = &enhancement;
    targets.members = &members;
    QELD::drawGameEditor(targets); // the window appears with the first tab in front
    for (auto _ : state) QELD::drawGameEditor(targets);
}
BENCHMARK(GameEditorConfigurationFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
