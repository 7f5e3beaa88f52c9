#include "qeld/fb/rsp_processor.h"

#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/shader_library.h"

namespace QELD {

namespace {

constexpr uint32_t BufferRead = 1, BufferUnorderedAccess = 2;
constexpr uint32_t GroupSize = 64;

void bindTyped(vlarn::RenderDescriptorSet* set, uint32_t index, const RSPSourceBuffer& source) {
    if (source.buffer != nullptr) set->setBuffer(index, source.buffer, 0, nullptr, source.view);
}

void bindStructured(vlarn::RenderDescriptorSet* set, uint32_t index, const vlarn::RenderBuffer* buffer,
                    const vlarn::RenderBufferStructuredView& view) {
    if (buffer != nullptr) set->setBuffer(index, buffer, 0, &view);
}

/// Transitions the outputs for writing by the compute pass or back for reading.
void transition(vlarn::RenderCommandList* list, const RSPVertexOutputs& outputs, const uint32_t* which, uint32_t count,
                uint32_t access, vlarn::RenderBarrierStages stages) {
    vlarn::RenderBufferBarrier barriers[3];
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; i++) {
        if (outputs.buffers[which[i]] != nullptr) barriers[n++] = {outputs.buffers[which[i]], access};
    }
    list->barriers(stages, barriers, n, nullptr, 0);
}

} // namespace

uint32_t remainingVertices(uint64_t cursor, uint32_t stride, uint32_t vertexCount) {
    const uint64_t start = cursor / stride;
    return start >= vertexCount ? 0 : uint32_t(vertexCount - start);
}

RSPProcessor::RSPProcessor(vlarn::RenderDevice* device)
    : processSet_(std::make_unique<RSPProcessDescriptorSet>(device)),
      modifySet_(std::make_unique<RSPModifyDescriptorSet>(device)) {}

RSPProcessor::~RSPProcessor() = default;

void RSPProcessor::prepare(const RSPVertexSources& sources, RSPVertexOutputs& outputs, float prevFrameWeight,
                           float curFrameWeight) {
    using O = RSPVertexOutputs;
    processCB_.vertexStart = uint32_t(outputs.cursors[O::ScreenPositions] / O::Strides[O::ScreenPositions]);
    processCB_.vertexCount =
        remainingVertices(outputs.cursors[O::ScreenPositions], O::Strides[O::ScreenPositions], sources.vertexCount);
    processCB_.prevFrameWeight = prevFrameWeight;
    processCB_.curFrameWeight = curFrameWeight;
    for (uint32_t b : {O::ScreenPositions, O::Texcoords, O::Colors}) {
        outputs.cursors[b] += uint64_t(O::Strides[b]) * processCB_.vertexCount;
    }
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
        bindStructured(set, s.rspViewportVector, sources.viewports, {32, 0});
        bindStructured(set, s.rspFogVector, sources.fogs, {8, 0});
        bindStructured(set, s.rspLightVector, sources.lights, {48, 0});
        bindStructured(set, s.rspLookAtVector, sources.lookAts, {32, 0});
        bindStructured(set, s.viewProjTransforms, sources.viewProjTransforms, {64, 0});
        bindStructured(set, s.worldTransforms, sources.worldTransforms, {64, 0});
        bindStructured(set, s.dstPos, outputs.buffers[O::ScreenPositions], {16, 0});
        bindStructured(set, s.dstTc, outputs.buffers[O::Texcoords], {8, 0});
        bindStructured(set, s.dstCol, outputs.buffers[O::Colors], {16, 0});
    }
    modifyCB_.modifyCount = sources.screenModificationCount;
    if (vlarn::RenderDescriptorSet* set = modifySet_->descriptorSet.get()) {
        bindTyped(set, modifySet_->srcModifyPos, sources.screenModifications);
        bindStructured(set, modifySet_->screenPos, outputs.buffers[O::ScreenPositions], {16, 0});
    }
}

