#pragma once
// Samplers, shaders, descriptor-set and pipeline layouts, and compute and graphics pipelines.
#include <memory>
#include <string>
#include <vector>

#include "vlarn/render_interface.h"
#include "vlarn/vulkan_loader.h"

namespace vlarn {

class VulkanDevice;

// Enumeration translations; each returns false for a value outside its range.
bool toVk(RenderFilter filter, VkFilter& out);
bool toVk(RenderMipmapMode mode, VkSamplerMipmapMode& out);
bool toVk(RenderTextureAddressMode mode, VkSamplerAddressMode& out);
bool toVk(RenderBorderColor color, VkBorderColor& out);
bool toVk(RenderComparisonFunction function, VkCompareOp& out);
bool toVk(RenderStencilOp op, VkStencilOp& out);
bool toVk(RenderPrimitiveTopology topology, VkPrimitiveTopology& out);
bool toVk(RenderCullMode mode, VkCullModeFlags& out);
bool toVk(RenderBlend blend, VkBlendFactor& out);
bool toVk(RenderBlendOperation operation, VkBlendOp& out);
bool toVk(RenderLogicOperation operation, VkLogicOp& out);
bool toVk(RenderInputSlotClassification classification, VkVertexInputRate& out);
VkFrontFace toVk(RenderFrontFace face);
/// The descriptor type of a range type; false outside 1..11.
bool toVkDescriptorType(uint32_t rangeType, VkDescriptorType& out);
/// Push-constant stage bits to Vulkan stage bits.
VkShaderStageFlags toVkShaderStages(uint32_t stageFlags);

/// Sampler create settings; false (with a message) for an enumeration value out of range.
bool makeSamplerCreateSettings(const RenderSamplerDescription& description, VkSamplerCreateInfo& info);

class VulkanSampler : public RenderSampler {
public:
    VulkanSampler(VulkanDevice* device, const RenderSamplerDescription& description);
    ~VulkanSampler() override;
    bool isSamplerValid() const override { return vk != VK_NULL_HANDLE; }

    VkSampler vk = VK_NULL_HANDLE;
    VulkanDevice* device = nullptr;
};

class VulkanShader : public RenderShader {
public:
    VulkanShader(VulkanDevice* device, const void* data, uint64_t size, const char* entryPointName,
                 RenderShaderFormat format);
    ~VulkanShader() override;
    bool isShaderValid() const override { return vk != VK_NULL_HANDLE; }

    VkShaderModule vk = VK_NULL_HANDLE;
    std::string entryPointName;
    VulkanDevice* device = nullptr;
    RenderShaderFormat format = RenderShaderFormat::UNKNOWN;
};

/// A descriptor-set layout with, for every flat descriptor index, the first index of its
/// range and the range's index.
class VulkanDescriptorSetLayout {
public:
    VulkanDescriptorSetLayout(VulkanDevice* device, const RenderDescriptorSetDescription& description);
    ~VulkanDescriptorSetLayout();
    VulkanDescriptorSetLayout(const VulkanDescriptorSetLayout&) = delete;
    VulkanDescriptorSetLayout& operator=(const VulkanDescriptorSetLayout&) = delete;

    VkDescriptorSetLayout vk = VK_NULL_HANDLE;
    std::vector<VkDescriptorSetLayoutBinding> setBindings;
    std::vector<uint32_t> descriptorIndexBases;
    std::vector<uint32_t> descriptorBindingIndices;
    VulkanDevice* device = nullptr;
};

/// True when `description` may be built on `device`: every range type is known and a
/// boundless last range has the descriptor-indexing and update-after-bind support it needs.
/// Prints why not otherwise.
bool descriptorSetDescriptionSupported(const VulkanDevice* device, const RenderDescriptorSetDescription& description);

class VulkanPipelineLayout : public RenderPipelineLayout {
public:
    VulkanPipelineLayout(VulkanDevice* device, const RenderPipelineLayoutDescription& description);
    ~VulkanPipelineLayout() override;
    bool isLayoutValid() const override { return vk != VK_NULL_HANDLE; }

    VkPipelineLayout vk = VK_NULL_HANDLE;
    std::vector<VkPushConstantRange> pushConstantRanges;
    std::vector<std::unique_ptr<VulkanDescriptorSetLayout>> descriptorSetLayouts;
    VulkanDevice* device = nullptr;
};

class VulkanPipeline : public RenderPipeline {
public:
    enum class Type : uint32_t { UNKNOWN = 0, COMPUTE = 1, GRAPHICS = 2, RAYTRACING = 3 };

    VulkanPipeline(VulkanDevice* device, Type type) : device(device), type(type) {}
    void setName(const std::string&) const override {}
    uint64_t getProgram(const std::string&) const override { return 0; }
    bool isPipelineValid() const override { return vk != VK_NULL_HANDLE; }

    VulkanDevice* device = nullptr;
    Type type = Type::UNKNOWN;
    VkPipeline vk = VK_NULL_HANDLE;
};

class VulkanComputePipeline : public VulkanPipeline {
public:
    VulkanComputePipeline(VulkanDevice* device, const RenderComputePipelineDescription& description);
    ~VulkanComputePipeline() override;
};

/// A one-subpass render pass of the given attachments, or null (with a message).
VkRenderPass createRenderPass(VulkanDevice* device, const VkFormat* colorFormats, uint32_t colorCount,
                              VkFormat depthFormat, VkSampleCountFlagBits sampleCount);

/// A sample location of the 16 x 16 grid (-8..7 in each axis) in the device's coordinate range:
/// -8 lands on `minimum` and 7 on `maximum`.
VkSampleLocationEXT toVkSampleLocation(RenderMultisamplingLocation location, float minimum, float maximum);

/// The viewport and scissor count of a graphics pipeline: one per render target, and one
/// when it has none, so that depth-only and attachment-less pipelines have a viewport.
uint32_t graphicsPipelineViewportCount(const RenderGraphicsPipelineDescription& description);

class VulkanGraphicsPipeline : public VulkanPipeline {
public:
    VulkanGraphicsPipeline(VulkanDevice* device, const RenderGraphicsPipelineDescription& description);
    ~VulkanGraphicsPipeline() override;

    VkRenderPass renderPass = VK_NULL_HANDLE;
};

} // namespace vlarn
