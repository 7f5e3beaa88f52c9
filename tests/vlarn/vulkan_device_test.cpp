// The Vulkan backend on the machine's driver (lavapipe) with the validation layer on.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "vlarn/vulkan_buffer.h"
#include "vlarn/vulkan_command_queue.h"
#include "vlarn/vulkan_texture.h"
#include "vulkan_fixture.h"

namespace vlarn {
namespace {

using test::VulkanTest;

// The name must be the first one the interface lists. The list is read with at(0), which throws on
// an empty list and so fails the test instead of reading past the end.
TEST_F(VulkanTest, DescribesTheSoftwareDevice) {
    const RenderDeviceDescription& description = device->getDescription();
    EXPECT_NE(description.name, "Unknown");
    EXPECT_EQ(description.name, renderInterface->getDeviceNames().at(0));
    EXPECT_EQ(description.type, RenderDeviceType::CPU);
    EXPECT_EQ(description.vendorId, 0x10005u);
    EXPECT_GT(description.dedicatedVideoMemory, 0u);
    EXPECT_EQ(renderInterface->getCapabilities().shaderFormat, RenderShaderFormat::SPIRV);

    const RenderDeviceCapabilities& caps = device->getCapabilities();
    EXPECT_FALSE(caps.descriptorIndexing) << "off for this vendor";
    EXPECT_FALSE(caps.presentWait);
    EXPECT_FALSE(caps.displayTiming);
    EXPECT_FALSE(caps.sampleLocations);
    EXPECT_TRUE(caps.dualSourceBlending) << "lavapipe has the dualSrcBlend feature";
    EXPECT_TRUE(caps.specializedShaders);
    EXPECT_TRUE(caps.depthClipControl) << "lavapipe has VK_EXT_depth_clip_enable";
    EXPECT_FALSE(caps.uma) << "only integrated devices are unified";
    EXPECT_EQ(caps.preferredSwapChainFormat, RenderFormat::B8G8R8A8_UNORM);
    EXPECT_EQ(caps.maxTextureSize, device->physicalDeviceProperties.limits.maxImageDimension2D);
    // The threshold is 0x20000000 bytes, or 512 MiB, and the comparison is strict: a device with
    // exactly 512 MiB does not prefer HDR, one byte more does.
    EXPECT_EQ(caps.preferHDR, description.dedicatedVideoMemory > 0x20000000u);

    // The format decides which limit applies: a colour format reports the driver's framebuffer
    // colour counts, and D16_UNORM further down reports the depth counts.
    const RenderSampleCounts colour = device->getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM);
    EXPECT_TRUE(colour & RenderSampleCount::COUNT_1);
    EXPECT_EQ(colour, device->physicalDeviceProperties.limits.framebufferColorSampleCounts);
    EXPECT_EQ(device->getSampleCountsSupported(RenderFormat::D16_UNORM),
              device->physicalDeviceProperties.limits.framebufferDepthSampleCounts);
    EXPECT_FALSE(device->beginCapture());
    EXPECT_FALSE(device->endCapture());
    EXPECT_FALSE(device->isLost());

