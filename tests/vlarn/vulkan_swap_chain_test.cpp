// Swap chains on an X window (a virtual display in CI) with the validation layer on.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "vlarn/vulkan_command_queue.h"
#include "vlarn/vulkan_swap_chain.h"
#include "vlarn/vulkan_texture.h"
#include "vulkan_fixture.h"
#include "x11_test_window.h"

namespace vlarn::test {
namespace {

class SwapChainTest : public VulkanTest {
protected:
    void SetUp() override {
        // The window comes before the device, so a machine without a display skips before any
        // device is set up. GTEST_SKIP returns from SetUp, but TearDown still runs, with the
        // remaining members null.
        window = std::make_unique<X11TestWindow>(320, 240);
        if (!window->isOpen()) {
            GTEST_SKIP() << "No X display could be opened (run through xvfb-run).";
        }
        VulkanTest::SetUp();
        if (HasFatalFailure()) return;
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        list = queue->createCommandList();
        fence = device->createCommandFence();
        acquireSemaphore = device->createCommandSemaphore();
    }
    void TearDown() override {
        // Presents still hold their semaphores until the queue is idle.
        if (device != nullptr) device->fn.vkDeviceWaitIdle(device->vk);
        presentSemaphores.clear();
        acquireSemaphore.reset();
        // The queue keeps a set of its swap chains and a chain leaves that set when it is
        // destroyed, so the chain has to go before the queue.
        swapChain.reset();
        fence.reset();
        list.reset();
        queue.reset();
        VulkanTest::TearDown();
        // Last, because the swap chain presents to this window and must be gone before it closes.
        window.reset();
    }

    // `textureCount` is only a request; the surface's limits decide how many images there are. The
    // chain has no images until the test calls resize.
    void makeSwapChain(RenderWindow renderWindow, uint32_t textureCount = 3) {
        RenderSwapChainDescription description;
        description.window = renderWindow;
        description.format = RenderFormat::B8G8R8A8_UNORM;
        description.textureCount = textureCount;
        auto made = queue->createSwapChain(description);
        // Moves ownership to a pointer of the Vulkan type, so tests can reach members such as vk
        // and createInfo. A null result passes through unchanged, which some tests check.
        swapChain.reset(static_cast<VulkanSwapChain*>(made.release()));
    }

    /// Acquires an image, clears it and presents it.
    void presentClearedFrame() {
        // The frame is ordered by semaphores: the submission waits for the acquired image, and the
        // present waits for the submission. A failed ASSERT only leaves this helper, so the
        // calling test goes on after it.
        uint32_t index = 0;
        ASSERT_TRUE(swapChain->acquireTexture(acquireSemaphore.get(), &index));
        while (presentSemaphores.size() <= index) presentSemaphores.push_back(device->createCommandSemaphore());
        RenderTexture* texture = swapChain->getTexture(index);
        const RenderTexture* attachments[] = {texture};
        RenderFramebufferDescription framebufferDescription;
        framebufferDescription.colorAttachments = attachments;
        framebufferDescription.colorAttachmentsCount = 1;
        auto framebuffer = device->createFramebuffer(framebufferDescription);
        list->begin();
        RenderTextureBarrier toColour = {texture, RenderTextureLayout::COLOR_WRITE};
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toColour, 1);
        list->setFramebuffer(framebuffer.get());
        const float colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
        list->clearColor(0, colour, nullptr, 0);
        // Vulkan accepts an image for presenting only in the present layout, so this barrier has
        // to be the last use of the image in the list.
        RenderTextureBarrier toPresent = {texture, RenderTextureLayout::PRESENT};
        list->barriers(RenderBarrierStage::NONE, nullptr, 0, &toPresent, 1);
        list->end();
        const RenderCommandList* lists[] = {list.get()};
        RenderCommandSemaphore* waits[] = {acquireSemaphore.get()};
        RenderCommandSemaphore* signals[] = {presentSemaphores[index].get()};
        queue->executeCommandLists(lists, 1, waits, 1, signals, 1, fence.get());
        // After this wait the list, the local framebuffer and the single acquire semaphore are
        // free again, so the next frame can reuse or drop them. It does not say that the present
        // below has finished with its semaphore.
        queue->waitForCommandFence(fence.get());
        RenderCommandSemaphore* presentWaits[] = {presentSemaphores[index].get()};
        EXPECT_TRUE(swapChain->present(index, presentWaits, 1));
    }

