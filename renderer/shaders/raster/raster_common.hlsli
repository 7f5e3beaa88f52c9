// The raster library shared by the uber and the specialised raster shaders. With SPECIALIZED
// the key comes from specialisation constants read only in getRenderParams(), so that the
// specialiser folds every decision on it; otherwise each draw's key is read from set 0, binding 6.
#include "shaders/raster_records.h"

struct RenderParams {
    uint ccL;
    uint ccH;
    uint omL;
    uint omH;
    uint flags;
};

[[vk::push_constant]] ConstantBuffer<RasterParams> gConstants;
[[vk::binding(1, 0)]] ConstantBuffer<GPUFrameParams> FrParams;
[[vk::binding(2, 0)]] StructuredBuffer<RDPParams> instanceRDPParams;
[[vk::binding(5, 0)]] StructuredBuffer<RenderIndices> instanceRenderIndices;

#ifdef SPECIALIZED
[[vk::constant_id(0)]] const uint rpOtherModeL = 0;
[[vk::constant_id(1)]] const uint rpOtherModeH = 0;
[[vk::constant_id(2)]] const uint rpColorCombinerL = 0;
[[vk::constant_id(3)]] const uint rpColorCombinerH = 0;
[[vk::constant_id(4)]] const uint rpFlagsValue = 0;

RenderParams getRenderParams(uint instanceIndex) {
    RenderParams rp;
    rp.ccL = rpColorCombinerL;
    rp.ccH = rpColorCombinerH;
    rp.omL = rpOtherModeL;
    rp.omH = rpOtherModeH;
    rp.flags = rpFlagsValue;
    return rp;
}
#else
[[vk::binding(6, 0)]] StructuredBuffer<RenderParams> instanceRenderParams;

RenderParams getRenderParams(uint instanceIndex) {
    return instanceRenderParams[instanceIndex];
}
#endif

// RenderFlags bits read here.
static const uint FlagNoDepthClip = 1u << 1;
static const uint FlagCulling = 1u << 2;
static const uint FlagSmoothShade = 1u << 3;

// Other-mode fields.
static const uint CycleOne = 0u;
static const uint CycleTwo = 1u;
static const uint CycleCopy = 2u;
static const uint CycleFill = 3u;
static const uint ZModeDecal = 3u;

uint cycleType(RenderParams rp) {
    return (rp.omH >> 20) & 3u;
}

// The screen-space vertex: x and y in target pixels before the push-constant scale and offset,
// z from 0 to 1, w the clip w (perspective-correct interpolation).
float4 rasterPosition(float4 position) {
    return float4((position.xy * gConstants.screenScale + gConstants.screenOffset) * position.w,
                  position.z * position.w, position.w);
}

// A deterministic per-pixel word for the frame.
uint noiseHash(uint2 pixel, uint frameCount) {
    uint h = pixel.x * 0x8da6b343u ^ pixel.y * 0xd8163841u ^ frameCount * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h;
}

// A deterministic per-pixel byte: the noise input of the combiner and the dithered alpha
// threshold.
int noiseByte(uint2 pixel, uint frameCount) {
    return int(noiseHash(pixel, frameCount) & 0xFFu);
}

// RenderFlags bits read here.
static const uint FlagUsesHDR = 1u << 29;

// High-precision colour: the targets keep more than 8 bits per channel, so colours go through the
// combiner and the blender unrounded.
bool highPrecision(RenderParams rp) {
    return (rp.flags & FlagUsesHDR) != 0u;
}

// A colour on the combiner's scale of 0 to 255: whole steps unless in high precision.
float4 toChannel(float4 value, bool highPrecision) {
    const float4 scaled = saturate(value) * 255.0;
    return highPrecision ? scaled : round(scaled);
}

int signExtend9(int value) {
    return (value & 0x100) != 0 ? (value | ~0x1FF) : (value & 0x1FF);
}

struct CombinerInputs {
    float4 combined;
    float4 texel0;
    float4 texel1;
    float4 prim;
    float4 shade;
    float4 env;
    float4 keyCenter;
    float4 keyScale;
    float noise;
    float lodFraction;
    float primLodFraction;
    float k4;
    float k5;
};

float3 colorInputA(uint sel, CombinerInputs c) {
    switch (sel) {
    case 0u: return c.combined.rgb;
    case 1u: return c.texel0.rgb;
    case 2u: return c.texel1.rgb;
    case 3u: return c.prim.rgb;
    case 4u: return c.shade.rgb;
    case 5u: return c.env.rgb;
    case 6u: return float3(256, 256, 256);
    case 7u: return float3(c.noise, c.noise, c.noise);
    default: return float3(0, 0, 0);
    }
}

