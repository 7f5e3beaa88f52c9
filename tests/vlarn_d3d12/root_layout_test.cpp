/*
 * Checks, without a Direct3D device, how buildD3D12RootLayout turns a pipeline layout description
 * into root parameters, static samplers, per-set table indices and flags. A description refers to
 * its arrays by pointer and count, so each test keeps them as locals that live past the call.
 * Results are compared by position, because the set indices name places in the parameter list.
 * Samplers reach the builder as opaque pointers, and recordOf is the callback that finds the
 * record behind one.
 */
#include <gtest/gtest.h>

#include <climits>

#include "vlarn_d3d12/d3d12_logic.h"

namespace vlarn {
namespace {

// Test samplers: the sampler pointer is the record itself.
const D3D12SamplerRecord* recordOf(const RenderSampler* sampler) {
    // Valid only for pointers made by asSampler: the cast back yields the original record, whereas
    // a pointer to a real sampler object would be read as the wrong type.
    return reinterpret_cast<const D3D12SamplerRecord*>(sampler);
}
const RenderSampler* asSampler(const D3D12SamplerRecord& record) {
    // No copy is made, so the record must outlive the layout call; a temporary would also bind to
    // this parameter and leave the pointer dangling.
    return reinterpret_cast<const RenderSampler*>(&record);
}

TEST(D3D12RootLayout, PushConstantsThenViewAndSamplerTables) {
    // The first two numbers are the register and its space and the fourth is the size in bytes: 16
    // bytes fill 4 constants, and 6 bytes need (6 + 3) / 4 = 2.
    const RenderPushConstantRange push[2] = {{0, 0, 0, 16, 0}, {1, 2, 0, 6, 0}};
    const RenderDescriptorRange ranges[2] = {{D3D12RangeType::CONSTANT_BUFFER, 1, 3, nullptr},
                                             {D3D12RangeType::SAMPLER, 2, 4, nullptr}};
    const RenderDescriptorSetDescription set{ranges, 2, false, 0};
    RenderPipelineLayoutDescription description;
    description.pushConstantRanges = push;
    description.pushConstantRangesCount = 2;
    description.descriptorSetDescs = &set;
    description.descriptorSetDescsCount = 1;

    const D3D12RootLayout layout = buildD3D12RootLayout(description, recordOf);
    // Two constant ranges plus two tables: D3D12 forbids samplers in a table with other views, so
    // the one set needs a table of each kind.
    ASSERT_EQ(layout.parameters.size(), 4u);
    EXPECT_EQ(layout.parameters[0].ParameterType, D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS);
    EXPECT_EQ(layout.parameters[0].Constants.Num32BitValues, 4u);
    EXPECT_EQ(layout.parameters[1].Constants.Num32BitValues, 2u); // 6 bytes round up
    EXPECT_EQ(layout.parameters[1].Constants.ShaderRegister, 1u);
    EXPECT_EQ(layout.parameters[1].Constants.RegisterSpace, 2u);
    EXPECT_EQ(layout.setViewTable, (std::vector<uint32_t>{2}));
    EXPECT_EQ(layout.setSamplerTable, (std::vector<uint32_t>{3}));
    const auto& views = layout.parameters[2].DescriptorTable;
    ASSERT_EQ(views.NumDescriptorRanges, 1u);
    EXPECT_EQ(views.pDescriptorRanges[0].RangeType, D3D12_DESCRIPTOR_RANGE_TYPE_CBV);
    EXPECT_EQ(views.pDescriptorRanges[0].BaseShaderRegister, 3u);
    const auto& samplers = layout.parameters[3].DescriptorTable;
    ASSERT_EQ(samplers.NumDescriptorRanges, 1u);
    EXPECT_EQ(samplers.pDescriptorRanges[0].RangeType, D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER);
    EXPECT_EQ(samplers.pDescriptorRanges[0].NumDescriptors, 2u);
    for (const auto& parameter : layout.parameters) {
        EXPECT_EQ(parameter.ShaderVisibility, D3D12_SHADER_VISIBILITY_ALL);
    }
    EXPECT_EQ(layout.flags, D3D12_ROOT_SIGNATURE_FLAG_NONE);
}

TEST(D3D12RootLayout, RangeTypesOffsetsAndBoundlessLastRange) {
    // Bindings 0, 3, 5 and 6 leave no gaps, so each equals the sum of the counts before it, such
    // as 3 + 2 = 5; the offsets expected below fit either reading.
    const RenderDescriptorRange ranges[4] = {{D3D12RangeType::STRUCTURED_BUFFER, 3, 0, nullptr},
                                             {D3D12RangeType::READ_WRITE_TEXTURE, 2, 3, nullptr},
                                             {D3D12RangeType::ACCELERATION_STRUCTURE, 1, 5, nullptr},
                                             {D3D12RangeType::TEXTURE, 8, 6, nullptr}};
    const RenderDescriptorSetDescription sets[2] = {{ranges, 4, true, 1000}, {ranges, 1, false, 0}};
    RenderPipelineLayoutDescription description;
    description.descriptorSetDescs = sets;
    description.descriptorSetDescsCount = 2;
    const D3D12RootLayout layout = buildD3D12RootLayout(description, recordOf);

    ASSERT_EQ(layout.parameters.size(), 2u);
    EXPECT_EQ(layout.setViewTable, (std::vector<uint32_t>{0, 1}));
    // A sampler index does not prove that a sampler table exists. Set 0 has no samplers, so its 1
    // is really the view table of set 1, and the 2 of set 1 lies past the end of the parameters.
    EXPECT_EQ(layout.setSamplerTable, (std::vector<uint32_t>{1, 2}));
    const auto& table = layout.parameters[0].DescriptorTable;
    ASSERT_EQ(table.NumDescriptorRanges, 4u);
    // UINT_MAX is D3D12's mark for an unbounded range, which has to come last in a table; it
    // replaces the count of 8.
    const struct { D3D12_DESCRIPTOR_RANGE_TYPE type; uint32_t count, offset; } expected[4] = {
        {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 3, 0},
        {D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 2, 3},
        {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 5},
        {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, UINT_MAX, 6},
    };
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(table.pDescriptorRanges[i].RangeType, expected[i].type) << i;
        EXPECT_EQ(table.pDescriptorRanges[i].NumDescriptors, expected[i].count) << i;
        EXPECT_EQ(table.pDescriptorRanges[i].OffsetInDescriptorsFromTableStart, expected[i].offset) << i;
        EXPECT_EQ(table.pDescriptorRanges[i].RegisterSpace, 0u);
    }
    // The second set's table starts its offsets again and lives in register space 1.
    const auto& second = layout.parameters[1].DescriptorTable;
    ASSERT_EQ(second.NumDescriptorRanges, 1u);
    EXPECT_EQ(second.pDescriptorRanges[0].OffsetInDescriptorsFromTableStart, 0u);
    EXPECT_EQ(second.pDescriptorRanges[0].RegisterSpace, 1u);
}

TEST(D3D12RootLayout, ImmutableSamplersBecomeStaticSamplersOnConsecutiveRegisters) {
    D3D12SamplerFields fields;
    fields.borderColor = 3;
    // Visibility 4 comes out as PIXEL, whose D3D12 value is 5, so the number is translated and not
    // cast; the 9 below comes out as ALL.
    fields.shaderVisibility = 4;
    const D3D12SamplerRecord white = toD3D12Sampler(fields);
    fields.borderColor = 2;
    fields.shaderVisibility = 9;
    const D3D12SamplerRecord black = toD3D12Sampler(fields);
    const RenderSampler* samplers[3] = {asSampler(white), asSampler(black), asSampler(white)};
    // The non-null sampler array is what makes the range immutable; the SAMPLER range with nullptr
    // in the first test becomes a table instead. The count has to match the array's length.
    const RenderDescriptorRange range{D3D12RangeType::SAMPLER, 3, 5, samplers};
    const RenderDescriptorSetDescription sets[2] = {{&range, 1, false, 0}, {&range, 1, false, 0}};
    const RenderRootDescriptorDesc root{7, 1, 2};
    RenderPipelineLayoutDescription description;
    description.descriptorSetDescs = sets;
    description.descriptorSetDescsCount = 2;
    description.rootDescriptorDescs = &root;
    description.rootDescriptorDescsCount = 1;
    const D3D12RootLayout layout = buildD3D12RootLayout(description, recordOf);

    // Sets of only immutable samplers add no parameter; both indices are the next one.
    EXPECT_EQ(layout.setViewTable, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(layout.setSamplerTable, (std::vector<uint32_t>{0, 0}));
    ASSERT_EQ(layout.parameters.size(), 1u);
    EXPECT_EQ(layout.parameters[0].ParameterType, D3D12_ROOT_PARAMETER_TYPE_SRV);
    EXPECT_EQ(layout.parameters[0].Descriptor.ShaderRegister, 7u);
    EXPECT_EQ(layout.rootDescriptors, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 2}}));

    ASSERT_EQ(layout.staticSamplers.size(), 6u);
    // Two sets of three samplers, with white listed twice and still given a register each time.
    // The set number is the register space: i = 4 is register 5 + 1 = 6 in space 1.
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(layout.staticSamplers[i].ShaderRegister, 5 + i % 3) << i;
        EXPECT_EQ(layout.staticSamplers[i].RegisterSpace, i / 3) << i;
    }
    EXPECT_EQ(layout.staticSamplers[0].BorderColor, D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE);
    EXPECT_EQ(layout.staticSamplers[0].ShaderVisibility, D3D12_SHADER_VISIBILITY_PIXEL);
    EXPECT_EQ(layout.staticSamplers[1].BorderColor, D3D12_STATIC_BORDER_COLOR_OPAQUE_BLACK);
    EXPECT_EQ(layout.staticSamplers[1].ShaderVisibility, D3D12_SHADER_VISIBILITY_ALL);
}

