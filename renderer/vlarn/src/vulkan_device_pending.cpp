// Ray-tracing pipelines, which the Vulkan backend does not make: no description of their
// construction exists yet. The operation reports that and makes nothing, so that a caller's
// handle test fails instead of using an object without its API handle.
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

} // namespace vlarn