float3 colorInputB(uint sel, CombinerInputs c) {
    switch (sel) {
    case 0u: return c.combined.rgb;
    case 1u: return c.texel0.rgb;
    case 2u: return c.texel1.rgb;
    case 3u: return c.prim.rgb;
    case 4u: return c.shade.rgb;
    case 5u: return c.env.rgb;
    case 6u: return c.keyCenter.rgb;
    case 7u: return float3(c.k4, c.k4, c.k4);
    default: return float3(0, 0, 0);
    }
}

float3 colorInputC(uint sel, CombinerInputs c) {
    switch (sel) {
    case 0u: return c.combined.rgb;
    case 1u: return c.texel0.rgb;
    case 2u: return c.texel1.rgb;
    case 3u: return c.prim.rgb;
    case 4u: return c.shade.rgb;
    case 5u: return c.env.rgb;
    case 6u: return c.keyScale.rgb;
    case 7u: return c.combined.aaa;
    case 8u: return c.texel0.aaa;
    case 9u: return c.texel1.aaa;
    case 10u: return c.prim.aaa;
    case 11u: return c.shade.aaa;
    case 12u: return c.env.aaa;
    case 13u: return float3(c.lodFraction, c.lodFraction, c.lodFraction);
    case 14u: return float3(c.primLodFraction, c.primLodFraction, c.primLodFraction);
    case 15u: return float3(c.k5, c.k5, c.k5);
    default: return float3(0, 0, 0);
    }
}

float3 colorInputD(uint sel, CombinerInputs c) {
    switch (sel) {
    case 0u: return c.combined.rgb;
    case 1u: return c.texel0.rgb;
    case 2u: return c.texel1.rgb;
    case 3u: return c.prim.rgb;
    case 4u: return c.shade.rgb;
    case 5u: return c.env.rgb;
    case 6u: return float3(256, 256, 256);
    default: return float3(0, 0, 0);
    }
}

// Alpha inputs A, B and D; C uses alphaInputC.
float alphaInputABD(uint sel, CombinerInputs c) {
    switch (sel) {
    case 0u: return c.combined.a;
    case 1u: return c.texel0.a;
    case 2u: return c.texel1.a;
    case 3u: return c.prim.a;
    case 4u: return c.shade.a;
    case 5u: return c.env.a;
    case 6u: return 256;
    default: return 0;
    }
}

float alphaInputC(uint sel, CombinerInputs c) {
    switch (sel) {
    case 0u: return c.lodFraction;
    case 1u: return c.texel0.a;
    case 2u: return c.texel1.a;
    case 3u: return c.prim.a;
    case 4u: return c.shade.a;
    case 5u: return c.env.a;
    case 6u: return c.primLodFraction;
    default: return 0;
    }
}

// (A - B) * C + D on 8-bit channels, where an input of one is 256: the product is rounded at
// bit 8 (kept whole in high precision) and the result clamped to 0-255. The values are whole
// numbers well inside a float's exact range, so the rounding is the RDP's integer one.
float combineChannel(float a, float b, float c, float d, bool highPrecision) {
    // Not contracted, so that the uber and the specialised shaders round alike.
    precise const float sum = (a - b) * c + d * 256.0;
    return clamp(highPrecision ? sum / 256.0 : floor((sum + 128.0) / 256.0), 0.0, 255.0);
}

float4 combineCycle(RenderParams rp, uint cycle, CombinerInputs c) {
    uint a, b, cc, d, aa, ab, ac, ad;
    if (cycle == 0u) {
        a = (rp.ccH >> 20) & 0xFu;
        cc = (rp.ccH >> 15) & 0x1Fu;
        aa = (rp.ccH >> 12) & 0x7u;
        ac = (rp.ccH >> 9) & 0x7u;
        b = (rp.ccL >> 28) & 0xFu;
        d = (rp.ccL >> 15) & 0x7u;
        ab = (rp.ccL >> 12) & 0x7u;
        ad = (rp.ccL >> 9) & 0x7u;
    } else {
        a = (rp.ccH >> 5) & 0xFu;
        cc = rp.ccH & 0x1Fu;
        b = (rp.ccL >> 24) & 0xFu;
        aa = (rp.ccL >> 21) & 0x7u;
        ac = (rp.ccL >> 18) & 0x7u;
        d = (rp.ccL >> 6) & 0x7u;
        ab = (rp.ccL >> 3) & 0x7u;
        ad = rp.ccL & 0x7u;
    }
    const float3 ca = colorInputA(a, c);
    const float3 cb = colorInputB(b, c);
    const float3 ccv = colorInputC(cc, c);
    const float3 cd = colorInputD(d, c);
    const bool keepFractions = highPrecision(rp);
    float4 result;
    result.r = combineChannel(ca.r, cb.r, ccv.r, cd.r, keepFractions);
    result.g = combineChannel(ca.g, cb.g, ccv.g, cd.g, keepFractions);
    result.b = combineChannel(ca.b, cb.b, ccv.b, cd.b, keepFractions);
    result.a = combineChannel(alphaInputABD(aa, c), alphaInputABD(ab, c), alphaInputC(ac, c), alphaInputABD(ad, c),
                              keepFractions);
    return result;
}

