/*
 * Turns a recorded workload into the flat input from which its framebuffer pairs are drawn.
 * buildFramebufferInput copies viewports, tiles and draw calls out of the packed records and cuts
 * back draws whose indices run past the list. addFramebufferOperations then gives each pair the
 * tile copies it starts with, so it needs the pairs to be built already. When a workload is drawn
 * in several passes, refreshTileHashes brings in texture hashes computed after the input was
 * built. The input keeps pointers to the workload's snapshots and to the framebuffer manager, so
 * both must outlive its use.
 */
#include "qeld/dl/framebuffer_input.h"

#include <algorithm>

#include "qeld/dl/draw_call_record.h"
#include "dl_internal.h"

namespace QELD {

namespace {

// Maps 0-255 to 0.0-1.0, with 255 giving exactly 1.0.
float4 colorOf(const u8x4& c) {
    return {c.v[0] / 255.0f, c.v[1] / 255.0f, c.v[2] / 255.0f, c.v[3] / 255.0f};
}

} // namespace

// The flags pass must have run on the workload first, because each draw takes its shader key from
// the list made there.
void buildFramebufferInput(const Workload& workload, FramebufferWorkloadInput& input) {
    const DrawData& data = workload.drawData;
    input.workloadId = workload.workloadId;
    input.ramSnapshots = &workload.framebufferSnapshots;
    // The input object is reused from workload to workload, so every list is emptied first;
    // entries left over would shift the indices stored below.
    input.drawCalls.clear();
    input.viewports.clear();
    input.pairs.clear();
    input.tileSources.clear();
    input.rdpTiles.clear();
    input.rawPositions.clear();
    input.rawTexcoords.clear();
    input.rawColors.clear();
    input.faceIndices.clear();
    input.ramUploads.clear();
    input.buffers = {};
    input.tiles = {};

    for (uint32_t v = 0; v < data.viewports.size(); v++) {
        PairViewport viewport;
        viewport.viewport = data.viewports[v];
        // A viewport with no recorded origin or clip ratios keeps the defaults of PairViewport.
        if (v < data.viewportOrigins.size()) viewport.origin = data.viewportOrigins[v];
        // Each viewport owns four ratios in a row: viewport 2 uses entries 8 to 11 and needs at
        // least 12 in the list.
        if (4 * (uint64_t(v) + 1) <= data.clipRatioSets.size()) {
            std::copy_n(&data.clipRatioSets[4 * v], 4, viewport.clipRatios);
        }
        input.viewports.push_back(viewport);
    }

    // Both lists run parallel to the recorded textures, so a draw's firstTile indexes them without
    // translation.
    input.tileSources.resize(data.textures.size());
    input.rdpTiles.resize(data.textures.size());
    for (uint32_t t = 0; t < data.textures.size(); t++) {
        const TextureRecord r = readRecord<TextureRecord>(data.textures[t]);
        input.rdpTiles[t] = rdpTileRecord(r.tile);
        GPUTileSource& source = input.tileSources[t];
        source.valid = r.sampled != 0;
        source.framebufferTile = r.fromTileCopy != 0;
        source.hash = r.hash;
        // For a tile made by a tile copy the record's hash field holds the copy's id; other tiles
        // get 0 here.
        source.tileCopyId = r.fromTileCopy != 0 ? r.hash : 0;
        source.width = r.copyWidth;
        source.height = r.copyHeight;
    }

    // Draw index n is the n-th constant record and shader key: the order of the flags pass.
    const uint32_t pairCount = std::min<uint32_t>(workload.framebufferPairCount, uint32_t(workload.framebufferPairs.size()));
    // Counts accepted draws only. setDrawCallFlags walks the pairs in the same order and skips the
    // same out-of-range indices; if either loop changed alone, draws would get each other's keys.
    uint32_t drawIndex = 0;
    for (uint32_t p = 0; p < pairCount; p++) {
        const FramebufferPair& pair = workload.framebufferPairs[p];
        PairInput& pairInput = input.pairs.emplace_back();
        pairInput.scissor = pair.scissor;
        for (uint32_t k = 0; k < pair.projectionCount; k++) {
            const ProjectionRecord& projection = pair.projections[k];
            PairProjection& projectionInput = pairInput.projections.emplace_back();
            projectionInput.type = projection.type;
            projectionInput.viewportIndex = projection.projectionIndex;
            projectionInput.scissor = projection.scissor;
            // Perspective and orthographic draws refer to vertices by index, while the other types
            // get their own copies of the vertices.
            const bool indexed = projection.type == Perspective || projection.type == Orthographic;
            for (const uint32_t index : projection.drawCalls) {
                if (index >= data.drawCalls.size()) continue;
                const DrawCallRecord d = readRecord<DrawCallRecord>(data.drawCalls[index]);
                PairDrawCall call;
                call.drawIndex = drawIndex;
                call.triangleCount = d.head.triangleCount;
                call.rect = d.rectangle.rect;
                call.rectLeftOrigin = d.rectangle.leftOrigin;
                call.rectRightOrigin = d.rectangle.rightOrigin;
                call.scissor = d.scissor;
                call.scissorLeftOrigin = d.scissorLeftOrigin;
                call.scissorRightOrigin = d.scissorRightOrigin;
                if (drawIndex < workload.drawCallKeys.size()) call.params = workload.drawCallKeys[drawIndex];
                call.fillValue = d.fillColor;
                call.firstTile = d.head.firstTile;
                call.tileCount = d.head.tileCount;
                // A draw whose face indices run past the list keeps only the whole triangles there.
                const uint64_t first = d.head.firstFaceIndex;
                // A first index past the end counts as nothing available, which keeps the unsigned
                // subtraction from wrapping.
                const uint64_t available = first < data.triangleIndices.size() ? data.triangleIndices.size() - first : 0;
                // With 16 indices in the list and a first index of 6, 10 are left, so at most 3
                // triangles are drawn.
                const uint32_t triangles = uint32_t(std::min<uint64_t>(d.head.triangleCount, available / 3));
                call.triangleCount = triangles;
                if (indexed) {
                    // The position is in the input's own list, which holds the indices in drawing
                    // order and can differ from the recorded position.
                    call.firstFaceIndex = uint32_t(input.faceIndices.size());
                    input.faceIndices.insert(input.faceIndices.end(), data.triangleIndices.begin() + first,
                                             data.triangleIndices.begin() + first + 3 * triangles);
                } else {
                    call.firstRawVertex = uint32_t(input.rawPositions.size());
                    // Vertices are written out per corner without sharing: two triangles add six
                    // entries to each raw list.
                    for (uint64_t i = first; i < first + 3 * triangles; i++) {
                        const uint32_t v = data.triangleIndices[i];
                        // An index missing from any of the three lists gives a zero vertex instead
                        // of being skipped, so the raw lists stay equally long and later corners
                        // keep their place.
                        const bool known = v < data.clipPositions.size() && v < data.texcoords.size() &&
                                           v < data.colors.size();
                        input.rawPositions.push_back(known ? data.clipPositions[v] : float4{});
                        input.rawTexcoords.push_back(known ? data.texcoords[v] : float2{});
                        input.rawColors.push_back(known ? colorOf(data.colors[v]) : float4{});
                    }
                }
                // Rectangles and raw triangles leave the projection's scissor to their draws'.
                if (projection.scissor.isNull() && !d.scissor.isNull()) projectionInput.scissor.merge(d.scissor);
                // Taken before the push, so the size is the index this call is about to get.
                projectionInput.drawCalls.push_back(uint32_t(input.drawCalls.size()));
                input.drawCalls.push_back(call);
                drawIndex++;
            }
        }
    }
}

// Called between passes, once the next pass's textures are hashed. It changes hashes only, so tile
// indices in the draws stay valid.
void refreshTileHashes(const Workload& workload, FramebufferWorkloadInput& input) {
    const std::vector<RecordBytes<72>>& textures = workload.drawData.textures;
    for (size_t t = 0; t < textures.size() && t < input.tileSources.size(); t++) {
        GPUTileSource& source = input.tileSources[t];
        // Framebuffer tiles are passed over, since they are identified by their copy id.
        if (!source.framebufferTile) source.hash = readRecord<TextureRecord>(textures[t]).hash;
    }
}

void pairStartOperations(const Workload& workload, size_t p, std::span<const FramebufferOperation> operations,
                         std::vector<FramebufferOperation>& out) {
    // Emptied before the range check, so a pair that doesn't exist gives an empty list and not the
    // previous contents.
    out.clear();
    if (p >= workload.framebufferPairs.size()) return;
    // The draw data's list may hold neutral entries first.
    const size_t listed = workload.drawData.tileCopies.size();
    // The operations match the end of the recorded list: with 5 listed and 3 operations the offset
    // is 2, so index 2 takes operation 0 and index 1 is dropped. The min keeps the offset at 0 if
    // there are more operations than entries.
    const size_t offset = listed - std::min(listed, operations.size());
    for (const uint32_t index : workload.framebufferPairs[p].tileCopies) {
        if (index >= offset && index - offset < operations.size()) out.push_back(operations[index - offset]);
    }
}

// Returns whether any pair starts with a tile copy, which fullSync uses to decide if it must wait
// for the workload's frames. Repeating the call for a later pass is fine, because each pair's list
// is replaced and not extended.
bool addFramebufferOperations(const Workload& workload, std::span<const FramebufferOperation> operations,
                              FramebufferManager& manager, FramebufferWorkloadInput& input) {
    input.framebufferManager = &manager;
    bool any = false;
    for (size_t p = 0; p < input.pairs.size(); p++) {
        pairStartOperations(workload, p, operations, input.pairs[p].operations);
        any = any || !input.pairs[p].operations.empty();
    }
    return any;
}

} // namespace QELD
