// The device's factories of shaders, samplers, layouts, pipelines, descriptor sets,
// framebuffers and query pools, and the queue's command lists.
#include "vlarn/vulkan_command_list.h"
#include "vlarn/vulkan_command_queue.h"
#include "vlarn/vulkan_descriptor_set.h"
#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_framebuffer.h"
#include "vlarn/vulkan_pipeline.h"

namespace vlarn {

// The new object gets the device as a plain pointer, as in the other factories here, and the
// caller becomes the object's sole owner.
std::unique_ptr<RenderDescriptorSet> VulkanDevice::createDescriptorSet(const RenderDescriptorSetDescription& desc) {
    return std::make_unique<VulkanDescriptorSet>(this, desc);
}

std::unique_ptr<RenderShader> VulkanDevice::createShader(const void* data, uint64_t size, const char* entryPointName,
                                                         RenderShaderFormat format) {
    return std::make_unique<VulkanShader>(this, data, size, entryPointName, format);
}

std::unique_ptr<RenderSampler> VulkanDevice::createSampler(const RenderSamplerDescription& desc) {
    return std::make_unique<VulkanSampler>(this, desc);
}

std::unique_ptr<RenderPipeline> VulkanDevice::createComputePipeline(const RenderComputePipelineDescription& desc) {
    return std::make_unique<VulkanComputePipeline>(this, desc);
}

std::unique_ptr<RenderPipeline> VulkanDevice::createGraphicsPipeline(const RenderGraphicsPipelineDescription& desc) {
    return std::make_unique<VulkanGraphicsPipeline>(this, desc);
}

std::unique_ptr<RenderPipelineLayout> VulkanDevice::createPipelineLayout(const RenderPipelineLayoutDescription& desc) {
    return std::make_unique<VulkanPipelineLayout>(this, desc);
}

// The result is a non-null pointer even when Vulkan refused the render pass or the framebuffer:
// the constructor reports the failure and leaves the handle null, so callers must test `vk` and
// not the pointer. The framebuffer's destructor calls through the device, which therefore has to
// outlive it.
std::unique_ptr<RenderFramebuffer> VulkanDevice::createFramebuffer(const RenderFramebufferDescription& desc) {
    return std::make_unique<VulkanFramebuffer>(this, desc);
}

// As with framebuffers, a failed creation still returns an object; its handle is null and its
// results are empty.
std::unique_ptr<RenderQueryPool> VulkanDevice::createQueryPool(uint32_t queryCount) {
    return std::make_unique<VulkanQueryPool>(this, queryCount);
}

// The list is handed the queue, not the device, so it is bound to the queue that made it.
std::unique_ptr<RenderCommandList> VulkanCommandQueue::createCommandList() {
    return std::make_unique<VulkanCommandList>(this);
}

} // namespace vlarn
