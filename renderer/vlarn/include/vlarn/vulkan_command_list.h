/*
 * Records render-interface commands into a Vulkan command buffer and tracks the state that Vulkan
 * wants repeated on each call. The set...PipelineLayout methods choose the layout that push
 * constants and descriptor sets of the same kind go through, so they come first. setFramebuffer
 * picks the target; the render pass on it is opened by checkActiveRenderPass and closed by
 * endActiveRenderPass when work such as a copy may not run inside one. Commands go between begin
 * and end, and the tracked objects are borrowed pointers that must outlive the recording.
 */
#pragma once
#include "vlarn/render_interface.h"
#include "vlarn/vulkan_loader.h"

namespace vlarn {

struct VulkanDeviceFunctions;
class VulkanCommandQueue;
class VulkanFramebuffer;
class VulkanPipelineLayout;

/// A command pool with one primary command buffer, recording the render interface's commands.
class VulkanCommandList : public RenderCommandList {
public:
    explicit VulkanCommandList(VulkanCommandQueue* queue);
    ~VulkanCommandList() override;

    void begin() override;
    void end() override;
    // Each texture entry gives the new layout alone. In Vulkan, a barrier inside a render pass
    // needs a matching subpass self-dependency, so general layout changes belong outside a pass.
    void barriers(RenderBarrierStages stages, const RenderBufferBarrier* bufferBarriers, uint32_t bufferBarriersCount,
                  const RenderTextureBarrier* textureBarriers, uint32_t textureBarriersCount) override;
    // Vulkan forbids dispatches inside a render pass.
    void dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) override;
    // shaderBindingTable gives the base of the table and shaderBindingGroups the regions relative
    // to it, so both must come from the same table.
    void traceRays(uint32_t width, uint32_t height, uint32_t depth, const RenderBufferReference& shaderBindingTable,
                   const RenderShaderBindingGroupsInfo& shaderBindingGroups) override;
    void drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                       uint32_t startInstanceLocation) override;
    void drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndexLocation,
                              int32_t baseVertexLocation, uint32_t startInstanceLocation) override;
    void setPipeline(const RenderPipeline* pipeline) override;
    void setComputePipelineLayout(const RenderPipelineLayout* pipelineLayout) override;
    // Uses the compute layout set before; the graphics and ray-tracing versions each have a layout
    // of their own, so setting one does not serve the others. Vulkan needs offset and size to be
    // multiples of 4.
    void setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override;
    void setComputeDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) override;
    void setGraphicsPipelineLayout(const RenderPipelineLayout* pipelineLayout) override;
    void setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override;
    void setGraphicsDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) override;
    void setGraphicsRootDescriptor(const RenderBufferReference& bufferReference, uint32_t rootDescriptorIndex) override;
    void setRaytracingPipelineLayout(const RenderPipelineLayout* pipelineLayout) override;
    void setRaytracingPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override;
    void setRaytracingDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) override;
    void setIndexBuffer(const RenderIndexBufferView* view) override;
    // views and inputSlots are parallel: the view gives the buffer and offset, the slot its
    // stride.
    void setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView* views, uint32_t viewCount,
                          const RenderInputSlot* inputSlots) override;
    void setViewports(const RenderViewport* viewports, uint32_t count) override;
    void setScissors(const RenderRect* scissorRects, uint32_t count) override;
    // The framebuffer is kept as a pointer, so it must live as long as draws and clears are
    // recorded for it.
    void setFramebuffer(const RenderFramebuffer* framebuffer) override;
    // Takes effect with pipelines made with dynamicDepthBiasEnabled; otherwise the bias is fixed
    // in the pipeline.
    void setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) override;
    // Vulkan clears attachments inside a render pass, so a framebuffer has to be set first.
    // attachmentIndex counts the colour attachments of that framebuffer.
    void clearColor(uint32_t attachmentIndex, const float colorValue[4], const RenderRect* clearRects,
                    uint32_t clearRectsCount) override;
    void clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                    const RenderRect* clearRects, uint32_t clearRectsCount) override;
    // Like the other copies, blits and resolves, a transfer command that Vulkan does not allow
    // inside a render pass.
    void copyBufferRegion(const RenderBufferReference& dstBuffer, const RenderBufferReference& srcBuffer,
                          uint64_t size) override;
    void copyTextureRegion(const RenderTextureCopyLocation& dstLocation, const RenderTextureCopyLocation& srcLocation,
                           uint32_t dstX, uint32_t dstY, uint32_t dstZ, const RenderBox* srcBox) override;
    // The two rectangles may differ in size, in which case the image is scaled; linearFilter
    // chooses between linear and nearest sampling.
    void blitTexture(const RenderTexture* dstTexture, const RenderRect& dstRect, const RenderTexture* srcTexture,
                     const RenderRect& srcRect, bool linearFilter) override;
    void copyBuffer(const RenderBuffer* dstBuffer, const RenderBuffer* srcBuffer) override;
    void copyTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) override;
    void resolveTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) override;
    void resolveTextureRegion(const RenderTexture* dstTexture, uint32_t dstX, uint32_t dstY,
                              const RenderTexture* srcTexture, const RenderRect* srcRect,
                              uint32_t resolveMode) override;
    // buildInfo must be the record whose sizes were used for the structure and scratch buffers, as
    // its buildData describes the geometry to build.
    void buildBottomLevelAS(const RenderAccelerationStructure* dstAccelerationStructure,
                            const RenderBufferReference& scratchBuffer,
                            const RenderBottomLevelASBuildInfo& buildInfo) override;
    void buildTopLevelAS(const RenderAccelerationStructure* dstAccelerationStructure,
                         const RenderBufferReference& scratchBuffer, const RenderBufferReference& instancesBuffer,
                         const RenderTopLevelASBuildInfo& buildInfo) override;
    void discardTexture(const RenderTexture* texture) override;
    // Vulkan needs a query to be reset before it is written again, and the reset recorded outside
    // a render pass.
    void resetQueryPool(const RenderQueryPool* queryPool, uint32_t queryFirstIndex, uint32_t queryCount) override;
    void writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) override;

    /// Begins the current framebuffer's render pass unless one is open, for work recorded
    /// outside the interface; false (recording nothing) when no framebuffer is set.
    bool checkActiveRenderPass();

    // Allocated from commandPool; destroying the pool frees it too.
    VkCommandBuffer vk = VK_NULL_HANDLE;
    VkCommandPool commandPool = VK_NULL_HANDLE;
    VulkanCommandQueue* queue = nullptr;
    const VulkanFramebuffer* targetFramebuffer = nullptr;
    const VulkanPipelineLayout* activeComputePipelineLayout = nullptr;
    const VulkanPipelineLayout* activeGraphicsPipelineLayout = nullptr;
    const VulkanPipelineLayout* activeRaytracingPipelineLayout = nullptr;
    // Null while no pass is open, which is how the class can tell whether one has to be begun or
    // ended.
    VkRenderPass activeRenderPass = VK_NULL_HANDLE;

private:
    const VulkanDeviceFunctions& fn() const;
    /// Ends an open render pass, before work that may not run inside one.
    void endActiveRenderPass();
    /// False (with a message) when no usable framebuffer is set for `operation`.
    bool framebufferSet(const char* operation) const;
    VkPipelineStageFlags stageMask(RenderBarrierStages stages) const;
    // Common path of the three set...PushConstants methods, which differ in the layout and shader
    // stages they pass. rangeIndex picks a range of that layout.
    void pushConstants(const VulkanPipelineLayout* layout, VkShaderStageFlags stages, uint32_t rangeIndex,
                       const void* data, uint32_t offset, uint32_t size);
    // Shared by the compute, graphics and ray-tracing versions. Vulkan keeps separate bindings per
    // bind point, so a set bound for compute is not visible to draws.
    void bindDescriptorSet(const VulkanPipelineLayout* layout, VkPipelineBindPoint bindPoint,
                           RenderDescriptorSet* descriptorSet, uint32_t setIndex);
    // Common end of clearColor and clearDepth, with the aspect and value already placed in
    // attachment.
    void clearAttachment(const VkClearAttachment& attachment, const RenderRect* clearRects, uint32_t clearRectsCount);
};

} // namespace vlarn
