/*
 * Lays out a chain of abstract GPU objects: an interface makes a device, the device makes
 * resources, pipelines, pools, synchronisation objects and queues, and a queue makes command lists
 * and swap chains. Work is recorded into a command list between begin and end, handed to the queue
 * with semaphores to wait on and to signal, and awaited on the CPU through a fence. Creation hands
 * back a unique_ptr, while recording and binding calls take plain pointers or references and so
 * pass no ownership. A few methods carry a default body, such as the validity checks, the timed
 * acquire and the blit, and a backend overrides those where its behaviour differs.
 */
#pragma once
// The render interface: the only way the renderer reaches the GPU. Every class is abstract;
// the Vulkan and Direct3D 12 backends hold all state. Objects are returned as sole owners
// and must be destroyed before the object that made them.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vlarn/render_types.h"

namespace vlarn {

class RenderBuffer;
class RenderBufferFormattedView;
class RenderTexture;
class RenderTextureView;
class RenderCommandList;
class RenderCommandFence;
class RenderCommandSemaphore;
class RenderSwapChain;
class RenderFramebuffer;
class RenderPipeline;
class RenderPipelineLayout;
class RenderDescriptorSet;
class RenderQueryPool;
class RenderAccelerationStructure;

// An opaque handle: callers can hold it, destroy it or pass it to RenderDescriptorSet::setBuffer,
// and nothing else. The virtual destructor is what lets a unique_ptr to this base destroy the
// backend's own object, and the other classes here rely on the same arrangement.
class RenderBufferFormattedView {
public:
    virtual ~RenderBufferFormattedView() = default;
};

class RenderBuffer {
public:
    virtual ~RenderBuffer() = default;
    /// Maps the whole buffer; null on failure or once the device is lost.
    virtual void* map(uint32_t subresource = 0, const RenderRange* readRange = nullptr) = 0;
    // Pairs with a successful map of the same subresource. The pointer that map returned must not
    // be used after this call.
    virtual void unmap(uint32_t subresource = 0, const RenderRange* writtenRange = nullptr) = 0;
    virtual std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat format) = 0;
    virtual void setName(const std::string& name) = 0;
    virtual uint64_t getDeviceAddress() const = 0;
    // Creation can hand back a non-null object that is still unusable, so a null test alone does
    // not show success. The default answers true; a backend whose creation can fail this way has
    // to override it for callers to notice.
    virtual bool isBufferValid() const { return true; }
};

/// The device address of a buffer reference (the buffer's address plus the offset); 0 without a buffer.
inline uint64_t deviceAddressOf(const RenderBufferReference& reference) {
    // The null test comes first, so a reference without a buffer gives 0 even when its offset is
    // not 0. With a buffer at 0x1000 and an offset of 0x40 the result is 0x1040; with no buffer
    // and the same offset it is 0. The function sits below RenderBuffer because the call needs the
    // complete class.
    return reference.ref != nullptr ? reference.ref->getDeviceAddress() + reference.offset : 0;
}

class RenderTextureView {
public:
    virtual ~RenderTextureView() = default;
};

// An image resource, made by a device or a pool, or lent out by a swap chain through getTexture.
// Only the first two hand the caller ownership.
class RenderTexture {
public:
    virtual ~RenderTexture() = default;
    virtual std::unique_ptr<RenderTextureView> createTextureView(const RenderTextureViewDescription& description) = 0;
    virtual void setName(const std::string& name) = 0;
};

class RenderAccelerationStructure {
public:
    virtual ~RenderAccelerationStructure() = default;
};

class RenderShader {
public:
    virtual ~RenderShader() = default;
    // Does nothing unless overridden, so a caller can invoke it on any backend, including one that
    // has no separate compile step.
    virtual void compile() {}
    /// False when the backend could not make the module.
    virtual bool isShaderValid() const { return true; }
};

class RenderSampler {
public:
    virtual ~RenderSampler() = default;
    virtual bool isSamplerValid() const { return true; }
};

