// The Game editor drawn headless on a workload the display lists recorded: the "Debugger" tab
// reads it, and the colours it gives the draw calls reach the workload.
#include <gtest/gtest.h>

#include "dl_kit.h"
#include "debugger_workload_fixture.h"
#include "editor_fixture.h"
#include "qeld/dl/debugger_view.h"

namespace {

using namespace QELD;
using namespace QELD::test;

/// A pair over the first RDRAM megabytes with a scissor over its draws.
RDP& startPair(State& state) {
    state.workload().addFramebufferPair(0x100000, 0, 2, 320, 0x200000);
    RDP& rdp = state.rdp;
    rdp.scissors[rdp.scissorDepth - 1] = FixedRect(0, 0, 400, 400);
    return rdp;
}

TEST(DebuggerEditor, TheTabShowsTheRecordedFrameAndItsColoursReachTheWorkload) {
    EditorFixture editor;
    Rig rig;
    State& state = *rig.state;
    state.workload().addFramebufferPair(0x100000, 0, 2, 320, 0x200000);
    RDP& rdp = state.rdp;
    rdp.scissors[rdp.scissorDepth - 1] = FixedRect(0, 0, 400, 400);
    for (int32_t i = 0; i < 3; i++) rdp.fillRect(16 * i, 16 * i, 16 * i + 16, 16 * i + 16);
    state.fullSync();
    state.inspector.debugger.viewNativeSamplers = true;

    DebuggerWorkloadView view;
    editor.targets.members = &state.inspector;
    editor.targets.workload = view.fill(state.workload(), state.workloadTileCopies, 0);
    const std::string text = editor.tabText("Debugger");
    EXPECT_NE(text.find("Draw calls: 3"), std::string::npos) << text;
    EXPECT_NE(text.find("Triangles: 6"), std::string::npos) << text;

    // The tab stays in front; the full sync's editor frame colours the calls by their samplers (none here: fills sample no tile).
    runInspectorFrame(state, editor.targets, view);
    const std::vector<uint32_t>& highlights = state.workload().drawCallHighlights;
    ASSERT_EQ(highlights.size(), 3u);
    EXPECT_NE(highlights[1], 0u);
    EXPECT_EQ(highlights[1], highlights[2]);
    // Colouring off: the next frame clears them.
    state.inspector.debugger.viewNativeSamplers = false;
    runInspectorFrame(state, editor.targets, view);
    EXPECT_EQ(highlights[1], 0u);
    EXPECT_EQ(highlights[2], 0u);
}

// "Create draw call mod" on a recorded call reaches the state's draw-call library with that
// call's key.
TEST(DebuggerEditor, CreateDrawCallModFillsTheStatesDrawCallLibrary) {
    EditorFixture editor;
    Rig rig;
    State& state = *rig.state;
    RDP& rdp = startPair(state);
    rdp.fillRect(0, 0, 16, 16);
    rdp.setOtherMode(0x00301000, 0);
    rdp.fillRect(16, 16, 32, 32);
    state.fullSync();

    DebuggerWorkloadView view;
    runInspectorFrame(state, editor.targets, view);
    ASSERT_FALSE(state.drawCallPresetLibrary.pendingNewPreset);
    editor.targets.workload = view.fill(state.workload(), state.workloadTileCopies, 0);
    DebuggerState& debugger = state.inspector.debugger;
    debugger.selectedPair = 0;
    debugger.selectedProjection = 0;
    debugger.selectedCall = 1;
    debugger.revealSelection = true;
    editor.tabText("Debugger");
    editor.click(DebuggerFixture::child()->Name, DebuggerFixture::childItem({0, 0, 1}, "Create draw call mod"));
    ASSERT_TRUE(state.drawCallPresetLibrary.pendingNewPreset);
    EXPECT_EQ(state.drawCallPresetLibrary.preset.key.otherModeH, editor.targets.workload.drawCalls[1].otherModeH);
    EXPECT_NE(editor.targets.workload.drawCalls[1].otherModeH, editor.targets.workload.drawCalls[0].otherModeH);
}

} // namespace
