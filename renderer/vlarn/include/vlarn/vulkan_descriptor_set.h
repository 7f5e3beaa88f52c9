#pragma once
#include <memory>

#include "vlarn/render_interface.h"
#include "vlarn/vulkan_loader.h"
#include "vlarn/vulkan_pipeline.h"

namespace vlarn {

class VulkanDevice;

/// The descriptors a set of this description can be written at: every range's count, but
/// for a boundless last range the count allocated for it (its size, at least 1).
uint32_t writableDescriptorCount(const RenderDescriptorSetDescription& description);

/// A descriptor set with its own layout and a pool sized for exactly this set. Descriptors are
/// addressed by flat index across the ranges in order.
class VulkanDescriptorSet : public RenderDescriptorSet {
public:
    VulkanDescriptorSet(VulkanDevice* device, const RenderDescriptorSetDescription& description);
    ~VulkanDescriptorSet() override;

    void setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize,
                   const void* bufferStructuredView, const RenderBufferFormattedView* bufferFormattedView) override;
    void setTexture(uint32_t descriptorIndex, const RenderTexture* texture, RenderTextureLayout textureLayout,
                    const RenderTextureView* textureView) override;
    void setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) override;
    void setAccelerationStructure(uint32_t descriptorIndex,
                                  const RenderAccelerationStructure* accelerationStructure) override;

    VkDescriptorSet vk = VK_NULL_HANDLE;
    std::unique_ptr<VulkanDescriptorSetLayout> setLayout;
    VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
    VulkanDevice* device = nullptr;
    /// Number of writable descriptors: all of them, but only the allocated part of a boundless
    /// last range.
    uint32_t descriptorCount = 0;

private:
    /// Fills the target of a write to `descriptorIndex`; false (with a message) when the index
    /// lies outside the set.
    bool prepareWrite(uint32_t descriptorIndex, VkWriteDescriptorSet& write) const;
};

} // namespace vlarn