class RenderPipeline {
public:
    virtual ~RenderPipeline() = default;
    // Const, unlike the setName of buffers and textures, so a pipeline held through a pointer to
    // const can still be named.
    virtual void setName(const std::string& name) const = 0;
    /// The program of a ray-tracing pipeline by name; 0 for compute and graphics pipelines.
    virtual uint64_t getProgram(const std::string& name) const = 0;
    virtual bool isPipelineValid() const { return true; }
};

class RenderPipelineLayout {
public:
    virtual ~RenderPipelineLayout() = default;
    virtual bool isLayoutValid() const { return true; }
};

// Holds the resources that shaders reach by descriptor index. The setters take plain pointers and
// share no ownership, so a bound resource must stay alive for as long as GPU work uses the set.
class RenderDescriptorSet {
public:
    virtual ~RenderDescriptorSet() = default;
    // The defaults on a virtual method come from the static type of the call: they apply through
    // this base class, and an override that does not repeat them needs every argument spelled out
    // when called through the backend type.
    virtual void setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize = 0,
                           const void* bufferStructuredView = nullptr,
                           const RenderBufferFormattedView* bufferFormattedView = nullptr) = 0;
    // The layout passed here is the one the texture is expected to be in when the shader reads it,
    // so the barriers recorded before that use have to agree with it.
    virtual void setTexture(uint32_t descriptorIndex, const RenderTexture* texture, RenderTextureLayout textureLayout,
                            const RenderTextureView* textureView = nullptr) = 0;
    virtual void setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) = 0;
    virtual void setAccelerationStructure(uint32_t descriptorIndex,
                                          const RenderAccelerationStructure* accelerationStructure) = 0;
};

// Timestamps take several steps in order: resetQueryPool and writeTimestamp are recorded in a
// command list, the list is executed and finishes, then queryResults is called, and getResults is
// read last.
class RenderQueryPool {
public:
    virtual ~RenderQueryPool() = default;
    virtual void queryResults() = 0;
    // A plain pointer into storage the caller does not own; getCount gives the bound for indexing
    // it.
    virtual const uint64_t* getResults() const = 0;
    virtual uint32_t getCount() const = 0;
};

class RenderFramebuffer {
public:
    virtual ~RenderFramebuffer() = default;
    virtual uint32_t getWidth() const = 0;
    virtual uint32_t getHeight() const = 0;
};

// Lets the CPU wait for the GPU: pass it as signalFence to executeCommandLists, then to
// waitForCommandFence. Resources used by a submission can be changed or destroyed once that wait
// is over.
class RenderCommandFence {
public:
    virtual ~RenderCommandFence() = default;
};

// Orders GPU work against other GPU work and presentation. No call here makes the CPU wait on one;
// that is the part of a fence.
class RenderCommandSemaphore {
public:
    virtual ~RenderCommandSemaphore() = default;
};

// One frame runs in this order: acquireTexture writes an index, getTexture turns it into the
// texture to render to, and present takes the same index together with the semaphores that the
// rendering signals.
class RenderSwapChain {
public:
    virtual ~RenderSwapChain() = default;
    virtual bool present(uint32_t textureIndex, RenderCommandSemaphore** waitSemaphores, uint32_t waitSemaphoreCount) = 0;
    virtual void wait() = 0;
    virtual bool isPresentReady() const { return true; }
    virtual uint64_t getPresentCount() const { return 0; }
    virtual uint64_t getPresentLatency() const { return 0; }
    virtual bool resize() = 0;
    virtual bool needsResize() const = 0;
    virtual void setVsyncEnabled(bool vsyncEnabled) = 0;
    virtual bool isVsyncEnabled() const = 0;
    virtual uint32_t getWidth() const = 0;
    virtual uint32_t getHeight() const = 0;
    // Returned without ownership, unlike the textures of createTexture, so the caller must not
    // delete it.
    virtual RenderTexture* getTexture(uint32_t textureIndex) = 0;
    virtual uint32_t getTextureCount() const = 0;
    virtual bool acquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex) = 0;
    /// An acquire that gives up after `timeoutNs` (for shutdown, when no present may follow).
    virtual bool tryAcquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex, uint64_t) {
        // The timeout parameter has no name because this body does not use it: the call lasts as
        // long as acquireTexture does. A backend whose acquire can block has to override this
        // method for the limit to hold.
        return acquireTexture(signalSemaphore, textureIndex);
    }
    virtual const void* getWindow() const = 0;
    virtual bool isEmpty() const = 0;
    virtual uint32_t getRefreshRate() const = 0;
};

