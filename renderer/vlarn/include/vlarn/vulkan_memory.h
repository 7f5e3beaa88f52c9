#pragma once
// A small device-memory allocator for the Vulkan backend: memory-type choice, pools that pin
// a memory type, buffers and images with memory of their own, and counted mapping.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "vlarn/vulkan_loader.h"

namespace vlarn {

enum class VulkanMemoryUsage : uint32_t {
    /// Only the required and preferred property flags decide.
    UNKNOWN = 0,
    /// The usage and host-access flags decide (device-local unless the host reads or writes it).
    AUTO = 1,
};

namespace VulkanAllocationFlag {
enum : uint32_t {
    NONE = 0x0,
    DEDICATED_MEMORY = 0x1,
    HOST_ACCESS_SEQUENTIAL_WRITE = 0x2,
    HOST_ACCESS_RANDOM = 0x4,
};
}

class VulkanMemoryPool;

struct VulkanAllocationCreateInfo {
    uint32_t flags = VulkanAllocationFlag::NONE;
    VulkanMemoryUsage usage = VulkanMemoryUsage::UNKNOWN;
    VkMemoryPropertyFlags requiredFlags = 0;
    VkMemoryPropertyFlags preferredFlags = 0;
    VulkanMemoryPool* pool = nullptr;
};

/// Where an allocation lives.
struct VulkanAllocationInfo {
    uint32_t memoryType = UINT32_MAX;
    VkDeviceMemory deviceMemory = VK_NULL_HANDLE;
    VkDeviceSize offset = 0;
    VkDeviceSize size = 0;
    void* mappedData = nullptr;
};

/// One block of device memory bound to one resource.
struct VulkanAllocation {
    VulkanAllocationInfo info;
    VulkanMemoryPool* pool = nullptr;
    uint32_t mapCount = 0;
};

struct VulkanPoolCreateInfo {
    uint32_t memoryTypeIndex = 0;
    uint32_t minBlockCount = 0;
    uint32_t maxBlockCount = 0;
    bool linearAlgorithm = false;
};

/// A pool pins the memory type of everything allocated from it.
class VulkanMemoryPool {
public:
    explicit VulkanMemoryPool(const VulkanPoolCreateInfo& info) : createInfo(info) {}
    VulkanPoolCreateInfo createInfo;
    std::atomic<uint32_t> allocationCount{0};
};

/// The memory-type choice used by the allocator: the first type allowed by `memoryTypeBits`
/// that has every required flag and the fewest missing preferred (and present unwanted) flags.
/// Host-visible memory is always host-coherent, as nothing flushes mapped ranges.
/// `bufferUsage` is the buffer's usage (0 for images); it tells a staging buffer from one the
/// device reads. Returns VK_ERROR_FEATURE_NOT_PRESENT when no type fits.
VkResult findMemoryTypeIndex(const VkPhysicalDeviceMemoryProperties& properties, uint32_t memoryTypeBits,
                             const VulkanAllocationCreateInfo& createInfo, VkBufferUsageFlags bufferUsage,
                             uint32_t* memoryTypeIndex);

struct VulkanAllocatorCreateInfo {
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkInstance instance = VK_NULL_HANDLE;
    uint32_t vulkanApiVersion = VK_API_VERSION_1_2;
    const VulkanInstanceFunctions* instanceFunctions = nullptr;
    const VulkanDeviceFunctions* deviceFunctions = nullptr;
    bool bufferDeviceAddress = false;
};

class VulkanAllocator {
public:
    static VkResult create(const VulkanAllocatorCreateInfo& info, VulkanAllocator** allocator);
    static void destroy(VulkanAllocator* allocator);

    const VkPhysicalDeviceMemoryProperties& memoryProperties() const { return memoryProperties_; }

    /// The memory type for a buffer of this create-info (its usage decides AUTO choices).
    VkResult findMemoryTypeIndexForBufferInfo(const VkBufferCreateInfo& bufferInfo,
                                              const VulkanAllocationCreateInfo& createInfo,
                                              uint32_t* memoryTypeIndex) const;

    VkResult createPool(const VulkanPoolCreateInfo& info, VulkanMemoryPool** pool);
    void destroyPool(VulkanMemoryPool* pool);

    VkResult createBuffer(const VkBufferCreateInfo& bufferInfo, const VulkanAllocationCreateInfo& createInfo,
                          VkBuffer* buffer, VulkanAllocation** allocation, VulkanAllocationInfo* allocationInfo);
    VkResult createBufferWithAlignment(const VkBufferCreateInfo& bufferInfo,
                                       const VulkanAllocationCreateInfo& createInfo, VkDeviceSize minAlignment,
                                       VkBuffer* buffer, VulkanAllocation** allocation,
                                       VulkanAllocationInfo* allocationInfo);
    void destroyBuffer(VkBuffer buffer, VulkanAllocation* allocation);

    VkResult createImage(const VkImageCreateInfo& imageInfo, const VulkanAllocationCreateInfo& createInfo,
                         VkImage* image, VulkanAllocation** allocation, VulkanAllocationInfo* allocationInfo);
    void destroyImage(VkImage image, VulkanAllocation* allocation);

    /// Maps the whole allocation; nested maps are counted and share one mapping.
    VkResult mapMemory(VulkanAllocation* allocation, void** data);
    void unmapMemory(VulkanAllocation* allocation);

    /// Allocations alive now (for leak checks).
    uint32_t allocationCount() const { return liveAllocations_.load(); }

private:
    VulkanAllocator() = default;
    VkResult allocate(const VkMemoryRequirements& requirements, const VulkanAllocationCreateInfo& createInfo,
                      VkBufferUsageFlags bufferUsage, bool deviceAddress, VkBuffer dedicatedBuffer,
                      VkImage dedicatedImage, VulkanAllocation** allocation);
    void free(VulkanAllocation* allocation);

    VulkanAllocatorCreateInfo info_;
    VkPhysicalDeviceMemoryProperties memoryProperties_ = {};
    std::mutex mapMutex_;
    std::atomic<uint32_t> liveAllocations_{0};
};

} // namespace vlarn
