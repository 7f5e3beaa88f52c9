// Texture sampling of the raster library: the RDP tile address (shift, clamp, mirror and mask) of
// a texture coordinate and the texel it selects. Without descriptor indexing tile i of a draw is
// bound as gTileTexture<i>; with it each tile names its texture in the texture array.
// Only point sampling of decoded textures is done here yet.

[[vk::binding(3, 0)]] StructuredBuffer<RDPTile> RDPTiles;
[[vk::binding(4, 0)]] StructuredBuffer<GPUTile> GPUTiles;

#ifdef DESCRIPTOR_INDEXING
[[vk::binding(0, 1)]] Texture2D<float4> gTextures[8192];
#else
[[vk::binding(0, 1)]] Texture2D<float4> gTileTexture0;
[[vk::binding(1, 1)]] Texture2D<float4> gTileTexture1;
[[vk::binding(2, 1)]] Texture2D<float4> gTileTexture2;
[[vk::binding(3, 1)]] Texture2D<float4> gTileTexture3;
[[vk::binding(4, 1)]] Texture2D<float4> gTileTexture4;
[[vk::binding(5, 1)]] Texture2D<float4> gTileTexture5;
[[vk::binding(6, 1)]] Texture2D<float4> gTileTexture6;
[[vk::binding(7, 1)]] Texture2D<float4> gTileTexture7;
#endif

// RenderFlags bits read here.
static const uint FlagDynamicTiles = 1u << 7;
static const uint FlagUsesTexture0 = 1u << 17;
static const uint FlagUsesTexture1 = 1u << 18;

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
// coordinate clamps), `ul` and `lr` the tile's corners in 10.2 fixed point.
int wrapTileTexel(int coord, int cm, int mask, float ul, float lr) {
    const int bits = clamp(mask, 0, MaxTileMask);
    if ((cm & 2) != 0 || bits == 0) {
        coord = clamp(coord, 0, max(int(floor((lr - ul) / 4.0)), 0));
    }
    if (bits != 0) {
        if ((cm & 1) != 0 && ((coord >> bits) & 1) != 0) {
            coord = ~coord;
        }
        coord &= (1 << bits) - 1;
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

// The point-sampled texel of tile `tileNumber` (0 to 7) of the draw at texture coordinate `uv`
// (texels, before the shift).
int4 sampleTile(RenderParams rp, RenderIndices indices, uint tileNumber, float2 uv) {
    const uint slot = min(tileNumber, 7u);
    const RDPTile tile = RDPTiles[indices.rdpTileIndex + slot];
    const GPUTile gpuTile = GPUTiles[indices.rdpTileIndex + slot];
    const float2 scaled = uv * float2(tileShiftScale(tile.shifts), tileShiftScale(tile.shiftt)) -
                          float2(tile.uls, tile.ult) / 4.0;
    const int2 texel = int2(floor(scaled));
    int2 coord;
    coord.x = wrapTileTexel(texel.x, tileClampMirror(rp, tile, tileNumber, 0u), tile.masks, tile.uls, tile.lrs);
    coord.y = wrapTileTexel(texel.y, tileClampMirror(rp, tile, tileNumber, 1u), tile.maskt, tile.ult, tile.lrt);
    // Never outside the texture.
    const int2 last = max(int2(gpuTile.textureDimensions.xy) - 1, int2(0, 0));
    coord = clamp(coord, int2(0, 0), last);
    return toByte(loadTileTexture(slot, gpuTile.textureIndex, coord));
}

// Texel 0 and texel 1 of the combiner: tiles 0 and 1 of the draw (tile 0 for both when the draw
// has one), zero when the key does not read them or the draw has no tiles.
void sampleTexels(RenderParams rp, RenderIndices indices, float2 uv, out int4 texel0, out int4 texel1) {
    texel0 = int4(0, 0, 0, 0);
    texel1 = int4(0, 0, 0, 0);
    if (indices.rdpTileCount == 0u) {
        return;
    }
    const bool copy = cycleType(rp) == CycleCopy;
    if (copy || (rp.flags & FlagUsesTexture0) != 0u) {
        texel0 = sampleTile(rp, indices, 0u, uv);
    }
    if (!copy && (rp.flags & FlagUsesTexture1) != 0u) {
        texel1 = sampleTile(rp, indices, indices.rdpTileCount > 1u ? 1u : 0u, uv);
    }
}
