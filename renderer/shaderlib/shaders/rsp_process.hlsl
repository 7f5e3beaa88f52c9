// RSP vertex processing: each vertex at the current-frame weight through its world and
// view-projection transforms and its projection's viewport to the console's screen pixels (as the
// display-list interpreter places them, w kept for perspective), lit by its directional and point
// lights and the ambient light, its texture coordinates generated from the look-at directions or
// blended, and its alpha replaced by the fog factor when fogged.
#include "rsp_records.hlsli"
struct RSPProcessCB {
    uint vertexStart;
    uint vertexCount;
    float prevFrameWeight;
    float curFrameWeight;
};
[[vk::push_constant]] ConstantBuffer<RSPProcessCB> gConstants;
[[vk::binding(1, 0)]] Buffer<float> srcPos : register(t1);
[[vk::binding(2, 0)]] Buffer<float> srcVel : register(t2);
[[vk::binding(3, 0)]] Buffer<float> srcTc : register(t3);
[[vk::binding(4, 0)]] Buffer<float> srcTcVel : register(t4);
// The colour-or-normal words as bytes, four a vertex: unsigned for colours, signed for normals.
[[vk::binding(5, 0)]] Buffer<uint> srcCol : register(t5);
[[vk::binding(6, 0)]] Buffer<int> srcNorm : register(t6);
[[vk::binding(7, 0)]] Buffer<uint> srcViewProjIndices : register(t7);
[[vk::binding(8, 0)]] Buffer<uint> srcWorldIndices : register(t8);
[[vk::binding(9, 0)]] Buffer<uint> srcFogIndices : register(t9);
[[vk::binding(10, 0)]] Buffer<uint> srcLightIndices : register(t10);
[[vk::binding(11, 0)]] Buffer<uint> srcLightCounts : register(t11);
[[vk::binding(12, 0)]] Buffer<uint> srcLookAtIndices : register(t12);
// One viewport per projection, in console pixels.
[[vk::binding(13, 0)]] StructuredBuffer<RSPViewport> rspViewportVector : register(t13);
[[vk::binding(14, 0)]] StructuredBuffer<RSPFog> rspFogVector : register(t14);
[[vk::binding(15, 0)]] StructuredBuffer<RSPLight> rspLightVector : register(t15);
[[vk::binding(16, 0)]] StructuredBuffer<RSPLookAt> rspLookAtVector : register(t16);
[[vk::binding(17, 0)]] StructuredBuffer<float4x4> viewProjTransforms : register(t17);
[[vk::binding(18, 0)]] StructuredBuffer<float4x4> worldTransforms : register(t18);
[[vk::binding(19, 0)]] RWStructuredBuffer<float4> dstPos : register(u19);
[[vk::binding(20, 0)]] RWStructuredBuffer<float2> dstTc : register(u20);
[[vk::binding(21, 0)]] RWStructuredBuffer<float4> dstCol : register(u21);

static const float Pi = 3.14159265358979;

// A unit vector, or zero for a zero vector (never NaN).
float3 unit(float3 v) {
    const float length2 = dot(v, v);
    return length2 > 0.0 ? v * rsqrt(length2) : float3(0.0, 0.0, 0.0);
}

// The arc cosine by a cubic (error below 7e-5), the same on every device.
float arcCos(float x) {
    const float a = abs(x);
    const float r = sqrt(1.0 - a) * (1.5707288 + a * (-0.2121144 + a * (0.0742610 + a * -0.0187293)));
    return x < 0.0 ? Pi - r : r;
}

// The colour of `count` light records from `first`: the last is the ambient light, the others
// directional (kc 0: a direction) or point lights (kc not 0: a world position, attenuated by
// 1 / (kc + kl d + kq d^2) at distance d, at most 1).
float3 light(uint first, uint count, float3 normal, float3 world) {
    float3 sum = rspLightVector[first + count - 1].col;
    for (uint i = 0; i + 1 < count; i++) {
        const RSPLight l = rspLightVector[first + i];
        float3 direction = l.posDir;
        float attenuation = 1.0;
        if (l.kc != 0) {
            direction = l.posDir - world;
            const float d = length(direction);
            attenuation = min(1.0, 1.0 / (float(l.kc) + float(l.kl) * d + float(l.kq) * d * d));
        }
        sum += l.col * (max(0.0, dot(normal, unit(direction))) * attenuation);
    }
    return saturate(sum);
}

[numthreads(64, 1, 1)]
void CSMain(uint id : SV_DispatchThreadID) {
    if (id >= gConstants.vertexCount) {
        return;
    }
    const uint v = gConstants.vertexStart + id;
    // A delta is the current value minus the previous one: at weight t the value less (1 - t) deltas.
    const float back = 1.0 - gConstants.curFrameWeight;
    const float3 position = float3(srcPos[v * 3], srcPos[v * 3 + 1], srcPos[v * 3 + 2]) -
                            float3(srcVel[v * 3], srcVel[v * 3 + 1], srcVel[v * 3 + 2]) * back;
    const float4x4 worldMatrix = worldTransforms[srcWorldIndices[v]];
    const float4 world = mul(float4(position, 1.0), worldMatrix);
    const uint projection = srcViewProjIndices[v];
    const float4 clip = mul(world, viewProjTransforms[projection]);
    const RSPViewport viewport = rspViewportVector[projection];
    const float3 ndc = float3(clip.x, -clip.y, clip.z) / clip.w;
    dstPos[v] = float4(ndc * viewport.scale + viewport.translate, clip.w);

    const uint4 bytes = uint4(srcCol[v * 4], srcCol[v * 4 + 1], srcCol[v * 4 + 2], srcCol[v * 4 + 3]);
    float4 colour = float4(bytes) / 255.0;
    const float3 normal = unit(mul(float4(srcNorm[v * 4], srcNorm[v * 4 + 1], srcNorm[v * 4 + 2], 0.0), worldMatrix).xyz);
    const uint lightCount = srcLightCounts[v];
    if (lightCount != 0) {
        colour.rgb = light(srcLightIndices[v], lightCount, normal, world.xyz);
    }
    const uint fogIndex = srcFogIndices[v];
    if (fogIndex != 0) {
        const RSPFog fog = rspFogVector[fogIndex - 1];
        colour.a = saturate((clip.z / clip.w * fog.mul + fog.offset) / 255.0);
    }
    dstCol[v] = colour;

    // Texture generation: 1 + 4 x look-at record, + 2 for the linear form; the coordinates hold the
    // texture scales (0.16 fixed point) and a generated coordinate runs from 0 to scale / 64 texels.
    const float2 texcoords = float2(srcTc[v * 2], srcTc[v * 2 + 1]);
    const uint texGen = srcLookAtIndices[v];
    if (texGen != 0) {
        const RSPLookAt lookAt = rspLookAtVector[(texGen - 1) >> 2];
        const float2 d = clamp(float2(dot(normal, unit(lookAt.x)), dot(normal, unit(lookAt.y))), -1.0, 1.0);
        const float2 along = ((texGen - 1) & 2) != 0 ? float2(arcCos(-d.x), arcCos(-d.y)) / Pi : d * 0.5 + 0.5;
        dstTc[v] = along * texcoords / 64.0;
    } else {
        dstTc[v] = texcoords - float2(srcTcVel[v * 2], srcTcVel[v * 2 + 1]) * back;
    }
}
