/*
 * Builds an interface, device, queue, command list and fence for each test and releases them after
 * it. A test begins the list itself, records with the helpers and then calls submitAndWait, which
 * ends the list, runs it and blocks until the fence is reached. The record helpers only write
 * commands, so a read-back buffer has its data only after that call. Upload buffers stay in
 * staging meanwhile, because the copy reads them when the list runs. SetUp makes no shader
 * library; a test that wants one calls makeLibrary or builds its own.
 */
#pragma once
// The shader library on lavapipe with the validation layer, where any warning or error fails the
// running test; with a direct queue, a command list and texture upload and read-back helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "qeld/shaderlib/shader_library.h"
#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_interface.h"
#include "vulkan_fixture.h"

namespace QELD::test {

// The severity is not looked at, so whatever message is delivered here fails the test. ADD_FAILURE
// is not fatal and the test runs on. Returning VK_FALSE lets the Vulkan call that caused the
// message go ahead; VK_TRUE would abort it.
inline VKAPI_ATTR VkBool32 VKAPI_CALL anyMessageFails(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                      VkDebugUtilsMessageTypeFlagsEXT,
                                                      const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    ADD_FAILURE() << "Vulkan validation: " << data->pMessage;
    return VK_FALSE;
}

/// lavapipe has no sample locations; its second sample count is 4.
inline vlarn::RenderMultisampling samples(uint32_t count) {
    vlarn::RenderMultisampling multisampling;
    multisampling.sampleCount = count;
    return multisampling;
}

class ShaderLibraryVulkanTest : public ::testing::Test {
protected:
    void SetUp() override {
        vlarn::VulkanInterfaceOptions options;
        options.validation = true;
        options.debugCallback = anyMessageFails;
        renderInterface = vlarn::CreateVulkanInterface(options);
        // A failed assertion returns from SetUp. GoogleTest then skips the test body but still
        // runs TearDown, where resetting an empty pointer does nothing.
        ASSERT_NE(renderInterface, nullptr);
        device = renderInterface->createDevice("");
        ASSERT_NE(device, nullptr);
        queue = device->createCommandQueue(vlarn::RenderCommandListType::DIRECT);
        list = queue->createCommandList();
        fence = device->createCommandFence();
    }
    void TearDown() override {
        // Objects go before what they were made from: the library, buffers, fence, list and queue
        // before the device, and the device before the interface.
        library.reset();
        staging.clear();
        fence.reset();
        list.reset();
        queue.reset();
        device.reset();
        renderInterface.reset();
    }

    /// A library set up at one sample.
    void makeLibrary(bool usesHDR = false) {
        library = std::make_unique<ShaderLibrary>(usesHDR, false);
        // An assertion in this helper returns from the helper alone; the calling test continues
        // with the failure recorded.
        ASSERT_TRUE(library->setup(renderInterface.get(), device.get()));
        ASSERT_TRUE(library->setupCommonShaders(renderInterface.get(), device.get(), samples(1)));
    }

    void submitAndWait() {
        list->end();
        const vlarn::RenderCommandList* lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        // Once this returns, the GPU has finished with the list, so buffers can be read back and
        // the test's objects destroyed.
        queue->waitForCommandFence(fence.get());
    }

    std::unique_ptr<vlarn::RenderTexture> texture(uint32_t width, uint32_t height, vlarn::RenderFormat format,
                                                  vlarn::RenderTextureFlags flags = 0) {
        auto description = vlarn::RenderTextureDescription::Texture2D(width, height, 1, format, flags);
        // A height of 0 asks for a 1D texture: texture(256, 0, format) gives a TEXTURE_1D of 256 x
        // 1.
        if (height == 0) {
            description.dimension = vlarn::RenderTextureDimension::TEXTURE_1D;
            description.height = 1;
        }
        return device->createTexture(description);
    }

