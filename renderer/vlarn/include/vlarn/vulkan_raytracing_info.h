#pragma once
// Acceleration-structure build descriptions and shader-binding-table layouts: the arithmetic
// before the driver is asked for sizes and handles.
#include <cstdint>
#include <vector>

#include "vlarn/render_interface.h"
#include "vlarn/vulkan_loader.h"

namespace vlarn {

/// `size` rounded up to a multiple of 256.
uint64_t roundUpTo256(uint64_t size);

/// Fills the mesh count, primitive total, flags and the geometry list (VkAccelerationStructureGeometryKHR
/// records in `buildData`, followed by the meshes' primitive counts) of a bottom-level build;
/// `primitiveCounts` receives one count per mesh.
void fillBottomLevelASGeometry(RenderBottomLevelASBuildInfo& buildInfo, const RenderBottomLevelASMesh* meshes,
                               uint32_t meshCount, bool preferFastBuild, bool preferFastTrace,
                               std::vector<uint32_t>& primitiveCounts);

/// The geometry list kept in a bottom-level build info.
const VkAccelerationStructureGeometryKHR* bottomLevelASGeometries(const RenderBottomLevelASBuildInfo& buildInfo);
/// The primitive count of mesh `mesh` (below the build info's mesh count) kept beside the geometries.
uint32_t bottomLevelASPrimitiveCount(const RenderBottomLevelASBuildInfo& buildInfo, uint32_t mesh);

/// Fills the 64-byte instance records, the count and the flags of a top-level build.
void fillTopLevelASInstances(RenderTopLevelASBuildInfo& buildInfo, const RenderTopLevelASInstance* instances,
                             uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace);

/// Build flags: 8 for a fast build plus 4 for fast tracing.
VkBuildAccelerationStructureFlagsKHR accelerationStructureBuildFlags(bool preferFastBuild, bool preferFastTrace);

/// A build of `type` with the flags of the two preferences; geometries, structures and scratch unset.
VkAccelerationStructureBuildGeometryInfoKHR accelerationStructureBuildInfo(VkAccelerationStructureTypeKHR type,
                                                                          bool preferFastBuild, bool preferFastTrace);

/// The one geometry of a top-level build: an array (not pointers) of instance records at `instances`.
VkAccelerationStructureGeometryKHR topLevelASGeometry(VkDeviceAddress instances);

/// Lays out a shader binding table from the group handles (`handleSize` bytes each, in group
/// order): regions in the order ray generation, miss, hit groups, callable, each stride the
/// handle size rounded up to the handle alignment and then the base alignment. False (with a
/// message, leaving the info as it was) when a group index has no handle.
bool layoutShaderBindingTable(RenderShaderBindingTableInfo& tableInfo, const RenderShaderBindingGroups& groups,
                              const uint8_t* handles, uint32_t groupCount, uint32_t handleSize,
                              uint32_t handleAlignment, uint32_t baseAlignment);

} // namespace vlarn
