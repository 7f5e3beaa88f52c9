// Texture sampling of the raster library: the RDP tile address (shift, clamp, mirror and mask) of
// a texture coordinate, the texels it selects (from the tile's decoded texture, a replacement or a
// framebuffer copy, or decoded here from the raw TMEM bytes for a raw-TMEM tile of a key that
// samples beyond TMEM) and point, three-point or bilinear filtering of them, or the GPU's own
// filter for a tile with a native sampler. Without descriptor indexing tile i of a draw is bound
// as gTileTexture<i> with gTileSampler<i> and raw TMEM is the pool buffer, 4096 bytes per texture
// slot; with it each tile names its texture in the texture arrays and native samplers are the
// linear samplers of set 0.

[[vk::binding(3, 0)]] StructuredBuffer<RDPTile> RDPTiles;
[[vk::binding(4, 0)]] StructuredBuffer<GPUTile> GPUTiles;

#ifdef DESCRIPTOR_INDEXING
[[vk::binding(0, 1)]] Texture2D<float4> gTextures[8192];
[[vk::binding(0, 2)]] Texture1D<uint> gTMEM[8192];
[[vk::binding(7, 0)]] SamplerState gLinearWrapWrapSampler;
[[vk::binding(8, 0)]] SamplerState gLinearWrapMirrorSampler;
[[vk::binding(9, 0)]] SamplerState gLinearWrapClampSampler;
[[vk::binding(10, 0)]] SamplerState gLinearMirrorWrapSampler;
[[vk::binding(11, 0)]] SamplerState gLinearMirrorMirrorSampler;
[[vk::binding(12, 0)]] SamplerState gLinearMirrorClampSampler;
[[vk::binding(13, 0)]] SamplerState gLinearClampWrapSampler;
[[vk::binding(14, 0)]] SamplerState gLinearClampMirrorSampler;
[[vk::binding(15, 0)]] SamplerState gLinearClampClampSampler;

uint tmemLoadByte(uint source, uint address) {
    const Texture1D<uint> bytes = gTMEM[min(source, 8191u)];
    uint width;
    bytes.GetDimensions(width);
    return address < width ? bytes.Load(int2(address, 0)) : 0u;
}
#else
[[vk::binding(0, 2)]] ByteAddressBuffer gTMEMPool;

uint tmemLoadByte(uint source, uint address) {
    const uint byteAddress = source * 4096u + (address & 4095u);
    return (gTMEMPool.Load(byteAddress & ~3u) >> ((byteAddress & 3u) * 8u)) & 0xFFu;
}

[[vk::binding(0, 1)]] Texture2D<float4> gTileTexture0;
[[vk::binding(1, 1)]] Texture2D<float4> gTileTexture1;
[[vk::binding(2, 1)]] Texture2D<float4> gTileTexture2;
[[vk::binding(3, 1)]] Texture2D<float4> gTileTexture3;
[[vk::binding(4, 1)]] Texture2D<float4> gTileTexture4;
[[vk::binding(5, 1)]] Texture2D<float4> gTileTexture5;
[[vk::binding(6, 1)]] Texture2D<float4> gTileTexture6;
[[vk::binding(7, 1)]] Texture2D<float4> gTileTexture7;
[[vk::binding(8, 1)]] SamplerState gTileSampler0;
[[vk::binding(9, 1)]] SamplerState gTileSampler1;
[[vk::binding(10, 1)]] SamplerState gTileSampler2;
[[vk::binding(11, 1)]] SamplerState gTileSampler3;
[[vk::binding(12, 1)]] SamplerState gTileSampler4;
[[vk::binding(13, 1)]] SamplerState gTileSampler5;
[[vk::binding(14, 1)]] SamplerState gTileSampler6;
[[vk::binding(15, 1)]] SamplerState gTileSampler7;
#endif
#include "shaders/tmem_texels.hlsli"

// RenderFlags bits read here.
static const uint FlagLinearFiltering = 1u << 4;
static const uint FlagDynamicTiles = 1u << 7;
static const uint FlagSampleBeyondTMEM = 1u << 8;
static const uint FlagUsesTexture0 = 1u << 17;
static const uint FlagUsesTexture1 = 1u << 18;
static const uint FlagUpscale = 1u << 27;
static const uint FlagScaleLOD = 1u << 28;