    /// Records the upload of rows of `width` texels into `target` (left in `layout`); the staging
    /// buffer is kept until the test ends.
    void recordUpload(vlarn::RenderTexture* target, const void* data, uint32_t width, uint32_t height,
                      uint32_t texelSize, vlarn::RenderFormat format, vlarn::RenderTextureLayout layout) {
        // Widened before multiplying, because 32768 x 32768 texels of 4 bytes make 2^32, which
        // would wrap to 0 in 32 bits.
        const uint64_t size = uint64_t(width) * height * texelSize;
        auto buffer = device->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(size));
        memcpy(buffer->map(), data, size);
        buffer->unmap();
        // The copy needs the target in the COPY_DEST layout. The second barrier, after the copy,
        // makes the result available to graphics and compute work in the layout the caller asked
        // for.
        const vlarn::RenderTextureBarrier toCopy = {target, vlarn::RenderTextureLayout::COPY_DEST};
        list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
        list->copyTextureRegion(vlarn::RenderTextureCopyLocation::Subresource(target),
                                vlarn::RenderTextureCopyLocation::PlacedFootprint(buffer.get(), format, width, height,
                                                                                  1, width),
                                0, 0, 0, nullptr);
        const vlarn::RenderTextureBarrier toLayout = {target, layout};
        list->barriers(vlarn::RenderBarrierStage::GRAPHICS | vlarn::RenderBarrierStage::COMPUTE, nullptr, 0,
                       &toLayout, 1);
        // The recorded copy refers to this buffer and runs only at submission, so it must not be
        // freed when the function returns. Moving the unique_ptr does not move the buffer itself.
        staging.push_back(std::move(buffer));
    }

    /// Records a copy of `source` into a new read-back buffer of rows of `width` texels.
    std::unique_ptr<vlarn::RenderBuffer> recordReadback(const vlarn::RenderTexture* source, uint32_t width,
                                                        uint32_t height, uint32_t texelSize,
                                                        vlarn::RenderFormat format) {
        auto buffer =
            device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(uint64_t(width) * height * texelSize));
        // This leaves the texture in COPY_SOURCE; using it as a target or shader input afterwards
        // takes another barrier.
        const vlarn::RenderTextureBarrier toCopy = {source, vlarn::RenderTextureLayout::COPY_SOURCE};
        list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
        list->copyTextureRegion(
            vlarn::RenderTextureCopyLocation::PlacedFootprint(buffer.get(), format, width, height, 1, width),
            vlarn::RenderTextureCopyLocation::Subresource(source), 0, 0, 0, nullptr);
        return buffer;
    }

    // Call after submitAndWait. The buffer must hold at least count * sizeof(T) bytes, and T must
    // be a type that memcpy may fill, such as uint32_t: a 4 x 4 read-back of 4-byte texels gives
    // 16 of them.
    template <typename T> static std::vector<T> contents(vlarn::RenderBuffer* buffer, size_t count) {
        std::vector<T> values(count);
        memcpy(values.data(), buffer->map(), count * sizeof(T));
        buffer->unmap();
        return values;
    }

    /// Viewport and scissor covering width x height from the origin.
    void setViewport(uint32_t width, uint32_t height) {
        const vlarn::RenderViewport viewport = {0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
        list->setViewports(&viewport, 1);
        const vlarn::RenderRect scissor = {0, 0, int32_t(width), int32_t(height)};
        list->setScissors(&scissor, 1);
    }

    std::unique_ptr<vlarn::RenderInterface> renderInterface;
    std::unique_ptr<vlarn::RenderDevice> device;
    std::unique_ptr<vlarn::RenderCommandQueue> queue;
    std::unique_ptr<vlarn::RenderCommandList> list;
    std::unique_ptr<vlarn::RenderCommandFence> fence;
    std::vector<std::unique_ptr<vlarn::RenderBuffer>> staging;
    std::unique_ptr<ShaderLibrary> library;
};

} // namespace QELD::test
