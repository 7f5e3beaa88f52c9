/*
 * Gathers the buffers a workload's vertex processing reads and writes, and readies the processors
 * for one frame. Buffers uploaded for the workload are the starting point; outputs of data sets
 * that ran this frame replace some of them or add transforms. Preparation queues its own two
 * uploads first, then collects the sources, checks them and binds the outputs. The returned frame
 * borrows pointers to members of the pass, so it holds only until the next preparation and while
 * the pass lives.
 */
#include "qeld/workload/vertex_pass.h"

#include <algorithm>
#include <iterator>

namespace QELD {

namespace {

constexpr uint32_t ProjectionTransformRange = uint32_t(DrawDataList::projectionTransforms);

/// The formatted view `view` of a draw-data range's buffer; null when the list was never uploaded.
RSPSourceBuffer typed(const DrawBuffers& buffers, DrawDataList list, size_t view = 0) {
    const BufferPair& pair = buffers[uint32_t(list)];
    // The view index is checked as well as the buffer: asking for view 1 of a list that has a
    // single view gives an empty source, which processSourcesComplete then rejects.
    if (pair.defaultBuffer == nullptr || pair.formattedViews.size() <= view) return {};
    return {pair.defaultBuffer.get(), pair.formattedViews[view].get()};
}

const vlarn::RenderBuffer* records(const DrawBuffers& buffers, DrawDataList list) {
    return buffers[uint32_t(list)].defaultBuffer.get();
}

// A set that is not in this frame's active list was not processed for it, so its output must not
// replace the workload's own records.
bool ran(const VertexPassDataSets& sets, const WorkloadDataSet* set) {
    return set != nullptr && sets.active != nullptr &&
           std::find(sets.active->begin(), sets.active->end(), set) != sets.active->end();
}

/// A data set's upload where it made one, else the workload's own records.
const vlarn::RenderBuffer* either(const BufferPair& replacement, const vlarn::RenderBuffer* own) {
    // Falling back per buffer lets a set that ran but produced nothing for this slot leave the
    // workload's records in use.
    return replacement.defaultBuffer != nullptr ? replacement.defaultBuffer.get() : own;
}

/// The vertices every per-vertex list holds (the output buffers are sized by one of them).
uint32_t wholeVertices(const DrawData& d) {
    const size_t sizes[] = {d.positions.size(),        d.motion.size(),           d.texcoords.size(),
                            d.texcoordMotion.size(),   d.colors.size(),           d.projectionIndices.size(),
                            d.transformIndices.size(), d.fogIndices.size(),       d.lightIndices.size(),
                            d.lightCounts.size(),      d.texGenIndices.size()};
    // The shortest list bounds the count, so no per-vertex read passes an end. With 300 positions
    // but 297 light counts the result is 297; one empty list gives 0, and prepare then runs no
    // pass.
    return uint32_t(*std::min_element(std::begin(sizes), std::end(sizes)));
}

} // namespace

BufferUpload projectionTransformUpload(const DrawData& data, DrawBuffers& buffers) {
    // Whole every time: a few matrices, and no other upload marks them sent.
    BufferUpload upload;
    upload.data = data.projectionTransforms.data();
    upload.first = 0;
    upload.count = data.projectionTransforms.size();
    upload.stride = DrawRangeElementSizes[ProjectionTransformRange];
    upload.usageFlags = vlarn::RenderBufferFlag::STORAGE;
    // This is the workload's own buffer pair, the one workloadVertexSources reads when no
    // projection set replaces it.
    upload.bufferPair = &buffers[ProjectionTransformRange];
    return upload;
}

BufferUpload screenEditUpload(const DrawData& data, BufferPair& buffers) {
    // The list starts with one neutral word; whole pairs follow it.
    const std::vector<uint32_t>& words = data.screenOverrides;
    // An odd size means the neutral word is present and is skipped: 7 words give first = 1 and a
    // count of 6, which is three pairs. A list of just that word uploads nothing.
    const size_t first = words.size() % 2;
    BufferUpload upload;
    // The pointer goes into the workload's vector, so the vector must not be resized while this
    // upload is still in use.
    upload.data = words.data() + first;
    upload.first = 0;
    upload.count = words.size() - first;
    upload.stride = 4;
    upload.usageFlags = vlarn::RenderBufferFlag::FORMATTED;
    upload.formats = {vlarn::RenderFormat::R32_UINT};
    upload.bufferPair = &buffers;
    return upload;
}

RSPVertexSources workloadVertexSources(Workload& workload, const VertexPassDataSets& sets, uint32_t slot,
                                       const BufferPair& screenEdits) {
    using L = DrawDataList;
    const DrawBuffers& b = workload.drawBuffers;
    const DrawData& data = workload.drawData;
    RSPVertexSources s;
    s.vertexCount = wholeVertices(data);
    s.positions = typed(b, L::positions);
    s.positionDeltas = typed(b, L::motion);
    s.texcoords = typed(b, L::texcoords);
    s.texcoordDeltas = typed(b, L::texcoordMotion);
    s.colors = typed(b, L::colors, 0);
    // Colours and normals share one buffer, read through two views of different format; both views
    // must exist for the sources to be complete.
    s.normals = typed(b, L::colors, 1);
    s.viewProjIndices = typed(b, L::projectionIndices);
    s.worldIndices = typed(b, L::transformIndices);
    s.fogIndices = typed(b, L::fogIndices);
    s.lightIndices = typed(b, L::lightIndices);
    s.lightCounts = typed(b, L::lightCounts);
    s.lookAtIndices = typed(b, L::texGenIndices);
    s.viewports = records(b, L::viewports);
    s.fogs = records(b, L::fogs);
    s.lights = records(b, L::lights);
    s.lookAts = records(b, L::lookAts);
    s.viewProjTransforms = records(b, L::projectionTransforms);
    s.worldTransforms = records(b, L::transforms);
    if (ran(sets, sets.projections)) {
        s.viewProjTransforms = either(sets.projections->output(slot).viewProjectionBuffers, s.viewProjTransforms);
    }
    if (ran(sets, sets.lookAts)) s.lookAts = either(sets.lookAts->output(slot).buffers, s.lookAts);
    if (ran(sets, sets.worldTransforms)) {
        const WorkloadWorldTransformOutput& world = sets.worldTransforms->output(slot);
        s.worldTransforms = either(world.worldBuffers, s.worldTransforms);
        // These two have no counterpart among the workload's own buffers. They stay null unless
        // the world transform set ran, and prepare then leaves the world pass out.
        s.inverseTransposeWorldTransforms = world.inverseTransposeBuffers.defaultBuffer.get();
        s.previousWorldTransforms = world.previousWorldBuffers.defaultBuffer.get();
    }
    // Rounds down to whole pairs, matching the count screenEditUpload sends: 7 words become 6, so
    // 3 modifications.
    const size_t editWords = data.screenOverrides.size() - data.screenOverrides.size() % 2;
    // The word count is tested too, because the slot's buffer outlives a workload and may still
    // hold the edits of an earlier one.
    if (editWords != 0 && screenEdits.defaultBuffer != nullptr && !screenEdits.formattedViews.empty()) {
        s.screenModifications = {screenEdits.defaultBuffer.get(), screenEdits.formattedViews[0].get()};
        s.screenModificationCount = uint32_t(editWords / 2);
    }
    return s;
}

bool processSourcesComplete(const RSPVertexSources& s) {
    const RSPSourceBuffer* typedSources[] = {&s.positions,       &s.positionDeltas, &s.texcoords,  &s.texcoordDeltas,
                                             &s.colors,          &s.normals,        &s.viewProjIndices,
                                             &s.worldIndices,    &s.fogIndices,     &s.lightIndices,
                                             &s.lightCounts,     &s.lookAtIndices};
    for (const RSPSourceBuffer* source : typedSources) {
        if (source->buffer == nullptr || source->view == nullptr) return false;
    }
    return s.viewports != nullptr && s.viewProjTransforms != nullptr && s.worldTransforms != nullptr;
}

WorkloadVertexPass::WorkloadVertexPass(vlarn::RenderWorker* worker)
    : worker_(worker), processor_(worker->device), worldProcessor_(worker->device), uploader_(worker) {}

WorkloadVertexPass::~WorkloadVertexPass() = default;

VertexPassFrame WorkloadVertexPass::prepare(Workload& workload, uint32_t slot, const VertexPassDataSets& sets,
                                            const FrameWeights& weights, FramebufferWorkloadBuffers& buffers) {
    using O = RSPVertexOutputs;
    VertexPassFrame frame;
    // One edit buffer per ring slot, so workloads in different slots do not overwrite each other's
    // edits. The mask keeps the index within 0 to 3.
    BufferPair& edits = screenEdits_[slot & 3];
    uploads_.clear();
    uploads_.push_back(projectionTransformUpload(workload.drawData, workload.drawBuffers));
    uploads_.push_back(screenEditUpload(workload.drawData, edits));
    uploader_.submitUploads(worker_, uploads_);
    // Recorded with the renderer's uploads whether or not a pass runs: the frame waits for them.
    frame.uploaders.push_back(&uploader_);

    const RSPVertexSources sources = workloadVertexSources(workload, sets, slot, edits);
    // Returning here leaves the processors null and the caller's buffers untouched, but the frame
    // still carries the uploader.
    if (sources.vertexCount == 0 || !processSourcesComplete(sources)) return frame;
    for (uint32_t b = 0; b < O::Count; b++) {
        outputs_.buffers[b] = workload.outputBuffers[b].buffer.get();
        outputs_.cursors[b] = 0;
    }
    // Screen positions, texture coordinates and colours are mandatory. The world outputs are
    // optional and only decide whether the second processor runs.
    if (outputs_.buffers[O::ScreenPositions] == nullptr || outputs_.buffers[O::Texcoords] == nullptr ||
        outputs_.buffers[O::Colors] == nullptr) {
        return frame;
    }
    // Every frame processes every vertex again: an interpolated frame has weights of its own.
    processor_.prepare(sources, outputs_, weights.start, weights.end);
    frame.processor = &processor_;
    frame.outputs = &outputs_;
    // An end weight of 1 is the workload's real picture. The queue activates the world transform
    // set by this same test, so the two must stay in step.
    const bool interpolated = weights.end < 1.0f;
    const bool worldOutputs = outputs_.buffers[O::WorldPositions] != nullptr &&
                              outputs_.buffers[O::WorldNormals] != nullptr &&
                              outputs_.buffers[O::WorldVelocities] != nullptr;
    if (interpolated && worldOutputs && sources.inverseTransposeWorldTransforms != nullptr &&
        sources.previousWorldTransforms != nullptr) {
        worldProcessor_.prepare(sources, outputs_, weights.start, weights.end);
        frame.worldProcessor = &worldProcessor_;
    }
    // Filled in only once the vertex processor is prepared, so the draws never get output buffers
    // that no pass was set up to write.
    buffers.screenPositions = outputs_.buffers[O::ScreenPositions];
    buffers.texcoords = outputs_.buffers[O::Texcoords];
    buffers.colors = outputs_.buffers[O::Colors];
    buffers.vertexCount = sources.vertexCount;
    return frame;
}

} // namespace QELD
