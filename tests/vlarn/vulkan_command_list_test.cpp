// What the command list records: the device's entry points are wrapped so that each test sees
// the sequence of commands; most are passed on to the driver and the validation layer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vlarn/vulkan_framebuffer.h"
#include "vulkan_render_fixture.h"

namespace vlarn {
namespace {

using test::Vertex;
using test::VulkanRenderTest;

// Calls seen through the wrapped entry points.
struct Recorded {
    // Copy of the device's function table from before SetUp replaced entries in it. The wrappers
    // forward through this copy; going through device->fn would make each of them call itself.
    static inline VulkanDeviceFunctions original;
    // One short word per wrapped call, in recording order. The state is static because a Vulkan
    // entry point is a plain function pointer and its signature has no room for a test's own data.
    static inline std::vector<std::string> calls;
    // Rectangles of the latest clear only, whereas the two lists below grow with each call.
    static inline std::vector<VkClearRect> clearRects;
    // One pair per image barrier: the old layout, then the new one.
    static inline std::vector<std::pair<VkImageLayout, VkImageLayout>> imageLayouts;
    static inline std::vector<VkIndexType> indexTypes;
};

VKAPI_ATTR void VKAPI_CALL beginRenderPass(VkCommandBuffer cb, const VkRenderPassBeginInfo* info,
                                           VkSubpassContents contents) {
    Recorded::calls.push_back("begin");
    Recorded::original.vkCmdBeginRenderPass(cb, info, contents);
}
VKAPI_ATTR void VKAPI_CALL endRenderPass(VkCommandBuffer cb) {
    Recorded::calls.push_back("end");
    Recorded::original.vkCmdEndRenderPass(cb);
}
VKAPI_ATTR void VKAPI_CALL draw(VkCommandBuffer cb, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Recorded::calls.push_back("draw");
    Recorded::original.vkCmdDraw(cb, a, b, c, d);
}
VKAPI_ATTR void VKAPI_CALL clearAttachments(VkCommandBuffer cb, uint32_t count, const VkClearAttachment* attachments,
                                            uint32_t rectCount, const VkClearRect* rects) {
    Recorded::calls.push_back("clear");
    // Assigning instead of appending drops the rectangles of the previous clear, so a test can
    // check the size after each clear without emptying the list. The copy is needed because the
    // pointer belongs to the caller.
    Recorded::clearRects.assign(rects, rects + rectCount);
    Recorded::original.vkCmdClearAttachments(cb, count, attachments, rectCount, rects);
}
VKAPI_ATTR void VKAPI_CALL pipelineBarrier(VkCommandBuffer cb, VkPipelineStageFlags src, VkPipelineStageFlags dst,
                                           VkDependencyFlags flags, uint32_t memoryCount,
                                           const VkMemoryBarrier* memory, uint32_t bufferCount,
                                           const VkBufferMemoryBarrier* buffers, uint32_t imageCount,
                                           const VkImageMemoryBarrier* images) {
    Recorded::calls.push_back("barrier");
    // A single call may carry several image barriers, and each adds a pair. Memory and buffer
    // barriers leave only the word "barrier".
    for (uint32_t i = 0; i < imageCount; i++) {
        Recorded::imageLayouts.emplace_back(images[i].oldLayout, images[i].newLayout);
    }
    Recorded::original.vkCmdPipelineBarrier(cb, src, dst, flags, memoryCount, memory, bufferCount, buffers,
                                            imageCount, images);
}
VKAPI_ATTR void VKAPI_CALL copyBuffer(VkCommandBuffer cb, VkBuffer src, VkBuffer dst, uint32_t count,
                                      const VkBufferCopy* regions) {
    Recorded::calls.push_back("copy");
    Recorded::original.vkCmdCopyBuffer(cb, src, dst, count, regions);
}
VKAPI_ATTR void VKAPI_CALL resetQueryPool(VkCommandBuffer cb, VkQueryPool pool, uint32_t first, uint32_t count) {
    Recorded::calls.push_back("reset");
    Recorded::original.vkCmdResetQueryPool(cb, pool, first, count);
}
VKAPI_ATTR void VKAPI_CALL bindIndexBuffer(VkCommandBuffer cb, VkBuffer buffer, VkDeviceSize offset, VkIndexType type) {
    Recorded::calls.push_back("index");
    // The type is noted before forwarding, so the tests compare the value handed to the driver,
    // not the RenderFormat it came from.
    Recorded::indexTypes.push_back(type);
    Recorded::original.vkCmdBindIndexBuffer(cb, buffer, offset, type);
}
// Recorded only: the textures are not in resolvable layouts and no compute pipeline is bound.
VKAPI_ATTR void VKAPI_CALL resolveImage(VkCommandBuffer, VkImage, VkImageLayout, VkImage, VkImageLayout, uint32_t,
                                        const VkImageResolve*) {
    Recorded::calls.push_back("resolve");
}
VKAPI_ATTR void VKAPI_CALL dispatch(VkCommandBuffer, uint32_t, uint32_t, uint32_t) {
    Recorded::calls.push_back("dispatch");
}

class CommandListTest : public VulkanRenderTest {
protected:
    // Wraps the entry points, then leaves the list begun, with the texture ready as a colour
    // target and the draw state set. A test can start with setFramebuffer and draw at once.
    void SetUp() override {
        VulkanRenderTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the lines below would go on to use a device that may not exist.
        if (HasFatalFailure()) return;
        // Has to come before the assignments below; a copy taken after them would hold the
        // wrappers, and forwarding would never reach the driver.
        Recorded::original = device->fn;
        Recorded::calls.clear();
        Recorded::clearRects.clear();
        Recorded::imageLayouts.clear();
        Recorded::indexTypes.clear();
        device->fn.vkCmdBeginRenderPass = beginRenderPass;
        device->fn.vkCmdEndRenderPass = endRenderPass;
        device->fn.vkCmdDraw = draw;
        device->fn.vkCmdClearAttachments = clearAttachments;
        device->fn.vkCmdPipelineBarrier = pipelineBarrier;
        device->fn.vkCmdCopyBuffer = copyBuffer;
        device->fn.vkCmdResetQueryPool = resetQueryPool;
        device->fn.vkCmdBindIndexBuffer = bindIndexBuffer;
        device->fn.vkCmdResolveImage = resolveImage;
        device->fn.vkCmdDispatch = dispatch;

        texture = target(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
        fb = framebuffer(texture.get());
        pipeline = device->createGraphicsPipeline(pipelineDescription(RenderFormat::R8G8B8A8_UNORM));
        vertices = vertexBuffer({{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.0f, 0.5f, 0.0f}});
        list->begin();
        // The texture is moved to the colour layout here, outside a render pass, so the tests can
        // draw to it without a barrier of their own.
        const RenderTextureBarrier toTarget = {texture.get(), RenderTextureLayout::COLOR_WRITE};
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
        setDrawState(pipeline.get(), vertices.get(), Colour);
        // Drops what the setup itself recorded, such as the "barrier" for the texture. Expected
        // sequences can then start with "begin", and the first layout pair belongs to the test's
        // own barrier.
        Recorded::calls.clear();
        Recorded::imageLayouts.clear();
    }
    void TearDown() override {
        // Puts the driver's own entry points back before the resources are released. The check
        // covers a base SetUp that produced no device.
        if (device) device->fn = Recorded::original;
        // Released here because members of this class would otherwise live until the destructor,
        // which runs after the base TearDown. The order is the reverse of creation, so the
        // framebuffer goes before the texture it was made from.
        vertices.reset();
        pipeline.reset();
        fb.reset();
        texture.reset();
        VulkanRenderTest::TearDown();
    }

    static constexpr float Colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<RenderTexture> texture;
    std::unique_ptr<RenderFramebuffer> fb;
    std::unique_ptr<RenderPipeline> pipeline;
    std::unique_ptr<RenderBuffer> vertices;
};

using Calls = std::vector<std::string>;

TEST_F(CommandListTest, TwoDrawsShareOneLazilyBegunRenderPass) {
    list->setFramebuffer(fb.get());
    EXPECT_EQ(vulkanList().activeRenderPass, VK_NULL_HANDLE) << "setting a framebuffer records nothing";
    list->drawInstanced(3, 1, 0, 0);
    list->drawInstanced(3, 1, 0, 0);
    // The pass was opened by the first draw, and the handle is the one held by the framebuffer
    // object. The second draw finds it active and adds no further "begin".
    EXPECT_EQ(vulkanList().activeRenderPass, static_cast<VulkanFramebuffer*>(fb.get())->renderPass);
    // Ending the list also closes a pass that is still open, which is where the "end" in the
    // expected sequence comes from.
    list->end();
    EXPECT_EQ(Recorded::calls, (Calls{"begin", "draw", "draw", "end"}));
    EXPECT_EQ(vulkanList().targetFramebuffer, nullptr);
}

TEST_F(CommandListTest, WorkThatMayNotRunInARenderPassEndsIt) {
    auto other = device->createBuffer(RenderBufferDescription::DefaultBuffer(32, RenderBufferFlag::VERTEX));
    auto pool = device->createQueryPool(2);
    auto resolved = target(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    // One way to close an open render pass. The call is the word expected after "end", or null
    // where closing the pass is all that gets recorded.
    struct Closer {
        const char* call;
        std::function<void()> record;
    };
    // The lambdas hold references to the locals above and to the fixture, and each runs once in
    // the loop below.
    const Closer closers[] = {
        {nullptr, [&] { list->setFramebuffer(nullptr); }},
        {"copy", [&] { list->copyBuffer(other.get(), vertices.get()); }},
        {"copy", [&] { list->copyBufferRegion(other.get(), vertices.get(), 16); }},
        {"resolve", [&] { list->resolveTexture(resolved.get(), texture.get()); }},
        {"dispatch", [&] { list->dispatch(1, 1, 1); }},
        {"reset", [&] { list->resetQueryPool(pool.get(), 0, 2); }},
    };
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.call != nullptr ? closer.call : "setFramebuffer(null)");
        // Set again on each round, since the first closer takes the framebuffer away and each
        // closer has ended the pass. The draw then opens a new one.
        list->setFramebuffer(fb.get());
        list->drawInstanced(3, 1, 0, 0);
        // Removes "begin" and "draw", so that only the closer's own calls are compared.
        Recorded::calls.clear();
        closer.record();
        // Order matters: Vulkan forbids these commands inside a render pass, so "end" must come
        // first. A copy gives {"end", "copy"}, the null framebuffer just {"end"}. The exact
        // comparison also rules out extra calls such as a barrier.
        Calls expected = {"end"};
        if (closer.call != nullptr) expected.push_back(closer.call);
        EXPECT_EQ(Recorded::calls, expected);
        EXPECT_EQ(vulkanList().activeRenderPass, VK_NULL_HANDLE);
    }
    list->end();
}

TEST_F(CommandListTest, BarriersWithoutResourcesLeaveTheRenderPassOpen) {
    list->setFramebuffer(fb.get());
    list->drawInstanced(3, 1, 0, 0);
    // Both counts are zero, so there is nothing to synchronise. The sequence below holds no
    // "barrier", and its single "end" comes from ending the list.
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, nullptr, 0);
    EXPECT_NE(vulkanList().activeRenderPass, VK_NULL_HANDLE);
    list->end();
    EXPECT_EQ(Recorded::calls, (Calls{"begin", "draw", "end"}));
}

TEST_F(CommandListTest, ClearRectanglesOutsideRecordNothingAndHalfOutsideAreClipped) {
    list->setFramebuffer(fb.get());
    // The values are left, top, right, bottom on a 64 by 64 target. The first rectangle starts at
    // the right edge, the second ends at the top edge, and the third has equal left and right, so
    // no pixel is covered.
    const RenderRect outside[] = {{64, 0, 90, 64}, {0, -30, 64, 0}, {10, 10, 10, 20}};
    list->clearColor(0, Colour, outside, 3);
    EXPECT_EQ(Recorded::calls, (Calls{"begin"})) << "the render pass is opened, no clear recorded";
    EXPECT_NE(vulkanList().activeRenderPass, VK_NULL_HANDLE);

    // The first is cut to x 48 to 64 and y 0 to 16, giving a 16 by 16 extent. The second is cut to
    // x 0 to 4 and y 60 to 64, giving 4 by 4. Vulkan requires clear rectangles to stay within the
    // render area.
    const RenderRect halfOutside[] = {{48, -10, 80, 16}, {-5, 60, 4, 70}};
    list->clearColor(0, Colour, halfOutside, 2);
    ASSERT_EQ(Recorded::clearRects.size(), 2u);
    const VkClearRect& first = Recorded::clearRects[0];
    EXPECT_EQ(first.rect.offset.x, 48);
    EXPECT_EQ(first.rect.offset.y, 0);
    EXPECT_EQ(first.rect.extent.width, 16u);
    EXPECT_EQ(first.rect.extent.height, 16u);
    EXPECT_EQ(first.baseArrayLayer, 0u);
    EXPECT_EQ(first.layerCount, 1u);
    const VkClearRect& second = Recorded::clearRects[1];
    EXPECT_EQ(second.rect.offset.x, 0);
    EXPECT_EQ(second.rect.offset.y, 60);
    EXPECT_EQ(second.rect.extent.width, 4u);
    EXPECT_EQ(second.rect.extent.height, 4u);

    // A count of zero means the whole target, unlike three rectangles that are all clipped away,
    // which record no clear. The list holds one entry here because each clear replaces the
    // previous ones.
    list->clearColor(0, Colour, nullptr, 0);
    ASSERT_EQ(Recorded::clearRects.size(), 1u);
    EXPECT_EQ(Recorded::clearRects[0].rect.extent.width, 64u) << "no rectangle clears the whole framebuffer";
    list->end();
}

TEST_F(CommandListTest, BarriersReportTheLayoutOfThePreviousBarrier) {
    // A texture of its own is needed, because the fixture's has already been through a barrier and
    // would no longer start from the undefined layout.
    auto fresh = target(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    const RenderTextureBarrier first = {fresh.get(), RenderTextureLayout::COLOR_WRITE};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &first, 1);
    const RenderTextureBarrier second = {fresh.get(), RenderTextureLayout::COPY_SOURCE};
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, &second, 1);
    list->end();
    ASSERT_EQ(Recorded::imageLayouts.size(), 2u);
    EXPECT_EQ(Recorded::imageLayouts[0].first, VK_IMAGE_LAYOUT_UNDEFINED);
    EXPECT_EQ(Recorded::imageLayouts[0].second, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    // The old layout must match the one the image is really in; naming the undefined layout here
    // would allow the driver to discard the contents that are about to be copied.
    EXPECT_EQ(Recorded::imageLayouts[1].first, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    EXPECT_EQ(Recorded::imageLayouts[1].second, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    const auto* vulkanTexture = static_cast<const VulkanTexture*>(fresh.get());
    // The texture object carries the tracked state, and it changes while recording: nothing has
    // been submitted at this point. The stages are those of the last barrier alone, not a union
    // with GRAPHICS.
    EXPECT_EQ(vulkanTexture->textureLayout, RenderTextureLayout::COPY_SOURCE);
    EXPECT_EQ(vulkanTexture->barrierStages, RenderBarrierStage::COPY);
}

TEST_F(CommandListTest, IndexBuffersOfUnusableFormatsAreNotBound) {
    auto indices = device->createBuffer(RenderBufferDescription::UploadBuffer(64, RenderBufferFlag::INDEX));
    // Kept because the cases overwrite the flag on the device; the last lines of the test put it
    // back.
    const bool uint8 = device->indexTypeUint8Supported;
    // A format to bind, the value the device flag gets for the attempt, and the outcome. The type
    // is compared only where the buffer is bound, so refused rows carry a filler value.
    struct Case {
        RenderFormat format;
        bool uint8Enabled;
        bool bound;
        VkIndexType type;
    };
    const Case cases[] = {
        {RenderFormat::R16_UINT, uint8, true, VK_INDEX_TYPE_UINT16},
        {RenderFormat::R32_UINT, uint8, true, VK_INDEX_TYPE_UINT32},
        {RenderFormat::R8_UINT, false, false, VK_INDEX_TYPE_MAX_ENUM},
        {RenderFormat::R32_FLOAT, uint8, false, VK_INDEX_TYPE_MAX_ENUM},
        {RenderFormat::R16G16_UINT, uint8, false, VK_INDEX_TYPE_MAX_ENUM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(uint32_t(c.format));
        Recorded::indexTypes.clear();
        // Forcing the flag to false for R8_UINT lets the refusal be checked even on a device that
        // supports 8-bit indices.
        device->indexTypeUint8Supported = c.uint8Enabled;
        const RenderIndexBufferView view = {RenderBufferReference(indices.get()), 64, c.format};
        // A refusal is reported on stderr and not returned, so the capture surrounds just this one
        // call.
        testing::internal::CaptureStderr();
        list->setIndexBuffer(&view);
        const std::string messages = testing::internal::GetCapturedStderr();
        if (c.bound) {
            ASSERT_EQ(Recorded::indexTypes.size(), 1u);
            EXPECT_EQ(Recorded::indexTypes[0], c.type);
            EXPECT_EQ(messages, "");
        } else {
            EXPECT_TRUE(Recorded::indexTypes.empty());
            EXPECT_NE(messages.find("no index buffer is bound"), std::string::npos) << messages;
        }
    }
    // The wrapper forwards to the driver, so binding 8-bit indices is tried only where the device
    // really supports them.
    if (uint8) {
        device->indexTypeUint8Supported = true;
        Recorded::indexTypes.clear();
        const RenderIndexBufferView view = {RenderBufferReference(indices.get()), 64, RenderFormat::R8_UINT};
        list->setIndexBuffer(&view);
        ASSERT_EQ(Recorded::indexTypes.size(), 1u);
        EXPECT_EQ(Recorded::indexTypes[0], VK_INDEX_TYPE_UINT8_EXT);
    }
    device->indexTypeUint8Supported = uint8;
    list->end();
}

} // namespace
} // namespace vlarn
