/*
 * Feeds raw numbers to the translation functions, including numbers outside the enumerations, and
 * checks what comes back. The functions for pipeline members return an optional that is empty for
 * a value they don't know, which lets a caller refuse the pipeline. Sampler translation has no
 * such failure path and falls back to a default instead. Interface values for these enumerations
 * start at 1, so 0 counts as out of range.
 */
#include <gtest/gtest.h>

#include "vlarn_d3d12/d3d12_logic.h"

namespace vlarn {
namespace {

TEST(D3D12SamplerTranslation, Filters) {
    // The expected numbers are sums of D3D12 filter bits: 0x01 for linear mip, 0x04 for linear
    // magnification, 0x10 for linear minification and 0x80 for comparison. All three linear give
    // 0x15, and comparison makes that 0x95. Anisotropy gives 0x55 whatever the three filters are,
    // or 0xD5 with comparison.
    const struct {
        uint32_t minFilter, magFilter, mip;
        bool anisotropy, comparison;
        uint32_t filter;
    } cases[] = {
        {1, 1, 1, false, false, 0x00}, {2, 2, 2, false, false, 0x15}, {2, 1, 1, false, false, 0x10},
        {1, 2, 1, false, false, 0x04}, {1, 1, 2, false, false, 0x01}, {2, 2, 2, false, true, 0x95},
        {1, 1, 1, true, false, 0x55},  {1, 1, 1, true, true, 0xD5},
    };
    for (const auto& c : cases) {
        D3D12SamplerFields fields;
        fields.minFilter = c.minFilter;
        fields.magFilter = c.magFilter;
        fields.mipmapMode = c.mip;
        fields.anisotropyEnabled = c.anisotropy;
        fields.comparisonEnabled = c.comparison;
        EXPECT_EQ(uint32_t(toD3D12Sampler(fields).desc.Filter), c.filter)
            << c.minFilter << c.magFilter << c.mip << c.anisotropy << c.comparison;
    }
}

TEST(D3D12SamplerTranslation, AddressComparisonAnisotropyAndBorder) {
    D3D12SamplerFields fields;
    // Address modes run from 1 to 5. The 0 here and the 6 for W lie on either side of that range
    // and must both become WRAP, while 5 is the last valid mode.
    fields.addressU = 0;
    fields.addressV = 5;
    fields.addressW = 6;
    fields.maxAnisotropy = 16;
    fields.comparisonFunc = 4;
    // Border 2 is opaque black, with colour 0 and alpha 1. The later value 3 is white, so only the
    // colour channels change.
    fields.borderColor = 2;
    fields.mipLODBias = 0.5f;
    fields.minLOD = 1.0f;
    fields.maxLOD = 8.0f;
    D3D12SamplerRecord record = toD3D12Sampler(fields);
    EXPECT_EQ(record.desc.AddressU, D3D12_TEXTURE_ADDRESS_MODE_WRAP);
    EXPECT_EQ(record.desc.AddressV, D3D12_TEXTURE_ADDRESS_MODE_MIRROR_ONCE);
    EXPECT_EQ(record.desc.AddressW, D3D12_TEXTURE_ADDRESS_MODE_WRAP);
    EXPECT_EQ(record.desc.MaxAnisotropy, 1u); // anisotropy disabled
    EXPECT_EQ(record.desc.ComparisonFunc, D3D12_COMPARISON_FUNC_NEVER); // comparison disabled
    EXPECT_EQ(record.desc.BorderColor[3], 1.0f);
    EXPECT_EQ(record.desc.BorderColor[0], 0.0f);
    EXPECT_EQ(record.desc.MipLODBias, 0.5f);
    EXPECT_EQ(record.desc.MaxLOD, 8.0f);

    // The anisotropy of 16 and comparison function 4 were set from the start but had no effect.
    // Turning on the two switches is what lets them through.
    fields.anisotropyEnabled = true;
    fields.comparisonEnabled = true;
    fields.borderColor = 3;
    record = toD3D12Sampler(fields);
    EXPECT_EQ(record.desc.MaxAnisotropy, 16u);
    EXPECT_EQ(record.desc.ComparisonFunc, D3D12_COMPARISON_FUNC_LESS_EQUAL);
    EXPECT_EQ(record.desc.BorderColor[0], 1.0f);
    EXPECT_EQ(record.borderColor, 3u);
    // An unknown comparison function becomes NEVER here, whereas toD3D12ComparisonFunc returns an
    // empty optional for the same 9.
    fields.comparisonFunc = 9;
    EXPECT_EQ(toD3D12Sampler(fields).desc.ComparisonFunc, D3D12_COMPARISON_FUNC_NEVER);
}

TEST(D3D12PipelineTranslation, TopologyAndStripCut) {
    const auto cut = D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_0xFFFF;
    const auto none = D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED;
    // Values 3 and 5 are the strips and the only ones with a cut value. Value 6 shares the
    // triangle class with 4 and 5 but, like 4, has no cut.
    const struct { uint32_t topology; D3D12_PRIMITIVE_TOPOLOGY_TYPE type; D3D12_INDEX_BUFFER_STRIP_CUT_VALUE cut; } cases[] = {
        {1, D3D12_PRIMITIVE_TOPOLOGY_TYPE_POINT, none},    {2, D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE, none},
        {3, D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE, cut},      {4, D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE, none},
        {5, D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE, cut},  {6, D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE, none},
    };
    for (const auto& c : cases) {
        const auto topology = toD3D12Topology(c.topology);
        // The assertion must come first, because the lines below dereference the optional.
        ASSERT_TRUE(topology.has_value()) << c.topology;
        EXPECT_EQ(topology->type, c.type) << c.topology;
        EXPECT_EQ(topology->stripCut, c.cut) << c.topology;
    }
}

TEST(D3D12PipelineTranslation, OutOfRangeEnumerationsAreRefused) {
    // These are the values on either side of the valid range 1 to 6, plus the largest uint32_t,
    // which would wrap to 0 if the range check added 1 to it.
    for (uint32_t bad : {0u, 7u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(toD3D12Topology(bad).has_value()) << bad;
    }
    for (uint32_t bad : {0u, 4u}) {
        EXPECT_FALSE(toD3D12CullMode(bad).has_value()) << bad;
    }
    // An optional compares equal to a value only if it holds one, so these lines also prove that
    // the modes are accepted.
    EXPECT_EQ(toD3D12CullMode(1), D3D12_CULL_MODE_NONE);
    EXPECT_EQ(toD3D12CullMode(2), D3D12_CULL_MODE_FRONT);
    EXPECT_EQ(toD3D12CullMode(3), D3D12_CULL_MODE_BACK);
    EXPECT_FALSE(toD3D12ComparisonFunc(0).has_value());
    EXPECT_FALSE(toD3D12ComparisonFunc(9).has_value());
    EXPECT_FALSE(toD3D12StencilOp(9).has_value());
    EXPECT_FALSE(toD3D12Blend(18).has_value());
    EXPECT_FALSE(toD3D12BlendOp(6).has_value());
    EXPECT_FALSE(toD3D12LogicOp(17).has_value());
    // Only the third number, the depth-fail operation, is invalid. One bad member is enough to
    // refuse the whole stencil description.
    EXPECT_FALSE(toD3D12StencilOpDesc({1, 1, 0, 8}).has_value());
}

TEST(D3D12PipelineTranslation, BlendFactorsOperationsAndLogicOps) {
    // Entry i belongs to interface value i + 1. A cast would not do, because the D3D12 numbering
    // has a gap: SRC_ALPHA_SAT is 11 and BLEND_FACTOR is 14.
    const D3D12_BLEND factors[17] = {
        D3D12_BLEND_ZERO, D3D12_BLEND_ONE, D3D12_BLEND_SRC_COLOR, D3D12_BLEND_INV_SRC_COLOR, D3D12_BLEND_SRC_ALPHA,
        D3D12_BLEND_INV_SRC_ALPHA, D3D12_BLEND_DEST_ALPHA, D3D12_BLEND_INV_DEST_ALPHA, D3D12_BLEND_DEST_COLOR,
        D3D12_BLEND_INV_DEST_COLOR, D3D12_BLEND_SRC_ALPHA_SAT, D3D12_BLEND_BLEND_FACTOR, D3D12_BLEND_INV_BLEND_FACTOR,
        D3D12_BLEND_SRC1_COLOR, D3D12_BLEND_INV_SRC1_COLOR, D3D12_BLEND_SRC1_ALPHA, D3D12_BLEND_INV_SRC1_ALPHA,
    };
    for (uint32_t i = 0; i < 17; i++) {
        EXPECT_EQ(toD3D12Blend(i + 1), factors[i]) << i + 1;
    }
    EXPECT_EQ(toD3D12BlendOp(1), D3D12_BLEND_OP_ADD);
    EXPECT_EQ(toD3D12BlendOp(5), D3D12_BLEND_OP_MAX);
    // D3D12 numbers its logic operations from 0, so the interface value is one higher: 1 becomes
    // CLEAR at 0 and 16 becomes OR_INVERTED at 15.
    EXPECT_EQ(toD3D12LogicOp(1), D3D12_LOGIC_OP_CLEAR);
    EXPECT_EQ(toD3D12LogicOp(2), D3D12_LOGIC_OP_SET);
    EXPECT_EQ(toD3D12LogicOp(16), D3D12_LOGIC_OP_OR_INVERTED);
}

TEST(D3D12PipelineTranslation, StencilOperationsMapByName) {
    // The render interface lists pass, fail, depth-fail, function; D3D12 lists fail first.
    const auto desc = toD3D12StencilOpDesc({/*pass*/ 3, /*fail*/ 2, /*depthFail*/ 8, /*func*/ 6});
    ASSERT_TRUE(desc.has_value());
    EXPECT_EQ(desc->StencilPassOp, D3D12_STENCIL_OP_REPLACE);
    EXPECT_EQ(desc->StencilFailOp, D3D12_STENCIL_OP_ZERO);
    EXPECT_EQ(desc->StencilDepthFailOp, D3D12_STENCIL_OP_DECR);
    EXPECT_EQ(desc->StencilFunc, D3D12_COMPARISON_FUNC_NOT_EQUAL);
}

TEST(D3D12PipelineTranslation, DepthTargetFormats) {
    // The depth-stencil view needs the D32 form of the combined format. A texture view of the same
    // resource uses a different, readable form.
    EXPECT_EQ(d3d12DepthTargetFormat(RenderFormat::D32_FLOAT_S8_UINT), DXGI_FORMAT_D32_FLOAT_S8X24_UINT);
    EXPECT_EQ(d3d12DepthTargetFormat(RenderFormat::D32_FLOAT), DXGI_FORMAT_D32_FLOAT);
    EXPECT_EQ(d3d12DepthTargetFormat(RenderFormat::D16_UNORM), DXGI_FORMAT_D16_UNORM);
    // UNKNOWN passes through unchanged, which in D3D12 means that no depth target is bound.
    EXPECT_EQ(d3d12DepthTargetFormat(RenderFormat::UNKNOWN), DXGI_FORMAT_UNKNOWN);
}

} // namespace
} // namespace vlarn
