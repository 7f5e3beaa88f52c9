#pragma once
// One colour/depth image pair of a workload: what its draw calls touched and what is pending.
#include <cstdint>
#include <vector>

#include "qeld/fixed_rect.h"
#include "qeld/interpolation_records.h"

namespace QELD {

/// Draw calls under one projection of a framebuffer pair.
struct ProjectionRecord {
    /// 1 perspective, 2 orthographic, 3 rectangles.
    uint32_t type = 0;
    uint32_t projectionIndex = 0;
    std::vector<uint32_t> drawCalls;
    /// Scene lights added by frame matching (perspective projections only).
    std::vector<SceneLight> lights;
};

struct FramebufferPair {
    uint32_t colorAddress = 0;
    uint8_t format = 0;
    uint8_t size = 0;
    uint16_t width = 0;
    uint32_t depthAddress = 0;
    /// The pair uses depth when the first is nonzero or the second is 1.
    uint8_t depthBytes[2] = {0, 0};
    bool usesDepth() const { return depthBytes[0] != 0 || depthBytes[1] == 1; }

    /// The first `projectionCount` records are in use; the others keep their storage.
    std::vector<ProjectionRecord> projections;
    uint32_t projectionCount = 0;

    uint32_t drawCallCount = 0;
    bool drawFlag10 = false;
    bool drawFlag20 = false;
    bool allFills = true;
    uint32_t drawCallKinds[4] = {};

    FixedRect drawnArea;
    FixedRect viewportScissorArea;
    FixedRect depthWrittenArea;
    FixedRect scissor;

    std::vector<uint32_t> tileCopies;
    std::vector<uint32_t> uploadIndices;
    std::vector<uint32_t> framebufferUploads;

    /// Clears counters, flags and projection records and nulls the rectangles; lists keep their
    /// storage.
    void reset() {
        projectionCount = 0;
        for (ProjectionRecord& record : projections) {
            record.drawCalls.clear();
            record.lights.clear();
        }
        depthBytes[0] = depthBytes[1] = 0;
        drawCallCount = 0;
        drawFlag10 = drawFlag20 = false;
        allFills = true;
        for (uint32_t& kind : drawCallKinds) kind = 0;
        FixedRect::makeNull(drawnArea);
        FixedRect::makeNull(viewportScissorArea);
        FixedRect::makeNull(depthWrittenArea);
        FixedRect::makeNull(scissor);
        tileCopies.clear();
        uploadIndices.clear();
        framebufferUploads.clear();
    }
};

} // namespace QELD
