#pragma once
// Matching of each batch of workloads against the previous batch for frame interpolation: every
// view transform, tagged model transform, tile and look-at of the newer batch is paired with its
// predecessor or left unmatched. Runs on the workload thread only; its scratch lists are
// thread-local and reused between batches.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "qeld/buffer_uploader.h"
#include "qeld/fb/transform_interpolation.h"
#include "qeld/preset_scene.h"
#include "qeld/workload.h"

namespace QELD {

/// A projection of a batch: workload slot, framebuffer pair, projection in that pair.
struct ProjectionRef {
    uint32_t slot = 0;
    uint32_t pair = 0;
    uint32_t projection = 0;
};
/// Projections with equal matrices and compatible images; the first member stands for the group.
using ProjectionGroup = std::vector<ProjectionRef>;

struct TileInterpolation {
    /// Upper-left S, T and lower-right S, T, in quarter texels.
    float step[4] = {};
    float start[4] = {};
    float end[4] = {};
    float accumulated[4] = {};
    float largest[4] = {};
    float lag[4] = {};
    uint16_t count[4] = {};
    /// One bit per sample, newest in bit 0.
    uint16_t history[4] = {};
    uint8_t matched = 0;
    /// Left as they are by matching.
    float scale[2] = {1.0f, 1.0f};
};

struct LookAtDelta {
    /// The two look-at vectors, current minus previous.
    float delta[8] = {};
    uint8_t matched = 0;
};

/// The results for one workload slot of the newest batch.
struct WorkloadMatch {
    std::vector<uint8_t> base;
    std::vector<TransformInterpolation> viewInterp;
    std::vector<TransformInterpolation> modelInterp;
    std::vector<TileInterpolation> tileInterp;
    std::vector<LookAtDelta> lookAtDeltas;
    /// Entries of the previous workload already matched.
    std::vector<bool> prevModelUsed;
    std::vector<bool> prevTileUsed;
    std::vector<bool> prevLookAtUsed;
    uint32_t prevSlot = 0;
    /// 1 when `prevSlot` is set.
    uint8_t valid = 0;
};

/// What a batch's matching tells the frame renderer.
struct MatchingResult {
    uint8_t uploadsSubmitted = 0;
    uint8_t tileDeltas = 0;
    uint8_t lookAtDeltas = 0;
};

/// Slot -> (position deltas present, texture-coordinate deltas present).
using DeltaUploadMap = std::unordered_map<uint32_t, std::array<uint8_t, 2>>;

/// One draw call of a projection for matching: content key, packed reference, and the fields of
/// its head that pairing reads (kept here so that pairing does not revisit the draw calls).
struct DrawCallEntry {
    uint64_t key = 0;
    /// Bits 0-9 member, 10-29 draw call of the projection, 30 order-match, 31 tile flag.
    uint32_t reference = 0;
    /// Bit 0: automatic tile matching.
    uint32_t flags = 0;
    uint16_t firstTransform = 0;
    uint16_t lastTransform = 0;
    uint32_t firstTile = 0;
    uint32_t tileCount = 0;
    /// The look-at of a lit, texture-generating draw call, or `NoLookAt`.
    uint32_t lookAt = NoLookAt;
    static constexpr uint32_t NoLookAt = 0xFFFFFFFFu;
};

class WorkloadMatchState {
public:
    /// The ring of four workloads the slots index.
    static constexpr uint32_t SlotCount = 4;

    PresetScene scene;
    std::vector<WorkloadMatch> matches;
    std::vector<ProjectionGroup> groups1;
    std::vector<ProjectionGroup> groups2;
    /// The batch's slots in the order they were taken.
    std::vector<uint32_t> workloadSlots;
    /// Each group's draw-call entries sorted by key, kept once the group was matched so that the
    /// next batch takes them as its previous side (`entriesReady` says which are filled).
    std::vector<std::vector<DrawCallEntry>> entries1, entries2;
    std::vector<uint8_t> entriesReady1, entriesReady2;
    /// 0 after `groupProjections`, 1 once `matchWorkloads` ran.
    uint8_t valid = 0;

    /// Rebuilds the state from the batch's workloads: groups their projections and adds the
    /// scene lights to the perspective groups.
    void groupProjections(Workload* ring, const uint32_t* slots, uint32_t count);
    /// Matches this batch against `previous`; delta uploads go to `uploader` (when not null) on
    /// `worker`.
    MatchingResult matchWorkloads(vlarn::RenderWorker* worker, Workload* ring, const WorkloadMatchState& previous,
                                  BufferUploader* uploader);
    /// True when the batch holds a workload whose state flag is set.
    bool anyWorkloadFlagged(const Workload* ring) const;
    /// True when `p` may join `group`.
    static bool projectionFitsGroup(const Workload* ring, const ProjectionGroup& group, const ProjectionRef& p);
    /// Pairs `current` groups with `previous` ones, nearest first, and matches their contents.
    void matchProjectionGroups(Workload* ring, const WorkloadMatchState& previous, uint32_t type,
                               DeltaUploadMap& deltas, MatchingResult& result);
    /// Matches the view, model transforms, tiles and look-ats inside one pair of groups.
    /// `type` (1 or 2) and the two indices name the groups; the sorted entries of `g` are kept, those
    /// of `h` taken from `previous` when it kept them.
    void matchGroupContents(Workload* ring, const WorkloadMatchState& previous, uint32_t type, uint32_t gIndex,
                            uint32_t hIndex, DeltaUploadMap& deltas, uint8_t& tileDeltas, uint8_t& lookAtDeltas);

    /// The uploads this thread's last `matchWorkloads` handed over.
    static const std::vector<BufferUpload>& threadUploads();
};

/// Rebuilds `w`'s id map (first model transform per id, ORDER 0 only) and its id-0 list.
void buildMatrixGroupIdMap(const Workload& w, std::map<uint32_t, uint32_t>& idMap, std::vector<uint32_t>& idZero);

/// Records the match of model transform a of `w` with b of `p`, and the vertex and texture
/// coordinate deltas; sets flags[0] when positions deltas were written, flags[1] when texture
/// coordinates were compared.
void matchModelTransform(Workload& w, const Workload& p, WorkloadMatch& m, const WorkloadMatch* q, uint32_t a,
                         uint32_t b, uint8_t (&flags)[2]);

/// Appends one entry per draw call of `projection`; draw calls that the reference cannot hold
/// (member 1024 or more, draw call 2^20 or more) are left out.
void drawCallKeys(uint32_t member, const Workload& w, const ProjectionRecord& projection,
                  std::vector<DrawCallEntry>& out);
/// The ratio test of tile scrolling.
bool tileScrollConsistent(float a, float b, float c, float d);
/// Sorts 64-bit values ascending with a byte-wise radix sort that skips bytes that are 0 in every
/// value; `scratch` is resized as needed.
void radixSort64(std::vector<uint64_t>& values, std::vector<uint64_t>& scratch);

} // namespace QELD
