/*
 * Records compute passes that turn a workload's vertex data into output buffers: one processor
 * writes screen positions, texture coordinates and colours, the other world positions, normals and
 * velocities. In both, prepare() computes the constants, advances the output cursors and fills the
 * descriptor sets. recordCommands() then records from that stored state, so it belongs after its
 * own prepare() and before the next one. The cursors let repeated calls process only the vertices
 * added since. Passes without work record nothing.
 */
#include "qeld/fb/rsp_processor.h"

#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/shader_library.h"

namespace QELD {

namespace {

constexpr uint32_t BufferRead = 1, BufferUnorderedAccess = 2;
// Items handled by one compute group. recordPass() divides by it, so it has to equal the group
// size the shaders declare.
constexpr uint32_t GroupSize = 64;

// A missing source leaves the binding as it was; there is no fallback as in bindStructured().
void bindTyped(vlarn::RenderDescriptorSet* set, uint32_t index, const RSPSourceBuffer& source) {
    if (source.buffer != nullptr) set->setBuffer(index, source.buffer, 0, nullptr, source.view);
}

/// Binds `buffer`, or `fallback` when the workload has no such records (the pass reads none of them,
/// but every binding it declares must hold a buffer).
void bindStructured(vlarn::RenderDescriptorSet* set, uint32_t index, const vlarn::RenderBuffer* buffer,
                    const vlarn::RenderBufferStructuredView& view, const vlarn::RenderBuffer* fallback = nullptr) {
    if (buffer == nullptr) buffer = fallback;
    if (buffer != nullptr) set->setBuffer(index, buffer, 0, &view);
}

/// One record of the largest stride, bound where a workload has no records of a kind.
std::unique_ptr<vlarn::RenderBuffer> makeNoRecords(vlarn::RenderDevice* device) {
    // The 64 bytes cover each kind of record that uses this fallback: fog with 8, look-at with 32
    // and light with 48.
    return device->createBuffer(vlarn::RenderBufferDescription::DefaultBuffer(64, vlarn::RenderBufferFlag::STORAGE));
}

/// Transitions the outputs for writing by the compute pass or back for reading.
void transition(vlarn::RenderCommandList* list, const RSPVertexOutputs& outputs, const uint32_t* which, uint32_t count,
                uint32_t access, vlarn::RenderBarrierStages stages) {
    // Three is the most a pass here writes, and `count` must not exceed it. Missing buffers are
    // skipped, so n can end up below `count`.
    vlarn::RenderBufferBarrier barriers[3];
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; i++) {
        if (outputs.buffers[which[i]] != nullptr) barriers[n++] = {outputs.buffers[which[i]], access};
    }
    list->barriers(stages, barriers, n, nullptr, 0);
}

/// The constants of a pass over the vertices past the cursor of `outputs.buffers[first]`, whose
/// three cursors from `first` on advance past them.
RSPProcessCB vertexPassConstants(RSPVertexOutputs& outputs, uint32_t first, uint32_t vertexCount,
                                 float prevFrameWeight, float curFrameWeight) {
    using O = RSPVertexOutputs;
    RSPProcessCB constants;
    // Only the first cursor is read, so all three must stand at the same vertex. With stride 16, a
    // cursor of 160 and 25 vertices, the start is 10 and the count 15, and the cursor then moves
    // on to 400.
    constants.vertexStart = uint32_t(outputs.cursors[first] / O::Strides[first]);
    constants.vertexCount = remainingVertices(outputs.cursors[first], O::Strides[first], vertexCount);
    constants.prevFrameWeight = prevFrameWeight;
    constants.curFrameWeight = curFrameWeight;
    // Each cursor moves by its own stride, which keeps the three at the same vertex; their buffers
    // must have consecutive indices. The move happens before anything is recorded, so another
    // prepare() with the same vertex count finds nothing left to do.
    for (uint32_t b = first; b < first + 3; b++) outputs.cursors[b] += uint64_t(O::Strides[b]) * constants.vertexCount;
    return constants;
}

/// One compute pass over `itemCount` items: the outputs made writable, the pipeline, constants and
/// set bound, the dispatch, and the outputs made readable for `readStages`.
void recordPass(vlarn::RenderCommandList* list, const vlarn::RenderPipeline* pipeline,
                const vlarn::RenderPipelineLayout* layout, const void* constants, uint32_t constantsSize,
                vlarn::RenderDescriptorSet* set, uint32_t itemCount, const RSPVertexOutputs& outputs,
                const uint32_t* written, uint32_t writtenCount, vlarn::RenderBarrierStages readStages) {
    transition(list, outputs, written, writtenCount, BufferUnorderedAccess, vlarn::RenderBarrierStage::COMPUTE);
    list->setPipeline(pipeline);
    list->setComputePipelineLayout(layout);
    list->setComputePushConstants(0, constants, 0, constantsSize);
    list->setComputeDescriptorSet(set, 0);
    // Rounds up so that a partly filled group still runs: 64 items take one group, 65 take two.
    // The exact count travels in the constants of the pass.
    list->dispatch((itemCount + GroupSize - 1) / GroupSize, 1, 1);
    transition(list, outputs, written, writtenCount, BufferRead, readStages);
}

} // namespace

