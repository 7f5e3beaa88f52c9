/*
 * Builds the per-workload arrays of tiles, look-at vectors, world matrices and projections for one
 * output frame, and hands them to a buffer uploader. A set's process step copies the recorded data
 * into its own output for a slot, then replaces matched entries by values blended between the
 * previous workload and this one at the context's weight. The finish step walks the same slots and
 * collects upload records that point into those outputs, or into the workload itself, so process
 * has to run first and with the same context. Entries without a usable match keep their recorded
 * values.
 */
#include "qeld/fb/workload_data_sets.h"

#include <cstddef>
#include <cstring>

#include "qeld/fb/matrix_math.h"
#include "qeld/fb/pair_placement.h"
#include "qeld/fb/transform_interpolation.h"
#include "shaders/raster_records.h"

namespace QELD {

namespace {

// Tiles are copied to and from raw byte records and uploaded with a 64-byte stride, so a change of
// size or field position must stop the build here.
static_assert(sizeof(RDPTile) == 64 && offsetof(RDPTile, shifts) == 28 && offsetof(RDPTile, uls) == 36 &&
              offsetof(RDPTile, lrt) == 48);

/// The two vectors of an `RSPLookAt`, each three floats and a pad.
constexpr size_t LookAtXOffset = 0;
// The second vector begins after the first one's three floats and pad: 4 x 4 = 16 bytes.
constexpr size_t LookAtYOffset = 16;

/// The matched transform at weight t; at exactly 1 the newest matrix itself (a decomposition and
/// composition would round it).
mat4 transformAtWeight(const TransformInterpolation& entry, float t, const mat4& previous, const mat4& newest) {
    // The comparison with 1 is exact on purpose: a weight even slightly below it goes through the
    // interpolation.
    return t == 1.0f ? newest : TransformInterpolation::interpolate(entry, t, previous, newest, true);
}

// Null covers interpolation being off, no matching, a slot past the match list and a match marked
// invalid. Callers treat all four alike and leave the recorded values in place.
const WorkloadMatch* validMatch(const WorkloadDataSetContext& context, uint32_t slot) {
    if (!context.interpolate || context.matching == nullptr || slot >= context.matching->matches.size()) return nullptr;
    const WorkloadMatch& match = context.matching->matches[slot];
    return match.valid ? &match : nullptr;
}

} // namespace

// The old uploader is destroyed before its replacement is built; the assignment alone would have
// both alive for a moment.
void WorkloadDataSet::setup(vlarn::RenderWorker* worker) {
    uploader_.reset();
    uploader_ = std::make_unique<BufferUploader>(worker);
}

// The upload list goes too, since its records hold raw pointers to data and buffers they do not
// own.
void WorkloadDataSet::destroy() {
    uploader_.reset();
    uploads_.clear();
}

// Gathers the uploads of all slots into one submission. The records point at live vectors, so
// nothing may resize or free these between collection and the uploader's reading of them. Before
// setup, or after destroy, the list is still built but not submitted.
void WorkloadDataSet::finish(vlarn::RenderWorker* worker, const WorkloadDataSetContext& context) {
    uploads_.clear();
    for (uint32_t slot : frameSlots(context)) addUploads(slot, context.workloads[slot], context, uploads_);
    if (uploader_ != nullptr && !uploads_.empty()) uploader_->submitUploads(worker, uploads_);
}

// Describes a whole-array upload starting at element 0; `count` is in elements and `stride` in
// bytes. Only the pointer is stored here, so the caller's array must outlive the record.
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

// The common gate for process and finish: callers index the workloads and their outputs by these
// slots without checking again. Missing workloads or matching give an empty list, which turns the
// callers' loops into no-ops. Order and duplicates are kept as they come.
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
        // Starting from the recorded tiles on each run keeps blends from piling up when the same
        // workload is processed again at another weight.
        out.tiles.assign(workload.drawData.tileParams.begin(), workload.drawData.tileParams.end());
        const WorkloadMatch* match = validMatch(context, slot);
        if (match == nullptr) continue;
        // The lists may differ in length; tiles beyond the shorter one stay as recorded.
        const size_t count = std::min(out.tiles.size(), match->tileInterp.size());
        for (size_t i = 0; i < count; i++) {
            const TileInterpolation& entry = match->tileInterp[i];
            if (!entry.matched) continue;
            RDPTile tile;
            // The tile is edited in a typed local copy and written back below, because the output
            // stores plain bytes.
            std::memcpy(&tile, out.tiles[i].bytes, sizeof(tile));
            float* corners[4] = {&tile.uls, &tile.ult, &tile.lrs, &tile.lrt};
            // Both forms are exact at w = 1: the current frame's values come out unchanged.
            for (int k = 0; k < 4; k++) *corners[k] = entry.start[k] * (1.0f - w) + entry.end[k] * w;
            // The corners above are rebuilt from the match, whereas the shifts are scaled from
            // their recorded value by a factor running from `scale` at weight 0 to 1 at weight 1.
            // With scale 0.5 and weight 0.25 the factor is 0.25 + 0.5 x 0.75 = 0.625.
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
    // The share of the change to take back: the recorded vectors are the newest, so weight 1
    // subtracts nothing and weight 0 the full delta.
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
                // A component of 1.0 with delta 0.4 at weight 0.25 becomes 1.0 - 0.75 x 0.4 = 0.7.
                // The result is not renormalised here.
                x[k] -= back * entry.delta[k];
                // The delta is laid out like the record, so Y starts at element 4 and element 3,
                // the pad, is skipped.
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
    // The stride of 32 bytes spans both vectors with their pads, 2 x 16.
    uploads.push_back(storageUpload(out.lookAts.data(), out.lookAts.size(), 32, out.buffers));
}

void WorkloadWorldTransformSet::process(const WorkloadDataSetContext& context) {
    for (uint32_t slot : frameSlots(context)) {
        const Workload& workload = context.workloads[slot];
        const std::vector<mat4>& source = workload.drawData.transforms;
        Output& out = outputs_[slot];
        if (context.interpolate) {
            // Both outputs begin as the newest matrices, so an unmatched transform has the same
            // current and previous position and shows no motion.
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
                // The two results come from the same pair of matrices at two weights. Their
                // difference is therefore the motion between two output frames, not between two
                // workloads.
                out.world[i] = transformAtWeight(entry, context.weight, before, source[i]);
                out.previousWorld[i] = transformAtWeight(entry, context.previousWeight, before, source[i]);
            }
        } else {
            // Without interpolation no copy is kept; the recorded matrices are read directly, here
            // and in `addUploads`.
            out.world.clear();
            out.previousWorld.clear();
        }
        const std::vector<mat4>& world = context.interpolate ? out.world : source;
        out.inverseTransposes.resize(world.size());
        // Derived from the blended matrices rather than blended themselves, so that they stay
        // consistent with the world transforms uploaded beside them.
        for (size_t i = 0; i < world.size(); i++) out.inverseTransposes[i] = Matrix4x4::inverseTranspose(world[i]);
    }
}

