/*
 * Applies a workload's debugger settings to a frame: highlight colours and a last draw go into the
 * framebuffer input, while the other functions answer questions about the camera override and the
 * target to show.
 */
#include "qeld/fb/debugger_frame.h"

#include <algorithm>

namespace QELD {

void applyDebuggerView(const Workload& workload, FramebufferWorkloadInput& input) {
    const std::vector<uint32_t>& highlights = workload.drawCallHighlights;
    for (PairDrawCall& call : input.drawCalls) {
        call.highlightColor = call.drawIndex < highlights.size() ? highlights[call.drawIndex] : 0;
    }
    const int32_t last = workload.debuggerView.viewDrawCall;
    if (last < 0) return;
    // The lists hold positions in `input.drawCalls`, which is itself left whole so that the
    // positions stay valid. With last = 5, draws 0 to 5 stay; a position past the end is dropped
    // too.
    const auto pastCutOff = [&](uint32_t call) {
        return call >= input.drawCalls.size() || input.drawCalls[call].drawIndex > uint32_t(last);
    };
    for (PairInput& pair : input.pairs) {
        for (PairProjection& projection : pair.projections) std::erase_if(projection.drawCalls, pastCutOff);
    }
}

bool frameHasCameraOverride(const Workload* workloads, std::span<const uint32_t> slots) {
    if (workloads == nullptr) return false;
    return std::any_of(slots.begin(), slots.end(),
                       [&](uint32_t slot) { return workloads[slot].cameraOverride.active; });
}

DebuggerTargetView debuggerTargetView(const Workload& workload, RenderTarget* drawnDepth) {
    const WorkloadDebuggerView& view = workload.debuggerView;
    const int64_t index = view.viewFramebuffer;
    // The smaller count bounds the index, so `framebufferPairCount` may exceed the vector's size.
    const size_t pairCount = std::min<size_t>(workload.framebufferPairCount, workload.framebufferPairs.size());
    if (index < 0 || index >= int64_t(pairCount)) return {};
    const FramebufferPair& pair = workload.framebufferPairs[size_t(index)];
    return {true, view.viewDepth ? pair.depthAddress : pair.colorAddress, view.viewDepth,
            view.viewDepth ? drawnDepth : nullptr};
}

} // namespace QELD
