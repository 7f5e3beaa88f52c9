// Acceleration structures as the driver receives them. The software driver has no acceleration
// structures, so the device's entry points for them are stand-ins that record their arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlarn/vulkan_acceleration_structure.h"
#include "vlarn/vulkan_buffer.h"
#include "vulkan_render_fixture.h"

namespace vlarn {
namespace {

using test::VulkanRenderTest;

struct Seen {
    static inline std::vector<VkAccelerationStructureCreateInfoKHR> creates;
    static inline std::vector<VkAccelerationStructureKHR> destroyed;
    // One recorded build command. The geometries and ranges are copied because a caller has to
    // keep its arrays alive only for the length of the call. For the same reason the pGeometries
    // pointer inside info must not be followed afterwards.
    struct Build {
        uint32_t infoCount;
        VkAccelerationStructureBuildGeometryInfoKHR info;
        std::vector<VkAccelerationStructureGeometryKHR> geometries;
        std::vector<VkAccelerationStructureBuildRangeInfoKHR> ranges;
    };
    static inline std::vector<Build> builds;
    static inline std::vector<VkBuildAccelerationStructureFlagsKHR> sizeQueryFlags;
};

// The handle is made from the number of creations since SetUp, so it is not null and differs
// between structures: the first is 0xA5001. No driver object stands behind it, so it may reach
// only the recording functions.
VKAPI_ATTR VkResult VKAPI_CALL createStructure(VkDevice, const VkAccelerationStructureCreateInfoKHR* info,
                                               const VkAllocationCallbacks*, VkAccelerationStructureKHR* structure) {
    Seen::creates.push_back(*info);
    *structure = reinterpret_cast<VkAccelerationStructureKHR>(uintptr_t(0xA5000 + Seen::creates.size()));
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL destroyStructure(VkDevice, VkAccelerationStructureKHR structure,
                                            const VkAllocationCallbacks*) {
    Seen::destroyed.push_back(structure);
}
// Reads just the first build info; infoCount is kept so that a test can tell whether there were
// more. Each geometry has one range, so geometryCount gives the length of both arrays.
VKAPI_ATTR void VKAPI_CALL buildStructures(VkCommandBuffer, uint32_t infoCount,
                                           const VkAccelerationStructureBuildGeometryInfoKHR* infos,
                                           const VkAccelerationStructureBuildRangeInfoKHR* const* ranges) {
    const VkAccelerationStructureBuildGeometryInfoKHR& info = infos[0];
    Seen::builds.push_back({infoCount, info, {info.pGeometries, info.pGeometries + info.geometryCount},
                            {ranges[0], ranges[0] + info.geometryCount}});
}
// Reports fixed sizes whatever it is asked. Neither 1000 nor 300 is a multiple of 256, so rounding
// by the device code shows up in the results. The flags are kept for comparison with those of the
// later build.
VKAPI_ATTR void VKAPI_CALL buildSizes(VkDevice, VkAccelerationStructureBuildTypeKHR,
                                      const VkAccelerationStructureBuildGeometryInfoKHR* info, const uint32_t*,
                                      VkAccelerationStructureBuildSizesInfoKHR* sizes) {
    Seen::sizeQueryFlags.push_back(info->flags);
    sizes->accelerationStructureSize = 1000;
    sizes->buildScratchSize = 300;
}

class AccelerationStructureTest : public VulkanRenderTest {
protected:
    void SetUp() override {
        VulkanRenderTest::SetUp();
        // A failed ASSERT in the base class only leaves that function, so without this check the
        // code would go on with a device that may be missing.
        if (HasFatalFailure()) return;
        // The table has to be saved before its first entry is replaced, since TearDown puts this
        // copy back.
        original = device->fn;
        Seen::creates.clear();
        Seen::destroyed.clear();
        Seen::builds.clear();
        Seen::sizeQueryFlags.clear();
        // Replaced for each test, even where the creation functions are not, so an empty record
        // shows that no build reached the driver table.
        device->fn.vkCmdBuildAccelerationStructuresKHR = buildStructures;
        // Inputs and scratch are read by address; the software driver gives addresses to
        // uniform and storage buffers.
        inputs = device->createBuffer(RenderBufferDescription::DefaultBuffer(4096, RenderBufferFlag::CONSTANT));
        scratch = device->createBuffer(
            RenderBufferDescription::DefaultBuffer(4096, RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH));
        // Memory for the structures themselves. Creation takes it as a buffer handle and offset,
        // so no device address is asserted for it.
        storage = device->createBuffer(RenderBufferDescription::DefaultBuffer(4096, RenderBufferFlag::STORAGE));
        ASSERT_NE(inputs->getDeviceAddress(), 0u);
        ASSERT_NE(scratch->getDeviceAddress(), 0u);
    }
    void TearDown() override {
        // Googletest runs TearDown even after a fatal failure in SetUp, so the device may be null.
        // The real functions go back before the buffers and the base class are torn down.
        if (device) device->fn = original;
        storage.reset();
        scratch.reset();
        inputs.reset();
        VulkanRenderTest::TearDown();
    }
    /// Creation through the stand-in entry points.
    std::unique_ptr<RenderAccelerationStructure> structure(RenderAccelerationStructureType type) {
        // The creation functions are installed here and not in SetUp, because one test needs them
        // null as the software driver leaves them. They stay until TearDown, so a structure held
        // in a local of the test is destroyed through destroyStructure before that.
        device->fn.vkCreateAccelerationStructureKHR = createStructure;
        device->fn.vkDestroyAccelerationStructureKHR = destroyStructure;
        return device->createAccelerationStructure({type, {storage.get(), 256}, 1024});
    }
    static VkAccelerationStructureKHR handleOf(const std::unique_ptr<RenderAccelerationStructure>& made) {
        return static_cast<const VulkanAccelerationStructure*>(made.get())->vk;
    }

    VulkanDeviceFunctions original;
    std::unique_ptr<RenderBuffer> inputs, scratch, storage;
};

TEST_F(AccelerationStructureTest, BottomLevelBuildTakesTheGeometriesWithOneRangePerMesh) {
    auto bottom = structure(RenderAccelerationStructureType::BOTTOM_LEVEL);
    ASSERT_EQ(Seen::creates.size(), 1u);
    EXPECT_EQ(Seen::creates[0].buffer, static_cast<VulkanBuffer*>(storage.get())->vk);
    EXPECT_EQ(Seen::creates[0].offset, 256u);
    EXPECT_EQ(Seen::creates[0].size, 1024u);
    EXPECT_EQ(Seen::creates[0].type, VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR);

    RenderBottomLevelASMesh meshes[2];
    meshes[0].vertexBuffer = {inputs.get(), 16};
    meshes[0].vertexFormat = RenderFormat::R32G32B32_FLOAT;
    meshes[0].vertexCount = 7; // two triangles
    meshes[0].vertexStride = 12;
    meshes[1].vertexBuffer = {inputs.get(), 512};
    meshes[1].vertexFormat = RenderFormat::R32G32B32_FLOAT;
    meshes[1].vertexCount = 4;
    meshes[1].vertexStride = 12;
    meshes[1].indexBuffer = {inputs.get(), 32};
    meshes[1].indexFormat = RenderFormat::R16_UINT;
    meshes[1].indexCount = 9; // three triangles
    meshes[1].isOpaque = true;
    device->fn.vkGetAccelerationStructureBuildSizesKHR = buildSizes;
    RenderBottomLevelASBuildInfo info;
    device->setBottomLevelASBuildInfo(info, meshes, 2, true, true);
    // The sizes from buildSizes, rounded up to multiples of 256: 1000 becomes 4 x 256 = 1024 and
    // 300 becomes 2 x 256 = 512.
    EXPECT_EQ(info.accelerationStructureSize, 1024u);
    EXPECT_EQ(info.scratchSize, 512u);

    list->begin();
    list->buildBottomLevelAS(bottom.get(), {scratch.get(), 64}, info);
    list->end();
    ASSERT_EQ(Seen::builds.size(), 1u);
    const Seen::Build& build = Seen::builds[0];
    EXPECT_EQ(build.infoCount, 1u);
    EXPECT_EQ(build.info.type, VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR);
    EXPECT_EQ(build.info.mode, VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR);
    // In Vulkan the queried sizes hold only for a build with matching flags, so the two have to be
    // equal.
    EXPECT_EQ(build.info.flags, Seen::sizeQueryFlags.at(0));
    EXPECT_EQ(build.info.flags, VkBuildAccelerationStructureFlagsKHR(12));
    EXPECT_EQ(build.info.srcAccelerationStructure, VK_NULL_HANDLE);
    EXPECT_EQ(build.info.dstAccelerationStructure, handleOf(bottom));
    EXPECT_EQ(build.info.scratchData.deviceAddress, scratch->getDeviceAddress() + 64);
    ASSERT_EQ(build.geometries.size(), 2u);
    const VkAccelerationStructureGeometryTrianglesDataKHR& first = build.geometries[0].geometry.triangles;
    const VkAccelerationStructureGeometryTrianglesDataKHR& second = build.geometries[1].geometry.triangles;
    EXPECT_EQ(first.vertexData.deviceAddress, inputs->getDeviceAddress() + 16);
    EXPECT_EQ(first.indexType, VK_INDEX_TYPE_NONE_KHR);
    EXPECT_EQ(second.vertexData.deviceAddress, inputs->getDeviceAddress() + 512);
    EXPECT_EQ(second.indexData.deviceAddress, inputs->getDeviceAddress() + 32);
    EXPECT_EQ(second.indexType, VK_INDEX_TYPE_UINT16);
    EXPECT_EQ(build.geometries[1].flags,
              VkGeometryFlagsKHR(VK_GEOMETRY_OPAQUE_BIT_KHR | VK_GEOMETRY_NO_DUPLICATE_ANY_HIT_INVOCATION_BIT_KHR));
    ASSERT_EQ(build.ranges.size(), 2u);
    // The first mesh has no index buffer, so its vertices are taken three at a time: 7 / 3 gives 2
    // whole triangles with one vertex left over. The second counts indices instead, 9 / 3 = 3,
    // whatever its number of vertices.
    EXPECT_EQ(build.ranges[0].primitiveCount, 2u);
    EXPECT_EQ(build.ranges[1].primitiveCount, 3u);
    for (const VkAccelerationStructureBuildRangeInfoKHR& range : build.ranges) {
        // The buffer offsets are already part of the device addresses, so these fields stay zero;
        // a value here would move the data a second time.
        EXPECT_EQ(range.primitiveOffset + range.firstVertex + range.transformOffset, 0u);
    }

    const VkAccelerationStructureKHR handle = handleOf(bottom);
    // Dropping the object has to destroy its handle exactly once. The handle is read beforehand
    // because the object is gone afterwards.
    bottom.reset();
    EXPECT_EQ(Seen::destroyed, std::vector<VkAccelerationStructureKHR>{handle});
}

TEST_F(AccelerationStructureTest, TopLevelBuildReadsTheInstancesByAddress) {
    auto top = structure(RenderAccelerationStructureType::TOP_LEVEL);
    ASSERT_EQ(Seen::creates.size(), 1u);
    EXPECT_EQ(Seen::creates[0].type, VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR);
    RenderTopLevelASInstance instances[3];
    device->fn.vkGetAccelerationStructureBuildSizesKHR = buildSizes;
    RenderTopLevelASBuildInfo info;
    device->setTopLevelASBuildInfo(info, instances, 3, false, true);

    list->begin();
    list->buildTopLevelAS(top.get(), {scratch.get(), 128}, {inputs.get(), 256}, info);
    list->end();
    ASSERT_EQ(Seen::builds.size(), 1u);
    const Seen::Build& build = Seen::builds[0];
    EXPECT_EQ(build.info.type, VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR);
    EXPECT_EQ(build.info.mode, VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR);
    EXPECT_EQ(build.info.flags, Seen::sizeQueryFlags.at(0)) << "the sizes were asked for with these flags";
    EXPECT_EQ(build.info.dstAccelerationStructure, handleOf(top));
    EXPECT_EQ(build.info.scratchData.deviceAddress, scratch->getDeviceAddress() + 128);
    ASSERT_EQ(build.geometries.size(), 1u);
    EXPECT_EQ(build.geometries[0].geometryType, VK_GEOMETRY_TYPE_INSTANCES_KHR);
    EXPECT_EQ(build.geometries[0].geometry.instances.arrayOfPointers, VK_FALSE);
    EXPECT_EQ(build.geometries[0].geometry.instances.data.deviceAddress, inputs->getDeviceAddress() + 256);
    ASSERT_EQ(build.ranges.size(), 1u);
    // All instances form one geometry with one range, and its primitiveCount is the number of
    // instances, not of triangles as in the bottom level.
    EXPECT_EQ(build.ranges[0].primitiveCount, 3u);
}

TEST_F(AccelerationStructureTest, WithoutTheExtensionNothingIsMadeOrBuilt) {
    ASSERT_EQ(device->fn.vkCreateAccelerationStructureKHR, nullptr) << "the software driver has none";
    testing::internal::CaptureStderr();
    auto bottom = device->createAccelerationStructure(
        {RenderAccelerationStructureType::BOTTOM_LEVEL, {storage.get(), 0}, 1024});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vlarn: createAccelerationStructure makes nothing; the device has no acceleration structures.\n");
    // The caller still gets an object, only with a null handle, so later calls have to cope with
    // that handle and not with a null pointer.
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(handleOf(bottom), VK_NULL_HANDLE);
    list->begin();
    testing::internal::CaptureStderr();
    // Both builds have to return in silence and without reaching buildStructures, which SetUp
    // installed.
    list->buildBottomLevelAS(bottom.get(), {scratch.get()}, RenderBottomLevelASBuildInfo());
    list->buildTopLevelAS(bottom.get(), {scratch.get()}, {inputs.get()}, RenderTopLevelASBuildInfo());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    list->end();
    EXPECT_TRUE(Seen::builds.empty());
}

} // namespace
} // namespace vlarn