// The combiner: one-cycle mode combines with the second cycle's selectors; two-cycle mode feeds
// the first cycle's result to the second as the combined input.
float4 combinePixel(RenderParams rp, CombinerInputs c) {
    if (cycleType(rp) == CycleTwo) {
        c.combined = combineCycle(rp, 0u, c);
    }
    return combineCycle(rp, 1u, c);
}

// Alpha compare: threshold (1) against the blend colour's alpha, dithered (3) against the noise.
bool alphaComparePasses(RenderParams rp, float alpha, float threshold, float noise) {
    const uint mode = rp.omL & 3u;
    if (mode == 1u) {
        return alpha >= threshold;
    }
    if (mode == 3u) {
        return alpha >= noise;
    }
    return true;
}

float3 blenderColor(uint sel, RDPParams rdp, bool highPrecision) {
    switch (sel) {
    case 2u: return toChannel(rdp.blendColor, highPrecision).rgb;
    case 3u: return toChannel(rdp.fogColor, highPrecision).rgb;
    default: return float3(0.0, 0.0, 0.0);
    }
}

float blenderAlphaA(uint sel, float alpha, float shadeAlpha, RDPParams rdp, bool highPrecision) {
    switch (sel) {
    case 0u: return alpha;
    case 1u: return toChannel(rdp.fogColor, highPrecision).a;
    case 2u: return shadeAlpha;
    default: return 0.0;
    }
}

// A blender value as a colour part and the weight of memory in it: colour + weight * memory.
struct BlendValue {
    float3 color;
    float memory;
};

BlendValue blendInput(uint sel, BlendValue previous, RDPParams rdp, bool highPrecision) {
    BlendValue v;
    v.color = float3(0.0, 0.0, 0.0);
    v.memory = 0.0;
    if (sel == 1u) {
        v.memory = 1.0;
    } else if (sel == 0u) {
        v = previous;
    } else {
        v.color = blenderColor(sel, rdp, highPrecision);
    }
    return v;
}

// The blender selectors of one cycle, with the fast forms of the key in place of the other mode's.
struct BlenderCycle {
    uint p;
    uint a;
    uint m;
    uint b;
};

// RenderFlags bits read here.
static const uint FlagBlenderAlphaTwice = 1u << 5;
static const uint FlagBlenderSecondCycle = 1u << 6;

BlenderCycle blenderCycle(RenderParams rp, uint cycle) {
    const uint shift = cycle == 0u ? 0u : 2u;
    BlenderCycle c;
    c.p = (rp.omL >> (30u - shift)) & 3u;
    c.a = (rp.omL >> (26u - shift)) & 3u;
    c.m = (rp.omL >> (22u - shift)) & 3u;
    c.b = (rp.omL >> (18u - shift)) & 3u;
    // Both cycles pixel by alpha over memory by one minus alpha.
    if ((rp.flags & FlagBlenderAlphaTwice) != 0u) {
        c.p = 0u;
        c.a = 0u;
        c.m = 1u;
        c.b = 0u;
    } else if ((rp.flags & FlagBlenderSecondCycle) != 0u) {
        // Both cycles over memory by one minus alpha, the second on the first's result.
        c.m = 1u;
        c.b = 0u;
        if (cycle == 1u) {
            c.p = 0u;
        }
    }
    return c;
}

// One blender cycle: (P * A + M * B) / (A + B), where B = 0 is one minus A, memory alpha reads
// as full coverage and 3 is zero; both weights zero give zero.
BlendValue blendCycle(BlenderCycle sel, BlendValue previous, float alpha, float shadeAlpha, RDPParams rdp,
                      bool highPrecision) {
    const float weightA = blenderAlphaA(sel.a, alpha, shadeAlpha, rdp, highPrecision);
    float weightB;
    switch (sel.b) {
    case 0u: weightB = 255.0 - weightA; break;
    case 1u: weightB = 255.0; break;
    case 2u: weightB = 255.0; break;
    default: weightB = 0.0; break;
    }
    BlendValue result;
    const float total = weightA + weightB;
    if (total == 0.0) {
        result.color = float3(0.0, 0.0, 0.0);
        result.memory = 0.0;
        return result;
    }
    const float fa = weightA / total;
    const float fb = weightB / total;
    const BlendValue p = blendInput(sel.p, previous, rdp, highPrecision);
    const BlendValue m = blendInput(sel.m, previous, rdp, highPrecision);
    precise const float3 color = p.color * fa + m.color * fb;
    precise const float memory = p.memory * fa + m.memory * fb;
    result.color = color;
    result.memory = memory;
    return result;
}

