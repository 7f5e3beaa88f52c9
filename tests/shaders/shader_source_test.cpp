/*
 * Compares the generated raster shader source with complete expected strings. Each text is the
 * shared prelude, then a getRenderParams function with the key's values baked in, then a forward
 * declaration and an entry point. The smoothShade flag decides whether the flat colour travels
 * between the stages, so one test sets that flag and one clears it. Spacing inside the literals
 * counts, because the comparison is exact.
 */
#include <gtest/gtest.h>

#include <string>

#include "shaders/render_params.h"
#include "shaders/shader_source.h"

namespace {

const std::string prelude =
    "uint select_uint(bool cond, uint val1, uint val2) {\n    return select(cond, val1, val2);\n}\n"
    "int select_int(bool cond, int val1, int val2) {\n    return select(cond, val1, val2);\n}\n"
    " typedef uint RenderFlags;\n    struct RenderParams {\n        uint ccL;\n        uint ccH;\n"
    "        uint omL;\n        uint omH;\n        RenderFlags flags;\n    };\n\n";

TEST(ShaderSource, PreludeIsTheFixedText) {
    // Guards the expected literal itself, so an accidental edit here is reported apart from a
    // change in the generator.
    EXPECT_EQ(prelude.size(), 338u);
    const QELD::RasterShaderSource source = QELD::generateRasterShaderSource({});
    // A generated text shorter than the prelude fails the comparison instead of throwing, because
    // substr from position 0 clamps the length.
    EXPECT_EQ(source.vertexText.substr(0, prelude.size()), prelude);
    EXPECT_EQ(source.pixelText.substr(0, prelude.size()), prelude);
}

TEST(ShaderSource, SmoothShadingKeyHasNoFlatColourInterpolant) {
    // Values follow declaration order, so 10 and 20 land in ccL and ccH, and 30 and 40 in omL and
    // omH. The extra top bit shows that flags print as unsigned: 2147483648 + 8 = 2147483656.
    const QELD::RenderParams params{10, 20, 30, 40, QELD::RenderFlagBits::smoothShade | 0x80000000u};
    const QELD::RasterShaderSource source = QELD::generateRasterShaderSource(params);
    // The doubled semicolon is expected: the printed parameters already end in one and the
    // surrounding function text adds another.
    const std::string key = "RenderParams getRenderParams() {RenderParams rp;rp.omL = 30U;rp.omH = 40U;rp.ccL = 10U;"
                            "rp.ccH = 20U;rp.flags = 2147483656;; return rp; }";
    // RasterVS has an out parameter for the flat colour in both variants. With smooth shading a
    // local variable receives it, so the entry point has no COLOR1 output.
    EXPECT_EQ(source.vertexText,
              prelude + key +
                  "void RasterVS(const RenderParams, in float4, in float2, in float4, out float4, out float2, out "
                  "float4, out float4);[shader(\"vertex\")]void VSMain(   in float4 iPosition : POSITION,   in float2 "
                  "iUV : TEXCOORD,   in float4 iColor : COLOR,   out float4 oPosition : SV_POSITION,   out float2 oUV "
                  ": TEXCOORD,   out float4 oSmoothColor : COLOR0) { float4 oFlatColor;   RasterVS(getRenderParams(), "
                  "iPosition, iUV, iColor, oPosition, oUV, oSmoothColor, oFlatColor);}");
    // The pixel stage has no COLOR1 input to match, so it fills the flat colour from the smooth
    // one before calling RasterPS.
    EXPECT_EQ(source.pixelText,
              prelude + key +
                  "bool RasterPS(const RenderParams, float4, float2, float4, float4, bool, out float4, out "
                  "float4);[shader(\"pixel\")]void PSMain(  in float4 vertexPosition : SV_POSITION, in float2 vertexUV "
                  ": TEXCOORD, in float4 vertexSmoothColor : COLOR0, out float4 pixelColor : SV_TARGET0, out float4 "
                  "pixelAlpha : SV_TARGET1) {float4 vertexFlatColor = vertexSmoothColor;   float4 resultColor;   float4 "
                  "resultAlpha;   if (!RasterPS(getRenderParams(), vertexPosition, vertexUV, vertexSmoothColor, "
                  "vertexFlatColor, false, resultColor, resultAlpha)) discard;   pixelColor = resultColor;   pixelAlpha "
                  "= resultAlpha;}");
}

TEST(ShaderSource, FlatShadingKeyPassesFlatColourWithoutInterpolation) {
    // Every flag except smoothShade is set, so the choice must rest on that one bit: 4294967295 -
    // 8 = 4294967287.
    const QELD::RenderParams params{0, 0, 0, 0, ~QELD::RenderFlagBits::smoothShade};
    const QELD::RasterShaderSource source = QELD::generateRasterShaderSource(params);
    const std::string key = "RenderParams getRenderParams() {RenderParams rp;rp.omL = 0U;rp.omH = 0U;rp.ccL = 0U;"
                            "rp.ccH = 0U;rp.flags = 4294967287;; return rp; }";
    // The flat colour is now a COLOR1 output, which has to agree with the COLOR1 input of the
    // pixel text below.
    EXPECT_EQ(source.vertexText,
              prelude + key +
                  "void RasterVS(const RenderParams, in float4, in float2, in float4, out float4, out float2, out "
                  "float4, out float4);[shader(\"vertex\")]void VSMain(   in float4 iPosition : POSITION,   in float2 "
                  "iUV : TEXCOORD,   in float4 iColor : COLOR,   out float4 oPosition : SV_POSITION,   out float2 oUV "
                  ": TEXCOORD,   out float4 oSmoothColor : COLOR0, out float4 oFlatColor : COLOR1) {   "
                  "RasterVS(getRenderParams(), iPosition, iUV, iColor, oPosition, oUV, oSmoothColor, oFlatColor);}");
    // The nointerpolation qualifier keeps the flat colour constant across a triangle, and the
    // local copy of the smooth colour is gone.
    EXPECT_EQ(source.pixelText,
              prelude + key +
                  "bool RasterPS(const RenderParams, float4, float2, float4, float4, bool, out float4, out "
                  "float4);[shader(\"pixel\")]void PSMain(  in float4 vertexPosition : SV_POSITION, in float2 vertexUV "
                  ": TEXCOORD, in float4 vertexSmoothColor : COLOR0, nointerpolation in float4 vertexFlatColor : "
                  "COLOR1, out float4 pixelColor : SV_TARGET0, out float4 pixelAlpha : SV_TARGET1) {   float4 "
                  "resultColor;   float4 resultAlpha;   if (!RasterPS(getRenderParams(), vertexPosition, vertexUV, "
                  "vertexSmoothColor, vertexFlatColor, false, resultColor, resultAlpha)) discard;   pixelColor = "
                  "resultColor;   pixelAlpha = resultAlpha;}");
}

} // namespace