// The largest mask the RDP applies.
static const int MaxTileMask = 10;

// The factor of an RDP texture-coordinate shift: 1 to 10 divide by 2^shift, 11 to 15 multiply
// by 2^(16 - shift).
float tileShiftScale(float shift) {
    const int n = clamp(int(shift), 0, 15);
    if (n >= 11) {
        return float(1 << (16 - n));
    }
    return 1.0 / float(1 << n);
}

// One axis of the tile address: `coord` is the texel relative to the tile's upper-left corner,
// `cm` the clamp (bit 1) and mirror (bit 0) bits, `mask` the wrap size in bits (0: none, the
// coordinate clamps), `ul` and `lr` the tile's corners in 10.2 fixed point and `scale` the texels
// of the sampled texture per tile texel (a replacement's size over the tile's; 1 otherwise). A
// wrap never takes a modulo by zero.
int wrapTileTexel(int coord, int cm, int mask, float ul, float lr, float scale) {
    const int bits = clamp(mask, 0, MaxTileMask);
    if ((cm & 2) != 0 || bits == 0) {
        const int texels = max(int(floor((lr - ul) / 4.0)) + 1, 1);
        coord = clamp(coord, 0, max(int(floor(float(texels) * scale)) - 1, 0));
    }
    if (bits != 0) {
        const int size = max(int(floor(float(1 << bits) * scale)), 1);
        const int period = (cm & 1) != 0 ? 2 * size : size;
        coord = ((coord % period) + period) % period;
        if (coord >= size) {
            coord = period - 1 - coord;
        }
    }
    return coord;
}

// The clamp and mirror bits of a draw's tile on S (axis 0) or T (1): from the key unless the
// tiles are dynamic.
int tileClampMirror(RenderParams rp, RDPTile tile, uint tileNumber, uint axis) {
    if ((rp.flags & FlagDynamicTiles) != 0u) {
        return axis == 0u ? tile.cms : tile.cmt;
    }
    const uint shift = 9u + (tileNumber == 0u ? 0u : 4u) + axis * 2u;
    return int((rp.flags >> shift) & 3u);
}

float4 loadTileTexture(uint slot, uint textureIndex, int2 coord) {
    const int3 location = int3(coord, 0);
#ifdef DESCRIPTOR_INDEXING
    return gTextures[min(textureIndex, 8191u)].Load(location);
#else
    switch (slot) {
    case 0u: return gTileTexture0.Load(location);
    case 1u: return gTileTexture1.Load(location);
    case 2u: return gTileTexture2.Load(location);
    case 3u: return gTileTexture3.Load(location);
    case 4u: return gTileTexture4.Load(location);
    case 5u: return gTileTexture5.Load(location);
    case 6u: return gTileTexture6.Load(location);
    default: return gTileTexture7.Load(location);
    }
#endif
}

