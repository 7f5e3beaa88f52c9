#pragma once
// The RSP vertex passes of one frame of a workload on the "QELD Workload" thread: the sources
// bound from the workload's draw buffers (or from the frame's data sets where they ran), the
// uploads the passes need beyond the draw data's own, and the outputs the indexed draws read.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "qeld/buffer_uploader.h"
#include "qeld/fb/framebuffer_draw_input.h"
#include "qeld/fb/rsp_processor.h"
#include "qeld/fb/workload_data_sets.h"
#include "qeld/workload.h"
#include "qeld/workload/frame_pacing.h"

namespace QELD {

/// The frame's data sets; a set stands in for the workload's own records only when it ran.
struct VertexPassDataSets {
    const std::vector<WorkloadDataSet*>* active = nullptr;
    const WorkloadProjectionSet* projections = nullptr;
    const WorkloadWorldTransformSet* worldTransforms = nullptr;
    const WorkloadLookAtSet* lookAts = nullptr;
};

/// What the framebuffer renderer records of a prepared frame; all null when there is nothing to
/// process.
struct VertexPassFrame {
    RSPProcessor* processor = nullptr;
    RSPWorldProcessor* worldProcessor = nullptr;
    const RSPVertexOutputs* outputs = nullptr;
    /// The uploads the passes read, recorded before them.
    std::vector<BufferUploader*> uploaders;
};

/// The view-projection matrices' upload: the one draw-data range the passes read that the draw
/// data's fixed upload list leaves out.
BufferUpload projectionTransformUpload(const DrawData& data, DrawBuffers& buffers);

/// The game's screen-coordinate edits as the modify pass reads them: the word pairs after the
/// list's neutral entry.
BufferUpload screenEditUpload(const DrawData& data, BufferPair& buffers);

/// The vertex sources of a workload whose draw data is on the GPU, over the vertices that every
/// per-vertex list holds; a source whose list was never uploaded stays null.
RSPVertexSources workloadVertexSources(Workload& workload, const VertexPassDataSets& sets, uint32_t slot,
                                       const BufferPair& screenEdits);

/// True when every typed source and record the process pass reads is bound.
bool processSourcesComplete(const RSPVertexSources& sources);

class WorkloadVertexPass {
public:
    explicit WorkloadVertexPass(vlarn::RenderWorker* worker);
    ~WorkloadVertexPass();
    WorkloadVertexPass(const WorkloadVertexPass&) = delete;
    WorkloadVertexPass& operator=(const WorkloadVertexPass&) = delete;

    /// Uploads and binds the passes over every vertex of the workload in ring slot `slot` for the
    /// frame's weights (the world pass only for an interpolated frame), and points the processed
    /// vertices of `buffers` at the outputs. The draw data's own uploads are submitted already.
    VertexPassFrame prepare(Workload& workload, uint32_t slot, const VertexPassDataSets& sets,
                            const FrameWeights& weights, FramebufferWorkloadBuffers& buffers);

private:
    vlarn::RenderWorker* worker_;
    RSPProcessor processor_;
    RSPWorldProcessor worldProcessor_;
    std::vector<BufferUpload> uploads_;
    std::array<BufferPair, 4> screenEdits_;
    RSPVertexOutputs outputs_;
    // Last, so its thread stops before the buffers it may still be copying into are freed.
    BufferUploader uploader_;
};

} // namespace QELD
