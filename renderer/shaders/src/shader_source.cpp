/*
 * Builds the vertex and pixel shader text for one set of render parameters. Both texts start with
 * the same prelude and a getRenderParams() that returns the parameters as constants, followed by
 * an entry point that calls RasterVS or RasterPS. Those two are declared without a body, so their
 * definitions have to come from another library at link time.
 */
#include "shaders/shader_source.h"

namespace QELD {

namespace {

constexpr const char prelude[] =
    "uint select_uint(bool cond, uint val1, uint val2) {\n"
    "    return select(cond, val1, val2);\n"
    "}\n"
    "int select_int(bool cond, int val1, int val2) {\n"
    "    return select(cond, val1, val2);\n"
    "}\n"
    " typedef uint RenderFlags;\n"
    "    struct RenderParams {\n"
    "        uint ccL;\n"
    "        uint ccH;\n"
    "        uint omL;\n"
    "        uint omH;\n"
    "        RenderFlags flags;\n"
    "    };\n"
    "\n";
// Pins the length of the text without its closing nul; any edit that changes the length has to
// update the number.
static_assert(sizeof(prelude) - 1 == 338);

} // namespace

RasterShaderSource generateRasterShaderSource(const RenderParams& params) {
    const bool smoothShade = (params.flags & RenderFlagBits::smoothShade) != 0;
    std::string common = prelude;
    common += "RenderParams getRenderParams() {";
    common += printRenderParams(params);
    common += "; return rp; }";

    RasterShaderSource source;
    source.vertexText = common;
    source.vertexText +=
        "void RasterVS(const RenderParams, in float4, in float2, in float4, out float4, out float2, out float4, "
        "out float4);"
        "[shader(\"vertex\")]"
        "void VSMain(   in float4 iPosition : POSITION,   in float2 iUV : TEXCOORD,   in float4 iColor : COLOR,"
        "   out float4 oPosition : SV_POSITION,   out float2 oUV : TEXCOORD,   out float4 oSmoothColor : COLOR0";
    // With smooth shading the flat colour is a local that RasterVS fills and nothing reads;
    // otherwise it is a second output. PSMain must make the same choice, or the two stages'
    // interfaces would differ.
    source.vertexText += smoothShade ? ") { float4 oFlatColor;" : ", out float4 oFlatColor : COLOR1) {";
    source.vertexText += "   RasterVS(getRenderParams(), iPosition, iUV, iColor, oPosition, oUV, oSmoothColor, oFlatColor);}";

    source.pixelText = std::move(common);
    source.pixelText +=
        "bool RasterPS(const RenderParams, float4, float2, float4, float4, bool, out float4, out float4);"
        "[shader(\"pixel\")]"
        "void PSMain(  in float4 vertexPosition : SV_POSITION, in float2 vertexUV : TEXCOORD,"
        " in float4 vertexSmoothColor : COLOR0";
    if (!smoothShade) source.pixelText += ", nointerpolation in float4 vertexFlatColor : COLOR1";
    source.pixelText += ", out float4 pixelColor : SV_TARGET0, out float4 pixelAlpha : SV_TARGET1) {";
    // RasterPS takes both colours in either mode, so the smooth one stands in for the flat one.
    if (smoothShade) source.pixelText += "float4 vertexFlatColor = vertexSmoothColor;";
    source.pixelText +=
        "   float4 resultColor;   float4 resultAlpha;"
        "   if (!RasterPS(getRenderParams(), vertexPosition, vertexUV, vertexSmoothColor, vertexFlatColor, false,"
        " resultColor, resultAlpha)) discard;"
        "   pixelColor = resultColor;   pixelAlpha = resultAlpha;}";
    return source;
}

} // namespace QELD