// Texel (u, v) (0 to 1 over the texture, with its gradients per pixel) of tile slot `slot`
// through native sampler `number`.
float4 sampleTileTextureNatively(uint slot, uint textureIndex, uint number, float2 uv, float2 gradX, float2 gradY) {
#ifdef DESCRIPTOR_INDEXING
    const Texture2D<float4> image = gTextures[min(textureIndex, 8191u)];
    switch (number) {
    case 1u: return image.SampleGrad(gLinearWrapWrapSampler, uv, gradX, gradY);
    case 2u: return image.SampleGrad(gLinearWrapMirrorSampler, uv, gradX, gradY);
    case 3u: return image.SampleGrad(gLinearWrapClampSampler, uv, gradX, gradY);
    case 4u: return image.SampleGrad(gLinearMirrorWrapSampler, uv, gradX, gradY);
    case 5u: return image.SampleGrad(gLinearMirrorMirrorSampler, uv, gradX, gradY);
    case 6u: return image.SampleGrad(gLinearMirrorClampSampler, uv, gradX, gradY);
    case 7u: return image.SampleGrad(gLinearClampWrapSampler, uv, gradX, gradY);
    case 8u: return image.SampleGrad(gLinearClampMirrorSampler, uv, gradX, gradY);
    default: return image.SampleGrad(gLinearClampClampSampler, uv, gradX, gradY);
    }
#else
    switch (slot) {
    case 0u: return gTileTexture0.SampleGrad(gTileSampler0, uv, gradX, gradY);
    case 1u: return gTileTexture1.SampleGrad(gTileSampler1, uv, gradX, gradY);
    case 2u: return gTileTexture2.SampleGrad(gTileSampler2, uv, gradX, gradY);
    case 3u: return gTileTexture3.SampleGrad(gTileSampler3, uv, gradX, gradY);
    case 4u: return gTileTexture4.SampleGrad(gTileSampler4, uv, gradX, gradY);
    case 5u: return gTileTexture5.SampleGrad(gTileSampler5, uv, gradX, gradY);
    case 6u: return gTileTexture6.SampleGrad(gTileSampler6, uv, gradX, gradY);
    default: return gTileTexture7.SampleGrad(gTileSampler7, uv, gradX, gradY);
    }
#endif
}

bool samplesFramebuffer(GPUTile gpuTile) {
    return (gpuTile.flags & GPUTileFramebuffer) != 0u;
}

bool samplesRawTMEM(RenderParams rp, GPUTile gpuTile) {
    return !samplesFramebuffer(gpuTile) && (rp.flags & FlagSampleBeyondTMEM) != 0u &&
           (gpuTile.flags & GPUTileRawTMEM) != 0u;
}

// The native sampler number of a draw's tile: from the key unless the tiles are dynamic; 0 for
// numbers past the sampler set.
uint tileNativeSampler(RenderParams rp, RDPTile tile, uint tileNumber) {
    const uint number = (rp.flags & FlagDynamicTiles) != 0u ? tile.nativeSampler
                                                             : (rp.flags >> (tileNumber == 0u ? 19u : 23u)) & 0xFu;
    return number < NativeSamplerCount ? number : 0u;
}

// The texel at address `texel` (before clamp, mirror and mask; in the sampled texture's texels,
// `scale` per tile texel) of a draw's tile, 0 to 255 per channel: whole steps, except that a
// texture of more than 8 bits per channel (a replacement, a copy of a high-precision target)
// keeps its fractions in high precision. TMEM texels are whole.
float4 fetchTileTexel(RenderParams rp, uint slot, uint tileNumber, RDPTile tile, GPUTile gpuTile, int2 texel,
                    float2 scale) {
    int2 coord;
    coord.x = wrapTileTexel(texel.x, tileClampMirror(rp, tile, tileNumber, 0u), tile.masks, tile.uls, tile.lrs,
                            scale.x);
    coord.y = wrapTileTexel(texel.y, tileClampMirror(rp, tile, tileNumber, 1u), tile.maskt, tile.ult, tile.lrt,
                            scale.y);
    if (samplesRawTMEM(rp, gpuTile)) {
        TMEMTileLayout texels;
        texels.source = gpuTile.textureIndex;
        texels.fmt = uint(tile.fmt);
        texels.siz = uint(tile.siz);
        texels.address = uint(tile.address);
        texels.stride = uint(tile.stride);
        texels.tlut = (rp.omH & 0x8000u) != 0u ? (rp.omH & 0xC000u) : 0u;
        texels.palette = uint(tile.palette);
        return float4(decodeTMEMTexel(texels, uint(coord.x), uint(coord.y)));
    }
    if (samplesFramebuffer(gpuTile)) {
        coord = (coord + int2(gpuTile.texelShift)) & int2(gpuTile.texelMask);
    }
    // Never outside the texture.
    const int2 last = max(int2(gpuTile.textureDimensions.xy) - 1, int2(0, 0));
    coord = clamp(coord, int2(0, 0), last);
    return toChannel(loadTileTexture(slot, gpuTile.textureIndex, coord), highPrecision(rp));
}

