#pragma once
// The frame debugger's view of a closed workload, and what the state does for the inspector
// around a frame: the editor's frame at the end of a command stream, the highlights and the free
// camera carried into the workload, the pause and the repeated frame it draws.
#include <cstdint>
#include <span>
#include <vector>

#include "qeld/debugger_state.h"
#include "qeld/debugger_tab.h"
#include "qeld/game_editor.h"
#include "qeld/workload.h"

namespace QELD {

class State;
struct DrawCallRecord;
struct TextureRecord;

/// A recorded draw call as the debugger and the presets read it; `firstLoad` is the load count
/// before it (its loads are the ones after).
DrawCall debuggerDrawCall(const DrawCallRecord& d, const std::vector<uint32_t>& faceIndices, uint32_t firstLoad);
TextureTile debuggerTextureTile(const TextureRecord& r);

/// Copies of a workload's records in the forms the "Debugger" tab and the picking read; the
/// workload's own lists are viewed in place, so the view lasts until the workload changes.
class DebuggerWorkloadView {
public:
    /// Rebuilds the view of `workload`. `tileCopies` are the state's tile-copy operations of the
    /// workload, in the order of its draw data's tile copies (kept: see `tileCopies`); `useStamp`
    /// marks texture lookups.
    DebuggerWorkload& fill(const Workload& workload, std::span<const FramebufferOperation> tileCopies, uint64_t useStamp);
    DebuggerWorkload& workload() { return view_; }
    /// The tile copies of the last fill; the state forgets them once the next workload begins.
    std::span<const FramebufferOperation> tileCopies() const { return tileCopies_; }
    /// The highlight the inspector set on each draw call, by the frame's draw index (the order of
    /// the workload's shader keys).
    void copyHighlights(std::vector<uint32_t>& highlights) const;

private:
    DebuggerWorkload view_;
    std::vector<FramebufferOperation> tileCopies_;
    std::vector<DrawCall> drawCalls_;
    /// The draw-call record of each draw index.
    std::vector<uint32_t> drawOrder_;
    std::vector<TextureTile> textureTiles_;
    std::vector<RDPTile> rdpTiles_;
    std::vector<LoadOperation> loadOperations_;
    std::vector<std::array<int16_t, 4>> clipRatios_;
    std::vector<VertexModify> vertexModifies_;
    std::vector<float4> rawColors_;
    std::vector<WorkloadLight> lights_;
    std::vector<DebugWarning> warnings_;
    std::vector<std::vector<FramebufferOperation>> pairStarts_;
    std::vector<PairFramebufferOperations> pairOperations_;
};

/// The inspector's part of a full sync (developer mode), before the workload is handed on: the
/// view is filled, the Game editor drawn on it, and the workload takes the highlights, the view
/// settings and the free camera the debugger leaves.
void runInspectorFrame(State& state, GameEditorTargets& editor, DebuggerWorkloadView& view);

/// Copies the debugger's view settings and camera into `workload` and marks it as a repeated
/// frame for the debugger (the workload queue draws it with weights (1 - w, w)).
void markDebuggerRerender(const DebuggerState& debugger, Workload& workload);

/// A screen update while the debugger is paused: draws the Game editor (with `developerMode`) on
/// the last workload handed on, carries the debugger's settings into it and has the queue draw it
/// again (the queue then shows the last present again). Returns false, doing nothing, when the
/// debugger is not paused.
bool repeatPausedFrame(State& state, GameEditorTargets& editor, DebuggerWorkloadView& view, bool developerMode);

/// The state's screen update timed for the inspector: its CPU time goes to updateScreenCPUTimer,
/// and an update that changes the VI registers logs the time since the previous such update in
/// updateScreenVIChangedTimer.
void timedScreenUpdate(State& state, const VI& vi);

/// Runs `interpret` (one display list) and logs its time in displayListCPUTimer.
template <typename F>
void timedDisplayList(InspectorStateMembers& members, F&& interpret) {
    members.displayListCPUTimer.start();
    interpret();
    members.displayListCPUTimer.end();
    members.displayListCPUTimer.log();
    members.displayListCPUTimer.reset();
}

} // namespace QELD
