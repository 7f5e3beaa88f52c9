// The full-screen triangle of every built-in graphics pass: three vertices from the vertex index,
// texture coordinates (0, 0) at the top left and (1, 1) at the bottom right of the viewport.
struct FullScreenOutput {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

FullScreenOutput VSMain(uint vertexId : SV_VertexID) {
    FullScreenOutput output;
    output.uv = float2((vertexId << 1) & 2, vertexId & 2);
    output.position = float4(output.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return output;
}
