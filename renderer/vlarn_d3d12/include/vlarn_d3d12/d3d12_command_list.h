/*
 * Implements the renderer's command-list interface on one Direct3D 12 graphics list, reached
 * through pointers to several versions of its COM interface. A list starts closed: begin() comes
 * before any recording, and D3D12 accepts the list for execution only after it is closed again.
 * Pipeline layouts, pipelines and framebuffers are set before the draws and dispatches that use
 * them. The private fields remember such state between calls; since a reset D3D12 list loses its
 * bindings, they describe one recording only.
 */
#pragma once
// Command lists: one graphics command list and its allocator, with resource-state tracking,
// cached draw state and custom sample positions.
#include "vlarn/render_interface.h"
#include "vlarn_d3d12/d3d12_headers.h"

namespace vlarn {

// Pointers to these types are all the header needs, so a source file that uses their members
// includes their headers itself.
class D3D12CommandQueue;
class D3D12Device;
class D3D12Framebuffer;
class D3D12GraphicsPipeline;
class D3D12PipelineLayout;
class D3D12Texture;

// D3D12 command lists are not free-threaded and the cached state has no lock, so one thread at a
// time may record into an object.
class D3D12CommandList : public RenderCommandList {
public:
    /// Starts closed. Creates nothing for a queue of unknown type.
    explicit D3D12CommandList(D3D12CommandQueue* queue);
    /// Records into a list made elsewhere (closed), taking over its reference and that of its
    /// allocator (which may be null).
    D3D12CommandList(D3D12CommandQueue* queue, ID3D12GraphicsCommandList* list, ID3D12CommandAllocator* allocator);
    // D3D12 does not keep a list or its allocator alive for the GPU, so submitted work must have
    // finished before the object is destroyed.
    ~D3D12CommandList() override;

    // An allocator's memory may be reset only when the GPU has finished everything recorded in it,
    // so wait for the last submission's fence before recording again.
    void begin() override;
    void end() override;
    // A D3D12 transition names the state before as well as the state after, which is why the
    // current state of each resource has to be tracked.
    void barriers(RenderBarrierStages stages, const RenderBufferBarrier* bufferBarriers, uint32_t bufferBarriersCount,
                  const RenderTextureBarrier* textureBarriers, uint32_t textureBarriersCount) override;
    void dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) override;
    // DispatchRays first appears in ID3D12GraphicsCommandList4, the interface held in d3d4; the
    // acceleration-structure builds need that version too.
    void traceRays(uint32_t width, uint32_t height, uint32_t depth, const RenderBufferReference& shaderBindingTable,
                   const RenderShaderBindingGroupsInfo& shaderBindingGroups) override;
    void drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                       uint32_t startInstanceLocation) override;
    void drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndexLocation,
                              int32_t baseVertexLocation, uint32_t startInstanceLocation) override;
    void setPipeline(const RenderPipeline* pipeline) override;
    // Binding a different root signature invalidates the root arguments set under the old one, so
    // the layout comes before its push constants and descriptor sets. The same holds for graphics.
    void setComputePipelineLayout(const RenderPipelineLayout* pipelineLayout) override;
    void setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override;
    void setComputeDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) override;
    void setGraphicsPipelineLayout(const RenderPipelineLayout* pipelineLayout) override;
    void setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override;
    void setGraphicsDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) override;
    void setGraphicsRootDescriptor(const RenderBufferReference& bufferReference, uint32_t rootDescriptorIndex) override;
    // D3D12 takes the global root signature for rays from the compute bind point. A raytracing
    // layout therefore displaces a compute layout, and the cached fields below have no third
    // layout.
    void setRaytracingPipelineLayout(const RenderPipelineLayout* pipelineLayout) override;
    void setRaytracingPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override;
    void setRaytracingDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) override;
    void setIndexBuffer(const RenderIndexBufferView* view) override;
    // The input slots are passed along because D3D12 keeps the vertex stride in the buffer view,
    // not in the pipeline.
    void setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView* views, uint32_t viewCount,
                          const RenderInputSlot* inputSlots) override;
    void setViewports(const RenderViewport* viewports, uint32_t count) override;
    void setScissors(const RenderRect* scissorRects, uint32_t count) override;
    void setFramebuffer(const RenderFramebuffer* framebuffer) override;
    void setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) override;
    void clearColor(uint32_t attachmentIndex, const float colorValue[4], const RenderRect* clearRects,
                    uint32_t clearRectsCount) override;
    void clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                    const RenderRect* clearRects, uint32_t clearRectsCount) override;
    void copyBufferRegion(const RenderBufferReference& dstBuffer, const RenderBufferReference& srcBuffer,
                          uint64_t size) override;
    void copyTextureRegion(const RenderTextureCopyLocation& dstLocation, const RenderTextureCopyLocation& srcLocation,
                           uint32_t dstX, uint32_t dstY, uint32_t dstZ, const RenderBox* srcBox) override;
    void copyBuffer(const RenderBuffer* dstBuffer, const RenderBuffer* srcBuffer) override;
    void copyTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) override;
    void resolveTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) override;
    // Region resolves and custom sample positions both came with ID3D12GraphicsCommandList1, the
    // interface held in d3d1.
    void resolveTextureRegion(const RenderTexture* dstTexture, uint32_t dstX, uint32_t dstY,
                              const RenderTexture* srcTexture, const RenderRect* srcRect, uint32_t resolveMode) override;
    void buildBottomLevelAS(const RenderAccelerationStructure* dstAccelerationStructure,
                            const RenderBufferReference& scratchBuffer,
                            const RenderBottomLevelASBuildInfo& buildInfo) override;
    void buildTopLevelAS(const RenderAccelerationStructure* dstAccelerationStructure,
                         const RenderBufferReference& scratchBuffer, const RenderBufferReference& instancesBuffer,
                         const RenderTopLevelASBuildInfo& buildInfo) override;
    void discardTexture(const RenderTexture* texture) override;
    void resetQueryPool(const RenderQueryPool* queryPool, uint32_t queryFirstIndex, uint32_t queryCount) override;
    void writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) override;

    // The three list pointers are interfaces of one COM object. Each successful QueryInterface
    // adds a reference, so each non-null pointer has its own release.
    ID3D12GraphicsCommandList* d3d = nullptr;
    ID3D12GraphicsCommandList1* d3d1 = nullptr;
    ID3D12GraphicsCommandList4* d3d4 = nullptr;
    ID3D12CommandAllocator* commandAllocator = nullptr;