void RSPProcessor::recordCommands(vlarn::RenderCommandList* list, const ShaderLibrary& library,
                                  const RSPVertexOutputs& outputs) {
    using O = RSPVertexOutputs;
    const uint32_t all[3] = {O::ScreenPositions, O::Texcoords, O::Colors};
    if (processCB_.vertexCount != 0) {
        transition(list, outputs, all, 3, BufferUnorderedAccess, vlarn::RenderBarrierStage::COMPUTE);
        list->setPipeline(library.rspProcessPipeline.get());
        list->setComputePipelineLayout(library.rspProcessLayout.get());
        list->setComputePushConstants(0, &processCB_, 0, sizeof(processCB_));
        list->setComputeDescriptorSet(processSet_->descriptorSet.get(), 0);
        list->dispatch((processCB_.vertexCount + GroupSize - 1) / GroupSize, 1, 1);
        transition(list, outputs, all, 3, BufferRead, vlarn::RenderBarrierStage::GRAPHICS);
    }
    if (modifyCB_.modifyCount != 0) {
        transition(list, outputs, all, 1, BufferUnorderedAccess, vlarn::RenderBarrierStage::COMPUTE);
        list->setPipeline(library.rspModifyPipeline.get());
        list->setComputePipelineLayout(library.rspModifyLayout.get());
        list->setComputePushConstants(0, &modifyCB_, 0, sizeof(modifyCB_));
        list->setComputeDescriptorSet(modifySet_->descriptorSet.get(), 0);
        list->dispatch((modifyCB_.modifyCount + GroupSize - 1) / GroupSize, 1, 1);
        transition(list, outputs, all, 1, BufferRead, vlarn::RenderBarrierStage::GRAPHICS);
    }
}

RSPWorldProcessor::RSPWorldProcessor(vlarn::RenderDevice* device)
    : worldSet_(std::make_unique<RSPWorldDescriptorSet>(device)) {}

RSPWorldProcessor::~RSPWorldProcessor() = default;

void RSPWorldProcessor::prepare(const RSPVertexSources& sources, RSPVertexOutputs& outputs, float prevFrameWeight,
                                float curFrameWeight) {
    using O = RSPVertexOutputs;
    worldCB_.vertexStart = uint32_t(outputs.cursors[O::WorldPositions] / O::Strides[O::WorldPositions]);
    worldCB_.vertexCount =
        remainingVertices(outputs.cursors[O::WorldPositions], O::Strides[O::WorldPositions], sources.vertexCount);
    worldCB_.prevFrameWeight = prevFrameWeight;
    worldCB_.curFrameWeight = curFrameWeight;
    for (uint32_t b : {O::WorldPositions, O::WorldNormals, O::WorldVelocities}) {
        outputs.cursors[b] += uint64_t(O::Strides[b]) * worldCB_.vertexCount;
    }
    if (vlarn::RenderDescriptorSet* set = worldSet_->descriptorSet.get()) {
        const RSPWorldDescriptorSet& s = *worldSet_;
        bindTyped(set, s.srcPos, sources.positions);
        bindTyped(set, s.srcVel, sources.positionDeltas);
        bindTyped(set, s.srcNorm, sources.normals);
        bindTyped(set, s.srcIndices, sources.worldIndices);
        bindStructured(set, s.worldMats, sources.worldTransforms, {64, 0});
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
    if (worldCB_.vertexCount == 0) return;
    const uint32_t world[3] = {O::WorldPositions, O::WorldNormals, O::WorldVelocities};
    transition(list, outputs, world, 3, BufferUnorderedAccess, vlarn::RenderBarrierStage::COMPUTE);
    list->setPipeline(library.rspWorldPipeline.get());
    list->setComputePipelineLayout(library.rspWorldLayout.get());
    list->setComputePushConstants(0, &worldCB_, 0, sizeof(worldCB_));
    list->setComputeDescriptorSet(worldSet_->descriptorSet.get(), 0);
    list->dispatch((worldCB_.vertexCount + GroupSize - 1) / GroupSize, 1, 1);
    transition(list, outputs, world, 3, BufferRead, vlarn::RenderBarrierStage::COMPUTE);
}

} // namespace QELD
