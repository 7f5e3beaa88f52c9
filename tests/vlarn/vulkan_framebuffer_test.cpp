// Framebuffer render passes and descriptor writes as the driver receives them.
#include <gtest/gtest.h>

#include <map>

#include "vlarn/vulkan_descriptor_set.h"
#include "vlarn/vulkan_framebuffer.h"
#include "vulkan_render_fixture.h"

namespace vlarn {
namespace {

using test::VulkanRenderTest;

// Vulkan entry points are plain function pointers with no room for test state, so what the hooks
// below record has to be static. DriverInputTest saves the device's table in original and puts the
// three hooks in its place; a test then drives the device and reads the recorded arguments here.
// Arrays are copied out because the driver's create structures need only live for the call.
struct Seen {
    static inline VulkanDeviceFunctions original;
    static inline std::vector<VkAttachmentDescription> attachments;
    // VK_IMAGE_LAYOUT_MAX_ENUM stands for a pass whose first subpass has no depth attachment.
    static inline VkImageLayout depthLayout = VK_IMAGE_LAYOUT_MAX_ENUM;
    static inline std::vector<VkDescriptorPoolSize> poolSizes;
    static inline std::vector<VkDescriptorImageInfo> imageWrites;
};

VKAPI_ATTR VkResult VKAPI_CALL createRenderPass(VkDevice device, const VkRenderPassCreateInfo* info,
                                                const VkAllocationCallbacks* allocator, VkRenderPass* pass) {
    // Assigning replaces the previous pass, so a test sees the attachments of the latest pass
    // created and must look before it makes another.
    Seen::attachments.assign(info->pAttachments, info->pAttachments + info->attachmentCount);
    const VkAttachmentReference* depth = info->pSubpasses[0].pDepthStencilAttachment;
    Seen::depthLayout = depth != nullptr ? depth->layout : VK_IMAGE_LAYOUT_MAX_ENUM;
    // The call still reaches the driver, so the framebuffer gets a real pass and the validation
    // layer checks the same arguments.
    return Seen::original.vkCreateRenderPass(device, info, allocator, pass);
}

VKAPI_ATTR VkResult VKAPI_CALL createDescriptorPool(VkDevice device, const VkDescriptorPoolCreateInfo* info,
                                                    const VkAllocationCallbacks* allocator, VkDescriptorPool* pool) {
    Seen::poolSizes.assign(info->pPoolSizes, info->pPoolSizes + info->poolSizeCount);
    return Seen::original.vkCreateDescriptorPool(device, info, allocator, pool);
}

VKAPI_ATTR void VKAPI_CALL updateDescriptorSets(VkDevice device, uint32_t count, const VkWriteDescriptorSet* writes,
                                                uint32_t copyCount, const VkCopyDescriptorSet* copies) {
    // Writes are appended, unlike passes and pools, so that several setTexture calls can be
    // compared in order. Writes without image info, such as those for buffers, are passed over,
    // and just the first image of a write is kept.
    for (uint32_t i = 0; i < count; i++) {
        if (writes[i].pImageInfo != nullptr) Seen::imageWrites.push_back(*writes[i].pImageInfo);
    }
    Seen::original.vkUpdateDescriptorSets(device, count, writes, copyCount, copies);
}

class DriverInputTest : public VulkanRenderTest {
protected:
    void SetUp() override {
        VulkanRenderTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this check
        // the lines below would use a null device.
        if (HasFatalFailure()) return;
        // The table must be saved before the hooks go in. Saved afterwards, original would hold
        // the hooks themselves and each would call itself without end.
        Seen::original = device->fn;
        Seen::attachments.clear();
        Seen::poolSizes.clear();
        Seen::imageWrites.clear();
        device->fn.vkCreateRenderPass = createRenderPass;
        device->fn.vkCreateDescriptorPool = createDescriptorPool;
        device->fn.vkUpdateDescriptorSets = updateDescriptorSets;
    }
    void TearDown() override {
        // The device is null when the base SetUp failed. Otherwise the driver's own functions go
        // back before the base class tears the device down.
        if (device) device->fn = Seen::original;
        VulkanRenderTest::TearDown();
    }
};

// Each case makes a framebuffer with nothing but a depth attachment and compares the render pass
// the driver was given with the expected layout and operations.
TEST_F(DriverInputTest, DepthAttachmentsOfFramebuffers) {
    struct Case {
        const char* name;
        RenderFormat format;
        bool readOnly;
        VkImageLayout layout;
        // Whether the framebuffer is expected to hold a depthAttachmentView of its own; in these
        // cases that is so just for the format with a stencil part.
        bool ownsView;
    };
    const Case cases[] = {
        {"depth", RenderFormat::D32_FLOAT, false, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, false},
        {"read-only depth", RenderFormat::D32_FLOAT, true, VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL, false},
        {"depth and stencil", RenderFormat::D32_FLOAT_S8_UINT, false, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto depth = target(c.format, RenderTextureFlag::DEPTH_TARGET, 1, 32);
        RenderFramebufferDescription description;
        description.depthAttachment = depth.get();
        description.depthAttachmentReadOnly = c.readOnly;
        auto fb = device->createFramebuffer(description);
        auto* vulkanFramebuffer = static_cast<VulkanFramebuffer*>(fb.get());
        EXPECT_NE(vulkanFramebuffer->vk, VK_NULL_HANDLE);
        EXPECT_EQ(fb->getWidth(), 32u);
        // Must be fatal, since the first element is read next. The count stays 1 in later rounds
        // because the hook replaces the list.
        ASSERT_EQ(Seen::attachments.size(), 1u);
        const VkAttachmentDescription& attachment = Seen::attachments[0];
        EXPECT_EQ(Seen::depthLayout, c.layout);
        EXPECT_EQ(attachment.initialLayout, c.layout);
        EXPECT_EQ(attachment.finalLayout, c.layout);
        // A read-only attachment uses the NONE operations where the device supports them. Without
        // that support it falls back to LOAD and STORE, as a writable one does, so the test holds
        // on either kind of driver.
        const bool none = c.readOnly && device->loadStoreOpNoneSupported;
        EXPECT_EQ(attachment.loadOp, none ? VK_ATTACHMENT_LOAD_OP_NONE_EXT : VK_ATTACHMENT_LOAD_OP_LOAD);
        EXPECT_EQ(attachment.storeOp, none ? VK_ATTACHMENT_STORE_OP_NONE_EXT : VK_ATTACHMENT_STORE_OP_STORE);
        EXPECT_EQ(attachment.stencilLoadOp, attachment.loadOp);
        EXPECT_EQ(vulkanFramebuffer->depthAttachmentView != nullptr, c.ownsView);
    }
}

// Two texture ranges of 3 and 5 descriptors, with a constant buffer between them, must give one
// pool size of 8 sampled images and one of 1 uniform buffer.
TEST_F(DriverInputTest, RangesOfOneTypeShareAPoolSizeAndImagesUseTheirLayout) {
    const RenderDescriptorRange ranges[] = {{RenderDescriptorRangeType::TEXTURE, 3, 0, nullptr},
                                            {RenderDescriptorRangeType::CONSTANT_BUFFER, 1, 1, nullptr},
                                            {RenderDescriptorRangeType::TEXTURE, 5, 2, nullptr}};
    RenderDescriptorSetDescription description;
    description.descriptorRanges = ranges;
    description.descriptorRangesCount = 3;
    auto set = device->createDescriptorSet(description);
    ASSERT_EQ(Seen::poolSizes.size(), 2u);
    std::map<VkDescriptorType, uint32_t> sizes;
    // The map would hide a repeated type by overwriting its count; the check for exactly two
    // entries above rules that out.
    for (const VkDescriptorPoolSize& size : Seen::poolSizes) sizes[size.type] = size.descriptorCount;
    EXPECT_EQ(sizes[VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE], 8u);
    EXPECT_EQ(sizes[VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER], 1u);

    auto texture = target(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::NONE, 1, 4);
    RenderTextureViewDescription viewDescription;
    viewDescription.format = RenderFormat::R8G8B8A8_UNORM;
    viewDescription.dimension = RenderTextureViewDimension::TEXTURE_2D;
    auto view = texture->createTextureView(viewDescription);
    set->setTexture(0, texture.get(), RenderTextureLayout::SHADER_READ);
    // The ranges hold 3 + 1 + 5 = 9 descriptors, so index 8 is the last one when counting through
    // all of them. This call passes a view, whose handle must be written; the call before passes
    // none and must fall back to the texture's own imageView.
    set->setTexture(8, texture.get(), RenderTextureLayout::GENERAL, view.get());
    ASSERT_EQ(Seen::imageWrites.size(), 2u);
    EXPECT_EQ(Seen::imageWrites[0].imageView, static_cast<VulkanTexture*>(texture.get())->imageView);
    EXPECT_EQ(Seen::imageWrites[0].imageLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_EQ(Seen::imageWrites[1].imageView, static_cast<VulkanTextureView*>(view.get())->vk);
    EXPECT_EQ(Seen::imageWrites[1].imageLayout, VK_IMAGE_LAYOUT_GENERAL);
}

} // namespace
} // namespace vlarn
