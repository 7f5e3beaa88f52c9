/*
 * Declares the objects through which work reaches the GPU: a command queue that makes command
 * lists and swap chains and submits, the fence and semaphores a submission is tied to, and a
 * memory pool that makes buffers and textures. The classes keep a raw pointer to their device,
 * which has to outlive them because Vulkan objects must be destroyed before the device that made
 * them.
 */
#pragma once
#include <memory>
#include <unordered_set>

#include "vlarn/render_interface.h"
#include "vlarn/vulkan_loader.h"
#include "vlarn/vulkan_memory.h"

namespace vlarn {

class VulkanDevice;
struct VulkanQueue;
class VulkanSwapChain;

class VulkanCommandQueue : public RenderCommandQueue {
public:
    VulkanCommandQueue(VulkanDevice* device, RenderCommandListType type);
    ~VulkanCommandQueue() override;

    std::unique_ptr<RenderCommandList> createCommandList() override;
    std::unique_ptr<RenderSwapChain> createSwapChain(const RenderSwapChainDescription& description) override;
    void executeCommandLists(const RenderCommandList* const* commandLists, uint32_t commandListCount,
                             RenderCommandSemaphore* const* waitSemaphores, uint32_t waitSemaphoreCount,
                             RenderCommandSemaphore* const* signalSemaphores, uint32_t signalSemaphoreCount,
                             RenderCommandFence* signalFence) override;
    void waitForCommandFence(RenderCommandFence* fence) override;

    VulkanDevice* device = nullptr;
    // Not owned: several command queues may share one VulkanQueue, so submitting requires its
    // mutex, not one per command queue.
    VulkanQueue* queue = nullptr;
    uint32_t familyIndex = 0;
    uint32_t queueIndex = 0;
    RenderCommandListType type = RenderCommandListType::UNKNOWN;
    // Non-owning: createSwapChain gives ownership to its caller, so an entry must leave the set
    // before its swap chain is destroyed.
    std::unordered_set<VulkanSwapChain*> swapChains;

private:
    uint32_t familySlot_ = 0;
};

class VulkanCommandFence : public RenderCommandFence {
public:
    explicit VulkanCommandFence(VulkanDevice* device);
    ~VulkanCommandFence() override;

    VkFence vk = VK_NULL_HANDLE;
    VulkanDevice* device = nullptr;
};

class VulkanCommandSemaphore : public RenderCommandSemaphore {
public:
    explicit VulkanCommandSemaphore(VulkanDevice* device);
    ~VulkanCommandSemaphore() override;

    VkSemaphore vk = VK_NULL_HANDLE;
    VulkanDevice* device = nullptr;
};

class VulkanPool : public RenderPool {
public:
    VulkanPool(VulkanDevice* device, const RenderPoolDescription& description);
    ~VulkanPool() override;

    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDescription& description) override;
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDescription& description) override;

    VulkanDevice* device = nullptr;
    VulkanMemoryPool* vk = nullptr;
};

} // namespace vlarn
