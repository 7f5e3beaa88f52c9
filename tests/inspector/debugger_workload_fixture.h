#pragma once
// A small recorded workload for the "Debugger" tab, built record by record, and the editor with
// that tab in front.
#include <array>
#include <vector>

#include "editor_fixture.h"
#include "qeld/debugger_tab.h"
#include "qeld/fb/framebuffer_manager.h"
#include "qeld/preset_draw_call.h"

namespace QELD::test {

/// Owns the lists a `DebuggerWorkload` views.
struct RecordedWorkload {
    std::vector<FramebufferPair> pairs;
    std::vector<std::vector<FramebufferOperation>> startOperations, endOperations;
    std::vector<PairFramebufferOperations> pairOperations;
    std::vector<DrawCall> calls;
    std::vector<TextureTile> tiles;
    std::vector<RDPTile> rdpTiles;
    std::vector<LoadOperation> loads;
    std::vector<mat4> views, projections, merged;
    std::vector<ViewportRecord> viewports;
    std::vector<std::array<int16_t, 4>> clipRatios;
    std::vector<uint32_t> projectionGroups;
    std::vector<mat4> models;
    std::vector<uint32_t> modelGroups, modelSegmented, modelPhysical;
    std::vector<MatrixGroup> groups;
    std::vector<float3> positions;
    std::vector<float2> texcoords;
    std::vector<u8x4> normals;
    std::vector<uint16_t> viewProj, world, fogIndex, lightIndex, lookAtIndex;
    std::vector<uint8_t> lightCount;
    std::vector<float4> transformed, screen;
    std::vector<uint32_t> faceIndices;
    std::vector<VertexModify> modifies;
    std::vector<float4> rawPositions, rawColors;
    std::vector<float2> rawTexcoords;
    std::vector<float2> fogs;
    std::vector<WorkloadLight> lights;
    std::vector<RecordBytes<32>> lookAts;
    std::vector<DebugWarning> warnings;
    std::vector<S2DCommand> s2d;
    uint64_t stamp = 0;

    /// Opens a pair; its projections come from `projection`.
    FramebufferPair& addPair(uint32_t colorAddress, uint8_t size) {
        FramebufferPair& pair = pairs.emplace_back();
        pair.colorAddress = colorAddress;
        pair.size = size;
        startOperations.emplace_back();
        endOperations.emplace_back();
        return pair;
    }
    /// Adds a projection to the last pair with the calls given by their workload-wide indices.
    ProjectionRecord& addProjection(uint32_t type, uint32_t transform, std::vector<uint32_t> drawCalls) {
        const uint32_t k = pairs.back().addProjection(transform, type);
        ProjectionRecord& record = pairs.back().projections[k];
        record.drawCalls = std::move(drawCalls);
        return record;
    }

