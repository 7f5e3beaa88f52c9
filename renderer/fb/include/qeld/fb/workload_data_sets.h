#pragma once
// The per-workload data sets: before a frame's workloads are recorded, each set copies one kind of
// record of every workload of the frame into the array the GPU reads, blends the records that
// matching paired with the previous frame for the frame's weight, and uploads the arrays through
// its own uploader. Run on the workload thread only; the uploaders copy on their own threads.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "qeld/buffer_uploader.h"
#include "qeld/draw_data.h"
#include "qeld/fb/matching.h"
#include "qeld/workload.h"

namespace QELD {

/// What the workload queue hands every set for one frame.
struct WorkloadDataSetContext {
    /// The ring of workloads that the match state's slots index.
    Workload* workloads = nullptr;
    /// The frame's batch: its slots and per-slot match records.
    const WorkloadMatchState* matching = nullptr;
    /// On when the frame is interpolated.
    bool interpolate = false;
    /// The current-frame weight w and the previous-frame weight.
    float weight = 1.0f;
    float previousWeight = 0.0f;
    /// The output aspect factor.
    float aspect = 1.0f;
};

/// The family of the sets: an uploader of its own and the uploads of the frame.
class WorkloadDataSet {
public:
    static constexpr uint32_t SlotCount = WorkloadMatchState::SlotCount;

    WorkloadDataSet() = default;
    virtual ~WorkloadDataSet() = default;
    WorkloadDataSet(const WorkloadDataSet&) = delete;
    WorkloadDataSet& operator=(const WorkloadDataSet&) = delete;

    /// Makes a new uploader on `worker` (replacing the old one).
    void setup(vlarn::RenderWorker* worker);
    /// Stops the uploader and forgets the frame's uploads.
    void destroy();
    virtual void process(const WorkloadDataSetContext& context) = 0;
    /// Hands one upload per array of every processed workload to the uploader.
    void finish(vlarn::RenderWorker* worker, const WorkloadDataSetContext& context);
    /// Null before `setup`.
    BufferUploader* uploader() const { return uploader_.get(); }

protected:
    /// Appends the uploads of workload `slot`.
    virtual void addUploads(uint32_t slot, const Workload& workload, const WorkloadDataSetContext& context,
                            std::vector<BufferUpload>& uploads) = 0;
    static BufferUpload storageUpload(const void* data, uint64_t count, uint64_t stride, BufferPair& buffers);
    /// The slots of the frame that index the ring.
    static std::vector<uint32_t> frameSlots(const WorkloadDataSetContext& context);

private:
    std::unique_ptr<BufferUploader> uploader_;
    std::vector<BufferUpload> uploads_;
};

/// A set with one output record per workload slot of the ring.
template <typename OutputRecord>
class WorkloadSlotDataSet : public WorkloadDataSet {
public:
    using Output = OutputRecord;
    const Output& output(uint32_t slot) const { return outputs_[slot]; }

protected:
    std::array<Output, SlotCount> outputs_;
};

struct WorkloadTileOutput {
    std::vector<RecordBytes<64>> tiles;
    BufferPair buffers;
};

/// RDP tile records (the `RDPTile` layout of the raster shaders), scrolled for the weight.
class WorkloadTileSet : public WorkloadSlotDataSet<WorkloadTileOutput> {
public:
    void process(const WorkloadDataSetContext& context) override;

protected:
    void addUploads(uint32_t slot, const Workload& workload, const WorkloadDataSetContext& context,
                    std::vector<BufferUpload>& uploads) override;
};

struct WorkloadLookAtOutput {
    std::vector<RecordBytes<32>> lookAts;
    BufferPair buffers;
};

/// Look-at records (`RSPLookAt`), moved back along their deltas for the weight.
class WorkloadLookAtSet : public WorkloadSlotDataSet<WorkloadLookAtOutput> {
public:
    void process(const WorkloadDataSetContext& context) override;

protected:
    void addUploads(uint32_t slot, const Workload& workload, const WorkloadDataSetContext& context,
                    std::vector<BufferUpload>& uploads) override;
};

struct WorkloadWorldTransformOutput {
    /// Empty with interpolation off: the workload's own matrices serve.
    std::vector<mat4> world;
    std::vector<mat4> previousWorld;
    std::vector<mat4> inverseTransposes;
    BufferPair worldBuffers;
    BufferPair previousWorldBuffers;
    BufferPair inverseTransposeBuffers;
};

/// World matrices for the current and the previous weight, and their inverse transposes.
class WorkloadWorldTransformSet : public WorkloadSlotDataSet<WorkloadWorldTransformOutput> {
public:
    void process(const WorkloadDataSetContext& context) override;

protected:
    void addUploads(uint32_t slot, const Workload& workload, const WorkloadDataSetContext& context,
                    std::vector<BufferUpload>& uploads) override;
};

struct WorkloadProjectionOutput {
    /// Indexed by the workload's projection (transform) index.
    std::vector<mat4> view, projection, viewProjection;
    std::vector<mat4> previousView, previousProjection, previousViewProjection;
    BufferPair viewProjectionBuffers;
};

/// View and projection matrices: widened for the output aspect by each projection's aspect mode,
/// replaced by the workload's camera override for its group, blended for the weights where
/// matching paired the view, and multiplied into the view-projection matrices the GPU reads.
class WorkloadProjectionSet : public WorkloadSlotDataSet<WorkloadProjectionOutput> {
public:
    void process(const WorkloadDataSetContext& context) override;
    /// The horizontal factor of one projection of pair `pair` of `workload`: 1 / a for aspect mode
    /// 2, or for mode 0 when the projection's viewport covers the pair's width, is wider than tall
    /// and has no origin; else 1.
    static float horizontalFactor(const Workload& workload, uint32_t pair, const ProjectionRecord& projection,
                                  float aspect);

protected:
    void addUploads(uint32_t slot, const Workload& workload, const WorkloadDataSetContext& context,
                    std::vector<BufferUpload>& uploads) override;
};

} // namespace QELD
