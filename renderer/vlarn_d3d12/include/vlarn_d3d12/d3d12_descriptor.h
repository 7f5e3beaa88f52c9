#pragma once
// Descriptor heaps handed out in runs, and descriptor sets written into them.
#include <memory>

#include "vlarn/render_interface.h"
#include "vlarn_d3d12/d3d12_logic.h"

namespace vlarn {

class D3D12Device;

/// One descriptor heap and the runs handed out of it. Thread-safe (the runs hold the lock).
class D3D12DescriptorHeapAllocator {
public:
    D3D12DescriptorHeapAllocator(D3D12Device* device, uint32_t descriptorCount, D3D12_DESCRIPTOR_HEAP_TYPE heapType);
    ~D3D12DescriptorHeapAllocator();
    D3D12DescriptorHeapAllocator(const D3D12DescriptorHeapAllocator&) = delete;
    D3D12DescriptorHeapAllocator& operator=(const D3D12DescriptorHeapAllocator&) = delete;

    /// Start of a run of `count` descriptors, or -1 (always without a heap).
    int64_t allocate(uint32_t count) { return heap_ != nullptr ? runs_.allocate(count) : -1; }
    void free(uint32_t start, uint32_t count) { runs_.free(start, count); }
    D3D12_CPU_DESCRIPTOR_HANDLE getCPUHandleAt(uint32_t index) const;
    D3D12_GPU_DESCRIPTOR_HANDLE getGPUHandleAt(uint32_t index) const;
    ID3D12DescriptorHeap* heap() const { return heap_; }

private:
    ID3D12DescriptorHeap* heap_ = nullptr;
    uint32_t heapSize_;
    D3D12Device* device_;
    D3D12_CPU_DESCRIPTOR_HANDLE cpuStart_{};
    D3D12_GPU_DESCRIPTOR_HANDLE gpuStart_{};
    uint32_t increment_ = 0;
    D3D12DescriptorRuns runs_;
};

class D3D12DescriptorSet : public RenderDescriptorSet {
public:
    D3D12DescriptorSet(D3D12Device* device, const RenderDescriptorSetDescription& description);
    ~D3D12DescriptorSet() override;
    void setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize,
                   const void* bufferStructuredView, const RenderBufferFormattedView* bufferFormattedView) override;
    void setTexture(uint32_t descriptorIndex, const RenderTexture* texture, RenderTextureLayout textureLayout,
                    const RenderTextureView* textureView) override;
    void setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) override;
    void setAccelerationStructure(uint32_t descriptorIndex,
                                  const RenderAccelerationStructure* accelerationStructure) override;

    uint32_t viewRunStart() const { return viewRunStart_; }
    uint32_t viewRunLength() const { return viewRunLength_; }
    uint32_t samplerRunStart() const { return samplerRunStart_; }
    uint32_t samplerRunLength() const { return samplerRunLength_; }

private:
    /// The CPU handle of a binding, or nullopt (with a message) outside the set's runs.
    std::optional<std::pair<D3D12DescriptorSlot, D3D12_CPU_DESCRIPTOR_HANDLE>> slotOf(uint32_t descriptorIndex) const;

    D3D12Device* device_;
    uint32_t viewRunStart_ = 0;
    uint32_t viewRunLength_ = 0;
    uint32_t samplerRunStart_ = 0;
    uint32_t samplerRunLength_ = 0;
    D3D12SetLayout layout_;
};

} // namespace vlarn
