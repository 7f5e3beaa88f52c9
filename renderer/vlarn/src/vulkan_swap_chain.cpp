/*
 * Connects a window to the Vulkan presentation engine. The constructor makes the surface and
 * settles what stays fixed (format, alpha mode, first image count), but it creates no swap chain:
 * resize() does that, so a resize has to succeed before acquire() and present() can work. A frame
 * then acquires an image index, renders to the matching texture and presents it, and wait() can
 * hold the caller back until an earlier present has completed. The small free functions at the top
 * make the choices from plain values, without touching a device.
 */
#include "vlarn/vulkan_swap_chain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "vlarn/vulkan_command_queue.h"
#include "vlarn/vulkan_common.h"
#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_interface.h"
#include "vlarn/vulkan_texture.h"

// The window-system headers last: Xlib defines macros such as None.
#include <X11/Xlib.h>
#include <vulkan/vulkan_wayland.h>
#include <vulkan/vulkan_xlib.h>

namespace vlarn {

uint32_t chooseSwapChainImageCount(uint32_t requested, uint32_t minCount, uint32_t maxCount) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With a minimum of 2 and a maximum of 8, a request for 3 stays 3 and a request for
    // 1 becomes 2.
    return std::clamp(requested, minCount, std::max(minCount, maxCount));
}

// Returns an index into formats, or -1 when the pixel format is not offered at all. An entry in
// the sRGB nonlinear colour space wins wherever it stands in the list; failing that, the first
// entry with the right format is used, whatever its colour space.
int chooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats, VkFormat format) {
    int firstMatch = -1;
    for (size_t i = 0; i < formats.size(); i++) {
        if (formats[i].format != format) continue;
        if (formats[i].colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) return int(i);
        if (firstMatch < 0) firstMatch = int(i);
    }
    return firstMatch;
}

// FIFO is the fallback because Vulkan requires every presentable surface to support it. Turning
// vsync off therefore has no effect where immediate mode is not available.
VkPresentModeKHR swapChainPresentMode(bool vsyncEnabled, bool immediateSupported) {
    return (!vsyncEnabled && immediateSupported) ? VK_PRESENT_MODE_IMMEDIATE_KHR : VK_PRESENT_MODE_FIFO_KHR;
}

