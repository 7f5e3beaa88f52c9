/*
 * Manages Direct3D 12 descriptor heaps and writes views and samplers straight into them. A
 * descriptor set reserves one contiguous run in the device's view heap and one in its sampler
 * heap, as its layout needs, and gives them back when it is destroyed. Each setter has slotOf turn
 * a descriptor index into a slot type and a CPU handle, then creates the descriptor that suits the
 * type. An index outside the set, or a resource of the wrong kind for the slot, is reported on
 * stderr and leaves the heap unchanged.
 */
#include "vlarn_d3d12/d3d12_descriptor.h"

#include <cstdio>

#include "vlarn_d3d12/d3d12_com.h"
#include "vlarn_d3d12/d3d12_device.h"
#include "vlarn_d3d12/d3d12_pipeline_layout.h"
#include "vlarn_d3d12/d3d12_resource.h"

namespace vlarn {

// The device must already hold its Direct3D device, since the heap is created through it here. If
// creation fails, heap_ is null and the start handles and increment are not filled in.
D3D12DescriptorHeapAllocator::D3D12DescriptorHeapAllocator(D3D12Device* device, uint32_t descriptorCount,
                                                           D3D12_DESCRIPTOR_HEAP_TYPE heapType)
    : heapSize_(descriptorCount), device_(device), runs_(descriptorCount) {
    // Direct3D 12 lets only these two heap types be shader visible; asking for the flag on a
    // render-target or depth heap makes creation fail.
    const bool shaderVisible = heapType == D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV ||
                               heapType == D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER;
    D3D12_DESCRIPTOR_HEAP_DESC desc{};
    desc.Type = heapType;
    desc.NumDescriptors = descriptorCount;
    desc.Flags = shaderVisible ? D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE : D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
    desc.NodeMask = 0;
    const HRESULT result = device->d3d()->CreateDescriptorHeap(&desc, IID_PPV_ARGS(&heap_));
    if (FAILED(result)) {
        printD3D12Failure("CreateDescriptorHeap", result);
        heap_ = nullptr;
        return;
    }
    cpuStart_ = heap_->GetCPUDescriptorHandleForHeapStart();
    // Only a shader-visible heap has GPU handles, so the GPU start is not queried for the other
    // types.
    if (shaderVisible) {
        gpuStart_ = heap_->GetGPUDescriptorHandleForHeapStart();
    }
    // The distance between descriptors depends on both the heap type and the hardware, so it has
    // to be asked for rather than assumed.
    increment_ = device->d3d()->GetDescriptorHandleIncrementSize(heapType);
}

D3D12DescriptorHeapAllocator::~D3D12DescriptorHeapAllocator() {
    releaseCom(heap_);
}

D3D12_CPU_DESCRIPTOR_HANDLE D3D12DescriptorHeapAllocator::getCPUHandleAt(uint32_t index) const {
    // The index is widened before multiplying, and is not checked against the heap size. With a
    // start of 0x1000 and an increment of 32, index 3 gives 0x1000 + 96 = 0x1060.
    return {cpuStart_.ptr + SIZE_T(index) * increment_};
}

D3D12_GPU_DESCRIPTOR_HANDLE D3D12DescriptorHeapAllocator::getGPUHandleAt(uint32_t index) const {
    return {gpuStart_.ptr + UINT64(index) * increment_};
}

D3D12DescriptorSet::D3D12DescriptorSet(D3D12Device* device, const RenderDescriptorSetDescription& description)
    : device_(device), layout_(buildD3D12SetLayout(description)) {
    // A run's start and length are stored only after allocate succeeds, because the destructor
    // decides by the length whether there is a run to free.
    if (layout_.viewCount > 0) {
        const int64_t start = device->viewHeapAllocator()->allocate(layout_.viewCount);
        // A negative start means that no run was free, which is why the result is held as a signed
        // 64-bit value before it is narrowed.
        if (start < 0) {
            fprintf(stderr, "Allocator was unable to find free space for the set.\n");
            return;
        }
        viewRunStart_ = uint32_t(start);
        viewRunLength_ = layout_.viewCount;
    }
    if (layout_.samplerCount > 0) {
        const int64_t start = device->samplerHeapAllocator()->allocate(layout_.samplerCount);
        if (start < 0) {
            fprintf(stderr, "Allocator was unable to find free space for the set.\n");
            // The constructor still completes normally here, so a view run taken above is freed by
            // the destructor. When the view run itself fails, the sampler run is not attempted.
            return;
        }
        samplerRunStart_ = uint32_t(start);
        samplerRunLength_ = layout_.samplerCount;
    }
}

D3D12DescriptorSet::~D3D12DescriptorSet() {
    if (viewRunLength_ > 0) {
        device_->viewHeapAllocator()->free(viewRunStart_, viewRunLength_);
    }
    if (samplerRunLength_ > 0) {
        device_->samplerHeapAllocator()->free(samplerRunStart_, samplerRunLength_);
    }
}

std::optional<std::pair<D3D12DescriptorSlot, D3D12_CPU_DESCRIPTOR_HANDLE>> D3D12DescriptorSet::slotOf(
    uint32_t descriptorIndex) const {
    // The lengths of the runs held bound the lookup, so a resolved slot stays inside the heap
    // space this set owns.
    const auto slot = locateD3D12Descriptor(layout_, descriptorIndex, viewRunLength_, samplerRunLength_);
    if (!slot) {
        fprintf(stderr, "D3D12: descriptor %u lies outside the set; nothing is written.\n", descriptorIndex);
        return std::nullopt;
    }
    const D3D12DescriptorHeapAllocator* heap =
        slot->samplerHeap ? device_->samplerHeapAllocator() : device_->viewHeapAllocator();
    // runIndex counts from the start of the set's own run, so the start is added to reach the heap
    // index: a run starting at 40 with runIndex 2 gives heap index 42.
    const uint32_t start = slot->samplerHeap ? samplerRunStart_ : viewRunStart_;
    return std::make_pair(*slot, heap->getCPUHandleAt(start + slot->runIndex));
}

void D3D12DescriptorSet::setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize,
                                   const void* bufferStructuredView,
                                   const RenderBufferFormattedView* bufferFormattedView) {
    const auto* d3dBuffer = static_cast<const D3D12Buffer*>(buffer);
    // Without a buffer the method returns before touching the heap, so whatever descriptor the
    // slot held before remains there.
    if (d3dBuffer == nullptr || d3dBuffer->d3d == nullptr) {
        return;
    }
    const auto slot = slotOf(descriptorIndex);
    // slotOf has already printed the reason, so its callers leave silently.
    if (!slot) {
        return;
    }
    // A size of 0 stands for the whole buffer: for a 4096-byte buffer, 0 becomes 4096, while 256
    // is kept as 256.
    const uint64_t size = bufferSize != 0 ? bufferSize : d3dBuffer->desc.size;
    const auto* formatted = static_cast<const D3D12BufferFormattedView*>(bufferFormattedView);
    std::string error;
    // The slot's type, not the caller, decides which kind of view is built. The structured view
    // arrives as an untyped pointer, so callers must pass a RenderBufferStructuredView or null.
    // When no view can be made, error holds the reason printed below.
    const auto view = d3d12BufferViewDesc(slot->first.type, d3dBuffer->d3d->GetGPUVirtualAddress(), size,
                                          static_cast<const RenderBufferStructuredView*>(bufferStructuredView),
                                          formatted != nullptr ? &formatted->format : nullptr, error);
    if (!view) {
        fprintf(stderr, "D3D12: descriptor %u: %s; nothing is written.\n", descriptorIndex, error.c_str());
        return;
    }
    ID3D12Device8* d3d = device_->d3d();
    switch (view->kind) {
    case D3D12BufferView::Kind::CONSTANT_BUFFER:
        // A constant buffer view finds its memory through the GPU address inside the description,
        // so unlike the other two calls it takes no resource.
        d3d->CreateConstantBufferView(&view->cbv, slot->second);
        break;
    case D3D12BufferView::Kind::SHADER_RESOURCE:
        d3d->CreateShaderResourceView(d3dBuffer->d3d, &view->srv, slot->second);
        break;
    case D3D12BufferView::Kind::UNORDERED_ACCESS:
        // The null second argument means that the view has no counter resource.
        d3d->CreateUnorderedAccessView(d3dBuffer->d3d, nullptr, &view->uav, slot->second);
        break;
    }
}

