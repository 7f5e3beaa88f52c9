/*
 * Checks two parts of the render types without a graphics device: the lookup that gives each
 * format its size and API formats, and the setup object that collects descriptor sets for a
 * pipeline layout. The format tests walk the enumeration by number and compare with expected rows.
 * The setup tests feed in ranges and sampler pointers, then change or compare the sources to show
 * that each stage holds its own copies. The order of calls there is begin, then addDescriptorSet
 * for each set, then getDescription; another begin empties what was collected.
 */
#include <gtest/gtest.h>

#include "vlarn/render_types.h"
#include "vlarn/vulkan_common.h"

namespace vlarn {
namespace {

// Expected results for one format. The position of a row in FormatRows is the enumerator's value,
// while dxgi is a separate numbering: the two agree up to 18, but B8G8R8A8_UNORM is row 24 and has
// dxgi 87.
struct FormatRow {
    RenderFormat format;
    // Bytes per texel, or per 4x4 block for the BC formats, so BC1 has 8 and BC7 has 16. UNKNOWN
    // and the tested values past the end have 1, not 0.
    uint32_t size;
    uint32_t dxgi;
    // Vulkan has no typeless formats, so each TYPELESS row names a concrete one: SFLOAT for 16-bit
    // and 32-bit channels, UNORM for 8-bit channels and for BC blocks other than BC6H, which takes
    // UFLOAT.
    VkFormat vk;
};

// Every row of the format table, in value order, and one value past the last.
const FormatRow FormatRows[] = {
    {RenderFormat::UNKNOWN, 1, 0, VK_FORMAT_UNDEFINED},
    {RenderFormat::R32G32B32A32_TYPELESS, 16, 1, VK_FORMAT_R32G32B32A32_SFLOAT},
    {RenderFormat::R32G32B32A32_FLOAT, 16, 2, VK_FORMAT_R32G32B32A32_SFLOAT},
    {RenderFormat::R32G32B32A32_UINT, 16, 3, VK_FORMAT_R32G32B32A32_UINT},
    {RenderFormat::R32G32B32A32_SINT, 16, 4, VK_FORMAT_R32G32B32A32_SINT},
    {RenderFormat::R32G32B32_TYPELESS, 12, 5, VK_FORMAT_R32G32B32_SFLOAT},
    {RenderFormat::R32G32B32_FLOAT, 12, 6, VK_FORMAT_R32G32B32_SFLOAT},
    {RenderFormat::R32G32B32_UINT, 12, 7, VK_FORMAT_R32G32B32_UINT},
    {RenderFormat::R32G32B32_SINT, 12, 8, VK_FORMAT_R32G32B32_SINT},
    {RenderFormat::R16G16B16A16_TYPELESS, 8, 9, VK_FORMAT_R16G16B16A16_SFLOAT},
    {RenderFormat::R16G16B16A16_FLOAT, 8, 10, VK_FORMAT_R16G16B16A16_SFLOAT},
    {RenderFormat::R16G16B16A16_UNORM, 8, 11, VK_FORMAT_R16G16B16A16_UNORM},
    {RenderFormat::R16G16B16A16_UINT, 8, 12, VK_FORMAT_R16G16B16A16_UINT},
    {RenderFormat::R16G16B16A16_SNORM, 8, 13, VK_FORMAT_R16G16B16A16_SNORM},
    {RenderFormat::R16G16B16A16_SINT, 8, 14, VK_FORMAT_R16G16B16A16_SINT},
    {RenderFormat::R32G32_TYPELESS, 8, 15, VK_FORMAT_R32G32_SFLOAT},
    {RenderFormat::R32G32_FLOAT, 8, 16, VK_FORMAT_R32G32_SFLOAT},
    {RenderFormat::R32G32_UINT, 8, 17, VK_FORMAT_R32G32_UINT},
    {RenderFormat::R32G32_SINT, 8, 18, VK_FORMAT_R32G32_SINT},
    {RenderFormat::R8G8B8A8_TYPELESS, 4, 27, VK_FORMAT_R8G8B8A8_UNORM},
    {RenderFormat::R8G8B8A8_UNORM, 4, 28, VK_FORMAT_R8G8B8A8_UNORM},
    {RenderFormat::R8G8B8A8_UINT, 4, 30, VK_FORMAT_R8G8B8A8_UINT},
    {RenderFormat::R8G8B8A8_SNORM, 4, 31, VK_FORMAT_R8G8B8A8_SNORM},
    {RenderFormat::R8G8B8A8_SINT, 4, 32, VK_FORMAT_R8G8B8A8_SINT},
    {RenderFormat::B8G8R8A8_UNORM, 4, 87, VK_FORMAT_B8G8R8A8_UNORM},
    {RenderFormat::R16G16_TYPELESS, 4, 33, VK_FORMAT_R16G16_SFLOAT},
    {RenderFormat::R16G16_FLOAT, 4, 34, VK_FORMAT_R16G16_SFLOAT},
    {RenderFormat::R16G16_UNORM, 4, 35, VK_FORMAT_R16G16_UNORM},
    {RenderFormat::R16G16_UINT, 4, 36, VK_FORMAT_R16G16_UINT},
    {RenderFormat::R16G16_SNORM, 4, 37, VK_FORMAT_R16G16_SNORM},
    {RenderFormat::R16G16_SINT, 4, 38, VK_FORMAT_R16G16_SINT},
    {RenderFormat::R32_TYPELESS, 4, 39, VK_FORMAT_R32_SFLOAT},
    {RenderFormat::D32_FLOAT, 4, 40, VK_FORMAT_D32_SFLOAT},
    {RenderFormat::D32_FLOAT_S8_UINT, 8, 19, VK_FORMAT_D32_SFLOAT_S8_UINT},
    {RenderFormat::R32_FLOAT, 4, 41, VK_FORMAT_R32_SFLOAT},
    {RenderFormat::R32_UINT, 4, 42, VK_FORMAT_R32_UINT},
    {RenderFormat::R32_SINT, 4, 43, VK_FORMAT_R32_SINT},
    {RenderFormat::R8G8_TYPELESS, 2, 48, VK_FORMAT_R8G8_UNORM},
    {RenderFormat::R8G8_UNORM, 2, 49, VK_FORMAT_R8G8_UNORM},
    {RenderFormat::R8G8_UINT, 2, 50, VK_FORMAT_R8G8_UINT},
    {RenderFormat::R8G8_SNORM, 2, 51, VK_FORMAT_R8G8_SNORM},
    {RenderFormat::R8G8_SINT, 2, 52, VK_FORMAT_R8G8_SINT},
    {RenderFormat::R16_TYPELESS, 2, 53, VK_FORMAT_R16_SFLOAT},
    {RenderFormat::R16_FLOAT, 2, 54, VK_FORMAT_R16_SFLOAT},
    {RenderFormat::D16_UNORM, 2, 55, VK_FORMAT_D16_UNORM},
    {RenderFormat::R16_UNORM, 2, 56, VK_FORMAT_R16_UNORM},
    {RenderFormat::R16_UINT, 2, 57, VK_FORMAT_R16_UINT},
    {RenderFormat::R16_SNORM, 2, 58, VK_FORMAT_R16_SNORM},
    {RenderFormat::R16_SINT, 2, 59, VK_FORMAT_R16_SINT},
    {RenderFormat::R8_TYPELESS, 1, 60, VK_FORMAT_R8_UNORM},
    {RenderFormat::R8_UNORM, 1, 61, VK_FORMAT_R8_UNORM},
    {RenderFormat::R8_UINT, 1, 62, VK_FORMAT_R8_UINT},
    {RenderFormat::R8_SNORM, 1, 63, VK_FORMAT_R8_SNORM},
    {RenderFormat::R8_SINT, 1, 64, VK_FORMAT_R8_SINT},
    {RenderFormat::BC1_TYPELESS, 8, 70, VK_FORMAT_BC1_RGBA_UNORM_BLOCK},
    {RenderFormat::BC1_UNORM, 8, 71, VK_FORMAT_BC1_RGBA_UNORM_BLOCK},
    {RenderFormat::BC1_UNORM_SRGB, 8, 72, VK_FORMAT_BC1_RGBA_SRGB_BLOCK},
    {RenderFormat::BC2_TYPELESS, 16, 73, VK_FORMAT_BC2_UNORM_BLOCK},
    {RenderFormat::BC2_UNORM, 16, 74, VK_FORMAT_BC2_UNORM_BLOCK},
    {RenderFormat::BC2_UNORM_SRGB, 16, 75, VK_FORMAT_BC2_SRGB_BLOCK},
    {RenderFormat::BC3_TYPELESS, 16, 76, VK_FORMAT_BC3_UNORM_BLOCK},
    {RenderFormat::BC3_UNORM, 16, 77, VK_FORMAT_BC3_UNORM_BLOCK},
    {RenderFormat::BC3_UNORM_SRGB, 16, 78, VK_FORMAT_BC3_SRGB_BLOCK},
    {RenderFormat::BC4_TYPELESS, 8, 79, VK_FORMAT_BC4_UNORM_BLOCK},
    {RenderFormat::BC4_UNORM, 8, 80, VK_FORMAT_BC4_UNORM_BLOCK},
    {RenderFormat::BC4_SNORM, 8, 81, VK_FORMAT_BC4_SNORM_BLOCK},
    {RenderFormat::BC5_TYPELESS, 16, 82, VK_FORMAT_BC5_UNORM_BLOCK},
    {RenderFormat::BC5_UNORM, 16, 83, VK_FORMAT_BC5_UNORM_BLOCK},
    {RenderFormat::BC5_SNORM, 16, 84, VK_FORMAT_BC5_SNORM_BLOCK},
    {RenderFormat::BC6H_TYPELESS, 16, 94, VK_FORMAT_BC6H_UFLOAT_BLOCK},
    {RenderFormat::BC6H_UF16, 16, 95, VK_FORMAT_BC6H_UFLOAT_BLOCK},
    {RenderFormat::BC6H_SF16, 16, 96, VK_FORMAT_BC6H_SFLOAT_BLOCK},
    {RenderFormat::BC7_TYPELESS, 16, 97, VK_FORMAT_BC7_UNORM_BLOCK},
    {RenderFormat::BC7_UNORM, 16, 98, VK_FORMAT_BC7_UNORM_BLOCK},
    {RenderFormat::BC7_UNORM_SRGB, 16, 99, VK_FORMAT_BC7_SRGB_BLOCK},
    {RenderFormat(75), 1, 0xFFFFFFFFu, VK_FORMAT_UNDEFINED},
};

TEST(RenderFormat, EveryRowMapsToItsSizeAndApiFormats) {
    // Stops here if a format is added without a row. With COUNT at 75 the table needs 76 rows, the
    // last one being the value 75 itself.
    ASSERT_EQ(std::size(FormatRows), size_t(RenderFormat::COUNT) + 1);
    for (size_t i = 0; i < std::size(FormatRows); i++) {
        const FormatRow& row = FormatRows[i];
        // Adds the row number to each failure message, as the checks below do not print it
        // themselves.
        SCOPED_TRACE(i);
        // Ties the row order to the enumeration, so a row in the wrong place is reported even if
        // its other columns are right.
        EXPECT_EQ(uint32_t(row.format), i);
        EXPECT_EQ(RenderFormatSize(row.format), row.size);
        EXPECT_EQ(toDXGI(row.format), row.dxgi);
        EXPECT_EQ(toVk(row.format), row.vk);
    }
    // The largest 32-bit value must also give the fallback of 1, so the lookup needs a bound that
    // holds far past COUNT and not only at COUNT itself.
    EXPECT_EQ(RenderFormatSize(RenderFormat(0xFFFFFFFF)), 1u);
}

TEST(RenderFormat, DepthFormatsAreExactlyTheThree) {
    // The bound is inclusive, so COUNT itself is tested and has to come out as not a depth format.
    for (uint32_t i = 0; i <= uint32_t(RenderFormat::COUNT); i++) {
        const auto format = RenderFormat(i);
        const bool depth = format == RenderFormat::D32_FLOAT || format == RenderFormat::D32_FLOAT_S8_UINT ||
                           format == RenderFormat::D16_UNORM;
        EXPECT_EQ(isDepthFormat(format), depth) << i;
    }
}

TEST(PipelineLayoutSetup, SetsAndImmutableSamplersKeepTheirOwnCopies) {
    // Made-up addresses serve as sampler identities. They are only copied and compared here and
    // must not be dereferenced.
    auto* const a = reinterpret_cast<const RenderSampler*>(0x10);
    auto* const b = reinterpret_cast<const RenderSampler*>(0x20);
    const RenderSampler* samplers[2] = {a, b};

    DescriptorSetSetup set;
    // The fields are type, count, binding and immutable samplers. This range bypasses the add
    // method, so rangeCount and descriptorTotal have to be set by hand to match it: one range,
    // three descriptors.
    set.ranges.push_back({1, 3, 0, nullptr});
    set.rangeCount = 1;
    set.descriptorTotal = 3;
    // The return value is the index of the first new descriptor, which is the old total of 3. The
    // two samplers then take the total to 5, and their range takes the range count to 2.
    EXPECT_EQ(set.addImmutableSamplers(5, samplers, 2), 3u);
    EXPECT_EQ(set.rangeCount, 2u);
    EXPECT_EQ(set.descriptorTotal, 5u);
    const RenderDescriptorRange& samplerRange = set.ranges[1];
    EXPECT_EQ(samplerRange.type, RenderDescriptorRange::SamplerType);
    EXPECT_EQ(samplerRange.binding, 5u);
    samplers[0] = nullptr; // the set keeps its own copy
    EXPECT_EQ(samplerRange.immutableSamplers[0], a);

    PipelineLayoutSetup layout;
    layout.begin(true, false);
    EXPECT_TRUE(layout.open);
    EXPECT_TRUE(layout.isLocal);
    EXPECT_FALSE(layout.allowInputLayout);
    EXPECT_EQ(layout.addDescriptorSet(set), 0u);
    EXPECT_EQ(layout.addDescriptorSet(set), 1u);
    // The set has two ranges and is added twice, so the layout holds four in one flat list. Set 0
    // starts at range 0 and set 1 at range 2; start indexes stay right when a list grows, where
    // pointers to its elements may not.
    ASSERT_EQ(layout.ranges.size(), 4u);
    EXPECT_EQ(layout.setFirstRange, (std::vector<uint32_t>{0, 2}));
    // Adding a set copies its sampler array again, so the layout does not rely on the set staying
    // alive. The two additions do not share an array either, and a range without immutable
    // samplers keeps its null pointer.
    EXPECT_NE(layout.ranges[1].immutableSamplers, set.ranges[1].immutableSamplers);
    EXPECT_NE(layout.ranges[1].immutableSamplers, layout.ranges[3].immutableSamplers);
    EXPECT_EQ(layout.ranges[3].immutableSamplers[1], b);
    EXPECT_EQ(layout.ranges[0].immutableSamplers, nullptr);

    // A second begin drops the earlier sets, ranges and sampler copies and takes the new flags, so
    // one object can serve for several layouts in turn.
    layout.begin(false, true);
    EXPECT_TRUE(layout.sets.empty());
    EXPECT_TRUE(layout.ranges.empty());
    EXPECT_TRUE(layout.setFirstRange.empty());
    EXPECT_TRUE(layout.samplerCopies.empty());
    EXPECT_TRUE(layout.allowInputLayout);
}


TEST(PipelineLayoutSetup, SetDescriptionsAreCopiedWithTheirBoundlessRangeAndDescribedInOrder) {
    auto* const sampler = reinterpret_cast<const RenderSampler*>(0x30);
    const RenderSampler* samplers[1] = {sampler};
    RenderDescriptorRange first[2] = {{4, 1, 1, nullptr}, {RenderDescriptorRange::SamplerType, 1, 2, samplers}};
    // The range counts 8192 descriptors while its set is added below with a boundless size of 100.
    // Both numbers have to arrive unchanged, neither replacing the other.
    RenderDescriptorRange second[1] = {{4, 8192, 0, nullptr}};

    PipelineLayoutSetup layout;
    layout.begin(false, false);
    layout.pushConstantRanges.push_back({0, 0, 0, 16, RenderShaderStageFlag::PIXEL});
    EXPECT_EQ(layout.addDescriptorSet(RenderDescriptorSetDescription{first, 2, false, 0}), 0u);
    EXPECT_EQ(layout.addDescriptorSet(RenderDescriptorSetDescription{second, 1, true, 100}), 1u);
    samplers[0] = nullptr; // the layout keeps its own copy
    // The description below still has to show binding 1, so the ranges themselves are copied as
    // well as the sampler array they point to.
    first[0].binding = 9;

    const RenderPipelineLayoutDescription description = layout.getDescription();
    EXPECT_EQ(description.pushConstantRangesCount, 1u);
    EXPECT_EQ(description.pushConstantRanges[0].size, 16u);
    ASSERT_EQ(description.descriptorSetDescsCount, 2u);
    const RenderDescriptorSetDescription& set0 = description.descriptorSetDescs[0];
    ASSERT_EQ(set0.descriptorRangesCount, 2u);
    EXPECT_EQ(set0.descriptorRanges[0].binding, 1u);
    EXPECT_EQ(set0.descriptorRanges[1].immutableSamplers[0], sampler);
    EXPECT_FALSE(set0.lastRangeIsBoundless);
    const RenderDescriptorSetDescription& set1 = description.descriptorSetDescs[1];
    ASSERT_EQ(set1.descriptorRangesCount, 1u);
    EXPECT_EQ(set1.descriptorRanges[0].count, 8192u);
    EXPECT_TRUE(set1.lastRangeIsBoundless);
    EXPECT_EQ(set1.boundlessRangeSize, 100u);
}

} // namespace
} // namespace vlarn
