#pragma once
#include <memory>

#include "vlarn/render_interface.h"
#include "vlarn/vulkan_loader.h"
#include "vlarn/vulkan_memory.h"

namespace vlarn {

class VulkanDevice;
class VulkanPool;

/// Create settings of a texture image; false (with a message) for an unknown dimension,
/// arrangement, format or sample count, or an empty extent.
bool makeTextureCreateSettings(const RenderTextureDescription& description, VkImageCreateInfo& imageInfo,
                               VulkanAllocationCreateInfo& allocationInfo);
/// The view type of a texture's full view.
VkImageViewType fullViewType(const RenderTextureDescription& description);
/// Create settings of a view of `texture` (its description); false (with a message) for an
/// unknown view dimension or format.
bool makeTextureViewCreateSettings(const RenderTextureDescription& texture,
                                   const RenderTextureViewDescription& description, VkImageViewCreateInfo& viewInfo);

class VulkanTexture : public RenderTexture {
public:
    /// An empty wrapper (swap-chain images fill it in and do not own their image).
    VulkanTexture() = default;
    VulkanTexture(VulkanDevice* device, VulkanPool* pool, const RenderTextureDescription& description);
    ~VulkanTexture() override;

    std::unique_ptr<RenderTextureView> createTextureView(const RenderTextureViewDescription& description) override;
    void setName(const std::string&) override {}

    /// Makes the full view of the image; false with a message on failure.
    bool createImageView(VkFormat format);
    void releaseImageView();

    VkImage vk = VK_NULL_HANDLE;
    VkImageView imageView = VK_NULL_HANDLE;
    VkFormat imageFormat = VK_FORMAT_UNDEFINED;
    VkImageSubresourceRange imageSubresourceRange = {};
    VulkanDevice* device = nullptr;
    VulkanPool* pool = nullptr;
    VulkanAllocation* allocation = nullptr;
    VulkanAllocationInfo allocationInfo = {};
    bool ownership = false;
    RenderTextureDescription desc;
    RenderTextureFlags textureFlags = RenderTextureFlag::NONE;
    /// Kept by the command list's barriers.
    RenderTextureLayout textureLayout = RenderTextureLayout::UNKNOWN;
    RenderBarrierStages barrierStages = RenderBarrierStage::NONE;
};

class VulkanTextureView : public RenderTextureView {
public:
    VulkanTextureView(VulkanTexture* texture, const RenderTextureViewDescription& description);
    ~VulkanTextureView() override;

    VkImageView vk = VK_NULL_HANDLE;
    VulkanTexture* texture = nullptr;
    RenderTextureViewDescription desc;
};

} // namespace vlarn