// Writes a sampled or a writable view, depending on the slot's type. The layout argument is
// ignored, since a Direct3D 12 descriptor does not record the resource's state.
void D3D12DescriptorSet::setTexture(uint32_t descriptorIndex, const RenderTexture* texture, RenderTextureLayout,
                                    const RenderTextureView* textureView) {
    const auto slot = slotOf(descriptorIndex);
    if (!slot) {
        return;
    }
    ID3D12Device8* d3d = device_->d3d();
    const auto* d3dTexture = static_cast<const D3D12Texture*>(texture);
    const auto* view = static_cast<const D3D12TextureView*>(textureView);
    ID3D12Resource* resource = d3dTexture != nullptr ? d3dTexture->d3d : nullptr;
    const D3D12_CPU_DESCRIPTOR_HANDLE handle = slot->second;
    if (slot->first.type == D3D12RangeType::TEXTURE) {
        // A missing texture gets a null descriptor, from which shader reads return zero. With no
        // resource to infer them from, Direct3D needs the format and dimension spelled out.
        if (resource == nullptr) {
            D3D12_SHADER_RESOURCE_VIEW_DESC nullView{};
            nullView.Format = DXGI_FORMAT_R32_FLOAT;
            nullView.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
            nullView.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
            d3d->CreateShaderResourceView(nullptr, &nullView, handle);
            return;
        }
        // Without a view object, Direct3D derives a default view from the resource itself,
        // covering its mips and array slices.
        if (view == nullptr) {
            d3d->CreateShaderResourceView(resource, nullptr, handle);
            return;
        }
        D3D12_SHADER_RESOURCE_VIEW_DESC srv{};
        srv.Format = view->format;
        srv.Shader4ComponentMapping = view->shader4ComponentMapping;
        // The sample count comes from the texture, not from the view, because the view dimension
        // must match how the resource was created.
        const bool multisampled = d3dTexture->desc.multisampling.sampleCount > 1;
        switch (view->desc.dimension) {
        case RenderTextureViewDimension::TEXTURE_1D:
            if (view->arraySize > 1) {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE1DARRAY;
                srv.Texture1DArray = {view->desc.mipSlice, view->mipLevels, view->desc.arrayIndex, view->arraySize, 0.0f};
            } else {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE1D;
                srv.Texture1D = {view->desc.mipSlice, view->mipLevels, 0.0f};
            }
            break;
        case RenderTextureViewDimension::TEXTURE_2D:
            // A multisampled texture has a single mip level, so these two dimensions carry no mip
            // range; the non-array form needs no fields at all.
            if (multisampled) {
                if (view->arraySize > 1) {
                    srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DMSARRAY;
                    srv.Texture2DMSArray = {view->desc.arrayIndex, view->arraySize};
                } else {
                    srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DMS;
                }
            } else if (view->arraySize > 1) {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DARRAY;
                // The values are first mip, mip count, first slice, slice count, plane and LOD
                // clamp. With mipSlice 2, mipLevels 3, arrayIndex 4 and arraySize 2, the view
                // covers mips 2 to 4 of slices 4 and 5.
                srv.Texture2DArray = {view->desc.mipSlice, view->mipLevels, view->desc.arrayIndex, view->arraySize, 0, 0.0f};
            } else {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
                srv.Texture2D = {view->desc.mipSlice, view->mipLevels, 0, 0.0f};
            }
            break;
        case RenderTextureViewDimension::TEXTURE_3D:
            srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE3D;
            srv.Texture3D = {view->desc.mipSlice, view->mipLevels, 0.0f};
            break;
        case RenderTextureViewDimension::TEXTURE_CUBE:
            // arraySize counts faces here, six to a cube, while the cube array form wants a number
            // of cubes: 6 gives a single cube, and 12 gives an array of 12 / 6 = 2 cubes starting
            // at face arrayIndex.
            if (view->arraySize <= 6) {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBE;
                srv.TextureCube = {view->desc.mipSlice, view->mipLevels, 0.0f};
            } else {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBEARRAY;
                srv.TextureCubeArray = {view->desc.mipSlice, view->mipLevels, view->desc.arrayIndex,
                                        view->arraySize / 6, 0.0f};
            }
            break;
        default:
            fprintf(stderr, "D3D12: texture view of unknown dimension; nothing is written.\n");
            return;
        }
        d3d->CreateShaderResourceView(resource, &srv, handle);
        return;
    }
    if (slot->first.type == D3D12RangeType::READ_WRITE_TEXTURE) {
        // Unlike a sampled slot, a writable slot is left as it was when there is no texture.
        if (resource == nullptr) {
            return;
        }
        if (view == nullptr) {
            d3d->CreateUnorderedAccessView(resource, nullptr, nullptr, handle);
            return;
        }
        D3D12_UNORDERED_ACCESS_VIEW_DESC uav{};
        uav.Format = view->format;
        switch (view->desc.dimension) {
        // A writable view covers exactly one mip level, so only mipSlice is used and the view's
        // mipLevels plays no part. Writing several mips takes one descriptor for each.
        case RenderTextureViewDimension::TEXTURE_1D:
            if (view->arraySize > 1) {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE1DARRAY;
                uav.Texture1DArray = {view->desc.mipSlice, view->desc.arrayIndex, view->arraySize};
            } else {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE1D;
                uav.Texture1D = {view->desc.mipSlice};
            }
            break;
        case RenderTextureViewDimension::TEXTURE_2D:
            if (view->arraySize > 1) {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2DARRAY;
                uav.Texture2DArray = {view->desc.mipSlice, view->desc.arrayIndex, view->arraySize, 0};
            } else {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2D;
                uav.Texture2D = {view->desc.mipSlice, 0};
            }
            break;
        case RenderTextureViewDimension::TEXTURE_3D:
            uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE3D;
            uav.Texture3D = {view->desc.mipSlice, 0, 0};
            break;
        // Cube views end up here, as Direct3D 12 has no cube dimension for unordered access.
        default:
            fprintf(stderr, "D3D12: texture view of this dimension cannot be written; nothing is written.\n");
            return;
        }
        d3d->CreateUnorderedAccessView(resource, nullptr, &uav, handle);
        return;
    }
    // Reached for every slot type other than the two handled above, such as a buffer or sampler
    // slot.
    fprintf(stderr, "D3D12: descriptor %u does not take a texture; nothing is written.\n", descriptorIndex);
}