// The cursor is in bytes and `stride` must not be 0. Comparing first gives 0 for a cursor at or
// past the end, where the unsigned subtraction would wrap to a huge count.
uint32_t remainingVertices(uint64_t cursor, uint32_t stride, uint32_t vertexCount) {
    const uint64_t start = cursor / stride;
    return start >= vertexCount ? 0 : uint32_t(vertexCount - start);
}

// The descriptor sets are made once and rewritten by each prepare(), so work recorded earlier must
// be done with them by then.
RSPProcessor::RSPProcessor(vlarn::RenderDevice* device)
    : processSet_(std::make_unique<RSPProcessDescriptorSet>(device)),
      modifySet_(std::make_unique<RSPModifyDescriptorSet>(device)), noRecords_(makeNoRecords(device)) {}

// Defined here because unique_ptr needs the complete descriptor set types to delete them, and
// descriptor_sets.h supplies these.
RSPProcessor::~RSPProcessor() = default;

void RSPProcessor::prepare(const RSPVertexSources& sources, RSPVertexOutputs& outputs, float prevFrameWeight,
                           float curFrameWeight) {
    using O = RSPVertexOutputs;
    // Comes before the check for a descriptor set, so the cursors advance even if there is none to
    // fill.
    processCB_ = vertexPassConstants(outputs, O::ScreenPositions, sources.vertexCount, prevFrameWeight, curFrameWeight);
    if (vlarn::RenderDescriptorSet* set = processSet_->descriptorSet.get()) {
        const RSPProcessDescriptorSet& s = *processSet_;
        bindTyped(set, s.srcPos, sources.positions);
        bindTyped(set, s.srcVel, sources.positionDeltas);
        bindTyped(set, s.srcTc, sources.texcoords);
        bindTyped(set, s.srcTcVel, sources.texcoordDeltas);
        bindTyped(set, s.srcCol, sources.colors);
        bindTyped(set, s.srcNorm, sources.normals);
        bindTyped(set, s.srcViewProjIndices, sources.viewProjIndices);
        bindTyped(set, s.srcWorldIndices, sources.worldIndices);
        bindTyped(set, s.srcFogIndices, sources.fogIndices);
        bindTyped(set, s.srcLightIndices, sources.lightIndices);
        bindTyped(set, s.srcLightCounts, sources.lightCounts);
        bindTyped(set, s.srcLookAtIndices, sources.lookAtIndices);
        // Viewports and transforms have no fallback, so a workload is expected to bring them;
        // fogs, lights and look-ats may be absent.
        bindStructured(set, s.rspViewportVector, sources.viewports, {32, 0});
        bindStructured(set, s.rspFogVector, sources.fogs, {8, 0}, noRecords_.get());
        bindStructured(set, s.rspLightVector, sources.lights, {48, 0}, noRecords_.get());
        bindStructured(set, s.rspLookAtVector, sources.lookAts, {32, 0}, noRecords_.get());
        bindStructured(set, s.viewProjTransforms, sources.viewProjTransforms, {64, 0});
        bindStructured(set, s.worldTransforms, sources.worldTransforms, {64, 0});
        bindStructured(set, s.dstPos, outputs.buffers[O::ScreenPositions], {16, 0});
        bindStructured(set, s.dstTc, outputs.buffers[O::Texcoords], {8, 0});
        bindStructured(set, s.dstCol, outputs.buffers[O::Colors], {16, 0});
    }
    // The whole count is taken, without a cursor, so edits are not limited to the vertices new in
    // this call.
    modifyCB_.modifyCount = sources.screenModificationCount;
    if (vlarn::RenderDescriptorSet* set = modifySet_->descriptorSet.get()) {
        bindTyped(set, modifySet_->srcModifyPos, sources.screenModifications);
        bindStructured(set, modifySet_->screenPos, outputs.buffers[O::ScreenPositions], {16, 0});
    }
}

