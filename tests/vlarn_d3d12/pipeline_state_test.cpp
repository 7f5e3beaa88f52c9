/*
 * Builds D3D12 pipeline and sampler records from render-interface descriptions and compares them
 * with the expected D3D12 values, without a device. Most pipeline tests start from one valid
 * fixture, change it where needed and pass it to the builder, which fills a state object or
 * returns false with an error text. The state holds the D3D12 description together with values
 * that D3D12 takes elsewhere, such as the exact topology, the stencil reference and the vertex
 * strides. The description points into that state, so both must be kept together.
 */
#include <gtest/gtest.h>

#include <functional>

#include "vlarn_d3d12/d3d12_logic.h"
#include "vlarn_d3d12/d3d12_pipeline.h"
#include "vlarn_d3d12/d3d12_pipeline_layout.h"

namespace vlarn {
namespace {

// The tests use this pointer only as a recognisable non-null value. There is no object behind it,
// so code reached from here must pass it on without dereferencing it.
ID3D12RootSignature* const fakeRoot = reinterpret_cast<ID3D12RootSignature*>(uintptr_t(0x1000));

// A two-target pipeline that reads vertices and instances, with a stencil test.
struct PipelineFixture {
    // The two code arrays differ in length and content, so swapping the vertex and pixel stages
    // would show in the checks. They are declared before the shaders that use them because members
    // are initialised in declaration order.
    const uint8_t vertexCode[3] = {1, 2, 3};
    const uint8_t pixelCode[5] = {4, 5, 6, 7, 8};
    D3D12Shader vertexShader{nullptr, vertexCode, 3, "main", RenderShaderFormat::DXIL};
    D3D12Shader pixelShader{nullptr, pixelCode, 5, nullptr, RenderShaderFormat::DXIL};
    // The second entry has slot number 3 but array index 1. Code that confuses a slot's number
    // with its position therefore fails the checks.
    RenderInputSlot slots[2] = {{0, 16, RenderInputSlotClassification::PER_VERTEX_DATA},
                                {3, 32, RenderInputSlotClassification::PER_INSTANCE_DATA}};
    // POSITION takes 12 bytes, so COLOR starts at 12 and its 4 bytes fill the 16-byte stride of
    // slot 0. OFFSET reads from slot 3 and must get its per-instance class from that slot's entry.
    RenderInputElement elements[3] = {{"POSITION", 0, 0, RenderFormat::R32G32B32_FLOAT, 0, 0},
                                      {"COLOR", 1, 1, RenderFormat::R8G8B8A8_UNORM, 0, 12},
                                      {"OFFSET", 0, 2, RenderFormat::R32G32_FLOAT, 3, 4}};
    RenderGraphicsPipelineDescription d;