// The texture filter of the other mode: 0 point, 2 bilinear, 3 average; 2 and 3 filter.
bool filtersTexels(RenderParams rp) {
    return ((rp.omH >> 12) & 2u) != 0u && cycleType(rp) != CycleCopy;
}

// Tile `tileNumber` (0 to 7) of the draw at texture coordinate `uv` (texels, before the shift).
// A replacement is sampled in its own texels, `tcScale` per tile texel, with the tile's wraps
// scaled alike. Point sampling takes the texel under the coordinate rounded to 1/32 texel;
// filtering moves the grid half a texel (texel centres at whole coordinates), rounds to 1/32
// texel and blends the four nearest taps bilinearly with the linear-filtering flag, else the
// RDP's three-point triangle of the nearer three, rounded in whole steps except in high precision.
// `pointOnly` samples the texel under the coordinate whatever the filter.
float4 sampleTile(RenderParams rp, RenderIndices indices, uint tileNumber, float2 uv, float2 uvX, float2 uvY,
                  bool pointOnly) {
    const uint slot = min(tileNumber, 7u);
    const RDPTile tile = RDPTiles[indices.rdpTileIndex + slot];
    const GPUTile gpuTile = GPUTiles[indices.rdpTileIndex + slot];
    const bool framebuffer = samplesFramebuffer(gpuTile);
    const bool raw = samplesRawTMEM(rp, gpuTile);
    const bool replaced = (gpuTile.flags & GPUTileReplacement) != 0u && !raw && !framebuffer;
    const float2 scale = replaced || framebuffer ? max(float2(gpuTile.tcScale), float2(0.0, 0.0)) : float2(1.0, 1.0);
    const float2 shifted = uv * float2(tileShiftScale(tile.shifts), tileShiftScale(tile.shiftt));
    const float2 corner = float2(tile.uls, tile.ult) / 4.0;
    // A framebuffer copy scales the corner per axis by its own factor.
    const float2 scaled = framebuffer ? shifted * scale - corner * max(float2(gpuTile.ulScale), float2(0.0, 0.0))
                                      : (shifted - corner) * scale;
    const uint native = tileNativeSampler(rp, tile, tileNumber);
    const bool filters = filtersTexels(rp) && !pointOnly;
    if (filters && native != 0u && !raw && !framebuffer) {
        const float2 size = max(float2(gpuTile.textureDimensions.xy), float2(1.0, 1.0));
        const float2 perTexel = float2(tileShiftScale(tile.shifts), tileShiftScale(tile.shiftt)) * scale / size;
        return toChannel(sampleTileTextureNatively(slot, gpuTile.textureIndex, native, scaled / size, uvX * perTexel,
                                                   uvY * perTexel),
                         highPrecision(rp));
    }
    if (!filters) {
        // The coordinate in the RDP's 1/32 texel steps first: a rectangle's pixels land on whole
        // texels, which the interpolation may miss by a little either way.
        return fetchTileTexel(rp, slot, tileNumber, tile, gpuTile, int2(round(scaled * 32.0)) >> 5, scale);
    }
    // Fractions of 1/32 texel, as the RDP filters, in exact integer steps (whole numbers in floats).
    const int2 position = int2(round((scaled - 0.5) * 32.0));
    const int2 t = position >> 5;
    const float2 f = float2(position & 31);
    const float4 t00 = fetchTileTexel(rp, slot, tileNumber, tile, gpuTile, t, scale);
    const float4 t10 = fetchTileTexel(rp, slot, tileNumber, tile, gpuTile, t + int2(1, 0), scale);
    const float4 t01 = fetchTileTexel(rp, slot, tileNumber, tile, gpuTile, t + int2(0, 1), scale);
    const float4 t11 = fetchTileTexel(rp, slot, tileNumber, tile, gpuTile, t + int2(1, 1), scale);
    const bool keepFractions = highPrecision(rp);
    float4 result;
    if ((rp.flags & FlagLinearFiltering) != 0u) {
        precise const float4 top = t00 * (32.0 - f.x) + t10 * f.x;
        precise const float4 bottom = t01 * (32.0 - f.x) + t11 * f.x;
        precise const float4 sum = top * (32.0 - f.y) + bottom * f.y;
        result = keepFractions ? sum / 1024.0 : floor((sum + 512.0) / 1024.0);
    } else if (f.x + f.y < 32.0) {
        precise const float4 step = (t10 - t00) * f.x + (t01 - t00) * f.y;
        result = t00 + (keepFractions ? step / 32.0 : floor((step + 16.0) / 32.0));
    } else {
        precise const float4 step = (t01 - t11) * (32.0 - f.x) + (t10 - t11) * (32.0 - f.y);
        result = t11 + (keepFractions ? step / 32.0 : floor((step + 16.0) / 32.0));
    }
    return clamp(result, float4(0.0, 0.0, 0.0, 0.0), float4(255.0, 255.0, 255.0, 255.0));
}

