#include "qeld/fb/workload_data_sets.h"

#include <cstddef>
#include <cstring>

#include "qeld/fb/matrix_math.h"
#include "qeld/fb/transform_interpolation.h"
#include "shaders/raster_records.h"

namespace QELD {

namespace {

static_assert(sizeof(RDPTile) == 64 && offsetof(RDPTile, shifts) == 28 && offsetof(RDPTile, uls) == 36 &&
              offsetof(RDPTile, lrt) == 48);

/// The two vectors of an `RSPLookAt`, each three floats and a pad.
constexpr size_t LookAtXOffset = 0;
constexpr size_t LookAtYOffset = 16;

/// The matched transform at weight t; at exactly 1 the newest matrix itself (a decomposition and
/// composition would round it).
mat4 transformAtWeight(const TransformInterpolation& entry, float t, const mat4& previous, const mat4& newest) {
    return t == 1.0f ? newest : TransformInterpolation::interpolate(entry, t, previous, newest, true);
}

const WorkloadMatch* validMatch(const WorkloadDataSetContext& context, uint32_t slot) {
    if (!context.interpolate || context.matching == nullptr || slot >= context.matching->matches.size()) return nullptr;
    const WorkloadMatch& match = context.matching->matches[slot];
    return match.valid ? &match : nullptr;
}

} // namespace

void WorkloadDataSet::setup(vlarn::RenderWorker* worker) {
    uploader_.reset();
    uploader_ = std::make_unique<BufferUploader>(worker);
}

void WorkloadDataSet::destroy() {
    uploader_.reset();
    uploads_.clear();
}

void WorkloadDataSet::finish(vlarn::RenderWorker* worker, const WorkloadDataSetContext& context) {
    uploads_.clear();
    for (uint32_t slot : frameSlots(context)) addUploads(slot, context.workloads[slot], context, uploads_);
    if (uploader_ != nullptr && !uploads_.empty()) uploader_->submitUploads(worker, uploads_);
}

BufferUpload WorkloadDataSet::storageUpload(const void* data, uint64_t count, uint64_t stride, BufferPair& buffers) {
    BufferUpload upload;
    upload.data = data;
    upload.first = 0;
    upload.count = count;
    upload.stride = stride;
    upload.usageFlags = vlarn::RenderBufferFlag::STORAGE;
    upload.bufferPair = &buffers;
    return upload;
}

std::vector<uint32_t> WorkloadDataSet::frameSlots(const WorkloadDataSetContext& context) {
    std::vector<uint32_t> slots;
    if (context.workloads == nullptr || context.matching == nullptr) return slots;
    for (uint32_t slot : context.matching->workloadSlots) {
        if (slot < SlotCount) slots.push_back(slot);
    }
    return slots;
}

void WorkloadTileSet::process(const WorkloadDataSetContext& context) {
    const float w = context.weight;
    for (uint32_t slot : frameSlots(context)) {
        const Workload& workload = context.workloads[slot];
        Output& out = outputs_[slot];
        out.tiles.assign(workload.drawData.tileParams.begin(), workload.drawData.tileParams.end());
        const WorkloadMatch* match = validMatch(context, slot);
        if (match == nullptr) continue;
        const size_t count = std::min(out.tiles.size(), match->tileInterp.size());
        for (size_t i = 0; i < count; i++) {
            const TileInterpolation& entry = match->tileInterp[i];
            if (!entry.matched) continue;
            RDPTile tile;
            std::memcpy(&tile, out.tiles[i].bytes, sizeof(tile));
            float* corners[4] = {&tile.uls, &tile.ult, &tile.lrs, &tile.lrt};
            // Both forms are exact at w = 1: the current frame's values come out unchanged.
            for (int k = 0; k < 4; k++) *corners[k] = entry.start[k] * (1.0f - w) + entry.end[k] * w;
            tile.shifts *= w + entry.scale[0] * (1.0f - w);
            tile.shiftt *= w + entry.scale[1] * (1.0f - w);
            std::memcpy(out.tiles[i].bytes, &tile, sizeof(tile));
        }
    }
}

void WorkloadTileSet::addUploads(uint32_t slot, const Workload&, const WorkloadDataSetContext&,
                                 std::vector<BufferUpload>& uploads) {
    Output& out = outputs_[slot];
    uploads.push_back(storageUpload(out.tiles.data(), out.tiles.size(), sizeof(RDPTile), out.buffers));
}

void WorkloadLookAtSet::process(const WorkloadDataSetContext& context) {
    const float back = 1.0f - context.weight;
    for (uint32_t slot : frameSlots(context)) {
        const Workload& workload = context.workloads[slot];
        Output& out = outputs_[slot];
        out.lookAts.assign(workload.drawData.lookAts.begin(), workload.drawData.lookAts.end());
        const WorkloadMatch* match = validMatch(context, slot);
        if (match == nullptr) continue;
        const size_t count = std::min(out.lookAts.size(), match->lookAtDeltas.size());
        for (size_t i = 0; i < count; i++) {
            const LookAtDelta& entry = match->lookAtDeltas[i];
            if (!entry.matched) continue;
            float x[3], y[3];
            std::memcpy(x, out.lookAts[i].bytes + LookAtXOffset, sizeof(x));
            std::memcpy(y, out.lookAts[i].bytes + LookAtYOffset, sizeof(y));
            for (int k = 0; k < 3; k++) {
                x[k] -= back * entry.delta[k];
                y[k] -= back * entry.delta[4 + k];
            }
            std::memcpy(out.lookAts[i].bytes + LookAtXOffset, x, sizeof(x));
            std::memcpy(out.lookAts[i].bytes + LookAtYOffset, y, sizeof(y));
        }
    }
}

void WorkloadLookAtSet::addUploads(uint32_t slot, const Workload&, const WorkloadDataSetContext&,
                                   std::vector<BufferUpload>& uploads) {
    Output& out = outputs_[slot];
    uploads.push_back(storageUpload(out.lookAts.data(), out.lookAts.size(), 32, out.buffers));
}

void WorkloadWorldTransformSet::process(const WorkloadDataSetContext& context) {
    for (uint32_t slot : frameSlots(context)) {
        const Workload& workload = context.workloads[slot];
        const std::vector<mat4>& source = workload.drawData.transforms;
        Output& out = outputs_[slot];
        if (context.interpolate) {
            out.world = source;
            out.previousWorld = source;
            const WorkloadMatch* match = validMatch(context, slot);
            const std::vector<mat4>* previous =
                match != nullptr && match->prevSlot < SlotCount ? &context.workloads[match->prevSlot].drawData.transforms
                                                                : nullptr;
            const size_t count = match != nullptr ? std::min(source.size(), match->modelInterp.size()) : 0;
            for (size_t i = 0; i < count; i++) {
                const TransformInterpolation& entry = match->modelInterp[i];
                if (!entry.matched || entry.previousIndex >= previous->size()) continue;
                const mat4& before = (*previous)[entry.previousIndex];
                out.world[i] = transformAtWeight(entry, context.weight, before, source[i]);
                out.previousWorld[i] = transformAtWeight(entry, context.previousWeight, before, source[i]);
            }
        } else {
            out.world.clear();
            out.previousWorld.clear();
        }
        const std::vector<mat4>& world = context.interpolate ? out.world : source;
        out.inverseTransposes.resize(world.size());
        for (size_t i = 0; i < world.size(); i++) out.inverseTransposes[i] = Matrix4x4::inverseTranspose(world[i]);
    }
}

void WorkloadWorldTransformSet::addUploads(uint32_t slot, const Workload& workload,
                                           const WorkloadDataSetContext& context, std::vector<BufferUpload>& uploads) {
    Output& out = outputs_[slot];
    const std::vector<mat4>& source = workload.drawData.transforms;
    const std::vector<mat4>& world = context.interpolate ? out.world : source;
    const std::vector<mat4>& previous = context.interpolate ? out.previousWorld : source;
    uploads.push_back(storageUpload(world.data(), world.size(), sizeof(mat4), out.worldBuffers));
    uploads.push_back(storageUpload(previous.data(), previous.size(), sizeof(mat4), out.previousWorldBuffers));
    uploads.push_back(storageUpload(out.inverseTransposes.data(), out.inverseTransposes.size(), sizeof(mat4),
                                    out.inverseTransposeBuffers));
}

} // namespace QELD