    DebuggerWorkload view() {
        pairOperations.clear();
        for (size_t d = 0; d < pairs.size(); d++) pairOperations.push_back({startOperations[d], endOperations[d]});
        DebuggerWorkload w;
        w.textureUseStamp = stamp;
        w.framebufferPairs = pairs;
        w.pairOperations = pairOperations;
        w.drawCalls = calls;
        w.textureTiles = tiles;
        w.rdpTiles = rdpTiles;
        w.loadOperations = loads;
        w.viewTransforms = views;
        w.projectionTransforms = projections;
        w.mergedProjectionTransforms = merged;
        w.viewports = viewports;
        w.clipRatios = clipRatios;
        w.projectionGroupIndices = projectionGroups;
        w.modelTransforms = models;
        w.modelGroupIndices = modelGroups;
        w.modelSegmentedAddresses = modelSegmented;
        w.modelPhysicalAddresses = modelPhysical;
        w.transformGroups = groups;
        w.positions = positions;
        w.texcoords = texcoords;
        w.normalsOrColors = normals;
        w.viewProjectionIndices = viewProj;
        w.worldIndices = world;
        w.fogIndices = fogIndex;
        w.lightIndices = lightIndex;
        w.lightCounts = lightCount;
        w.lookAtIndices = lookAtIndex;
        w.transformedPositions = transformed;
        w.screenPositions = screen;
        w.faceIndices = faceIndices;
        w.vertexModifies = modifies;
        w.rawPositions = rawPositions;
        w.rawTexcoords = rawTexcoords;
        w.rawColors = rawColors;
        w.fogs = fogs;
        w.lights = lights;
        w.lookAts = lookAts;
        w.warnings = warnings;
        w.s2dCommands = s2d;
        return w;
    }
};

inline mat4 rows(float base) {
    mat4 m;
    for (int r = 0; r < 4; r++) m[r] = {base + 4 * r, base + 4 * r + 1, base + 4 * r + 2, base + 4 * r + 3};
    return m;
}

/// A perspective projection from near to far with a 90 degree field of view (rows first, depth
/// from -1 to 1).
inline mat4 perspective(float near, float far) {
    mat4 m = {};
    m[0].x = 1.0f;
    m[1].y = 1.0f;
    m[2].z = -(far + near) / (far - near);
    m[2].w = -1.0f;
    m[3].z = -2.0f * far * near / (far - near);
    return m;
}

/// Two pairs (the last with its RDRAM flag), perspective, rectangle and triangle projections and
/// an unknown one (type 7), calls with native and non-native tiles and the three kinds of load, a found and
/// a missing tile copy, framebuffer operations of the three types and an unknown one, warnings of
/// the three kinds, two S2D commands and one record of each list.
inline RecordedWorkload fixtureWorkload() {
    RecordedWorkload w;
    w.stamp = 77;
    FramebufferPair& first = w.addPair(0x100000, 2);
    first.format = 0;
    first.width = 320;
    first.depthAddress = 0x200000;
    first.depthBytes[0] = 1;
    first.depthBytes[1] = 1;
    first.displayListAddress = 0x80001000;
    first.displayListCounter = 7;
    first.endReason = 1;
    first.drawnArea = FixedRect(0, 0, 1280, 960);
    first.depthWrittenArea = FixedRect(4, 4, 8, 8);
    w.addProjection(1, 0, {0}).scissor = FixedRect(0, 0, 1280, 960);
    w.addProjection(3, 0, {1});

    FramebufferOperation write;
    write.type = FramebufferOperation::RAMChange;
    write.address = 0x100000;
    write.uploadId = 3;
    FramebufferOperation copy;
    copy.type = FramebufferOperation::TileCopyMake;
    copy.address = 0x100800;
    copy.tileCopyId = 5;
    copy.region.address = 0x100000;
    copy.region.siz = 2;
    copy.region.fmt = 1;
    copy.region.left = 1;
    copy.region.top = 2;
    copy.region.right = 33;
    copy.region.bottom = 34;
    w.startOperations[0] = {write, copy};
    FramebufferOperation reinterpret;
    reinterpret.type = FramebufferOperation::Reinterpretation;
    reinterpret.sourceId = 5;
    reinterpret.sourceSiz = 2;
    reinterpret.sourceFmt = 0;
    reinterpret.destinationId = 6;
    reinterpret.destinationSiz = 1;
    reinterpret.destinationFmt = 2;
    reinterpret.ulScaleS = 1;
    reinterpret.ulScaleT = 0;
    reinterpret.texelShift[0] = 2;
    reinterpret.texelShift[1] = 3;
    reinterpret.texelMask[0] = 0x1F;
    reinterpret.texelMask[1] = 0x3F;
    reinterpret.paletteHash = 0xABCDEF;
    FramebufferOperation unknown;
    unknown.type = 9;
    w.endOperations[0] = {reinterpret, unknown};

    FramebufferPair& second = w.addPair(0x300000, 3);
    second.rdramSync = 1;
    second.endReason = 5;
    w.addProjection(7, 0, {});
    w.addProjection(4, 0, {2});

    // Call 0: perspective, a native and a tile-copy tile, three loads.
    DrawCall& c0 = w.calls.emplace_back();
    c0.minModelMatrix = 0;
    c0.maxModelMatrix = 1;
    c0.triangleCount = 1;
    c0.faceIndicesStart = 0;
    c0.tileIndex = 0;
    c0.tileCount = 2;
    c0.loadOperationIndex = 0;
    c0.loadOperationCount = 3;
    c0.combineH = 0xFC121824;
    c0.combineL = 0xFF33FFFF;
    c0.otherModeL = 0x0C184240; // force blender; cycle 0 is P 0 A 3 M 0 B 2, a passthrough
    c0.otherModeH = 0x00002000; // one cycle, bilinear
    c0.geometryMode = 0x00030004 | 0x1000;
    c0.cullMask = 0x3000;
    c0.smoothShadingMask = 0x200000;
    c0.changedAttributes = (1u << 0) | (1u << 3) | (1u << 7) | (1u << 29);
    c0.primColor = {1, 0.5f, 0.25f, 1};
    c0.fillColor = 0xF801F801;
    c0.scissor = FixedRect(0, 0, 1280, 960);
    // Call 1: a rectangle with a negative dsdx, sampling a missing tile copy.
    DrawCall& c1 = w.calls.emplace_back();
    c1.triangleCount = 2;
    c1.rect = FixedRect(40, 40, 80, 82);
    c1.dsdx = -1024;
    c1.dtdy = 512;
    c1.tileIndex = 2;
    c1.tileCount = 1;
    c1.otherModeH = 0x00100000; // two cycles
    c1.otherModeL = 0x00500000; // M0 = M1 = 1, the rest 0: the first approximation
    // Call 2: raw triangles without tiles.
    DrawCall& c2 = w.calls.emplace_back();
    c2.triangleCount = 1;
    c2.firstVertex = 0;
    c2.otherModeH = 0x00300000;
    c2.fillColor = 0x11223344;

    TextureTile& t0 = w.tiles.emplace_back();
    t0.tmemHashOrID = 0x1234;
    t0.tile.fmt = 2;
    t0.tile.siz = 1;
    t0.tile.line = 4;
    t0.tile.tmem = 256;
    t0.tile.palette = 3;
    t0.tile.cms = 1;
    t0.tile.cmt = 6;
    t0.tile.masks = 5;
    t0.tile.maskt = 4;
    t0.tile.lrs = 124;
    t0.tile.lrt = 62;
    t0.sampleWidth = 32;
    t0.sampleHeight = 16;
    t0.minTexcoordS = -2;
    t0.maxTexcoordS = 30;
    t0.minTexcoordT = 0;
    t0.maxTexcoordT = 15;
    TextureTile& t1 = w.tiles.emplace_back();
    t1.tmemHashOrID = 5;
    t1.tileCopyUsed = 1;
    t1.minTexcoordS = 1;
    t1.maxTexcoordS = 0; // no texcoords recorded
    TextureTile& t2 = w.tiles.emplace_back();
    t2.tmemHashOrID = 99;
    t2.tileCopyUsed = 1;
    w.rdpTiles.resize(3);
    w.rdpTiles[0].nativeSampler = 1;

    LoadOperation tile;
    tile.type = LoadOperationType::Tile;
    tile.textureImage = {0x400000, 0, 2, 64};
    tile.tile.fmt = 9;
    tile.tile.siz = 5;
    tile.tileIndex = 7;
    tile.uls = 4;
    tile.ult = 8;
    tile.lrs = 124;
    tile.lrt = 60;
    LoadOperation block = tile;
    block.type = LoadOperationType::Block;
    block.lrt = 0x800;
    LoadOperation tlut = tile;
    tlut.type = LoadOperationType::TLUT;
    w.loads = {tile, block, tlut};

    w.views = {rows(0)};
    w.projections = {perspective(1, 100)};
    w.merged = {rows(100)};
    w.viewports = {{{160, -120, 511, 0}, {160, 120, 511, 0}}};
    w.clipRatios = {{{1, 1, -1, -1}}};
    w.projectionGroups = {0};
    w.models = {rows(200), rows(300)};
    w.modelGroups = {1, 2};
    w.modelSegmented = {0x06000100, 0x06000140};
    w.modelPhysical = {0x00200100, 0x00200140};
    MatrixGroup zero;
    zero.identifier = 0;
    MatrixGroup named;
    named.identifier = 0x42;
    MatrixGroup none; // no group
    w.groups = {zero, named, none};

    for (int v = 0; v < 3; v++) {
        w.positions.push_back({float(v), 1.5f, -2});
        w.texcoords.push_back({0.5f, float(v)});
        w.normals.push_back({{uint8_t(v), 10, 20, 255}});
        w.viewProj.push_back(0);
        w.world.push_back(1);
        w.fogIndex.push_back(2);
        w.lightIndex.push_back(3);
        w.lightCount.push_back(1);
        w.lookAtIndex.push_back(4);
        w.transformed.push_back({1, 2, 3, 4});
        w.screen.push_back({10.0f * v, 20, 0.5f, 1});
        w.faceIndices.push_back(uint32_t(v));
        w.rawPositions.push_back({float(v), 2, 3, 1});
        w.rawTexcoords.push_back({0.25f, 0.75f});
        w.rawColors.push_back({1, 1, 1, 0.5f});
    }
    w.modifies = {{(3u << 1) | 1u, 0x1234}, {4u << 1, 17}};
    w.fogs = {{256, -128}};
    WorkloadLight light;
    light.position[0] = 1;
    light.color[1] = 0.5f;
    light.colorCopy[2] = 0.25f;
    light.kc = 8;
    light.kl = 9;
    light.kq = 10;
    w.lights = {light};
    RecordBytes<32> lookAt;
    const float vectors[8] = {1, 0, 0, 0, 0, 1, 0, 0};
    writeLookAt(lookAt, vectors);
    w.lookAts = {lookAt};
    w.warnings = {{0, "Load past TMEM", 1}, {1, "Tile mask too large", 2}, {2, "Blender not emulated", 0, 1, 1, 0}};
    w.s2d = {{0, 1, 0, 1, 0xABC}, {1, 1, 0, 1, 0xDEF}};
    return w;
}

/// The editor holding a recorded workload, with a tile copy of id 5 in its framebuffer manager.
struct DebuggerFixture : EditorFixture {
    RecordedWorkload recorded;
    FramebufferManager framebuffers;
    DrawCallPresetLibrary drawCallLibrary;

