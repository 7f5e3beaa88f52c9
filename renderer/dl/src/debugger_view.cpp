// The frame debugger's view of a workload, and the state's inspector effects around a frame.
#include "qeld/dl/debugger_view.h"

#include <algorithm>

#include "qeld/dl/draw_call_record.h"
#include "qeld/dl/framebuffer_input.h"
#include "qeld/dl/state.h"

namespace QELD {

namespace {

// The span borrows the vector's storage, so it dangles once that vector reallocates or dies. Lists
// built here are therefore brought to their full size before a span of them is taken.
template <typename T>
std::span<const T> listOf(const std::vector<T>& list) {
    return {list.data(), list.size()};
}

} // namespace

// `firstLoad` is the number of loads made before this record. The shader key, highlight, material
// and interpolation fields are not set here: they are stored by position in draw order, not by
// record index, so `fill` adds them afterwards.
DrawCall debuggerDrawCall(const DrawCallRecord& d, const std::vector<uint32_t>& faceIndices, uint32_t firstLoad) {
    DrawCall call;
    call.minModelMatrix = d.head.firstTransform;
    call.maxModelMatrix = d.head.lastTransform;
    call.combineL = d.head.combinerLow;
    call.combineH = d.head.combinerHigh;
    call.otherModeL = d.head.otherModeLow;
    call.otherModeH = d.head.otherModeHigh;
    call.geometryMode = d.head.geometryMode;
    call.primColor = d.primColor;
    call.envColor = d.envColor;
    call.tileIndex = d.head.firstTile;
    call.tileCount = d.head.tileCount;
    call.triangleCount = d.head.triangleCount;
    call.rect = d.rectangle.rect;
    call.dsdx = d.rectangle.dsdx;
    call.dtdy = d.rectangle.dtdy;
    call.scissor = d.scissor;
    call.primLODFraction = d.primLOD[0];
    call.primLODMin = d.primLOD[1];
    call.primDepthZ = d.primDepth[0];
    call.primDepthDz = d.primDepth[1];
    call.fogColor = d.fogColor;
    call.blendColor = d.blendColor;
    call.keyCenter = {d.keyCenter[0], d.keyCenter[1], d.keyCenter[2]};
    call.keyScale = {d.keyScale[0], d.keyScale[1], d.keyScale[2]};
    std::copy(std::begin(d.convert), std::end(d.convert), call.convertK);
    call.fillColor = d.fillColor;
    // The record counts every load made before it; its own are those after the previous call's.
    call.loadOperationIndex = std::min(firstLoad, d.loadOperationCount);
    // With `firstLoad` 3 and a record count of 5, the call owns loads 3 and 4. The clamp above
    // keeps this unsigned subtraction from wrapping: with `firstLoad` 3 and a count of 2, the
    // index becomes 2 and the count 0.
    call.loadOperationCount = d.loadOperationCount - call.loadOperationIndex;
    call.scissorMode = d.scissorMode;
    call.cullMask = d.cullBothMask;
    call.smoothShadingMask = d.shadingSmoothBit;
    call.changedAttributes = d.changeMask;
    call.faceIndicesStart = d.head.firstFaceIndex;
    // Raw triangles number their vertices in order from the first index's vertex.
    call.firstVertex = d.head.firstFaceIndex < faceIndices.size() ? faceIndices[d.head.firstFaceIndex] : 0;
    return call;
}

// The native sampler is not part of this result; `fill` works it out in the `rdpTiles_` entry at
// the same index.
TextureTile debuggerTextureTile(const TextureRecord& r) {
    TextureTile t;
    t.tmemHashOrID = r.hash;
    t.tileCopyUsed = r.fromTileCopy;
    t.tile = r.tile;
    t.sampleWidth = r.sampledWidth;
    t.sampleHeight = r.sampledHeight;
    t.minTexcoordS = r.minS;
    t.minTexcoordT = r.minT;
    t.maxTexcoordS = r.maxS;
    t.maxTexcoordT = r.maxT;
    return t;
}

// Rebuilds the whole view and returns a reference to the member `view_`. Its lists point partly
// into `workload` and partly into this object's own vectors, so they hold until the workload's
// lists change or the next `fill`.
DebuggerWorkload& DebuggerWorkloadView::fill(const Workload& workload, std::span<const FramebufferOperation> tileCopies,
                                             uint64_t useStamp) {
    // A copy first: `tileCopies` may be the view's own list.
    std::vector<FramebufferOperation> copies(tileCopies.begin(), tileCopies.end());
    // The list is replaced here and the parameter re-pointed at it, so the pair operations at the
    // end read the stored copies, which a later repeat can pass in again.
    tileCopies_.swap(copies);
    tileCopies = tileCopies_;
    const DrawData& data = workload.drawData;
    DebuggerWorkload& v = view_;
    v = DebuggerWorkload();
    v.textureUseStamp = useStamp;
    // Entries past `framebufferPairCount` are left out, and a count larger than the list is cut to
    // the list's size.
    const size_t pairCount = std::min<size_t>(workload.framebufferPairCount, workload.framebufferPairs.size());
    v.framebufferPairs = {workload.framebufferPairs.data(), pairCount};

    drawCalls_.resize(data.drawCalls.size());
    uint32_t loadsBefore = 0;
    for (size_t i = 0; i < data.drawCalls.size(); i++) {
        const DrawCallRecord d = readRecord<DrawCallRecord>(data.drawCalls[i]);
        drawCalls_[i] = debuggerDrawCall(d, data.triangleIndices, loadsBefore);
        // The running count never falls. Record counts of 3, 2 and 5 give starts of 0, 2 and 3:
        // the second call gets no loads and the third gets loads 3 and 4.
        loadsBefore = std::max(loadsBefore, d.loadOperationCount);
    }
    // The shader keys and the highlights follow the order in which the full sync walks the pairs'
    // draw calls (the frame's draw indices).
    drawOrder_.clear();
    // Builds the map from draw position to record index. Projections listing calls {2, 0} and {1}
    // give [2, 0, 1], so the key at position 1 belongs to record 0. Indices past the record list
    // are dropped, which lets later code index `drawCalls_` without a check.
    for (size_t p = 0; p < pairCount; p++) {
        const FramebufferPair& pair = workload.framebufferPairs[p];
        for (uint32_t k = 0; k < pair.projectionCount && k < pair.projections.size(); k++) {
            for (const uint32_t index : pair.projections[k].drawCalls) {
                if (index < drawCalls_.size()) drawOrder_.push_back(index);
            }
        }
    }
    // Each per-draw list is bounded on its own because it may be shorter than the draw order;
    // calls beyond its end keep the defaults of `DrawCall`. A record drawn twice ends up with the
    // values of its last position.
    for (size_t n = 0; n < drawOrder_.size(); n++) {
        DrawCall& call = drawCalls_[drawOrder_[n]];
        if (n < workload.drawCallKeys.size()) call.shaderKey = workload.drawCallKeys[n];
        if (n < workload.drawCallHighlights.size()) call.highlightColor = workload.drawCallHighlights[n];
        // The preset step appends these records in draw order, hence the lookup by `n` and not by
        // record index.
        if (n < data.drawCallBounds.size()) {
            const DrawCallMaterialRecord material = readRecord<DrawCallMaterialRecord>(data.drawCallBounds[n]);
            call.materialDescription = material.material;
            call.interpolationEnabled = material.interpolationEnabled != 0;
        }
    }
    v.drawCalls = drawCalls_;

    textureTiles_.resize(data.textures.size());
    rdpTiles_.resize(data.textures.size());
    for (size_t i = 0; i < data.textures.size(); i++) {
        const TextureRecord r = readRecord<TextureRecord>(data.textures[i]);
        textureTiles_[i] = debuggerTextureTile(r);
        rdpTiles_[i] = rdpTileRecord(r.tile);
        // Tiles without an entry in `tileParams` keep the sampler that `rdpTileRecord` gave them.
        if (i < data.tileParams.size()) {
            rdpTiles_[i].nativeSampler = readRecord<RDPTile>(data.tileParams[i]).nativeSampler;
        }
    }
    // A tile is sampled natively as its draw's shader key says, as the frame draws it.
    for (size_t n = 0; n < drawOrder_.size() && n < workload.drawCallKeys.size(); n++) {
        const DrawCall& call = drawCalls_[drawOrder_[n]];
        // The sum is made in 64 bits: in 32 bits, a tile index of 0xFFFFFFFF plus 1 would wrap to
        // 0 and pass the bound.
        for (uint32_t t = 0; t < call.tileCount && uint64_t(call.tileIndex) + t < rdpTiles_.size(); t++) {
            uint32_t& sampler = rdpTiles_[call.tileIndex + t].nativeSampler;
            // The current value is both input and output, so a tile shared by several draws goes
            // through this once per draw, in draw order, each time starting from the previous
            // result.
            sampler = tileNativeSampler(workload.drawCallKeys[n].flags, t, sampler);
        }
    }
    v.textureTiles = listOf(textureTiles_);
    v.rdpTiles = listOf(rdpTiles_);

    loadOperations_.resize(data.loadOperations.size());
    for (size_t i = 0; i < data.loadOperations.size(); i++) {
        loadOperations_[i] = readRecord<LoadOperation>(data.loadOperations[i]);
    }
    v.loadOperations = listOf(loadOperations_);

    v.viewTransforms = listOf(data.views);
    v.projectionTransforms = listOf(data.projections);
    v.mergedProjectionTransforms = listOf(data.projectionTransforms);
    v.viewports = listOf(data.viewports);
    // Four consecutive values form one set. The division drops an incomplete last set: 10 values
    // give 2 sets.
    clipRatios_.resize(data.clipRatioSets.size() / 4);
    for (size_t i = 0; i < clipRatios_.size(); i++) {
        std::copy_n(data.clipRatioSets.begin() + ptrdiff_t(4 * i), 4, clipRatios_[i].begin());
    }
    v.clipRatios = listOf(clipRatios_);
    v.projectionGroupIndices = listOf(data.projectionGroupIndices);

    v.modelTransforms = listOf(data.transforms);
    v.modelGroupIndices = listOf(data.transformGroupIndices);
    v.modelSegmentedAddresses = listOf(data.transformSegmentedAddresses);
    v.modelPhysicalAddresses = listOf(data.transformPhysicalAddresses);
    v.transformGroups = listOf(data.groups);

    v.positions = listOf(data.positions);
    v.texcoords = listOf(data.texcoords);
    v.normalsOrColors = listOf(data.colors);
    v.viewProjectionIndices = listOf(data.projectionIndices);
    v.worldIndices = listOf(data.transformIndices);
    v.fogIndices = listOf(data.fogIndices);
    v.lightIndices = listOf(data.lightIndices);
    v.lightCounts = listOf(data.lightCounts);
    v.lookAtIndices = listOf(data.texGenIndices);
    v.transformedPositions = listOf(data.clipPositions);
    v.screenPositions = listOf(data.screenPositions);
    v.faceIndices = listOf(data.triangleIndices);
    // Pairs of (vertex << 1 | Z, value) after the list's neutral first word.
    vertexModifies_.clear();
    // The parity of the size decides whether a leading word is skipped: 5 words give the pairs (1,
    // 2) and (3, 4), 4 words give (0, 1) and (2, 3), and a lone word gives none.
    for (size_t i = data.screenOverrides.size() % 2; i + 1 < data.screenOverrides.size(); i += 2) {
        vertexModifies_.push_back({data.screenOverrides[i], data.screenOverrides[i + 1]});
    }
    v.vertexModifies = listOf(vertexModifies_);

    // Rectangles and raw triangles keep their vertices in the same lists, in screen space.
    v.rawPositions = listOf(data.screenPositions);
    v.rawTexcoords = listOf(data.texcoords);
    rawColors_.resize(data.colors.size());
    for (size_t i = 0; i < data.colors.size(); i++) {
        const uint8_t* c = data.colors[i].v;
        // Scales each byte from 0..255 to 0..1, so 51 becomes 0.2.
        rawColors_[i] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
    }
    v.rawColors = listOf(rawColors_);

    v.fogs = listOf(data.fogs);
    lights_.resize(data.lights.size());
    for (size_t i = 0; i < data.lights.size(); i++) lights_[i] = readRecord<WorkloadLight>(data.lights[i]);
    v.lights = listOf(lights_);
    v.lookAts = listOf(data.lookAts);

    warnings_.clear();
    for (const WorkloadMessage& message : workload.messages) {
        DebugWarning warning;
        warning.kind = message.kind;
        warning.text = message.text;
        // The meaning of `value` depends on the kind: for kind 2 it is a framebuffer pair index,
        // completed by a projection and a call index; for other kinds it is the warning's single
        // index.
        if (message.kind == 2) {
            warning.pairIndex = message.value;
            warning.projectionIndex = message.projectionIndex;
            warning.callIndex = message.drawCallIndex;
        } else {
            warning.index = message.value;
        }
        warnings_.push_back(std::move(warning));
    }
    v.warnings = listOf(warnings_);
    v.s2dCommands = listOf(workload.s2dCommands);

    // A pair starts by making the tile copies its draw calls sample.
    pairStarts_.resize(pairCount);
    // Both outer lists get their final size before the loop, because each entry of
    // `pairOperations_` keeps a span into the matching `pairStarts_` vector.
    pairOperations_.resize(pairCount);
    for (size_t p = 0; p < pairCount; p++) {
        pairStartOperations(workload, p, tileCopies, pairStarts_[p]);
        pairOperations_[p] = {listOf(pairStarts_[p]), {}};
    }
    v.pairOperations = listOf(pairOperations_);
    return v;
}

// Turns record order back into draw order, the reverse of the highlight step in `fill`: with a
// draw order of [2, 0, 1], `highlights[0]` comes from record 2. It relies on the last `fill`
// having been for the same workload, and resizes the output to one entry per draw.
void DebuggerWorkloadView::copyHighlights(std::vector<uint32_t>& highlights) const {
    highlights.resize(drawOrder_.size());
    for (size_t n = 0; n < drawOrder_.size(); n++) highlights[n] = drawCalls_[drawOrder_[n]].highlightColor;
}

namespace {

// The debugger's settings for the frame, as every finished workload carries them.
void copyDebuggerSettings(const DebuggerState& debugger, Workload& workload) {
    WorkloadDebuggerView& d = workload.debuggerView;
    d.viewDepth = debugger.viewDepth;
    d.viewFramebuffer = debugger.viewFramebuffer;
    d.viewFramebufferAddress = debugger.viewFramebufferAddress;
    d.viewDrawCall = debugger.viewDrawCall;
    d.cameraViewInverse = debugger.cameraViewInverse;
    d.cameraNear = debugger.cameraNear;
    d.cameraFar = debugger.cameraFar;
    d.cameraFieldOfView = debugger.cameraFieldOfView;
    // The target and matrices below are copied even when the free camera is off; `active` tells
    // whether they apply.
    workload.cameraOverride.active = debugger.freeCamera;
    workload.cameraOverride.groupIndex = debugger.freeCameraTarget;
    workload.cameraOverride.view = debugger.cameraView;
    workload.cameraOverride.projection = debugger.cameraProjection;
}

// Draws the editor on the workload's view and keeps what it wrote.
void drawEditorOn(State& state, Workload& workload, std::span<const FramebufferOperation> tileCopies,
                  GameEditorTargets& editor, DebuggerWorkloadView& view) {
    editor.members = &state.inspector;
    editor.framebufferManager = &state.framebufferManager;
    editor.drawCallPresetLibrary = &state.drawCallPresetLibrary;
    editor.drawCallPresets = &state.drawCallPresets;
    editor.materialPresets = &state.materialPresets;
    editor.workload = view.fill(workload, tileCopies, state.syncCounter);
    // Without a present queue nothing is drawn, but the view is still filled, so its tile copies
    // are kept for a later repeat.
    if (editor.presentQueue != nullptr) drawGameEditor(editor);
    view.copyHighlights(workload.drawCallHighlights);
    // `editor` outlives this call, so its view is emptied rather than left pointing at lists that
    // the next workload may change.
    editor.workload = DebuggerWorkload();
}

} // namespace

// The editor works directly on `state.inspector`, so the settings are copied after it has run; a
// change made in it then reaches this same workload.
void runInspectorFrame(State& state, GameEditorTargets& editor, DebuggerWorkloadView& view) {
    Workload& workload = state.workload();
    drawEditorOn(state, workload, state.workloadTileCopies, editor, view);
    copyDebuggerSettings(state.inspector.debugger, workload);
}

// Copies the settings again because they can change while the workload stays the same, then flags
// it as a repeat at the debugger's interpolation weight.
void markDebuggerRerender(const DebuggerState& debugger, Workload& workload) {
    copyDebuggerSettings(debugger, workload);
    workload.repeatWeight = debugger.interpolationWeight;
    workload.repeat = true;
}

// Returns false and touches nothing unless the debugger is paused; true means the last frame was
// prepared again and, if there is a queue, handed back to it.
bool repeatPausedFrame(State& state, GameEditorTargets& editor, DebuggerWorkloadView& view, bool developerMode) {
    if (!state.inspector.debugger.paused) return false;
    WorkloadQueue* queue = state.stateSetup().workloadQueue;
    // The last workload handed on is drawn again; the queue must be done with it first.
    if (queue != nullptr) queue->waitForIdle();
    // Without a queue, the state's current workload is the one repeated.
    Workload& workload = queue != nullptr ? queue->workload(queue->lastWorkloadIndex()) : state.workload();
    // The same workload as at its full sync, whose tile copies the view kept.
    if (developerMode) drawEditorOn(state, workload, view.tileCopies(), editor, view);
    state.finishWorkload(workload, true);
    markDebuggerRerender(state.inspector.debugger, workload);
    // This comes last because the workload must be complete, with its repeat flag and settings in
    // place, before the queue takes it up again.
    if (queue != nullptr) queue->repeatLastWorkload();
    return true;
}

void timedScreenUpdate(State& state, const VI& vi) {
    // Restarted only when the VI differs from the last one, so this timer measures the time
    // between changes, not between calls.
    if (vi.differs(state.viState.last)) state.inspector.updateScreenVIChangedTimer.logAndRestart();
    Profiler& cpu = state.inspector.updateScreenCPUTimer;
    cpu.start();
    state.updateScreen(vi, false);
    cpu.end();
    cpu.log();
    // Clears the timer after logging, so that each logged figure covers a single screen update.
    cpu.reset();
}

} // namespace QELD