// Opaque is preferred, so that the alpha the renderer writes does not affect the window. A result
// of 0 means the surface offers neither opaque nor inherit, and the constructor then gives up.
VkCompositeAlphaFlagBitsKHR chooseCompositeAlpha(VkCompositeAlphaFlagsKHR supported) {
    if (supported & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    if (supported & VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR) return VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
    return VkCompositeAlphaFlagBitsKHR(0);
}

// Limits one axis at a time, testing the maximum first. With limits of 1 and 4096, a window size
// of 5000 gives 4096 and 800 stays 800.
uint32_t clampSwapChainExtent(uint32_t windowSize, uint32_t minSize, uint32_t maxSize) {
    if (windowSize > maxSize) return maxSize;
    if (windowSize > minSize) return windowSize;
    return minSize;
}

// Picks which present to wait for so that at most maxFrameLatency presents are outstanding. After
// present 5 with a latency of 2 the result is 4, and with a latency of 1 it is 5 itself. Zero
// means there is nothing to wait for: either latency is not limited or too few frames have been
// presented, and the early return also keeps the subtraction from wrapping.
uint64_t swapChainPresentWaitId(uint64_t presentCount, uint32_t maxFrameLatency) {
    if (maxFrameLatency == 0 || presentCount < maxFrameLatency) return 0;
    return presentCount - (maxFrameLatency - 1);
}

// Converts nanoseconds per refresh to whole hertz. Rounding matters because durations are rarely
// exact: 16666667 ns gives 59.999..., which truncation would turn into 59 instead of 60. Zero is
// returned for an unknown duration and avoids the division.
uint32_t refreshRateFromDuration(uint64_t refreshDurationNs) {
    if (refreshDurationNs == 0) return 0;
    return uint32_t(std::lround(1000000000.0 / double(refreshDurationNs)));
}

namespace {

// Reused by each presenting thread.
thread_local std::vector<VkSemaphore> presentWaitSemaphores;

} // namespace

VulkanDevice* VulkanSwapChain::device() const { return commandQueue->device; }

// A constructor cannot return a failure, so each early return leaves registered_ false, and
// resize() then refuses to create a chain. A surface that was already made is kept for the
// destructor to free.
VulkanSwapChain::VulkanSwapChain(VulkanCommandQueue* commandQueueIn, const RenderSwapChainDescription& description)
    : desc(description), commandQueue(commandQueueIn) {
    VulkanDevice* dev = device();
    VulkanInterface* vulkanInterface = dev->renderInterface;
    const VulkanInstanceFunctions& ifn = vulkanInterface->fn;
    // Stays in place when neither branch below can make a call, so an unknown window system or an
    // absent entry point is reported as a missing extension.
    VkResult res = VK_ERROR_EXTENSION_NOT_PRESENT;
    const char* createCall = "vkCreateXlibSurfaceKHR";
    if (desc.window.system == RenderWindowSystem::XLIB && ifn.vkCreateXlibSurfaceKHR != nullptr) {
        VkXlibSurfaceCreateInfoKHR info = makeVk<VkXlibSurfaceCreateInfoKHR>(VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR);
        info.dpy = static_cast<Display*>(desc.window.display);
        info.window = Window(desc.window.window);
        res = reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(ifn.vkCreateXlibSurfaceKHR)(vulkanInterface->instance, &info,
                                                                                       nullptr, &surface);
    } else if (desc.window.system == RenderWindowSystem::WAYLAND && ifn.vkCreateWaylandSurfaceKHR != nullptr) {
        createCall = "vkCreateWaylandSurfaceKHR";
        VkWaylandSurfaceCreateInfoKHR info =
            makeVk<VkWaylandSurfaceCreateInfoKHR>(VK_STRUCTURE_TYPE_WAYLAND_SURFACE_CREATE_INFO_KHR);
        info.display = static_cast<wl_display*>(desc.window.display);
        info.surface = reinterpret_cast<wl_surface*>(uintptr_t(desc.window.window));
        res = reinterpret_cast<PFN_vkCreateWaylandSurfaceKHR>(ifn.vkCreateWaylandSurfaceKHR)(
            vulkanInterface->instance, &info, nullptr, &surface);
    } else if (desc.window.system == RenderWindowSystem::WAYLAND) {
        // Reached when the Wayland entry point was not loaded. No call is made; this only makes
        // the message below name the right function.
        createCall = "vkCreateWaylandSurfaceKHR";
    }
    if (res != VK_SUCCESS) {
        printVulkanFailure(createCall, res);
        surface = VK_NULL_HANDLE;
        return;
    }

    // Present support depends on the pair of queue family and surface, so it can only be asked
    // once the surface exists. It is asked for the family of the queue that present() uses.
    VkBool32 presentSupported = VK_FALSE;
    res = ifn.vkGetPhysicalDeviceSurfaceSupportKHR(dev->physicalDevice, commandQueue->familyIndex, surface,
                                                   &presentSupported);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkGetPhysicalDeviceSurfaceSupportKHR", res);
        return;
    }
    if (!presentSupported) {
        fprintf(stderr, "Command queue does not support present.\n");
        return;
    }

    VkSurfaceCapabilitiesKHR capabilities = {};
    ifn.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(dev->physicalDevice, surface, &capabilities);
    pickedAlphaFlag = chooseCompositeAlpha(capabilities.supportedCompositeAlpha);
    if (pickedAlphaFlag == 0) {
        fprintf(stderr, "No known supported alpha compositing mode\n");
        return;
    }
    desc.textureCount =
        chooseSwapChainImageCount(desc.textureCount, capabilities.minImageCount, capabilities.maxImageCount);

    uint32_t formatCount = 0;
    ifn.vkGetPhysicalDeviceSurfaceFormatsKHR(dev->physicalDevice, surface, &formatCount, nullptr);
    std::vector<VkSurfaceFormatKHR> surfaceFormats(formatCount);
    ifn.vkGetPhysicalDeviceSurfaceFormatsKHR(dev->physicalDevice, surface, &formatCount, surfaceFormats.data());
    // The second call writes back how many entries it filled in, which may be fewer than the first
    // call announced, so the unused tail is cut off.
    surfaceFormats.resize(formatCount);

    uint32_t modeCount = 0;
    ifn.vkGetPhysicalDeviceSurfacePresentModesKHR(dev->physicalDevice, surface, &modeCount, nullptr);
    std::vector<VkPresentModeKHR> presentModes(modeCount);
    ifn.vkGetPhysicalDeviceSurfacePresentModesKHR(dev->physicalDevice, surface, &modeCount, presentModes.data());
    presentModes.resize(modeCount);
    immediatePresentModeSupported =
        std::find(presentModes.begin(), presentModes.end(), VK_PRESENT_MODE_IMMEDIATE_KHR) != presentModes.end();

    const int formatIndex = chooseSurfaceFormat(surfaceFormats, toVk(desc.format));
    if (formatIndex < 0) {
        fprintf(stderr, "No compatible surface formats were found.\n");
        return;
    }
    pickedSurfaceFormat = surfaceFormats[size_t(formatIndex)];

    // Only records the wanted mode. It reaches the presentation engine when resize() creates a
    // chain.
    setVsyncEnabled(true);

    pickedAlphaFlag = chooseCompositeAlpha(capabilities.supportedCompositeAlpha);
    if (pickedAlphaFlag == 0) {
        fprintf(stderr, "No supported alpha compositing mode was found.\n");
        return;
    }
    // The queue holds a plain pointer to this object, which the destructor removes again.
    // Registering last means a half-built swap chain never appears in the set.
    commandQueue->swapChains.insert(this);
    registered_ = true;
}

