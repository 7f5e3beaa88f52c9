/*
 * Turns render-side mesh, instance and shader group descriptions into the byte layouts and size
 * figures that Vulkan ray tracing expects. The device methods for bottom and top levels first fill
 * the caller's build info on the CPU, then ask the driver for scratch and storage sizes, and leave
 * both sizes at zero when that query is missing. Geometry records and their primitive counts share
 * one byte array, so the code that writes it and the two readers must agree on the layout. Shader
 * table layout is plain arithmetic over handles passed in by the caller and touches no device.
 */
#include "vlarn/vulkan_raytracing_info.h"

#include <cstdio>
#include <cstring>

#include "vlarn/vulkan_common.h"
#include "vlarn/vulkan_device.h"

namespace vlarn {

// Instance records are packed back to back using sizeof, and Vulkan reads them at a 64-byte
// stride.
static_assert(sizeof(VkAccelerationStructureInstanceKHR) == 64);

// Adds 255 and clears the low eight bits: 0 stays 0, 1 and 256 give 256, 257 gives 512. Sizes
// within 255 of the 64-bit maximum would wrap.
uint64_t roundUpTo256(uint64_t size) { return (size + 255) & ~uint64_t(255); }

VkBuildAccelerationStructureFlagsKHR accelerationStructureBuildFlags(bool preferFastBuild, bool preferFastTrace) {
    VkBuildAccelerationStructureFlagsKHR flags = 0;
    if (preferFastBuild) flags |= VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_BUILD_BIT_KHR;
    if (preferFastTrace) flags |= VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_TRACE_BIT_KHR;
    return flags;
}

// Leaves geometryCount and pGeometries for the caller to set. The flags given for a size query
// should match those of the real build, because the driver's sizes depend on them.
VkAccelerationStructureBuildGeometryInfoKHR accelerationStructureBuildInfo(VkAccelerationStructureTypeKHR type,
                                                                          bool preferFastBuild, bool preferFastTrace) {
    VkAccelerationStructureBuildGeometryInfoKHR info = makeVk<VkAccelerationStructureBuildGeometryInfoKHR>(
        VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR);
    info.type = type;
    info.flags = accelerationStructureBuildFlags(preferFastBuild, preferFastTrace);
    return info;
}

VkAccelerationStructureGeometryKHR topLevelASGeometry(VkDeviceAddress instances) {
    VkAccelerationStructureGeometryKHR geometry =
        makeVk<VkAccelerationStructureGeometryKHR>(VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR);
    geometry.geometryType = VK_GEOMETRY_TYPE_INSTANCES_KHR;
    geometry.geometry.instances = makeVk<VkAccelerationStructureGeometryInstancesDataKHR>(
        VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_INSTANCES_DATA_KHR);
    // The address refers to the packed records themselves, as fillTopLevelASInstances lays them
    // out, not to an array of pointers to them.
    geometry.geometry.instances.arrayOfPointers = VK_FALSE;
    geometry.geometry.instances.data.deviceAddress = instances;
    return geometry;
}

namespace {

// Any other format yields the MAX_ENUM sentinel, which is no usable index type, so an indexed mesh
// must use one of these three.
VkIndexType indexTypeOf(RenderFormat format) {
    switch (format) {
    case RenderFormat::R32_UINT: return VK_INDEX_TYPE_UINT32;
    case RenderFormat::R16_UINT: return VK_INDEX_TYPE_UINT16;
    case RenderFormat::R8_UINT: return VK_INDEX_TYPE_UINT8_EXT;
    default: return VK_INDEX_TYPE_MAX_ENUM;
    }
}

} // namespace

// Writes one triangle geometry per mesh and returns the triangle counts twice: in primitiveCounts
// for the size query, and behind the geometries in buildData for bottomLevelASPrimitiveCount to
// read later.
void fillBottomLevelASGeometry(RenderBottomLevelASBuildInfo& buildInfo, const RenderBottomLevelASMesh* meshes,
                               uint32_t meshCount, bool preferFastBuild, bool preferFastTrace,
                               std::vector<uint32_t>& primitiveCounts) {
    // The vector may be reused from an earlier call, so its old length and contents are replaced.
    primitiveCounts.assign(meshCount, 0);
    // The geometries, then each mesh's primitive count for its build range.
    buildInfo.buildData.assign(size_t(meshCount) * (sizeof(VkAccelerationStructureGeometryKHR) + sizeof(uint32_t)), 0);
    // Geometries start at byte 0. With 96-byte records and 3 meshes, the counts start at byte 288
    // and the array is 300 bytes long. The zero fill also leaves fields not set below, such as
    // pNext and the transform address, null.
    auto* geometries = reinterpret_cast<VkAccelerationStructureGeometryKHR*>(buildInfo.buildData.data());
    uint32_t primitiveTotal = 0;
    for (uint32_t i = 0; i < meshCount; i++) {
        const RenderBottomLevelASMesh& mesh = meshes[i];
        VkAccelerationStructureGeometryKHR& geometry = geometries[i];
        geometry.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR;
        geometry.geometryType = VK_GEOMETRY_TYPE_TRIANGLES_KHR;
        // Without this flag the driver may run an any-hit shader more than once for the same
        // primitive and ray.
        geometry.flags = VK_GEOMETRY_NO_DUPLICATE_ANY_HIT_INVOCATION_BIT_KHR;
        if (mesh.isOpaque) geometry.flags |= VK_GEOMETRY_OPAQUE_BIT_KHR;
        VkAccelerationStructureGeometryTrianglesDataKHR& triangles = geometry.geometry.triangles;
        triangles.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_TRIANGLES_DATA_KHR;
        triangles.vertexFormat = toVk(mesh.vertexFormat);
        triangles.vertexData.deviceAddress = deviceAddressOf(mesh.vertexBuffer);
        triangles.vertexStride = mesh.vertexStride;
        // Vulkan wants the highest vertex index, not the count: 24 vertices give 23. The guard
        // keeps an empty mesh from wrapping to 0xFFFFFFFF.
        triangles.maxVertex = mesh.vertexCount > 0 ? mesh.vertexCount - 1 : 0;
        if (mesh.indexBuffer.ref != nullptr) {
            triangles.indexType = indexTypeOf(mesh.indexFormat);
            triangles.indexData.deviceAddress = deviceAddressOf(mesh.indexBuffer);
            // Integer division drops an incomplete last triangle, so 8 indices give 2 triangles.
            primitiveCounts[i] = mesh.indexCount / 3;
        } else {
            // With no index buffer, every three consecutive vertices form a triangle.
            triangles.indexType = VK_INDEX_TYPE_NONE_KHR;
            primitiveCounts[i] = mesh.vertexCount / 3;
        }
        primitiveTotal += primitiveCounts[i];
    }
    memcpy(buildInfo.buildData.data() + size_t(meshCount) * sizeof(VkAccelerationStructureGeometryKHR),
           primitiveCounts.data(), size_t(meshCount) * sizeof(uint32_t));
    buildInfo.meshCount = meshCount;
    buildInfo.primitiveCount = primitiveTotal;
    buildInfo.preferFastBuild = preferFastBuild;
    buildInfo.preferFastTrace = preferFastTrace;
}

// The pointer looks into buildData, holds meshCount entries, and goes stale once that array is
// refilled or resized.
const VkAccelerationStructureGeometryKHR* bottomLevelASGeometries(const RenderBottomLevelASBuildInfo& buildInfo) {
    return reinterpret_cast<const VkAccelerationStructureGeometryKHR*>(buildInfo.buildData.data());
}

// Skips all the geometries, then steps to the requested count. The mesh index must be below
// meshCount, as no check is made here.
uint32_t bottomLevelASPrimitiveCount(const RenderBottomLevelASBuildInfo& buildInfo, uint32_t mesh) {
    uint32_t count = 0;
    memcpy(&count,
           buildInfo.buildData.data() + size_t(buildInfo.meshCount) * sizeof(VkAccelerationStructureGeometryKHR) +
               size_t(mesh) * sizeof(uint32_t),
           sizeof(count));
    return count;
}

void fillTopLevelASInstances(RenderTopLevelASBuildInfo& buildInfo, const RenderTopLevelASInstance* instances,
                             uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) {
    // Old bytes may survive the resize, but the loop overwrites every record in full.
    buildInfo.instancesBufferData.resize(size_t(instanceCount) * sizeof(VkAccelerationStructureInstanceKHR), 0);
    for (uint32_t i = 0; i < instanceCount; i++) {
        const RenderTopLevelASInstance& instance = instances[i];
        VkAccelerationStructureInstanceKHR record = {};
        // Copies 48 bytes, a 3x4 row-major float matrix, so the source must have the same layout.
        memcpy(record.transform.matrix, instance.transform, sizeof(record.transform.matrix));
        // The Vulkan field is 24 bits wide, so higher bits are dropped: 0x1000001 becomes 1.
        record.instanceCustomIndex = instance.instanceID & 0xFFFFFF;
        record.mask = instance.instanceMask & 0xFF;
        record.instanceShaderBindingTableRecordOffset = instance.instanceContributionToHitGroupIndex & 0xFFFFFF;
        // The bits pass through untranslated, so they must already have Vulkan's instance flag
        // values.
        record.flags = instance.instanceFlags & 0xFF;
        record.accelerationStructureReference = deviceAddressOf(instance.bottomLevelAS);
        memcpy(buildInfo.instancesBufferData.data() + size_t(i) * sizeof(record), &record, sizeof(record));
    }
    buildInfo.instanceCount = instanceCount;
    buildInfo.preferFastBuild = preferFastBuild;
    buildInfo.preferFastTrace = preferFastTrace;
}

// Places the ray generation, miss, hit and callable regions one after another in a single buffer.
// The handles input is tightly packed, with group g at g * handleSize.
bool layoutShaderBindingTable(RenderShaderBindingTableInfo& tableInfo, const RenderShaderBindingGroups& groups,
                              const uint8_t* handles, uint32_t groupCount, uint32_t handleSize,
                              uint32_t handleAlignment, uint32_t baseAlignment) {
    const RenderShaderBindingGroup* inputs[4] = {&groups.rayGen, &groups.miss, &groups.hitGroup, &groups.callable};
    // Every index is checked before anything is written, which is what lets a false return leave
    // tableInfo unchanged.
    for (const RenderShaderBindingGroup* group : inputs) {
        for (uint32_t i = 0; i < group->pipelineProgramsCount; i++) {
            if (group->pipelineProgramIndices[i] >= groupCount) {
                fprintf(stderr, "vlarn: shader group %u is not in the pipeline's %u groups; the shader binding table "
                                "is left as it was.\n",
                        group->pipelineProgramIndices[i], groupCount);
                return false;
            }
        }
    }
    auto alignUp = [](uint64_t value, uint64_t alignment) {
        return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
    };
    // Rounding the stride to the base alignment as well makes every region start aligned without
    // padding between regions. Handle size 32, handle alignment 32 and base alignment 64 give
    // stride 64; with 1, 2 and 1 programs, the first three regions start at 0, 64 and 192.
    const auto stride = uint32_t(alignUp(alignUp(handleSize, handleAlignment), baseAlignment));
    RenderShaderBindingGroupInfo* regions[4] = {&tableInfo.groups.rayGen, &tableInfo.groups.miss,
                                                &tableInfo.groups.hitGroup, &tableInfo.groups.callable};
    uint64_t end = 0;
    for (int r = 0; r < 4; r++) {
        const uint32_t count = inputs[r]->pipelineProgramsCount;
        *regions[r] = {};
        // An empty group keeps the zeroed region and takes no space.
        if (count > 0) {
            regions[r]->offset = end;
            regions[r]->size = uint64_t(stride) * count;
            regions[r]->stride = stride;
            end += regions[r]->size;
        }
    }
    // Clears old contents too, so the gap between a handle's end and the next stride is zero. An
    // end of 320 gives 512 bytes.
    tableInfo.tableBufferData.assign(size_t(roundUpTo256(end)), 0);
    for (int r = 0; r < 4; r++) {
        for (uint32_t i = 0; i < inputs[r]->pipelineProgramsCount; i++) {
            const uint32_t group = inputs[r]->pipelineProgramIndices[i];
            memcpy(tableInfo.tableBufferData.data() + regions[r]->offset + uint64_t(stride) * i,
                   handles + size_t(group) * handleSize, handleSize);
        }
    }
    return true;
}

// Device operations.

namespace {

// Keeps its capacity between calls to avoid reallocating, and being per thread needs no lock. The
// contents last only until the next bottom-level call on the same thread.
thread_local std::vector<uint32_t> primitiveCountScratch;

// A null entry point is taken to mean that the device lacks acceleration structures.
bool sizeQueryAvailable(const VulkanDevice* device, const char* operation) {
    if (device->fn.vkGetAccelerationStructureBuildSizesKHR == nullptr) {
        fprintf(stderr, "vlarn: %s cannot ask for sizes; the device has no acceleration structures.\n", operation);
        return false;
    }
    return true;
}

} // namespace

void VulkanDevice::setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo& buildInfo,
                                             const RenderBottomLevelASMesh* meshes, uint32_t meshCount,
                                             bool preferFastBuild, bool preferFastTrace) {
    std::vector<uint32_t>& primitiveCounts = primitiveCountScratch;
    fillBottomLevelASGeometry(buildInfo, meshes, meshCount, preferFastBuild, preferFastTrace, primitiveCounts);
    // Zeroed before the early return, so a reused buildInfo can't keep sizes from an earlier call.
    // The geometry stays filled in either way.
    buildInfo.scratchSize = 0;
    buildInfo.accelerationStructureSize = 0;
    if (!sizeQueryAvailable(this, "setBottomLevelASBuildInfo")) {
        return;
    }
    VkAccelerationStructureBuildGeometryInfoKHR geometryInfo =
        accelerationStructureBuildInfo(VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR, preferFastBuild, preferFastTrace);
    geometryInfo.geometryCount = meshCount;
    geometryInfo.pGeometries = bottomLevelASGeometries(buildInfo);
    VkAccelerationStructureBuildSizesInfoKHR sizes =
        makeVk<VkAccelerationStructureBuildSizesInfoKHR>(VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_SIZES_INFO_KHR);
    // The driver reads one maximum primitive count per geometry, so primitiveCounts must have
    // meshCount entries in mesh order.
    fn.vkGetAccelerationStructureBuildSizesKHR(vk, VK_ACCELERATION_STRUCTURE_BUILD_TYPE_DEVICE_KHR, &geometryInfo,
                                               primitiveCounts.data(), &sizes);
    // This is the scratch size for a full build, not for an update. Vulkan places acceleration
    // structures at offsets that are multiples of 256, so the rounded storage sizes can be laid
    // end to end.
    buildInfo.scratchSize = roundUpTo256(sizes.buildScratchSize);
    buildInfo.accelerationStructureSize = roundUpTo256(sizes.accelerationStructureSize);
}