void WorkloadWorldTransformSet::addUploads(uint32_t slot, const Workload& workload,
                                           const WorkloadDataSetContext& context, std::vector<BufferUpload>& uploads) {
    Output& out = outputs_[slot];
    const std::vector<mat4>& source = workload.drawData.transforms;
    // This choice must mirror the one in `process`: with interpolation off the output vectors are
    // empty and the uploads point into the workload's own transforms, which then have to stay
    // unchanged until they are read.
    const std::vector<mat4>& world = context.interpolate ? out.world : source;
    const std::vector<mat4>& previous = context.interpolate ? out.previousWorld : source;
    uploads.push_back(storageUpload(world.data(), world.size(), sizeof(mat4), out.worldBuffers));
    uploads.push_back(storageUpload(previous.data(), previous.size(), sizeof(mat4), out.previousWorldBuffers));
    uploads.push_back(storageUpload(out.inverseTransposes.data(), out.inverseTransposes.size(), sizeof(mat4),
                                    out.inverseTransposeBuffers));
}

// The factor applied to a projection's horizontal scale. The group's aspect mode decides first: 2
// forces the squeeze, 1 forbids it, and other values leave it to the test of the covered area
// below.
float WorkloadProjectionSet::horizontalFactor(const Workload& workload, uint32_t pair,
                                              const ProjectionRecord& projection, float aspect) {
    const DrawData& data = workload.drawData;
    const uint32_t index = projection.projectionIndex;
    // An aspect of 4/3 gives 0.75; zero or a negative aspect gives 1, which also avoids the
    // division by zero.
    const float squeeze = aspect > 0.0f ? 1.0f / aspect : 1.0f;
    uint8_t mode = 0;
    if (index < data.projectionGroupIndices.size() && data.projectionGroupIndices[index] < data.groups.size()) {
        mode = data.groups[data.projectionGroupIndices[index]].settings[Aspect];
    }
    if (mode == 2) return squeeze;
    if (mode == 1) return 1.0f;
    // Clip ratios are stored four per projection, so index 2 needs elements 8 to 11 and a size of
    // at least 12. The widening to `size_t` keeps the product from wrapping. Any missing record
    // means no squeeze.
    if (index >= data.viewports.size() || size_t(index) * 4 + 4 > data.clipRatioSets.size() ||
        index >= data.viewportOrigins.size() || pair >= workload.framebufferPairs.size()) {
        return 1.0f;
    }
    const int16_t ratios[4] = {data.clipRatioSets[index * 4], data.clipRatioSets[index * 4 + 1],
                               data.clipRatioSets[index * 4 + 2], data.clipRatioSets[index * 4 + 3]};
    const FixedRect area = viewportRectangle(data.viewports[index], ratios, projection.scissor);
    const FixedRect& pairScissor = workload.framebufferPairs[pair].scissor;
    // Squeezes only a view that spans the pair's scissor from left to right, is wider than tall
    // and has no viewport origin set. An area from 0 to 320 over a scissor of the same width
    // qualifies if its height is below 320; one from 0 to 160 does not.
    const bool fullWidth = !area.isEmpty() && !pairScissor.isNull() && area.left <= pairScissor.left &&
                           area.right >= pairScissor.right && area.right - area.left > area.bottom - area.top &&
                           data.viewportOrigins[index] == NoOrigin;
    return fullWidth ? squeeze : 1.0f;
}

