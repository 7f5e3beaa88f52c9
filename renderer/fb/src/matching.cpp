/*
 * Pairs the workloads of one batch with those of the batch before and derives interpolation data
 * and per-vertex deltas from each pair. groupProjections has to run first: it stores the slots,
 * groups similar projections and sizes the match table. matchWorkloads then matches model
 * transforms by identifier, matches projection groups by distance, and uploads the delta arrays of
 * the slots that were flagged on the way. Both batches are read from the same ring, so the
 * previous workloads must still be intact at that point. Working memory is per thread.
 */
#include <algorithm>
#include <cmath>

#include <xxhash.h>

#include "matching_internal.h"

namespace QELD {

using namespace detail;

namespace detail {
// One scratch per thread lets threads match at the same time without locks, and its containers are
// reused from call to call. A result left in it can only be read back on the thread that produced
// it.
MatchScratch& matchScratch() {
    thread_local MatchScratch scratch;
    return scratch;
}
} // namespace detail

namespace {

// Score for a pair that cannot be measured. It sorts behind the smaller distances but does not
// exclude the pair, which can still be matched when nothing nearer is left.
constexpr float LargestFloat = 3.4028235e38f;

bool projectionMatricesFinite(const Workload* ring, const ProjectionRef& r) {
    const ProjectionRecord* p = projectionOf(ring, r);
    // A missing record counts as not finite, so such a projection can only be paired with another
    // that is missing or not finite.
    if (p == nullptr) return false;
    const DrawData& d = ring[r.slot].drawData;
    return Matrix4x4::isFinite(matrixAt(d.views, p->projectionIndex)) &&
           Matrix4x4::isFinite(matrixAt(d.projections, p->projectionIndex));
}

/// View distance plus projection distance of the first members of two groups.
float groupDistance(const Workload* ring, const ProjectionRef& a, const ProjectionRef& b) {
    const ProjectionRecord* pa = projectionOf(ring, a);
    const ProjectionRecord* pb = projectionOf(ring, b);
    if (pa == nullptr || pb == nullptr) return LargestFloat;
    const DrawData& da = ring[a.slot].drawData;
    const DrawData& db = ring[b.slot].drawData;
    return Matrix4x3::distanceSum(matrixAt(da.views, pa->projectionIndex), matrixAt(db.views, pb->projectionIndex)) +
           Matrix4x3::distanceSum(matrixAt(da.projections, pa->projectionIndex),
                                  matrixAt(db.projections, pb->projectionIndex));
}

bool rangesEqual(const float* a, const float* b, size_t count) {
    // Compares the bits through a 64-bit hash and not the float values: 0.0 and -0.0 count as
    // different, while NaNs with the same bits count as equal. Two ranges of length 0 are equal.
    return XXH3_64bits(a, count * sizeof(float)) == XXH3_64bits(b, count * sizeof(float));
}

/// The vertices [s, e) of model transform t, empty when the first-vertex list does not ascend
/// or runs past the vertices.
void vertexRange(const Workload& w, uint32_t t, uint32_t vertexCount, uint32_t& s, uint32_t& e) {
    const std::vector<uint32_t>& first = w.transformFirstVertices;
    s = e = 0;
    if (t >= first.size()) return;
    const uint32_t begin = first[t];
    // A range ends where the next transform starts, and the last one ends at vertexCount. With
    // first vertices {0, 4, 10} and 12 vertices, transform 1 gets [4, 10) and transform 2 gets
    // [10, 12).
    const uint32_t end = t + 1 < first.size() ? first[t + 1] : vertexCount;
    if (begin > end || end > vertexCount) return;
    s = begin;
    e = end;
}

/// Vertices that the per-vertex lists all cover.
uint32_t usableVertices(const Workload& w) {
    const DrawData& d = w.drawData;
    return uint32_t(std::min({d.transformIndices.size(), d.positions.size(), d.texcoords.size()}));
}

} // namespace

// Sorts the transforms by how they can be matched. Identifier 0xFFFFFFFF goes into neither
// container, 0 goes into idZero, and other identifiers enter the map only when their Order setting
// is 0. emplace does not overwrite, so the first transform with a repeated identifier wins.
void buildMatrixGroupIdMap(const Workload& w, std::map<uint32_t, uint32_t>& idMap, std::vector<uint32_t>& idZero) {
    idMap.clear();
    idZero.clear();
    const uint32_t count = uint32_t(w.drawData.transforms.size());
    for (uint32_t t = 0; t < count; t++) {
        const MatrixGroup& g = modelGroup(w, t);
        if (g.identifier == 0xFFFFFFFFu) continue;
        if (g.identifier == 0) {
            idZero.push_back(t);
        } else if (g.settings[Order] == 0) {
            idMap.emplace(g.identifier, t);
        }
    }
}

// Compares with the first member of the group only, so a chain of tiny differences cannot drift
// away from it. The group must not be empty.
bool WorkloadMatchState::projectionFitsGroup(const Workload* ring, const ProjectionGroup& group, const ProjectionRef& p) {
    const ProjectionRef& f = group.front();
    const ProjectionRecord* pp = projectionOf(ring, p);
    const ProjectionRecord* pf = projectionOf(ring, f);
    if (pp == nullptr || pf == nullptr) return false;
    if (p.slot != f.slot || p.pair != f.pair) {
        const FramebufferPair& a = ring[p.slot].framebufferPairs[p.pair];
        const FramebufferPair& b = ring[f.slot].framebufferPairs[f.pair];
        // Depth addresses matter only when both pairs use depth; a pair without depth may join one
        // that has it if the colour target agrees.
        if (a.usesDepth() && b.usesDepth() && a.depthAddress != b.depthAddress) return false;
        if (a.colorAddress != b.colorAddress || a.format != b.format || a.size != b.size || a.width != b.width) return false;
    }
    const DrawData& dp = ring[p.slot].drawData;
    const DrawData& df = ring[f.slot].drawData;
    // A NaN distance is not greater than the limit; only a finite one within it fits.
    const float view = Matrix4x3::distanceSum(matrixAt(dp.views, pp->projectionIndex), matrixAt(df.views, pf->projectionIndex));
    const float projection = Matrix4x3::distanceSum(matrixAt(dp.projections, pp->projectionIndex),
                                                    matrixAt(df.projections, pf->projectionIndex));
    return view <= 1e-6f && projection <= 1e-6f;
}

void WorkloadMatchState::groupProjections(Workload* ring, const uint32_t* slots, uint32_t count) {
    // Stays 0 until matchWorkloads runs. A later batch takes motion history from this state only
    // when it is set.
    valid = 0;
    groups1.clear();
    groups2.clear();
    workloadSlots.assign(slots, slots + count);
    for (uint32_t slot : workloadSlots) {
        // An invalid slot stays in workloadSlots, which keeps the positions used for pairing
        // batches unchanged. Later loops therefore repeat this range check.
        if (slot >= SlotCount) continue;
        const Workload& w = ring[slot];
        const uint32_t pairCount = std::min<uint32_t>(w.framebufferPairCount, uint32_t(w.framebufferPairs.size()));
        for (uint32_t pi = 0; pi < pairCount; pi++) {
            const FramebufferPair& pair = w.framebufferPairs[pi];
            const uint32_t projectionCount = std::min<uint32_t>(pair.projectionCount, uint32_t(pair.projections.size()));
            for (uint32_t j = 0; j < projectionCount; j++) {
                const uint32_t type = pair.projections[j].type;
                if (type != 1 && type != 2) continue;
                std::vector<ProjectionGroup>& groups = type == 2 ? groups2 : groups1;
                const ProjectionRef ref{slot, pi, j};
                // The first fitting group wins, so the order of slots, pairs and projections
                // decides the grouping when a projection lies within the limit of two groups.
                auto fit = std::find_if(groups.begin(), groups.end(),
                                        [&](const ProjectionGroup& g) { return projectionFitsGroup(ring, g, ref); });
                if (fit != groups.end()) {
                    fit->push_back(ref);
                } else {
                    groups.push_back({ref});
                }
            }
        }
    }
    scene = PresetScene();
    for (const ProjectionGroup& group : groups1) {
        for (const ProjectionRef& r : group) {
            Workload& w = ring[r.slot];
            std::vector<SceneLight>& lights = w.framebufferPairs[r.pair].projections[r.projection].lights;
            // Appended behind the lights the projection already holds. A second run over unchanged
            // workloads would append them again.
            lights.insert(lights.end(), w.sceneLights.begin(), w.sceneLights.end());
        }
    }
    // Clearing first makes resize build fresh entries; resize alone would keep the old ones. The
    // table is indexed by ring slot and not by position in the batch.
    matches.clear();
    matches.resize(SlotCount);
    entries1.resize(groups1.size());
    entries2.resize(groups2.size());
    entriesReady1.assign(groups1.size(), 0);
    entriesReady2.assign(groups2.size(), 0);
}

bool WorkloadMatchState::anyWorkloadFlagged(const Workload* ring) const {
    return std::any_of(workloadSlots.begin(), workloadSlots.end(),
                       [&](uint32_t slot) { return slot < SlotCount && ring[slot].stateFlag != 0; });
}

MatchingResult WorkloadMatchState::matchWorkloads(vlarn::RenderWorker* worker, Workload* ring,
                                                  const WorkloadMatchState& previous, BufferUploader* uploader) {
    MatchingResult result;
    valid = 1;
    MatchScratch& scratch = matchScratch();
    DeltaUploadMap& deltas = scratch.deltas;
    deltas.clear();
    scratch.slotPairs.clear();
    // Batches pair up by position. Slots {5, 6, 7} after {3, 4} give the pairs 5-3 and 6-4, and
    // slot 7 has no partner.
    for (size_t i = 0; i < workloadSlots.size() && i < previous.workloadSlots.size(); i++) {
        if (workloadSlots[i] < SlotCount && previous.workloadSlots[i] < SlotCount) {
            scratch.slotPairs.push_back({workloadSlots[i], previous.workloadSlots[i]});
        }
    }
    // Every workload of the batch gets its id map, so that the next batch can match against a
    // workload that had no partner itself.
    for (uint32_t slot : workloadSlots) {
        if (slot < SlotCount) buildMatrixGroupIdMap(ring[slot], ring[slot].idMap, ring[slot].idZeroList);
    }
    for (const Pair32& pair : scratch.slotPairs) {
        Workload& w = ring[pair.current];
        const Workload& p = ring[pair.previous];
        WorkloadMatch& m = matches[pair.current];
        m.prevSlot = pair.previous;
        m.valid = 1;
        // The result arrays follow the sizes of the current workload and the used flags those of
        // the previous one, because the two indices of a match point into different workloads.
        m.viewInterp.assign(w.drawData.projectionTransforms.size(), TransformInterpolation::reset());
        m.modelInterp.assign(w.drawData.transforms.size(), TransformInterpolation::reset());
        m.tileInterp.assign(w.drawData.tileParams.size(), TileInterpolation());
        m.lookAtDeltas.assign(w.drawData.lookAts.size(), LookAtDelta());
        m.prevModelUsed.assign(p.drawData.transforms.size(), false);
        m.prevTileUsed.assign(p.drawData.tileParams.size(), false);
        m.prevLookAtUsed.assign(p.drawData.lookAts.size(), false);
        // The delta arrays have an entry for every vertex (grown only: the draw-data upload may
        // already count their length).
        const size_t vertexCount = w.drawData.transformIndices.size();
        if (w.drawData.motion.size() < vertexCount) w.drawData.motion.resize(vertexCount);
        if (w.drawData.texcoordMotion.size() < vertexCount) w.drawData.texcoordMotion.resize(vertexCount);
        // The match the previous workload had with its own predecessor. It stays null when that
        // batch was never matched, and then no earlier motion is carried over.
        const WorkloadMatch* q = nullptr;
        if (previous.valid && pair.previous < previous.matches.size() && previous.matches[pair.previous].valid) {
            q = &previous.matches[pair.previous];
        }
        uint8_t flags[2] = {0, 0};
        auto a = w.idMap.begin();
        auto b = p.idMap.begin();
        // Both maps ascend by identifier, so one pass finds the common ones. Current {2, 5, 9}
        // against previous {5, 7, 9} steps over 2, matches 5, steps over 7 and matches 9.
        while (a != w.idMap.end() && b != p.idMap.end()) {
            if (a->first < b->first) {
                ++a;
            } else if (b->first < a->first) {
                ++b;
            } else {
                matchModelTransform(w, p, m, q, a->second, b->second, flags);
                ++a, ++b;
            }
        }
        // The test comes before operator[], which would insert an entry for an unchanged workload
        // and so cause an upload step with nothing to send.
        if (flags[0] || flags[1]) {
            std::array<uint8_t, 2>& entry = deltas[pair.current];
            entry[0] |= flags[0];
            entry[1] |= flags[1];
        }
        for (uint32_t t : w.idZeroList) m.modelInterp[t] = TransformInterpolation::reset();
    }
    // Follows the identifier merge, which has by now marked the previous transforms it took in
    // prevModelUsed.
    matchProjectionGroups(ring, previous, 1, deltas, result);
    matchProjectionGroups(ring, previous, 2, deltas, result);

    if (!deltas.empty()) {
        std::vector<BufferUpload>& uploads = scratch.uploads;
        uploads.clear();
        // Slot order, so that equal batches give equal lists.
        for (uint32_t slot = 0; slot < SlotCount; slot++) {
            auto entry = deltas.find(slot);
            if (entry == deltas.end()) continue;
            Workload& w = ring[slot];
            // Describes the whole array from element 0, counted in floats: 100 vertices give 300
            // position floats or 200 texture floats. The upload points into the workload's vector
            // without copying, so resizing that vector would leave the pointer dangling.
            auto add = [&](const void* data, uint64_t floats, BufferPair& target) {
                BufferUpload upload;
                upload.data = data;
                upload.first = 0;
                upload.count = floats;
                upload.stride = sizeof(float);
                upload.usageFlags = vlarn::RenderBufferFlag::FORMATTED;
                upload.formats = {vlarn::RenderFormat::R32_FLOAT};
                upload.bufferPair = &target;
                uploads.push_back(std::move(upload));
            };
            if (entry->second[0]) add(w.drawData.motion.data(), w.drawData.motion.size() * 3, w.positionDeltaBuffer);
            if (entry->second[1]) add(w.drawData.texcoordMotion.data(), w.drawData.texcoordMotion.size() * 2, w.texcoordDeltaBuffer);
        }
        if (uploader != nullptr) uploader->submitUploads(worker, uploads);
        // Set even without an uploader; the list can then still be read through threadUploads.
        result.uploadsSubmitted = 1;
    }
    return result;
}

// The list is rebuilt only by a matchWorkloads call that found deltas. After a call without them
// it still holds the older list, so uploadsSubmitted tells whether it is current.
const std::vector<BufferUpload>& WorkloadMatchState::threadUploads() { return matchScratch().uploads; }

void WorkloadMatchState::matchProjectionGroups(Workload* ring, const WorkloadMatchState& previous, uint32_t type,
                                               DeltaUploadMap& deltas, MatchingResult& result) {
    const std::vector<ProjectionGroup>& current = type == 2 ? groups2 : groups1;
    const std::vector<ProjectionGroup>& previousGroups = type == 2 ? previous.groups2 : previous.groups1;
    MatchScratch& scratch = matchScratch();
    std::vector<ScoredPair>& candidates = scratch.groupCandidates;
    candidates.clear();
    for (uint32_t i = 0; i < current.size(); i++) {
        for (uint32_t j = 0; j < previousGroups.size(); j++) {
            if (current[i].empty() || previousGroups[j].empty()) continue;
            candidates.push_back({i, j, groupDistance(ring, current[i].front(), previousGroups[j].front())});
        }
    }
    scratch.usedCurrent.assign(current.size(), false);
    scratch.usedPrevious.assign(previousGroups.size(), false);
    // Drops pairs where just one side has finite matrices. Two sides that are both not finite may
    // still be matched with each other.
    std::erase_if(candidates, [&](const ScoredPair& c) {
        return projectionMatricesFinite(ring, current[c.current].front()) !=
               projectionMatricesFinite(ring, previousGroups[c.previous].front());
    });
    for (ScoredPair& c : candidates) {
        // A NaN score would break the strict ordering that std::sort requires, so it is replaced
        // before sorting.
        if (!std::isfinite(c.score)) c.score = LargestFloat;
    }
    // Stable by distance: equal distances keep their (current, previous) order.
    std::sort(candidates.begin(), candidates.end(), [](const ScoredPair& a, const ScoredPair& b) {
        if (a.score != b.score) return a.score < b.score;
        return a.current != b.current ? a.current < b.current : a.previous < b.previous;
    });
    // Greedy choice, nearest first, each group used once. With distances A0-B0 1, A1-B0 1.5, A0-B1
    // 2 and A1-B1 9, the first is taken, the next two are blocked, and A1-B1 is matched despite
    // its 9. There is no upper limit on distance.
    for (const ScoredPair& c : candidates) {
        if (scratch.usedCurrent[c.current] || scratch.usedPrevious[c.previous]) continue;
        matchGroupContents(ring, previous, type, c.current, c.previous, deltas, result.tileDeltas, result.lookAtDeltas);
        scratch.usedCurrent[c.current] = true;
        scratch.usedPrevious[c.previous] = true;
    }
}

// Matches transform a of w with transform b of p. The matrix part is always recorded for valid
// indices; vertex deltas follow only as the group's settings and the vertex counts allow. A flag
// is raised for each delta array to be uploaded and is never lowered here.
void matchModelTransform(Workload& w, const Workload& p, WorkloadMatch& m, const WorkloadMatch* q, uint32_t a,
                         uint32_t b, uint8_t (&flags)[2]) {
    if (a >= m.modelInterp.size() || b >= p.drawData.transforms.size()) return;
    TransformInterpolation& r = m.modelInterp[a];
    // q describes the previous workload, so its entries are indexed by b and not by a.
    if (q != nullptr && b < q->modelInterp.size()) r.copyMotionFrom(q->modelInterp[b]);
    const MatrixGroup& g = modelGroup(w, a);
    const mat4& newest = w.drawData.transforms[a];
    const mat4& prev = p.drawData.transforms[b];
    TransformInterpolation::updateTranslation(r, prev, newest, g.settings[Pos]);
    TransformInterpolation::updateRotation(r, prev, newest, g.settings[Rot], g.settings[Sca], g.settings[Skew]);
    TransformInterpolation::updatePerspective(r, g.settings[Persp]);
    TransformInterpolation::pushDecomposition(r, newest, g.settings[Decompose]);
    r.previousIndex = b;
    r.matched = 1;
    if (b < m.prevModelUsed.size()) m.prevModelUsed[b] = true;

    uint32_t s, e, s2, e2;
    vertexRange(w, a, usableVertices(w), s, e);
    vertexRange(p, b, usableVertices(p), s2, e2);
    const uint32_t n = e - s, n2 = e2 - s2;
    const uint8_t vert = g.settings[Vert], tc = g.settings[Tc];
    DrawData& wd = w.drawData;
    const DrawData& pd = p.drawData;
    const float* wp = reinterpret_cast<const float*>(wd.positions.data());
    const float* pp = reinterpret_cast<const float*>(pd.positions.data());

    // Stays true when the counts differ, which also skips the position deltas below: without equal
    // counts there is no vertex-to-vertex pairing. The comparison runs for tc 2 as well, because
    // that mode depends on its result.
    bool same = true;
    if ((vert != 0 || tc == 2) && n == n2) same = rangesEqual(wp + 3 * s, pp + 3 * s2, size_t(n) * 3);
    if (vert != 0 && !same) {
        if (n > 0) {
            float* out = reinterpret_cast<float*>(wd.motion.data());
            for (uint32_t i = 0; i < 3 * n; i++) out[3 * s + i] = wp[3 * s + i] - pp[3 * s2 + i];
            flags[0] = 1;
        }
        same = false;
    }
    if (tc != 0 && n == n2) {
        const float* wt = reinterpret_cast<const float*>(wd.texcoords.data());
        const float* pt = reinterpret_cast<const float*>(pd.texcoords.data());
        const bool equal = rangesEqual(wt + 2 * s, pt + 2 * s2, size_t(n) * 2);
        // With tc 2, texture deltas are written only if the positions did not change; other
        // nonzero values write them whenever the coordinates differ.
        if ((tc != 2 || same) && !equal && n > 0) {
            float* out = reinterpret_cast<float*>(wd.texcoordMotion.data());
            for (uint32_t i = 0; i < 2 * n; i++) {
                float delta = wt[2 * s + i] - pt[2 * s2 + i];
                const float period = w.texcoordPeriods[i & 1];
                // A period of 0 has nothing to unwrap.
                if (period > 0.0f && std::fabs(delta) > 0.5f * period) delta -= std::round(delta / period) * period;
                out[2 * s + i] = delta;
            }
        }
        flags[1] = 1;
    }
    // No identifier vouches for this match and no vertex setting asks for deltas, so the vertices
    // themselves must show that they are the same mesh slightly deformed. The early returns below
    // drop only the position deltas; the transform stays matched.
    if (g.identifier == 0xFFFFFFFFu && vert == 0 && n > 0 && n == n2) {
        float largest = 0.0f;
        float lo[3], hi[3];
        for (int c = 0; c < 3; c++) lo[c] = hi[c] = wp[3 * s + c];
        for (uint32_t v = 0; v < n; v++) {
            for (int c = 0; c < 3; c++) {
                const float x = wp[3 * (s + v) + c];
                largest = std::max(largest, std::fabs(x - pp[3 * (s2 + v) + c]));
                lo[c] = std::min(lo[c], x);
                hi[c] = std::max(hi[c], x);
            }
        }
        const float extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
        // largest is the greatest move along one axis and extent the longest side of the current
        // bounding box. In a box of 10 by 4 by 2 a move of 3 passes, while one of 12 suggests a
        // different mesh.
        if (largest == 0.0f || largest > extent) return;
        if (n2 > 0) {
            // Keeps the pairwise search below bounded to at most 127 samples. 40 vertices give
            // step 1 and 40 samples, 200 give step 3 and 67 samples. The added 1 prevents a step
            // of 0, which would never end the loop.
            const uint32_t step = n / 64 + (n < 64 ? 1 : 0);
            uint32_t samples = 0, hits = 0;
            auto distance2 = [&](uint32_t v, uint32_t k) {
                float sum = 0.0f;
                for (int c = 0; c < 3; c++) {
                    const float d = wp[3 * (s + v) + c] - pp[3 * (s2 + k) + c];
                    sum += d * d;
                }
                return sum;
            };
            for (uint32_t v = 0; v < n; v += step) {
                samples++;
                // The distances are squared, so 0.0625 means a quarter of the length: if v moved
                // by 8, some previous vertex must lie closer than 2 to count as a hit. A vertex
                // that did not move has limit 0 and cannot hit.
                const float limit = 0.0625f * distance2(v, v);
                for (uint32_t k = 0; k < n; k++) {
                    if (distance2(v, k) < limit) {
                        hits++;
                        break;
                    }
                }
            }
            // Many hits mean that the vertices were probably reordered, so index-by-index deltas
            // would be wrong. The bar is 5 percent of the samples and at least 3: with 100 samples
            // 5 hits reject, with 40 samples 3 do.
            if (hits >= 3 && 20 * hits >= samples) return;
        }
        float* out = reinterpret_cast<float*>(wd.motion.data());
        for (uint32_t i = 0; i < 3 * n; i++) out[3 * s + i] = wp[3 * s + i] - pp[3 * s2 + i];
        flags[0] = 1;
    }
}

} // namespace QELD