// Records GPU commands; nothing runs until the list has been ended and given to
// executeCommandLists. Compute, graphics and ray tracing each have their own layout, push constant
// and descriptor set calls, while setPipeline is shared by all three.
class RenderCommandList {
public:
    virtual ~RenderCommandList() = default;
    virtual void begin() = 0;
    virtual void end() = 0;
    virtual void barriers(RenderBarrierStages stages, const RenderBufferBarrier* bufferBarriers,
                          uint32_t bufferBarriersCount, const RenderTextureBarrier* textureBarriers,
                          uint32_t textureBarriersCount) = 0;
    // The counts are thread groups, not threads or pixels. With a shader group of 8 by 8, a 1920
    // by 1080 image takes 240 by 135 groups; sizes that do not divide evenly must be rounded up or
    // the edge is left out.
    virtual void dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) = 0;
    virtual void traceRays(uint32_t width, uint32_t height, uint32_t depth,
                           const RenderBufferReference& shaderBindingTable,
                           const RenderShaderBindingGroupsInfo& shaderBindingGroups) = 0;
    virtual void drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                               uint32_t startInstanceLocation) = 0;
    // baseVertexLocation is added to each index before the vertex is fetched, so index 5 with a
    // base of 100 reads vertex 105. It is signed because the base may be negative.
    virtual void drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount,
                                      uint32_t startIndexLocation, int32_t baseVertexLocation,
                                      uint32_t startInstanceLocation) = 0;
    virtual void setPipeline(const RenderPipeline* pipeline) = 0;
    // Set the layout before the push constants and descriptor sets of the same kind: those calls
    // name a bare index, which has meaning only against a layout.
    virtual void setComputePipelineLayout(const RenderPipelineLayout* pipelineLayout) = 0;
    virtual void setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset = 0,
                                         uint32_t size = 0) = 0;
    virtual void setComputeDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) = 0;
    virtual void setGraphicsPipelineLayout(const RenderPipelineLayout* pipelineLayout) = 0;
    virtual void setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset = 0,
                                          uint32_t size = 0) = 0;
    virtual void setGraphicsDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) = 0;
    virtual void setGraphicsRootDescriptor(const RenderBufferReference& bufferReference, uint32_t rootDescriptorIndex) = 0;
    virtual void setRaytracingPipelineLayout(const RenderPipelineLayout* pipelineLayout) = 0;
    virtual void setRaytracingPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset = 0,
                                            uint32_t size = 0) = 0;
    virtual void setRaytracingDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) = 0;
    virtual void setIndexBuffer(const RenderIndexBufferView* view) = 0;
    // viewCount is the only length passed, and inputSlots has no count of its own.
    virtual void setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView* views, uint32_t viewCount,
                                  const RenderInputSlot* inputSlots) = 0;
    virtual void setViewports(const RenderViewport* viewports, uint32_t count) = 0;
    virtual void setScissors(const RenderRect* scissorRects, uint32_t count) = 0;
    virtual void setFramebuffer(const RenderFramebuffer* framebuffer) = 0;
    virtual void setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) = 0;
    // The array parameter is really a pointer, so the 4 is not checked by the compiler; callers
    // must supply four floats.
    virtual void clearColor(uint32_t attachmentIndex, const float colorValue[4], const RenderRect* clearRects,
                            uint32_t clearRectsCount) = 0;
    // The two flags select depth and stencil separately, so one can be cleared while the other
    // keeps its contents.
    virtual void clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                            const RenderRect* clearRects, uint32_t clearRectsCount) = 0;
    // The destination comes before the source here and in every other copy, blit and resolve call.
    // Both sides often have the same type, so swapped arguments still compile.
    virtual void copyBufferRegion(const RenderBufferReference& dstBuffer, const RenderBufferReference& srcBuffer,
                                  uint64_t size) = 0;
    virtual void copyTextureRegion(const RenderTextureCopyLocation& dstLocation,
                                   const RenderTextureCopyLocation& srcLocation, uint32_t dstX, uint32_t dstY,
                                   uint32_t dstZ, const RenderBox* srcBox) = 0;
    /// Copies `srcRect` of mip 0 of `srcTexture` (in the copy-source layout) into `dstRect` of
    /// `dstTexture` (copy destination), scaling and converting the format. Backends without
    /// blits copy the unscaled overlap instead.
    virtual void blitTexture(const RenderTexture* dstTexture, const RenderRect& dstRect, const RenderTexture* srcTexture,
                             const RenderRect& srcRect, bool linearFilter) {
        (void)linearFilter;
        // The fallback keeps the top-left corners and crops to the smaller extent on each axis. A
        // source of (10, 20) to (110, 70) is 100 by 50; with a destination of 60 by 80 the box
        // becomes (10, 20) to (70, 70), which is 60 by 50. Both rectangles need right and bottom
        // no smaller than left and top, and the destination corner must not be negative because it
        // is cast to unsigned below.
        RenderBox box;
        box.left = srcRect.left;
        box.top = srcRect.top;
        box.right = srcRect.left + std::min(srcRect.right - srcRect.left, dstRect.right - dstRect.left);
        box.bottom = srcRect.top + std::min(srcRect.bottom - srcRect.top, dstRect.bottom - dstRect.top);
        box.back = 1;
        copyTextureRegion(RenderTextureCopyLocation::Subresource(dstTexture),
                          RenderTextureCopyLocation::Subresource(srcTexture), uint32_t(dstRect.left),
                          uint32_t(dstRect.top), 0, &box);
    }
    virtual void copyBuffer(const RenderBuffer* dstBuffer, const RenderBuffer* srcBuffer) = 0;
    virtual void copyTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) = 0;
    virtual void resolveTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) = 0;
    // Takes a destination corner but no destination size, so the resolved area keeps the size of
    // srcRect.
    virtual void resolveTextureRegion(const RenderTexture* dstTexture, uint32_t dstX, uint32_t dstY,
                                      const RenderTexture* srcTexture, const RenderRect* srcRect,
                                      uint32_t resolveMode) = 0;
    // buildInfo is read here, so it must have been filled by
    // RenderDevice::setBottomLevelASBuildInfo first. The scratch buffer has to stay alive until
    // the GPU has finished the build.
    virtual void buildBottomLevelAS(const RenderAccelerationStructure* dstAccelerationStructure,
                                    const RenderBufferReference& scratchBuffer,
                                    const RenderBottomLevelASBuildInfo& buildInfo) = 0;
    // The bottom-level structures that the instances refer to must be built first, with a barrier
    // between the two builds when they share a submission.
    virtual void buildTopLevelAS(const RenderAccelerationStructure* dstAccelerationStructure,
                                 const RenderBufferReference& scratchBuffer,
                                 const RenderBufferReference& instancesBuffer,
                                 const RenderTopLevelASBuildInfo& buildInfo) = 0;
    virtual void discardTexture(const RenderTexture* texture) = 0;
    virtual void resetQueryPool(const RenderQueryPool* queryPool, uint32_t queryFirstIndex, uint32_t queryCount) = 0;
    virtual void writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) = 0;
};