void RSPProcessor::recordCommands(vlarn::RenderCommandList* list, const ShaderLibrary& library,
                                  const RSPVertexOutputs& outputs) {
    using O = RSPVertexOutputs;
    // The order matters: the edit pass below hands over the same array with a count of 1, which
    // selects the screen positions alone.
    const uint32_t all[3] = {O::ScreenPositions, O::Texcoords, O::Colors};
    // Goes before the edit pass, which changes positions this one has written. In the other order,
    // edits to new vertices would be overwritten.
    if (processCB_.vertexCount != 0) {
        recordPass(list, library.rspProcessPipeline.get(), library.rspProcessLayout.get(), &processCB_,
                   sizeof(processCB_), processSet_->descriptorSet.get(), processCB_.vertexCount, outputs, all, 3,
                   vlarn::RenderBarrierStage::GRAPHICS);
    }
    // Only the screen positions are edited.
    if (modifyCB_.modifyCount != 0) {
        recordPass(list, library.rspModifyPipeline.get(), library.rspModifyLayout.get(), &modifyCB_, sizeof(modifyCB_),
                   modifySet_->descriptorSet.get(), modifyCB_.modifyCount, outputs, all, 1,
                   vlarn::RenderBarrierStage::GRAPHICS);
    }
}

RSPWorldProcessor::RSPWorldProcessor(vlarn::RenderDevice* device)
    : worldSet_(std::make_unique<RSPWorldDescriptorSet>(device)) {}

RSPWorldProcessor::~RSPWorldProcessor() = default;

// Works on the second group of three cursors, so world outputs advance independently of the screen
// outputs and can start from a different vertex.
void RSPWorldProcessor::prepare(const RSPVertexSources& sources, RSPVertexOutputs& outputs, float prevFrameWeight,
                                float curFrameWeight) {
    using O = RSPVertexOutputs;
    worldCB_ = vertexPassConstants(outputs, O::WorldPositions, sources.vertexCount, prevFrameWeight, curFrameWeight);
    if (vlarn::RenderDescriptorSet* set = worldSet_->descriptorSet.get()) {
        const RSPWorldDescriptorSet& s = *worldSet_;
        bindTyped(set, s.srcPos, sources.positions);
        bindTyped(set, s.srcVel, sources.positionDeltas);
        bindTyped(set, s.srcNorm, sources.normals);
        bindTyped(set, s.srcIndices, sources.worldIndices);
        bindStructured(set, s.worldMats, sources.worldTransforms, {64, 0});
        // An inverse transpose keeps normals perpendicular to their surface under uneven scaling:
        // where x is stretched by 2, the x part of a normal has to be halved.
        bindStructured(set, s.invTWorldMats, sources.inverseTransposeWorldTransforms, {64, 0});
        bindStructured(set, s.prevWorldMats, sources.previousWorldTransforms, {64, 0});
        bindStructured(set, s.dstPos, outputs.buffers[O::WorldPositions], {16, 0});
        bindStructured(set, s.dstNorm, outputs.buffers[O::WorldNormals], {16, 0});
        bindStructured(set, s.dstVel, outputs.buffers[O::WorldVelocities], {16, 0});
    }
}

void RSPWorldProcessor::recordCommands(vlarn::RenderCommandList* list, const ShaderLibrary& library,
                                       const RSPVertexOutputs& outputs) {
    using O = RSPVertexOutputs;
    // Returning here leaves out the barriers as well as the dispatch.
    if (worldCB_.vertexCount == 0) return;
    const uint32_t world[3] = {O::WorldPositions, O::WorldNormals, O::WorldVelocities};
    // These outputs are made readable for compute work, whereas the screen outputs go to the
    // graphics stages. A graphics pass that reads them would need a barrier of its own.
    recordPass(list, library.rspWorldPipeline.get(), library.rspWorldLayout.get(), &worldCB_, sizeof(worldCB_),
               worldSet_->descriptorSet.get(), worldCB_.vertexCount, outputs, world, 3,
               vlarn::RenderBarrierStage::COMPUTE);
}

} // namespace QELD
