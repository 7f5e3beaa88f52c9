// Translations and arithmetic of the Vulkan backend that need no driver.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "vlarn/vulkan_common.h"
#include "vlarn/vulkan_descriptor_set.h"
#include "vlarn/vulkan_framebuffer.h"
#include "vlarn/vulkan_pipeline.h"
#include "vlarn/vulkan_raytracing_info.h"

namespace vlarn {
namespace {

// Two fields are set here, and the other expectations read the description's own defaults, so
// changing a default in RenderSamplerDescription shows up in this test. MIRROR_ONCE has no Vulkan
// mode of the same name and becomes MIRROR_CLAMP_TO_EDGE. The anisotropy changes from the integer
// 8 to the float 8.0f that Vulkan takes.
TEST(VulkanSamplerSettings, DefaultsTranslate) {
    RenderSamplerDescription description;
    description.addressW = RenderTextureAddressMode::MIRROR_ONCE;
    description.maxAnisotropy = 8;
    VkSamplerCreateInfo info;
    ASSERT_TRUE(makeSamplerCreateSettings(description, info));
    EXPECT_EQ(info.minFilter, VK_FILTER_LINEAR);
    EXPECT_EQ(info.mipmapMode, VK_SAMPLER_MIPMAP_MODE_LINEAR);
    EXPECT_EQ(info.addressModeU, VK_SAMPLER_ADDRESS_MODE_REPEAT);
    EXPECT_EQ(info.addressModeW, VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE);
    EXPECT_EQ(info.maxAnisotropy, 8.0f);
    EXPECT_EQ(info.compareOp, VK_COMPARE_OP_LESS_OR_EQUAL);
    EXPECT_EQ(info.borderColor, VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK);
    EXPECT_FALSE(info.unnormalizedCoordinates);
}

// A bad value is refused where the sampler would read it and accepted where Vulkan ignores it.
// Comparison function 9 passes while comparison is off, and border colour 4 passes while no
// address mode is BORDER. Each case changes a fresh default description, so no case depends on the
// one before it.
TEST(VulkanSamplerSettings, UnknownValuesThatVulkanReadsAreRefused) {
    using Change = std::function<void(RenderSamplerDescription&)>;
    struct Case {
        const char* name;
        Change change;
        bool accepted;
    };
    const Case cases[] = {
        {"min filter", [](auto& d) { d.minFilter = RenderFilter::UNKNOWN; }, false},
        {"mag filter", [](auto& d) { d.magFilter = RenderFilter(3); }, false},
        {"mip mode", [](auto& d) { d.mipmapMode = RenderMipmapMode(3); }, false},
        {"address U", [](auto& d) { d.addressU = RenderTextureAddressMode(0); }, false},
        {"address W", [](auto& d) { d.addressW = RenderTextureAddressMode(6); }, false},
        {"comparison on",
         [](auto& d) {
             d.comparisonEnabled = true;
             d.comparisonFunc = RenderComparisonFunction(9);
         },
         false},
        {"comparison off", [](auto& d) { d.comparisonFunc = RenderComparisonFunction(9); }, true},
        {"border used",
         [](auto& d) {
             d.addressV = RenderTextureAddressMode::BORDER;
             d.borderColor = RenderBorderColor(4);
         },
         false},
        {"border unused", [](auto& d) { d.borderColor = RenderBorderColor(4); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderSamplerDescription description;
        c.change(description);
        VkSamplerCreateInfo info;
        // The capture spans the call alone. Every round has to end it with GetCapturedStderr,
        // because GoogleTest allows one stderr capture at a time.
        testing::internal::CaptureStderr();
        EXPECT_EQ(makeSamplerCreateSettings(description, info), c.accepted);
        const std::string messages = testing::internal::GetCapturedStderr();
        // One flag drives both expectations: an accepted description must print nothing, and a
        // refused one must print some message.
        EXPECT_EQ(messages.empty(), c.accepted) << messages;
    }
}

TEST(VulkanEnumerations, BlendFactorsAndLogicOpsFollowTheirTables) {
    // Entry i is the Vulkan number expected for enumerator i + 1. For example i = 4 tests
    // RenderBlend(5), which must give 6, VK_BLEND_FACTOR_SRC_ALPHA. The order differs from
    // Vulkan's own, so a plain cast would pass the first four entries and fail from the fifth.
    const uint32_t factors[] = {0, 1, 2, 3, 6, 7, 8, 9, 4, 5, 14, 10, 11, 15, 16, 17, 18};
    for (uint32_t i = 0; i < std::size(factors); i++) {
        VkBlendFactor factor;
        ASSERT_TRUE(toVk(RenderBlend(i + 1), factor)) << i;
        EXPECT_EQ(uint32_t(factor), factors[i]) << i;
    }
    // The same scheme for the 16 logic operations: RenderLogicOperation(2) must give 15,
    // VK_LOGIC_OP_SET.
    const uint32_t ops[] = {0, 15, 3, 12, 5, 10, 1, 14, 7, 8, 6, 9, 2, 4, 11, 13};
    for (uint32_t i = 0; i < std::size(ops); i++) {
        VkLogicOp op;
        ASSERT_TRUE(toVk(RenderLogicOperation(i + 1), op)) << i;
        EXPECT_EQ(uint32_t(op), ops[i]) << i;
    }
    VkBlendFactor factor;
    VkLogicOp op;
    EXPECT_FALSE(toVk(RenderBlend::UNKNOWN, factor));
    // The first value past each table has to fail as well: 18 after 17 blend factors, and 17 after
    // 16 logic operations.
    EXPECT_FALSE(toVk(RenderBlend(18), factor));
    EXPECT_FALSE(toVk(RenderLogicOperation(17), op));
    EXPECT_EQ(toVk(RenderFrontFace::COUNTER_CLOCKWISE), VK_FRONT_FACE_COUNTER_CLOCKWISE);
    // This overload returns the value directly and has no way to report failure, so a value
    // outside the enumeration falls back to clockwise.
    EXPECT_EQ(toVk(RenderFrontFace(7)), VK_FRONT_FACE_CLOCKWISE);
}

TEST(VulkanEnumerations, RangeTypesAndPushConstantStages) {
    // Entry i belongs to range type i + 1. Types 7 to 10 all become STORAGE_BUFFER, because Vulkan
    // has one descriptor type where the renderer tells four apart.
    const VkDescriptorType types[] = {
        VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER,
        VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE,
        VK_DESCRIPTOR_TYPE_SAMPLER, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
        VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
        VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR};
    for (uint32_t i = 0; i < std::size(types); i++) {
        VkDescriptorType type;
        ASSERT_TRUE(toVkDescriptorType(i + 1, type));
        EXPECT_EQ(type, types[i]) << i + 1;
    }
    VkDescriptorType type;
    // The valid range is 1 to 11, so 0 and 12 are the nearest values on either side and must both
    // be refused.
    EXPECT_FALSE(toVkDescriptorType(0, type));
    EXPECT_FALSE(toVkDescriptorType(12, type));
    // Stages are a bit mask, and a combination has to give the union of the translated bits. PIXEL
    // corresponds to Vulkan's fragment stage.
    EXPECT_EQ(toVkShaderStages(RenderShaderStageFlag::VERTEX | RenderShaderStageFlag::PIXEL),
              VkShaderStageFlags(VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT));
    EXPECT_EQ(toVkShaderStages(RenderShaderStageFlag::COMPUTE), VkShaderStageFlags(VK_SHADER_STAGE_COMPUTE_BIT));
    EXPECT_EQ(toVkShaderStages(RenderShaderStageFlag::INTERSECTION | RenderShaderStageFlag::CALLABLE),
              VkShaderStageFlags(VK_SHADER_STAGE_INTERSECTION_BIT_KHR | VK_SHADER_STAGE_CALLABLE_BIT_KHR));
}

// A cell index c from 0 to 7 becomes the centre of its cell, (c + 0.5) / 8, and is then clamped to
// the range in the last two arguments. Cell 0 gives 0.0625 and cell 7 gives 0.9375, so the range 0
// to 0.9375 leaves every cell centre unchanged.
TEST(VulkanSampleLocations, CellCentresOfTheEighthGridWithinTheDeviceRange) {
    const VkSampleLocationEXT lowest = toVkSampleLocation({0, 0}, 0.0f, 0.9375f);
    EXPECT_FLOAT_EQ(lowest.x, 0.0625f);
    EXPECT_FLOAT_EQ(lowest.y, 0.0625f);
    const VkSampleLocationEXT highest = toVkSampleLocation({7, 7}, 0.0f, 0.9375f);
    EXPECT_FLOAT_EQ(highest.x, 0.9375f);
    EXPECT_FLOAT_EQ(highest.y, 0.9375f);
    // Unequal coordinates catch swapped axes: 3.5 / 8 = 0.4375 for x and 1.5 / 8 = 0.1875 for y.
    const VkSampleLocationEXT inside = toVkSampleLocation({3, 1}, 0.0f, 0.9375f);
    EXPECT_FLOAT_EQ(inside.x, 0.4375f);
    EXPECT_FLOAT_EQ(inside.y, 0.1875f);
    // A narrower range moves both ends: 0.0625 is raised to 0.125, and 0.9375 is lowered to 0.875.
    const VkSampleLocationEXT clamped = toVkSampleLocation({0, 7}, 0.125f, 0.875f);
    EXPECT_FLOAT_EQ(clamped.x, 0.125f);
    EXPECT_FLOAT_EQ(clamped.y, 0.875f);
}

TEST(VulkanEnumerations, TextureLayouts) {
    // Here the index is the enumerator itself, starting at 0, so reordering RenderTextureLayout
    // breaks this table. Values 6 and 8 share TRANSFER_SRC, and 7 and 9 share TRANSFER_DST. The
    // last entry checks that value 11 gives UNDEFINED.
    const VkImageLayout layouts[] = {
        VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
        VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL,
        VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
        VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
        VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_IMAGE_LAYOUT_UNDEFINED};
    for (uint32_t i = 0; i < std::size(layouts); i++) {
        EXPECT_EQ(toVk(RenderTextureLayout(i)), layouts[i]) << i;
    }
}

TEST(VulkanDescriptorSetCount, BoundlessLastRangeCountsOnlyItsAllocation) {
    // Two constant buffers followed by eight textures; the texture range is the one that
    // lastRangeIsBoundless affects.
    const RenderDescriptorRange ranges[] = {{RenderDescriptorRangeType::CONSTANT_BUFFER, 2, 0, nullptr},
                                            {RenderDescriptorRangeType::TEXTURE, 8, 1, nullptr}};
    struct Case {
        bool boundless;
        uint32_t boundlessSize;
        uint32_t writable;
    };
    // Without the boundless flag the size 3 is ignored and the count is 2 + 8 = 10. With it, the
    // size replaces the last range's own count: 2 + 3 = 5 and 2 + 8 = 10. A boundless size of 0
    // still counts as one descriptor, which gives 2 + 1 = 3.
    const Case cases[] = {{false, 3, 10}, {true, 3, 5}, {true, 0, 3}, {true, 8, 10}};
    for (const Case& c : cases) {
        RenderDescriptorSetDescription description;
        description.descriptorRanges = ranges;
        description.descriptorRangesCount = 2;
        description.lastRangeIsBoundless = c.boundless;
        description.boundlessRangeSize = c.boundlessSize;
        EXPECT_EQ(writableDescriptorCount(description), c.writable) << c.boundless << " " << c.boundlessSize;
    }
    // With no ranges there is no last range to look at, so the flag must not lead to a read before
    // the start of the array.
    RenderDescriptorSetDescription empty;
    empty.lastRangeIsBoundless = true;
    EXPECT_EQ(writableDescriptorCount(empty), 0u);
}

// The period is turned into a whole number of 1/65536 nanoseconds, and each tick is multiplied by
// it and shifted right by 16. The result is cut, not rounded: 7 ticks of 0.5 give 7 x 32768 >> 16
// = 3. In the last case 2^62 x 131072 is 2^79, more than 64 bits hold, and the shift brings it
// back to 2^63.
TEST(VulkanTimestamps, TicksBecomeNanosecondsThroughTheFixedPointPeriod) {
    struct Case {
        float period;
        uint64_t tick;
        uint64_t nanoseconds;
    };
    const Case cases[] = {
        {1.0f, 123456789, 123456789},
        {0.5f, 7, 3},
        {41.666668f, 3, 124},             // P = 2730666: 3 x 2730666 >> 16 = 124 (125 unrounded)
        {1.0f, UINT64_MAX, UINT64_MAX},   // the product is kept in 128 bits
        {2.0f, uint64_t(1) << 62, uint64_t(1) << 63},
    };
    for (const Case& c : cases) {
        // The conversion works in place, so the tick is copied out of the constant table first.
        uint64_t value = c.tick;
        convertTimestampsToNanoseconds(&value, 1, c.period);
        EXPECT_EQ(value, c.nanoseconds) << c.period << " x " << c.tick;
    }
    // A count of zero must return without touching the pointer, which is null here.
    convertTimestampsToNanoseconds(nullptr, 0, 1.0f);
}

// Neither mesh has indices, so the primitives come from the vertices: 7 / 3 = 2 and 4 / 3 = 1, 3
// in total. The leftover vertices form no triangle. The second mesh keeps its defaults for the
// remaining fields, which shows that the opaque flag is decided per mesh.
TEST(VulkanAccelerationStructureInfo, BottomLevelCountsPrimitivesPerMesh) {
    RenderBottomLevelASMesh meshes[2];
    meshes[0].vertexCount = 7;
    meshes[0].vertexFormat = RenderFormat::R32G32B32_FLOAT;
    meshes[0].vertexStride = 12;
    meshes[0].isOpaque = true;
    meshes[1].vertexCount = 4;
    RenderBottomLevelASBuildInfo info;
    std::vector<uint32_t> counts;
    fillBottomLevelASGeometry(info, meshes, 2, true, false, counts);
    EXPECT_EQ(counts, (std::vector<uint32_t>{2, 1})) << "integer division of the vertex count";
    EXPECT_EQ(info.meshCount, 2u);
    EXPECT_EQ(info.primitiveCount, 3u);
    EXPECT_TRUE(info.preferFastBuild);
    EXPECT_FALSE(info.preferFastTrace);
    const VkAccelerationStructureGeometryKHR* geometries = bottomLevelASGeometries(info);
    EXPECT_EQ(geometries[0].geometryType, VK_GEOMETRY_TYPE_TRIANGLES_KHR);
    EXPECT_EQ(geometries[0].flags,
              VkGeometryFlagsKHR(VK_GEOMETRY_OPAQUE_BIT_KHR | VK_GEOMETRY_NO_DUPLICATE_ANY_HIT_INVOCATION_BIT_KHR));
    EXPECT_EQ(geometries[1].flags, VkGeometryFlagsKHR(VK_GEOMETRY_NO_DUPLICATE_ANY_HIT_INVOCATION_BIT_KHR));
    EXPECT_EQ(geometries[0].geometry.triangles.vertexFormat, VK_FORMAT_R32G32B32_SFLOAT);
    // Vulkan wants the highest vertex index and not the count, hence 7 - 1 = 6.
    EXPECT_EQ(geometries[0].geometry.triangles.maxVertex, 6u);
    EXPECT_EQ(geometries[0].geometry.triangles.indexType, VK_INDEX_TYPE_NONE_KHR);
    // The arguments are fast build, then fast trace. Vulkan's bits are 8 for fast build and 4 for
    // fast trace, so both together give 12 and trace alone gives 4.
    EXPECT_EQ(accelerationStructureBuildFlags(true, true), VkBuildAccelerationStructureFlagsKHR(12));
    EXPECT_EQ(accelerationStructureBuildFlags(false, true), VkBuildAccelerationStructureFlagsKHR(4));
}

// Vulkan packs the custom index and the table offset into 24 bits each, and the mask and the flags
// into 8 bits each. The inputs are deliberately wider than their fields, and the excess high bits
// must be dropped: 0x12345678 becomes 0x345678, and 0x105 becomes 0x05.
TEST(VulkanAccelerationStructureInfo, TopLevelInstancesPackIdsMasksAndFlags) {
    RenderTopLevelASInstance instance;
    instance.instanceID = 0x12345678;
    instance.instanceMask = 0x1AB;
    instance.instanceContributionToHitGroupIndex = 0xFF000002;
    instance.instanceFlags = 0x105;
    instance.transform[0][0] = 1.0f;
    instance.transform[2][3] = 9.0f;
    RenderTopLevelASBuildInfo info;
    fillTopLevelASInstances(info, &instance, 1, false, true);
    // One packed instance takes 64 bytes: 48 for the 3 x 4 float matrix, 8 for the two packed
    // words and 8 for the structure reference.
    ASSERT_EQ(info.instancesBufferData.size(), 64u);
    EXPECT_EQ(info.instanceCount, 1u);
    VkAccelerationStructureInstanceKHR packed;
    memcpy(&packed, info.instancesBufferData.data(), 64);
    EXPECT_EQ(packed.instanceCustomIndex, 0x345678u);
    EXPECT_EQ(packed.mask, 0xABu);
    EXPECT_EQ(packed.instanceShaderBindingTableRecordOffset, 2u);
    EXPECT_EQ(packed.flags, 0x05u);
    EXPECT_EQ(packed.transform.matrix[0][0], 1.0f);
    EXPECT_EQ(packed.transform.matrix[2][3], 9.0f);
    // The instance names no bottom-level structure, so its reference has to be zero.
    EXPECT_EQ(packed.accelerationStructureReference, 0u);
    uint32_t words[2];
    // Reading the two words behind the 48-byte matrix checks the raw bit layout, which the named
    // bit-fields above cannot show on their own.
    memcpy(words, info.instancesBufferData.data() + 48, 8);
    EXPECT_EQ(words[0], 0xAB345678u) << "the mask in the top 8 bits";
    EXPECT_EQ(words[1], 0x05000002u) << "the flags in the top 8 bits";
}

TEST(VulkanShaderBindingTable, RegionsFollowOneAnotherAndSkipEmptyGroups) {
    // Four groups of 32-byte handles whose bytes are the group number.
    std::vector<uint8_t> handles(4 * 32);
    // Group 0 is filled with 1 and group 3 with 4, so the first byte of a table record tells which
    // group's handle was copied there.
    for (size_t i = 0; i < handles.size(); i++) handles[i] = uint8_t(i / 32 + 1);
    const uint32_t rayGen[] = {0};
    const uint32_t hits[] = {3, 1};
    RenderShaderBindingGroups groups;
    groups.rayGen = {rayGen, 1};
    groups.hitGroup = {hits, 2};
    RenderShaderBindingTableInfo info;
    // Each 32-byte handle occupies a 64-byte record here. Ray generation takes bytes 0 to 63 and
    // the two hit records take 64 to 191.
    ASSERT_TRUE(layoutShaderBindingTable(info, groups, handles.data(), 4, 32, 32, 64));
    EXPECT_EQ(info.groups.rayGen.offset, 0u);
    EXPECT_EQ(info.groups.rayGen.size, 64u);
    EXPECT_EQ(info.groups.rayGen.stride, 64u);
    // The miss group has no entries. All three of its fields stay zero, and it takes no space
    // between ray generation and the hit groups.
    EXPECT_EQ(info.groups.miss.offset, 0u);
    EXPECT_EQ(info.groups.miss.size, 0u);
    EXPECT_EQ(info.groups.miss.stride, 0u);
    EXPECT_EQ(info.groups.hitGroup.offset, 64u) << "the hit region starts where ray generation ends";
    EXPECT_EQ(info.groups.hitGroup.size, 128u);
    EXPECT_EQ(info.groups.callable.size, 0u);
    ASSERT_EQ(info.tableBufferData.size(), 256u) << "192 bytes rounded up to 256";
    EXPECT_EQ(info.tableBufferData[0], 1);
    EXPECT_EQ(info.tableBufferData[32], 0) << "padding after the handle";
    // Hit records follow the order of the index list {3, 1}: group 3 at byte 64 and group 1 at
    // byte 128.
    EXPECT_EQ(info.tableBufferData[64], 4);
    EXPECT_EQ(info.tableBufferData[128], 2);

    // Having no groups at all is a success that produces no table bytes, not an error.
    RenderShaderBindingTableInfo empty;
    ASSERT_TRUE(layoutShaderBindingTable(empty, RenderShaderBindingGroups(), handles.data(), 4, 32, 32, 64));
    EXPECT_TRUE(empty.tableBufferData.empty());
}

// Handles exist for groups 0 and 1, so index 2 is the first one out of range. The info is filled
// with recognisable values beforehand, so a layout that wrote part of its result before finding
// the bad index would be caught.
TEST(VulkanShaderBindingTable, GroupIndicesWithoutHandlesLeaveTheTableAsItWas) {
    std::vector<uint8_t> handles(2 * 32, 7);
    const uint32_t miss[] = {2};
    RenderShaderBindingGroups groups;
    groups.miss = {miss, 1};
    RenderShaderBindingTableInfo info;
    info.tableBufferData = {1, 2, 3};
    info.groups.miss.size = 99;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(layoutShaderBindingTable(info, groups, handles.data(), 2, 32, 32, 64));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("shader group 2"), std::string::npos);
    EXPECT_EQ(info.tableBufferData, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(info.groups.miss.size, 99u);
    // Zero stays zero and exact multiples are not pushed up to the next one.
    EXPECT_EQ(roundUpTo256(0), 0u);
    EXPECT_EQ(roundUpTo256(1), 256u);
    EXPECT_EQ(roundUpTo256(512), 512u);
}

} // namespace
} // namespace vlarn
