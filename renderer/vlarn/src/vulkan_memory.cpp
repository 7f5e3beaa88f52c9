/*
 * Places buffers and images in device memory, sharing large vkAllocateMemory blocks among many
 * resources. A request is given a memory type, from its pool or by scoring the device's types, and
 * then either memory of its own or a range in a block list. Each list keeps its blocks and ranges
 * under its own mutex, while one allocator-wide mutex guards mapping, because a block is mapped
 * once for all its allocations. Creation runs resource, requirements, memory, bind, and undoes the
 * earlier steps if a later one fails. Allocations must be freed before their pool, and pools
 * before the allocator.
 */
#include "vlarn/vulkan_memory.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <vector>

namespace vlarn {

namespace {

// Types with these properties have special rules or costs, so they are skipped unless the caller
// requires that very property.
constexpr VkMemoryPropertyFlags UnwantedUnlessRequired =
    VK_MEMORY_PROPERTY_PROTECTED_BIT | VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT |
    VK_MEMORY_PROPERTY_DEVICE_COHERENT_BIT_AMD | VK_MEMORY_PROPERTY_DEVICE_UNCACHED_BIT_AMD;

} // namespace

// Collects required, preferred and unwanted properties, drops the types that lack a required one,
// and takes the cheapest of the rest. Without AUTO only the caller's own flags count.
// `memoryTypeIndex` is written only on success.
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
        // A usage of 0, as for images, counts as device access. A buffer with only TRANSFER_SRC is
        // staging; add VERTEX_BUFFER and it is not.
        const bool deviceAccess = bufferUsage == 0 || (bufferUsage & ~transferOnly) != 0;
        if (createInfo.flags & VulkanAllocationFlag::HOST_ACCESS_RANDOM) {
            required |= VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
            preferred |= VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
        } else if (createInfo.flags & VulkanAllocationFlag::HOST_ACCESS_SEQUENTIAL_WRITE) {
            required |= VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
            // Cached memory gains nothing for data the CPU only writes in sequence, so uncached
            // types score better.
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
    // A property that is both preferred and unwanted counts as preferred; otherwise it would cost
    // one point whether present or not.
    notPreferred &= ~preferred;

    uint32_t best = UINT32_MAX;
    int bestCost = 0;
    for (uint32_t i = 0; i < properties.memoryTypeCount; i++) {
        // Bit i of the mask says whether the resource may live in memory type i.
        if ((memoryTypeBits & (1u << i)) == 0) {
            continue;
        }
        const VkMemoryPropertyFlags flags = properties.memoryTypes[i].propertyFlags;
        if ((flags & required) != required || (flags & UnwantedUnlessRequired & ~required) != 0) {
            continue;
        }
        // One point for each preferred property that is absent and each unwanted one present. For
        // a uniform buffer written in sequence, a host-visible coherent type costs 1 for not being
        // device-local, the same type with caching costs 2, and a device-local one without caching
        // costs 0 and wins.
        const int cost = std::popcount(preferred & ~flags) + std::popcount(flags & notPreferred);
        // Strictly less, so the lower index wins a tie; Vulkan orders equivalent types with the
        // faster first.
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

// Heaps up to 1 GiB are split into eighths, so a 512 MiB heap gives 64 MiB blocks; larger heaps
// get 256 MiB. The lower bound of 1 avoids a size of zero for tiny heaps.
VkDeviceSize preferredBlockSize(VkDeviceSize heapSize) {
    constexpr VkDeviceSize GiB = VkDeviceSize(1) << 30;
    return heapSize <= GiB ? std::max<VkDeviceSize>(heapSize / 8, 1) : VkDeviceSize(256) << 20;
}

namespace {

// Rounds up by division, so the alignment need not be a power of two: 100 at 64 becomes 163 / 64 *
// 64 = 128.
VkDeviceSize alignUp(VkDeviceSize value, VkDeviceSize alignment) {
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

} // namespace

/// One vkAllocateMemory the allocations of a list share; guarded by its list's mutex (the map
/// count and pointer by the allocator's map mutex).
class VulkanMemoryBlock {
public:
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize size = 0;
    /// The kind of resources it holds (see `Request::optimalImage`): 0 none yet, 1 linear, 2 optimal.
    uint32_t kind = 0;
    // Number of live allocations in the block. At 0 the block forgets its kind and becomes a
    // candidate for release.
    uint32_t allocations = 0;
    /// Free ranges, offset to size (the general algorithm).
    std::map<VkDeviceSize, VkDeviceSize> freeRanges;
    /// Live ranges, offset to size (the linear algorithm).
    std::map<VkDeviceSize, VkDeviceSize> liveRanges;
    // Start of the whole block's mapping, null while unmapped. `mapCount` counts the allocations
    // that have a mapping open, not the calls to mapMemory.
    void* mapped = nullptr;
    uint32_t mapCount = 0;
};

/// The blocks of one memory type, or of one pool.
class VulkanBlockList {
public:
    // Without a pool the list is a default one: no minimum, no maximum, and the general algorithm.
    VulkanBlockList(VulkanAllocator& allocator, uint32_t memoryType, const VulkanPoolCreateInfo* pool)
        : allocator_(allocator), memoryType_(memoryType) {
        if (pool != nullptr) {
            pooled_ = true;
            minBlocks_ = pool->minBlockCount;
            maxBlocks_ = pool->maxBlockCount;
            linear_ = pool->linearAlgorithm;
        }
        const uint32_t heap = allocator.memoryProperties_.memoryTypes[memoryType].heapIndex;
        preferredSize_ = preferredBlockSize(allocator.memoryProperties_.memoryHeaps[heap].size);
    }
    // Releases the blocks whether or not allocations are still in them, so every allocation must
    // be freed first. It calls the allocator, which therefore must still exist.
    ~VulkanBlockList() {
        for (const std::unique_ptr<VulkanMemoryBlock>& block : blocks_) allocator_.freeDeviceMemory(block->memory);
    }
    VulkanBlockList(const VulkanBlockList&) = delete;
    VulkanBlockList& operator=(const VulkanBlockList&) = delete;

    // Passes no `needed` size, so addBlock does not try smaller blocks. If one fails, the blocks
    // already made are released when the list is destroyed.
    VkResult makeMinimumBlocks() {
        std::lock_guard lock(mutex_);
        while (blocks_.size() < minBlocks_) {
            VulkanMemoryBlock* block = nullptr;
            const VkResult res = addBlock(preferredSize_, &block);
            if (res != VK_SUCCESS) return res;
        }
        return VK_SUCCESS;
    }

    /// A range of `size` bytes at `alignment` in a block of `kind`, made when none has room.
    VkResult allocate(VkDeviceSize size, VkDeviceSize alignment, uint32_t kind, VulkanAllocation& out) {
        std::lock_guard lock(mutex_);
        VkDeviceSize offset = 0;
        // The first block with room is used, in order of creation, while the search inside a block
        // is for the best fit. An empty block has kind 0 and takes either kind.
        for (const std::unique_ptr<VulkanMemoryBlock>& block : blocks_) {
            if ((block->kind == 0 || block->kind == kind) && take(*block, size, alignment, offset)) {
                return place(*block, kind, offset, size, out);
            }
        }
        // A maximum of 0 means no limit.
        if (maxBlocks_ != 0 && blocks_.size() >= maxBlocks_) {
            fprintf(stderr,
                    "vlarn: a memory pool of memory type %u holds its maximum of %u blocks and none has room for "
                    "%llu bytes.\n",
                    memoryType_, maxBlocks_, static_cast<unsigned long long>(size));
            return VK_ERROR_OUT_OF_DEVICE_MEMORY;
        }
        VulkanMemoryBlock* block = nullptr;
        const VkResult res = addBlock(newBlockSize(size), &block, size);
        if (res != VK_SUCCESS) return res;
        // A new block starts at offset 0, which suits any alignment, and holds at least `size`
        // bytes.
        if (!take(*block, size, alignment, offset)) return VK_ERROR_OUT_OF_DEVICE_MEMORY;
        return place(*block, kind, offset, size, out);
    }

    // Gives the range back, and may release the whole block. The allocation's `block` pointer must
    // not be used after this call.
    void free(VulkanAllocation& allocation) {
        std::lock_guard lock(mutex_);
        VulkanMemoryBlock* block = allocation.block;
        const VkDeviceSize offset = allocation.info.offset, size = allocation.info.size;
        if (linear_) {
            block->liveRanges.erase(offset);
        } else {
            giveBack(*block, offset, size);
        }
        // While other allocations remain, the block keeps its kind and its other ranges.
        if (--block->allocations != 0) return;
        block->kind = 0;
        block->liveRanges.clear();
        // With nothing left inside, the block becomes one free range again, ready for either kind.
        block->freeRanges = {{0, block->size}};
        // One empty block is kept beyond the pool's minimum, so that a lone allocation made and
        // freed in turn does not allocate device memory each time.
        const size_t empty = size_t(std::count_if(blocks_.begin(), blocks_.end(),
                                                  [](const auto& b) { return b->allocations == 0; }));
        // The count includes the block just emptied, so it is released only if another empty one
        // exists and the pool stays at or above its minimum.
        if (empty > 1 && blocks_.size() > minBlocks_) {
            auto found = std::find_if(blocks_.begin(), blocks_.end(), [&](const auto& b) { return b.get() == block; });
            allocator_.freeDeviceMemory(block->memory);
            blocks_.erase(found);
        }
    }

    uint32_t blockCount() {
        std::lock_guard lock(mutex_);
        return uint32_t(blocks_.size());
    }

private:
    // New blocks of a memory type grow from an eighth of the preferred size (no smaller than
    // twice the request, no smaller than the largest block so far); one larger than the preferred
    // size holds it alone. Pools take the preferred size.
    VkDeviceSize newBlockSize(VkDeviceSize size) const {
        // With a preferred size of 256 MiB and no blocks, a 1 MiB request halves three times and
        // gets 32 MiB. With a 32 MiB block present the halving stops earlier and gives 64, then
        // 128, then 256. A 40 MiB first request gets 128, as 64 is less than twice 40.
        VkDeviceSize blockSize = preferredSize_;
        if (!pooled_) {
            VkDeviceSize largest = 0;
            for (const auto& block : blocks_) largest = std::max(largest, block->size);
            for (int i = 0; i < 3; i++) {
                const VkDeviceSize smaller = blockSize / 2;
                if (smaller <= largest || smaller < size * 2) break;
                blockSize = smaller;
            }
        }
        // A request above the preferred size gets a block of exactly its own size.
        return std::max(blockSize, size);
    }

    VkResult addBlock(VkDeviceSize size, VulkanMemoryBlock** out, VkDeviceSize needed = 0) {
        VkDeviceMemory memory = VK_NULL_HANDLE;
        VkResult res = allocator_.allocateDeviceMemory(size, memoryType_, VK_NULL_HANDLE, VK_NULL_HANDLE, &memory);
        // Short of memory, smaller blocks that still hold the request are tried.
        while (res != VK_SUCCESS && needed != 0 && !pooled_ && size / 2 >= needed) {
            // With 256 MiB refused and 100 needed, 128 is tried; 64 would be too small, so the
            // loop ends with the last error. Pools skip this, so their blocks keep the size asked
            // for.
            size /= 2;
            res = allocator_.allocateDeviceMemory(size, memoryType_, VK_NULL_HANDLE, VK_NULL_HANDLE, &memory);
        }
        if (res != VK_SUCCESS) return res;
        auto block = std::make_unique<VulkanMemoryBlock>();
        block->memory = memory;
        block->size = size;
        block->freeRanges = {{0, size}};
        *out = block.get();
        // Blocks are held by pointer, so `*out` and the pointers kept in allocations stay valid
        // when the vector grows.
        blocks_.push_back(std::move(block));
        return VK_SUCCESS;
    }

    // Finds room: after the last live range (linear), or the smallest free range that holds the
    // aligned request (general).
    bool take(VulkanMemoryBlock& block, VkDeviceSize size, VkDeviceSize alignment, VkDeviceSize& offset) const {
        if (linear_) {
            // Space freed before the last live range is not reused until the ranges after it are
            // gone. With ranges at 0 and 100 of 100 bytes each, freeing the first still leaves the
            // end at 200.
            const VkDeviceSize end = block.liveRanges.empty() ? 0 : block.liveRanges.rbegin()->first +
                                                                        block.liveRanges.rbegin()->second;
            offset = alignUp(end, alignment);
            // The offset is tested first because the unsigned subtraction would wrap if aligning
            // had pushed it past the block's end.
            return offset <= block.size && block.size - offset >= size;
        }
        auto best = block.freeRanges.end();
        for (auto it = block.freeRanges.begin(); it != block.freeRanges.end(); ++it) {
            const VkDeviceSize start = alignUp(it->first, alignment);
            // Alignment padding counts against the range: one of 60 bytes at 100, aligned to 64,
            // starts at 128 and has 32 left. The first test keeps the unsigned subtraction in the
            // second from wrapping.
            if (start - it->first > it->second || it->second - (start - it->first) < size) continue;
            if (best == block.freeRanges.end() || it->second < best->second) best = it;
            // A range that fits and is exactly this size cannot be bettered, so the search ends.
            if (it->second == size) break;
        }
        if (best == block.freeRanges.end()) return false;
        offset = alignUp(best->first, alignment);
        return true;
    }

    VkResult place(VulkanMemoryBlock& block, uint32_t kind, VkDeviceSize offset, VkDeviceSize size,
                   VulkanAllocation& out) {
        if (linear_) {
            block.liveRanges[offset] = size;
        } else {
            // Cut [offset, offset + size) out of the free range that holds it.
            auto range = std::prev(block.freeRanges.upper_bound(offset));
            const VkDeviceSize rangeStart = range->first, rangeEnd = range->first + range->second;
            block.freeRanges.erase(range);
            // Padding before the aligned offset stays free. Cutting 100 bytes at 256 from a range
            // of 1000 at 0 leaves 256 bytes at 0 and 644 at 356.
            if (offset > rangeStart) block.freeRanges[rangeStart] = offset - rangeStart;
            if (rangeEnd > offset + size) block.freeRanges[offset + size] = rangeEnd - (offset + size);
        }
        // The first allocation fixes the kind of an empty block; for later ones this writes the
        // value it already has.
        block.kind = kind;
        block.allocations++;
        out.block = &block;
        out.list = this;
        out.info.deviceMemory = block.memory;
        out.info.memoryType = memoryType_;
        out.info.offset = offset;
        out.info.size = size;
        return VK_SUCCESS;
    }

    // Joins the returned range with free neighbours on both sides, so no two free ranges ever
    // touch. With 100 bytes free at 0 and at 200, returning 100 at 100 leaves a single range of
    // 300 at 0.
    void giveBack(VulkanMemoryBlock& block, VkDeviceSize offset, VkDeviceSize size) {
        VkDeviceSize start = offset, end = offset + size;
        // The first free range at or after the end. Only this one can touch the returned range
        // from above.
        auto next = block.freeRanges.lower_bound(end);
        if (next != block.freeRanges.end() && next->first == end) {
            end += next->second;
            next = block.freeRanges.erase(next);
        }
        // Guards std::prev, which has no predecessor to go to when the map is empty or `next` is
        // its first entry.
        if (next != block.freeRanges.begin()) {
            auto before = std::prev(next);
            if (before->first + before->second == start) {
                start = before->first;
                block.freeRanges.erase(before);
            }
        }
        block.freeRanges[start] = end - start;
    }

    VulkanAllocator& allocator_;
    uint32_t memoryType_ = 0;
    VkDeviceSize preferredSize_ = 0;
    bool pooled_ = false;
    bool linear_ = false;
    uint32_t minBlocks_ = 0;
    uint32_t maxBlocks_ = 0;
    // Guards the vector and the ranges, kinds and counts of its blocks. It stays held during
    // vkAllocateMemory and vkFreeMemory, so threads wanting this list wait for the driver.
    std::mutex mutex_;
    std::vector<std::unique_ptr<VulkanMemoryBlock>> blocks_;
};

VulkanMemoryPool::VulkanMemoryPool(const VulkanPoolCreateInfo& info) : createInfo(info) {}
// Defined here because the pool owns its block list through a unique_ptr, which needs the complete
// VulkanBlockList type to delete it.
VulkanMemoryPool::~VulkanMemoryPool() = default;

uint32_t VulkanMemoryPool::blockCount() const { return blocks != nullptr ? blocks->blockCount() : 0; }

// Stores the description and later calls through the function tables it points to, so those must
// outlive the allocator. The output is null on failure.
VkResult VulkanAllocator::create(const VulkanAllocatorCreateInfo& info, VulkanAllocator** allocator) {
    *allocator = nullptr;
    if (info.device == VK_NULL_HANDLE || info.instanceFunctions == nullptr || info.deviceFunctions == nullptr) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    auto* result = new VulkanAllocator();
    result->info_ = info;
    info.instanceFunctions->vkGetPhysicalDeviceMemoryProperties(info.physicalDevice, &result->memoryProperties_);
    VkPhysicalDeviceProperties properties = {};
    info.instanceFunctions->vkGetPhysicalDeviceProperties(info.physicalDevice, &properties);
    // At least 1, so that a value of 1 can mean that linear and optimal resources may be
    // neighbours.
    result->bufferImageGranularity_ = std::max<VkDeviceSize>(properties.limits.bufferImageGranularity, 1);
    *allocator = result;
    return VK_SUCCESS;
}

void VulkanAllocator::destroy(VulkanAllocator* allocator) { delete allocator; }

// The lists free their blocks through this allocator, so they are emptied here, while all its
// members are still alive, and not during member destruction.
VulkanAllocator::~VulkanAllocator() {
    for (std::unique_ptr<VulkanBlockList>& list : defaultLists_) list.reset();
}

// Makes a throwaway buffer to learn which memory types the driver allows, and destroys it without
// binding memory. The index found can be used to describe a pool.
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
    // A minimum above the maximum is refused here because makeMinimumBlocks does not look at the
    // maximum. A maximum of 0 is unlimited and goes with any minimum.
    if (info.memoryTypeIndex >= memoryProperties_.memoryTypeCount ||
        (info.maxBlockCount != 0 && info.minBlockCount > info.maxBlockCount)) {
        return VK_ERROR_FEATURE_NOT_PRESENT;
    }
    auto result = std::make_unique<VulkanMemoryPool>(info);
    result->blocks = std::make_unique<VulkanBlockList>(*this, info.memoryTypeIndex, &info);
    const VkResult res = result->blocks->makeMinimumBlocks();
    // Returning destroys the pool, and with it any blocks already made.
    if (res != VK_SUCCESS) return res;
    *pool = result.release();
    return VK_SUCCESS;
}

// Allocations from the pool point to it and to its list, so they must be freed before this.
void VulkanAllocator::destroyPool(VulkanMemoryPool* pool) { delete pool; }

// Makes the list of a memory type on first use, under a lock so that two threads cannot both make
// it. The reference remains valid after the lock is released, because the lists are dropped only
// in the allocator's destructor.
VulkanBlockList& VulkanAllocator::defaultList(uint32_t memoryType) {
    std::lock_guard lock(listsMutex_);
    std::unique_ptr<VulkanBlockList>& list = defaultLists_[memoryType];
    if (list == nullptr) list = std::make_unique<VulkanBlockList>(*this, memoryType, nullptr);
    return *list;
}

// The one place where device memory is allocated, for blocks and dedicated memory alike. At most
// one of the two resource handles is set, and both are null for a block. The object count rises
// only on success, matching freeDeviceMemory.
VkResult VulkanAllocator::allocateDeviceMemory(VkDeviceSize size, uint32_t memoryType, VkBuffer dedicatedBuffer,
                                               VkImage dedicatedImage, VkDeviceMemory* memory) {
    VkMemoryAllocateInfo allocateInfo = makeVk<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    allocateInfo.allocationSize = size;
    allocateInfo.memoryTypeIndex = memoryType;
    // Points to the link to fill next, so each optional structure is chained whether or not the
    // one before it was. The structures are locals of the function and so live until the Vulkan
    // call.
    const void** next = &allocateInfo.pNext;
    VkMemoryAllocateFlagsInfo flagsInfo = makeVk<VkMemoryAllocateFlagsInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_FLAGS_INFO);
    // Any buffer in the memory may ask for its address; images do not need it.
    if (info_.bufferDeviceAddress && dedicatedImage == VK_NULL_HANDLE) {
        flagsInfo.flags = VK_MEMORY_ALLOCATE_DEVICE_ADDRESS_BIT;
        *next = &flagsInfo;
        next = &flagsInfo.pNext;
    }
    VkMemoryDedicatedAllocateInfo dedicatedInfo =
        makeVk<VkMemoryDedicatedAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_DEDICATED_ALLOCATE_INFO);
    if (dedicatedBuffer != VK_NULL_HANDLE || dedicatedImage != VK_NULL_HANDLE) {
        dedicatedInfo.buffer = dedicatedBuffer;
        dedicatedInfo.image = dedicatedImage;
        *next = &dedicatedInfo;
        next = &dedicatedInfo.pNext;
    }
    const VkResult res = info_.deviceFunctions->vkAllocateMemory(info_.device, &allocateInfo, nullptr, memory);
    if (res == VK_SUCCESS) deviceMemoryObjects_++;
    return res;
}

void VulkanAllocator::freeDeviceMemory(VkDeviceMemory memory) {
    info_.deviceFunctions->vkFreeMemory(info_.device, memory, nullptr);
    deviceMemoryObjects_--;
}

// Chooses the memory type and then hands over to allocateDedicated or to a block list. A pool's
// type is fixed, so the usage and property flags of `createInfo` have no effect there, and a
// resource that cannot use the type is refused. `allocation` is null on any failure.
VkResult VulkanAllocator::allocate(const Request& request, const VulkanAllocationCreateInfo& createInfo,
                                   VulkanAllocation** allocation) {
    *allocation = nullptr;
    VulkanMemoryPool* pool = createInfo.pool;
    uint32_t memoryType = UINT32_MAX;
    if (pool != nullptr) {
        memoryType = pool->createInfo.memoryTypeIndex;
        if ((request.requirements.memoryTypeBits & (1u << memoryType)) == 0) {
            return VK_ERROR_FEATURE_NOT_PRESENT;
        }
    } else {
        VkResult res = findMemoryTypeIndex(memoryProperties_, request.requirements.memoryTypeBits, createInfo,
                                           request.bufferUsage, &memoryType);
        if (res != VK_SUCCESS) {
            return res;
        }
    }
    // Memory of its own when asked for (committed), when the driver requires it, or, outside
    // pools (whose blocks are meant to hold their resources), when the driver prefers it.
    const bool dedicated = (createInfo.flags & VulkanAllocationFlag::DEDICATED_MEMORY) != 0 ||
                           request.requiresDedicated || (pool == nullptr && request.prefersDedicated);
    if (dedicated) return allocateDedicated(request, memoryType, pool, allocation);

    VulkanBlockList& list = pool != nullptr ? *pool->blocks : defaultList(memoryType);
    // Vulkan wants linear and optimal resources kept `bufferImageGranularity` bytes apart. Giving
    // each kind its own blocks meets that without checking neighbours. With a granularity of 1
    // everything counts as kind 1 and shares blocks.
    const uint32_t kind = bufferImageGranularity_ > 1 && request.optimalImage ? 2 : 1;
    auto result = std::make_unique<VulkanAllocation>();
    const VkDeviceSize alignment = std::max<VkDeviceSize>(request.requirements.alignment, 1);
    const VkResult res = list.allocate(request.requirements.size, alignment, kind, *result);
    if (res != VK_SUCCESS) return res;
    // Counted only after the list has succeeded, so the early returns have nothing to undo.
    result->pool = pool;
    if (pool != nullptr) pool->allocationCount++;
    liveAllocations_++;
    *allocation = result.release();
    return VK_SUCCESS;
}

// Leaves `block` and `list` unset, which is how free, mapMemory and unmapMemory recognise memory
// of its own. Inside a pool it raises the allocation count but is no block, so it does not count
// towards the pool's maximum.
VkResult VulkanAllocator::allocateDedicated(const Request& request, uint32_t memoryType, VulkanMemoryPool* pool,
                                            VulkanAllocation** allocation) {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    const VkResult res =
        allocateDeviceMemory(request.requirements.size, memoryType, request.buffer, request.image, &memory);
    if (res != VK_SUCCESS) return res;
    auto* result = new VulkanAllocation();
    result->info.memoryType = memoryType;
    result->info.deviceMemory = memory;
    result->info.offset = 0;
    result->info.size = request.requirements.size;
    result->pool = pool;
    if (pool != nullptr) pool->allocationCount++;
    liveAllocations_++;
    *allocation = result;
    return VK_SUCCESS;
}

// Unmaps first, then gives back the memory, then updates the counts. The order matters because the
// list may destroy the block, which the unmapping still reads. Null is accepted and does nothing,
// which the failure paths rely on.
void VulkanAllocator::free(VulkanAllocation* allocation) {
    if (allocation == nullptr) {
        return;
    }
    // A mapping left open ends with the allocation.
    {
        std::lock_guard lock(mapMutex_);
        VulkanMemoryBlock* block = allocation->block;
        // However often the allocation was mapped, it holds one count on its block. Dedicated
        // memory needs no unmapping here, since vkFreeMemory ends its mapping.
        if (block != nullptr && allocation->mapCount > 0 && --block->mapCount == 0) {
            info_.deviceFunctions->vkUnmapMemory(info_.device, block->memory);
            block->mapped = nullptr;
        }
        allocation->mapCount = 0;
    }
    if (allocation->list != nullptr) {
        allocation->list->free(*allocation);
    } else {
        freeDeviceMemory(allocation->info.deviceMemory);
    }
    if (allocation->pool != nullptr) {
        allocation->pool->allocationCount--;
    }
    liveAllocations_--;
    delete allocation;
}

// `query` fills the chained structures, so one call gives the size, alignment and type bits and
// also tells whether the driver prefers or requires dedicated memory. Without the newer entry
// points callers skip this, and the driver's wishes stay unknown.
template <typename Query>
void VulkanAllocator::queryRequirements(Request& request, Query query) {
    VkMemoryDedicatedRequirements dedicated =
        makeVk<VkMemoryDedicatedRequirements>(VK_STRUCTURE_TYPE_MEMORY_DEDICATED_REQUIREMENTS);
    VkMemoryRequirements2 requirements = makeVk<VkMemoryRequirements2>(VK_STRUCTURE_TYPE_MEMORY_REQUIREMENTS_2);
    requirements.pNext = &dedicated;
    query(&requirements);
    request.requirements = requirements.memoryRequirements;
    request.prefersDedicated = dedicated.prefersDedicatedAllocation == VK_TRUE;
    request.requiresDedicated = dedicated.requiresDedicatedAllocation == VK_TRUE;
}

// The step shared by buffers and images: allocate, then let `bind` attach the resource. On failure
// the memory is freed and `allocation` is null, but the resource itself is left for the caller to
// destroy. `allocationInfo` may be null and is written only on success.
template <typename Bind>
VkResult VulkanAllocator::placeResource(const Request& request, const VulkanAllocationCreateInfo& createInfo,
                                        VulkanAllocation** allocation, VulkanAllocationInfo* allocationInfo,
                                        Bind bind) {
    VkResult res = allocate(request, createInfo, allocation);
    if (res == VK_SUCCESS) {
        // Dedicated memory is not yet known to any other thread, so binding it needs no lock.
        if ((*allocation)->block == nullptr) {
            res = bind(**allocation);
        } else {
            // A block's memory is mapped and unmapped by other threads: binding reads it.
            std::lock_guard lock(mapMutex_);
            res = bind(**allocation);
        }
    }
    if (res != VK_SUCCESS) {
        // Null if it was the allocation that failed, which free ignores.
        free(*allocation);
        *allocation = nullptr;
        return res;
    }
    if (allocationInfo != nullptr) *allocationInfo = (*allocation)->info;
    return VK_SUCCESS;
}

// An alignment of 1 adds nothing to what the driver asks for.
VkResult VulkanAllocator::createBuffer(const VkBufferCreateInfo& bufferInfo,
                                       const VulkanAllocationCreateInfo& createInfo, VkBuffer* buffer,
                                       VulkanAllocation** allocation, VulkanAllocationInfo* allocationInfo) {
    return createBufferWithAlignment(bufferInfo, createInfo, 1, buffer, allocation, allocationInfo);
}

// On failure both outputs are null and nothing is left behind, whichever step failed.
VkResult VulkanAllocator::createBufferWithAlignment(const VkBufferCreateInfo& bufferInfo,
                                                    const VulkanAllocationCreateInfo& createInfo,
                                                    VkDeviceSize minAlignment, VkBuffer* buffer,
                                                    VulkanAllocation** allocation,
                                                    VulkanAllocationInfo* allocationInfo) {
    const VulkanDeviceFunctions& fn = *info_.deviceFunctions;
    *buffer = VK_NULL_HANDLE;
    *allocation = nullptr;
    // A power of two has a single bit set, so 256 & 255 is 0 while 48 & 47 is 32 and is refused.
    // Zero is let through and has no effect.
    if (minAlignment != 0 && (minAlignment & (minAlignment - 1)) != 0) {
        return VK_ERROR_VALIDATION_FAILED_EXT;
    }
    VkResult res = fn.vkCreateBuffer(info_.device, &bufferInfo, nullptr, buffer);
    if (res != VK_SUCCESS) {
        *buffer = VK_NULL_HANDLE;
        return res;
    }
    Request request;
    request.bufferUsage = bufferInfo.usage;
    request.buffer = *buffer;
    if (fn.vkGetBufferMemoryRequirements2 != nullptr) {
        VkBufferMemoryRequirementsInfo2 query =
            makeVk<VkBufferMemoryRequirementsInfo2>(VK_STRUCTURE_TYPE_BUFFER_MEMORY_REQUIREMENTS_INFO_2);
        query.buffer = *buffer;
        queryRequirements(request,
                          [&](VkMemoryRequirements2* r) { fn.vkGetBufferMemoryRequirements2(info_.device, &query, r); });
    } else {
        fn.vkGetBufferMemoryRequirements(info_.device, *buffer, &request.requirements);
    }
    // The stricter of the two wins: a driver's 16 and a minimum of 256 give 256. Both are powers
    // of two, so the larger is a multiple of the smaller.
    request.requirements.alignment = std::max(request.requirements.alignment, minAlignment);
    res = placeResource(
        request, createInfo, allocation, allocationInfo,
        [&](const VulkanAllocation& a) {
            return fn.vkBindBufferMemory(info_.device, *buffer, a.info.deviceMemory, a.info.offset);
        });
    // placeResource has already freed the memory, so only the buffer remains to be undone.
    if (res != VK_SUCCESS) {
        fn.vkDestroyBuffer(info_.device, *buffer, nullptr);
        *buffer = VK_NULL_HANDLE;
    }
    return res;
}

// The buffer goes before the memory it is bound to. Either argument may be null.
void VulkanAllocator::destroyBuffer(VkBuffer buffer, VulkanAllocation* allocation) {
    if (buffer != VK_NULL_HANDLE) {
        info_.deviceFunctions->vkDestroyBuffer(info_.device, buffer, nullptr);
    }
    free(allocation);
}

// Follows the same steps and the same failure rule as createBufferWithAlignment. It leaves the
// buffer usage at its default, since an image has none to give to the memory type search.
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
    Request request;
    request.image = *image;
    // Any tiling other than linear counts as optimal and decides which kind of block the image may
    // share.
    request.optimalImage = imageInfo.tiling != VK_IMAGE_TILING_LINEAR;
    if (fn.vkGetImageMemoryRequirements2 != nullptr) {
        VkImageMemoryRequirementsInfo2 query =
            makeVk<VkImageMemoryRequirementsInfo2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_REQUIREMENTS_INFO_2);
        query.image = *image;
        queryRequirements(request,
                          [&](VkMemoryRequirements2* r) { fn.vkGetImageMemoryRequirements2(info_.device, &query, r); });
    } else {
        fn.vkGetImageMemoryRequirements(info_.device, *image, &request.requirements);
    }
    res = placeResource(
        request, createInfo, allocation, allocationInfo,
        [&](const VulkanAllocation& a) {
            return fn.vkBindImageMemory(info_.device, *image, a.info.deviceMemory, a.info.offset);
        });
    if (res != VK_SUCCESS) {
        fn.vkDestroyImage(info_.device, *image, nullptr);
        *image = VK_NULL_HANDLE;
    }
    return res;
}

