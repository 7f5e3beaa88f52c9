// Operations of objects that the Vulkan backend does not make yet (ray-tracing pipelines,
// acceleration structures). Each reports the missing operation and makes
// nothing, so that a caller's handle test fails instead of using an object without its API
// handle.
#include <cstdio>

#include "vlarn/vulkan_device.h"

namespace vlarn {

namespace {

void reportUnavailable(const char* operation) {
    fprintf(stderr, "vlarn: %s is not available in the Vulkan backend yet.\n", operation);
}

} // namespace

std::unique_ptr<RenderPipeline> VulkanDevice::createRaytracingPipeline(const RenderRaytracingPipelineDescription&,
                                                                       const RenderPipeline*) {
    reportUnavailable("createRaytracingPipeline");
    return nullptr;
}

std::unique_ptr<RenderAccelerationStructure> VulkanDevice::createAccelerationStructure(
    const RenderAccelerationStructureDescription&) {
    reportUnavailable("createAccelerationStructure");
    return nullptr;
}

} // namespace vlarn
