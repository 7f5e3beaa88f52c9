#pragma once
// The RSP vertex passes on the GPU: `RSPProcess` turns a workload's captured vertices into the
// screen positions (console pixels as the display-list interpreter places them, w the clip w),
// texture coordinates and colours the raster draws read (transform, lighting,
// texture generation and fog, blended between the previous and the current frame by two
// weights), `RSPModify` applies the game's later edits of screen coordinates, and `RSPWorld`
// makes world-space positions, normals and velocities for interpolated frames. Each processor is
// used only by the thread that records its owner's frames.
#include <cstdint>
#include <memory>

#include "vlarn/render_interface.h"

namespace QELD {

class ShaderLibrary;
struct RSPModifyDescriptorSet;
struct RSPProcessDescriptorSet;
struct RSPWorldDescriptorSet;

struct RSPProcessCB {
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
    float prevFrameWeight = 0.0f;
    float curFrameWeight = 1.0f;
};
static_assert(sizeof(RSPProcessCB) == 16);
using RSPWorldCB = RSPProcessCB;

struct RSPModifyCB {
    uint32_t modifyCount = 0;
};
static_assert(sizeof(RSPModifyCB) == 4);

/// A buffer the passes read, with the formatted view the typed bindings need.
struct RSPSourceBuffer {
    const vlarn::RenderBuffer* buffer = nullptr;
    const vlarn::RenderBufferFormattedView* view = nullptr;
};

/// The workload's vertex sources, by binding.
struct RSPVertexSources {
    /// Workload vertices in all.
    uint32_t vertexCount = 0;
    /// Typed buffers: positions and their deltas (3 floats), texture coordinates and their deltas
    /// (2 floats), the colour-or-normal words as 4 bytes a vertex read as colours (unsigned) and as
    /// normals (signed), and the per-vertex view-projection (also the viewport), world, fog, light,
    /// light-count and look-at (texture-generation) indices.
    RSPSourceBuffer positions, positionDeltas, texcoords, texcoordDeltas, colors, normals;
    RSPSourceBuffer viewProjIndices, worldIndices, fogIndices, lightIndices, lightCounts, lookAtIndices;
    /// Structured records: viewports (32 bytes), fogs (8), lights (48), look-ats (32) and the
    /// view-projection and world matrices (64).
    const vlarn::RenderBuffer* viewports = nullptr;
    const vlarn::RenderBuffer* fogs = nullptr;
    const vlarn::RenderBuffer* lights = nullptr;
    const vlarn::RenderBuffer* lookAts = nullptr;
    const vlarn::RenderBuffer* viewProjTransforms = nullptr;
    const vlarn::RenderBuffer* worldTransforms = nullptr;
    /// World pass: the inverse transposes and the previous frame's world matrices.
    const vlarn::RenderBuffer* inverseTransposeWorldTransforms = nullptr;
    const vlarn::RenderBuffer* previousWorldTransforms = nullptr;
    /// The game's screen-coordinate edits (typed 32-bit words, a pair each: vertex x 2 + field,
    /// then the value) and their count.
    RSPSourceBuffer screenModifications;
    uint32_t screenModificationCount = 0;
};

/// The buffers the passes write, each with a byte cursor that preparation advances.
struct RSPVertexOutputs {
    enum Buffer : uint32_t { ScreenPositions, Texcoords, Colors, WorldPositions, WorldNormals, WorldVelocities, Count };
    static constexpr uint32_t Strides[Count] = {16, 8, 16, 16, 16, 16};
    vlarn::RenderBuffer* buffers[Count] = {};
    uint64_t cursors[Count] = {};
};

class RSPProcessor {
public:
    /// Makes the two descriptor sets on the device.
    explicit RSPProcessor(vlarn::RenderDevice* device);
    ~RSPProcessor();
    RSPProcessor(const RSPProcessor&) = delete;
    RSPProcessor& operator=(const RSPProcessor&) = delete;

    /// Sets the push constants and bindings for the workload's vertices from the screen-position
    /// cursor on, and advances the three cursors past them.
    void prepare(const RSPVertexSources& sources, RSPVertexOutputs& outputs, float prevFrameWeight,
                 float curFrameWeight);
    /// Records `RSPProcess`, then `RSPModify`; a pass with nothing to do records nothing.
    void recordCommands(vlarn::RenderCommandList* list, const ShaderLibrary& library, const RSPVertexOutputs& outputs);

    const RSPProcessCB& processConstants() const { return processCB_; }
    const RSPModifyCB& modifyConstants() const { return modifyCB_; }

private:
    RSPProcessCB processCB_;
    RSPModifyCB modifyCB_;
    std::unique_ptr<RSPProcessDescriptorSet> processSet_;
    std::unique_ptr<RSPModifyDescriptorSet> modifySet_;
    /// Bound for the fog, light and look-at records of a workload that has none.
    std::unique_ptr<vlarn::RenderBuffer> noRecords_;
};

class RSPWorldProcessor {
public:
    explicit RSPWorldProcessor(vlarn::RenderDevice* device);
    ~RSPWorldProcessor();
    RSPWorldProcessor(const RSPWorldProcessor&) = delete;
    RSPWorldProcessor& operator=(const RSPWorldProcessor&) = delete;

    /// As `RSPProcessor::prepare`, from the world-position cursor and over the three world outputs.
    void prepare(const RSPVertexSources& sources, RSPVertexOutputs& outputs, float prevFrameWeight,
                 float curFrameWeight);
    void recordCommands(vlarn::RenderCommandList* list, const ShaderLibrary& library, const RSPVertexOutputs& outputs);

    const RSPWorldCB& worldConstants() const { return worldCB_; }

private:
    RSPWorldCB worldCB_;
    std::unique_ptr<RSPWorldDescriptorSet> worldSet_;
};

/// The vertices from `cursor / stride` to the end of the workload; 0 when the cursor is at or past
/// the end (never a wrapped count).
uint32_t remainingVertices(uint64_t cursor, uint32_t stride, uint32_t vertexCount);

} // namespace QELD
