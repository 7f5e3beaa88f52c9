/*
 * Creates the renderer's Direct3D 12 objects and owns what they share: the device, the memory
 * allocator, the descriptor heaps and the capability data. Construction cannot return an error, so
 * isValid() has to be checked before anything is created. Descriptor sets take runs from the view
 * and sampler heaps and keep a plain pointer back to the device, so they must be gone before it
 * is. Lists and queues reach the same shared parts through the accessors.
 */
#pragma once
// The Direct3D 12 device: one hardware adapter, its feature queries, the memory allocator,
// the four descriptor heaps and the timestamp frequency.
#include <atomic>
#include <memory>
#include <string>

#include "vlarn/render_interface.h"
#include "vlarn_d3d12/d3d12_allocator.h"
#include "vlarn_d3d12/d3d12_descriptor.h"

namespace vlarn {

class D3D12Interface;
class D3D12PipelineLayout;
class D3D12Pool;

class D3D12Device : public RenderDevice {
public:
    // The interface is kept as a plain pointer and must outlive the device. When no device can be
    // made, d3d_ stays null.
    D3D12Device(D3D12Interface* renderInterface, const std::string& preferredDeviceName);
    ~D3D12Device() override;

    std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDescription& description) override;
    std::unique_ptr<RenderShader> createShader(const void* data, uint64_t size, const char* entryPointName,
                                               RenderShaderFormat format) override;
    std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDescription& description) override;
    std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDescription& description) override;
    std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDescription& description) override;
    std::unique_ptr<RenderPipeline> createRaytracingPipeline(const RenderRaytracingPipelineDescription& description,
                                                             const RenderPipeline* previousPipeline) override;
    std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) override;
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDescription& description) override;
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDescription& description) override;
    std::unique_ptr<RenderAccelerationStructure> createAccelerationStructure(
        const RenderAccelerationStructureDescription& description) override;
    std::unique_ptr<RenderPool> createPool(const RenderPoolDescription& description) override;
    std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDescription& description) override;
    std::unique_ptr<RenderCommandFence> createCommandFence() override;
    std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() override;
    std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDescription& description) override;
    std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t queryCount) override;
    // Fills in buildInfo for a later build. D3D12 needs the result and scratch sizes before their
    // buffers exist, so this comes before the structure is created and before the list's build
    // call.
    void setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo& buildInfo, const RenderBottomLevelASMesh* meshes,
                                   uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) override;
    void setTopLevelASBuildInfo(RenderTopLevelASBuildInfo& buildInfo, const RenderTopLevelASInstance* instances,
                                uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) override;
    // Shader identifiers in a table come from the given pipeline, so a table filled for one
    // pipeline does not fit an unrelated one.
    void setShaderBindingTableInfo(RenderShaderBindingTableInfo& tableInfo, const RenderShaderBindingGroups& groups,
                                   const RenderPipeline* pipeline) override;
    // Both getters return references into this object, valid only as long as the device lives.
    const RenderDeviceCapabilities& getCapabilities() const override { return capabilities_; }
    const RenderDeviceDescription& getDescription() const override { return description_; }
    RenderSampleCounts getSampleCountsSupported(RenderFormat format) const override;
    // Capture is not supported by this backend; false tells the caller that none was started or
    // ended.
    bool beginCapture() override { return false; }
    bool endCapture() override { return false; }
    bool isLost() override;

    /// False when no device was made.
    bool isValid() const { return d3d_ != nullptr; }
    /// True (with the loss message printed once) when the forced-loss deadline has passed.
    bool forcedLossExpired();

    // The accessors lend their pointers without adding a reference, so callers must not release
    // them.
    ID3D12Device8* d3d() const { return d3d_; }
    D3D12Interface* renderInterface() const { return renderInterface_; }
    D3D12MA::Allocator* allocator() const { return allocator_; }
    D3D12DescriptorHeapAllocator* viewHeapAllocator() const { return viewHeapAllocator_.get(); }
    D3D12DescriptorHeapAllocator* samplerHeapAllocator() const { return samplerHeapAllocator_.get(); }
    // D3D12 does not allow render-target and depth heaps to be shader-visible. They are used
    // through CPU handles and are never bound to a list as the view and sampler heaps are.
    D3D12DescriptorHeapAllocator* colorTargetHeapAllocator() const { return colorTargetHeapAllocator_.get(); }
    D3D12DescriptorHeapAllocator* depthTargetHeapAllocator() const { return depthTargetHeapAllocator_.get(); }
    uint64_t timestampFrequency() const { return timestampFrequency_; }
    bool isUMA() const { return uma_; }

private:
    // The raw pointers d3d_, adapter_ and allocator_ need an explicit release, unlike the members
    // held by unique_ptr.
    void releaseDevice();

    ID3D12Device8* d3d_ = nullptr;
    D3D12Interface* renderInterface_;
    IDXGIAdapter1* adapter_ = nullptr;
    // Not reference-counted: its Release() deletes the object at once, so it may be called only
    // once, and nothing may use the allocator afterwards.
    D3D12MA::Allocator* allocator_ = nullptr;
    uint32_t shaderModel_ = 0;
    // D3D12PipelineLayout and D3D12Pool are incomplete types here. The destructor must stay in a
    // source file that includes their headers, or the unique_ptr members cannot compile.
    std::unique_ptr<D3D12PipelineLayout> rtDummyGlobalPipelineLayout_;
    std::unique_ptr<D3D12PipelineLayout> rtDummyLocalPipelineLayout_;
    std::unique_ptr<D3D12DescriptorHeapAllocator> viewHeapAllocator_;
    std::unique_ptr<D3D12DescriptorHeapAllocator> samplerHeapAllocator_;
    std::unique_ptr<D3D12DescriptorHeapAllocator> colorTargetHeapAllocator_;
    std::unique_ptr<D3D12DescriptorHeapAllocator> depthTargetHeapAllocator_;
    std::unique_ptr<D3D12Pool> customUploadPool_;
    RenderDeviceCapabilities capabilities_;
    RenderDeviceDescription description_;
    // Ticks per second. At 10,000,000 a difference of 25,000 ticks is 2.5 ms; the initial 1 keeps
    // a division by it defined before the real value is known.
    uint64_t timestampFrequency_ = 1;
    bool uma_ = false;
    // The loss state is atomic because threads waiting on different fences can ask about it at the
    // same time.
    std::atomic<bool> removalReported_{false};
    std::atomic<uint64_t> lossDeadline_{0};
    std::atomic<bool> forcedLossReported_{false};
};

} // namespace vlarn
