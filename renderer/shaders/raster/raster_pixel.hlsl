// The raster pixel shader: texture sampling, combiner, alpha compare, depth source and decal
// test, dither, and the memory blend, whose pixel weight is the alpha of the second output (dual-source
// blending). The uber module also does the facing test and the near and far clipping that its
// pipelines leave out.
#include "raster_common.hlsli"
#include "raster_highlight.hlsli"
#include "raster_texture.hlsli"
#include "raster_varyings.hlsli"

[[vk::binding(0, 3)]] ConstantBuffer<FramebufferParams> FbParams;
#ifdef MULTISAMPLING
[[vk::binding(2, 3)]] Texture2DMS<float> gBackgroundDepth;
#else
[[vk::binding(2, 3)]] Texture2D<float> gBackgroundDepth;
#endif

// The largest depth difference a decal still draws at.
static const float DecalTolerance = 1.0 / 1024.0;

struct RasterOutput {
    float4 color : SV_Target0;
    float4 blend : SV_Target1;
    float depth : SV_Depth;
};

RasterOutput PSMain(RasterVaryings input, bool isFrontFace : SV_IsFrontFace
#ifdef MULTISAMPLING
                    , uint sampleIndex : SV_SampleIndex
#endif
) {
    // Texels per pixel, taken before any invocation can end.
    const float2 uvX = ddx(input.uv), uvY = ddy(input.uv);
    const RenderIndices indices = instanceRenderIndices[gConstants.renderIndex];
    const RenderParams rp = getRenderParams(indices.instanceIndex);
    const float footprint = lodFootprint(rp, uvX, uvY, FbParams.resolutionScale);
    const RDPParams rdp = instanceRDPParams[indices.instanceIndex];
#ifndef SPECIALIZED
    // Copy mode draws both faces, as its specialised pipeline does.
    if ((rp.flags & FlagCulling) != 0u && cycleType(rp) != CycleCopy && isFrontFace) {
        discard;
    }
    if ((rp.flags & FlagNoDepthClip) == 0u && (input.position.z < 0.0 || input.position.z > 1.0)) {
        discard;
    }
    const float4 shadeColor = (rp.flags & FlagSmoothShade) != 0u ? input.smoothColor : input.flatColor;
#else
    const float4 shadeColor = input.color;
#endif
    const uint2 pixel = uint2(input.position.xy);
    const uint type = cycleType(rp);

    const bool keepFractions = highPrecision(rp);
    CombinerInputs c;
    c.combined = float4(0.0, 0.0, 0.0, 0.0);
    c.prim = toChannel(rdp.primColor, keepFractions);
    c.shade = toChannel(shadeColor, keepFractions);
    c.env = toChannel(rdp.envColor, keepFractions);
    c.keyCenter = toChannel(rdp.keyCenter, keepFractions);
    c.keyScale = toChannel(rdp.keyScale, keepFractions);
    c.noise = float(noiseByte(pixel, FrParams.frameCount));
    const TextureLOD lod = textureLOD(rp, indices, footprint, rdp);
    c.lodFraction = float(lod.fraction);
    const float2 uv = sampledCoordinate(rp, input.uv, uvX, uvY, input.position.xy, FbParams.resolutionScale);
    sampleTexels(rp, indices, lod, uv, uvX, uvY, rdp.convertK0123, c.texel0, c.texel1);
    c.primLodFraction = round(saturate(rdp.primLOD.x) * 255.0);
    c.k4 = float(signExtend9(rdp.convertK45.x));
    c.k5 = float(signExtend9(rdp.convertK45.y));

    float4 pixelColor;
    if (type == CycleFill) {
        pixelColor = float4(uint4((rdp.fillColor >> 24) & 0xFFu, (rdp.fillColor >> 16) & 0xFFu,
                                  (rdp.fillColor >> 8) & 0xFFu, rdp.fillColor & 0xFFu));
    } else if (type == CycleCopy) {
        pixelColor = c.texel0;
    } else {
        pixelColor = combinePixel(rp, c);
    }

    if (type != CycleFill &&
        !alphaComparePasses(rp, pixelColor.a, toChannel(rdp.blendColor, keepFractions).a,
                            float(noiseByte(pixel.yx, FrParams.frameCount)))) {
        discard;
    }

    float depth = ((rp.omL >> 2) & 1u) != 0u ? rdp.primDepth.x : input.position.z;
    depth = saturate(depth);
    if (type != CycleCopy && type != CycleFill && ((rp.omL >> 4) & 1u) != 0u && ((rp.omL >> 10) & 3u) == ZModeDecal) {
#ifdef MULTISAMPLING
        const float background = gBackgroundDepth.Load(int2(pixel), int(sampleIndex));
#else
        const float background = gBackgroundDepth.Load(int3(pixel, 0));
#endif
        if (abs(depth - background) > DecalTolerance) {
            discard;
        }
    }

    const bool dithers = dithersTarget(rp, FbParams.colorSize);
    const uint2 consolePixel = uint2(floor(input.position.xy / max(FbParams.resolutionScale, float2(1.0, 1.0))));
    const DitherValues dither = ditherValues(rp, consolePixel, FrParams.frameCount);
    const float undithered = coverageAlpha(rp, pixelColor.a);
    const float alpha = dithers && dither.alphaEnabled ? ditherChannel(undithered, dither.alpha) : undithered;
    RasterOutput output;
    // The target keeps (1 - weight) of its colour; the pixel gives the rest.
    const BlendValue blend = blendPixel(rp, pixelColor.rgb, alpha, c.shade.a, rdp);
    const float weight = saturate(1.0 - blend.memory);
    const float3 unweighted = weight > 0.0 ? blend.color / weight : float3(0.0, 0.0, 0.0);
    float3 color = keepFractions ? unweighted : round(unweighted);
    // The target blends afterwards, so a blended pixel is dithered before its memory share is added.
    if (dithers && dither.colorEnabled) {
        color = float3(ditherChannel(color.r, dither.color.r), ditherChannel(color.g, dither.color.g),
                       ditherChannel(color.b, dither.color.b));
    }
    output.color = float4(clamp(color, 0.0, 255.0) / 255.0, alpha / 255.0);
    output.blend = float4(0.0, 0.0, 0.0, weight);
    applyHighlight(indices.highlightColor, output.color.rgb, output.blend.a);
    output.depth = depth;
    return output;
}
