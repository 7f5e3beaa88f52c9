#pragma once
#include "vlarn/render_interface.h"
#include "vlarn/vulkan_loader.h"

namespace vlarn {

class VulkanDevice;

/// An acceleration structure in a range of a buffer. Its handle is null (with the reason
/// printed) when the device has no acceleration structures or the driver refused it.
class VulkanAccelerationStructure : public RenderAccelerationStructure {
public:
    VulkanAccelerationStructure(VulkanDevice* device, const RenderAccelerationStructureDescription& description);
    ~VulkanAccelerationStructure() override;

    VkAccelerationStructureKHR vk = VK_NULL_HANDLE;
    VulkanDevice* device = nullptr;
    RenderAccelerationStructureType type = RenderAccelerationStructureType::UNKNOWN;
};

/// The Vulkan type of a structure; MAX_ENUM for UNKNOWN and values out of range.
VkAccelerationStructureTypeKHR toVk(RenderAccelerationStructureType type);

} // namespace vlarn
