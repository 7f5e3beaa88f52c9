// Lighting composition: diffuse colour lit by the direct and indirect light, plus reflection and
// refraction, under the transparent layer (blended by its alpha).
[[vk::binding(0, 0)]] SamplerState gSampler : register(s0);
[[vk::binding(2, 0)]] Texture2D<float4> gDiffuse : register(t2);
[[vk::binding(3, 0)]] Texture2D<float4> gDirectLight : register(t3);
[[vk::binding(4, 0)]] Texture2D<float4> gIndirectLight : register(t4);
[[vk::binding(5, 0)]] Texture2D<float4> gReflection : register(t5);
[[vk::binding(6, 0)]] Texture2D<float4> gRefraction : register(t6);
[[vk::binding(7, 0)]] Texture2D<float4> gTransparent : register(t7);

float4 PSMain(float2 uv : TEXCOORD0) : SV_Target {
    const float4 diffuse = gDiffuse.SampleLevel(gSampler, uv, 0.0);
    const float3 light = gDirectLight.SampleLevel(gSampler, uv, 0.0).rgb + gIndirectLight.SampleLevel(gSampler, uv, 0.0).rgb;
    const float3 lit = diffuse.rgb * light + gReflection.SampleLevel(gSampler, uv, 0.0).rgb +
                       gRefraction.SampleLevel(gSampler, uv, 0.0).rgb;
    const float4 transparent = gTransparent.SampleLevel(gSampler, uv, 0.0);
    return float4(lerp(lit, transparent.rgb, transparent.a), diffuse.a);
}
