/*
 * Creates buffers, textures, texture views and memory pools on top of the D3D12 Memory Allocator.
 * Buffers and textures both go through createResource, with or without a pool, and hold a resource
 * together with the allocation behind it. When creation fails, the error is printed and both
 * pointers are set to null, which the other methods test before touching the resource. Names given
 * to resources are first converted from UTF-8 to wide characters.
 */
#include "vlarn_d3d12/d3d12_resource.h"

#include <cstring>

#include "vlarn_d3d12/d3d12_com.h"
#include "vlarn_d3d12/d3d12_device.h"

namespace vlarn {

// Decodes UTF-8 by hand: the lead byte gives the sequence length and its first bits, and each
// following byte adds six more. For example, the bytes C3 A9 give 0x03, then (0x03 << 6) | 0x29 =
// 0xE9. Sequences are not validated, and a byte below 0xC0 in lead position is taken as a
// character by itself.
std::wstring widenD3D12Name(const std::string& name) {
    std::wstring out;
    for (size_t i = 0; i < name.size();) {
        const auto byte = uint8_t(name[i]);
        uint32_t c = byte;
        size_t length = 1;
        if (byte >= 0xF0) {
            c = byte & 0x07;
            length = 4;
        } else if (byte >= 0xE0) {
            c = byte & 0x0F;
            length = 3;
        } else if (byte >= 0xC0) {
            c = byte & 0x1F;
            length = 2;
        }
        // A sequence cut off by the end of the string is dropped, which keeps the loop below from
        // reading past the last byte.
        if (i + length > name.size()) {
            break;
        }
        for (size_t k = 1; k < length; k++) {
            c = (c << 6) | (uint8_t(name[i + k]) & 0x3F);
        }
        i += length;
        if constexpr (sizeof(wchar_t) == 2) {
            // With 16-bit wchar_t, characters from 0x10000 up need a surrogate pair. 0x1F600
            // becomes 0xF600 after the subtraction, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 +
            // 0x200 = 0xDE00.
            if (c >= 0x10000) {
                c -= 0x10000;
                out += wchar_t(0xD800 + (c >> 10));
                out += wchar_t(0xDC00 + (c & 0x3FF));
                continue;
            }
        }
        out += wchar_t(c);
    }
    return out;
}

namespace {

// Shared by buffers and textures. The early returns leave allocation and resource unwritten, so
// callers set both to null on failure.
HRESULT createResource(D3D12Device* device, D3D12Pool* pool, bool committed, D3D12_HEAP_TYPE heapType,
                       const D3D12_RESOURCE_DESC& resourceDesc, D3D12_RESOURCE_STATES state,
                       const D3D12_CLEAR_VALUE* clearValue, D3D12MA::Allocation** allocation,
                       ID3D12Resource** resource) {
    D3D12MA::ALLOCATION_DESC allocationDesc;
    allocationDesc.Flags = committed ? D3D12MA::ALLOCATION_FLAG_COMMITTED : D3D12MA::ALLOCATION_FLAG_NONE;
    allocationDesc.HeapType = heapType;
    // When a custom pool is set, the allocator takes the heap type from the pool and ignores
    // HeapType above.
    allocationDesc.CustomPool = pool != nullptr ? pool->d3d : nullptr;
    if (device->forcedLossExpired()) {
        return DXGI_ERROR_DEVICE_REMOVED;
    }
    if (device->allocator() == nullptr) {
        return E_FAIL;
    }
    return device->allocator()->CreateResource(&allocationDesc, &resourceDesc, state, clearValue, allocation,
                                               IID_PPV_ARGS(resource));
}

} // namespace

D3D12Buffer::D3D12Buffer(D3D12Device* device, D3D12Pool* pool, const RenderBufferDescription& description)
    : device(device), pool(pool), desc(description) {
    // The starting state is stored as well as passed to the allocator, so resourceStates matches
    // the real resource from the beginning.
    resourceStates = d3d12BufferInitialState(description);
    const HRESULT result = createResource(device, pool, description.committed, toD3D12HeapType(description.heapType),
                                          d3d12BufferResourceDesc(description), resourceStates, nullptr, &allocation,
                                          &d3d);
    if (FAILED(result)) {
        printD3D12Failure("CreateResource", result);
        d3d = nullptr;
        allocation = nullptr;
    }
}

D3D12Buffer::~D3D12Buffer() {
    // The resource reference and the allocation are separate references, and both have to be
    // released.
    if (allocation != nullptr) {
        releaseCom(d3d);
        allocation->Release();
    }
}

void* D3D12Buffer::map(uint32_t subresource, const RenderRange* readRange) {
    if (d3d == nullptr || device->forcedLossExpired()) {
        return nullptr;
    }
    D3D12_RANGE range{};
    if (readRange != nullptr) {
        range.Begin = SIZE_T(readRange->begin);
        range.End = SIZE_T(readRange->end);
    }
    void* data = nullptr;
    // A null range tells Direct3D that the CPU may read the whole subresource, while a range whose
    // begin equals its end says it will read nothing. The caller's null must therefore be passed
    // on and not replaced by the zeroed range.
    if (FAILED(d3d->Map(subresource, readRange != nullptr ? &range : nullptr, &data))) {
        return nullptr;
    }
    return data;
}

void D3D12Buffer::unmap(uint32_t subresource, const RenderRange* writtenRange) {
    if (d3d == nullptr) {
        return;
    }
    D3D12_RANGE range{};
    if (writtenRange != nullptr) {
        range.Begin = SIZE_T(writtenRange->begin);
        range.End = SIZE_T(writtenRange->end);
    }
    // The same distinction applies to writes: null means that anything may have been written, an
    // empty range that nothing was.
    d3d->Unmap(subresource, writtenRange != nullptr ? &range : nullptr);
}

std::unique_ptr<RenderBufferFormattedView> D3D12Buffer::createBufferFormattedView(RenderFormat format) {
    return std::make_unique<D3D12BufferFormattedView>(this, format);
}

void D3D12Buffer::setName(const std::string& name) {
    if (d3d != nullptr) {
        d3d->SetName(widenD3D12Name(name).c_str());
    }
}

uint64_t D3D12Buffer::getDeviceAddress() const {
    return d3d != nullptr ? d3d->GetGPUVirtualAddress() : 0;
}

D3D12Texture::D3D12Texture(D3D12Device* device, D3D12Pool* pool, const RenderTextureDescription& description)
    : device(device), pool(pool), desc(description) {
    D3D12_CLEAR_VALUE clearValue{};
    const D3D12_CLEAR_VALUE* clear = nullptr;
    // The allocator receives a pointer to the local clearValue, or null when the description names
    // no optimized clear. The static_assert guards the memcpy against a change in the size of
    // either color array.
    if (description.optimizedClearValue != nullptr) {
        clearValue.Format = DXGI_FORMAT(toDXGI(description.optimizedClearValue->format));
        static_assert(sizeof(clearValue.Color) == sizeof(description.optimizedClearValue->color));
        memcpy(clearValue.Color, description.optimizedClearValue->color, sizeof(clearValue.Color));
        clear = &clearValue;
    }
    const HRESULT result = createResource(device, pool, description.committed, D3D12_HEAP_TYPE_DEFAULT,
                                          d3d12TextureResourceDesc(description), D3D12_RESOURCE_STATE_COMMON, clear,
                                          &allocation, &d3d);
    if (FAILED(result)) {
        printD3D12Failure("CreateResource", result);
        d3d = nullptr;
        allocation = nullptr;
    }
}

D3D12Texture::~D3D12Texture() {
    // Back buffers wrapped by D3D12SwapChain receive no allocation there; the swap chain's
    // releaseBuffers drops their references instead.
    if (allocation != nullptr) {
        releaseCom(d3d);
        allocation->Release();
    }
}

std::unique_ptr<RenderTextureView> D3D12Texture::createTextureView(const RenderTextureViewDescription& description) {
    return std::make_unique<D3D12TextureView>(this, description);
}

void D3D12Texture::setName(const std::string& name) {
    if (d3d != nullptr) {
        d3d->SetName(widenD3D12Name(name).c_str());
    }
}

D3D12TextureView::D3D12TextureView(D3D12Texture* texture, const RenderTextureViewDescription& description)
    : format(d3d12TextureViewFormat(description.format)), texture(texture), desc(description) {
    // desc keeps the request as given, while mipLevels and arraySize hold the range worked out
    // against the texture's own counts.
    const D3D12ViewRange range = d3d12TextureViewRange(description, texture->desc.mipLevels, texture->desc.arraySize);
    mipLevels = range.mipLevels;
    arraySize = range.arraySize;
    shader4ComponentMapping = d3d12ComponentMapping(description.componentMapping);
}

D3D12Pool::D3D12Pool(D3D12Device* device, const RenderPoolDescription& description, bool gpuUploadHeapFallback)
    : device(device), desc(description) {
    D3D12MA::POOL_DESC poolDesc;
    poolDesc.Flags = description.useLinearAlgorithm ? D3D12MA::POOL_FLAG_ALGORITHM_LINEAR : D3D12MA::POOL_FLAG_NONE;
    // In the fallback case, a GPU_UPLOAD pool gets the custom-heap equivalent of an ordinary
    // upload heap. This needs the device, so without one the plain heap type is used.
    if (gpuUploadHeapFallback && description.heapType == RenderHeapType::GPU_UPLOAD && device->d3d() != nullptr) {
        poolDesc.HeapProperties = device->d3d()->GetCustomHeapProperties(0, D3D12_HEAP_TYPE_UPLOAD);
    } else {
        poolDesc.HeapProperties.Type = toD3D12HeapType(description.heapType);
    }
    // The render interface makes no buffer-only pools.
    poolDesc.HeapFlags = D3D12_HEAP_FLAG_NONE;
    poolDesc.MinBlockCount = description.minBlockCount;
    poolDesc.MaxBlockCount = description.maxBlockCount;
    // A missing allocator is turned into E_FAIL, so it takes the same failure path as a refused
    // pool.
    const HRESULT result = device->allocator() != nullptr ? device->allocator()->CreatePool(&poolDesc, &d3d) : E_FAIL;
    if (FAILED(result)) {
        printD3D12Failure("CreatePool", result);
        d3d = nullptr;
    }
}

// The allocator expects everything placed in a pool to be freed before the pool, so buffers and
// textures made from it must be destroyed first.
D3D12Pool::~D3D12Pool() {
    if (d3d != nullptr) {
        d3d->Release();
    }
}

// Passing this makes createResource allocate from this pool; a pool whose creation failed has a
// null d3d, and allocation then uses the allocator's default heaps.
std::unique_ptr<RenderBuffer> D3D12Pool::createBuffer(const RenderBufferDescription& description) {
    return std::make_unique<D3D12Buffer>(device, this, description);
}

std::unique_ptr<RenderTexture> D3D12Pool::createTexture(const RenderTextureDescription& description) {
    return std::make_unique<D3D12Texture>(device, this, description);
}

} // namespace vlarn