void D3D12DescriptorSet::setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) {
    if (sampler == nullptr) {
        return;
    }
    const auto slot = slotOf(descriptorIndex);
    if (!slot) {
        return;
    }
    // slotOf resolves indices in either heap, so the heap has to be checked here: a sampler must
    // not be written through a handle into the view heap.
    if (!slot->first.samplerHeap) {
        fprintf(stderr, "D3D12: descriptor %u does not take a sampler; nothing is written.\n", descriptorIndex);
        return;
    }
    const auto* d3dSampler = static_cast<const D3D12Sampler*>(sampler);
    device_->d3d()->CreateSampler(&d3dSampler->record.desc, slot->second);
}

void D3D12DescriptorSet::setAccelerationStructure(uint32_t descriptorIndex,
                                                  const RenderAccelerationStructure* accelerationStructure) {
    const auto* structure = static_cast<const D3D12AccelerationStructure*>(accelerationStructure);
    if (structure == nullptr || structure->buffer == nullptr || structure->buffer->d3d == nullptr) {
        return;
    }
    const auto slot = slotOf(descriptorIndex);
    if (!slot) {
        return;
    }
    // The structure starts at its offset in the buffer, as its builds write it.
    const auto view = d3d12AccelerationStructureViewDesc(
        slot->first.type, structure->buffer->d3d->GetGPUVirtualAddress() + structure->offset);
    // The view is empty when the slot's type cannot hold an acceleration structure; the index
    // itself was valid, so the message comes from here rather than from slotOf.
    if (!view) {
        fprintf(stderr, "D3D12: descriptor %u does not take an acceleration structure; nothing is written.\n",
                descriptorIndex);
        return;
    }
    // An acceleration-structure view names no resource.
    device_->d3d()->CreateShaderResourceView(nullptr, &*view, slot->second);
}

} // namespace vlarn
