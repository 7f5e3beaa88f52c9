#include "vlarn/vulkan_memory.h"

#include <bit>

namespace vlarn {

namespace {

constexpr VkMemoryPropertyFlags UnwantedUnlessRequired =
    VK_MEMORY_PROPERTY_PROTECTED_BIT | VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT |
    VK_MEMORY_PROPERTY_DEVICE_COHERENT_BIT_AMD | VK_MEMORY_PROPERTY_DEVICE_UNCACHED_BIT_AMD;

} // namespace

VkResult findMemoryTypeIndex(const VkPhysicalDeviceMemoryProperties& properties, uint32_t memoryTypeBits,
                             const VulkanAllocationCreateInfo& createInfo, VkBufferUsageFlags bufferUsage,
                             uint32_t* memoryTypeIndex) {
    VkMemoryPropertyFlags required = createInfo.requiredFlags;
    VkMemoryPropertyFlags preferred = createInfo.preferredFlags;
    VkMemoryPropertyFlags notPreferred = 0;

    if (createInfo.usage == VulkanMemoryUsage::AUTO) {
        // A buffer used only for transfers is a staging buffer; anything else (or an
        // unknown use) is read by the device.
        const VkBufferUsageFlags transferOnly = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        const bool deviceAccess = bufferUsage == 0 || (bufferUsage & ~transferOnly) != 0;
        if (createInfo.flags & VulkanAllocationFlag::HOST_ACCESS_RANDOM) {
            required |= VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
            preferred |= VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
        } else if (createInfo.flags & VulkanAllocationFlag::HOST_ACCESS_SEQUENTIAL_WRITE) {
            required |= VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
            notPreferred |= VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
            if (deviceAccess) {
                preferred |= VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
            } else {
                notPreferred |= VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
            }
        } else {
            preferred |= VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
            notPreferred |= VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        }
    }
    // Mapped memory is never flushed, so host-visible memory must be coherent.
    if (required & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) {
        required |= VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    }
    notPreferred &= ~preferred;

    uint32_t best = UINT32_MAX;
    int bestCost = 0;
    for (uint32_t i = 0; i < properties.memoryTypeCount; i++) {
        if ((memoryTypeBits & (1u << i)) == 0) {
            continue;
        }
        const VkMemoryPropertyFlags flags = properties.memoryTypes[i].propertyFlags;
        if ((flags & required) != required || (flags & UnwantedUnlessRequired & ~required) != 0) {
            continue;
        }
        const int cost = std::popcount(preferred & ~flags) + std::popcount(flags & notPreferred);
        if (best == UINT32_MAX || cost < bestCost) {
            best = i;
            bestCost = cost;
        }
    }
    if (best == UINT32_MAX) {
        return VK_ERROR_FEATURE_NOT_PRESENT;
    }
    *memoryTypeIndex = best;
    return VK_SUCCESS;
}

VkResult VulkanAllocator::create(const VulkanAllocatorCreateInfo& info, VulkanAllocator** allocator) {
    *allocator = nullptr;
    if (info.device == VK_NULL_HANDLE || info.instanceFunctions == nullptr || info.deviceFunctions == nullptr) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    auto* result = new VulkanAllocator();
    result->info_ = info;
    info.instanceFunctions->vkGetPhysicalDeviceMemoryProperties(info.physicalDevice, &result->memoryProperties_);
    *allocator = result;
    return VK_SUCCESS;
}

void VulkanAllocator::destroy(VulkanAllocator* allocator) { delete allocator; }

VkResult VulkanAllocator::findMemoryTypeIndexForBufferInfo(const VkBufferCreateInfo& bufferInfo,
                                                           const VulkanAllocationCreateInfo& createInfo,
                                                           uint32_t* memoryTypeIndex) const {
    const VulkanDeviceFunctions& fn = *info_.deviceFunctions;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkResult res = fn.vkCreateBuffer(info_.device, &bufferInfo, nullptr, &buffer);
    if (res != VK_SUCCESS) {
        return res;
    }
    VkMemoryRequirements requirements = {};
    fn.vkGetBufferMemoryRequirements(info_.device, buffer, &requirements);
    fn.vkDestroyBuffer(info_.device, buffer, nullptr);
    return findMemoryTypeIndex(memoryProperties_, requirements.memoryTypeBits, createInfo, bufferInfo.usage,
                               memoryTypeIndex);
}

VkResult VulkanAllocator::createPool(const VulkanPoolCreateInfo& info, VulkanMemoryPool** pool) {
    *pool = nullptr;
    if (info.memoryTypeIndex >= memoryProperties_.memoryTypeCount) {
        return VK_ERROR_FEATURE_NOT_PRESENT;
    }
    // Every allocation has memory of its own, so the block counts bound nothing yet; the
    // pool pins the memory type.
    *pool = new VulkanMemoryPool(info);
    return VK_SUCCESS;
}

void VulkanAllocator::destroyPool(VulkanMemoryPool* pool) { delete pool; }

VkResult VulkanAllocator::allocate(const VkMemoryRequirements& requirements,
                                   const VulkanAllocationCreateInfo& createInfo, VkBufferUsageFlags bufferUsage,
                                   bool deviceAddress, VkBuffer dedicatedBuffer, VkImage dedicatedImage,
                                   VulkanAllocation** allocation) {
    *allocation = nullptr;
    uint32_t memoryType = UINT32_MAX;
    if (createInfo.pool != nullptr) {
        memoryType = createInfo.pool->createInfo.memoryTypeIndex;
        if ((requirements.memoryTypeBits & (1u << memoryType)) == 0) {
            return VK_ERROR_FEATURE_NOT_PRESENT;
        }
    } else {
        VkResult res = findMemoryTypeIndex(memoryProperties_, requirements.memoryTypeBits, createInfo, bufferUsage,
                                           &memoryType);
        if (res != VK_SUCCESS) {
            return res;
        }
    }

    VkMemoryAllocateInfo allocateInfo = makeVk<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    allocateInfo.allocationSize = requirements.size;
    allocateInfo.memoryTypeIndex = memoryType;
    const void** next = &allocateInfo.pNext;
    VkMemoryAllocateFlagsInfo flagsInfo = makeVk<VkMemoryAllocateFlagsInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_FLAGS_INFO);
    if (deviceAddress) {
        flagsInfo.flags = VK_MEMORY_ALLOCATE_DEVICE_ADDRESS_BIT;
        *next = &flagsInfo;
        next = &flagsInfo.pNext;
    }
    VkMemoryDedicatedAllocateInfo dedicatedInfo = makeVk<VkMemoryDedicatedAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_DEDICATED_ALLOCATE_INFO);
    if (createInfo.flags & VulkanAllocationFlag::DEDICATED_MEMORY) {
        dedicatedInfo.buffer = dedicatedBuffer;
        dedicatedInfo.image = dedicatedImage;
        *next = &dedicatedInfo;
        next = &dedicatedInfo.pNext;
    }

    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkResult res = info_.deviceFunctions->vkAllocateMemory(info_.device, &allocateInfo, nullptr, &memory);
    if (res != VK_SUCCESS) {
        return res;
    }
    auto* result = new VulkanAllocation();
    result->info.memoryType = memoryType;
    result->info.deviceMemory = memory;
    result->info.offset = 0;
    result->info.size = requirements.size;
    result->pool = createInfo.pool;
    if (createInfo.pool != nullptr) {
        createInfo.pool->allocationCount++;
    }
    liveAllocations_++;
    *allocation = result;
    return VK_SUCCESS;
}