    // Entry points of extensions this driver lacks stay null.
    EXPECT_EQ(device->fn.vkWaitForPresentKHR, nullptr);
    EXPECT_EQ(device->fn.vkGetRefreshCycleDurationGOOGLE, nullptr);
    EXPECT_EQ(device->fn.vkCmdTraceRaysKHR, nullptr);
    EXPECT_NE(device->fn.vkGetBufferDeviceAddressKHR, nullptr);
}

// Command queues are virtual: creating one picks a hardware queue of the family and registers
// there. The test expects hardware queues to be handed out in turn, starting at 0, so with four of
// them the five command queues get 0, 1, 2, 3, 0, and with a single one they all get 0.
TEST_F(VulkanTest, FiveCommandQueuesShareTheSingleFamily) {
    // Lavapipe has one family that does everything.
    EXPECT_EQ(device->queueFamilyIndices[VulkanDevice::GraphicsFamily], 0u);
    EXPECT_EQ(device->queueFamilyIndices[VulkanDevice::ComputeFamily], 0u);
    EXPECT_EQ(device->queueFamilyIndices[VulkanDevice::CopyFamily], 0u);
    const size_t hardwareQueues = device->queueFamilies[0].queues.size();
    // This has to stop the test when it fails, because the count is the divisor of the modulo
    // below.
    ASSERT_GE(hardwareQueues, 1u);
    ASSERT_LE(hardwareQueues, 4u);

    std::vector<std::unique_ptr<RenderCommandQueue>> queues;
    // The list is longer than the largest accepted number of hardware queues, so at least one
    // hardware queue is shared. UNKNOWN is included to show that it also ends up in family 0.
    const RenderCommandListType types[] = {RenderCommandListType::DIRECT, RenderCommandListType::COMPUTE,
                                           RenderCommandListType::COPY, RenderCommandListType::DIRECT,
                                           RenderCommandListType::UNKNOWN};
    for (RenderCommandListType type : types) {
        queues.push_back(device->createCommandQueue(type));
    }
    for (size_t i = 0; i < queues.size(); i++) {
        auto* queue = static_cast<VulkanCommandQueue*>(queues[i].get());
        EXPECT_EQ(queue->familyIndex, 0u);
        EXPECT_EQ(queue->queueIndex, i % hardwareQueues);
        EXPECT_NE(queue->queue->vk, VK_NULL_HANDLE);
    }
    // Destroying a command queue must take it off its hardware queue's list. An entry left behind
    // would be a dangling pointer for whoever walks virtualQueues later.
    queues.clear();
    for (const VulkanQueue& queue : device->queueFamilies[0].queues) {
        EXPECT_TRUE(queue.virtualQueues.empty());
    }
}

TEST_F(VulkanTest, SubmitsAndWaitsForAFence) {
    auto queue = device->createCommandQueue(RenderCommandListType::DIRECT);
    auto fence = device->createCommandFence();
    ASSERT_NE(static_cast<VulkanCommandFence*>(fence.get())->vk, VK_NULL_HANDLE);
    // The first vector owns the semaphores, the second holds the same ones as raw pointers in the
    // array form that executeCommandLists takes. The owners must live until the last wait has
    // returned.
    std::vector<std::unique_ptr<RenderCommandSemaphore>> owned;
    std::vector<RenderCommandSemaphore*> semaphores;
    for (int i = 0; i < 3; i++) {
        owned.push_back(device->createCommandSemaphore());
        ASSERT_NE(static_cast<VulkanCommandSemaphore*>(owned.back().get())->vk, VK_NULL_HANDLE);
        semaphores.push_back(owned.back().get());
    }
    // Signal the semaphores, then wait on all three; the fence closes each submission and is
    // reset by each wait, so it can be used again.
    for (int round = 0; round < 2; round++) {
        // No command lists are passed: the first submission only signals the three semaphores and
        // the second only waits on them. That wait unsignals them again, which is what allows the
        // next round to signal the same semaphores.
        queue->executeCommandLists(nullptr, 0, nullptr, 0, semaphores.data(), 3, fence.get());
        queue->waitForCommandFence(fence.get());
        queue->executeCommandLists(nullptr, 0, semaphores.data(), 3, nullptr, 0, fence.get());
        queue->waitForCommandFence(fence.get());
    }
    auto* vulkanFence = static_cast<VulkanCommandFence*>(fence.get());
    // VK_NOT_READY means unsignalled. After the last wait this shows that waitForCommandFence
    // resets the fence; one left signalled would report VK_SUCCESS and could not be submitted
    // again.
    EXPECT_EQ(device->fn.vkGetFenceStatus(device->vk, vulkanFence->vk), VK_NOT_READY);
    EXPECT_FALSE(device->isLost());
}

TEST_F(VulkanTest, CommandQueuesSharingAHardwareQueueSubmitFromManyThreads) {
    // Six command queues on at most four hardware queues: some share one and its mutex.
    constexpr int Threads = 6;
    // Each round makes two submissions, so a thread makes 80 and the six together make 480, enough
    // for submissions to the same hardware queue to overlap.
    constexpr int Rounds = 40;
    std::vector<std::thread> threads;
    std::atomic<int> completed{0};
    for (int t = 0; t < Threads; t++) {
        // The index is captured by value because the loop goes on changing it while the thread
        // starts. The other captures are references to locals of the test, which stay alive until
        // the joins below.
        threads.emplace_back([&, t] {
            // The command queues are created, and at the end of the lambda destroyed, inside the
            // threads, so registering with a hardware queue runs concurrently as well as
            // submitting. Even threads take DIRECT and odd ones COPY.
            auto queue = device->createCommandQueue(t % 2 ? RenderCommandListType::COPY : RenderCommandListType::DIRECT);
            auto fence = device->createCommandFence();
            auto semaphore = device->createCommandSemaphore();
            RenderCommandSemaphore* semaphores[] = {semaphore.get()};
            for (int round = 0; round < Rounds; round++) {
                queue->executeCommandLists(nullptr, 0, nullptr, 0, semaphores, 1, nullptr);
                // Only this second submission carries the fence. It waits for the semaphore that
                // the first one signals, so once the fence is signalled both are finished and the
                // semaphore can be used in the next round.
                queue->executeCommandLists(nullptr, 0, semaphores, 1, nullptr, 0, fence.get());
                queue->waitForCommandFence(fence.get());
                device->isLost();
            }
            completed++;
        });
    }
    // The joins come before the checks: a thread's command queue unregisters when its lambda ends,
    // so virtualQueues can only be read, and expected to be empty, after that.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(completed.load(), Threads);
    EXPECT_FALSE(device->isLost());
    for (const VulkanQueue& queue : device->queueFamilies[0].queues) {
        EXPECT_TRUE(queue.virtualQueues.empty());
    }
}

TEST_F(VulkanTest, UploadBufferKeepsItsBytesAcrossMaps) {
    auto buffer = device->createBuffer(RenderBufferDescription::UploadBuffer(256));
    ASSERT_NE(static_cast<VulkanBuffer*>(buffer.get())->vk, VK_NULL_HANDLE);
    auto* bytes = static_cast<uint8_t*>(buffer->map());
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 256; i++) {
        // Since 7 is odd, the 256 bytes take 256 different values, wrapping at 256: index 36 gives
        // 255 and index 37 gives 262 - 256 = 6. A shifted or partly lost range therefore shows up
        // as a mismatch.
        bytes[i] = uint8_t(i * 7 + 3);
    }
    // A nested map shares the mapping and the inner unmap keeps it.
    EXPECT_EQ(buffer->map(), bytes);
    buffer->unmap();
    // Reads through the first pointer after the inner unmap: 5 * 7 + 3 = 38 must still be there,
    // because the outer map is still open.
    EXPECT_EQ(bytes[5], uint8_t(5 * 7 + 3));
    buffer->unmap();

