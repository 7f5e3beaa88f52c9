#pragma once
#include <memory>
#include <vector>

#include "vlarn/render_interface.h"
#include "vlarn/vulkan_loader.h"

namespace vlarn {

class VulkanDevice;
class VulkanTexture;
class VulkanTextureView;

/// A one-subpass render pass over the framebuffer's own attachments and the framebuffer of
/// their views. Its size is that of the first attachment at the mip level its view starts at.
class VulkanFramebuffer : public RenderFramebuffer {
public:
    VulkanFramebuffer(VulkanDevice* device, const RenderFramebufferDescription& description);
    ~VulkanFramebuffer() override;

    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }

    VulkanDevice* device = nullptr;
    VkFramebuffer vk = VK_NULL_HANDLE;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    std::vector<const VulkanTexture*> colorAttachments;
    const VulkanTexture* depthAttachment = nullptr;
    /// The view made for a depth and stencil attachment, owned here.
    std::unique_ptr<VulkanTextureView> depthAttachmentView;
    bool depthAttachmentReadOnly = false;
    uint32_t width = 0;
    uint32_t height = 0;
};

/// GPU timestamps, read back in nanoseconds.
class VulkanQueryPool : public RenderQueryPool {
public:
    VulkanQueryPool(VulkanDevice* device, uint32_t queryCount);
    ~VulkanQueryPool() override;

    void queryResults() override;
    const uint64_t* getResults() const override { return results.data(); }
    uint32_t getCount() const override { return uint32_t(results.size()); }

    VulkanDevice* device = nullptr;
    std::vector<uint64_t> results;
    VkQueryPool vk = VK_NULL_HANDLE;
};

/// Converts timestamp ticks to nanoseconds in place: each becomes (t x P) >> 16 with the
/// 16.16 fixed-point period P = floor(period x 65536).
void convertTimestampsToNanoseconds(uint64_t* ticks, size_t count, float timestampPeriod);

} // namespace vlarn