void WorkloadProjectionSet::process(const WorkloadDataSetContext& context) {
    // `frameSlots` makes the same test, but the group loops further down dereference the matching
    // themselves.
    if (context.workloads == nullptr || context.matching == nullptr) return;
    for (uint32_t slot : frameSlots(context)) {
        const DrawData& data = context.workloads[slot].drawData;
        Output& out = outputs_[slot];
        // Seeds the outputs with the recorded matrices, so a projection that the group loops skip
        // or never name still has valid content.
        out.view = data.views;
        out.projection = data.projections;
        out.viewProjection = data.projectionTransforms;
        out.previousView = data.views;
        out.previousProjection = data.projections;
        out.previousViewProjection = data.projectionTransforms;
    }
    for (const std::vector<ProjectionGroup>* groups : {&context.matching->groups1, &context.matching->groups2}) {
        for (const ProjectionGroup& group : *groups) {
            for (const ProjectionRef& ref : group) {
                if (ref.slot >= SlotCount) continue;
                const Workload& workload = context.workloads[ref.slot];
                const DrawData& data = workload.drawData;
                if (ref.pair >= workload.framebufferPairs.size()) continue;
                const FramebufferPair& pair = workload.framebufferPairs[ref.pair];
                if (ref.projection >= pair.projectionCount) continue;
                const ProjectionRecord& record = pair.projections[ref.projection];
                const uint32_t index = record.projectionIndex;
                Output& out = outputs_[ref.slot];
                if (record.scissor.isNull() || index >= out.view.size() || index >= out.projection.size() ||
                    index >= out.viewProjection.size()) {
                    continue;
                }
                const float l = horizontalFactor(workload, ref.pair, record, context.aspect);
                // Read from the recorded data and not from the output, so a projection listed
                // twice is recomputed instead of being squeezed twice.
                mat4 view = data.views[index];
                mat4 projection = data.projections[index];
                const CameraOverride& camera = workload.cameraOverride;
                // The camera replaces matrices only for type 1 projections of its own group.
                const bool overridden = camera.active && record.type == 1 && index < data.projectionGroupIndices.size() &&
                                        data.projectionGroupIndices[index] == camera.groupIndex;
                if (overridden) {
                    view = camera.view;
                    projection = camera.projection;
                }
                // Column 0 feeds clip-space x: with a factor of 0.75 an x of 0.8 lands at 0.6. It
                // comes after the camera override, so a replaced projection is squeezed as well.
                for (int row = 0; row < 4; row++) projection[row][0] *= l;
                mat4 previousView = view, previousProjection = projection;
                // An active camera switches interpolation off for all projections of the workload,
                // not just the overridden ones; their previous matrices then equal the current
                // ones.
                const WorkloadMatch* match = camera.active ? nullptr : validMatch(context, ref.slot);
                const TransformInterpolation* entry =
                    match != nullptr && index < match->viewInterp.size() && match->viewInterp[index].matched
                        ? &match->viewInterp[index]
                        : nullptr;
                const DrawData* previousData =
                    entry != nullptr && match->prevSlot < SlotCount ? &context.workloads[match->prevSlot].drawData : nullptr;
                if (previousData != nullptr && entry->previousIndex < previousData->views.size() &&
                    entry->previousIndex < previousData->projections.size()) {
                    const mat4& before = previousData->views[entry->previousIndex];
                    // Kept apart because `view` is overwritten next, while the previous view must
                    // still be blended from the unblended newest matrix.
                    const mat4 newest = view;
                    view = transformAtWeight(*entry, context.weight, before, newest);
                    previousView = transformAtWeight(*entry, context.previousWeight, before, newest);
                    // A view record whose perspective flag is set marks a projection that changed.
                    if (entry->perspectiveFlag != 0) {
                        mat4 earlier = previousData->projections[entry->previousIndex];
                        // The earlier projection gets the same factor, so the blend covers only
                        // what changed in the projection and not the squeeze.
                        for (int row = 0; row < 4; row++) earlier[row][0] *= l;
                        const mat4 current = projection;
                        for (int row = 0; row < 4; row++) {
                            for (int column = 0; column < 4; column++) {
                                const float a = earlier[row][column], b = current[row][column];
                                // Elements are blended linearly: from 1.0 to 2.0, a weight of 0.5
                                // gives 1.5 and a previous weight of 0.25 gives 1.25.
                                projection[row][column] = a + (b - a) * context.weight;
                                previousProjection[row][column] = a + (b - a) * context.previousWeight;
                            }
                        }
                    } else {
                        previousProjection = projection;
                    }
                }
                out.view[index] = view;
                out.projection[index] = projection;
                out.previousView[index] = previousView;
                out.previousProjection[index] = previousProjection;
                // Multiplied anew from the final view and projection, replacing the seeded
                // product, which would lack the squeeze, camera and blend.
                out.viewProjection[index] = Matrix4x4::multiply(view, projection);
                out.previousViewProjection[index] = Matrix4x4::multiply(previousView, previousProjection);
            }
        }
    }
}

// Only the current combined matrices are uploaded here; the separate and previous ones stay in the
// output.
void WorkloadProjectionSet::addUploads(uint32_t slot, const Workload&, const WorkloadDataSetContext&,
                                       std::vector<BufferUpload>& uploads) {
    Output& out = outputs_[slot];
    uploads.push_back(storageUpload(out.viewProjection.data(), out.viewProjection.size(), sizeof(mat4),
                                    out.viewProjectionBuffers));
}

} // namespace QELD