    explicit DebuggerFixture(RecordedWorkload workload = fixtureWorkload()) : recorded(std::move(workload)) {
        TileCopy& copy = framebuffers.tileCopies[5];
        copy.id = 5;
        copy.address = 0x100000;
        copy.left = 1;
        copy.top = 2;
        copy.width = 32;
        copy.height = 32;
        targets.workload = recorded.view();
        targets.framebufferManager = &framebuffers;
        targets.drawCallPresetLibrary = &drawCallLibrary;
        targets.vi.status = 0x0000F31E;
        targets.vi.origin = 0x100280;
        targets.vi.width = 320;
        targets.vi.burst = 0x03E52239;
        targets.vi.verticalSync = 525;
        targets.vi.horizontalSync = 0x00150C15;
        targets.vi.leap = 0x0C150C15;
        targets.vi.horizontalVideo = 0x006C02EC;
        targets.vi.verticalVideo = 0x002501FF;
        targets.vi.verticalBurst = 0x000E0204;
        targets.vi.xScaleRegister = 0x00010200;
        targets.vi.yScaleRegister = 0;
        tabText("Debugger");
    }

    /// Makes the window tall enough for every line of an open tree to be drawn (and logged).
    void tall() {
        ImGui::GetIO().DisplaySize = ImVec2(1280, 60000);
        ImGui::SetWindowSize("Game editor", ImVec2(1200, 60000));
        frame();
    }
    /// Clicks an item of the tab's child region.
    void clickInTab(ImGuiID id) { click(child()->Name, id); }
    /// Hovers an item of the tab's child region; false when it never is.
    bool hoverInTab(ImGuiID id) { return hover(child()->Name, id); }