void VulkanAllocator::free(VulkanAllocation* allocation) {
    if (allocation == nullptr) {
        return;
    }
    info_.deviceFunctions->vkFreeMemory(info_.device, allocation->info.deviceMemory, nullptr);
    if (allocation->pool != nullptr) {
        allocation->pool->allocationCount--;
    }
    liveAllocations_--;
    delete allocation;
}

VkResult VulkanAllocator::createBuffer(const VkBufferCreateInfo& bufferInfo,
                                       const VulkanAllocationCreateInfo& createInfo, VkBuffer* buffer,
                                       VulkanAllocation** allocation, VulkanAllocationInfo* allocationInfo) {
    return createBufferWithAlignment(bufferInfo, createInfo, 1, buffer, allocation, allocationInfo);
}

VkResult VulkanAllocator::createBufferWithAlignment(const VkBufferCreateInfo& bufferInfo,
                                                    const VulkanAllocationCreateInfo& createInfo,
                                                    VkDeviceSize minAlignment, VkBuffer* buffer,
                                                    VulkanAllocation** allocation,
                                                    VulkanAllocationInfo* allocationInfo) {
    const VulkanDeviceFunctions& fn = *info_.deviceFunctions;
    *buffer = VK_NULL_HANDLE;
    *allocation = nullptr;
    if (minAlignment != 0 && (minAlignment & (minAlignment - 1)) != 0) {
        return VK_ERROR_VALIDATION_FAILED_EXT;
    }
    VkResult res = fn.vkCreateBuffer(info_.device, &bufferInfo, nullptr, buffer);
    if (res != VK_SUCCESS) {
        *buffer = VK_NULL_HANDLE;
        return res;
    }
    VkMemoryRequirements requirements = {};
    fn.vkGetBufferMemoryRequirements(info_.device, *buffer, &requirements);
    // Each buffer starts at offset 0 of its own memory, which meets any alignment.
    const bool deviceAddress =
        info_.bufferDeviceAddress && (bufferInfo.usage & VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT) != 0;
    res = allocate(requirements, createInfo, bufferInfo.usage, deviceAddress, *buffer, VK_NULL_HANDLE, allocation);
    if (res == VK_SUCCESS) {
        res = fn.vkBindBufferMemory(info_.device, *buffer, (*allocation)->info.deviceMemory, 0);
    }
    if (res != VK_SUCCESS) {
        free(*allocation);
        fn.vkDestroyBuffer(info_.device, *buffer, nullptr);
        *buffer = VK_NULL_HANDLE;
        *allocation = nullptr;
        return res;
    }
    if (allocationInfo != nullptr) {
        *allocationInfo = (*allocation)->info;
    }
    return VK_SUCCESS;
}

