/*
 * Turns a framebuffer description into render-target and depth-stencil descriptors. Each
 * attachment, given as a view or as a bare texture, is first reduced to one range of format, mip
 * and slices, from which the matching D3D12 view description is chosen. The constructor takes one
 * descriptor per attachment from the device's heaps and writes the view into it; the destructor
 * gives those descriptors back. Textures are referenced but not released here, and the device must
 * outlive the framebuffer.
 */
#include "vlarn_d3d12/d3d12_framebuffer.h"

#include <cstdio>

#include "vlarn_d3d12/d3d12_device.h"
#include "vlarn_d3d12/d3d12_logic.h"
#include "vlarn_d3d12/d3d12_resource.h"

namespace vlarn {

namespace {

/// What a target view covers: the view's range, or the whole texture.
struct TargetRange {
    RenderFormat format;
    RenderTextureViewDimension dimension;
    uint32_t mipSlice;
    uint32_t firstSlice;
    uint32_t arraySize;
    bool multisampled;
};

// With a view, its range is used as given; without one, the range is mip 0 and all array slices of
// the texture. Sample count comes from the texture in both cases, because a view carries none of
// its own here.
TargetRange targetRange(const D3D12Texture& texture, const D3D12TextureView* view) {
    TargetRange range{};
    range.multisampled = texture.desc.multisampling.sampleCount > 1;
    if (view != nullptr) {
        range.format = view->desc.format;
        range.dimension = view->desc.dimension;
        range.mipSlice = view->desc.mipSlice;
        range.firstSlice = view->desc.arrayIndex;
        range.arraySize = view->arraySize;
        return range;
    }
    range.format = texture.desc.format;
    switch (texture.desc.dimension) {
    case RenderTextureDimension::TEXTURE_1D: range.dimension = RenderTextureViewDimension::TEXTURE_1D; break;
    case RenderTextureDimension::TEXTURE_3D: range.dimension = RenderTextureViewDimension::TEXTURE_3D; break;
    default: range.dimension = RenderTextureViewDimension::TEXTURE_2D; break;
    }
    range.mipSlice = 0;
    range.firstSlice = 0;
    range.arraySize = texture.desc.arraySize;
    return range;
}

} // namespace

D3D12_RENDER_TARGET_VIEW_DESC d3d12RenderTargetViewDesc(const D3D12Texture& texture, const D3D12TextureView* view) {
    const TargetRange r = targetRange(texture, view);
    D3D12_RENDER_TARGET_VIEW_DESC d{};
    d.Format = DXGI_FORMAT(toDXGI(r.format));
    const bool array = r.arraySize > 1;
    switch (r.dimension) {
    case RenderTextureViewDimension::TEXTURE_1D:
        if (array) {
            d.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE1DARRAY;
            d.Texture1DArray = {r.mipSlice, r.firstSlice, r.arraySize};
        } else {
            d.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE1D;
            d.Texture1D = {r.mipSlice};
        }
        break;
    case RenderTextureViewDimension::TEXTURE_3D:
        d.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE3D;
        // A depth-slice count of UINT(-1) tells D3D12 to cover all slices of the mip from slice 0
        // on.
        d.Texture3D = {r.mipSlice, 0, UINT(-1)};
        break;
    default:
        // Multisampled textures have a single mip, so their D3D12 view structures take no mip
        // slice.
        if (r.multisampled) {
            if (array) {
                d.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DMSARRAY;
                d.Texture2DMSArray = {r.firstSlice, r.arraySize};
            } else {
                // Nothing more to fill in: this view kind has no parameters, and d was zeroed at
                // the start.
                d.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DMS;
            }
        } else if (array) {
            d.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DARRAY;
            d.Texture2DArray = {r.mipSlice, r.firstSlice, r.arraySize, 0};
        } else {
            d.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2D;
            d.Texture2D = {r.mipSlice, 0};
        }
        break;
    }
    return d;
}

D3D12_DEPTH_STENCIL_VIEW_DESC d3d12DepthStencilViewDesc(const D3D12Texture& texture, const D3D12TextureView* view,
                                                        bool readOnly) {
    const TargetRange r = targetRange(texture, view);
    D3D12_DEPTH_STENCIL_VIEW_DESC d{};
    // A depth view needs a depth format, so a typeless depth-stencil format is swapped for its
    // typed form.
    d.Format = d3d12DepthTargetFormat(r.format);
    d.Flags = readOnly ? D3D12_DSV_FLAG_READ_ONLY_DEPTH : D3D12_DSV_FLAG_NONE;
    const bool array = r.arraySize > 1;
    // D3D12 has no 3D depth view, so any range that is not 1D goes through the 2D cases below.
    if (r.dimension == RenderTextureViewDimension::TEXTURE_1D) {
        if (array) {
            d.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE1DARRAY;
            d.Texture1DArray = {r.mipSlice, r.firstSlice, r.arraySize};
        } else {
            d.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE1D;
            d.Texture1D = {r.mipSlice};
        }
    } else if (r.multisampled) {
        if (array) {
            d.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2DMSARRAY;
            d.Texture2DMSArray = {r.firstSlice, r.arraySize};
        } else {
            d.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2DMS;
        }
    } else if (array) {
        d.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2DARRAY;
        d.Texture2DArray = {r.mipSlice, r.firstSlice, r.arraySize};
    } else {
        d.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2D;
        d.Texture2D = {r.mipSlice};
    }
    return d;
}

// Fills colorTargets, colorHeapIndices and colorHandles in step, one entry per attachment that
// exists. Missing attachments are skipped without a gap: for attachments A, none, B the three
// vectors hold two entries, A and B. A failed allocation does not stop the loop but leaves a
// marked entry.
D3D12Framebuffer::D3D12Framebuffer(D3D12Device* device, const RenderFramebufferDescription& description)
    : device(device) {
    ID3D12Device8* d3d = device->d3d();
    for (uint32_t i = 0; i < description.colorAttachmentsCount; i++) {
        const auto* view = description.colorAttachmentViews != nullptr
                               ? static_cast<const D3D12TextureView*>(description.colorAttachmentViews[i])
                               : nullptr;
        // A view wins over a texture given for the same position; the texture array is consulted
        // only when there is no view.
        const D3D12Texture* texture = view != nullptr ? view->texture
                                      : description.colorAttachments != nullptr
                                          ? static_cast<const D3D12Texture*>(description.colorAttachments[i])
                                          : nullptr;
        if (texture == nullptr) {
            continue;
        }
        // The size comes from the first colour attachment found, at mip 0; later attachments are
        // not compared with it.
        if (colorTargets.empty()) {
            width = texture->desc.width;
            height = texture->desc.height;
        }
        colorTargets.push_back(texture);
        D3D12DescriptorHeapAllocator* heap = device->colorTargetHeapAllocator();
        // A missing heap and a full heap both give -1, so the one check below handles both.
        const int64_t index = heap != nullptr ? heap->allocate(1) : -1;
        colorHeapIndices.push_back(index);
        if (index < 0) {
            fprintf(stderr, "Allocator was unable to find free space for the set.\n");
            // An empty handle keeps the handles aligned with the targets and indices;
            // bindableColorCount stops at this entry.
            colorHandles.push_back({});
            continue;
        }
        const D3D12_CPU_DESCRIPTOR_HANDLE handle = heap->getCPUHandleAt(uint32_t(index));
        colorHandles.push_back(handle);
        const D3D12_RENDER_TARGET_VIEW_DESC viewDesc = d3d12RenderTargetViewDesc(*texture, view);
        d3d->CreateRenderTargetView(texture->d3d, &viewDesc, handle);
    }

    const auto* depthView = static_cast<const D3D12TextureView*>(description.depthAttachmentView);
    depthTarget = depthView != nullptr ? depthView->texture
                                       : static_cast<const D3D12Texture*>(description.depthAttachment);
    if (depthTarget == nullptr) {
        return;
    }
    // Depth decides the size only when there is no colour target.
    if (colorTargets.empty()) {
        width = depthTarget->desc.width;
        height = depthTarget->desc.height;
    }
    D3D12DescriptorHeapAllocator* depthHeap = device->depthTargetHeapAllocator();
    depthHeapIndex = depthHeap != nullptr ? depthHeap->allocate(1) : -1;
    // depthTarget stays set although no descriptor exists; the negative depthHeapIndex tells the
    // two situations apart.
    if (depthHeapIndex < 0) {
        fprintf(stderr, "Allocator was unable to find free space for the set.\n");
        return;
    }
    depthHandle = depthHeap->getCPUHandleAt(uint32_t(depthHeapIndex));
    const D3D12_DEPTH_STENCIL_VIEW_DESC viewDesc =
        d3d12DepthStencilViewDesc(*depthTarget, depthView, description.depthAttachmentReadOnly);
    d3d->CreateDepthStencilView(depthTarget->d3d, &viewDesc, depthHandle);
}

D3D12Framebuffer::~D3D12Framebuffer() {
    for (const int64_t index : colorHeapIndices) {
        // A negative index marks an allocation that failed, perhaps because there was no heap, so
        // the allocator is reached only for descriptors really taken from it.
        if (index >= 0) {
            device->colorTargetHeapAllocator()->free(uint32_t(index), 1);
        }
    }
    if (depthHeapIndex >= 0) {
        device->depthTargetHeapAllocator()->free(uint32_t(depthHeapIndex), 1);
    }
}

// Counts the leading colour targets that have a descriptor, since targets are bound as one run
// from the start. Heap indices 4, -1, 5 give 1: the third target is usable itself but lies behind
// the gap.
uint32_t D3D12Framebuffer::bindableColorCount() const {
    uint32_t count = 0;
    while (count < colorHeapIndices.size() && colorHeapIndices[count] >= 0) {
        count++;
    }
    return count;
}

} // namespace vlarn