    // Both maps are closed by now, so this one starts from an unmapped buffer. The pointer may
    // differ from the first; only the bytes have to be the same.
    auto* again = static_cast<const uint8_t*>(buffer->map());
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < 256; i++) {
        ASSERT_EQ(again[i], uint8_t(i * 7 + 3)) << i;
    }
    buffer->unmap();
    // Counts what is live in the device's allocator: this buffer, plus the null buffer on devices
    // that have one. Another allocation made by the device itself would change the expected
    // number.
    EXPECT_EQ(device->allocator->allocationCount(), device->nullBuffer ? 2u : 1u);
}

TEST_F(VulkanTest, BuffersOfEveryHeapAndTheDeviceAddress) {
    // The last entry has an UNKNOWN heap and is still created because it names a usage.
    // RefusedBuffersHaveNoHandle asks for the same size and heap with usage NONE, and that one is
    // refused.
    const RenderBufferDescription descriptions[] = {
        RenderBufferDescription::DefaultBuffer(1024, RenderBufferFlag::VERTEX | RenderBufferFlag::INDEX),
        RenderBufferDescription::ReadbackBuffer(64),
        {128, RenderHeapType::DEFAULT, RenderBufferFlag::STORAGE, true},
        {64, RenderHeapType::UNKNOWN, RenderBufferFlag::CONSTANT, false},
    };
    for (const RenderBufferDescription& description : descriptions) {
        auto buffer = device->createBuffer(description);
        EXPECT_NE(static_cast<VulkanBuffer*>(buffer.get())->vk, VK_NULL_HANDLE);
    }
    auto readback = device->createBuffer(RenderBufferDescription::ReadbackBuffer(64));
    EXPECT_NE(readback->map(), nullptr);
    readback->unmap();

    ASSERT_TRUE(device->getCapabilities().bufferDeviceAddress);
    // Both buffers are kept alive while their addresses are compared. Were the first destroyed
    // before the second was made, its address could be handed out again and the two could be
    // equal.
    auto constant = device->createBuffer(RenderBufferDescription::UploadBuffer(256, RenderBufferFlag::CONSTANT));
    auto other = device->createBuffer(RenderBufferDescription::UploadBuffer(256, RenderBufferFlag::CONSTANT));
    EXPECT_NE(constant->getDeviceAddress(), 0u);
    EXPECT_NE(constant->getDeviceAddress(), other->getDeviceAddress());
    auto vertex = device->createBuffer(RenderBufferDescription::UploadBuffer(256, RenderBufferFlag::VERTEX));
    EXPECT_EQ(vertex->getDeviceAddress(), 0u) << "only addressed usages get an address";
}