void VulkanAllocator::destroyBuffer(VkBuffer buffer, VulkanAllocation* allocation) {
    if (buffer != VK_NULL_HANDLE) {
        info_.deviceFunctions->vkDestroyBuffer(info_.device, buffer, nullptr);
    }
    free(allocation);
}

VkResult VulkanAllocator::createImage(const VkImageCreateInfo& imageInfo, const VulkanAllocationCreateInfo& createInfo,
                                      VkImage* image, VulkanAllocation** allocation,
                                      VulkanAllocationInfo* allocationInfo) {
    const VulkanDeviceFunctions& fn = *info_.deviceFunctions;
    *image = VK_NULL_HANDLE;
    *allocation = nullptr;
    VkResult res = fn.vkCreateImage(info_.device, &imageInfo, nullptr, image);
    if (res != VK_SUCCESS) {
        *image = VK_NULL_HANDLE;
        return res;
    }
    VkMemoryRequirements requirements = {};
    fn.vkGetImageMemoryRequirements(info_.device, *image, &requirements);
    res = allocate(requirements, createInfo, 0, false, VK_NULL_HANDLE, *image, allocation);
    if (res == VK_SUCCESS) {
        res = fn.vkBindImageMemory(info_.device, *image, (*allocation)->info.deviceMemory, 0);
    }
    if (res != VK_SUCCESS) {
        free(*allocation);
        fn.vkDestroyImage(info_.device, *image, nullptr);
        *image = VK_NULL_HANDLE;
        *allocation = nullptr;
        return res;
    }
    if (allocationInfo != nullptr) {
        *allocationInfo = (*allocation)->info;
    }
    return VK_SUCCESS;
}

void VulkanAllocator::destroyImage(VkImage image, VulkanAllocation* allocation) {
    if (image != VK_NULL_HANDLE) {
        info_.deviceFunctions->vkDestroyImage(info_.device, image, nullptr);
    }
    free(allocation);
}

VkResult VulkanAllocator::mapMemory(VulkanAllocation* allocation, void** data) {
    *data = nullptr;
    if (allocation == nullptr) {
        return VK_ERROR_MEMORY_MAP_FAILED;
    }
    const VkMemoryPropertyFlags flags = memoryProperties_.memoryTypes[allocation->info.memoryType].propertyFlags;
    if ((flags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) == 0) {
        return VK_ERROR_MEMORY_MAP_FAILED;
    }
    std::lock_guard lock(mapMutex_);
    if (allocation->mapCount == 0) {
        void* mapped = nullptr;
        VkResult res = info_.deviceFunctions->vkMapMemory(info_.device, allocation->info.deviceMemory, 0,
                                                          VK_WHOLE_SIZE, 0, &mapped);
        if (res != VK_SUCCESS) {
            return res;
        }
        allocation->info.mappedData = mapped;
    }
    allocation->mapCount++;
    *data = allocation->info.mappedData;
    return VK_SUCCESS;
}

void VulkanAllocator::unmapMemory(VulkanAllocation* allocation) {
    if (allocation == nullptr) {
        return;
    }
    std::lock_guard lock(mapMutex_);
    if (allocation->mapCount == 0) {
        return;
    }
    if (--allocation->mapCount == 0) {
        info_.deviceFunctions->vkUnmapMemory(info_.device, allocation->info.deviceMemory);
        allocation->info.mappedData = nullptr;
    }
}

} // namespace vlarn