    DebuggerState& debugger() { return members.debugger; }

    /// The "##debugger" child region of the tab.
    static ImGuiWindow* child() {
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
            if (strstr(window->Name, "##debugger") != nullptr) return window;
        }
        return nullptr;
    }
    /// The id of an item of the child under the id scopes given by their integer ids.
    static ImGuiID childItem(std::initializer_list<int> scopes, const char* label) {
        ImGuiID id = child()->ID;
        for (int scope : scopes) id = ImHashData(&scope, sizeof(scope), id);
        return ImHashStr(label, 0, id);
    }
    /// Opens (or closes) a collapsing header of the child for the next frame.
    static void setOpen(std::initializer_list<int> scopes, const char* label, bool open = true) {
        child()->StateStorage.SetInt(childItem(scopes, label), open ? 1 : 0);
    }
    static bool isOpen(std::initializer_list<int> scopes, const char* label) {
        return child()->StateStorage.GetInt(childItem(scopes, label), 0) != 0;
    }
    /// Opens every collapsing header of the fixture's tree (tree nodes open by themselves while
    /// the text is logged).
    void openEverything() {
        for (const char* header : {"VI", "Warnings", "S2D Commands", "Fog", "Lights", "LookAt", "Modify"}) setOpen({}, header);
        setOpen({0}, "Command #0");
        setOpen({1}, "Command #1");
        for (uint32_t d = 0; d < recorded.pairs.size(); d++) {
            const int pair = int(d);
            setOpen({pair}, framebufferPairLabel(d).c_str());
            DebuggerWorkload view = targets.workload;
            for (uint32_t k = 0; k < recorded.pairs[d].projectionCount; k++) {
                const int projection = int(k);
                setOpen({pair, projection}, projectionLabel(view, d, k).c_str());
                for (uint32_t i = 0; i < recorded.pairs[d].projections[k].drawCalls.size(); i++) {
                    const std::string call = "Call #" + std::to_string(i);
                    setOpen({pair, projection, int(i)}, call.c_str());
                }
            }
        }
    }
    std::string debuggerText() { return tabText("Debugger"); }
};

} // namespace QELD::test
