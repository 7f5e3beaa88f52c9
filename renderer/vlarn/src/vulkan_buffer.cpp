/*
 * Turns a buffer description into Vulkan usage bits and memory preferences, and makes the buffer
 * from them through the device's allocator or a given pool. The settings are worked out in a
 * function that makes no Vulkan calls, apart from the object that uses them. A buffer that could
 * not be made has a null handle, and mapping, addressing and view creation check for that. A
 * formatted view keeps a plain pointer to its buffer and reaches the device through it, so the
 * buffer must outlive its views.
 */
#include "vlarn/vulkan_buffer.h"

#include <cstdio>

#include "vlarn/vulkan_command_queue.h"
#include "vlarn/vulkan_common.h"
#include "vlarn/vulkan_device.h"

namespace vlarn {

// Returns false, after a message, for an unknown heap type, a buffer without usage or a size of 0.
// The outputs may then be half filled and must not be used.
bool makeBufferCreateSettings(const RenderBufferDescription& description, bool bufferDeviceAddress,
                              VkBufferCreateInfo& bufferInfo, VulkanAllocationCreateInfo& allocationInfo) {
    bufferInfo = makeVk<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    allocationInfo = {};
    const RenderBufferFlags flags = description.flags;
    VkBufferUsageFlags usage = 0;
    if (flags & RenderBufferFlag::VERTEX) usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    if (flags & RenderBufferFlag::INDEX) usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    if (flags & RenderBufferFlag::STORAGE) usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    if (flags & RenderBufferFlag::CONSTANT) usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    if (flags & RenderBufferFlag::FORMATTED) {
        usage |= VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT;
        // A formatted buffer is readable as texels, and writable as texels only with STORAGE too:
        // both flags together give the storage buffer, uniform texel and storage texel usages.
        if (flags & RenderBufferFlag::STORAGE) usage |= VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT;
    }
    if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE) usage |= VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_STORAGE_BIT_KHR;
    if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT) {
        usage |= VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_BUILD_INPUT_READ_ONLY_BIT_KHR;
    }
    // Vulkan has no usage bit of its own for build scratch memory; it asks for storage usage.
    if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH) usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    if (flags & RenderBufferFlag::SHADER_BINDING_TABLE) usage |= VK_BUFFER_USAGE_SHADER_BINDING_TABLE_BIT_KHR;
    const RenderBufferFlags addressed = RenderBufferFlag::CONSTANT | RenderBufferFlag::ACCELERATION_STRUCTURE |
                                        RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT |
                                        RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH |
                                        RenderBufferFlag::SHADER_BINDING_TABLE;
    // Vulkan allows this bit only with the device address feature enabled. Without the bit
    // getDeviceAddress() returns 0.
    if ((flags & addressed) && bufferDeviceAddress) usage |= VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT;

    allocationInfo.usage = VulkanMemoryUsage::AUTO;
    switch (description.heapType) {
    case RenderHeapType::UNKNOWN: break;
    case RenderHeapType::DEFAULT:
        usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        // Only a preference, so the allocator may fall back to other memory.
        allocationInfo.preferredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
        break;
    case RenderHeapType::UPLOAD:
        usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
        allocationInfo.flags = VulkanAllocationFlag::HOST_ACCESS_SEQUENTIAL_WRITE;
        break;
    case RenderHeapType::READBACK:
        usage |= VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        allocationInfo.flags = VulkanAllocationFlag::HOST_ACCESS_RANDOM;
        break;
    case RenderHeapType::GPU_UPLOAD:
        usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        allocationInfo.flags = VulkanAllocationFlag::HOST_ACCESS_SEQUENTIAL_WRITE;
        // A requirement, unlike the preference of DEFAULT: where no memory type is both device
        // local and host visible, creation fails.
        allocationInfo.requiredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        break;
    default:
        fprintf(stderr, "vlarn: a buffer with the unknown heap type %u cannot be made.\n",
                uint32_t(description.heapType));
        return false;
    }
    // Only heap type UNKNOWN can get here with no usage, since the others add a transfer bit.
    if (usage == 0) {
        fprintf(stderr, "vlarn: a buffer with flags 0x%X in heap type %u has no usage and cannot be made.\n", flags,
                uint32_t(description.heapType));
        return false;
    }
    if (description.size == 0) {
        fprintf(stderr, "vlarn: a buffer of 0 bytes cannot be made.\n");
        return false;
    }
    if (description.committed) {
        // Added after the switch, which assigns flags and would overwrite it.
        allocationInfo.flags |= VulkanAllocationFlag::DEDICATED_MEMORY;
    }
    bufferInfo.size = description.size;
    bufferInfo.usage = usage;
    bufferInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    return true;
}

