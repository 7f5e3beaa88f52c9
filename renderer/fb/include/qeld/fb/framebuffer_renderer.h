#pragma once
// Draws the framebuffer pairs of a workload. Stand-in: clears each target with a colour that
// encodes the workload id and the frame index.
#include <cstdint>

#include "qeld/render_target.h"
#include "qeld/render_worker.h"

namespace QELD {

/// The clear colour of a frame: red and green the low 16 bits of the workload id, blue the frame
/// index (each byte / 255), alpha 1.
void frameEncodingColor(uint64_t workloadId, uint32_t frameIndex, float color[4]);

class FramebufferRenderer {
public:
    /// Records the drawing of one frame into `target`: layout for drawing, the clear, layout for
    /// reading.
    void recordFrame(vlarn::RenderWorker* worker, RenderTarget& target, uint64_t workloadId, uint32_t frameIndex);
};

} // namespace QELD
