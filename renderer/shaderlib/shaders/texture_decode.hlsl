// Decodes a texture from the 4096 TMEM bytes into RGBA8. `address` and `stride` are in bytes; odd
// rows hold each 64-bit word with its 32-bit halves exchanged. CI textures read the palette in the
// upper half: RGBA16 entries when tlut is 0x8000, IA16 when 0xC000; without a TLUT the index reads
// as an intensity.
struct TextureDecodeCB {
    uint2 Resolution;
    uint fmt;
    uint siz;
    uint address;
    uint stride;
    uint tlut;
    uint palette;
};
[[vk::push_constant]] ConstantBuffer<TextureDecodeCB> gConstants;
[[vk::binding(1, 0)]] Texture1D<uint> TMEM : register(t1);
[[vk::binding(2, 0)]] RWTexture2D<float4> RGBA32 : register(u2);

static const uint AllOfTMEM = 4095;
static const uint HalfOfTMEM = 2047;

uint tmemByte(uint t, uint x, uint base, uint mask) {
    uint address = gConstants.address + t * gConstants.stride + x;
    if ((t & 1) != 0) {
        address ^= 4;
    }
    return TMEM.Load(int2(base + (address & mask), 0)) & 0xFF;
}

uint tmemHalf(uint t, uint x, uint base, uint mask) {
    return (tmemByte(t, x, base, mask) << 8) | tmemByte(t, x + 1, base, mask);
}

uint expand5(uint v) { return (v << 3) | (v >> 2); }
uint expand3(uint v) { return (v << 5) | (v << 2) | (v >> 1); }
uint expand4(uint v) { return v * 0x11; }

uint4 fromRGBA16(uint c) {
    return uint4(expand5((c >> 11) & 31), expand5((c >> 6) & 31), expand5((c >> 1) & 31), (c & 1) != 0 ? 255 : 0);
}
uint4 fromIA16(uint c) {
    const uint i = c >> 8;
    return uint4(i, i, i, c & 0xFF);
}
uint4 grey(uint i, uint a) { return uint4(i, i, i, a); }

uint4 paletteEntry(uint index) {
    const uint entry = 2048 + (index & 0xFF) * 8;
    const uint c = (TMEM.Load(int2(entry, 0)) << 8) | TMEM.Load(int2(entry + 1, 0));
    return gConstants.tlut == 0xC000 ? fromIA16(c) : fromRGBA16(c);
}

uint4 decodeTexel(uint s, uint t) {
    const uint nibble = (s & 1) != 0 ? 0 : 4; // the even texel is the high nibble
    switch (gConstants.fmt * 4 + gConstants.siz) {
    case 0 * 4 + 2:
        return fromRGBA16(tmemHalf(t, s * 2, 0, AllOfTMEM));
    case 0 * 4 + 3: {
        // Red and green in the lower half, blue and alpha in the upper half.
        const uint rg = tmemHalf(t, s * 2, 0, HalfOfTMEM);
        const uint ba = tmemHalf(t, s * 2, 2048, HalfOfTMEM);
        return uint4(rg >> 8, rg & 0xFF, ba >> 8, ba & 0xFF);
    }
    case 2 * 4 + 0: {
        const uint index = (tmemByte(t, s / 2, 0, AllOfTMEM) >> nibble) & 0xF;
        return gConstants.tlut != 0 ? paletteEntry((gConstants.palette & 0xF) * 16 + index)
                                    : grey(expand4(index), expand4(index));
    }
    case 2 * 4 + 1: {
        const uint index = tmemByte(t, s, 0, AllOfTMEM);
        return gConstants.tlut != 0 ? paletteEntry(index) : grey(index, index);
    }
    case 3 * 4 + 0: {
        const uint v = (tmemByte(t, s / 2, 0, AllOfTMEM) >> nibble) & 0xF;
        return grey(expand3(v >> 1), (v & 1) != 0 ? 255 : 0);
    }
    case 3 * 4 + 1: {
        const uint v = tmemByte(t, s, 0, AllOfTMEM);
        return grey(expand4(v >> 4), expand4(v & 0xF));
    }
    case 3 * 4 + 2:
        return fromIA16(tmemHalf(t, s * 2, 0, AllOfTMEM));
    case 4 * 4 + 0: {
        const uint i = expand4((tmemByte(t, s / 2, 0, AllOfTMEM) >> nibble) & 0xF);
        return grey(i, i);
    }
    case 4 * 4 + 1: {
        const uint i = tmemByte(t, s, 0, AllOfTMEM);
        return grey(i, i);
    }
    default:
        return uint4(0, 0, 0, 0);
    }
}

[numthreads(8, 8, 1)]
void CSMain(uint2 id : SV_DispatchThreadID) {
    if (any(id >= gConstants.Resolution)) {
        return;
    }
    RGBA32[id] = float4(decodeTexel(id.x, id.y)) / 255.0;
}
