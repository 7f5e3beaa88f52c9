// UI geometry: pixel positions (plus the translation) through the 4x4 transform; the colour is
// the texture's sample times the vertex colour.
struct Input {
    float4x4 transform;
    float2 translation;
};

[[vk::push_constant]] ConstantBuffer<Input> gInput;
[[vk::binding(1, 0)]] SamplerState gSampler : register(s1, space0);
[[vk::binding(2, 1)]] Texture2D<float4> gTexture : register(t2, space1);

struct VertexOutput {
    float4 position : SV_Position;
    [[vk::location(0)]] float4 color : COLOR;
    [[vk::location(1)]] float2 uv : TEXCOORD;
};

VertexOutput VSMain([[vk::location(0)]] float2 position : POSITION, [[vk::location(1)]] float4 color : COLOR,
                    [[vk::location(2)]] float2 uv : TEXCOORD) {
    VertexOutput output;
    output.position = mul(gInput.transform, float4(position + gInput.translation, 0.0, 1.0));
    output.color = color;
    output.uv = uv;
    return output;
}

float4 PSMain([[vk::location(0)]] float4 color : COLOR, [[vk::location(1)]] float2 uv : TEXCOORD) : SV_Target {
    return gTexture.Sample(gSampler, uv) * color;
}
