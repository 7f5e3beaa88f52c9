#pragma once
// What the frame debugger's settings change in a frame the workload thread draws: the highlight
// colour of each draw call, the cut-off after the chosen draw call, whether the free camera needs
// the projection data set, and which target the present shows in place of the frame.
#include <cstdint>
#include <span>

#include "qeld/fb/framebuffer_draw_input.h"
#include "qeld/shared_queue_resources.h"
#include "qeld/workload.h"

namespace QELD {

/// Gives each draw of `input` its highlight from `workload.drawCallHighlights` (by draw index, 0
/// past the list) and, when `debuggerView.viewDrawCall` is 0 or above, drops from the projections
/// every draw whose draw index is past it.
void applyDebuggerView(const Workload& workload, FramebufferWorkloadInput& input);

/// True when a workload of the frame's `slots` replaces a camera: its projections then go
/// through the projection data set even when the frame is neither interpolated nor widened.
bool frameHasCameraOverride(const Workload* workloads, std::span<const uint32_t> slots);

/// The target the present shows for `workload`: the viewed pair's colour or depth image, or none;
/// a depth view shows `drawnDepth`, the target the pairs drew their depth into, when there is one.
DebuggerTargetView debuggerTargetView(const Workload& workload, RenderTarget* drawnDepth = nullptr);

} // namespace QELD
