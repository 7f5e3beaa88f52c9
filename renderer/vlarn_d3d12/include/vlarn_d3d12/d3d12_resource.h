/*
 * Wraps D3D12 resources and their D3D12MA allocations, and keeps a CPU-side record of each
 * resource's barrier state. Buffers and textures hold plain pointers to the device and pool, and
 * views and acceleration structures point back at their resource in the same way. None of these
 * pointers extends a lifetime, so the target must stay alive as long as it is reached through
 * them.
 */
#pragma once
// Buffers, textures, their views, and pools: memory from the device's allocator.
#include <memory>
#include <string>

#include "vlarn/render_interface.h"
#include "vlarn_d3d12/d3d12_allocator.h"
#include "vlarn_d3d12/d3d12_logic.h"

namespace vlarn {

class D3D12Device;
class D3D12Pool;

class D3D12Buffer : public RenderBuffer {
public:
    /// Leaves the buffer without a resource (with the failure printed) when creation fails.
    D3D12Buffer(D3D12Device* device, D3D12Pool* pool, const RenderBufferDescription& description);
    ~D3D12Buffer() override;
    void* map(uint32_t subresource, const RenderRange* readRange) override;
    void unmap(uint32_t subresource, const RenderRange* writtenRange) override;
    std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat format) override;
    void setName(const std::string& name) override;
    uint64_t getDeviceAddress() const override;

    ID3D12Resource* d3d = nullptr;
    // D3D12 requires a transition's before state to match the real one, so changing this without
    // recording the matching barrier makes the next transition wrong.
    D3D12_RESOURCE_STATES resourceStates = D3D12_RESOURCE_STATE_COMMON;
    D3D12Device* device;
    D3D12MA::Allocation* allocation = nullptr;
    D3D12Pool* pool;
    RenderBufferDescription desc;
};

class D3D12BufferFormattedView : public RenderBufferFormattedView {
public:
    // Only stores the format and buffer; no descriptor is created here.
    D3D12BufferFormattedView(D3D12Buffer* buffer, RenderFormat format) : format(format), buffer(buffer) {}
    RenderFormat format;
    D3D12Buffer* buffer;
};

class D3D12Texture : public RenderTexture {
public:
    /// A texture wrapping a resource it does not allocate (a swap-chain buffer).
    D3D12Texture() = default;
    D3D12Texture(D3D12Device* device, D3D12Pool* pool, const RenderTextureDescription& description);
    ~D3D12Texture() override;
    std::unique_ptr<RenderTextureView> createTextureView(const RenderTextureViewDescription& description) override;
    void setName(const std::string& name) override;

    ID3D12Resource* d3d = nullptr;
    D3D12_RESOURCE_STATES resourceStates = D3D12_RESOURCE_STATE_COMMON;
    // Kept beside `resourceStates` because d3d12TextureState also depends on the stages and
    // texture flags, so the layout alone does not give the state.
    RenderTextureLayout layout = RenderTextureLayout::UNKNOWN;
    D3D12Device* device = nullptr;
    // Stays null, like `device` and `pool`, in a default-constructed texture.
    D3D12MA::Allocation* allocation = nullptr;
    D3D12Pool* pool = nullptr;
    RenderTextureDescription desc;
};

class D3D12TextureView : public RenderTextureView {
public:
    D3D12TextureView(D3D12Texture* texture, const RenderTextureViewDescription& description);
    DXGI_FORMAT format;
    D3D12Texture* texture;
    RenderTextureViewDescription desc;
    // Separate from the counts requested in `desc`: d3d12TextureViewRange clamps to what remains,
    // so 5 mips requested from mip 7 of a 10-mip texture become 3.
    uint32_t mipLevels;
    uint32_t arraySize;
    uint32_t shader4ComponentMapping;
};

/// Where an acceleration structure lives, as described; builds write it there.
class D3D12AccelerationStructure : public RenderAccelerationStructure {
public:
    // Allocates nothing and only records a buffer range. The cast is unchecked, so the reference
    // must be a buffer of this backend. `offset` counts from the buffer's start: 0x200 in a buffer
    // at 0x10000 means 0x10200.
    D3D12AccelerationStructure(D3D12Device* device, const RenderAccelerationStructureDescription& description)
        : device(device), buffer(static_cast<const D3D12Buffer*>(description.buffer.ref)),
          offset(description.buffer.offset), size(description.size), type(description.type) {}

    D3D12Device* device;
    const D3D12Buffer* buffer;
    uint64_t offset;
    uint64_t size;
    RenderAccelerationStructureType type;
};

class D3D12Pool : public RenderPool {
public:
    D3D12Pool(D3D12Device* device, const RenderPoolDescription& description, bool gpuUploadHeapFallback);
    ~D3D12Pool() override;
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDescription& description) override;
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDescription& description) override;

    // D3D12MA requires a pool's allocations to be released before the pool itself.
    D3D12MA::Pool* d3d = nullptr;
    D3D12Device* device;
    RenderPoolDescription desc;
};

/// UTF-8 to the platform's wide text, for object names.
std::wstring widenD3D12Name(const std::string& name);

} // namespace vlarn