// Follows the same steps as the bottom-level version, but the instance records go to
// instancesBufferData and the geometry exists only for the query.
void VulkanDevice::setTopLevelASBuildInfo(RenderTopLevelASBuildInfo& buildInfo,
                                          const RenderTopLevelASInstance* instances, uint32_t instanceCount,
                                          bool preferFastBuild, bool preferFastTrace) {
    fillTopLevelASInstances(buildInfo, instances, instanceCount, preferFastBuild, preferFastTrace);
    buildInfo.scratchSize = 0;
    buildInfo.accelerationStructureSize = 0;
    if (!sizeQueryAvailable(this, "setTopLevelASBuildInfo")) {
        return;
    }
    // The size query reads no instance data.
    const VkAccelerationStructureGeometryKHR geometry = topLevelASGeometry(0);
    VkAccelerationStructureBuildGeometryInfoKHR geometryInfo =
        accelerationStructureBuildInfo(VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR, preferFastBuild, preferFastTrace);
    // A top level has exactly one geometry, whose primitives are the instances, so the address of
    // instanceCount serves as the one-entry count array.
    geometryInfo.geometryCount = 1;
    geometryInfo.pGeometries = &geometry;
    VkAccelerationStructureBuildSizesInfoKHR sizes =
        makeVk<VkAccelerationStructureBuildSizesInfoKHR>(VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_SIZES_INFO_KHR);
    fn.vkGetAccelerationStructureBuildSizesKHR(vk, VK_ACCELERATION_STRUCTURE_BUILD_TYPE_DEVICE_KHR, &geometryInfo,
                                               &instanceCount, &sizes);
    buildInfo.scratchSize = roundUpTo256(sizes.buildScratchSize);
    buildInfo.accelerationStructureSize = roundUpTo256(sizes.accelerationStructureSize);
}

// Only logs; the table info passed in is not modified.
void VulkanDevice::setShaderBindingTableInfo(RenderShaderBindingTableInfo&, const RenderShaderBindingGroups&,
                                             const RenderPipeline*) {
    // Needs a ray-tracing pipeline's group handles; the Vulkan backend makes no ray-tracing
    // pipelines yet, and `layoutShaderBindingTable` holds the arithmetic for when it does.
    fprintf(stderr, "vlarn: setShaderBindingTableInfo is not available in the Vulkan backend yet.\n");
}

} // namespace vlarn