    std::unique_ptr<X11TestWindow> window;
    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
    std::unique_ptr<RenderCommandSemaphore> acquireSemaphore;
    // One per swap-chain image, grown on demand to index + 1. No fence covers the present, so a
    // semaphore is used again only once its image has been acquired again.
    std::vector<std::unique_ptr<RenderCommandSemaphore>> presentSemaphores;
    std::unique_ptr<VulkanSwapChain> swapChain;
};

// A new swap chain is empty and asks for a resize; the first resize creates the images. The rest
// checks what then holds for them, up to the chain's removal from its queue.
TEST_F(SwapChainTest, FirstResizeMakesImagesOfTheWindowSize) {
    makeSwapChain(window->renderWindow());
    ASSERT_NE(swapChain, nullptr);
    EXPECT_TRUE(swapChain->isEmpty());
    EXPECT_TRUE(swapChain->needsResize());
    ASSERT_TRUE(swapChain->resize());
    EXPECT_FALSE(swapChain->isEmpty());
    EXPECT_FALSE(swapChain->needsResize());
    EXPECT_EQ(swapChain->getWidth(), 320u);
    EXPECT_EQ(swapChain->getHeight(), 240u);
    ASSERT_GE(swapChain->getTextureCount(), 2u);
    for (uint32_t i = 0; i < swapChain->getTextureCount(); i++) {
        auto* texture = static_cast<VulkanTexture*>(swapChain->getTexture(i));
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(texture->imageView, VK_NULL_HANDLE);
        EXPECT_EQ(texture->desc.width, 320u);
        // The images belong to the VkSwapchainKHR and are destroyed with it, so the texture
        // wrapper must not destroy them itself.
        EXPECT_FALSE(texture->ownership);
    }
    // The first index past the end gives null rather than reading out of range.
    EXPECT_EQ(swapChain->getTexture(swapChain->getTextureCount()), nullptr);
    EXPECT_EQ(static_cast<VulkanCommandQueue*>(queue.get())->swapChains.count(swapChain.get()), 1u);
    // With three images the fourth frame must come back to one already used, so reuse of an image
    // and its semaphore is covered as well.
    for (int frame = 0; frame < 4; frame++) {
        presentClearedFrame();
    }
    swapChain.reset();
    EXPECT_TRUE(static_cast<VulkanCommandQueue*>(queue.get())->swapChains.empty());
}

TEST_F(SwapChainTest, ResizeFollowsTheWindow) {
    makeSwapChain(window->renderWindow());
    ASSERT_TRUE(swapChain->resize());
    presentClearedFrame();
    // No present or acquire follows before the check, so needsResize has to notice the new window
    // size on its own.
    window->resize(640, 360);
    EXPECT_TRUE(swapChain->needsResize());
    ASSERT_TRUE(swapChain->resize());
    EXPECT_EQ(swapChain->getWidth(), 640u);
    EXPECT_EQ(swapChain->getHeight(), 360u);
    EXPECT_FALSE(swapChain->needsResize());
    presentClearedFrame();
}

// A window whose client size the test sets, as a minimised window reports 0 x 0.
struct SizedWindow {
    uint32_t width = 320;
    uint32_t height = 240;
    // Static, so that it can be given as a plain function pointer; the test's object comes back
    // through userData.
    static bool clientSize(void* userData, uint32_t* width, uint32_t* height) {
        auto* self = static_cast<SizedWindow*>(userData);
        *width = self->width;
        *height = self->height;
        return true;
    }
};

// Only the reported size changes; the real window stays open at 320x240. A resize to 0 x 0 is
// wanted but cannot be done, so needsResize says true while resize returns false, and the old
// chain with its size stays in place.
TEST_F(SwapChainTest, ZeroSizedWindowKeepsTheOldSwapChain) {
    SizedWindow sized;
    RenderWindow renderWindow = window->renderWindow();
    renderWindow.clientSize = &SizedWindow::clientSize;
    renderWindow.userData = &sized;
    makeSwapChain(renderWindow);
    ASSERT_TRUE(swapChain->resize());
    const VkSwapchainKHR before = swapChain->vk;
    sized.width = 0;
    sized.height = 0;
    EXPECT_TRUE(swapChain->needsResize());
    EXPECT_FALSE(swapChain->resize());
    EXPECT_EQ(swapChain->vk, before);
    EXPECT_FALSE(swapChain->isEmpty());
    EXPECT_EQ(swapChain->getWidth(), 320u);
}

// Stand-ins for the driver's swap-chain calls: the second creation fails, and every destroy
// and present is counted.
struct SwapChainCalls {
    // A copy of the whole function table, taken before the hooks go in. The hooks call through it,
    // as a call through the device's table would lead back to themselves, and the test restores
    // the table from it.
    static inline VulkanDeviceFunctions original;
    static inline int creates = 0;
    static inline std::vector<VkSwapchainKHR> destroyed;
    static inline int presents = 0;