// The order follows Vulkan's ownership rules: image views go before the images they look at, which
// belong to the swap chain, and the swap chain goes before its surface.
VulkanSwapChain::~VulkanSwapChain() {
    VulkanDevice* dev = device();
    releaseImageViews();
    if (vk != VK_NULL_HANDLE) {
        dev->fn.vkDestroySwapchainKHR(dev->vk, vk, nullptr);
    }
    if (surface != VK_NULL_HANDLE) {
        dev->renderInterface->fn.vkDestroySurfaceKHR(dev->renderInterface->instance, surface, nullptr);
    }
    if (registered_) {
        commandQueue->swapChains.erase(this);
    }
    textures.clear();
}

void VulkanSwapChain::releaseImageViews() {
    for (auto& texture : textures) {
        texture->releaseImageView();
    }
}

// Prefers the window's own callback and otherwise asks the surface. A current extent of UINT32_MAX
// means the surface has no size of its own and takes that of the swap chain, as on Wayland, so
// without a callback the size is unknown and the result is false.
bool VulkanSwapChain::windowSize(uint32_t* windowWidth, uint32_t* windowHeight) const {
    if (desc.window.clientSize != nullptr) {
        return desc.window.clientSize(desc.window.userData, windowWidth, windowHeight);
    }
    if (surface == VK_NULL_HANDLE) return false;
    VulkanDevice* dev = device();
    VkSurfaceCapabilitiesKHR capabilities = {};
    if (dev->renderInterface->fn.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(dev->physicalDevice, surface,
                                                                           &capabilities) != VK_SUCCESS ||
        capabilities.currentExtent.width == UINT32_MAX) {
        return false;
    }
    *windowWidth = capabilities.currentExtent.width;
    *windowHeight = capabilities.currentExtent.height;
    return true;
}

