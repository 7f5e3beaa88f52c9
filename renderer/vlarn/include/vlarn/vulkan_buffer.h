/*
 * Pairs a VkBuffer with its memory allocation, and makes typed VkBufferView objects over it.
 * makeBufferCreateSettings translates a RenderBufferDescription into the Vulkan buffer and
 * allocation settings. Vulkan requires a view to be destroyed before its buffer, so a formatted
 * view must not outlive the VulkanBuffer it came from.
 */
#pragma once
#include <memory>

#include "vlarn/render_interface.h"
#include "vlarn/vulkan_loader.h"
#include "vlarn/vulkan_memory.h"

namespace vlarn {

class VulkanDevice;
class VulkanPool;

/// Create settings of a buffer; false (with a message) when the description gives no usage
/// or an unknown heap type.
bool makeBufferCreateSettings(const RenderBufferDescription& description, bool bufferDeviceAddress,
                              VkBufferCreateInfo& bufferInfo, VulkanAllocationCreateInfo& allocationInfo);

class VulkanBuffer : public RenderBuffer {
public:
    VulkanBuffer(VulkanDevice* device, VulkanPool* pool, const RenderBufferDescription& description);
    ~VulkanBuffer() override;

    void* map(uint32_t subresource, const RenderRange* readRange) override;
    void unmap(uint32_t subresource, const RenderRange* writtenRange) override;
    std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat format) override;
    // Names are accepted and ignored.
    void setName(const std::string&) override {}
    uint64_t getDeviceAddress() const override;

    VkBuffer vk = VK_NULL_HANDLE;
    VulkanDevice* device = nullptr;
    VulkanPool* pool = nullptr;
    VulkanAllocation* allocation = nullptr;
    VulkanAllocationInfo allocationInfo = {};
    RenderBufferDescription desc;
    RenderBarrierStages barrierStages = RenderBarrierStage::NONE;

private:
    VkBufferUsageFlags usage_ = 0;
};

class VulkanBufferFormattedView : public RenderBufferFormattedView {
public:
    VulkanBufferFormattedView(VulkanBuffer* buffer, RenderFormat format);
    ~VulkanBufferFormattedView() override;

    VkBufferView vk = VK_NULL_HANDLE;
    // A plain pointer that does not keep the buffer alive.
    VulkanBuffer* buffer = nullptr;
};

} // namespace vlarn
