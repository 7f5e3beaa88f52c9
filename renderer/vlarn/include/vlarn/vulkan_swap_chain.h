#pragma once
#include <memory>
#include <vector>

#include "vlarn/render_interface.h"
#include "vlarn/vulkan_loader.h"

namespace vlarn {

class VulkanCommandQueue;
class VulkanDevice;
class VulkanTexture;

/// The image count for a request: clamped to [minCount, max(minCount, maxCount)], so a surface
/// without an upper limit (maxCount 0) gets minCount.
uint32_t chooseSwapChainImageCount(uint32_t requested, uint32_t minCount, uint32_t maxCount);

/// Index of the surface format to use for `format`: the first match in SRGB_NONLINEAR, else the
/// first match; -1 when no surface format matches.
int chooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats, VkFormat format);

/// The present mode `setVsyncEnabled` requests: IMMEDIATE only without vsync and when offered.
VkPresentModeKHR swapChainPresentMode(bool vsyncEnabled, bool immediateSupported);

/// OPAQUE when supported, else INHERIT; 0 when neither is.
VkCompositeAlphaFlagBitsKHR chooseCompositeAlpha(VkCompositeAlphaFlagsKHR supported);

/// One side of the swap-chain extent: the window's size limited by the surface's range.
uint32_t clampSwapChainExtent(uint32_t windowSize, uint32_t minSize, uint32_t maxSize);

/// The present id `wait` waits for after `presentCount` presents: presentCount - (latency - 1)
/// once presentCount reached the latency; 0 (no wait) before that or for a latency of 0.
uint64_t swapChainPresentWaitId(uint64_t presentCount, uint32_t maxFrameLatency);

/// Whole frames per second of a refresh duration in nanoseconds, rounded; 0 for a zero duration.
uint32_t refreshRateFromDuration(uint64_t refreshDurationNs);

class VulkanSwapChain : public RenderSwapChain {
public:
    VulkanSwapChain(VulkanCommandQueue* commandQueue, const RenderSwapChainDescription& description);
    ~VulkanSwapChain() override;
    VulkanSwapChain(const VulkanSwapChain&) = delete;
    VulkanSwapChain& operator=(const VulkanSwapChain&) = delete;

    bool present(uint32_t textureIndex, RenderCommandSemaphore** waitSemaphores, uint32_t waitSemaphoreCount) override;
    void wait() override;
    bool resize() override;
    bool needsResize() const override;
    void setVsyncEnabled(bool vsyncEnabled) override;
    bool isVsyncEnabled() const override;
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
    RenderTexture* getTexture(uint32_t textureIndex) override;
    uint32_t getTextureCount() const override { return desc.textureCount; }
    bool acquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex) override;
    bool tryAcquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex,
                           uint64_t timeoutNs) override;
    const void* getWindow() const override { return &desc.window; }
    bool isEmpty() const override;
    uint32_t getRefreshRate() const override;

    RenderSwapChainDescription desc;
    VkSwapchainKHR vk = VK_NULL_HANDLE;
    VulkanCommandQueue* commandQueue = nullptr;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    uint32_t width = 0;
    uint32_t height = 0;
    VkSwapchainCreateInfoKHR createInfo = {};
    VkSurfaceFormatKHR pickedSurfaceFormat = {};
    VkPresentModeKHR presentMode = VK_PRESENT_MODE_FIFO_KHR;
    VkPresentModeKHR requiredPresentMode = VK_PRESENT_MODE_FIFO_KHR;
    VkCompositeAlphaFlagBitsKHR pickedAlphaFlag = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    std::vector<std::unique_ptr<VulkanTexture>> textures;
    bool immediatePresentModeSupported = false;
    uint64_t currentPresentId = 0;

private:
    VulkanDevice* device() const;
    /// The window's client size; false when it cannot be told.
    bool windowSize(uint32_t* windowWidth, uint32_t* windowHeight) const;
    bool acquire(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex, uint64_t timeoutNs);
    void releaseImageViews();
    bool registered_ = false;
};

} // namespace vlarn
