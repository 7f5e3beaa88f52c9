// Post-processing: motion blur along gFlow, exposure from the average luminance, then a tone
// curve with white and black points.
#include "raytracing_params.hlsli"
[[vk::binding(0, 0)]] ConstantBuffer<RaytracingParams> RtParams : register(b0);
[[vk::binding(1, 0)]] Texture2D<float4> gInput : register(t1);
[[vk::binding(2, 0)]] Texture2D<float2> gFlow : register(t2);
[[vk::binding(3, 0)]] Texture2D<float> gLumaAvg : register(t3);
[[vk::binding(4, 0)]] SamplerState gSampler : register(s4);

float4 PSMain(float2 uv : TEXCOORD0) : SV_Target {
    float3 colour = gInput.SampleLevel(gSampler, uv, 0.0).rgb;
    const uint samples = RtParams.motionBlurSamples;
    if (samples > 1 && RtParams.motionBlurStrength > 0.0) {
        const float2 flow = gFlow.SampleLevel(gSampler, uv, 0.0) * RtParams.motionBlurStrength / RtParams.resolution.xy;
        for (uint i = 1; i < samples; i++) {
            const float t = float(i) / float(samples - 1) - 0.5;
            colour += gInput.SampleLevel(gSampler, uv + flow * t, 0.0).rgb;
        }
        colour /= float(samples);
    }
    const float luminance = max(gLumaAvg.Load(int3(0, 0, 0)), 1e-4);
    colour *= RtParams.tonemapExposure / luminance;
    const float white = max(RtParams.tonemapWhite, 1e-4);
    colour = colour * (1.0 + colour / (white * white)) / (1.0 + colour);
    colour = saturate((colour - RtParams.tonemapBlack) / max(1.0 - RtParams.tonemapBlack, 1e-4));
    return float4(colour, 1.0);
}