TEST(D3D12RootLayout, FlagsAndRootDescriptorKinds) {
    const RenderRootDescriptorDesc roots[3] = {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}};
    RenderPipelineLayoutDescription description;
    description.rootDescriptorDescs = roots;
    description.rootDescriptorDescsCount = 3;
    description.isLocal = true;
    description.allowInputLayout = true;
    const D3D12RootLayout layout = buildD3D12RootLayout(description, recordOf);
    ASSERT_EQ(layout.parameters.size(), 3u);
    EXPECT_EQ(layout.parameters[0].ParameterType, D3D12_ROOT_PARAMETER_TYPE_CBV);
    EXPECT_EQ(layout.parameters[1].ParameterType, D3D12_ROOT_PARAMETER_TYPE_SRV);
    EXPECT_EQ(layout.parameters[2].ParameterType, D3D12_ROOT_PARAMETER_TYPE_UAV);
    // 0x80 is the local root signature flag and 0x1 the one that allows an input layout.
    EXPECT_EQ(uint32_t(layout.flags), 0x81u);

    RenderPipelineLayoutDescription empty;
    empty.isLocal = true;
    const D3D12RootLayout local = buildD3D12RootLayout(empty, recordOf);
    EXPECT_TRUE(local.parameters.empty());
    EXPECT_EQ(uint32_t(local.flags), 0x80u);
}

} // namespace
} // namespace vlarn
