#pragma once
// What the framebuffer renderer reads of a workload to record its pairs: the draw calls as the
// renderer sees them, each pair's projections, the viewports, the tile sources of the GPU tiles
// and the GPU buffers the draws bind. The full sync fills it from the workload's lists.
#include <cstdint>
#include <vector>

#include "qeld/draw_data.h"
#include "qeld/fb/framebuffer_manager.h"
#include "qeld/fixed_rect.h"
#include "shaders/raster_records.h"
#include "shaders/render_params.h"
#include "vlarn/render_interface.h"

namespace QELD {

/// One draw call; rectangles in quarter pixels, each with the origins of its left and right edges.
struct PairDrawCall {
    /// The draw's index in the workload (`instanceIndex` of its render indices).
    uint32_t drawIndex = 0;
    uint32_t triangleCount = 0;
    /// The fill or rectangle command's rectangle.
    FixedRect rect;
    uint16_t rectLeftOrigin = 2048;
    uint16_t rectRightOrigin = 2048;
    FixedRect scissor;
    uint16_t scissorLeftOrigin = 2048;
    uint16_t scissorRightOrigin = 2048;
    RenderParams params;
    /// The fill colour or depth word of a fill.
    uint32_t fillValue = 0;
    uint32_t firstFaceIndex = 0;
    uint32_t firstRawVertex = 0;
    uint32_t firstTile = 0;
    uint32_t tileCount = 0;
    /// RGBA8; non-zero replaces a fill's colour.
    uint32_t highlightColor = 0;
    /// 0 a draw, 1 the start of a vertex-test-Z block, 2 its end.
    uint8_t kind = 0;
    uint8_t rectangleMode = 0;
    uint32_t testZVertex = 0;
};

enum PairProjectionType : uint32_t { Perspective = 1, Orthographic = 2, Rectangles = 3, RawTriangles = 4 };

/// The draw calls of one projection of a pair.
struct PairProjection {
    uint32_t type = Perspective;
    /// Into the workload's viewports.
    uint32_t viewportIndex = 0;
    FixedRect scissor;
    /// Into the workload's draw calls.
    std::vector<uint32_t> drawCalls;
};

/// A viewport with the clip ratios of its clip box (negative x, negative y, positive x, positive y)
/// and its 16-bit origin.
struct PairViewport {
    ViewportRecord viewport;
    int16_t clipRatios[4] = {1, 1, -1, -1};
    uint16_t origin = 2048;
};

/// What a GPU tile is resolved from.
struct GPUTileSource {
    bool valid = false;
    /// The tile samples a framebuffer copy: `tileCopyId`, else the texture `hash`.
    bool framebufferTile = false;
    uint64_t hash = 0;
    uint64_t tileCopyId = 0;
    /// The tile's size in texels (framebuffer tiles).
    uint32_t width = 0;
    uint32_t height = 0;
    /// The framebuffer's format code (low five bits used).
    uint32_t framebufferCode = 0;
    /// The tile's TMEM load flag.
    bool loadFlag = false;
};

/// The workload's GPU buffers that a frame binds; null where the workload has none.
struct FramebufferWorkloadBuffers {
    const vlarn::RenderBuffer* rdpParams = nullptr;
    const vlarn::RenderBuffer* rdpTiles = nullptr;
    const vlarn::RenderBuffer* gpuTiles = nullptr;
    /// The workload's further 20-byte-stride array.
    const vlarn::RenderBuffer* extraParams = nullptr;
    /// Written by the vertex passes: screen positions (16 bytes), texture coordinates (8), colours (16).
    const vlarn::RenderBuffer* screenPositions = nullptr;
    const vlarn::RenderBuffer* texcoords = nullptr;
    const vlarn::RenderBuffer* colors = nullptr;
    uint32_t vertexCount = 0;
    /// Rectangles and raw triangles, laid out as the processed vertices.
    const vlarn::RenderBuffer* rawPositions = nullptr;
    const vlarn::RenderBuffer* rawTexcoords = nullptr;
    const vlarn::RenderBuffer* rawColors = nullptr;
    uint32_t rawVertexCount = 0;
    const vlarn::RenderBuffer* faceIndices = nullptr;
    uint32_t faceIndexCount = 0;
    /// Written by the vertex-test-Z pass.
    const vlarn::RenderBuffer* testZIndices = nullptr;
    uint32_t testZIndexCount = 0;
};

/// A pair: its merged scissor and its projections in order.
struct PairInput {
    FixedRect scissor;
    std::vector<PairProjection> projections;
    /// The tile copies and reinterpretations its draws sample, made before it is drawn.
    std::vector<FramebufferOperation> operations;
};

/// The CPU copies of the frame's GPU tiles and RDP tiles, which the per-draw tile sets read.
struct FrameTileRecords {
    const GPUTile* gpuTiles = nullptr;
    uint32_t gpuTileCount = 0;
    const RDPTile* rdpTiles = nullptr;
    uint32_t rdpTileCount = 0;
};

/// RDRAM rows [firstRow, firstRow + rows) of a pair's colour or depth framebuffer that its
/// target does not hold yet, drawn into it before the pair draws; console byte order.
struct PairRAMUpload {
    uint32_t pair = 0;
    uint32_t width = 0;
    uint8_t fmt = 0;
    uint8_t siz = 0;
    bool depth = false;
    uint32_t firstRow = 0;
    uint32_t rows = 0;
    std::vector<uint8_t> bytes;
};

struct FramebufferWorkloadInput {
    /// The workload it was built from: a slot holding another workload draws nothing of it.
    uint64_t workloadId = 0;
    /// Holds the tile copies the pairs' operations make; read while the state waits for the workload.
    FramebufferManager* framebufferManager = nullptr;
    /// The framebuffers' RDRAM before the workload's commands (stamp 0); none without tile copies
    /// or copy to RAM.
    const RDRAMCopyStore* ramSnapshots = nullptr;
    std::vector<PairDrawCall> drawCalls;
    std::vector<PairViewport> viewports;
    std::vector<PairInput> pairs;
    /// Per workload tile; a draw's tiles are [firstTile, firstTile + tileCount).
    std::vector<GPUTileSource> tileSources;
    /// The raster shaders' record of each of those tiles.
    std::vector<RDPTile> rdpTiles;
    FramebufferWorkloadBuffers buffers;
    FrameTileRecords tiles;
    /// What the raw-vertex buffers are uploaded from, in the draws' order: rectangle corners from
    /// -1 to 1 over the rectangle, raw-triangle corners in N64 pixels (placed on the pair's
    /// target when uploaded), texture coordinates in texels and colours from 0 to 1.
    std::vector<float4> rawPositions;
    std::vector<float2> rawTexcoords;
    std::vector<float4> rawColors;
    /// The vertex indices of the perspective and orthographic draws, in the draws' order.
    std::vector<uint32_t> faceIndices;
    /// In pair order; the real frame draws them.
    std::vector<PairRAMUpload> ramUploads;
};

} // namespace QELD