// Creates the first chain as well as replacing an old one. A window with a zero side, such as a
// minimized one, returns false before anything is touched, so the existing chain survives. Past
// that point the old views are released, so no GPU work may still be using them or the old images.
bool VulkanSwapChain::resize() {
    if (surface == VK_NULL_HANDLE || !registered_) return false;
    uint32_t windowWidth = 0, windowHeight = 0;
    if (!windowSize(&windowWidth, &windowHeight) || windowWidth == 0 || windowHeight == 0) {
        return false;
    }
    VulkanDevice* dev = device();
    releaseImageViews();

    VkSurfaceCapabilitiesKHR capabilities = {};
    // The extent limits can change with the window, so they are read afresh here and not kept from
    // the constructor.
    dev->renderInterface->fn.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(dev->physicalDevice, surface, &capabilities);
    width = clampSwapChainExtent(windowWidth, capabilities.minImageExtent.width, capabilities.maxImageExtent.width);
    height = clampSwapChainExtent(windowHeight, capabilities.minImageExtent.height, capabilities.maxImageExtent.height);

    createInfo = makeVk<VkSwapchainCreateInfoKHR>(VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR);
    createInfo.surface = surface;
    createInfo.minImageCount = desc.textureCount;
    createInfo.imageFormat = pickedSurfaceFormat.format;
    createInfo.imageColorSpace = pickedSurfaceFormat.colorSpace;
    createInfo.imageExtent = {width, height};
    createInfo.imageArrayLayers = 1;
    createInfo.imageUsage =
        VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    createInfo.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    createInfo.preTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    createInfo.compositeAlpha = pickedAlphaFlag;
    createInfo.presentMode = requiredPresentMode;
    createInfo.clipped = VK_TRUE;
    // Handing over the old chain lets the driver reuse its resources. It is retired by this but
    // not freed, so it still has to be destroyed below.
    createInfo.oldSwapchain = vk;

    VkSwapchainKHR created = VK_NULL_HANDLE;
    VkResult res = dev->fn.vkCreateSwapchainKHR(dev->vk, &createInfo, nullptr, &created);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateSwapchainKHR", res);
        // The old chain was retired by the call even though it failed: it can no longer present.
        if (vk != VK_NULL_HANDLE) {
            dev->fn.vkDestroySwapchainKHR(dev->vk, vk, nullptr);
            vk = VK_NULL_HANDLE;
        }
        return false;
    }
    // Records the mode the live chain really has. needsResize() compares it with the wanted mode,
    // so storing it only after success keeps a pending vsync change visible.
    presentMode = requiredPresentMode;
    if (vk != VK_NULL_HANDLE) {
        dev->fn.vkDestroySwapchainKHR(dev->vk, vk, nullptr);
    }
    vk = created;

    uint32_t imageCount = 0;
    res = dev->fn.vkGetSwapchainImagesKHR(dev->vk, vk, &imageCount, nullptr);
    if (res == VK_SUCCESS && imageCount < desc.textureCount) {
        dev->fn.vkDestroySwapchainKHR(dev->vk, vk, nullptr);
        vk = VK_NULL_HANDLE;
        fprintf(stderr, "Image count differs from the texture count.\n");
        return false;
    }
    std::vector<VkImage> images(imageCount);
    if (res == VK_SUCCESS) {
        res = dev->fn.vkGetSwapchainImagesKHR(dev->vk, vk, &imageCount, images.data());
    }
    if (res != VK_SUCCESS) {
        dev->fn.vkDestroySwapchainKHR(dev->vk, vk, nullptr);
        vk = VK_NULL_HANDLE;
        printVulkanFailure("vkGetSwapchainImagesKHR", res);
        return false;
    }
    // Vulkan may create more images than the requested minimum. Asking for 2 and getting 3 makes
    // the count 3, and the next resize then asks for at least 3.
    desc.textureCount = imageCount;

    // Existing texture objects are refilled, not replaced. The count never shrinks between
    // successful resizes, so pointers handed out by getTexture() stay valid while the images
    // behind them change.
    textures.resize(imageCount);
    for (uint32_t i = 0; i < imageCount; i++) {
        if (textures[i] == nullptr) {
            textures[i] = std::make_unique<VulkanTexture>();
        }
        VulkanTexture& texture = *textures[i];
        texture.device = dev;
        texture.vk = images[i];
        texture.imageFormat = pickedSurfaceFormat.format;
        texture.desc = RenderTextureDescription();
        texture.desc.dimension = RenderTextureDimension::TEXTURE_2D;
        texture.desc.format = desc.format;
        texture.desc.width = width;
        texture.desc.height = height;
        texture.desc.depth = 1;
        texture.desc.mipLevels = 1;
        texture.desc.arraySize = 1;
        texture.desc.multisampling.sampleCount = RenderSampleCount::COUNT_1;
        texture.desc.flags = RenderTextureFlag::RENDER_TARGET;
        texture.textureFlags = RenderTextureFlag::RENDER_TARGET;
        // Fresh swap chain images have undefined contents and layout, so the tracked state starts
        // over, and the first barrier must not assume the layout from before the resize.
        texture.textureLayout = RenderTextureLayout::UNKNOWN;
        texture.barrierStages = RenderBarrierStage::NONE;
        texture.imageSubresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        // Comes last because the view is built from the image, description and subresource range
        // set above.
        texture.createImageView(pickedSurfaceFormat.format);
    }
    return true;
}