// Refusal is not reported by a null pointer: createBuffer still returns an object, whose vk is
// VK_NULL_HANDLE and whose map returns nullptr. Callers have to look at these to notice it.
TEST_F(VulkanTest, RefusedBuffersHaveNoHandle) {
    testing::internal::CaptureStderr();
    auto noUsage = device->createBuffer({64, RenderHeapType::UNKNOWN, RenderBufferFlag::NONE, false});
    // This one has a valid usage, so its heap value is the only thing left to refuse.
    auto badHeap = device->createBuffer({64, RenderHeapType(9), RenderBufferFlag::VERTEX, false});
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(static_cast<VulkanBuffer*>(noUsage.get())->vk, VK_NULL_HANDLE);
    EXPECT_EQ(static_cast<VulkanBuffer*>(badHeap.get())->vk, VK_NULL_HANDLE);
    EXPECT_EQ(noUsage->map(), nullptr);
    // One message line is expected for each of the two refusals, so a message that is missing,
    // repeated or split over lines fails here.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 2) << messages;
}

TEST_F(VulkanTest, FormattedViewOfABuffer) {
    auto buffer = device->createBuffer(
        RenderBufferDescription::DefaultBuffer(256, RenderBufferFlag::FORMATTED | RenderBufferFlag::STORAGE));
    auto view = buffer->createBufferFormattedView(RenderFormat::R32_UINT);
    EXPECT_NE(static_cast<VulkanBufferFormattedView*>(view.get())->vk, VK_NULL_HANDLE);
    // The capture is opened anew for each format, so both refusals must print something of their
    // own. As with buffers, the result is an object without a handle, not a null pointer.
    for (RenderFormat refused : {RenderFormat::UNKNOWN, RenderFormat::COUNT}) {
        testing::internal::CaptureStderr();
        auto none = buffer->createBufferFormattedView(refused);
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(static_cast<VulkanBufferFormattedView*>(none.get())->vk, VK_NULL_HANDLE);
    }
}

TEST_F(VulkanTest, TexturesAndViews) {
    RenderTextureDescription cube = RenderTextureDescription::Texture2D(16, 16, 3, RenderFormat::R8G8B8A8_UNORM,
                                                                        RenderTextureFlag::CUBE);
    // A cube needs six layers, and the layerCount expected below comes from this value. The three
    // mip levels are 16, 8 and 4 texels wide.
    cube.arraySize = 6;
    auto texture = device->createTexture(cube);
    auto* vulkanTexture = static_cast<VulkanTexture*>(texture.get());
    ASSERT_NE(vulkanTexture->vk, VK_NULL_HANDLE);
    EXPECT_NE(vulkanTexture->imageView, VK_NULL_HANDLE);
    EXPECT_TRUE(vulkanTexture->ownership);
    EXPECT_EQ(vulkanTexture->imageSubresourceRange.levelCount, 3u);
    EXPECT_EQ(vulkanTexture->imageSubresourceRange.layerCount, 6u);

    RenderTextureViewDescription cubeView;
    cubeView.format = RenderFormat::R8G8B8A8_UNORM;
    cubeView.dimension = RenderTextureViewDimension::TEXTURE_CUBE;
    auto view = texture->createTextureView(cubeView);
    EXPECT_NE(static_cast<VulkanTextureView*>(view.get())->vk, VK_NULL_HANDLE);
    RenderTextureViewDescription mipView;
    mipView.format = RenderFormat::R8G8B8A8_UNORM;
    mipView.dimension = RenderTextureViewDimension::TEXTURE_2D;
    // Slice 2 is the last of the three levels, so of the 8 levels asked for only 3 - 2 = 1 exists.
    // The count has to be cut to that, since Vulkan does not allow a view to reach past the
    // image's last level.
    mipView.mipSlice = 2;
    mipView.mipLevels = 8;
    mipView.arrayIndex = 4;
    mipView.arraySize = 1;
    auto clamped = texture->createTextureView(mipView);
    EXPECT_NE(static_cast<VulkanTextureView*>(clamped.get())->vk, VK_NULL_HANDLE);

    RenderTextureDescription depth =
        RenderTextureDescription::Texture2D(32, 32, 1, RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET);
    depth.committed = true;
    auto depthTexture = device->createTexture(depth);
    EXPECT_NE(static_cast<VulkanTexture*>(depthTexture.get())->imageView, VK_NULL_HANDLE);
    // D32_FLOAT has no stencil part, so the range must name the depth aspect alone.
    EXPECT_EQ(static_cast<VulkanTexture*>(depthTexture.get())->imageSubresourceRange.aspectMask,
              VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT));

    // Copied from the description that worked above, so the format is the only difference and the
    // only reason to refuse.
    RenderTextureDescription refused = cube;
    refused.format = RenderFormat(200);
    testing::internal::CaptureStderr();
    auto none = device->createTexture(refused);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(static_cast<VulkanTexture*>(none.get())->vk, VK_NULL_HANDLE);
    // Asking a texture without a handle for a view must not fail hard: the result is again an
    // object whose vk is null.
    auto noView = none->createTextureView(cubeView);
    EXPECT_EQ(static_cast<VulkanTextureView*>(noView.get())->vk, VK_NULL_HANDLE);
}

