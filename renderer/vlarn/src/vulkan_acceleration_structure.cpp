/*
 * Wraps a Vulkan acceleration structure that lives in a region of a buffer supplied by the caller.
 * The constructor reports failure on stderr instead of returning it, so users of the object, such
 * as the build commands of the command list, test vk first. The buffer is not owned here and has
 * to outlive the structure.
 */
#include "vlarn/vulkan_acceleration_structure.h"

#include <cstdio>

#include "vlarn/vulkan_buffer.h"
#include "vlarn/vulkan_common.h"
#include "vlarn/vulkan_device.h"

namespace vlarn {

VkAccelerationStructureTypeKHR toVk(RenderAccelerationStructureType type) {
    switch (type) {
    case RenderAccelerationStructureType::TOP_LEVEL: return VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR;
    case RenderAccelerationStructureType::BOTTOM_LEVEL: return VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
    // Marks a type without a Vulkan counterpart; the constructor tests for it.
    default: return VK_ACCELERATION_STRUCTURE_TYPE_MAX_ENUM_KHR;
    }
}

VulkanAccelerationStructure::VulkanAccelerationStructure(VulkanDevice* deviceIn,
                                                         const RenderAccelerationStructureDescription& description)
    : device(deviceIn), type(description.type) {
    if (device->fn.vkCreateAccelerationStructureKHR == nullptr) {
        fprintf(stderr, "vlarn: createAccelerationStructure makes nothing; the device has no acceleration "
                        "structures.\n");
        return;
    }
    const auto* buffer = static_cast<const VulkanBuffer*>(description.buffer.ref);
    const VkAccelerationStructureTypeKHR vkType = toVk(description.type);
    if (buffer == nullptr || vkType == VK_ACCELERATION_STRUCTURE_TYPE_MAX_ENUM_KHR) {
        fprintf(stderr, "vlarn: createAccelerationStructure needs a buffer and a top or bottom level type (%u).\n",
                uint32_t(description.type));
        return;
    }
    VkAccelerationStructureCreateInfoKHR info =
        makeVk<VkAccelerationStructureCreateInfoKHR>(VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_CREATE_INFO_KHR);
    info.buffer = buffer->vk;
    // Vulkan requires a multiple of 256 here, so the caller has to place the structure
    // accordingly.
    info.offset = description.buffer.offset;
    info.size = description.size;
    info.type = vkType;
    VkResult res = device->fn.vkCreateAccelerationStructureKHR(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateAccelerationStructureKHR", res);
        // The destructor takes any other value for a live handle.
        vk = VK_NULL_HANDLE;
    }
}

VulkanAccelerationStructure::~VulkanAccelerationStructure() {
    if (vk != VK_NULL_HANDLE) {
        device->fn.vkDestroyAccelerationStructureKHR(device->vk, vk, nullptr);
    }
}

// The result is an object even when creation failed; its vk tells the two apart.
std::unique_ptr<RenderAccelerationStructure> VulkanDevice::createAccelerationStructure(
    const RenderAccelerationStructureDescription& description) {
    return std::make_unique<VulkanAccelerationStructure>(this, description);
}

} // namespace vlarn