    static VKAPI_ATTR VkResult VKAPI_CALL create(VkDevice device, const VkSwapchainCreateInfoKHR* info,
                                                 const VkAllocationCallbacks* allocator, VkSwapchainKHR* chain) {
        // Counts before comparing, so the first creation goes through, the second fails without
        // reaching the driver, and the third goes through again.
        if (++creates == 2) {
            // A real driver retires the old chain even when the new one cannot be made.
            return VK_ERROR_OUT_OF_DEVICE_MEMORY;
        }
        return original.vkCreateSwapchainKHR(device, info, allocator, chain);
    }
    static VKAPI_ATTR void VKAPI_CALL destroy(VkDevice device, VkSwapchainKHR chain,
                                              const VkAllocationCallbacks* allocator) {
        // Keeps the handles in order, so a test can tell a chain destroyed twice from one not
        // destroyed at all. The call is still forwarded, so the chain really goes.
        destroyed.push_back(chain);
        original.vkDestroySwapchainKHR(device, chain, allocator);
    }
    static VKAPI_ATTR VkResult VKAPI_CALL present(VkQueue queue, const VkPresentInfoKHR* info) {
        presents++;
        return original.vkQueuePresentKHR(queue, info);
    }
};

// Creation one succeeds, two fails and three succeeds. The test follows what becomes of the first
// chain and whether the object recovers.
TEST_F(SwapChainTest, FailedRecreationDestroysTheRetiredChainAndLeavesItEmpty) {
    SwapChainCalls::original = device->fn;
    // The counters are static and outlive a test, so they are cleared for the case that the test
    // is repeated in one process.
    SwapChainCalls::creates = 0;
    SwapChainCalls::destroyed.clear();
    SwapChainCalls::presents = 0;
    // The hooks go in before the swap chain is made, so that its first creation is counted as
    // number one.
    device->fn.vkCreateSwapchainKHR = SwapChainCalls::create;
    device->fn.vkDestroySwapchainKHR = SwapChainCalls::destroy;
    device->fn.vkQueuePresentKHR = SwapChainCalls::present;

    makeSwapChain(window->renderWindow());
    ASSERT_TRUE(swapChain->resize());
    const VkSwapchainKHR first = swapChain->vk;
    testing::internal::CaptureStderr();
    // The window has not changed, but resize still builds a new chain, which is the creation made
    // to fail.
    EXPECT_FALSE(swapChain->resize());
    // VK_ERROR_OUT_OF_DEVICE_MEMORY is -2, which reads 0xFFFFFFFE as an unsigned 32-bit value.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vkCreateSwapchainKHR failed with error code 0xFFFFFFFE.\n");
    EXPECT_EQ(SwapChainCalls::destroyed, std::vector<VkSwapchainKHR>{first});
    EXPECT_EQ(swapChain->vk, VK_NULL_HANDLE);
    EXPECT_TRUE(swapChain->isEmpty());
    EXPECT_TRUE(swapChain->needsResize());
    // An empty chain must refuse by itself; the counter below shows that the call did not get as
    // far as the driver.
    EXPECT_FALSE(swapChain->present(0, nullptr, 0));
    EXPECT_EQ(SwapChainCalls::presents, 0) << "the retired chain is not presented";

    // The next resize starts a new chain with no predecessor.
    ASSERT_TRUE(swapChain->resize());
    // The first chain is already destroyed, so passing its handle as the predecessor would use a
    // dead object.
    EXPECT_EQ(swapChain->createInfo.oldSwapchain, VK_NULL_HANDLE);
    presentClearedFrame();
    const VkSwapchainKHR third = swapChain->vk;
    swapChain.reset();
    EXPECT_EQ(SwapChainCalls::destroyed, (std::vector<VkSwapchainKHR>{first, third})) << "each chain once";
    // Put back only after the swap chain is gone, so that its last destroy is still recorded.
    device->fn = SwapChainCalls::original;
}

// Works on either kind of driver. With immediate mode, switching vsync off calls for a resize,
// which then applies it; without that mode the request changes nothing, so no resize is called
// for, vsync is still reported on and FIFO stays.
TEST_F(SwapChainTest, VsyncOffNeedsImmediateMode) {
    makeSwapChain(window->renderWindow());
    ASSERT_TRUE(swapChain->resize());
    EXPECT_TRUE(swapChain->isVsyncEnabled());
    swapChain->setVsyncEnabled(false);
    const bool immediate = swapChain->immediatePresentModeSupported;
    EXPECT_EQ(swapChain->needsResize(), immediate);
    ASSERT_TRUE(swapChain->resize());
    EXPECT_EQ(swapChain->isVsyncEnabled(), !immediate);
    EXPECT_EQ(swapChain->createInfo.presentMode,
              immediate ? VK_PRESENT_MODE_IMMEDIATE_KHR : VK_PRESENT_MODE_FIFO_KHR);
    presentClearedFrame();
}

// Holds whether the surface reports an upper limit below 64 or none, since without a limit the
// count falls back to the surface's minimum.
TEST_F(SwapChainTest, AskingForMoreImagesThanTheSurfaceAllowsIsClamped) {
    makeSwapChain(window->renderWindow(), 64);
    ASSERT_NE(swapChain, nullptr);
    ASSERT_TRUE(swapChain->resize());
    EXPECT_LT(swapChain->getTextureCount(), 64u);
    presentClearedFrame();
}

TEST_F(SwapChainTest, ShutdownAcquireGivesUpAfterItsTimeOut) {
    makeSwapChain(window->renderWindow(), 2);
    ASSERT_TRUE(swapChain->resize());
    // Hold every image: a further acquire cannot succeed and must return, not block.
    std::vector<std::unique_ptr<RenderCommandSemaphore>> held;
    const uint32_t count = swapChain->getTextureCount();
    uint32_t acquired = 0;
    for (uint32_t i = 0; i < count; i++) {
        // Each attempt gets its own semaphore, because a successful acquire signals it and nothing
        // here waits on it; one that is still signalled cannot be used for another acquire.
        held.push_back(device->createCommandSemaphore());
        uint32_t index = 0;
        // A time-out of 0 returns at once. Attempts may fail, since how many images can be held at
        // the same time depends on the driver.
        if (swapChain->tryAcquireTexture(held.back().get(), &index, 0)) acquired++;
    }
    uint32_t index = 0;
    auto extra = device->createCommandSemaphore();
    EXPECT_FALSE(swapChain->tryAcquireTexture(extra.get(), &index, 1000000));
    // Without at least one successful acquire, the refusal above would prove nothing about held
    // images.
    EXPECT_GT(acquired, 0u);
}

TEST_F(SwapChainTest, RefreshRateIsZeroWithoutDisplayTiming) {
    makeSwapChain(window->renderWindow());
    ASSERT_TRUE(swapChain->resize());
    // A driver with display timing may report a real rate, so the zero is checked only where the
    // capability is absent.
    if (device->getCapabilities().displayTiming) {
        GTEST_SKIP() << "The driver reports display timing.";
    }
    EXPECT_EQ(swapChain->getRefreshRate(), 0u);
}

} // namespace
} // namespace vlarn::test