// Resources made through a pool must take their memory from that pool, in the memory type the pool
// was created with. The pool is declared before the buffer and the texture, so they are destroyed
// first; a memory pool may only be destroyed once its allocations are freed.
TEST_F(VulkanTest, PoolsPinTheirMemory) {
    const RenderHeapType heaps[] = {RenderHeapType::DEFAULT, RenderHeapType::UPLOAD, RenderHeapType::READBACK};
    for (RenderHeapType heap : heaps) {
        RenderPoolDescription description;
        description.heapType = heap;
        description.maxBlockCount = 4;
        auto pool = device->createPool(description);
        auto* vulkanPool = static_cast<VulkanPool*>(pool.get());
        ASSERT_NE(vulkanPool->vk, nullptr);
        auto buffer = pool->createBuffer({512, heap, RenderBufferFlag::VERTEX, false});
        auto* vulkanBuffer = static_cast<VulkanBuffer*>(buffer.get());
        ASSERT_NE(vulkanBuffer->vk, VK_NULL_HANDLE);
        EXPECT_EQ(vulkanBuffer->allocationInfo.memoryType, vulkanPool->vk->createInfo.memoryTypeIndex);
        auto texture = pool->createTexture(RenderTextureDescription::Texture2D(8, 8, 1, RenderFormat::R8_UNORM));
        EXPECT_NE(static_cast<VulkanTexture*>(texture.get())->vk, VK_NULL_HANDLE);
        // The buffer and the texture are both still alive here, so two allocations show that
        // neither was placed outside the pool.
        EXPECT_EQ(vulkanPool->vk->allocationCount.load(), 2u);
        // Mapping is tried only on the upload and read-back heaps; memory of the DEFAULT heap need
        // not be visible to the CPU.
        if (heap != RenderHeapType::DEFAULT) {
            EXPECT_NE(buffer->map(), nullptr);
            buffer->unmap();
        }
    }
}

TEST(VulkanInterface, PreferredNameMatchesExactly) {
    auto renderInterface = CreateVulkanInterface(test::validationOptions());
    ASSERT_NE(renderInterface, nullptr);
    const std::string name = renderInterface->getDeviceNames().at(0);
    auto named = renderInterface->createDevice(name);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getDescription().name, name);
    // The first three characters of the name are not a match, and a name without a match is a
    // preference that could not be met, not an error. The fallback is expected to pick the first
    // listed device.
    auto unnamed = renderInterface->createDevice(name.substr(0, 3));
    ASSERT_NE(unnamed, nullptr) << "an unknown name still picks the best device";
    EXPECT_EQ(unnamed->getDescription().name, name);
}

} // namespace
} // namespace vlarn

namespace vlarn {
namespace {

// Lets the free function below reach the fixture's device. It does not own it and is set only for
// the duration of the one test that uses it.
VulkanDevice* checkedDevice = nullptr;

// Vulkan forbids a buffer with no usage flags. The call goes straight to the driver's entry point
// because createBuffer refuses such a description itself, and the validation layer would then have
// nothing to report.
void createBufferWithoutUsage() {
    VkBufferCreateInfo info = makeVk<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    info.size = 64;
    info.usage = 0;
    VkBuffer buffer = VK_NULL_HANDLE;
    // The layer reports the error but may still let the call through. A buffer that was created is
    // destroyed here, so that it does not outlive the device and raise a second error.
    if (checkedDevice->fn.vkCreateBuffer(checkedDevice->vk, &info, nullptr, &buffer) == VK_SUCCESS) {
        checkedDevice->fn.vkDestroyBuffer(checkedDevice->vk, buffer, nullptr);
    }
}

// Checks the fixture itself: a message from the validation layer must become a test failure.
// EXPECT_NONFATAL_FAILURE passes only when the statement causes exactly one non-fatal failure
// containing the text. If the link broke, the other tests on this fixture would pass whatever the
// layer reported.
TEST_F(VulkanTest, AValidationErrorFailsTheTest) {
    checkedDevice = device.get();
    EXPECT_NONFATAL_FAILURE(createBufferWithoutUsage(), "Vulkan validation error");
    // The device dies with the fixture, so the pointer must not be left behind.
    checkedDevice = nullptr;
}

} // namespace
} // namespace vlarn
