#pragma once
// One colour/depth image pair of a workload: what its draw calls touched and what is pending.
#include <cstdint>
#include <vector>

#include "qeld/fixed_rect.h"
#include "qeld/interpolation_records.h"

namespace QELD {

/// Draw calls under one projection of a framebuffer pair.
struct ProjectionRecord {
    /// 1 perspective, 2 orthographic, 3 rectangles, 4 raw triangles.
    uint32_t type = 0;
    uint32_t projectionIndex = 0;
    std::vector<uint32_t> drawCalls;
    /// Scene lights added by frame matching (perspective projections only).
    std::vector<SceneLight> lights;
    /// The merged scissor of its draw calls; null until one is filed.
    FixedRect scissor;
};

struct FramebufferPair {
    uint32_t colorAddress = 0;
    uint8_t format = 0;
    uint8_t size = 0;
    uint16_t width = 0;
    uint32_t depthAddress = 0;
    /// Depth read and depth write; the pair uses depth when the first is nonzero or the second is 1.
    uint8_t depthBytes[2] = {0, 0};
    bool usesDepth() const { return depthBytes[0] != 0 || depthBytes[1] == 1; }
    /// The game fills its depth image as the colour image: the pair clears the depth target.
    bool clearsDepthImage() const { return colorAddress == depthAddress && colorAddress != 0 && allFills && size == 2; }

    /// The first `projectionCount` records are in use; the others keep their storage.
    std::vector<ProjectionRecord> projections;
    uint32_t projectionCount = 0;

    uint32_t drawCallCount = 0;
    bool drawFlag10 = false;
    bool drawFlag20 = false;
    bool allFills = true;
    uint32_t drawCallKinds[4] = {};
    /// A draw call samples a framebuffer that no tile copy covers: the pair is drawn by itself.
    bool separatePass = false;

    /// Why the pair was ended: 1 the next pair samples its colour image, 2 its depth image, 3 colour
    /// image changed, 4 depth image changed, 5 all display lists processed.
    uint32_t endReason = 0;
    FixedRect drawnArea;
    FixedRect viewportScissorArea;
    FixedRect depthWrittenArea;
    FixedRect scissor;

    std::vector<uint32_t> tileCopies;
    std::vector<uint32_t> uploadIndices;
    std::vector<uint32_t> framebufferUploads;

    uint32_t displayListAddress = 0;
    uint64_t displayListCounter = 0;
    /// The pair's images are synchronised with RDRAM when it ends.
    uint8_t rdramSync = 0;

    /// Opens a projection record and returns its index; records keep their storage.
    uint32_t addProjection(uint32_t projectionIndex, uint32_t type) {
        if (projectionCount == projections.size()) projections.resize(projections.empty() ? 4 : projections.size() * 2);
        ProjectionRecord& record = projections[projectionCount++];
        record.type = type;
        record.projectionIndex = projectionIndex;
        record.drawCalls.clear();
        record.lights.clear();
        FixedRect::makeNull(record.scissor);
        return projectionCount - 1;
    }
    /// False without records; else whether the last one has that index and type.
    bool lastProjectionMatches(uint32_t projectionIndex, uint32_t type) const {
        if (projectionCount == 0) return false;
        const ProjectionRecord& last = projections[projectionCount - 1];
        return last.projectionIndex == projectionIndex && last.type == type;
    }
    void mergeScissor(const FixedRect& rect) { scissor.merge(rect); }
    /// No draw calls and nothing pending to upload: the pair can take another image pair.
    bool isEmpty() const { return drawCallCount == 0 && uploadIndices.empty() && framebufferUploads.empty(); }
    /// Files draw call `index` (of the workload's list) under the last projection record, which
    /// must exist.
    void addDrawCall(uint32_t index, uint32_t otherModeH, bool flag10, bool flag20) {
        ProjectionRecord& record = projections[projectionCount - 1];
        record.drawCalls.push_back(index);
        drawFlag10 = drawFlag10 || flag10;
        drawFlag20 = drawFlag20 || flag20;
        allFills = allFills && record.type == 3 && (otherModeH & 0x300000) == 0x300000;
        drawCallCount++;
        drawCallKinds[(otherModeH & 0x200000) != 0 ? 3 : (otherModeH >> 6) & 3]++;
    }

    /// False only for a pair whose one draw call is a rectangle that blends to nothing visible;
    /// `drawCalls` is the workload's draw-call list.
    bool needsProcessing(const std::vector<RecordBytes<404>>& drawCalls) const {
        if (drawCallCount != 1) return true;
        for (uint32_t k = 0; k < projectionCount; k++) {
            const ProjectionRecord& record = projections[k];
            if (record.type != 3 || record.drawCalls.empty() || record.drawCalls[0] >= drawCalls.size()) continue;
            const DrawCallHead head = readDrawCallHead(drawCalls[record.drawCalls[0]]);
            const uint32_t l = head.otherModeLow, h = head.otherModeHigh;
            const uint32_t cycle = (h >> 20) & 3;
            const int32_t c = cycle == 1 ? 2 : cycle == 0 ? 1 : 0;
            const int32_t copyOrFill = int32_t((h >> 21) & 1);
            const bool applies = ((l & 0x4000) == 0 && c + copyOrFill - 1 != 0) || ((l & 0x4000) != 0 && copyOrFill == 0);
            if (!applies) return true;
            return !((l & 0x0CCC0000) == 0x0C840000 || ((l & 0x03330000) == 0x03210000 && c != 1));
        }
        return true;
    }

    /// Clears counters, flags and projection records and nulls the rectangles; lists keep their
    /// storage.
    void reset() {
        projectionCount = 0;
        for (ProjectionRecord& record : projections) {
            record.drawCalls.clear();
            record.lights.clear();
        }
        depthBytes[0] = depthBytes[1] = 0;
        endReason = 0;
        drawCallCount = 0;
        drawFlag10 = drawFlag20 = false;
        allFills = true;
        for (uint32_t& kind : drawCallKinds) kind = 0;
        separatePass = false;
        FixedRect::makeNull(drawnArea);
        FixedRect::makeNull(viewportScissorArea);
        FixedRect::makeNull(depthWrittenArea);
        FixedRect::makeNull(scissor);
        tileCopies.clear();
        uploadIndices.clear();
        framebufferUploads.clear();
        rdramSync = 0;
    }
};

} // namespace QELD
