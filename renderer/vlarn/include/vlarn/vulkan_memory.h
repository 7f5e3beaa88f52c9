#pragma once
// The device-memory allocator of the Vulkan backend: memory-type choice, blocks of device memory
// per memory type that buffers and images are sub-allocated from, pools with blocks of their own
// (bounded block counts, optionally the linear algorithm), dedicated memory where the driver
// prefers or requires it, and counted mapping of whole blocks.
//
// Locks: each block list (one per memory type, one per pool) guards its blocks and their ranges
// with its own mutex; `mapMutex_` guards the map counts and mapped pointers of blocks and
// dedicated allocations, and every use of a block's memory by another thread than the one that
// made it (mapping, unmapping and binding resources to it). No two are held together.
#include <atomic>
#include <cstdint>
#include <memory>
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
class VulkanMemoryBlock;
class VulkanBlockList;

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

/// A resource's memory: a range of a block, or device memory of its own (`block` null).
struct VulkanAllocation {
    VulkanAllocationInfo info;
    VulkanMemoryPool* pool = nullptr;
    VulkanMemoryBlock* block = nullptr;
    VulkanBlockList* list = nullptr;
    uint32_t mapCount = 0;
};

struct VulkanPoolCreateInfo {
    uint32_t memoryTypeIndex = 0;
    /// Blocks made with the pool and kept while it lives.
    uint32_t minBlockCount = 0;
    /// At most this many blocks (0: no bound).
    uint32_t maxBlockCount = 0;
    /// Each block is filled from its start on, each allocation after the last one; space freed
    /// comes back once nothing after it is left (a block left empty starts again).
    bool linearAlgorithm = false;
};

/// A pool pins the memory type of everything allocated from it and keeps its blocks apart.
class VulkanMemoryPool {
public:
    explicit VulkanMemoryPool(const VulkanPoolCreateInfo& info);
    ~VulkanMemoryPool();
    VulkanMemoryPool(const VulkanMemoryPool&) = delete;
    VulkanMemoryPool& operator=(const VulkanMemoryPool&) = delete;

    /// Blocks of device memory the pool holds now.
    uint32_t blockCount() const;

    VulkanPoolCreateInfo createInfo;
    std::atomic<uint32_t> allocationCount{0};
    std::unique_ptr<VulkanBlockList> blocks;
};

/// The memory-type choice used by the allocator: the first type allowed by `memoryTypeBits`
/// that has every required flag and the fewest missing preferred (and present unwanted) flags.
/// Host-visible memory is always host-coherent, as nothing flushes mapped ranges.
/// `bufferUsage` is the buffer's usage (0 for images); it tells a staging buffer from one the
/// device reads. Returns VK_ERROR_FEATURE_NOT_PRESENT when no type fits.
VkResult findMemoryTypeIndex(const VkPhysicalDeviceMemoryProperties& properties, uint32_t memoryTypeBits,
                             const VulkanAllocationCreateInfo& createInfo, VkBufferUsageFlags bufferUsage,
                             uint32_t* memoryTypeIndex);

/// The size of the blocks of a heap: an eighth of a heap of at most 1 GiB, else 256 MiB.
VkDeviceSize preferredBlockSize(VkDeviceSize heapSize);

struct VulkanAllocatorCreateInfo {
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkInstance instance = VK_NULL_HANDLE;
    uint32_t vulkanApiVersion = VK_API_VERSION_1_2;
    const VulkanInstanceFunctions* instanceFunctions = nullptr;
    const VulkanDeviceFunctions* deviceFunctions = nullptr;
    /// Blocks are allocated with device addresses, as buffers in them may ask for one.
    bool bufferDeviceAddress = false;
};

class VulkanAllocator {
public:
    static VkResult create(const VulkanAllocatorCreateInfo& info, VulkanAllocator** allocator);
    /// Frees every block; everything made from it must be gone.
    static void destroy(VulkanAllocator* allocator);

    const VkPhysicalDeviceMemoryProperties& memoryProperties() const { return memoryProperties_; }

    /// The memory type for a buffer of this create-info (its usage decides AUTO choices).
    VkResult findMemoryTypeIndexForBufferInfo(const VkBufferCreateInfo& bufferInfo,
                                              const VulkanAllocationCreateInfo& createInfo,
                                              uint32_t* memoryTypeIndex) const;

    /// Makes the pool's minimum of blocks; fails (nothing made) when one cannot be allocated.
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

    /// Maps the allocation (its block is mapped whole once); nested maps are counted and share
    /// one mapping.
    VkResult mapMemory(VulkanAllocation* allocation, void** data);
    void unmapMemory(VulkanAllocation* allocation);

    /// Allocations alive now (for leak checks).
    uint32_t allocationCount() const { return liveAllocations_.load(); }
    /// Device-memory objects alive now (blocks and dedicated allocations).
    uint32_t deviceMemoryCount() const { return deviceMemoryObjects_.load(); }

private:
    friend class VulkanBlockList;
    VulkanAllocator() = default;
    ~VulkanAllocator();
    /// What a resource asks of its memory.
    struct Request {
        VkMemoryRequirements requirements = {};
        bool prefersDedicated = false;
        bool requiresDedicated = false;
        /// Linear resources (buffers, linear images) or optimal images: kept in blocks apart
        /// when the device's buffer-image granularity is above 1.
        bool optimalImage = false;
        VkBufferUsageFlags bufferUsage = 0;
        VkBuffer buffer = VK_NULL_HANDLE;
        VkImage image = VK_NULL_HANDLE;
    };
    VkResult allocate(const Request& request, const VulkanAllocationCreateInfo& createInfo,
                      VulkanAllocation** allocation);
    VkResult allocateDedicated(const Request& request, uint32_t memoryType, VulkanMemoryPool* pool,
                               VulkanAllocation** allocation);
    /// vkAllocateMemory of `size` bytes of `memoryType`, for a dedicated resource when given.
    VkResult allocateDeviceMemory(VkDeviceSize size, uint32_t memoryType, VkBuffer dedicatedBuffer,
                                  VkImage dedicatedImage, VkDeviceMemory* memory);
    void freeDeviceMemory(VkDeviceMemory memory);
    void free(VulkanAllocation* allocation);
    /// Fills the request's requirements and dedicated wishes through `query`, a call of
    /// vkGet*MemoryRequirements2 given the requirements record.
    template <typename Query>
    void queryRequirements(Request& request, Query query);
    /// Allocates for the request and binds the resource (`bind`, under the map mutex for a
    /// block); on failure nothing is left allocated.
    template <typename Bind>
    VkResult placeResource(const Request& request, const VulkanAllocationCreateInfo& createInfo,
                           VulkanAllocation** allocation, VulkanAllocationInfo* allocationInfo, Bind bind);
    VulkanBlockList& defaultList(uint32_t memoryType);

    VulkanAllocatorCreateInfo info_;
    VkPhysicalDeviceMemoryProperties memoryProperties_ = {};
    VkDeviceSize bufferImageGranularity_ = 1;
    std::unique_ptr<VulkanBlockList> defaultLists_[VK_MAX_MEMORY_TYPES];
    std::mutex listsMutex_;
    std::mutex mapMutex_;
    std::atomic<uint32_t> liveAllocations_{0};
    std::atomic<uint32_t> deviceMemoryObjects_{0};
};

} // namespace vlarn
