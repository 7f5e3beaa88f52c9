#pragma once
// Framebuffers: render-target and depth-stencil views of a set of attachments, each in a
// descriptor of the device's non-shader-visible heaps.
#include <vector>

#include "vlarn/render_interface.h"
#include "vlarn_d3d12/d3d12_headers.h"

namespace vlarn {

class D3D12Device;
class D3D12Texture;
class D3D12TextureView;

class D3D12Framebuffer : public RenderFramebuffer {
public:
    D3D12Framebuffer(D3D12Device* device, const RenderFramebufferDescription& description);
    ~D3D12Framebuffer() override;
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }

    /// The colour handles to bind: those before the first attachment that got no descriptor.
    uint32_t bindableColorCount() const;

    D3D12Device* device;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<const D3D12Texture*> colorTargets;
    std::vector<D3D12_CPU_DESCRIPTOR_HANDLE> colorHandles; // ptr 0 where no descriptor was free
    std::vector<int64_t> colorHeapIndices;                 // -1 where no descriptor was free
    const D3D12Texture* depthTarget = nullptr;
    D3D12_CPU_DESCRIPTOR_HANDLE depthHandle{};
    int64_t depthHeapIndex = -1;
};

/// The render-target view of a texture, or of one of its views.
D3D12_RENDER_TARGET_VIEW_DESC d3d12RenderTargetViewDesc(const D3D12Texture& texture, const D3D12TextureView* view);
/// The depth-stencil view of a texture, or of one of its views.
D3D12_DEPTH_STENCIL_VIEW_DESC d3d12DepthStencilViewDesc(const D3D12Texture& texture, const D3D12TextureView* view,
                                                        bool readOnly);

} // namespace vlarn
