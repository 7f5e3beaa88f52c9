/*
 * Picks a queue of the device for each command queue object, submits recorded command lists to it,
 * and waits on fences from the CPU. Queue assignment goes through the device's family table under
 * one device-wide mutex, while submission takes the mutex of the assigned queue. A typical frame
 * passes command lists, semaphores and a fence to executeCommandLists, then blocks in
 * waitForCommandFence, which also rearms the fence for the next submission. Failed Vulkan calls
 * are printed, not returned to the caller. The pool at the end chooses a memory type from the heap
 * type and creates buffers and textures that refer back to it.
 */
#include "vlarn/vulkan_command_queue.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "vlarn/vulkan_buffer.h"
#include "vlarn/vulkan_command_list.h"
#include "vlarn/vulkan_common.h"
#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_swap_chain.h"
#include "vlarn/vulkan_texture.h"

namespace vlarn {

// Command queue.

VulkanCommandQueue::VulkanCommandQueue(VulkanDevice* deviceIn, RenderCommandListType typeIn)
    : device(deviceIn), type(typeIn) {
    switch (type) {
    case RenderCommandListType::COPY: familySlot_ = VulkanDevice::CopyFamily; break;
    case RenderCommandListType::COMPUTE: familySlot_ = VulkanDevice::ComputeFamily; break;
    // Any type other than COPY or COMPUTE lands on the graphics family.
    default: familySlot_ = VulkanDevice::GraphicsFamily; break;
    }
    familyIndex = device->queueFamilyIndices[familySlot_];
    // Held until the constructor ends, because add changes bookkeeping that other command queues
    // of this device use from other threads.
    std::lock_guard lock(device->queueAssignmentMutex);
    VulkanQueueFamily& family = device->queueFamilies[familyIndex];
    queueIndex = family.add(this);
    // Keeps the address of an element inside the family's queue list, so that list must not be
    // resized or moved while this object lives.
    queue = &family.queues[queueIndex];
}

// Gives back the index obtained from add, under the same mutex as the constructor. The device has
// to outlive this object.
VulkanCommandQueue::~VulkanCommandQueue() {
    std::lock_guard lock(device->queueAssignmentMutex);
    device->queueFamilies[familyIndex].remove(queueIndex, this);
}

namespace {

// Reused by each submitting thread.
struct SubmitScratch {
    std::vector<VkCommandBuffer> commandBuffers;
    std::vector<VkSemaphore> waitSemaphores;
    std::vector<VkPipelineStageFlags> waitStages;
    std::vector<VkSemaphore> signalSemaphores;
};
// One instance per thread lets submissions fill their arrays without a lock. Pointers into it go
// stale at the thread's next submission, so they must not be kept.
thread_local SubmitScratch submitScratch;

// Returns the lock by value, so the mutex stays held until the caller's variable leaves scope. A
// failed lock ends the process: continuing without it would let two threads enter vkQueueSubmit on
// one queue, which Vulkan forbids.
std::unique_lock<std::mutex> lockQueue(std::mutex& mutex) {
    try {
        return std::unique_lock<std::mutex>(mutex);
    } catch (const std::system_error& error) {
        fprintf(stderr, "vlarn: unable to lock a queue (%s).\n", error.what());
        abort();
    }
}

} // namespace

std::unique_ptr<RenderSwapChain> VulkanCommandQueue::createSwapChain(const RenderSwapChainDescription& description) {
    return std::make_unique<VulkanSwapChain>(this, description);
}

void VulkanCommandQueue::executeCommandLists(const RenderCommandList* const* commandLists, uint32_t commandListCount,
                                             RenderCommandSemaphore* const* waitSemaphores, uint32_t waitSemaphoreCount,
                                             RenderCommandSemaphore* const* signalSemaphores,
                                             uint32_t signalSemaphoreCount, RenderCommandFence* signalFence) {
    SubmitScratch& scratch = submitScratch;
    // clear drops the previous submission's handles but keeps the capacity, so repeated
    // submissions of similar size need no new allocation.
    scratch.commandBuffers.clear();
    scratch.waitSemaphores.clear();
    scratch.waitStages.clear();
    scratch.signalSemaphores.clear();
    for (uint32_t i = 0; i < commandListCount; i++) {
        scratch.commandBuffers.push_back(static_cast<const VulkanCommandList*>(commandLists[i])->vk);
    }
    for (uint32_t i = 0; i < waitSemaphoreCount; i++) {
        scratch.waitSemaphores.push_back(static_cast<VulkanCommandSemaphore*>(waitSemaphores[i])->vk);
        // Vulkan reads one stage mask per wait semaphore, so both arrays grow together: three
        // semaphores give three masks.
        scratch.waitStages.push_back(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
    }
    for (uint32_t i = 0; i < signalSemaphoreCount; i++) {
        scratch.signalSemaphores.push_back(static_cast<VulkanCommandSemaphore*>(signalSemaphores[i])->vk);
    }

    VkSubmitInfo submitInfo = makeVk<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
    submitInfo.commandBufferCount = uint32_t(scratch.commandBuffers.size());
    submitInfo.pCommandBuffers = scratch.commandBuffers.data();
    submitInfo.waitSemaphoreCount = uint32_t(scratch.waitSemaphores.size());
    submitInfo.pWaitSemaphores = scratch.waitSemaphores.data();
    submitInfo.pWaitDstStageMask = scratch.waitStages.data();
    submitInfo.signalSemaphoreCount = uint32_t(scratch.signalSemaphores.size());
    submitInfo.pSignalSemaphores = scratch.signalSemaphores.data();
    // A null fence is valid here; the submission then signals no fence and the CPU cannot wait for
    // it through waitForCommandFence.
    VkFence fence = signalFence != nullptr ? static_cast<VulkanCommandFence*>(signalFence)->vk : VK_NULL_HANDLE;

    VkResult res;
    {
        // Command queues that were given the same family and index point to the same element and
        // therefore share this mutex. The inner scope releases it before any error is reported.
        auto lock = lockQueue(*queue->mutex);
        res = device->fn.vkQueueSubmit(queue->vk, 1, &submitInfo, fence);
    }
    if (res != VK_SUCCESS) {
        if (res == VK_ERROR_DEVICE_LOST) {
            // Device loss is reported to the device in addition to the general message below.
            device->reportDeviceLost("vkQueueSubmit");
        }
        printVulkanFailure("vkQueueSubmit", res);
    }
}

// Blocks without a time limit until the fence signals, then resets it. Each wait therefore needs
// its own submission: a second wait without a new submission would find the fence unsignalled and
// not return.
void VulkanCommandQueue::waitForCommandFence(RenderCommandFence* fence) {
    auto* vulkanFence = static_cast<VulkanCommandFence*>(fence);
    VkResult res = device->fn.vkWaitForFences(device->vk, 1, &vulkanFence->vk, VK_TRUE, UINT64_MAX);
    if (res != VK_SUCCESS) {
        if (res == VK_ERROR_DEVICE_LOST) {
            device->reportDeviceLost("vkWaitForFences");
        }
        printVulkanFailure("vkWaitForFences", res);
        return;
    }
    // Vulkan requires an unsignalled fence at submission, so the reset makes this one reusable. It
    // is reached only after a successful wait, when the GPU is done with the fence.
    device->fn.vkResetFences(device->vk, 1, &vulkanFence->vk);
}

// Fence and semaphore.

VulkanCommandFence::VulkanCommandFence(VulkanDevice* deviceIn) : device(deviceIn) {
    // The signalled flag is not requested, so even the first wait needs a submission that carries
    // this fence.
    VkFenceCreateInfo info = makeVk<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
    VkResult res = device->fn.vkCreateFence(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateFence", res);
        // The output handle can't be relied on after a failure; null makes the destructor skip it.
        vk = VK_NULL_HANDLE;
    }
}

// The submission that uses the fence must have finished before this runs.
VulkanCommandFence::~VulkanCommandFence() {
    if (vk != VK_NULL_HANDLE) {
        device->fn.vkDestroyFence(device->vk, vk, nullptr);
    }
}

VulkanCommandSemaphore::VulkanCommandSemaphore(VulkanDevice* deviceIn) : device(deviceIn) {
    VkSemaphoreCreateInfo info = makeVk<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO);
    VkResult res = device->fn.vkCreateSemaphore(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateSemaphore", res);
        vk = VK_NULL_HANDLE;
    }
}

// As with the fence, no pending submission may still refer to the semaphore.
VulkanCommandSemaphore::~VulkanCommandSemaphore() {
    if (vk != VK_NULL_HANDLE) {
        device->fn.vkDestroySemaphore(device->vk, vk, nullptr);
    }
}

// Pool.

VulkanPool::VulkanPool(VulkanDevice* deviceIn, const RenderPoolDescription& description) : device(deviceIn) {
    VulkanAllocationCreateInfo allocationInfo;
    VkBufferUsageFlags usage = 0;
    // UPLOAD and READBACK describe how the CPU accesses the memory and which way transfers go.
    // GPU_UPLOAD demands memory that is both device local and host visible, while the default
    // merely prefers device local memory.
    switch (description.heapType) {
    case RenderHeapType::UPLOAD:
        allocationInfo.usage = VulkanMemoryUsage::AUTO;
        allocationInfo.flags = VulkanAllocationFlag::HOST_ACCESS_SEQUENTIAL_WRITE;
        usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
        break;
    case RenderHeapType::READBACK:
        allocationInfo.usage = VulkanMemoryUsage::AUTO;
        allocationInfo.flags = VulkanAllocationFlag::HOST_ACCESS_RANDOM;
        usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        break;
    case RenderHeapType::GPU_UPLOAD:
        allocationInfo.requiredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        break;
    default:
        allocationInfo.preferredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
        break;
    }
    uint32_t memoryType = 0;
    // The all-ones mask excludes no memory type by index, so the choice rests on the allocation
    // info and the usage. It has to come first because the pool is tied to a single memory type.
    VkResult res = findMemoryTypeIndex(device->allocator->memoryProperties(), UINT32_MAX, allocationInfo, usage,
                                       &memoryType);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vmaFindMemoryTypeIndex", res);
        return;
    }
    VulkanPoolCreateInfo poolInfo;
    poolInfo.memoryTypeIndex = memoryType;
    poolInfo.minBlockCount = description.minBlockCount;
    poolInfo.maxBlockCount = description.maxBlockCount;
    poolInfo.linearAlgorithm = description.useLinearAlgorithm;
    res = device->allocator->createPool(poolInfo, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vmaCreatePool", res);
        vk = nullptr;
    }
}

VulkanPool::~VulkanPool() {
    if (vk != nullptr) {
        device->allocator->destroyPool(vk);
    }
}

// The buffer receives this pool's address, so the pool should outlive what is created from it; the
// same goes for textures.
std::unique_ptr<RenderBuffer> VulkanPool::createBuffer(const RenderBufferDescription& description) {
    return std::make_unique<VulkanBuffer>(device, this, description);
}

std::unique_ptr<RenderTexture> VulkanPool::createTexture(const RenderTextureDescription& description) {
    return std::make_unique<VulkanTexture>(device, this, description);
}

} // namespace vlarn
