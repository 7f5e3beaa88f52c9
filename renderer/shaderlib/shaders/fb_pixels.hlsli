// Framebuffer pixels in the console's formats: `siz` 0 4-bit, 1 8-bit, 2 16-bit, 3 32-bit; `fmt`
// 0 RGBA, 2 colour index, 3 intensity-alpha, 4 intensity, 5 the renderer's depth image. Bytes are
// in console order, so a 16 or 32-bit element read from a little-endian buffer is byte-swapped.
uint swap16(uint v) { return ((v & 0xFF) << 8) | ((v >> 8) & 0xFF); }
uint swap32(uint v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); }
uint pixelBits(uint siz) { return 4u << siz; }

// The 16-bit depth encoding: exponent in bits 13-15, mantissa in bits 2-12 (18-bit fixed point).
float decodeDepth(uint v) {
    const uint exponent = (v >> 13) & 7;
    const uint mantissa = (v >> 2) & 0x7FF;
    const uint shift = exponent > 6 ? 0 : 6 - exponent;
    return float((mantissa << shift) - (0x40000u >> exponent) + 0x40000u) / 262143.0;
}

uint encodeDepth(float depth) {
    const uint z = uint(round(saturate(depth) * 262143.0));
    uint exponent = 7;
    uint base = 0x40000u - (0x40000u >> 7);
    while (exponent > 0 && z < base) {
        exponent--;
        base = exponent == 0 ? 0 : 0x40000u - (0x40000u >> exponent);
    }
    const uint shift = exponent > 6 ? 0 : 6 - exponent;
    const uint mantissa = min(0x7FFu, (z - base) >> shift);
    return (exponent << 13) | (mantissa << 2);
}

float4 fromRGBA5551(uint v) {
    return float4(float((v >> 11) & 31) / 31.0, float((v >> 6) & 31) / 31.0, float((v >> 1) & 31) / 31.0,
                  float(v & 1));
}

float4 fromIA16(uint v) {
    const float i = float(v >> 8) / 255.0;
    return float4(i, i, i, float(v & 0xFF) / 255.0);
}

// A console pixel value (already in its natural bit order) as a colour.
float4 decodePixel(uint v, uint fmt, uint siz) {
    if (siz == 3) {
        return float4(float(v >> 24), float((v >> 16) & 0xFF), float((v >> 8) & 0xFF), float(v & 0xFF)) / 255.0;
    }
    if (siz == 2) {
        return fmt == 3 ? fromIA16(v) : fromRGBA5551(v);
    }
    if (siz == 1) {
        if (fmt == 3) {
            const float i = float(v >> 4) / 15.0;
            return float4(i, i, i, float(v & 15) / 15.0);
        }
        const float i8 = float(v & 0xFF) / 255.0;
        return float4(i8, i8, i8, i8);
    }
    if (fmt == 3) {
        const float i3 = float((v >> 1) & 7) / 7.0;
        return float4(i3, i3, i3, float(v & 1));
    }
    const float i4 = float(v & 15) / 15.0;
    return float4(i4, i4, i4, i4);
}

// The 4x4 dither thresholds in eighths: 0 magic square, 1 Bayer, 2 noise; 3 none.
float ditherValue(uint pattern, uint2 pixel, uint seed) {
    static const uint magic[16] = {0, 6, 1, 7, 4, 2, 5, 3, 3, 5, 2, 4, 7, 1, 6, 0};
    static const uint bayer[16] = {0, 4, 1, 5, 4, 0, 5, 1, 3, 7, 2, 6, 7, 3, 6, 2};
    const uint index = (pixel.y & 3) * 4 + (pixel.x & 3);
    if (pattern == 0) {
        return float(magic[index]) / 8.0;
    }
    if (pattern == 1) {
        return float(bayer[index]) / 8.0;
    }
    if (pattern == 2) {
        uint h = pixel.x * 0x8DA6B343u ^ pixel.y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        return float(h & 7) / 8.0;
    }
    return 0.5;
}

// A channel as `levels` + 1 steps (levels 7, 15, 31 or 255). An 8-bit target already holds the
// pixel's bits in the high bits of each channel (draws are dithered as they are drawn, and an exact
// step decodes into them), so they are taken as they stand. A high-precision target is dithered
// here by `dither` (0 to 7/8; 0.5 rounds), with a little room so that exact steps stay exact.
uint quantise(float value, uint levels, float dither, bool highPrecision) {
    if (!highPrecision) {
        const uint byte = uint(round(saturate(value) * 255.0));
        return (byte * (levels + 1)) >> 8;
    }
    return min(levels, uint(saturate(value) * float(levels) + dither + 1.0 / 128.0));
}

// A colour as a console pixel value of this format: the inverse of decodePixel, so that a decoded
// value comes back unchanged; `dither` applies to high-precision targets only.
uint encodePixel(float4 c, uint fmt, uint siz, float dither, bool highPrecision) {
    const bool hp = highPrecision;
    if (siz == 3) {
        return (quantise(c.r, 255, 0.5, hp) << 24) | (quantise(c.g, 255, 0.5, hp) << 16) |
               (quantise(c.b, 255, 0.5, hp) << 8) | quantise(c.a, 255, 0.5, hp);
    }
    if (siz == 2) {
        if (fmt == 3) {
            return (quantise(c.r, 255, 0.5, hp) << 8) | quantise(c.a, 255, 0.5, hp);
        }
        return (quantise(c.r, 31, dither, hp) << 11) | (quantise(c.g, 31, dither, hp) << 6) |
               (quantise(c.b, 31, dither, hp) << 1) | (c.a >= 0.5 ? 1u : 0u);
    }
    if (siz == 1) {
        if (fmt == 3) {
            return (quantise(c.r, 15, 0.5, hp) << 4) | quantise(c.a, 15, 0.5, hp);
        }
        return quantise(c.r, 255, 0.5, hp);
    }
    if (fmt == 3) {
        return (quantise(c.r, 7, 0.5, hp) << 1) | (c.a >= 0.5 ? 1u : 0u);
    }
    return quantise(c.r, 15, 0.5, hp);
}
