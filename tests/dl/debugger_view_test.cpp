// The frame debugger's view of a recorded workload, the picking on it, and the state's inspector
// effects: highlights and camera carried into the workload, the paused frame, the CPU timers.
#include <gtest/gtest.h>

#include <functional>

#include "dl_kit.h"
#include "qeld/dl/debugger_view.h"

namespace {

using namespace QELD;
using namespace QELD::test;

using Indices = DebuggerState::CallIndices;

// A raw triangle at (10.5, 10), (10.5, 40), (30, 20) with tile 5.
void drawRawTriangle(Rig& rig) {
    std::vector<uint32_t> w(8, 0);
    w[0] = 0x08000000 | (5u << 16) | uint32_t(40 * 4);
    w[1] = (uint32_t(20 * 4) << 16) | uint32_t(10 * 4);
    w[2] = 30u << 16;
    w[4] = (10u << 16) | 0x8000;
    rig.rdram.writeWords(0x60000, w);
    rig.runRaw(0x60000, 0, 32);
}

// Two fill rectangles (pixels 0-4 and 4-8), a load, then the raw triangle, closed by a full sync.
struct RecordedFrame : Rig {
    /// `beforeSync` runs on the state just before the full sync.
    explicit RecordedFrame(const std::function<void(State&)>& beforeSync = {}) {
        state->workload().addFramebufferPair(0x100000, 0, 2, 320, 0x200000);
        RDP& rdp = state->rdp;
        rdp.scissors[rdp.scissorDepth - 1] = FixedRect(0, 0, 400, 400);
        rdp.fillRect(0, 0, 16, 16);
        rdp.fillRect(16, 16, 32, 32);
        state->flush();
        rdp.loadTile(0, 0, 0, 4, 4);
        drawRawTriangle(*this);
        if (beforeSync) beforeSync(*state);
        state->fullSync();
    }
    DebuggerWorkloadView view;
    DebuggerWorkload& fill() { return view.fill(state->workload(), state->workloadTileCopies, 9); }
};

TEST(DebuggerView, RecordedDrawCallsCarryTheirRectanglesIndicesAndLoads) {
    RecordedFrame frame;
    const DebuggerWorkload& w = frame.fill();
    EXPECT_EQ(w.textureUseStamp, 9u);
    ASSERT_EQ(w.framebufferPairs.size(), 1u);
    ASSERT_EQ(w.drawCalls.size(), 3u);
    const DrawCall& first = w.drawCalls[0];
    const DrawCall& second = w.drawCalls[1];
    const DrawCall& raw = w.drawCalls[2];
    EXPECT_EQ(first.rect, FixedRect(0, 0, 16, 16));
    EXPECT_EQ(second.rect, FixedRect(16, 16, 32, 32));
    EXPECT_EQ(first.triangleCount, 2u);
    EXPECT_EQ(raw.triangleCount, 1u);
    EXPECT_EQ(first.faceIndicesStart, 0u);
    EXPECT_EQ(second.faceIndicesStart, 6u);
    EXPECT_EQ(raw.faceIndicesStart, 12u);
    // The triangle's vertices follow the rectangles' twelve.
    EXPECT_EQ(raw.firstVertex, 12u);
    ASSERT_LT(raw.firstVertex + 2, w.rawPositions.size());
    EXPECT_FLOAT_EQ(w.rawPositions[raw.firstVertex + 2].x, 30.0f);
    // Only the load recorded between the second rectangle and the triangle is the triangle's.
    EXPECT_EQ(first.loadOperationCount, 0u);
    EXPECT_EQ(second.loadOperationCount, 0u);
    EXPECT_EQ(raw.loadOperationCount, 1u);
    EXPECT_LT(raw.loadOperationIndex, w.loadOperations.size());
    EXPECT_EQ(w.loadOperations[raw.loadOperationIndex].type, LoadOperationType::Tile);
    // Every draw call got its shader key at the full sync: the raw triangle's is a geometry one.
    EXPECT_EQ(first.shaderKey.flags & RenderFlagBits::rect, RenderFlagBits::rect);
    EXPECT_EQ(raw.shaderKey.flags & RenderFlagBits::rect, 0u);
}

// A preset that matches every call names a material with a lights preset that is also global.
void addShinyPresets(State& state) {
    PresetMaterial material;
    material.description.enabledAttributes = 0x4;
    material.description.reflectionFactor = 0.5f;
    material.interpolationEnabled = false;
    material.lightPresetName = "lamp";
    state.materialPresets["shiny"] = material;
    PresetDrawCall preset;
    preset.materialPresetName = "shiny";
    state.drawCallPresets.setPreset("every call", preset);
    PresetLights& lamp = state.lightsPresets["lamp"];
    lamp.enabled = true;
    lamp.lights["bulb"].enabled = true;
}

TEST(DebuggerView, EachDrawCallCarriesTheMaterialItsPresetsGave) {
    struct Case {
        bool presets;
        float reflection;
        bool interpolated;
        size_t lights;
    };
    // With the presets: the global light, then the material's light for each of the three calls.
    for (const Case& c : {Case{false, 0.0f, true, 0}, Case{true, 0.5f, false, 4}}) {
        RecordedFrame frame([&](State& state) {
            if (c.presets) addShinyPresets(state);
        });
        const Workload& workload = frame.state->workload();
        EXPECT_EQ(workload.drawData.drawCallBounds.size(), 3u) << c.presets;
        EXPECT_EQ(workload.presetLights.size(), c.lights) << c.presets;
        const DebuggerWorkload& w = frame.fill();
        ASSERT_EQ(w.drawCalls.size(), 3u);
        for (const DrawCall& call : w.drawCalls) {
            EXPECT_EQ(call.materialDescription.reflectionFactor, c.reflection) << c.presets;
            EXPECT_EQ(call.materialDescription.specularExponent, 1.0f) << c.presets;
            EXPECT_EQ(call.interpolationEnabled, c.interpolated) << c.presets;
        }
    }
}

TEST(DebuggerView, ARightClickPicksTheRecordedCallUnderIt) {
    RecordedFrame frame;
    const DebuggerWorkload& w = frame.fill();
    struct Case {
        float x, y;
        bool hit;
        Indices first;
    };
    const Case cases[] = {
        {1.0f, 1.0f, true, {0, 0, 0}},
        {5.0f, 5.0f, true, {0, 0, 1}},
        {15.0f, 25.0f, true, {0, 1, 0}},
        {90.0f, 90.0f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        DebuggerState debugger;
        EXPECT_EQ(debugger.pickDrawCalls(w, c.x, c.y), c.hit);
        if (!c.hit) continue;
        ASSERT_FALSE(debugger.callCandidates.empty());
        EXPECT_EQ(debugger.callCandidates[0], c.first);
    }
}

TEST(DebuggerView, RecordListsAreRegroupedAndBoundedByTheWorkload) {
    Rig rig;
    Workload& w = rig.state->workload();
    DrawData& data = w.drawData;
    // Two pairs, the second's call filed first: keys follow the pairs, not the call indices.
    for (uint32_t k = 0; k < 2; k++) {
        data.drawCalls.emplace_back();
        writeRecord(data.drawCalls.back(), DrawCallRecord());
    }
    w.addFramebufferPair(0x100000, 0, 2, 320, 0);
    w.framebufferPairs[0].addProjection(0, 1);
    w.framebufferPairs[0].addDrawCall(1, 0, false, false);
    w.framebufferPairs[0].tileCopies = {0, 1, 7};
    w.addFramebufferPair(0x180000, 0, 2, 320, 0);
    w.framebufferPairs[1].addProjection(0, 1);
    w.framebufferPairs[1].addDrawCall(0, 0, false, false);
    w.drawCallKeys = {RenderParams{1, 0, 0, 0, 0}, RenderParams{2, 0, 0, 0, 0}};
    data.tileCopies.resize(2);
    FramebufferOperation copies[2];
    copies[0].address = 0xA0;
    copies[1].address = 0xB0;
    data.screenOverrides.insert(data.screenOverrides.end(), {(5u << 1) | 1, 0x1234, 6u << 1, 0x00100020});
    data.clipRatioSets.insert(data.clipRatioSets.end(), {2, 2, -2, -2});
    w.messages.push_back({3, "load", 0, 0, 0});
    w.messages.push_back({4, "tile", 1, 0, 0});
    w.messages.push_back({1, "blender", 2, 5, 6});

    DebuggerWorkloadView view;
    const DebuggerWorkload& v = view.fill(w, copies, 0);
    ASSERT_EQ(v.framebufferPairs.size(), 2u);
    EXPECT_EQ(v.drawCalls[1].shaderKey.ccL, 1u);
    EXPECT_EQ(v.drawCalls[0].shaderKey.ccL, 2u);
    // Index 7 names no tile copy: left out.
    ASSERT_EQ(v.pairOperations.size(), 2u);
    ASSERT_EQ(v.pairOperations[0].start.size(), 2u);
    EXPECT_EQ(v.pairOperations[0].start[1].address, 0xB0u);
    EXPECT_TRUE(v.pairOperations[1].start.empty());
    ASSERT_EQ(v.vertexModifies.size(), 2u);
    EXPECT_EQ(v.vertexModifies[0].vertex, (5u << 1) | 1);
    EXPECT_EQ(v.vertexModifies[1].value, 0x00100020u);
    ASSERT_EQ(v.clipRatios.size(), 2u);
    EXPECT_EQ(v.clipRatios[1][2], -2);
    ASSERT_EQ(v.warnings.size(), 3u);
    EXPECT_EQ(v.warnings[0].index, 3u);
    EXPECT_EQ(v.warnings[1].kind, 1u);
    EXPECT_EQ(v.warnings[1].index, 4u);
    const DebugWarning& blender = v.warnings[2];
    EXPECT_EQ(blender.kind, 2u);
    EXPECT_EQ(blender.text, "blender");
    EXPECT_EQ(blender.pairIndex, 1u);
    EXPECT_EQ(blender.projectionIndex, 5u);
    EXPECT_EQ(blender.callIndex, 6u);
}

TEST(DebuggerView, HighlightsAndTheFreeCameraReachTheWorkload) {
    RecordedFrame frame;
    DebuggerState& debugger = frame.state->inspector.debugger;
    debugger.freeCamera = true;
    debugger.freeCameraTarget = 3;
    debugger.cameraView[3][0] = 7.0f;
    debugger.viewFramebuffer = 0;
    debugger.viewDrawCall = 2;
    // Without an inspector nothing is drawn: the workload keeps one entry per call, none lit.
    GameEditorTargets editor;
    runInspectorFrame(*frame.state, editor, frame.view);
    Workload& w = frame.state->workload();
    EXPECT_EQ(w.drawCallHighlights, (std::vector<uint32_t>{0, 0, 0}));
    // What the workload holds is what the view shows and hands back.
    w.drawCallHighlights = {0, 0xFF0000FF, 0};
    EXPECT_EQ(frame.fill().drawCalls[1].highlightColor, 0xFF0000FFu);
    runInspectorFrame(*frame.state, editor, frame.view);
    EXPECT_EQ(w.drawCallHighlights, (std::vector<uint32_t>{0, 0xFF0000FF, 0}));
    EXPECT_TRUE(w.cameraOverride.active);
    EXPECT_EQ(w.cameraOverride.groupIndex, 3u);
    EXPECT_EQ(w.cameraOverride.view[3][0], 7.0f);
    EXPECT_EQ(w.debuggerView.viewFramebuffer, 0);
    EXPECT_EQ(w.debuggerView.viewDrawCall, 2);
    EXPECT_FALSE(w.repeat);
    // The editor leaves no view of the workload behind.
    EXPECT_TRUE(editor.workload.drawCalls.empty());
    // A new workload starts without them.
    w.begin(frame.state.get());
    EXPECT_TRUE(w.drawCallHighlights.empty());
    EXPECT_FALSE(w.cameraOverride.active);
    EXPECT_EQ(w.debuggerView.viewDrawCall, -1);
}

// The workload keeps the highlights in the frame's draw order, which the pairs' lists give and
// which need not be the order of the records.
TEST(DebuggerView, HighlightsFollowTheFramesDrawOrderNotTheRecordOrder) {
    RecordedFrame frame;
    Workload& w = frame.state->workload();
    ProjectionRecord& rectangles = w.framebufferPairs[0].projections[0];
    ASSERT_EQ(rectangles.drawCalls, (std::vector<uint32_t>{0, 1}));
    rectangles.drawCalls = {1, 0};
    w.drawCallHighlights = {0xAA, 0, 0};
    DebuggerWorkload& v = frame.fill();
    EXPECT_EQ(v.drawCalls[1].highlightColor, 0xAAu);
    EXPECT_EQ(v.drawCalls[0].highlightColor, 0u);
    v.drawCalls[0].highlightColor = 0xBB;
    v.drawCalls[2].highlightColor = 0xCC;
    std::vector<uint32_t> highlights;
    frame.view.copyHighlights(highlights);
    EXPECT_EQ(highlights, (std::vector<uint32_t>{0xAA, 0xBB, 0xCC}));
}

// A tile's native sampler is what its draw's key gives it (or, with dynamic tiles, its own
// record's), the rule the frame draws by.
TEST(DebuggerView, TilesAreSampledNativelyAsTheirDrawsKeySays) {
    RecordedFrame frame;
    Workload& w = frame.state->workload();
    DrawData& data = w.drawData;
    // The raw triangle (record and draw 2) samples three tiles whose records say sampler 5.
    const uint32_t first = uint32_t(data.textures.size());
    DrawCallRecord d = readRecord<DrawCallRecord>(data.drawCalls[2]);
    d.head.firstTile = first;
    d.head.tileCount = 3;
    writeRecord(data.drawCalls[2], d);
    data.textures.resize(first + 3);
    data.tileParams.resize(first + 3);
    RDPTile own{};
    own.nativeSampler = 5;
    for (uint32_t t = 0; t < 3; t++) writeRecord(data.tileParams[first + t], own);
    using namespace RenderFlagBits;
    struct Case {
        RenderFlags flags;
        uint32_t expected[3];
    } cases[] = {
        {3u << nativeSampler0Shift | 12u << nativeSampler1Shift, {3, 0, 0}},
        {3u << nativeSampler0Shift | 4u << nativeSampler1Shift, {3, 4, 4}},
        {dynamicTiles | 3u << nativeSampler0Shift, {5, 5, 5}},
        {0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        w.drawCallKeys[2].flags = c.flags;
        const DebuggerWorkload& v = frame.fill();
        ASSERT_EQ(v.rdpTiles.size(), first + 3);
        for (uint32_t t = 0; t < 3; t++) EXPECT_EQ(v.rdpTiles[first + t].nativeSampler, c.expected[t]) << t;
    }
}

TEST(DebuggerPause, APausedScreenUpdateRepeatsTheLastFrameWithTheDebuggersWeight) {
    RecordedFrame frame;
    GameEditorTargets editor;
    State& state = *frame.state;
    Workload& w = state.workload();
    const uint64_t id = w.workloadId;
    EXPECT_FALSE(repeatPausedFrame(state, editor, frame.view, true));
    EXPECT_FALSE(w.repeat);
    EXPECT_EQ(w.workloadId, id);

    state.inspector.debugger.paused = true;
    state.inspector.debugger.interpolationWeight = 0.25f;
    state.inspector.debugger.freeCamera = true;
    EXPECT_TRUE(repeatPausedFrame(state, editor, frame.view, true));
    EXPECT_TRUE(w.repeat);
    EXPECT_EQ(w.repeatWeight, 0.25f);
    EXPECT_TRUE(w.cameraOverride.active);
    EXPECT_GT(w.workloadId, id);
    // No screen was recorded: the frame is only drawn again.
    EXPECT_EQ(state.lastPresentId(), 0u);
}

TEST(DebuggerPause, ThePausedFrameKeepsTheTileCopiesItsPairsStartWith) {
    RecordedFrame frame;
    State& state = *frame.state;
    Workload& w = state.workload();
    w.framebufferPairs[0].tileCopies = {uint32_t(w.drawData.tileCopies.size())};
    w.drawData.tileCopies.emplace_back();
    FramebufferOperation copy;
    copy.type = FramebufferOperation::TileCopyMake;
    copy.address = 0x123400;
    state.workloadTileCopies = {copy};
    GameEditorTargets editor;
    runInspectorFrame(state, editor, frame.view);
    // The next workload begins: the state's list is that workload's now.
    state.workloadTileCopies.clear();
    state.inspector.debugger.paused = true;
    // Two paused updates: the second fills the view from the copies the first one kept.
    ASSERT_TRUE(repeatPausedFrame(state, editor, frame.view, true));
    ASSERT_TRUE(repeatPausedFrame(state, editor, frame.view, true));
    const DebuggerWorkload& v = frame.view.workload();
    ASSERT_EQ(v.pairOperations.size(), 1u);
    ASSERT_EQ(v.pairOperations[0].start.size(), 1u);
    EXPECT_EQ(v.pairOperations[0].start[0].address, 0x123400u);
}

TEST(InspectorTimers, EachDisplayListAndScreenUpdateLogsOneSampleAndVIChangesTheirInterval) {
    Rig rig;
    State& state = *rig.state;
    InspectorStateMembers& m = state.inspector;
    int runs = 0;
    timedDisplayList(m, [&] { runs++; });
    timedDisplayList(m, [&] { runs++; });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(m.displayListCPUTimer.historyIndex(), 2u);

    VI vi;
    vi.status = 0x3302;
    vi.width = 320;
    timedScreenUpdate(state, vi);
    timedScreenUpdate(state, vi);
    vi.origin = 0x1000;
    timedScreenUpdate(state, vi);
    EXPECT_EQ(m.updateScreenCPUTimer.historyIndex(), 3u);
    // The first update and the third changed the registers.
    EXPECT_EQ(m.updateScreenVIChangedTimer.historyIndex(), 2u);
    EXPECT_FALSE(state.viState.last.differs(vi));
}

} // namespace
