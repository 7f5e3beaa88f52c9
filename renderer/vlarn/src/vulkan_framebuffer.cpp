/*
 * Builds a render pass and a matching framebuffer from a description of colour and depth
 * attachments, and reads timestamp queries back as nanoseconds. The framebuffer's constructor
 * gathers attachment descriptions, references and image views in per-thread scratch vectors,
 * colours first and depth last, and makes the render pass before the framebuffer that needs it. A
 * failure is printed and leaves a null handle, which the destructors skip. The query pool sizes
 * its result array only once the pool exists, so reading a failed pool does nothing.
 */
#include "vlarn/vulkan_framebuffer.h"

#include <algorithm>
#include <cstdio>

#include "vlarn/vulkan_common.h"
#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_texture.h"

namespace vlarn {

namespace {

// Working arrays of the framebuffer constructor. `attachments` and `imageViews` run in parallel:
// Vulkan matches entry n of one with entry n of the other.
struct FramebufferScratch {
    std::vector<VkAttachmentDescription> attachments;
    std::vector<VkAttachmentReference> colorReferences;
    std::vector<VkImageView> imageViews;
};
// Kept between constructions so that the vectors reuse their capacity, and one per thread so that
// framebuffers can be built on several threads without a lock.
thread_local FramebufferScratch framebufferScratch;

// Halves the extent once per level and stops at 1: 1920 at level 3 gives 240, and at level 11 the
// shift gives 0, which becomes 1. Levels of 32 and above are caught first because shifting a
// 32-bit value that far is undefined.
uint32_t mipExtent(uint32_t extent, uint32_t mipLevel) {
    return mipLevel < 32 ? std::max(1u, extent >> mipLevel) : 1u;
}

} // namespace

VulkanFramebuffer::VulkanFramebuffer(VulkanDevice* deviceIn, const RenderFramebufferDescription& description)
    : device(deviceIn), depthAttachmentReadOnly(description.depthAttachmentReadOnly) {
    FramebufferScratch& scratch = framebufferScratch;
    // Cleared at the start and not at the end, because the constructor has early returns that
    // leave entries behind.
    scratch.attachments.clear();
    scratch.colorReferences.clear();
    scratch.imageViews.clear();

    auto setSize = [&](const VulkanTexture* texture, uint32_t mipLevel) {
        width = mipExtent(texture->desc.width, mipLevel);
        height = mipExtent(texture->desc.height, mipLevel);
    };

    for (uint32_t i = 0; i < description.colorAttachmentsCount; i++) {
        // A view takes precedence over the texture at the same index, and brings its own format
        // and mip level; a bare texture is used through its default view at level 0.
        const auto* view = description.colorAttachmentViews != nullptr
                               ? static_cast<const VulkanTextureView*>(description.colorAttachmentViews[i])
                               : nullptr;
        const VulkanTexture* texture = nullptr;
        VkImageView imageView = VK_NULL_HANDLE;
        RenderFormat format = RenderFormat::UNKNOWN;
        uint32_t baseMip = 0;
        if (view != nullptr) {
            texture = view->texture;
            imageView = view->vk;
            format = view->desc.format;
            baseMip = view->desc.mipSlice;
        } else {
            texture = description.colorAttachments != nullptr
                          ? static_cast<const VulkanTexture*>(description.colorAttachments[i])
                          : nullptr;
            if (texture == nullptr) {
                fprintf(stderr, "vlarn: a framebuffer whose colour attachment %u has neither a texture nor a view "
                                "cannot be made.\n",
                        i);
                // Returns before either Vulkan object is made, so there is nothing to undo.
                return;
            }
            imageView = texture->imageView;
            format = texture->desc.format;
        }
        colorAttachments.push_back(texture);
        scratch.imageViews.push_back(imageView);
        // The first colour attachment alone sets the render area; later ones are not compared with
        // it.
        if (i == 0) {
            setSize(texture, baseMip);
        }
        // The reference is taken before the attachment is pushed, so the current size is the index
        // the attachment is about to get: 0 for the first colour, 1 for the second.
        scratch.colorReferences.push_back({uint32_t(scratch.attachments.size()), VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
        VkAttachmentDescription attachment = {};
        attachment.format = toVk(format);
        attachment.samples = VkSampleCountFlagBits(texture->desc.multisampling.sampleCount);
        // Load and store keep what the image held before the pass, so beginning the pass clears
        // nothing.
        attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        // Initial and final layout are equal, so the pass makes no transition: the image must
        // already be in this layout when the pass begins, and is still in it afterwards.
        attachment.initialLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        attachment.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        scratch.attachments.push_back(attachment);
    }

    const bool hasDepth = description.depthAttachmentView != nullptr || description.depthAttachment != nullptr;
    VkAttachmentReference depthReference = {};
    if (hasDepth) {
        RenderTextureViewDescription viewDescription;
        VkImageView imageView = VK_NULL_HANDLE;
        if (description.depthAttachmentView != nullptr) {
            const auto* view = static_cast<const VulkanTextureView*>(description.depthAttachmentView);
            depthAttachment = view->texture;
            imageView = view->vk;
            viewDescription = view->desc;
        } else {
            depthAttachment = static_cast<const VulkanTexture*>(description.depthAttachment);
            imageView = depthAttachment->imageView;
            viewDescription.format = depthAttachment->desc.format;
            const auto dimension = uint32_t(depthAttachment->desc.dimension);
            // The texture dimension's number is reused as the view dimension for 1 to 3, and
            // everything else becomes 0. This relies on both enums numbering those values alike.
            viewDescription.dimension = RenderTextureViewDimension(dimension >= 1 && dimension <= 3 ? dimension : 0);
            viewDescription.mipLevels = depthAttachment->desc.mipLevels;
            viewDescription.arraySize = depthAttachment->desc.arraySize;
        }
        // For this format the framebuffer makes and owns a view of its own, which replaces the one
        // passed in or the texture's default. The const_cast is there because the view's
        // constructor takes a non-const texture.
        if (viewDescription.format == RenderFormat::D32_FLOAT_S8_UINT) {
            depthAttachmentView =
                std::make_unique<VulkanTextureView>(const_cast<VulkanTexture*>(depthAttachment), viewDescription);
            imageView = depthAttachmentView->vk;
        }
        scratch.imageViews.push_back(imageView);
        // Depth decides the size only when there are no colour attachments.
        if (description.colorAttachmentsCount == 0) {
            setSize(depthAttachment, viewDescription.mipSlice);
        }
        const VkImageLayout layout = depthAttachmentReadOnly ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL
                                                             : VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        depthReference = {uint32_t(scratch.attachments.size()), layout};
        // The "none" operations come from VK_EXT_load_store_op_none and may be used only if the
        // device supports it. They matter for read-only depth because an ordinary store counts as
        // a write to the attachment even when the pass changes nothing.
        const bool keepContents = depthAttachmentReadOnly && device->loadStoreOpNoneSupported;
        VkAttachmentDescription attachment = {};
        attachment.format = toVk(viewDescription.format);
        attachment.samples = VkSampleCountFlagBits(depthAttachment->desc.multisampling.sampleCount);
        attachment.loadOp = keepContents ? VK_ATTACHMENT_LOAD_OP_NONE_EXT : VK_ATTACHMENT_LOAD_OP_LOAD;
        attachment.storeOp = keepContents ? VK_ATTACHMENT_STORE_OP_NONE_EXT : VK_ATTACHMENT_STORE_OP_STORE;
        attachment.stencilLoadOp = attachment.loadOp;
        attachment.stencilStoreOp = attachment.storeOp;
        attachment.initialLayout = layout;
        attachment.finalLayout = layout;
        scratch.attachments.push_back(attachment);
    }

    VkSubpassDescription subpass = {};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = uint32_t(scratch.colorReferences.size());
    subpass.pColorAttachments = scratch.colorReferences.data();
    subpass.pDepthStencilAttachment = hasDepth ? &depthReference : nullptr;
    VkRenderPassCreateInfo passInfo = makeVk<VkRenderPassCreateInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO);
    passInfo.attachmentCount = uint32_t(scratch.attachments.size());
    passInfo.pAttachments = scratch.attachments.data();
    passInfo.subpassCount = 1;
    passInfo.pSubpasses = &subpass;
    VkResult res = device->fn.vkCreateRenderPass(device->vk, &passInfo, nullptr, &renderPass);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateRenderPass", res);
        renderPass = VK_NULL_HANDLE;
        // A framebuffer cannot be made without a render pass, so construction ends here with both
        // handles null.
        return;
    }

    VkFramebufferCreateInfo info = makeVk<VkFramebufferCreateInfo>(VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO);
    info.renderPass = renderPass;
    info.attachmentCount = uint32_t(scratch.imageViews.size());
    info.pAttachments = scratch.imageViews.data();
    info.width = width;
    info.height = height;
    info.layers = 1;
    // If this fails the render pass stays, and the destructor releases it.
    res = device->fn.vkCreateFramebuffer(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateFramebuffer", res);
        vk = VK_NULL_HANDLE;
    }
}

// The framebuffer goes first because it refers to the depth view, which is reset explicitly at the
// end instead of being left to member order.
VulkanFramebuffer::~VulkanFramebuffer() {
    if (vk != VK_NULL_HANDLE) {
        device->fn.vkDestroyFramebuffer(device->vk, vk, nullptr);
    }
    if (renderPass != VK_NULL_HANDLE) {
        device->fn.vkDestroyRenderPass(device->vk, renderPass, nullptr);
    }
    depthAttachmentView.reset();
}

// Query pool.

void convertTimestampsToNanoseconds(uint64_t* ticks, size_t count, float timestampPeriod) {
    // The period, in nanoseconds per tick, becomes a fixed-point number with 16 fractional bits. A
    // period of 1.5 gives 98304, and 1000 ticks give 1000 * 98304 >> 16 = 1500. The product is
    // taken in 128 bits because a large tick count times the scaled period can exceed 64.
    const auto period = uint64_t(double(timestampPeriod) * 65536.0);
    for (size_t i = 0; i < count; i++) {
        ticks[i] = uint64_t((unsigned __int128)ticks[i] * period >> 16);
    }
}

VulkanQueryPool::VulkanQueryPool(VulkanDevice* deviceIn, uint32_t queryCount) : device(deviceIn) {
    VkQueryPoolCreateInfo info = makeVk<VkQueryPoolCreateInfo>(VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO);
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    info.queryCount = queryCount;
    VkResult res = device->fn.vkCreateQueryPool(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateQueryPool", res);
        vk = VK_NULL_HANDLE;
        return;
    }
    // Sized only on success: the empty vector is what makes queryResults return early for a pool
    // that was not made.
    results.assign(queryCount, 0);
}

VulkanQueryPool::~VulkanQueryPool() {
    if (vk != VK_NULL_HANDLE) {
        device->fn.vkDestroyQueryPool(device->vk, vk, nullptr);
    }
}

// Reads the whole pool in one call, tightly packed as 64-bit values, then converts it in place. No
// wait flag is passed, so if a query has not finished the call returns VK_NOT_READY, which is
// printed and skips the conversion. Call it once the GPU work that writes the timestamps is done.
void VulkanQueryPool::queryResults() {
    if (results.empty()) {
        return;
    }
    VkResult res = device->fn.vkGetQueryPoolResults(device->vk, vk, 0, uint32_t(results.size()),
                                                    results.size() * sizeof(uint64_t), results.data(),
                                                    sizeof(uint64_t), VK_QUERY_RESULT_64_BIT);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkGetQueryPoolResults", res);
        return;
    }
    convertTimestampsToNanoseconds(results.data(), results.size(), device->physicalDeviceProperties.limits.timestampPeriod);
}

} // namespace vlarn
