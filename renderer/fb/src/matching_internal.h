#pragma once
// Bounds-checked reads of a workload's lists and the matching's thread-local scratch lists.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qeld/fb/matching.h"

namespace QELD::detail {

inline const mat4& matrixAt(const std::vector<mat4>& list, uint32_t index) {
    static const mat4 identity = mat4::identity();
    return index < list.size() ? list[index] : identity;
}

/// The group of entry `index` of a group-index list; the default group when either is out of range.
inline const MatrixGroup& groupAt(const Workload& w, const std::vector<uint32_t>& groupIndices, uint32_t index) {
    static const MatrixGroup fallback;
    if (index >= groupIndices.size()) return fallback;
    const uint32_t g = groupIndices[index];
    return g < w.drawData.groups.size() ? w.drawData.groups[g] : fallback;
}

inline const MatrixGroup& modelGroup(const Workload& w, uint32_t t) { return groupAt(w, w.drawData.transformGroupIndices, t); }
inline const MatrixGroup& viewGroup(const Workload& w, uint32_t v) { return groupAt(w, w.drawData.projectionGroupIndices, v); }

/// The projection a reference names, or null.
inline const ProjectionRecord* projectionOf(const Workload* ring, const ProjectionRef& r) {
    if (r.slot >= WorkloadMatchState::SlotCount) return nullptr;
    const Workload& w = ring[r.slot];
    if (r.pair >= w.framebufferPairs.size()) return nullptr;
    const FramebufferPair& pair = w.framebufferPairs[r.pair];
    return r.projection < pair.projections.size() ? &pair.projections[r.projection] : nullptr;
}

struct Pair32 {
    uint32_t current;
    uint32_t previous;
};

struct TransformRange {
    uint32_t slot;
    uint32_t first;
    uint32_t last;
};

struct TileRange {
    uint32_t slot;
    uint32_t first;
    uint32_t count;
    uint8_t automatic;
};

struct ScoredPair {
    uint32_t current;
    uint32_t previous;
    float score;
};

/// A sort key and the position of what it sorts.
struct KeyIndex {
    uint64_t key;
    uint32_t index;
};

/// Scratch lists of one thread, kept and reused between batches.
struct MatchScratch {
    DeltaUploadMap deltas;
    std::vector<Pair32> slotPairs;
    std::vector<ScoredPair> groupCandidates;
    std::vector<bool> usedCurrent;
    std::vector<bool> usedPrevious;
    std::vector<BufferUpload> uploads;
    std::vector<DrawCallEntry> previousEntries;
    std::vector<DrawCallEntry> entryScratch;
    std::vector<KeyIndex> entryKeys, entryKeyScratch;
    std::vector<TransformRange> currentRanges, previousRanges;
    std::vector<TileRange> currentTiles, previousTiles;
    std::vector<uint32_t> currentLookAts, previousLookAts;
    std::vector<uint64_t> transformPairs, tilePairs, lookAtPairs;
    std::vector<uint64_t> sortScratch;
    std::vector<ScoredPair> transformCandidates;
    std::vector<ScoredPair> candidateScratch;
};

MatchScratch& matchScratch();

/// Stable LSD radix sort of `values` by the unsigned key `key(value)`, a byte at a time, skipping
/// bytes that are 0 in every key; `scratch` is resized as needed.
template <typename T, typename Key>
void radixSortBy(std::vector<T>& values, std::vector<T>& scratch, Key key) {
    using K = decltype(key(values[0]));
    K any = 0;
    for (const T& v : values) any |= key(v);
    scratch.resize(values.size());
    T* from = values.data();
    T* to = scratch.data();
    bool inScratch = false;
    for (uint32_t shift = 0; shift < 8 * sizeof(K); shift += 8) {
        if (((any >> shift) & 0xFF) == 0) continue;
        size_t counts[257] = {};
        for (size_t i = 0; i < values.size(); i++) counts[((key(from[i]) >> shift) & 0xFF) + 1]++;
        for (int b = 0; b < 256; b++) counts[b + 1] += counts[b];
        for (size_t i = 0; i < values.size(); i++) to[counts[(key(from[i]) >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
        inScratch = !inScratch;
    }
    if (inScratch) std::copy(scratch.begin(), scratch.end(), values.begin());
}

} // namespace QELD::detail
