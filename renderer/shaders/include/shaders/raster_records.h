// The GPU records of the raster shaders, shared by the C++ code that fills them and the HLSL
// raster library that reads them (included from both; the layouts are checked below).
#ifndef QELD_SHADERS_RASTER_RECORDS_H
#define QELD_SHADERS_RASTER_RECORDS_H
#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#define QELD_GPU_UINT uint32_t
#define QELD_GPU_INT int32_t
#define QELD_GPU_FLOAT2(name) float name[2]
#define QELD_GPU_FLOAT3(name) float name[3]
#define QELD_GPU_FLOAT4(name) float name[4]
#define QELD_GPU_INT4(name) int32_t name[4]
#define QELD_GPU_INT2(name) int32_t name[2]
#define QELD_GPU_UINT2(name) uint32_t name[2]
#define QELD_GPU_CONSTANT(name, value) inline constexpr uint32_t name = value
namespace QELD {
#else
#define QELD_GPU_UINT uint
#define QELD_GPU_INT int
#define QELD_GPU_FLOAT2(name) float2 name
#define QELD_GPU_FLOAT3(name) float3 name
#define QELD_GPU_FLOAT4(name) float4 name
#define QELD_GPU_INT4(name) int4 name
#define QELD_GPU_INT2(name) int2 name
#define QELD_GPU_UINT2(name) uint2 name
#define QELD_GPU_CONSTANT(name, value) static const uint name = value
#endif

/// The RDP constants of one draw call (colours 0 to 1 per channel).
struct RDPParams {
    QELD_GPU_FLOAT4(primColor);
    QELD_GPU_FLOAT4(envColor);
    QELD_GPU_FLOAT4(fogColor);
    /// Primitive LOD fraction and minimum level.
    QELD_GPU_FLOAT2(primLOD);
    /// Primitive depth (0 to 1) and its delta.
    QELD_GPU_FLOAT2(primDepth);
    /// Blend colour; its alpha is the alpha-compare threshold (made 0 by the full sync when the
    /// threshold compare goes with coverage as alpha).
    QELD_GPU_FLOAT4(blendColor);
    QELD_GPU_FLOAT4(keyCenter);
    QELD_GPU_FLOAT4(keyScale);
    /// Colour-conversion coefficients K0-K3 and K4-K5, raw 9-bit values.
    QELD_GPU_INT4(convertK0123);
    QELD_GPU_INT2(convertK45);
    /// The fill colour word as the RDP holds it.
    QELD_GPU_UINT fillColor;
    QELD_GPU_UINT padding;
};

/// One RDP tile of a draw call: `address` and `stride` are its TMEM start and row length in bytes,
/// `shifts`/`shiftt` its shift numbers (0-15), `uls` to `lrt` its corners in 10.2 fixed point,
/// `cms`/`cmt` its clamp (bit 1) and mirror (bit 0) bits and `masks`/`maskt` its wrap sizes in bits
/// (0: no wrap).
struct RDPTile {
    QELD_GPU_INT fmt;
    QELD_GPU_INT siz;
    QELD_GPU_INT stride;
    QELD_GPU_INT address;
    QELD_GPU_INT palette;
    QELD_GPU_INT masks;
    QELD_GPU_INT maskt;
    float shifts;
    float shiftt;
    float uls;
    float ult;
    float lrs;
    float lrt;
    QELD_GPU_INT cms;
    QELD_GPU_INT cmt;
    QELD_GPU_UINT nativeSampler;
};

/// The texture a tile samples, resolved for the frame.
struct GPUTile {
    QELD_GPU_FLOAT2(ulScale);
    QELD_GPU_FLOAT2(tcScale);
    QELD_GPU_UINT2(texelShift);
    QELD_GPU_UINT2(texelMask);
    QELD_GPU_FLOAT3(textureDimensions);
    QELD_GPU_UINT textureIndex;
    QELD_GPU_UINT flags;
    QELD_GPU_UINT drawSlot;
    QELD_GPU_UINT2(padding);
};

/// `GPUTile::flags` of a tile that does not sample a framebuffer copy (whose low five bits hold
/// its framebuffer code XOR 7 instead): a replacement texture is used; the tile samples raw TMEM
/// (its texture slot's TMEM bytes, read when the key samples beyond TMEM); the replacement has
/// more than one mip level; the replacement's own flag.
QELD_GPU_CONSTANT(GPUTileReplacement, 1u << 1);
QELD_GPU_CONSTANT(GPUTileRawTMEM, 1u << 3);
QELD_GPU_CONSTANT(GPUTileMipmaps, 1u << 4);
QELD_GPU_CONSTANT(GPUTileReplacementFlag, 1u << 5);

/// A tile that samples a framebuffer copy: its tile source's framebuffer code is
/// `FramebufferTileCode`, so its flags (the code XOR 7) read `GPUTileFramebuffer`, the bit that
/// every other tile leaves clear; the other flag bits then mean nothing. Its texel is wrapped by
/// the tile in the copy's texels (`tcScale` per tile texel, the tile's corner scaled by
/// `ulScale`), then moved by `texelShift` and masked with `texelMask` per axis.
QELD_GPU_CONSTANT(FramebufferTileCode, 6u);
QELD_GPU_CONSTANT(GPUTileFramebuffer, 1u << 0);

/// Native sampler numbers (`RDPTile::nativeSampler`, the key's `nativeSampler0`/`nativeSampler1`):
/// 0 addresses the tile as the RDP does; n from 1 to 9 lets a filtering draw read its decoded or
/// replacement texture with the GPU's linear filter and the address modes of sampler n - 1 of the
/// shader library's set (wrapWrap to clampClamp), which the tile set binds as the slot's
/// `gTileSampler`; numbers from `NativeSamplerCount` on read as 0.
QELD_GPU_CONSTANT(NativeSamplerCount, 10u);

/// Where a draw command finds its records.
struct RenderIndices {
    QELD_GPU_UINT instanceIndex;
    QELD_GPU_UINT faceIndicesStart;
    QELD_GPU_UINT rdpTileIndex;
    QELD_GPU_UINT rdpTileCount;
    QELD_GPU_UINT highlightColor;
};

/// The per-frame constants of the raster shaders.
struct GPUFrameParams {
    QELD_GPU_UINT frameCount;
    QELD_GPU_UINT viewUbershaders;
    float ditherNoiseStrength;
};

/// The raster push constants.
struct RasterParams {
    QELD_GPU_UINT renderIndex;
    /// 1 while a prepass pipeline draws, else 0.
    QELD_GPU_UINT padding0;
    QELD_GPU_UINT padding1;
    QELD_GPU_UINT padding2;
    QELD_GPU_FLOAT2(screenScale);
    QELD_GPU_FLOAT2(screenOffset);
};

/// The constants of one framebuffer pair.
struct FramebufferParams {
    QELD_GPU_FLOAT2(resolution);
    QELD_GPU_FLOAT2(resolutionScale);
    float horizontalMisalignment;
    /// The console framebuffer's pixel size code: 2 (16-bit) dithers the raster draws.
    QELD_GPU_UINT colorSize;
};

#ifdef __cplusplus
static_assert(sizeof(RDPParams) == 144);
static_assert(offsetof(RDPParams, primColor) == 0);
static_assert(offsetof(RDPParams, envColor) == 16);
static_assert(offsetof(RDPParams, fogColor) == 32);
static_assert(offsetof(RDPParams, primLOD) == 48);
static_assert(offsetof(RDPParams, primDepth) == 56);
static_assert(offsetof(RDPParams, blendColor) == 64);
static_assert(offsetof(RDPParams, blendColor) + 12 == 19 * 4, "the threshold is the twentieth word");
static_assert(offsetof(RDPParams, keyCenter) == 80);
static_assert(offsetof(RDPParams, keyScale) == 96);
static_assert(offsetof(RDPParams, convertK0123) == 112);
static_assert(offsetof(RDPParams, convertK45) == 128);
static_assert(offsetof(RDPParams, fillColor) == 136);
static_assert(offsetof(RDPParams, padding) == 140);

static_assert(sizeof(RDPTile) == 64);
static_assert(offsetof(RDPTile, fmt) == 0);
static_assert(offsetof(RDPTile, siz) == 4);
static_assert(offsetof(RDPTile, stride) == 8);
static_assert(offsetof(RDPTile, address) == 12);
static_assert(offsetof(RDPTile, palette) == 16);
static_assert(offsetof(RDPTile, masks) == 20);
static_assert(offsetof(RDPTile, maskt) == 24);
static_assert(offsetof(RDPTile, shifts) == 28);
static_assert(offsetof(RDPTile, shiftt) == 32);
static_assert(offsetof(RDPTile, uls) == 36);
static_assert(offsetof(RDPTile, ult) == 40);
static_assert(offsetof(RDPTile, lrs) == 44);
static_assert(offsetof(RDPTile, lrt) == 48);
static_assert(offsetof(RDPTile, cms) == 52);
static_assert(offsetof(RDPTile, cmt) == 56);
static_assert(offsetof(RDPTile, nativeSampler) == 60);

static_assert(sizeof(GPUTile) == 64);
static_assert(offsetof(GPUTile, ulScale) == 0);
static_assert(offsetof(GPUTile, tcScale) == 8);
static_assert(offsetof(GPUTile, texelShift) == 16);
static_assert(offsetof(GPUTile, texelMask) == 24);
static_assert(offsetof(GPUTile, textureDimensions) == 32);
static_assert(offsetof(GPUTile, textureIndex) == 44);
static_assert(offsetof(GPUTile, flags) == 48);
static_assert(offsetof(GPUTile, drawSlot) == 52);
static_assert(offsetof(GPUTile, padding) == 56);

static_assert(sizeof(RenderIndices) == 20);
static_assert(offsetof(RenderIndices, instanceIndex) == 0);
static_assert(offsetof(RenderIndices, faceIndicesStart) == 4);
static_assert(offsetof(RenderIndices, rdpTileIndex) == 8);
static_assert(offsetof(RenderIndices, rdpTileCount) == 12);
static_assert(offsetof(RenderIndices, highlightColor) == 16);

static_assert(sizeof(GPUFrameParams) == 12);
static_assert(offsetof(GPUFrameParams, frameCount) == 0);
static_assert(offsetof(GPUFrameParams, viewUbershaders) == 4);
static_assert(offsetof(GPUFrameParams, ditherNoiseStrength) == 8);

static_assert(sizeof(RasterParams) == 32);
static_assert(offsetof(RasterParams, renderIndex) == 0);
static_assert(offsetof(RasterParams, padding0) == 4);
static_assert(offsetof(RasterParams, padding1) == 8);
static_assert(offsetof(RasterParams, padding2) == 12);
static_assert(offsetof(RasterParams, screenScale) == 16);
static_assert(offsetof(RasterParams, screenOffset) == 24);

static_assert(sizeof(FramebufferParams) == 24);
static_assert(offsetof(FramebufferParams, resolution) == 0);
static_assert(offsetof(FramebufferParams, resolutionScale) == 8);
static_assert(offsetof(FramebufferParams, horizontalMisalignment) == 16);
static_assert(offsetof(FramebufferParams, colorSize) == 20);
} // namespace QELD
#endif

#undef QELD_GPU_UINT
#undef QELD_GPU_INT
#undef QELD_GPU_FLOAT2
#undef QELD_GPU_FLOAT3
#undef QELD_GPU_FLOAT4
#undef QELD_GPU_INT4
#undef QELD_GPU_INT2
#undef QELD_GPU_UINT2
#undef QELD_GPU_CONSTANT

#endif