void VulkanAllocator::destroyImage(VkImage image, VulkanAllocation* allocation) {
    if (image != VK_NULL_HANDLE) {
        info_.deviceFunctions->vkDestroyImage(info_.device, image, nullptr);
    }
    free(allocation);
}

// Mappings nest: each successful call needs its own unmapMemory, and repeated calls return the
// same pointer. The pointer is that of the allocation, not of its block. Memory that is not
// host-visible is refused before any state changes.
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
    // Only the first mapping of an allocation touches the device memory or the block's count.
    if (allocation->mapCount == 0) {
        VulkanMemoryBlock* block = allocation->block;
        if (block == nullptr) {
            void* mapped = nullptr;
            VkResult res = info_.deviceFunctions->vkMapMemory(info_.device, allocation->info.deviceMemory, 0,
                                                              VK_WHOLE_SIZE, 0, &mapped);
            if (res != VK_SUCCESS) {
                return res;
            }
            allocation->info.mappedData = mapped;
        } else {
            // A block is mapped whole once, for every allocation in it.
            if (block->mapCount == 0) {
                VkResult res = info_.deviceFunctions->vkMapMemory(info_.device, block->memory, 0, VK_WHOLE_SIZE, 0,
                                                                  &block->mapped);
                if (res != VK_SUCCESS) {
                    block->mapped = nullptr;
                    return res;
                }
            }
            block->mapCount++;
            // The mapping starts at the block's first byte, so the allocation's offset is added:
            // an allocation at 4096 gets the block's pointer plus 4096.
            allocation->info.mappedData = static_cast<uint8_t*>(block->mapped) + allocation->info.offset;
        }
    }
    allocation->mapCount++;
    *data = allocation->info.mappedData;
    return VK_SUCCESS;
}

// Undoes one mapMemory call; a call without an open mapping does nothing. The pointer stays valid
// until the last matching call.
void VulkanAllocator::unmapMemory(VulkanAllocation* allocation) {
    if (allocation == nullptr) {
        return;
    }
    std::lock_guard lock(mapMutex_);
    if (allocation->mapCount == 0) {
        return;
    }
    if (--allocation->mapCount == 0) {
        allocation->info.mappedData = nullptr;
        VulkanMemoryBlock* block = allocation->block;
        if (block == nullptr) {
            info_.deviceFunctions->vkUnmapMemory(info_.device, allocation->info.deviceMemory);
        } else if (--block->mapCount == 0) {
            info_.deviceFunctions->vkUnmapMemory(info_.device, block->memory);
            block->mapped = nullptr;
        }
    }
}

} // namespace vlarn
