// Operations of objects that the Vulkan backend does not make yet (pipelines, descriptor
// sets, samplers, shaders, framebuffers, query pools, acceleration structures, command
// lists and swap chains). Each reports the missing operation and makes nothing, so that a
// caller's handle test fails instead of using an object without its API handle.
#include <cstdio>

#include "vlarn/vulkan_command_queue.h"
#include "vlarn/vulkan_device.h"

namespace vlarn {

namespace {

void reportUnavailable(const char* operation) {
    fprintf(stderr, "vlarn: %s is not available in the Vulkan backend yet.\n", operation);
}

} // namespace

std::unique_ptr<RenderDescriptorSet> VulkanDevice::createDescriptorSet(const RenderDescriptorSetDescription&) {
    reportUnavailable("createDescriptorSet");
    return nullptr;
}

std::unique_ptr<RenderShader> VulkanDevice::createShader(const void*, uint64_t, const char*, RenderShaderFormat) {
    reportUnavailable("createShader");
    return nullptr;
}

std::unique_ptr<RenderSampler> VulkanDevice::createSampler(const RenderSamplerDescription&) {
    reportUnavailable("createSampler");
    return nullptr;
}

std::unique_ptr<RenderPipeline> VulkanDevice::createComputePipeline(const RenderComputePipelineDescription&) {
    reportUnavailable("createComputePipeline");
    return nullptr;
}

std::unique_ptr<RenderPipeline> VulkanDevice::createGraphicsPipeline(const RenderGraphicsPipelineDescription&) {
    reportUnavailable("createGraphicsPipeline");
    return nullptr;
}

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

std::unique_ptr<RenderPipelineLayout> VulkanDevice::createPipelineLayout(const RenderPipelineLayoutDescription&) {
    reportUnavailable("createPipelineLayout");
    return nullptr;
}

std::unique_ptr<RenderFramebuffer> VulkanDevice::createFramebuffer(const RenderFramebufferDescription&) {
    reportUnavailable("createFramebuffer");
    return nullptr;
}

std::unique_ptr<RenderQueryPool> VulkanDevice::createQueryPool(uint32_t) {
    reportUnavailable("createQueryPool");
    return nullptr;
}

void VulkanDevice::setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo&, const RenderBottomLevelASMesh*, uint32_t,
                                             bool, bool) {
    reportUnavailable("setBottomLevelASBuildInfo");
}

void VulkanDevice::setTopLevelASBuildInfo(RenderTopLevelASBuildInfo&, const RenderTopLevelASInstance*, uint32_t, bool,
                                          bool) {
    reportUnavailable("setTopLevelASBuildInfo");
}

void VulkanDevice::setShaderBindingTableInfo(RenderShaderBindingTableInfo&, const RenderShaderBindingGroups&,
                                             const RenderPipeline*) {
    reportUnavailable("setShaderBindingTableInfo");
}

std::unique_ptr<RenderCommandList> VulkanCommandQueue::createCommandList() {
    reportUnavailable("createCommandList");
    return nullptr;
}

std::unique_ptr<RenderSwapChain> VulkanCommandQueue::createSwapChain(const RenderSwapChainDescription&) {
    reportUnavailable("createSwapChain");
    return nullptr;
}

} // namespace vlarn