// The tiles of texel 0 and texel 1 and the LOD fraction. Without texture LOD (other mode H bit
// 16) texel 0 takes tile 0 and texel 1 tile 1 (tile 0 again when the draw has one), fraction 0.
// With it, the footprint (at least the primitive's minimum level) picks mip level floor(log2) for
// texel 0 and the next for texel 1, with the fraction of the way to it; from the draw's last tile
// on both take the last tile, fraction 255. Detail (bit 18) keeps tile 0 for the detail texture
// and starts the levels at tile 1. A magnified texel takes tiles 0 and 1 with fraction 0, or with
// sharpen (bit 17) the footprint's fraction minus one (extrapolating past tile 0) and with detail
// the footprint's fraction. No tile beyond the draw's tile count is ever chosen.
struct TextureLOD {
    uint tile0;
    uint tile1;
    int fraction;
};

TextureLOD textureLOD(RenderParams rp, RenderIndices indices, float footprint, RDPParams rdp) {
    TextureLOD lod;
    const uint lastTile = min(max(indices.rdpTileCount, 1u) - 1u, 7u);
    lod.tile0 = 0u;
    lod.tile1 = min(1u, lastTile);
    lod.fraction = 0;
    const uint type = cycleType(rp);
    if (((rp.omH >> 16) & 1u) == 0u || (type != CycleOne && type != CycleTwo)) {
        return lod;
    }
    const bool sharpen = ((rp.omH >> 17) & 1u) != 0u;
    const bool detail = ((rp.omH >> 18) & 1u) != 0u;
    const float value = max(footprint, rdp.primLOD.y);
    if (!(value >= 1.0)) {
        if (sharpen || detail) {
            const int fraction = clamp(int(floor((value >= 0.0 ? value : 0.0) * 256.0)), 0, 255);
            lod.fraction = sharpen ? fraction - 256 : fraction;
        }
        return lod;
    }
    const uint firstLevel = detail ? min(1u, lastTile) : 0u;
    const uint level = uint(clamp(floor(log2(value)), 0.0, 15.0));
    if (firstLevel + level >= lastTile) {
        lod.tile0 = lastTile;
        lod.tile1 = lastTile;
        lod.fraction = 255;
        return lod;
    }
    lod.tile0 = firstLevel + level;
    lod.tile1 = lod.tile0 + 1u;
    lod.fraction = clamp(int(floor((value / exp2(float(level)) - 1.0) * 256.0)), 0, 255);
    return lod;
}

// Texels per pixel for the LOD: at the console's resolution (the target's derivatives times its
// resolution scale), or at the target's own with scaled LOD.
float lodFootprint(RenderParams rp, float2 uvX, float2 uvY, float2 resolutionScale) {
    const float2 scale = (rp.flags & FlagScaleLOD) != 0u ? float2(1.0, 1.0) : resolutionScale;
    return max(max(abs(uvX.x), abs(uvX.y)) * scale.x, max(abs(uvY.x), abs(uvY.y)) * scale.y);
}

