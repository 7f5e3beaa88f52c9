/*
 * Pairs the transforms, texture tiles and look-ats of a projection group with those of a group
 * from an earlier workload, and fills the interpolation records from the pairs. matchGroupContents
 * drives it: drawCallKeys hashes each draw call's state, both sides are sorted by key, and runs
 * with equal keys yield candidate pairs. Transforms are then settled by lowest score, tiles and
 * look-ats in index order, with used marks keeping each previous item to one partner. Where the
 * earlier workload was itself matched, records start from its records, so velocities and scroll
 * history carry on. The working vectors live in a shared scratch object and are overwritten by
 * each call.
 */
#include <algorithm>
#include <bit>
#include <cmath>

#include <xxhash.h>

#include "matching_internal.h"

namespace QELD {

using namespace detail;

namespace {

// The largest finite float. A similarity part that is not below it is left out of the score.
constexpr float LargestFloat = 3.4028235e38f;
// A reference packs the member in bits 0 to 9, the draw call in bits 10 to 29 and these two flags
// on top.
constexpr uint32_t OrderMatchBit = 1u << 30;
constexpr uint32_t TileBit = 1u << 31;

uint32_t memberOf(uint32_t reference) { return reference & 0x3FF; }

// Turns a run of draw calls with one key into the ranges and look-ats it offers for pairing.
// Transforms and look-ats come out sorted and without duplicates, while tiles stay in the order of
// the run.
void expandDrawCallRun(const ProjectionGroup& group, const DrawCallEntry* begin,
                       const DrawCallEntry* end, std::vector<TransformRange>& transforms, std::vector<TileRange>& tiles,
                       std::vector<uint32_t>& lookAts) {
    transforms.clear();
    tiles.clear();
    lookAts.clear();
    for (const DrawCallEntry* e = begin; e != end; ++e) {
        const uint32_t member = memberOf(e->reference);
        if (member >= group.size() || group[member].slot >= WorkloadMatchState::SlotCount) continue;
        const uint32_t slot = group[member].slot;
        // Without this bit the draw call still counts in the run but offers no transforms.
        if (e->reference & OrderMatchBit) transforms.push_back({slot, e->firstTransform, e->lastTransform});
        if ((e->reference & TileBit) && e->tileCount > 0) tiles.push_back({slot, e->firstTile, e->tileCount, uint8_t(e->flags & 1)});
        if (e->lookAt != DrawCallEntry::NoLookAt) lookAts.push_back(e->lookAt);
    }
    // The order covers all three fields because std::unique removes only neighbouring duplicates.
    // These arise when several draw calls use the same transforms.
    std::sort(transforms.begin(), transforms.end(), [](const TransformRange& a, const TransformRange& b) {
        if (a.slot != b.slot) return a.slot < b.slot;
        return a.first != b.first ? a.first < b.first : a.last < b.last;
    });
    transforms.erase(std::unique(transforms.begin(), transforms.end(),
                                 [](const TransformRange& a, const TransformRange& b) {
                                     return a.slot == b.slot && a.first == b.first && a.last == b.last;
                                 }),
                     transforms.end());
    std::sort(lookAts.begin(), lookAts.end());
    lookAts.erase(std::unique(lookAts.begin(), lookAts.end()), lookAts.end());
}

/// Stable sort of entries by key: the keys with their positions are sorted, then the entries
/// gathered once.
void sortEntriesByKey(std::vector<DrawCallEntry>& entries, MatchScratch& scratch) {
    std::vector<KeyIndex>& keys = scratch.entryKeys;
    keys.resize(entries.size());
    for (uint32_t i = 0; i < entries.size(); i++) keys[i] = {entries[i].key, i};
    radixSortBy(keys, scratch.entryKeyScratch, [](const KeyIndex& k) { return k.key; });
    std::vector<DrawCallEntry>& sorted = scratch.entryScratch;
    sorted.resize(entries.size());
    for (size_t i = 0; i < keys.size(); i++) sorted[i] = entries[keys[i].index];
    // The swap leaves the old storage in the scratch object, where the next sort can reuse it.
    entries.swap(sorted);
}

// With the current index in the high half, sorted pairs are ordered by current and then by
// previous index. The pair (2, 5) becomes 0x0000000200000005.
uint64_t packPair(uint32_t current, uint32_t previous) { return (uint64_t(current) << 32) | previous; }

/// The float's bits mapped so that unsigned order is numeric order (scores are never -0 or NaN).
uint32_t scoreKey(float score) {
    const uint32_t bits = std::bit_cast<uint32_t>(score);
    // Positive floats get the top bit set, and negative ones have all bits inverted so that larger
    // magnitudes sort lower. 1.0 maps to 0xBF800000 and -1.0 to 0x407FFFFF.
    return bits ^ ((bits >> 31) != 0 ? 0xFFFFFFFFu : 0x80000000u);
}

/// Stable sort by score.
void sortByScore(std::vector<ScoredPair>& values, std::vector<ScoredPair>& scratch) {
    radixSortBy(values, scratch, [](const ScoredPair& v) { return scoreKey(v.score); });
}

void sortAndUnique(std::vector<uint64_t>& pairs, std::vector<uint64_t>& scratch) {
    radixSort64(pairs, scratch);
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

/// Everything of the tile but its corners is equal.
bool sameTile(const RDPTile& a, const RDPTile& b) {
    return a.fmt == b.fmt && a.siz == b.siz && a.stride == b.stride && a.address == b.address &&
           a.palette == b.palette && a.masks == b.masks && a.maskt == b.maskt && a.shifts == b.shifts &&
           a.shiftt == b.shiftt && a.cms == b.cms && a.cmt == b.cmt && a.nativeSampler == b.nativeSampler;
}

/// x mod period, non-negative.
double positiveMod(double x, double period) { return x - std::floor(x / period) * period; }

float clampf(float v, float lo, float hi) { return v > hi ? hi : (v < lo ? lo : v); }

/// Matches tile b of `p` to tile a of `w` and fills the scroll record s; true when the tile moved.
bool matchTile(TileInterpolation& s, const RDPTile& t, const RDPTile& u) {
    const float c[4] = {t.uls, t.ult, t.lrs, t.lrt};
    const float pc[4] = {u.uls, u.ult, u.lrs, u.lrt};
    float old[4], delta[4], step[4];
    // The old steps are saved because s.step is overwritten below while they are still needed.
    for (int i = 0; i < 4; i++) old[i] = s.step[i], delta[i] = c[i] - pc[i];
    const uint32_t wrap[2] = {tileWrapSize(t.masks), tileWrapSize(t.maskt)};
    // A nonzero mode turns off the wrap handling for that axis.
    const bool clamped[2] = {t.cms != 0, t.cmt != 0};
    for (int i = 0; i < 4; i++) {
        const int axis = i & 1;
        const double w = wrap[axis];
        // The wrap period in corner units is four times the wrap size.
        const double pw = 4.0 * w;
        bool continued = false;
        if (!clamped[axis]) {
            const double x = std::round(double(c[i]));
            const double y = std::round(double(pc[i]) + double(old[i]));
            // Tests whether the corner lies where the old step would have carried it, up to whole
            // periods. With a wrap size of 32 the period is 128: a corner going from 126 to 2 with
            // an old step of 4 is expected at 130, which equals 2 modulo 128.
            continued = wrap[axis] == 0 ? x == y : positiveMod(x, pw) == positiveMod(y, pw);
        }
        // In that example the raw difference is -124, but the step stays 4. A jump of half a
        // period or more also keeps the old step, since its direction is ambiguous.
        step[i] = (continued || std::fabs(double(delta[i])) >= 2.0 * w) ? old[i] : delta[i];
    }
    for (int axis = 0; axis < 2; axis++) {
        const int i = axis, j = axis + 2;
        // With consistent steps the motion runs from one step back to the current corner, here
        // from -2 to 2, without sweeping across the wrap. Otherwise start equals end and the edge
        // snaps to its new place.
        if (tileScrollConsistent(step[i], old[i], step[j], old[j])) {
            s.start[i] = c[i] - step[i];
            s.start[j] = c[j] - step[j];
        } else {
            s.start[i] = c[i];
            s.start[j] = c[j];
        }
    }
    for (int i = 0; i < 4; i++) s.step[i] = step[i], s.end[i] = c[i];

    bool moving[4], still[4];
    float smoothStart[4], smoothEnd[4];
    for (int i = 0; i < 4; i++) {
        const int axis = i & 1;
        // Zero stands for an axis without wrapping and skips the folding below.
        const int64_t pw = clamped[axis] ? 0 : 4 * int64_t(wrap[axis]);
        float d = delta[i];
        if (pw > 0 && std::fabs(d) >= float(pw / 2)) {
            const double k = positiveMod(std::round(double(d)), double(pw));
            // Folds the difference to the shortest way round: with a period of 128, -124 becomes 4
            // and 124 becomes -4.
            d = float(k > double(pw / 2) ? k - double(pw) : k);
        }
        // A frame without movement is no reversal, so slow scrolls that pause between steps keep
        // their history.
        const bool reversal = d != 0.0f && s.accumulated[i] != 0.0f && ((d < 0.0f) != (s.accumulated[i] < 0.0f));
        // A large jump or a turn makes the gathered average meaningless. After a small reversal
        // the new difference is then counted as the first entry of a fresh history.
        if (std::fabs(d) > 4.0f || reversal) {
            s.accumulated[i] = s.largest[i] = s.lag[i] = 0.0f;
            s.count[i] = 0;
            s.history[i] = 0;
        }
        if (std::fabs(d) <= 4.0f) {
            s.accumulated[i] += d;
            s.largest[i] = std::max(s.largest[i], std::fabs(d));
            s.history[i] = uint16_t((s.history[i] << 1) | (d != 0.0f ? 1 : 0));
            s.count[i]++;
            // At 32 frames both count and sum are halved. The average stays the same, but later
            // frames weigh more than old ones.
            if (s.count[i] > 31) {
                s.count[i] /= 2;
                s.accumulated[i] *= 0.5f;
            }
        }
        // The history has 16 bits, and those beyond the counted frames are masked off: a count of
        // 5 gives the mask 0x1F.
        const uint32_t bits = std::min<uint32_t>(s.count[i], 16);
        const uint32_t window = s.history[i] & uint32_t((1u << bits) - 1);
        // Asks for at least two moving frames among more than three counted. A scroll that moves
        // in every fourth frame qualifies on its fifth, with the pattern 1, 0, 0, 0, 1.
        moving[i] = std::popcount(window) >= 2 && s.count[i] > 3 && s.accumulated[i] != 0.0f;
        still[i] = delta[i] == 0.0f && s.accumulated[i] == 0.0f;
        if (moving[i]) {
            // Spreads uneven steps over the frames. The lag is how far the shown edge trails the
            // real one, and e is the distance still to show, measured along the direction of
            // motion.
            const float average = s.accumulated[i] / float(s.count[i]);
            const float sign = average >= 0.0f ? 1.0f : -1.0f;
            const float g = std::fabs(average);
            const float limit = 2.0f * s.largest[i] + g;
            const float e = clampf((d + s.lag[i]) * sign, 0.0f, limit);
            // Each frame shows the average step plus a quarter of what exceeds half the largest
            // step; h is what remains. For a move of 1 in every second frame, average 0.5 and no
            // lag: e = 1, shown 0.125 + 0.5 = 0.625, lag 0.375. In the next, motionless frame the
            // remaining 0.375 is used up and the lag returns to 0.
            const float h = e - std::max(0.0f, (e - 0.5f * s.largest[i]) * 0.25f + g);
            s.lag[i] = clampf(h, 0.0f, limit) * sign;
            // When nothing was clamped or folded this equals the previous corner minus the
            // previous lag, the very point where the last frame ended, so the motion has no seam.
            smoothStart[i] = c[i] - e * sign;
            smoothEnd[i] = c[i] - s.lag[i];
        } else {
            s.lag[i] = 0.0f;
            smoothStart[i] = smoothEnd[i] = c[i];
        }
    }
    bool changed = false;
    for (int axis = 0; axis < 2; axis++) {
        const int i = axis, j = axis + 2;
        // Both edges of an axis must take the smoothed values together, or the tile would stretch.
        // If one edge moves irregularly while the other is smooth, the values from the first pass
        // stand.
        if ((moving[i] && (moving[j] || still[j])) || (moving[j] && still[i])) {
            s.start[i] = smoothStart[i], s.end[i] = smoothEnd[i];
            s.start[j] = smoothStart[j], s.end[j] = smoothEnd[j];
            changed = true;
        }
    }
    // Any raw difference also counts as a change, even where the edges snap.
    for (float d : delta) changed = changed || d != 0.0f;
    s.matched = 1;
    return changed;
}

} // namespace

bool tileScrollConsistent(float a, float b, float c, float d) {
    // Two steps agree when they share a sign and neither is more than 2.5 times the other: 5
    // against 2 passes, 6 against 2 does not. A zero agrees with nothing here.
    auto agrees = [](float x, float y) {
        if (x == 0.0f || y == 0.0f || ((x < 0.0f) != (y < 0.0f))) return false;
        const float ratio = x / y;
        return ratio >= 0.4f && ratio <= 2.5f;
    };
    const bool ab = agrees(a, b), cd = agrees(c, d);
    if (!ab && !cd) return false;
    // An edge pair at rest is accepted beside one that agrees, which covers tiles where one edge
    // scrolls and the other is fixed.
    return (cd || (c == 0.0f && d == 0.0f)) && (ab || (a == 0.0f && b == 0.0f));
}

void radixSort64(std::vector<uint64_t>& values, std::vector<uint64_t>& scratch) {
    radixSortBy(values, scratch, [](uint64_t v) { return v; });
}

// Appends one entry per readable draw call. Entries come out in draw-call order, which the stable
// sort later preserves among equal keys.
void drawCallKeys(uint32_t member, const Workload& w, const ProjectionRecord& projection, std::vector<DrawCallEntry>& out) {
    // The reference holds 10 bits of member and 20 of draw call: larger ones would alias others.
    if (member > 0x3FF) return;
    // 0x100000 is 2 to the 20th, so the largest k fills the 20 bits exactly.
    const uint32_t count = std::min<uint32_t>(uint32_t(projection.drawCalls.size()), 0x100000);
    for (uint32_t k = 0; k < count; k++) {
        const uint32_t index = projection.drawCalls[k];
        if (index >= w.drawData.drawCalls.size()) continue;
        const DrawCallHead d = readDrawCallHead(w.drawData.drawCalls[index]);
        uint32_t idHash = 0;
        bool orderMatch = false, tile = false, automaticTile = false;
        for (uint32_t t = d.firstTransform; t <= d.lastTransform && d.firstTransform <= d.lastTransform; t++) {
            const MatrixGroup& g = modelGroup(w, t);
            // The multiplication makes the hash depend on order: identifiers 2 then 3 give 65,
            // while 3 then 2 give 97.
            idHash = g.identifier ^ (idHash * 33u);
            // One transform that can be paired by order is enough to set the bit for the whole
            // draw call; the pairing loop tests each transform again.
            if (g.identifier == 0xFFFFFFFFu || (g.settings[Order] == 1 && g.identifier != 0)) orderMatch = true;
            if (g.settings[Tile] != 0) tile = true;
            if (g.settings[Tile] == 2) automaticTile = true;
        }
        // Only drawing state, triangle count and identifiers enter the key. Positions and
        // transform indices stay out, so a moving object keeps its key from one workload to the
        // next.
        const uint32_t words[7] = {d.combinerLow, d.combinerHigh, d.otherModeLow, d.otherModeHigh, d.geometryMode,
                                   d.triangleCount, idHash};
        DrawCallEntry entry;
        entry.key = XXH3_64bits(words, sizeof(words));
        // Member 3 and draw call 5 give 3 + 5 * 1024 = 0x1403, and 0x40001403 with the order bit.
        entry.reference = (member & 0x3FF) | ((k << 10) & 0x3FFFFC00u) | (orderMatch ? OrderMatchBit : 0) |
                          (tile ? TileBit : 0);
        entry.flags = automaticTile ? 1 : 0;
        entry.firstTransform = d.firstTransform;
        entry.lastTransform = d.lastTransform;
        entry.firstTile = d.firstTile;
        entry.tileCount = d.tileCount;
        constexpr uint32_t LightingAndTexGen = (1u << 17) | (1u << 18);
        // Both bits must be set; one alone leaves the entry without a look-at.
        if ((d.geometryMode & LightingAndTexGen) == LightingAndTexGen) {
            // A face index or vertex beyond the lists gives no look-at.
            if (d.firstFaceIndex < w.drawData.triangleIndices.size()) {
                const uint32_t vertex = w.drawData.triangleIndices[d.firstFaceIndex];
                if (vertex < w.drawData.texGenIndices.size()) entry.lookAt = w.drawData.texGenIndices[vertex] >> 2;
            }
        }
        out.push_back(entry);
    }
}

// Type 2 selects the second set of groups and entries, any other value the first. The delta
// arguments are only raised here, so results of earlier groups survive.
void WorkloadMatchState::matchGroupContents(Workload* ring, const WorkloadMatchState& previous, uint32_t type,
                                            uint32_t gIndex, uint32_t hIndex, DeltaUploadMap& deltas,
                                            uint8_t& tileDeltas, uint8_t& lookAtDeltas) {
    const ProjectionGroup& g = (type == 2 ? groups2 : groups1)[gIndex];
    const ProjectionGroup& h = (type == 2 ? previous.groups2 : previous.groups1)[hIndex];
    if (g.empty() || h.empty()) return;
    // The tile, look-at and transform data below are read from the workloads of the two front
    // members.
    const uint32_t wSlot = g.front().slot, pSlot = h.front().slot;
    if (wSlot >= SlotCount || pSlot >= SlotCount) return;
    WorkloadMatch& m = matches[wSlot];
    Workload& w = ring[wSlot];
    const Workload& p = ring[pSlot];
    // Stays null when the previous workload has no valid match of its own. New records then start
    // without a velocity or scroll history.
    const WorkloadMatch* q = nullptr;
    if (previous.valid && pSlot < previous.matches.size() && previous.matches[pSlot].valid) q = &previous.matches[pSlot];
    MatchScratch& scratch = matchScratch();

    // Draw-call keys of both sides, sorted (stable by key: equal keys keep their order of
    // appending, member then draw call). The previous side's were kept when it was matched.
    std::vector<DrawCallEntry>& cur = (type == 2 ? entries2 : entries1)[gIndex];
    cur.clear();
    // The position in the group is stored, not the slot; expandDrawCallRun maps it back through
    // the same group.
    for (uint32_t i = 0; i < g.size(); i++) {
        if (const ProjectionRecord* pr = projectionOf(ring, g[i])) drawCallKeys(i, ring[g[i].slot], *pr, cur);
    }
    sortEntriesByKey(cur, scratch);
    (type == 2 ? entriesReady2 : entriesReady1)[gIndex] = 1;
    const std::vector<uint8_t>& previousReady = type == 2 ? previous.entriesReady2 : previous.entriesReady1;
    const std::vector<DrawCallEntry>* kept = nullptr;
    // Keys that were not kept are rebuilt from the ring in the same way, so both sides follow the
    // same order.
    if (hIndex < previousReady.size() && previousReady[hIndex] != 0) {
        kept = &(type == 2 ? previous.entries2 : previous.entries1)[hIndex];
    } else {
        scratch.previousEntries.clear();
        for (uint32_t i = 0; i < h.size(); i++) {
            if (const ProjectionRecord* pr = projectionOf(ring, h[i])) {
                drawCallKeys(i, ring[h[i].slot], *pr, scratch.previousEntries);
            }
        }
        sortEntriesByKey(scratch.previousEntries, scratch);
        kept = &scratch.previousEntries;
    }
    const std::vector<DrawCallEntry>& prev = *kept;

    // The view transform of the group.
    bool haveView = false;
    uint32_t f = 0;
    for (uint32_t i = 0; i < g.size(); i++) {
        const ProjectionRecord* pi = projectionOf(ring, g[i]);
        if (pi == nullptr) continue;
        const uint32_t index = pi->projectionIndex;
        // Once a view is matched, the remaining members take a copy of its record instead of being
        // matched themselves.
        if (haveView) {
            if (index < m.viewInterp.size() && f < m.viewInterp.size()) m.viewInterp[index] = m.viewInterp[f];
            continue;
        }
        if (i >= h.size() || index >= m.viewInterp.size()) continue;
        f = index;
        TransformInterpolation& r = m.viewInterp[f];
        // A record already matched by another group is left as it is.
        if (!r.matched) {
            const ProjectionRecord* ph = projectionOf(ring, h[i]);
            const uint32_t f2 = ph != nullptr ? ph->projectionIndex : 0;
            const Workload& wi = ring[g[i].slot];
            const Workload& hi = ring[h[i].slot];
            const MatrixGroup& c = viewGroup(wi, f);
            const MatrixGroup& c2 = viewGroup(hi, f2);
            uint8_t decompose = 0, pos = 1, rot = 1, sca = 1, skew = 1;
            bool matched = false;
            // An ordinary identifier must be equal on both sides and brings its own settings.
            // 0xFFFFFFFF matches whatever stands opposite with the default settings, and 0 matches
            // nothing.
            if (c.identifier != 0 && c.identifier != 0xFFFFFFFFu) {
                matched = c.identifier == c2.identifier;
                decompose = c.settings[Decompose], pos = c.settings[Pos], rot = c.settings[Rot];
                sca = c.settings[Sca], skew = c.settings[Skew];
            } else if (c.identifier == 0xFFFFFFFFu) {
                matched = true;
            }
            if (matched && ph != nullptr) {
                // The earlier record is copied in before the updates, which then work on its
                // stored motion.
                if (q != nullptr && f2 < q->viewInterp.size()) r = q->viewInterp[f2];
                const mat4& v = matrixAt(wi.drawData.views, f);
                const mat4& v2 = matrixAt(hi.drawData.views, f2);
                TransformInterpolation::updateTranslation(r, v2, v, pos);
                TransformInterpolation::updateRotation(r, v2, v, rot, sca, skew);
                TransformInterpolation::pushDecomposition(r, v, decompose);
                r.previousIndex = f2;
                r.matched = 1;
            } else {
                r = TransformInterpolation::reset();
            }
        }
        // If this member failed to match, the next one gets its chance.
        haveView = r.matched != 0;
    }


    scratch.transformPairs.clear();
    scratch.tilePairs.clear();
    scratch.lookAtPairs.clear();
    for (size_t runStart = 0; runStart < cur.size();) {
        size_t runEnd = runStart;
        while (runEnd < cur.size() && cur[runEnd].key == cur[runStart].key) runEnd++;
        const uint64_t key = cur[runStart].key;
        // The binary searches rely on prev being sorted by key. A key found on one side alone
        // produces no pairs.
        auto lo = std::lower_bound(prev.begin(), prev.end(), key, [](const DrawCallEntry& e, uint64_t k) { return e.key < k; });
        auto hi = std::upper_bound(lo, prev.end(), key, [](uint64_t k, const DrawCallEntry& e) { return k < e.key; });
        if (lo != hi) {
            expandDrawCallRun(g, cur.data() + runStart, cur.data() + runEnd, scratch.currentRanges,
                              scratch.currentTiles, scratch.currentLookAts);
            // The end is computed from the start pointer because hi may be the end iterator, which
            // must not be dereferenced.
            expandDrawCallRun(h, &*lo, &*lo + (hi - lo), scratch.previousRanges, scratch.previousTiles,
                              scratch.previousLookAts);
            for (const TransformRange& a : scratch.currentRanges) {
                if (a.first > a.last) continue;
                for (const TransformRange& b : scratch.previousRanges) {
                    // Ranges are paired element by element, so their lengths must be equal.
                    if (b.first > b.last || a.last - a.first != b.last - b.first) continue;
                    for (uint32_t i = 0; i <= a.last - a.first; i++) {
                        const MatrixGroup& ga = modelGroup(w, a.first + i);
                        const MatrixGroup& gb = modelGroup(p, b.first + i);
                        // Identifiers are compared per position, because equal key hashes alone do
                        // not prove that these two transforms belong together.
                        if (ga.identifier != gb.identifier) continue;
                        if (ga.identifier == 0xFFFFFFFFu || (ga.identifier != 0 && ga.settings[Order] == 1)) {
                            scratch.transformPairs.push_back(packPair(a.first + i, b.first + i));
                        }
                    }
                }
            }
            const auto& wTextures = w.drawData.textures;
            const auto& pTextures = p.drawData.textures;
            for (const TileRange& a : scratch.currentTiles) {
                for (const TileRange& b : scratch.previousTiles) {
                    if (a.count != b.count) continue;
                    for (uint32_t i = 0; i < a.count; i++) {
                        const uint32_t ta = a.first + i, tb = b.first + i;
                        // Position is enough unless both sides are automatic. Then the texture
                        // hashes must be equal too, and an index beyond either texture list gives
                        // no pair.
                        bool pair = !(a.automatic && b.automatic);
                        if (!pair && ta < wTextures.size() && tb < pTextures.size()) {
                            pair = readTextureHash(wTextures[ta]) == readTextureHash(pTextures[tb]);
                        }
                        if (pair) scratch.tilePairs.push_back(packPair(ta, tb));
                    }
                }
            }
            for (uint32_t a : scratch.currentLookAts) {
                for (uint32_t b : scratch.previousLookAts) scratch.lookAtPairs.push_back(packPair(a, b));
            }
        }
        runStart = runEnd;
    }
    // Several runs can offer the same pair. After sorting, the tile and look-at loops meet the
    // lowest previous index first for each current one.
    sortAndUnique(scratch.transformPairs, scratch.sortScratch);
    sortAndUnique(scratch.tilePairs, scratch.sortScratch);
    sortAndUnique(scratch.lookAtPairs, scratch.sortScratch);

    // Model transforms, scored and assigned nearest first.
    const ProjectionRecord* gp = projectionOf(ring, g.front());
    const ProjectionRecord* hp = projectionOf(ring, h.front());
    const mat4& vp = matrixAt(w.drawData.projectionTransforms, gp != nullptr ? gp->projectionIndex : 0);
    const mat4& vp2 = matrixAt(p.drawData.projectionTransforms, hp != nullptr ? hp->projectionIndex : 0);
    std::vector<ScoredPair>& candidates = scratch.transformCandidates;
    candidates.clear();
    for (uint64_t pair : scratch.transformPairs) {
        const uint32_t a = uint32_t(pair >> 32), b = uint32_t(pair);
        if (a >= w.drawData.transforms.size() || b >= p.drawData.transforms.size()) continue;
        const TransformInterpolation* velocity = q != nullptr && b < q->modelInterp.size() ? &q->modelInterp[b] : nullptr;
        const TransformSimilarity s = transformSimilarity(w.drawData.transforms[a], vp, p.drawData.transforms[b], vp2, velocity);
        if (!s.valid) continue;
        // Starting at +0 and skipping parts that fail the comparison, NaN among them, keeps the
        // sum free of NaN and -0, as scoreKey requires. Parts of 0.5, 0.25, 0 and LargestFloat
        // give 0.75.
        float score = 0.0f;
        for (float part : {s.translation, s.rotation, s.projected, s.scale}) {
            if (part < LargestFloat) score += part;
        }
        candidates.push_back({a, b, score});
    }
    sortByScore(candidates, scratch.candidateScratch);
    uint8_t flags[2] = {0, 0};
    // The lowest score wins and blocks both of its items. With (0,0) at 0.1, (0,1) at 0.2, (1,0)
    // at 0.3 and (1,1) at 0.9, the pairs taken are (0,0) and (1,1). This depends on
    // matchModelTransform setting both marks.
    for (const ScoredPair& c : candidates) {
        if (m.modelInterp[c.current].matched || m.prevModelUsed[c.previous]) continue;
        matchModelTransform(w, p, m, q, c.current, c.previous, flags);
    }
    // The map is left alone when no flag was raised.
    if (flags[0] || flags[1]) {
        std::array<uint8_t, 2>& entry = deltas[wSlot];
        entry[0] |= flags[0];
        entry[1] |= flags[1];
    }

    // Tiles.
    for (uint64_t pair : scratch.tilePairs) {
        const uint32_t a = uint32_t(pair >> 32), b = uint32_t(pair);
        if (a >= m.tileInterp.size() || b >= p.drawData.tileParams.size() || b >= m.prevTileUsed.size()) continue;
        TileInterpolation& s = m.tileInterp[a];
        // The first acceptable pair in index order wins, since tiles have no score.
        if (s.matched || m.prevTileUsed[b]) continue;
        const RDPTile t = readRDPTile(w.drawData.tileParams[a]);
        const RDPTile u = readRDPTile(p.drawData.tileParams[b]);
        if (!sameTile(t, u)) continue;
        // Must come before matchTile, which reads the old steps, lag and history from this record
        // and writes the new ones over them.
        if (q != nullptr && b < q->tileInterp.size()) s = q->tileInterp[b];
        if (matchTile(s, t, u)) tileDeltas = 1;
        // Marked even when the tile stood still, so no other tile can claim it.
        m.prevTileUsed[b] = true;
    }

    // Look-ats.
    for (uint64_t pair : scratch.lookAtPairs) {
        const uint32_t a = uint32_t(pair >> 32), b = uint32_t(pair);
        if (a >= m.lookAtDeltas.size() || b >= p.drawData.lookAts.size() || b >= m.prevLookAtUsed.size()) continue;
        LookAtDelta& d = m.lookAtDeltas[a];
        if (d.matched || m.prevLookAtUsed[b]) continue;
        float now[8], before[8];
        readLookAt(w.drawData.lookAts[a], now);
        readLookAt(p.drawData.lookAts[b], before);
        // Stores the plain change of all eight values: 0.5 now and 0.25 before give 0.25.
        for (int i = 0; i < 8; i++) d.delta[i] = now[i] - before[i];
        d.matched = 1;
        m.prevLookAtUsed[b] = true;
        // Raised for each matched pair, even if its differences are all zero.
        lookAtDeltas = 1;
    }
}

} // namespace QELD