    // The description stores addresses of this fixture's own members. The fixture must outlive its
    // use, and a copy would still point at the shaders of the original, so the tests keep it as a
    // local variable and edit it in place.
    PipelineFixture() {
        d.vertexShader = &vertexShader;
        d.pixelShader = &pixelShader;
        d.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_STRIP;
        d.cullMode = RenderCullMode::BACK;
        d.frontFace = RenderFrontFace::COUNTER_CLOCKWISE;
        d.depthFunction = RenderComparisonFunction::GREATER_EQUAL;
        d.depthEnabled = true;
        d.depthWriteEnabled = true;
        d.depthBias = -3;
        d.slopeScaledDepthBias = 1.5f;
        d.depthClipEnabled = false;
        d.stencilEnabled = true;
        // The two masks share no bits, so exchanging read and write can't go unnoticed.
        d.stencilReadMask = 0x0F;
        d.stencilWriteMask = 0xF0;
        d.stencilReference = 7;
        // Within each face the three operations differ, which makes a mix-up of pass, fail and
        // depth-fail visible. The faces differ from each other for the same reason.
        d.stencilFrontFace = {RenderStencilOp::REPLACE, RenderStencilOp::ZERO, RenderStencilOp::INVERT,
                              RenderComparisonFunction::EQUAL};
        d.stencilBackFace = {RenderStencilOp::INCREMENT, RenderStencilOp::DECREMENT_AND_CLAMP, RenderStencilOp::KEEP,
                             RenderComparisonFunction::NEVER};
        d.multisampling.sampleCount = 4;
        d.renderTargetCount = 2;
        d.renderTargetFormat[0] = RenderFormat::R16G16B16A16_UNORM;
        d.renderTargetFormat[1] = RenderFormat::R8G8B8A8_UNORM;
        d.renderTargetBlend[0] = RenderBlendDescription::AlphaBlend();
        // Only the write mask of the second target is changed, so it differs from the
        // alpha-blended first target both in blending and in the channels it writes.
        d.renderTargetBlend[1].renderTargetWriteMask = RenderColorWriteEnable::RED;
        d.depthTargetFormat = RenderFormat::D32_FLOAT_S8_UINT;
        d.inputSlots = slots;
        d.inputSlotsCount = 2;
        d.inputElements = elements;
        d.inputElementsCount = 3;
    }
};

TEST(D3D12GraphicsPipelineState, DescriptionTranslatesMemberByMember) {
    PipelineFixture f;
    D3D12GraphicsPipelineState state;
    std::string error;
    // The third argument is the function that turns a shader into its byte code. The check is an
    // assertion because the rest of the test reads the state, which has no use after a failed
    // build.
    ASSERT_TRUE(buildD3D12GraphicsPipelineState(f.d, fakeRoot, d3d12ShaderByteCode, state, error)) << error;
    const D3D12_GRAPHICS_PIPELINE_STATE_DESC& d = state.desc;

    EXPECT_EQ(d.pRootSignature, fakeRoot);
    EXPECT_EQ(d.VS.BytecodeLength, 3u);
    // Reading the third byte shows that the pointer leads to the shader's code, which a length
    // check alone would not prove.
    EXPECT_EQ(static_cast<const uint8_t*>(d.VS.pShaderBytecode)[2], 3);
    EXPECT_EQ(d.PS.BytecodeLength, 5u);
    // The fixture sets no geometry shader, and D3D12 expects an absent stage as a null pointer
    // with length zero.
    EXPECT_EQ(d.GS.pShaderBytecode, nullptr);
    EXPECT_EQ(d.GS.BytecodeLength, 0u);
    // All bits must be set for normal drawing, since D3D12 discards the samples whose mask bit is
    // zero.
    EXPECT_EQ(d.SampleMask, 0xFFFFFFFFu);
    EXPECT_EQ(d.SampleDesc.Count, 4u);

    // The pipeline holds only the class of primitive, which lists and strips share. The exact
    // topology is set on the command list in D3D12, so the state carries it separately.
    EXPECT_EQ(d.PrimitiveTopologyType, D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE);
    EXPECT_EQ(d.IBStripCutValue, D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_0xFFFF);
    EXPECT_EQ(state.topology, uint32_t(D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP));

    EXPECT_EQ(d.RasterizerState.FillMode, D3D12_FILL_MODE_SOLID);
    EXPECT_EQ(d.RasterizerState.CullMode, D3D12_CULL_MODE_BACK);
    EXPECT_TRUE(d.RasterizerState.FrontCounterClockwise);
    EXPECT_EQ(d.RasterizerState.DepthBias, -3);
    EXPECT_EQ(d.RasterizerState.SlopeScaledDepthBias, 1.5f);
    EXPECT_FALSE(d.RasterizerState.DepthClipEnable);

    // The interface lists pass, fail, depth-fail; each lands in the D3D12 field of its name.
    const D3D12_DEPTH_STENCIL_DESC& ds = d.DepthStencilState;
    // The depth bias above is negative and depth clipping is off, so sign and inversion errors
    // show there; the depth and stencil members follow the same one-to-one rule.
    EXPECT_TRUE(ds.DepthEnable);
    EXPECT_EQ(ds.DepthWriteMask, D3D12_DEPTH_WRITE_MASK_ALL);
    EXPECT_EQ(ds.DepthFunc, D3D12_COMPARISON_FUNC_GREATER_EQUAL);
    EXPECT_TRUE(ds.StencilEnable);
    EXPECT_EQ(ds.StencilReadMask, 0x0F);
    EXPECT_EQ(ds.StencilWriteMask, 0xF0);
    EXPECT_EQ(ds.FrontFace.StencilPassOp, D3D12_STENCIL_OP_REPLACE);
    EXPECT_EQ(ds.FrontFace.StencilFailOp, D3D12_STENCIL_OP_ZERO);
    EXPECT_EQ(ds.FrontFace.StencilDepthFailOp, D3D12_STENCIL_OP_INVERT);
    EXPECT_EQ(ds.FrontFace.StencilFunc, D3D12_COMPARISON_FUNC_EQUAL);
    EXPECT_EQ(ds.BackFace.StencilPassOp, D3D12_STENCIL_OP_INCR);
    // The clamping decrement maps to the saturating D3D12 operation, while the plain increment
    // above maps to the wrapping one.
    EXPECT_EQ(ds.BackFace.StencilFailOp, D3D12_STENCIL_OP_DECR_SAT);
    EXPECT_EQ(ds.BackFace.StencilDepthFailOp, D3D12_STENCIL_OP_KEEP);
    EXPECT_EQ(ds.BackFace.StencilFunc, D3D12_COMPARISON_FUNC_NEVER);
    // D3D12 takes the stencil reference from the command list, not from the pipeline description,
    // so the state keeps it for binding.
    EXPECT_EQ(state.stencilReference, 7u);

    // Each target blends by its own record.
    EXPECT_TRUE(d.BlendState.IndependentBlendEnable);
    EXPECT_EQ(d.NumRenderTargets, 2u);
    EXPECT_EQ(d.RTVFormats[0], DXGI_FORMAT_R16G16B16A16_UNORM);
    EXPECT_EQ(d.RTVFormats[1], DXGI_FORMAT_R8G8B8A8_UNORM);
    // Entries past the target count stay UNKNOWN, as D3D12 requires for unused targets.
    EXPECT_EQ(d.RTVFormats[2], DXGI_FORMAT_UNKNOWN);
    const D3D12_RENDER_TARGET_BLEND_DESC& alpha = d.BlendState.RenderTarget[0];
    EXPECT_TRUE(alpha.BlendEnable);
    EXPECT_EQ(alpha.SrcBlend, D3D12_BLEND_SRC_ALPHA);
    EXPECT_EQ(alpha.DestBlend, D3D12_BLEND_INV_SRC_ALPHA);
    EXPECT_EQ(alpha.SrcBlendAlpha, D3D12_BLEND_ONE);
    EXPECT_EQ(alpha.BlendOp, D3D12_BLEND_OP_ADD);
    EXPECT_EQ(alpha.RenderTargetWriteMask, 0xF);
    // The second target must not inherit alpha blending from the first. That depends on
    // independent blending, because D3D12 otherwise applies record 0 to all targets.
    EXPECT_FALSE(d.BlendState.RenderTarget[1].BlendEnable);
    EXPECT_EQ(d.BlendState.RenderTarget[1].RenderTargetWriteMask, RenderColorWriteEnable::RED);

    // The float depth with stencil format is bound in its depth-stencil form.
    EXPECT_EQ(d.DSVFormat, DXGI_FORMAT_D32_FLOAT_S8X24_UINT);

    ASSERT_EQ(d.InputLayout.NumElements, 3u);
    // The description points into the state's own vector instead of a temporary. Changing that
    // vector, or destroying the state, before the pipeline is created would leave this pointer
    // dangling.
    ASSERT_EQ(d.InputLayout.pInputElementDescs, state.inputElements.data());
    const D3D12_INPUT_ELEMENT_DESC* e = d.InputLayout.pInputElementDescs;
    EXPECT_STREQ(e[1].SemanticName, "COLOR");
    EXPECT_EQ(e[1].SemanticIndex, 1u);
    EXPECT_EQ(e[1].Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(e[1].AlignedByteOffset, 12u);
    EXPECT_EQ(e[1].InputSlotClass, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA);
    // D3D12 demands a step rate of 0 for per-vertex elements. The per-instance element below gets
    // 1, so it advances once per instance.
    EXPECT_EQ(e[1].InstanceDataStepRate, 0u);
    EXPECT_EQ(e[2].InputSlot, 3u);
    EXPECT_EQ(e[2].InputSlotClass, D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA);
    EXPECT_EQ(e[2].InstanceDataStepRate, 1u);
    ASSERT_EQ(state.inputSlots.size(), 2u);
    // A D3D12 input layout has no stride; it belongs to the vertex buffer view. The state keeps
    // the slots so that the stride is available at binding time. Index 1 is the entry for slot
    // number 3.
    EXPECT_EQ(state.inputSlots[1].stride, 32u);
}

// Strips get the 0xFFFF cut value and lists get none. TRIANGLE_FAN is treated as a triangle list
// in both respects: no cut value, and the list topology for drawing.
TEST(D3D12GraphicsPipelineState, ListsHaveNoStripCutAndTheSixthKindDrawsTriangleLists) {
    const struct {
        RenderPrimitiveTopology topology;
        D3D12_INDEX_BUFFER_STRIP_CUT_VALUE cut;
        uint32_t drawn;
    } cases[] = {
        {RenderPrimitiveTopology::TRIANGLE_LIST, D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED,
         D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST},
        {RenderPrimitiveTopology::LINE_STRIP, D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_0xFFFF,
         D3D_PRIMITIVE_TOPOLOGY_LINESTRIP},
        {RenderPrimitiveTopology::POINT_LIST, D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED,
         D3D_PRIMITIVE_TOPOLOGY_POINTLIST},
        {RenderPrimitiveTopology::TRIANGLE_FAN, D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED,
         D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST},
    };
    for (const auto& c : cases) {
        RenderGraphicsPipelineDescription d;
        d.primitiveTopology = c.topology;
        D3D12GraphicsPipelineState state;
        std::string error;
        // The description has no shaders here, and the builder accepts a null root signature and a
        // null byte-code function in that case.
        ASSERT_TRUE(buildD3D12GraphicsPipelineState(d, nullptr, nullptr, state, error)) << error;
        EXPECT_EQ(state.desc.IBStripCutValue, c.cut) << uint32_t(c.topology);
        EXPECT_EQ(state.topology, c.drawn) << uint32_t(c.topology);
    }
}

// Independent blending is on only with more than one target and no logic operation. D3D12 requires
// it to be off when a logic operation is used, so two targets with XOR must still share.
TEST(D3D12GraphicsPipelineState, OneTargetOrALogicOpSharesTheFirstBlend) {
    RenderGraphicsPipelineDescription d;
    d.renderTargetCount = 1;
    d.renderTargetFormat[0] = RenderFormat::B8G8R8A8_UNORM;
    D3D12GraphicsPipelineState state;
    std::string error;
    ASSERT_TRUE(buildD3D12GraphicsPipelineState(d, nullptr, nullptr, state, error));
    EXPECT_FALSE(state.desc.BlendState.IndependentBlendEnable);

    d.renderTargetCount = 2;
    d.logicOpEnabled = true;
    d.logicOp = RenderLogicOperation::XOR;
    ASSERT_TRUE(buildD3D12GraphicsPipelineState(d, nullptr, nullptr, state, error));
    EXPECT_FALSE(state.desc.BlendState.IndependentBlendEnable);
    // The second record receives the logic operation too, even though D3D12 reads only record 0
    // when independent blending is off.
    EXPECT_TRUE(state.desc.BlendState.RenderTarget[1].LogicOpEnable);
    EXPECT_EQ(state.desc.BlendState.RenderTarget[1].LogicOp, D3D12_LOGIC_OP_XOR);
}

// Each case spoils one member of an otherwise valid fixture. The builder must return false and
// name that member in its error, with the index for targets and input elements.
TEST(D3D12GraphicsPipelineState, OutOfRangeMembersRefuseThePipeline) {
    using Edit = std::function<void(PipelineFixture&)>;
    // Many values lie just past the last valid one, such as cull mode 4 after BACK at 3. The bad
    // blend factor of target 1 shows that factors are checked even where blending is disabled.
    const struct {
        Edit edit;
        const char* member;
    } cases[] = {
        {[](PipelineFixture& f) { f.d.cullMode = RenderCullMode::UNKNOWN; }, "cull mode"},
        {[](PipelineFixture& f) { f.d.cullMode = RenderCullMode(4); }, "cull mode"},
        {[](PipelineFixture& f) { f.d.primitiveTopology = RenderPrimitiveTopology(7); }, "primitive topology"},
        {[](PipelineFixture& f) { f.d.depthFunction = RenderComparisonFunction(9); }, "depth function"},
        {[](PipelineFixture& f) { f.d.stencilFrontFace.failOp = RenderStencilOp(9); }, "front-face stencil"},
        {[](PipelineFixture& f) { f.d.stencilBackFace.stencilFunc = RenderComparisonFunction::UNKNOWN; }, "back-face stencil"},
        {[](PipelineFixture& f) { f.d.logicOp = RenderLogicOperation(17); }, "logic operation"},
        {[](PipelineFixture& f) { f.d.renderTargetCount = 9; }, "render-target count"},
        {[](PipelineFixture& f) { f.d.renderTargetBlend[1].dstBlendAlpha = RenderBlend(18); }, "blend of render target 1"},
        {[](PipelineFixture& f) { f.d.renderTargetBlend[0].blendOp = RenderBlendOperation::UNKNOWN; }, "blend of render target 0"},
        {[](PipelineFixture& f) { f.d.renderTargetFormat[1] = RenderFormat::COUNT; }, "format of render target 1"},
        {[](PipelineFixture& f) { f.d.depthTargetFormat = RenderFormat(80); }, "depth-target format"},
        {[](PipelineFixture& f) { f.elements[2].format = RenderFormat(99); }, "format of input element 2"},
    };
    for (const auto& c : cases) {
        // A new fixture per case keeps one edit from causing the refusal expected of the next.
        PipelineFixture f;
        c.edit(f);
        D3D12GraphicsPipelineState state;
        std::string error;
        EXPECT_FALSE(buildD3D12GraphicsPipelineState(f.d, fakeRoot, d3d12ShaderByteCode, state, error)) << c.member;
        EXPECT_NE(error.find(c.member), std::string::npos) << error;
    }
}

// The fixture uses two targets, so index 5 lies beyond the count. The same kind of values in
// target 0 or 1 would refuse the pipeline, so the builder must stop validating at
// renderTargetCount.
TEST(D3D12GraphicsPipelineState, MembersOfUnusedTargetsAreNotRead) {
    PipelineFixture f;
    f.d.renderTargetBlend[5].srcBlend = RenderBlend(40);
    f.d.renderTargetFormat[5] = RenderFormat(200);
    f.d.frontFace = RenderFrontFace(9); // any value but counter-clockwise is clockwise
    D3D12GraphicsPipelineState state;
    std::string error;
    ASSERT_TRUE(buildD3D12GraphicsPipelineState(f.d, fakeRoot, d3d12ShaderByteCode, state, error)) << error;
    EXPECT_FALSE(state.desc.RasterizerState.FrontCounterClockwise);
}

TEST(D3D12SamplerDescription, InterfaceDefaultsAndComparison) {
    RenderSamplerDescription description;
    // Translation takes two steps: the description is reduced to plain fields, then the fields
    // become a D3D12 record. The tests of raw numbers enter at the second step.
    D3D12SamplerRecord record = toD3D12Sampler(d3d12SamplerFields(description));
    EXPECT_EQ(record.desc.Filter, D3D12_FILTER_MIN_MAG_MIP_LINEAR);
    EXPECT_EQ(record.desc.AddressU, D3D12_TEXTURE_ADDRESS_MODE_WRAP);
    EXPECT_EQ(record.desc.ComparisonFunc, D3D12_COMPARISON_FUNC_NEVER); // comparison is off
    EXPECT_EQ(record.desc.MaxAnisotropy, 1u);
    EXPECT_EQ(record.desc.MaxLOD, 1000.0f);
    EXPECT_EQ(record.desc.BorderColor[3], 1.0f); // opaque black
    // The record keeps the interface's border value next to the four floats in the D3D12
    // description.
    EXPECT_EQ(record.borderColor, uint32_t(RenderBorderColor::OPAQUE_BLACK));
    EXPECT_EQ(record.shaderVisibility, 0u);

    description.minFilter = RenderFilter::NEAREST;
    description.addressV = RenderTextureAddressMode::BORDER;
    description.comparisonEnabled = true;
    description.comparisonFunc = RenderComparisonFunction::GREATER;
    description.anisotropyEnabled = true;
    description.maxAnisotropy = 8;
    // Anisotropy overrides the NEAREST minification filter set above. With comparison on as well,
    // the result is the comparison form of the anisotropic filter.
    record = toD3D12Sampler(d3d12SamplerFields(description));
    EXPECT_EQ(record.desc.Filter, D3D12_FILTER_COMPARISON_ANISOTROPIC);
    EXPECT_EQ(record.desc.AddressV, D3D12_TEXTURE_ADDRESS_MODE_BORDER);
    EXPECT_EQ(record.desc.ComparisonFunc, D3D12_COMPARISON_FUNC_GREATER);
    EXPECT_EQ(record.desc.MaxAnisotropy, 8u);
}

} // namespace
} // namespace vlarn