private:
    void queryNewerInterfaces();
    // The list stores no device of its own and reaches it through queue_, so the queue must
    // outlive the list.
    D3D12Device* device() const;
    // D3D12 allows one view heap and one sampler heap to be bound at a time, and changing them
    // invalidates the descriptor tables already set.
    void bindDescriptorHeaps();
    // Samplers cannot share a table with views, so a set holding both needs two tables. The flag
    // tells the graphics bind point from the compute one.
    void setDescriptorTables(RenderDescriptorSet* descriptorSet, uint32_t setIndex, const D3D12PipelineLayout* layout,
                             bool graphics);
    void prepareDraw();
    void applyFramebufferSamplePositions();
    void setSamplePositions(const D3D12Texture* texture);
    void resetSamplePositions();

    D3D12CommandQueue* queue_;
    // Borrowed, like the layouts and the pipeline below: these objects must stay alive while the
    // list still refers to them.
    const D3D12Framebuffer* targetFramebuffer_ = nullptr;
    bool targetFramebufferSamplePositionsApplied_ = false;
    bool open_ = false;
    const D3D12PipelineLayout* activeComputePipelineLayout_ = nullptr;
    const D3D12PipelineLayout* activeGraphicsPipelineLayout_ = nullptr;
    const D3D12GraphicsPipeline* activeGraphicsPipeline_ = nullptr;
    bool descriptorHeapsSet_ = false;
    // Zero is the undefined topology, which no drawable pipeline uses, and also the stencil
    // reference of a freshly reset list.
    uint32_t activeTopology_ = 0;
    uint32_t activeStencilRef_ = 0;
    // Custom positions stay in force on a D3D12 list until they are changed, so later work with
    // standard positions depends on knowing that they are set.
    bool activeSamplePositions_ = false;
};

} // namespace vlarn