// The blender: in two-cycle mode the first cycle always blends and the second takes its result
// as the pixel; the last cycle blends only with forced blending (else a covered pixel takes P).
// Copy and fill modes do not blend.
BlendValue blendPixel(RenderParams rp, float3 pixel, float alpha, float shadeAlpha, RDPParams rdp) {
    const bool keepFractions = highPrecision(rp);
    BlendValue value;
    value.color = pixel;
    value.memory = 0.0;
    const uint type = cycleType(rp);
    if (type != CycleOne && type != CycleTwo) {
        return value;
    }
    const bool forced = ((rp.omL >> 14) & 1u) != 0u;
    const uint last = type == CycleTwo ? 1u : 0u;
    if (type == CycleTwo) {
        value = blendCycle(blenderCycle(rp, 0u), value, alpha, shadeAlpha, rdp, keepFractions);
    }
    const BlenderCycle sel = blenderCycle(rp, last);
    if (forced) {
        value = blendCycle(sel, value, alpha, shadeAlpha, rdp, keepFractions);
    } else {
        value = blendInput(sel.p, value, rdp, keepFractions);
    }
    return value;
}

// The alpha the blender and the target see: coverage as alpha (bit 13), times alpha with bit 12.
// A drawn sample is fully covered.
float coverageAlpha(RenderParams rp, float alpha) {
    const bool cvgXAlpha = ((rp.omL >> 12) & 1u) != 0u;
    const bool alphaCvgSel = ((rp.omL >> 13) & 1u) != 0u;
    if (alphaCvgSel && !cvgXAlpha) {
        return 255.0;
    }
    return alpha;
}

// Dither on a 16-bit console framebuffer: each colour channel, and the alpha the blender weighs
// with, rounds up to the next 5-bit step where its low 3 bits exceed the pixel's dither value (0 to
// 7); the others keep their 8 bits, which the 16-bit pixel drops, so that dithering the same
// pixel again by the same pattern changes nothing. Other mode H bits 6-7 choose the
// colour's values (magic square, Bayer, per-channel noise, none) and bits 4-5 the alpha's (the
// colour's pattern, its inverse, noise, none; with colour noise or none the pattern is the magic
// square). Copy and fill modes and high-precision targets are not dithered. The pattern follows
// console pixels and the noise the frame counter.
static const uint FramebufferSize16 = 2u;

// 4x4 patterns, entry (x, y) in bits 4 * (4 * y + x) of the two words (rows 0-1, rows 2-3).
static const uint MagicSquareRows01 = 0x35247160u;
static const uint MagicSquareRows23 = 0x06174253u;
static const uint BayerRows01 = 0x15045140u;
static const uint BayerRows23 = 0x26376273u;

static const uint DitherMagicSquare = 0u;
static const uint DitherBayer = 1u;
static const uint DitherNoise = 2u;
static const uint DitherNone = 3u;

uint ditherPattern(uint rows01, uint rows23, uint2 pixel) {
    const uint index = (pixel.y & 3u) * 4u + (pixel.x & 3u);
    return (((index & 8u) != 0u ? rows23 : rows01) >> ((index & 7u) * 4u)) & 7u;
}

bool dithersTarget(RenderParams rp, uint colorSize) {
    const uint type = cycleType(rp);
    return colorSize == FramebufferSize16 && !highPrecision(rp) && (type == CycleOne || type == CycleTwo);
}

// The dither values of a console pixel for the frame; `enabled` is false for mode none.
struct DitherValues {
    uint3 color;
    uint alpha;
    bool colorEnabled;
    bool alphaEnabled;
};

DitherValues ditherValues(RenderParams rp, uint2 pixel, uint frameCount) {
    const uint colorMode = (rp.omH >> 6) & 3u;
    const uint alphaMode = (rp.omH >> 4) & 3u;
    const uint noise = noiseHash(pixel, frameCount);
    const uint pattern = colorMode == DitherBayer ? ditherPattern(BayerRows01, BayerRows23, pixel)
                                                  : ditherPattern(MagicSquareRows01, MagicSquareRows23, pixel);
    DitherValues d;
    d.colorEnabled = colorMode != DitherNone;
    d.color = colorMode == DitherNoise ? uint3((noise >> 8) & 7u, (noise >> 11) & 7u, (noise >> 14) & 7u)
                                       : uint3(pattern, pattern, pattern);
    d.alphaEnabled = alphaMode != DitherNone;
    d.alpha = alphaMode == 1u ? 7u - pattern : alphaMode == DitherNoise ? (noise >> 17) & 7u : pattern;
    return d;
}

// A whole channel value (0 to 255) dithered by `value`.
float ditherChannel(float channel, uint value) {
    const uint c = uint(clamp(channel, 0.0, 255.0));
    return float((c & 7u) > value ? min((c | 7u) + 1u, 255u) : c);
}