class RenderCommandQueue {
public:
    virtual ~RenderCommandQueue() = default;
    virtual std::unique_ptr<RenderCommandList> createCommandList() = 0;
    virtual std::unique_ptr<RenderSwapChain> createSwapChain(const RenderSwapChainDescription& description) = 0;
    // Each pointer array travels with its own count. The fence is optional, but without one this
    // submission gives waitForCommandFence nothing to wait on.
    virtual void executeCommandLists(const RenderCommandList* const* commandLists, uint32_t commandListCount,
                                     RenderCommandSemaphore* const* waitSemaphores, uint32_t waitSemaphoreCount,
                                     RenderCommandSemaphore* const* signalSemaphores, uint32_t signalSemaphoreCount,
                                     RenderCommandFence* signalFence = nullptr) = 0;
    virtual void waitForCommandFence(RenderCommandFence* fence) = 0;
};

// Makes buffers and textures from the same descriptions the device accepts, so code can switch
// between the two sources without changing how it describes a resource.
class RenderPool {
public:
    virtual ~RenderPool() = default;
    virtual std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDescription& description) = 0;
    virtual std::unique_ptr<RenderTexture> createTexture(const RenderTextureDescription& description) = 0;
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDescription& description) = 0;
    virtual std::unique_ptr<RenderShader> createShader(const void* data, uint64_t size, const char* entryPointName,
                                                       RenderShaderFormat format) = 0;
    virtual std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDescription& description) = 0;
    virtual std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDescription& description) = 0;
    virtual std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDescription& description) = 0;
    virtual std::unique_ptr<RenderPipeline> createRaytracingPipeline(const RenderRaytracingPipelineDescription& description,
                                                                     const RenderPipeline* previousPipeline = nullptr) = 0;
    virtual std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) = 0;
    virtual std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDescription& description) = 0;
    virtual std::unique_ptr<RenderTexture> createTexture(const RenderTextureDescription& description) = 0;
    virtual std::unique_ptr<RenderAccelerationStructure> createAccelerationStructure(
        const RenderAccelerationStructureDescription& description) = 0;
    virtual std::unique_ptr<RenderPool> createPool(const RenderPoolDescription& description) = 0;
    virtual std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDescription& description) = 0;
    virtual std::unique_ptr<RenderCommandFence> createCommandFence() = 0;
    virtual std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() = 0;
    virtual std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDescription& description) = 0;
    virtual std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t queryCount) = 0;
    // Fills buildInfo, the non-const argument, from the meshes; the GPU build itself is recorded
    // later with buildBottomLevelAS. The defaults favour build speed over trace speed.
    virtual void setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo& buildInfo, const RenderBottomLevelASMesh* meshes,
                                           uint32_t meshCount, bool preferFastBuild = true,
                                           bool preferFastTrace = false) = 0;
    virtual void setTopLevelASBuildInfo(RenderTopLevelASBuildInfo& buildInfo, const RenderTopLevelASInstance* instances,
                                        uint32_t instanceCount, bool preferFastBuild = true,
                                        bool preferFastTrace = false) = 0;
    // Fills tableInfo for the given pipeline, whose programs are what the groups refer to, so a
    // table made for one pipeline should not be reused with another.
    virtual void setShaderBindingTableInfo(RenderShaderBindingTableInfo& tableInfo,
                                           const RenderShaderBindingGroups& groups, const RenderPipeline* pipeline) = 0;
    virtual const RenderDeviceCapabilities& getCapabilities() const = 0;
    // Returned by reference, as the capabilities are, so a caller that needs the values after the
    // device is gone must copy them.
    virtual const RenderDeviceDescription& getDescription() const = 0;
    virtual RenderSampleCounts getSampleCountsSupported(RenderFormat format) const = 0;
    virtual bool beginCapture() = 0;
    virtual bool endCapture() = 0;
    /// True once the device is lost; the caller then destroys everything made on it.
    virtual bool isLost() = 0;
};

class RenderInterface {
public:
    virtual ~RenderInterface() = default;
    /// The device whose adapter name equals `preferredDeviceName`, else the best one; null on failure.
    virtual std::unique_ptr<RenderDevice> createDevice(const std::string& preferredDeviceName) = 0;
    virtual const std::vector<std::string>& getDeviceNames() const = 0;
    virtual const RenderInterfaceCapabilities& getCapabilities() const = 0;
};

/// The Vulkan interface, or null when its instance could not be made.
std::unique_ptr<RenderInterface> CreateVulkanInterface();

} // namespace vlarn
