// The texels of a tile in the 4096 TMEM bytes, as RGBA8. The includer defines
// `uint tmemLoadByte(uint source, uint address)` (address 0 to 4095) first. Odd rows hold each
// 64-bit word with its 32-bit halves exchanged; 32-bit RGBA keeps red and green in the lower half
// and blue and alpha in the upper; 16-bit YUV keeps each texel pair as U, Y0, V, Y1 and reads as
// (U, V, Y, Y), for the texture filter to convert; CI textures read the palette at word 256 (each entry four
// times): RGBA16 entries when tlut is 0x8000, IA16 when 0xC000; without a TLUT an index reads as
// an intensity. Every address stays inside TMEM (or its half).
#ifndef QELD_SHADERS_TMEM_TEXELS_HLSLI
#define QELD_SHADERS_TMEM_TEXELS_HLSLI

struct TMEMTileLayout {
    uint source;
    uint fmt;
    uint siz;
    uint address;
    uint stride;
    uint tlut;
    uint palette;
};

static const uint AllOfTMEM = 4095;
static const uint HalfOfTMEM = 2047;

uint tmemTexelByte(TMEMTileLayout l, uint t, uint x, uint base, uint mask) {
    uint address = l.address + t * l.stride + x;
    if ((t & 1) != 0) {
        address ^= 4;
    }
    return tmemLoadByte(l.source, (base + (address & mask)) & AllOfTMEM) & 0xFF;
}

uint tmemTexelHalf(TMEMTileLayout l, uint t, uint x, uint base, uint mask) {
    return (tmemTexelByte(l, t, x, base, mask) << 8) | tmemTexelByte(l, t, x + 1, base, mask);
}

uint tmemExpand5(uint v) { return (v << 3) | (v >> 2); }
uint tmemExpand3(uint v) { return (v << 5) | (v << 2) | (v >> 1); }
uint tmemExpand4(uint v) { return v * 0x11; }

uint4 tmemFromRGBA16(uint c) {
    return uint4(tmemExpand5((c >> 11) & 31), tmemExpand5((c >> 6) & 31), tmemExpand5((c >> 1) & 31),
                 (c & 1) != 0 ? 255 : 0);
}

uint4 tmemFromIA16(uint c) {
    const uint i = c >> 8;
    return uint4(i, i, i, c & 0xFF);
}

uint4 tmemGrey(uint i, uint a) { return uint4(i, i, i, a); }

uint4 tmemPaletteEntry(TMEMTileLayout l, uint index) {
    const uint entry = 2048 + (index & 0xFF) * 8;
    const uint c = (tmemLoadByte(l.source, entry) << 8) | tmemLoadByte(l.source, entry + 1);
    return l.tlut == 0xC000 ? tmemFromIA16(c & 0xFFFF) : tmemFromRGBA16(c & 0xFFFF);
}

// Texel (s, t) of the tile; unknown format and size pairs read as zero.
uint4 decodeTMEMTexel(TMEMTileLayout l, uint s, uint t) {
    const uint nibble = (s & 1) != 0 ? 0 : 4; // the even texel is the high nibble
    switch (l.fmt * 4 + l.siz) {
    case 0 * 4 + 2:
        return tmemFromRGBA16(tmemTexelHalf(l, t, s * 2, 0, AllOfTMEM));
    case 0 * 4 + 3: {
        const uint rg = tmemTexelHalf(l, t, s * 2, 0, HalfOfTMEM);
        const uint ba = tmemTexelHalf(l, t, s * 2, 2048, HalfOfTMEM);
        return uint4(rg >> 8, rg & 0xFF, ba >> 8, ba & 0xFF);
    }
    case 1 * 4 + 2: {
        const uint pair = (s & ~1u) * 2;
        const uint y = tmemTexelByte(l, t, pair + 1 + (s & 1) * 2, 0, AllOfTMEM);
        return uint4(tmemTexelByte(l, t, pair, 0, AllOfTMEM), tmemTexelByte(l, t, pair + 2, 0, AllOfTMEM), y, y);
    }
    case 2 * 4 + 0: {
        const uint index = (tmemTexelByte(l, t, s / 2, 0, AllOfTMEM) >> nibble) & 0xF;
        return l.tlut != 0 ? tmemPaletteEntry(l, (l.palette & 0xF) * 16 + index)
                           : tmemGrey(tmemExpand4(index), tmemExpand4(index));
    }
    case 2 * 4 + 1: {
        const uint index = tmemTexelByte(l, t, s, 0, AllOfTMEM);
        return l.tlut != 0 ? tmemPaletteEntry(l, index) : tmemGrey(index, index);
    }
    case 3 * 4 + 0: {
        const uint v = (tmemTexelByte(l, t, s / 2, 0, AllOfTMEM) >> nibble) & 0xF;
        return tmemGrey(tmemExpand3(v >> 1), (v & 1) != 0 ? 255 : 0);
    }
    case 3 * 4 + 1: {
        const uint v = tmemTexelByte(l, t, s, 0, AllOfTMEM);
        return tmemGrey(tmemExpand4(v >> 4), tmemExpand4(v & 0xF));
    }
    case 3 * 4 + 2:
        return tmemFromIA16(tmemTexelHalf(l, t, s * 2, 0, AllOfTMEM));
    case 4 * 4 + 0: {
        const uint i = tmemExpand4((tmemTexelByte(l, t, s / 2, 0, AllOfTMEM) >> nibble) & 0xF);
        return tmemGrey(i, i);
    }
    case 4 * 4 + 1: {
        const uint i = tmemTexelByte(l, t, s, 0, AllOfTMEM);
        return tmemGrey(i, i);
    }
    default:
        return uint4(0, 0, 0, 0);
    }
}

#endif