VulkanBuffer::VulkanBuffer(VulkanDevice* deviceIn, VulkanPool* poolIn, const RenderBufferDescription& description)
    : device(deviceIn), pool(poolIn), desc(description) {
    VkBufferCreateInfo bufferInfo;
    VulkanAllocationCreateInfo createInfo;
    if (!makeBufferCreateSettings(desc, device->capabilities.bufferDeviceAddress, bufferInfo, createInfo)) {
        return;
    }
    if (pool != nullptr) {
        // A pool object can exist although its creation failed, so the handle is tested as well as
        // the pointer.
        if (pool->vk == nullptr) {
            fprintf(stderr, "vlarn: a buffer cannot be made in a pool that failed to be created.\n");
            return;
        }
        createInfo.pool = pool->vk;
    }
    // Kept because getDeviceAddress() has to know whether the address bit was granted.
    usage_ = bufferInfo.usage;
    const VkDeviceSize alignment = device->rtPipelineProperties.shaderGroupBaseAlignment;
    VkResult res;
    // Shader groups must start at addresses aligned to shaderGroupBaseAlignment, which a buffer's
    // ordinary memory requirements need not provide.
    if ((desc.flags & RenderBufferFlag::SHADER_BINDING_TABLE) && alignment > 0) {
        res = device->allocator->createBufferWithAlignment(bufferInfo, createInfo, alignment, &vk, &allocation,
                                                           &allocationInfo);
    } else {
        res = device->allocator->createBuffer(bufferInfo, createInfo, &vk, &allocation, &allocationInfo);
    }
    if (res != VK_SUCCESS) {
        printVulkanFailure("vmaCreateBuffer", res);
        // Both are cleared so that the destructor and map() see that there is nothing to release
        // or map.
        vk = VK_NULL_HANDLE;
        allocation = nullptr;
    }
}

VulkanBuffer::~VulkanBuffer() {
    if (vk != VK_NULL_HANDLE) {
        device->allocator->destroyBuffer(vk, allocation);
    }
}

// Maps the whole allocation; the subresource and range are ignored. It returns null on failure and
// once the device's simulated loss is reached, so callers must test the result.
void* VulkanBuffer::map(uint32_t, const RenderRange*) {
    if (device->simulatedLossReached()) {
        return nullptr;
    }
    if (allocation == nullptr) {
        return nullptr;
    }
    void* data = nullptr;
    VkResult res = device->allocator->mapMemory(allocation, &data);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vmaMapMemory", res);
        return nullptr;
    }
    return data;
}

// Goes with a map() that returned a pointer, one call for each.
void VulkanBuffer::unmap(uint32_t, const RenderRange*) { device->allocator->unmapMemory(allocation); }

std::unique_ptr<RenderBufferFormattedView> VulkanBuffer::createBufferFormattedView(RenderFormat format) {
    return std::make_unique<VulkanBufferFormattedView>(this, format);
}

// A result of 0 means that the buffer has no address.
uint64_t VulkanBuffer::getDeviceAddress() const {
    // Only buffers made with the address usage have one.
    if (vk == VK_NULL_HANDLE || device->fn.vkGetBufferDeviceAddressKHR == nullptr ||
        (usage_ & VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT) == 0) {
        return 0;
    }
    VkBufferDeviceAddressInfo info = makeVk<VkBufferDeviceAddressInfo>(VK_STRUCTURE_TYPE_BUFFER_DEVICE_ADDRESS_INFO);
    info.buffer = vk;
    return device->fn.vkGetBufferDeviceAddressKHR(device->vk, &info);
}

// Views the whole buffer as an array of texels, which needs a buffer made with the FORMATTED flag.
VulkanBufferFormattedView::VulkanBufferFormattedView(VulkanBuffer* bufferIn, RenderFormat format) : buffer(bufferIn) {
    if (buffer->vk == VK_NULL_HANDLE) {
        return;
    }
    VkBufferViewCreateInfo info = makeVk<VkBufferViewCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO);
    info.buffer = buffer->vk;
    info.format = toVk(format);
    if (info.format == VK_FORMAT_UNDEFINED) {
        fprintf(stderr, "vlarn: a buffer view with the format %u cannot be made.\n", uint32_t(format));
        return;
    }
    info.offset = 0;
    // Vulkan wants a multiple of the texel size: 1024 bytes of R32_FLOAT give 256 texels.
    info.range = buffer->desc.size;
    VkResult res = buffer->device->fn.vkCreateBufferView(buffer->device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateBufferView", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanBufferFormattedView::~VulkanBufferFormattedView() {
    if (vk != VK_NULL_HANDLE) {
        buffer->device->fn.vkDestroyBufferView(buffer->device->vk, vk, nullptr);
    }
}

} // namespace vlarn
