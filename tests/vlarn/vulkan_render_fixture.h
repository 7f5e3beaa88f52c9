/*
 * Gives a test what it needs to draw into a texture and check the pixels on the CPU. A test gets a
 * pipeline description and resources from the helpers, begins the list itself, sets the
 * framebuffer, records setDrawState, its draws and recordReadback, and calls submitAndWait before
 * contents reads the buffer. One list and one fence serve the whole test, so recordings follow one
 * another and do not overlap. pipelineDescription also fills the vertex layout members that
 * setDrawState reads, so it has to run before the first draw state is recorded.
 */
#pragma once
// Offscreen drawing on the validated device: a direct queue, a command list, a fence, the test
// shaders and helpers that read a texture back through a read-back buffer.
#include <cstring>
#include <memory>
#include <vector>

#include "vlarn/vulkan_buffer.h"
#include "vlarn/vulkan_command_list.h"
#include "vlarn/vulkan_pipeline.h"
#include "vlarn/vulkan_texture.h"
#include "vulkan_fixture.h"

#include "colour_frag.h"
#include "position_vert.h"

namespace vlarn::test {

// Tightly packed, 12 bytes: it matches the R32G32B32_FLOAT element at offset 0, and its size is
// the stride of the input slot.
struct Vertex {
    float x, y, z;
};

class VulkanRenderTest : public VulkanTest {
protected:
    void SetUp() override {
        VulkanTest::SetUp();
        // An ASSERT that fails in the base leaves only the base's function, so without this check
        // the lines below would use a device that may not exist.
        if (HasFatalFailure()) return;
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        list = queue->createCommandList();
        fence = device->createCommandFence();
        vertexShader = device->createShader(test_position_vert, sizeof(test_position_vert), "main",
                                            RenderShaderFormat::SPIRV);
        pixelShader =
            device->createShader(test_colour_frag, sizeof(test_colour_frag), "main", RenderShaderFormat::SPIRV);
        RenderPushConstantRange colourRange;
        // 16 bytes for the four floats that setDrawState pushes as the colour.
        colourRange.size = 16;
        colourRange.stageFlags = RenderShaderStageFlag::PIXEL;
        RenderPipelineLayoutDescription layoutDescription;
        layoutDescription.pushConstantRanges = &colourRange;
        layoutDescription.pushConstantRangesCount = 1;
        layout = device->createPipelineLayout(layoutDescription);
        // Checks the handle, not the pointer. A fatal failure here also stops derived fixtures
        // that test HasFatalFailure after calling this SetUp.
        ASSERT_NE(static_cast<VulkanPipelineLayout*>(layout.get())->vk, VK_NULL_HANDLE);
    }
    void TearDown() override {
        // Members would otherwise be destroyed with the fixture object, after the base's TearDown
        // has run, so all that was made from the device is released here first. Resetting a
        // pointer that is still null does nothing, which covers a SetUp that stopped half-way.
        layout.reset();
        pixelShader.reset();
        vertexShader.reset();
        fence.reset();
        list.reset();
        queue.reset();
        VulkanTest::TearDown();
    }

    VulkanCommandList& vulkanList() { return *static_cast<VulkanCommandList*>(list.get()); }

    /// Ends the list, submits it and waits for it.
    void submitAndWait() {
        // The test must have called begin on the list. Once this returns the GPU is done with it,
        // so the list can be begun again and read-back buffers hold their data.
        list->end();
        const RenderCommandList* lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        queue->waitForCommandFence(fence.get());
    }

    /// A pipeline drawing `position.vert` with the colour push constant into one target (or
    /// none) with an optional depth target.
    RenderGraphicsPipelineDescription pipelineDescription(RenderFormat colour, RenderFormat depth = RenderFormat::UNKNOWN,
                                                          uint32_t samples = 1) {
        RenderGraphicsPipelineDescription description;
        description.pipelineLayout = layout.get();
        description.vertexShader = vertexShader.get();
        // Without a colour target there is nothing for the pixel shader to write, so a depth-only
        // pipeline goes without one. The target count then keeps the description's default.
        description.pixelShader = colour != RenderFormat::UNKNOWN ? pixelShader.get() : nullptr;
        if (colour != RenderFormat::UNKNOWN) {
            description.renderTargetFormat[0] = colour;
            description.renderTargetCount = 1;
        }
        description.depthTargetFormat = depth;
        description.multisampling.sampleCount = samples;
        // Slot and element are members because the description only stores pointers to them;
        // locals would dangle once this returns. All descriptions from one fixture share the two,
        // so a change made through one shows in the others until the next call fills them again.
        inputSlot = {0, sizeof(Vertex), RenderInputSlotClassification::PER_VERTEX_DATA};
        inputElement = {"POSITION", 0, 0, RenderFormat::R32G32B32_FLOAT, 0, 0};
        description.inputSlots = &inputSlot;
        description.inputSlotsCount = 1;
        description.inputElements = &inputElement;
        description.inputElementsCount = 1;
        return description;
    }

