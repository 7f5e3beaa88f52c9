#pragma once
// The workload as the frame debugger's "Debugger" tab reads it, the labels of its tree, and the
// analysis of a draw call's blender that its draw-call node prints.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "qeld/debugger_records.h"
#include "qeld/draw_call.h"
#include "qeld/draw_data.h"
#include "qeld/fb/framebuffer_manager.h"
#include "qeld/framebuffer_pair.h"
#include "qeld/interpolation_records.h"
#include "qeld/textures/tile_descriptor.h"
#include "qeld/textures/texture_tile.h"
#include "shaders/raster_records.h"

namespace QELD {

/// A light as the workload records it.
struct WorkloadLight {
    float position[3] = {};
    uint32_t kc = 0;
    float color[3] = {};
    uint32_t kl = 0;
    float colorCopy[3] = {};
    uint32_t kq = 0;
};
static_assert(sizeof(WorkloadLight) == 48);

/// The framebuffer operations run before and after one pair's draw calls.
struct PairFramebufferOperations {
    std::span<const FramebufferOperation> start;
    std::span<const FramebufferOperation> end;
};

/// Views of one recorded workload; the tab writes only the draw calls' `highlightColor`. Every
/// index a record holds is checked against these lists before it is read.
struct DebuggerWorkload {
    /// The workload's first 64-bit field, the use stamp of texture lookups.
    uint64_t textureUseStamp = 0;
    std::span<const FramebufferPair> framebufferPairs;
    /// By pair index.
    std::span<const PairFramebufferOperations> pairOperations;
    /// Indexed by the workload-wide indices of `ProjectionRecord::drawCalls`.
    std::span<DrawCall> drawCalls;
    /// One of each per texture tile.
    std::span<const TextureTile> textureTiles;
    std::span<const RDPTile> rdpTiles;
    std::span<const LoadOperation> loadOperations;

    // Per view and projection transform (a projection's `projectionIndex`).
    std::span<const mat4> viewTransforms;
    std::span<const mat4> projectionTransforms;
    std::span<const mat4> mergedProjectionTransforms;
    std::span<const ViewportRecord> viewports;
    std::span<const std::array<int16_t, 4>> clipRatios;
    std::span<const uint32_t> projectionGroupIndices;

    // Per model matrix (a draw call's model-matrix index).
    std::span<const mat4> modelTransforms;
    std::span<const uint32_t> modelGroupIndices;
    std::span<const uint32_t> modelSegmentedAddresses;
    std::span<const uint32_t> modelPhysicalAddresses;
    std::span<const MatrixGroup> transformGroups;

    // Per vertex, indexed through `faceIndices`.
    std::span<const float3> positions;
    std::span<const float2> texcoords;
    std::span<const u8x4> normalsOrColors;
    std::span<const uint16_t> viewProjectionIndices;
    std::span<const uint16_t> worldIndices;
    std::span<const uint16_t> fogIndices;
    std::span<const uint16_t> lightIndices;
    std::span<const uint8_t> lightCounts;
    std::span<const uint16_t> lookAtIndices;
    std::span<const float4> transformedPositions;
    std::span<const float4> screenPositions;
    std::span<const uint32_t> faceIndices;
    std::span<const VertexModify> vertexModifies;

    // Per raw rectangle or triangle vertex.
    std::span<const float4> rawPositions;
    std::span<const float2> rawTexcoords;
    std::span<const float4> rawColors;

    /// Multiplier and offset.
    std::span<const float2> fogs;
    std::span<const WorkloadLight> lights;
    /// X and Y vectors in the first three floats of each half.
    std::span<const RecordBytes<32>> lookAts;
    std::span<const DebugWarning> warnings;
    std::span<const S2DCommand> s2dCommands;
};

/// "Framebuffers #" and the pair index.
std::string framebufferPairLabel(uint32_t pairIndex);
/// The projection's type name ("Unknown" for a type outside 1-4, or a projection the workload does
/// not hold), " #" and the projection index.
std::string projectionLabel(const DebuggerWorkload& workload, uint32_t pairIndex, uint32_t projectionIndex);

/// One blender cycle's inputs and what follows from them.
struct BlenderCycle {
    uint32_t p = 0, a = 0, m = 0, b = 0;
    bool passthrough = false;
    bool numeratorCanOverflow = false;
    bool usesFramebufferColor = false;
};

/// How the renderer can emulate a draw call's blender.
struct BlenderAnalysis {
    /// 1 one-cycle, 2 two-cycle, 0 copy and fill.
    int32_t cyclesUsed = 0;
    /// The cycles whose result the blender computes; only these have their flags set.
    int32_t cyclesComputed = 0;
    bool simpleEmulation = true;
    /// 0 none, 1 and 2 the two supported two-cycle approximations.
    int32_t approximation = 0;
    BlenderCycle cycles[2];
};
BlenderAnalysis analyzeBlender(uint32_t otherModeL, uint32_t otherModeH);

class TextureCache;

/// "Dump TMEM": when the cache holds a texture for `hash` (marked used at `useStamp`), asks for a
/// ".bin" path and writes the texture's stored TMEM bytes there whole. Nothing is asked or written
/// for a hash the cache does not hold; false then, and for a cancel or a file that cannot be written.
bool dumpTMEM(TextureCache& cache, uint64_t hash, uint64_t useStamp);
/// The shader dump buttons: with either pressed, asks for an ".hlsl" path and writes the raster
/// shader's pixel text there, or its vertex text when only that button was pressed.
bool dumpRasterShader(const RenderParams& key, bool pixelPressed, bool vertexPressed);

} // namespace QELD