// Texel 0 and texel 1 of the combiner, zero when the key does not read them or the draw has no
// tiles; copy mode reads tile 0.
// The texture coordinate a draw samples at: its own, or for a draw that is not upscaled the one
// the console gives the console pixel under this target pixel (`position` in target pixels), so
// that it shows what it shows at the console's resolution. A rectangle's geometry lies half a
// target pixel right and down of its console edges, so console coordinate c is at target c k + 1/2.
float2 sampledCoordinate(RenderParams rp, float2 uv, float2 uvX, float2 uvY, float2 position, float2 resolutionScale) {
    if ((rp.flags & FlagUpscale) != 0u) {
        return uv;
    }
    const float2 scale = max(resolutionScale, float2(1.0, 1.0));
    const float2 offset = floor(position / scale) * scale + 0.5 - position;
    precise const float2 moved = uv + uvX * offset.x + uvY * offset.y;
    return moved;
}

// The texture filter of cycle 0 or 1 converts YUV texels when its bilinear bit of the other mode's
// conversion field is clear (bit 11 for cycle 0, bit 10 for cycle 1).
bool cycleConvertsYUV(RenderParams rp, uint cycle) {
    return ((rp.omH >> (cycle == 0u ? 11u : 10u)) & 1u) == 0u;
}

bool tileIsYUV(RenderIndices indices, uint tileNumber) {
    return RDPTiles[indices.rdpTileIndex + min(tileNumber, 7u)].fmt == 1;
}

// A YUV texel (U, V, Y, Y) in RGB with the SETCONVERT constants K0-K3 (9-bit two's complement,
// each weighing 2K + 1 in 256ths): R = Y + K0 V, G = Y + K1 U + K2 V, B = Y + K3 U with U and V
// less 128, each sum rounded and clamped; alpha is Y.
float4 convertYUV(float4 yuv, int4 k) {
    const int3 c = int3(round(yuv.xyz));
    const int u = c.x - 128;
    const int v = c.y - 128;
    const int y = c.z;
    const int4 w = int4(signExtend9(k.x), signExtend9(k.y), signExtend9(k.z), signExtend9(k.w)) * 2 + 1;
    const int3 rgb = int3(y + ((w.x * v + 128) >> 8), y + ((w.y * u + w.z * v + 128) >> 8), y + ((w.w * u + 128) >> 8));
    return float4(float3(clamp(rgb, int3(0, 0, 0), int3(255, 255, 255))), float(y));
}

// `uvX` and `uvY` are the coordinate's derivatives per pixel. A converting cycle takes its YUV
// texel unfiltered; with other mode H bit 9 the second cycle converts the first cycle's texel
// instead of sampling its own (copy mode converts nothing).
void sampleTexels(RenderParams rp, RenderIndices indices, TextureLOD lod, float2 uv, float2 uvX, float2 uvY,
                  int4 convertK, out float4 texel0, out float4 texel1) {
    texel0 = float4(0.0, 0.0, 0.0, 0.0);
    texel1 = float4(0.0, 0.0, 0.0, 0.0);
    if (indices.rdpTileCount == 0u) {
        return;
    }
    const bool copy = cycleType(rp) == CycleCopy;
    const uint tile0 = copy ? 0u : lod.tile0;
    const bool yuv0 = !copy && tileIsYUV(indices, tile0);
    const bool convertsTexel0 = (rp.omH & 0x200u) != 0u && cycleConvertsYUV(rp, 1u) && yuv0;
    const bool usesTexel1 = !copy && (rp.flags & FlagUsesTexture1) != 0u;
    float4 raw0 = float4(0.0, 0.0, 0.0, 0.0);
    if (copy || (rp.flags & FlagUsesTexture0) != 0u || (usesTexel1 && convertsTexel0)) {
        const bool converts = yuv0 && cycleConvertsYUV(rp, 0u);
        raw0 = sampleTile(rp, indices, tile0, uv, uvX, uvY, converts);
        texel0 = converts ? convertYUV(raw0, convertK) : raw0;
    }
    if (usesTexel1) {
        if (convertsTexel0) {
            texel1 = convertYUV(raw0, convertK);
        } else {
            const bool converts = tileIsYUV(indices, lod.tile1) && cycleConvertsYUV(rp, 1u);
            const float4 raw1 = sampleTile(rp, indices, lod.tile1, uv, uvX, uvY, converts);
            texel1 = converts ? convertYUV(raw1, convertK) : raw1;
        }
    }
}