    std::unique_ptr<RenderBuffer> vertexBuffer(const std::vector<Vertex>& vertices) {
        auto buffer = device->createBuffer(
            RenderBufferDescription::UploadBuffer(vertices.size() * sizeof(Vertex), RenderBufferFlag::VERTEX));
        void* mapped = buffer->map();
        // The buffer is sized from the vector, so three vertices write exactly 36 bytes.
        memcpy(mapped, vertices.data(), vertices.size() * sizeof(Vertex));
        buffer->unmap();
        return buffer;
    }

    // For multisampled drawing, pass the same sample count here as to pipelineDescription; both
    // default to 1.
    std::unique_ptr<RenderTexture> target(RenderFormat format, RenderTextureFlags flags, uint32_t samples = 1,
                                          uint32_t size = 64) {
        RenderTextureDescription description = RenderTextureDescription::Texture2D(size, size, 1, format, flags);
        description.multisampling.sampleCount = samples;
        return device->createTexture(description);
    }

    std::unique_ptr<RenderFramebuffer> framebuffer(const RenderTexture* colour, const RenderTexture* depth = nullptr) {
        RenderFramebufferDescription description;
        // The address of the parameter serves as an array of one. With a null colour the count is
        // 0, which leaves a depth-only framebuffer. The array lives only until this function
        // returns.
        description.colorAttachments = &colour;
        description.colorAttachmentsCount = colour != nullptr ? 1 : 0;
        description.depthAttachment = depth;
        return device->createFramebuffer(description);
    }

    /// Records the state for drawing with `pipeline` into a 64x64 framebuffer.
    void setDrawState(const RenderPipeline* pipeline, const RenderBuffer* vertices, const float colour[4],
                      uint32_t size = 64) {
        // The caller sets the framebuffer itself; nothing here binds one or checks that `size`
        // fits it.
        list->setPipeline(pipeline);
        list->setGraphicsPipelineLayout(layout.get());
        // The call takes no layout and no size: index 0 refers to the range of the layout set just
        // before, whose 16 bytes cover the four floats. Hence this order.
        list->setGraphicsPushConstants(0, colour);
        const RenderViewport viewport = {0.0f, 0.0f, float(size), float(size), 0.0f, 1.0f};
        list->setViewports(&viewport, 1);
        // The casts are needed because brace initialisation does not allow narrowing from uint32_t
        // to int32_t, or to float in the viewport above.
        const RenderRect scissor = {0, 0, int32_t(size), int32_t(size)};
        list->setScissors(&scissor, 1);
        const RenderVertexBufferView view = {RenderBufferReference(vertices), 0};
        // Uses the slot last filled by pipelineDescription, so that must have been called before.
        list->setVertexBuffers(0, &view, 1, &inputSlot);
    }

    /// Records a copy of a texture (moved to COPY_SOURCE) into a new read-back buffer; the
    /// buffer holds `texelSize`-byte texels in rows of the texture's width once the list has run.
    std::unique_ptr<RenderBuffer> recordReadback(const RenderTexture* texture, uint32_t texelSize) {
        const auto* vulkanTexture = static_cast<const VulkanTexture*>(texture);
        const uint32_t width = vulkanTexture->desc.width;
        const uint32_t height = vulkanTexture->desc.height;
        // Widening the first factor makes the whole product 64-bit, so large textures do not
        // overflow. A 64x64 texture with 4-byte texels needs 16384 bytes.
        auto buffer = device->createBuffer(RenderBufferDescription::ReadbackBuffer(uint64_t(width) * height * texelSize));
        const RenderTextureBarrier barrier = {texture, RenderTextureLayout::COPY_SOURCE};
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        // The row width equals the texture width, so rows follow each other without padding and
        // texel (x, y) is element y * width + x. The texture stays in COPY_SOURCE afterwards;
        // drawing to it again needs another barrier.
        list->copyTextureRegion(
            RenderTextureCopyLocation::PlacedFootprint(buffer.get(), vulkanTexture->desc.format, width, height, 1, width),
            RenderTextureCopyLocation::Subresource(texture), 0, 0, 0, nullptr);
        return buffer;
    }

    // `count` is in elements of T, not bytes, and must not reach past the buffer: a 64x64 RGBA8
    // image is 4096 elements of Rgba. Call it only after the list with the copy has finished, or
    // the data is not there yet.
    template <typename T> static std::vector<T> contents(RenderBuffer* buffer, size_t count) {
        std::vector<T> values(count);
        const void* mapped = buffer->map();
        memcpy(values.data(), mapped, count * sizeof(T));
        buffer->unmap();
        return values;
    }

    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
    std::unique_ptr<RenderShader> vertexShader;
    std::unique_ptr<RenderShader> pixelShader;
    std::unique_ptr<RenderPipelineLayout> layout;
    RenderInputSlot inputSlot;
    RenderInputElement inputElement;
};

/// An RGBA8 texel.
struct Rgba {
    // One byte per channel in the memory order of R8G8B8A8, so contents<Rgba> can read such a
    // texture directly.
    uint8_t r, g, b, a;
};

} // namespace vlarn::test