// Every wait semaphore must be a VulkanCommandSemaphore, as the cast is not checked. A suboptimal
// result counts as success because the image was still shown. Other errors, such as an out-of-date
// chain, return false, and only a lost device is also reported.
bool VulkanSwapChain::present(uint32_t textureIndex, RenderCommandSemaphore** waitSemaphores,
                              uint32_t waitSemaphoreCount) {
    if (vk == VK_NULL_HANDLE) return false;
    VulkanDevice* dev = device();
    std::vector<VkSemaphore>& semaphores = presentWaitSemaphores;
    // Clearing keeps the capacity, so after the first few frames a thread presents without
    // allocating.
    semaphores.clear();
    for (uint32_t i = 0; i < waitSemaphoreCount; i++) {
        semaphores.push_back(static_cast<VulkanCommandSemaphore*>(waitSemaphores[i])->vk);
    }
    VkPresentInfoKHR info = makeVk<VkPresentInfoKHR>(VK_STRUCTURE_TYPE_PRESENT_INFO_KHR);
    info.waitSemaphoreCount = uint32_t(semaphores.size());
    info.pWaitSemaphores = semaphores.data();
    info.swapchainCount = 1;
    info.pSwapchains = &vk;
    info.pImageIndices = &textureIndex;

    VkPresentIdKHR presentId = makeVk<VkPresentIdKHR>(VK_STRUCTURE_TYPE_PRESENT_ID_KHR);
    // Ids need the present-id feature, which the device enables together with present waiting.
    if (desc.presentWait && dev->fn.vkWaitForPresentKHR != nullptr) {
        // Ids must increase with each present on a chain. Counting before use makes the first id
        // 1, which leaves 0 free to mean that there is no id.
        currentPresentId++;
        presentId.swapchainCount = 1;
        presentId.pPresentIds = &currentPresentId;
        info.pNext = &presentId;
    }

    VkResult res;
    {
        // Vulkan requires access to a queue to be externally synchronized, so the lock shared
        // through the queue is held for just this call.
        std::lock_guard lock(*commandQueue->queue->mutex);
        res = dev->fn.vkQueuePresentKHR(commandQueue->queue->vk, &info);
    }
    if (res == VK_SUCCESS || res == VK_SUBOPTIMAL_KHR) return true;
    if (res == VK_ERROR_DEVICE_LOST) {
        dev->reportDeviceLost("vkQueuePresentKHR");
    }
    return false;
}

void VulkanSwapChain::wait() {
    VulkanDevice* dev = device();
    const uint64_t waitId = swapChainPresentWaitId(currentPresentId, desc.maxFrameLatency);
    if (vk == VK_NULL_HANDLE || dev->fn.vkWaitForPresentKHR == nullptr || waitId == 0) {
        return;
    }
    // The timeout is in nanoseconds, so this blocks for at most 100 ms. Running into it is not
    // treated as an error: the frame simply goes on.
    VkResult res = dev->fn.vkWaitForPresentKHR(dev->vk, vk, waitId, 100000000);
    if (res == VK_ERROR_DEVICE_LOST) {
        dev->reportDeviceLost("vkWaitForPresentKHR");
    }
}

// Shared by both public acquire methods, which differ only in the timeout. False covers a timeout
// as well as an error, and textureIndex should be used only after true. The semaphore signals when
// the image may really be written, which can be later than this return.
bool VulkanSwapChain::acquire(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex, uint64_t timeoutNs) {
    if (vk == VK_NULL_HANDLE) return false;
    VulkanDevice* dev = device();
    VkSemaphore semaphore =
        signalSemaphore != nullptr ? static_cast<VulkanCommandSemaphore*>(signalSemaphore)->vk : VK_NULL_HANDLE;
    VkResult res = dev->fn.vkAcquireNextImageKHR(dev->vk, vk, timeoutNs, semaphore, VK_NULL_HANDLE, textureIndex);
    if (res == VK_SUCCESS || res == VK_SUBOPTIMAL_KHR) return true;
    if (res == VK_ERROR_DEVICE_LOST) {
        dev->reportDeviceLost("vkAcquireNextImageKHR");
    }
    return false;
}

bool VulkanSwapChain::acquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex) {
    return acquire(signalSemaphore, textureIndex, UINT64_MAX);
}

bool VulkanSwapChain::tryAcquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex,
                                        uint64_t timeoutNs) {
    return acquire(signalSemaphore, textureIndex, timeoutNs);
}

void VulkanSwapChain::setVsyncEnabled(bool vsyncEnabled) {
    requiredPresentMode = swapChainPresentMode(vsyncEnabled, immediatePresentModeSupported);
}

// Reports the mode recorded at the last successful creation, so a call to setVsyncEnabled() does
// not show here until resize() has run.
bool VulkanSwapChain::isVsyncEnabled() const {
    return presentMode == VK_PRESENT_MODE_MAILBOX_KHR || presentMode == VK_PRESENT_MODE_FIFO_KHR;
}

// True without a chain, when the window size no longer matches, or when a vsync change is waiting
// to be applied. If the window size cannot be read, only the present mode decides.
bool VulkanSwapChain::needsResize() const {
    if (vk == VK_NULL_HANDLE) return true;
    uint32_t windowWidth = 0, windowHeight = 0;
    if (windowSize(&windowWidth, &windowHeight) && (windowWidth != width || windowHeight != height)) {
        return true;
    }
    return requiredPresentMode != presentMode;
}

bool VulkanSwapChain::isEmpty() const { return vk == VK_NULL_HANDLE || width == 0 || height == 0; }

RenderTexture* VulkanSwapChain::getTexture(uint32_t textureIndex) {
    return textureIndex < textures.size() ? textures[textureIndex].get() : nullptr;
}

// Zero stands for an unknown rate: no chain yet, no display timing function, or a failed query.
uint32_t VulkanSwapChain::getRefreshRate() const {
    VulkanDevice* dev = device();
    if (vk == VK_NULL_HANDLE || dev->fn.vkGetRefreshCycleDurationGOOGLE == nullptr) return 0;
    VkRefreshCycleDurationGOOGLE duration = {};
    VkResult res = dev->fn.vkGetRefreshCycleDurationGOOGLE(dev->vk, vk, &duration);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkGetRefreshCycleDurationGOOGLE", res);
        return 0;
    }
    return refreshRateFromDuration(duration.refreshDuration);
}

} // namespace vlarn
